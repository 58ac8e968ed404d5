#include "core/strings/InternedString.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "core/strings/BlockAllocator.h"

namespace vx::misc {
namespace {

constexpr std::size_t PoolBlockSize = 65536;

// A pooled copy: the header and its cells, laid out as a hashed string.
class CPooledString : public CHashedString {
public:
    static const CPooledString* Create(std::string_view text)
    {
        const std::size_t n = text.empty() ? 1 : text.size();
        // Header, n cells and the terminator, rounded up to an even count so
        // the next copy's 16-bit header fields stay aligned.
        const std::size_t bytes = (n + 9 + 1) & ~std::size_t{1};
        void* memory = AllocateInternedString(bytes);
        if (memory == nullptr) return nullptr;
        std::memset(memory, 0, bytes);
        auto* s = ::new (memory) CPooledString(static_cast<std::uint16_t>(n + 1));
        s->Assign(1, text.data(), text.size());
        // Cached now: the copy is read-only from here on, and equality with it
        // must be decided by length and hash.
        s->ComputeHash(1);
        return s;
    }

private:
    explicit CPooledString(std::uint16_t capacity) : CHashedString(capacity) {}
};

struct SByteOrder {
    using is_transparent = void;
    static std::string_view View(const CHashedString* s) { return {s->CStr(), s->Length()}; }
    // std::string_view compares as unsigned bytes (char_traits<char>::compare).
    bool operator()(const CHashedString* a, const CHashedString* b) const { return a->CompareString(1, *b) < 0; }
    bool operator()(const CHashedString* a, std::string_view b) const { return View(a) < b; }
    bool operator()(std::string_view a, const CHashedString* b) const { return a < View(b); }
};

struct SPool {
    std::set<const CHashedString*, SByteOrder> Strings;
    CBlockChain Blocks;
};

// Created on first use and never destroyed.
SPool& Pool()
{
    static SPool* pool = new SPool;
    return *pool;
}

} // namespace

void* AllocateInternedString(std::size_t byteCount)
{
    return AllocateFromBlocks(Pool().Blocks, PoolBlockSize, byteCount);
}

const CHashedString* InternString(std::string_view text)
{
    if (text.size() > MaxInternedLength) text = text.substr(0, MaxInternedLength);
    SPool& pool = Pool();
    if (auto it = pool.Strings.find(text); it != pool.Strings.end()) return *it;
    const CPooledString* s = CPooledString::Create(text);
    if (s == nullptr) {
        // Out of memory: an empty string stands in rather than a null handle.
        static const THashedString<char, 2> fallback;
        return &fallback;
    }
    pool.Strings.insert(s);
    return s;
}

const CHashedString* InternString(const CHashedString& text)
{
    return InternString(std::string_view(text.CStr(), std::min(text.Length(), text.MaxLength())));
}

CInternedString::CInternedString()
{
    static const CHashedString* const empty = InternString(std::string_view());
    m_String = empty;
}

} // namespace vx::misc
