#pragma once
// Damaging data images for the check tests: an image copied into a block of
// exactly its size (so a read past its end is a fault the sanitizer reports),
// field writers, and the two-step check that a loader makes.
#include "scene/data/ImageCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ka::test {

struct ImageBlock {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size;
};

inline ImageBlock CopyImage(const std::vector<unsigned char>& image, std::size_t size)
{
    ImageBlock b{std::make_unique<unsigned char[]>(size ? size : 1), size};
    std::memcpy(b.bytes.get(), image.data(), size);
    return b;
}

inline void Put32(std::vector<unsigned char>& image, std::size_t at, std::uint32_t v)
{
    std::memcpy(&image[at], &v, 4);
}
inline void Put16(std::vector<unsigned char>& image, std::size_t at, std::uint16_t v)
{
    std::memcpy(&image[at], &v, 2);
}

using ReadLevelsFn = bool (*)(const unsigned char*, std::size_t, std::vector<std::uint32_t>&, data::ImageFault&);
using CheckLevelFn = bool (*)(const unsigned char*, std::size_t, std::size_t, data::ImageFault&);

// The chain of levels, then every level; false with the first fault.
inline bool AcceptedBy(ReadLevelsFn read, CheckLevelFn check, const unsigned char* image, std::size_t size,
                       data::ImageFault& fault)
{
    std::vector<std::uint32_t> levels;
    if (!read(image, size, levels, fault)) return false;
    for (std::uint32_t at : levels) {
        if (!check(image, size, at, fault)) return false;
    }
    return true;
}

} // namespace ka::test
