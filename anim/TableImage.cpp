/*
 * Holds one block of table bytes at a time, borrowed from the pack or owned, and reads it through
 * a single data pointer. Each Take call first releases the previous block, so pointers from Data
 * end there, and the source must not lie in the block being replaced.
 */
#include "anim/TableImage.h"

#include "core/files/Files.h"
#include "core/pack/PackFileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vx::misc::anim {

void CTableImage::Release()
{
    if (m_PackData) core::CPackFileSystem::Instance().Release(m_PackData);
    m_PackData = nullptr;
    m_Block.reset();
    m_Data = nullptr;
    m_Size = 0;
    m_Built = false;
}

void CTableImage::TakeFromPack(const void* data, std::uint32_t size)
{
    Release();
    if ((reinterpret_cast<std::uintptr_t>(data) & 3u) != 0) {
        TakeCopy(data, size);
        core::CPackFileSystem::Instance().Release(data);
        return;
    }
    m_PackData = data;
    m_Data = static_cast<const unsigned char*>(data);
    m_Size = size;
}

bool CTableImage::TakeCopy(const void* data, std::size_t size)
{
    Release();
    if (!data || size > 0xFFFFFFFFu) return false;
    // Whole words give the 4-byte alignment; 10 bytes take 3 words, and an empty block still gets
    // one.
    m_Block.reset(new std::uint32_t[size / 4 + 1]);
    if (size) std::memcpy(m_Block.get(), data, size);
    m_Data = reinterpret_cast<const unsigned char*>(m_Block.get());
    m_Size = std::uint32_t(size);
    return true;
}

// The size counts bytes, although the block is allocated in words.
void CTableImage::TakeBuilt(std::unique_ptr<std::uint32_t[]> block, std::uint32_t size)
{
    Release();
    m_Block = std::move(block);
    m_Data = reinterpret_cast<const unsigned char*>(m_Block.get());
    m_Size = size;
    m_Built = true;
}

std::uint32_t CTableImage::WordAt(std::size_t offset) const
{
    std::uint32_t v = 0;
    // With 6 bytes, offset 4 copies the last two and leaves the others 0.
    if (m_Data && offset < m_Size) std::memcpy(&v, m_Data + offset, m_Size - offset < 4 ? m_Size - offset : 4);
    return v;
}

std::uint32_t CTableImage::FirstWord() const { return WordAt(0); }

bool CTableImage::WriteTo(const char* relative) const
{
    if (!m_Built || !m_Data) return false;
    const std::string path = core::CPackFileSystem::Instance().Folder() + relative;
    std::FILE* f = core::OpenFileA(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(m_Data, 1, m_Size, f) == m_Size;
    // The close comes first so that it happens even after a short write; its own failure counts
    // too, as buffered data may be written only then.
    return std::fclose(f) == 0 && written;
}

} // namespace vx::misc::anim
