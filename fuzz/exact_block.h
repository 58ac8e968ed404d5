#pragma once
// A copy of a fuzz input in an allocation of exactly the input's size, so the
// sanitizer reports the first byte read past it. The loaders read images in
// place with 32-bit and 64-bit fields, so the block starts as aligned as any
// allocation (16 bytes); the input fills it to its end, with no slack after.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace fuzz {

class CExactBlock {
public:
    static constexpr std::align_val_t kAlignment{alignof(std::max_align_t)};

    CExactBlock(const std::uint8_t* data, std::size_t size)
        : m_Bytes(static_cast<unsigned char*>(::operator new(size, kAlignment))), m_Size(size)
    {
        if (size) std::memcpy(m_Bytes, data, size);
    }
    ~CExactBlock() { ::operator delete(m_Bytes, kAlignment); }
    CExactBlock(const CExactBlock&) = delete;
    CExactBlock& operator=(const CExactBlock&) = delete;

    unsigned char* Bytes() const { return m_Bytes; }
    std::size_t Size() const { return m_Size; }

private:
    unsigned char* m_Bytes;
    std::size_t m_Size;
};

} // namespace fuzz
