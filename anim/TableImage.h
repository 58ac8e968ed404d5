#pragma once
// The block behind a binary table image of the animation tables: the pack's
// data used in place when it is 4-aligned (records are read as overlays), an
// aligned copy of it otherwise, or a block the table built from its XML.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::misc::anim {

class CTableImage {
public:
    CTableImage() = default;
    ~CTableImage() { Release(); }
    CTableImage(const CTableImage&) = delete;
    CTableImage& operator=(const CTableImage&) = delete;

    // Hands pack data back, frees a copy or a built block.
    void Release();
    // What the pack returned; it is handed back by Release (or at once when copied).
    void TakeFromPack(const void* data, std::uint32_t size);
    // False for a block of 4 GiB or more.
    bool TakeCopy(const void* data, std::size_t size);
    void TakeBuilt(std::unique_ptr<std::uint32_t[]> block, std::uint32_t size);

    const unsigned char* Data() const { return m_Data; }
    std::uint32_t Size() const { return m_Size; }
    // Built from XML: only such an image is written.
    bool IsBuilt() const { return m_Built; }
    // The first 32-bit word (the bytes there, 0 for the rest, when shorter).
    std::uint32_t FirstWord() const;
    std::uint32_t WordAt(std::size_t offset) const;
    // Writes a built image to a file of the program folder.
    bool WriteTo(const char* relative) const;

private:
    const unsigned char* m_Data = nullptr;
    std::uint32_t m_Size = 0;
    bool m_Built = false;
    const void* m_PackData = nullptr;
    std::unique_ptr<std::uint32_t[]> m_Block;
};

} // namespace vx::misc::anim
