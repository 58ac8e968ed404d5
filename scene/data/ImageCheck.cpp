/*
 * Follows an image's level records from the magic to its last byte and puts the first thing that
 * does not fit into the caller's ImageFault. ReadLevelChain tests the image as a whole (magic,
 * alignment, 32-bit size) and then steps from record to record. LevelHead has to pass for a record
 * before its byte size is used to find the next one.
 */
#include "scene/data/ImageCheck.h"

#include "core/text/Format.h"
#include "scene/data/ImageBytes.h"

#include <cstdarg>
#include <limits>

namespace ka::data {

bool CImageChecker::LevelHead(std::size_t at, const LevelChain& chain)
{
    // Subtracting instead of adding keeps the test from wrapping around; it needs at to be no
    // greater than m_Size.
    if (m_Size - at < chain.recordSize) return Fail(at, "level record is cut off by the end of the image");
    if (!Name(at, "level id")) return false;
    const std::uint32_t bytes = Read32(at + chain.sizeField);
    // The lower bound also keeps ReadLevelChain moving: a stored 0 would make it visit the same
    // record forever. The multiple of 4 keeps the next record aligned.
    if (bytes < chain.recordSize || bytes > m_Size - at || bytes % 4 != 0)
        return Fail(at, "level byte size %u does not fit the image", bytes);
    return true;
}

bool CImageChecker::Fail(std::size_t at, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    m_Fault.offset = at;
    m_Fault.what = vx::core::FormatV(format, args);
    va_end(args);
    return false;
}

bool CImageChecker::Name(std::size_t at, const char* what)
{
    return IsNameAt(m_Image, m_Size, at) || Fail(at, "%s is not a terminated name", what);
}

std::uint16_t CImageChecker::Read16(std::size_t at) const { return ReadField<std::uint16_t>(m_Image, at); }
std::uint32_t CImageChecker::Read32(std::size_t at) const { return ReadField<std::uint32_t>(m_Image, at); }

bool ReadLevelChain(const unsigned char* image, std::size_t size, const LevelChain& chain,
                    std::vector<std::uint32_t>& levels, ImageFault& fault)
{
    levels.clear();
    if (!image || size < 4 || ReadField<std::uint32_t>(image, 0) != chain.magic) {
        fault = {0, "the image does not start with its magic"};
        return false;
    }
    if (reinterpret_cast<std::uintptr_t>(image) % 4 != 0) {
        fault = {0, "the image is not 4-byte aligned in memory"};
        return false;
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        fault = {0, "the image is larger than 4 GiB"};
        return false;
    }
    CImageChecker checker(image, size, fault);
    // LevelHead limits each step to the bytes left, so at can reach size but not pass it.
    for (std::size_t at = 4; at < size; at += ReadField<std::uint32_t>(image, at + chain.sizeField)) {
        if (!checker.LevelHead(at, chain)) {
            levels.clear();
            return false;
        }
        levels.push_back(static_cast<std::uint32_t>(at));
    }
    return true;
}

} // namespace ka::data
