#pragma once
// A chain of fixed-size blocks that hands out bytes from the front of the
// first block with room, with no alignment padding between requests. Nothing
// is returned to a block; FreeBlocks releases the whole chain at once. Used
// for memory that lives as long as its owner: the intern pool and the string
// table's loader.
#include <cstddef>

namespace vx::misc {

struct SBlockHeader;

class CBlockChain {
public:
    CBlockChain() = default;
    CBlockChain(const CBlockChain&) = delete;
    CBlockChain& operator=(const CBlockChain&) = delete;
    CBlockChain(CBlockChain&& other) noexcept : m_First(other.m_First) { other.m_First = nullptr; }
    CBlockChain& operator=(CBlockChain&& other) noexcept;
    ~CBlockChain();

    bool IsEmpty() const { return m_First == nullptr; }
    std::size_t BlockCount() const;

private:
    friend void* AllocateFromBlocks(CBlockChain&, std::size_t, std::size_t);
    friend void FreeBlocks(CBlockChain&);
    SBlockHeader* m_First = nullptr;
};

// Every block keeps this many bytes of a block's size for its bookkeeping.
inline constexpr std::size_t BlockHeaderSize = 8;

// `count` bytes inside a block of the chain, appending a block of
// `blockSize` when none has room; null when the request is larger than
// blockSize - 8 or memory runs out.
void* AllocateFromBlocks(CBlockChain& chain, std::size_t blockSize, std::size_t count);

// Frees every block of the chain and empties it.
void FreeBlocks(CBlockChain& chain);

} // namespace vx::misc
