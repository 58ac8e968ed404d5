#pragma once
// What the checks of the quest and script images share: the fault they
// report, and the chain of level records that follows the magic (a name at
// offset 0 and a 32-bit byte size, a multiple of 4, covering the record and
// everything of the level).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ka::data {

struct ImageFault {
    std::size_t offset = 0; // of the record concerned, from the image's start
    std::string what;
};

struct LevelChain {
    std::uint32_t magic;
    std::size_t recordSize; // of a level record
    std::size_t sizeField;  // offset of its byte size
};

class CImageChecker {
public:
    CImageChecker(const unsigned char* image, std::size_t size, ImageFault& fault)
        : m_Image(image), m_Size(size), m_Fault(fault)
    {}

    // The level record at `at`: its id and a byte size inside the image.
    bool LevelHead(std::size_t at, const LevelChain& chain);

protected:
    bool Fail(std::size_t at, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // The 96-byte name at `at` (the caller checked that it lies inside).
    bool Name(std::size_t at, const char* what);
    std::uint16_t Read16(std::size_t at) const;
    std::uint32_t Read32(std::size_t at) const;

    const unsigned char* m_Image;
    std::size_t m_Size;
    ImageFault& m_Fault;
};

// The offsets of the level records of an image that starts with the chain's
// magic and whose level records chain exactly to its end. The image must lie
// 4-aligned in memory and be smaller than 4 GiB.
bool ReadLevelChain(const unsigned char* image, std::size_t size, const LevelChain& chain,
                    std::vector<std::uint32_t>& levels, ImageFault& fault);

} // namespace ka::data
