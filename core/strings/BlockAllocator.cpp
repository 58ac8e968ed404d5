/*
 * Hands out bytes from a linked list of malloc blocks. AllocateFromBlocks takes the next free
 * bytes of the first block with enough room and appends a block when none has it; FreeBlocks, also
 * run by the destructor and move assignment, ends the life of everything handed out. Blocks do not
 * move, so results stay valid until then.
 */
#include "core/strings/BlockAllocator.h"

#include <cstdlib>
#include <new>

namespace vx::misc {

// A block is this header followed by its usable bytes (block size - 8 of them,
// as if the header took the block's first 8 bytes; a 64-bit pointer does not
// fit there, so the header sits in front of them).
struct SBlockHeader {
    SBlockHeader* Next;
    // Free plus Used stays equal to the usable size given to NewBlock.
    std::size_t Free;
    std::size_t Used;
    std::size_t Reserved;

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};
// Keeps the start of Data() as strictly aligned as the malloc result; later requests in a block
// get no such promise.
static_assert(sizeof(SBlockHeader) % alignof(std::max_align_t) == 0);

namespace {

SBlockHeader* NewBlock(std::size_t usable)
{
    void* memory = std::malloc(sizeof(SBlockHeader) + usable);
    if (memory == nullptr) return nullptr;
    auto* block = ::new (memory) SBlockHeader{nullptr, usable, 0, 0};
    return block;
}

} // namespace

CBlockChain& CBlockChain::operator=(CBlockChain&& other) noexcept
{
    if (this != &other) {
        // Memory handed out by this chain dies here, while memory from other stays valid under its
        // new owner.
        FreeBlocks(*this);
        m_First = other.m_First;
        other.m_First = nullptr;
    }
    return *this;
}

CBlockChain::~CBlockChain() { FreeBlocks(*this); }

std::size_t CBlockChain::BlockCount() const
{
    std::size_t n = 0;
    for (const SBlockHeader* b = m_First; b != nullptr; b = b->Next) ++n;
    return n;
}

void* AllocateFromBlocks(CBlockChain& chain, std::size_t blockSize, std::size_t count)
{
    // The first test stops the subtraction from wrapping around for sizes below 8.
    if (blockSize < BlockHeaderSize || count > blockSize - BlockHeaderSize) return nullptr;
    const std::size_t usable = blockSize - BlockHeaderSize;
    if (chain.m_First == nullptr) {
        chain.m_First = NewBlock(usable);
        if (chain.m_First == nullptr) return nullptr;
    }
    SBlockHeader* block = chain.m_First;
    for (;;) {
        // With 100 usable bytes, requests of 80, 30 and 15 go to the first block, a second block,
        // and the first again at offset 80.
        if (block->Free >= count) {
            unsigned char* result = block->Data() + block->Used;
            block->Used += count;
            block->Free -= count;
            return result;
        }
        if (block->Next == nullptr) {
            block->Next = NewBlock(usable);
            if (block->Next == nullptr) return nullptr;
        }
        block = block->Next;
    }
}

void FreeBlocks(CBlockChain& chain)
{
    SBlockHeader* block = chain.m_First;
    chain.m_First = nullptr;
    while (block != nullptr) {
        SBlockHeader* next = block->Next;
        block->~SBlockHeader();
        std::free(block);
        block = next;
    }
}

} // namespace vx::misc
