#pragma once
// Writer of the alpha-mask table "properties/texturesalpha.bindump" (layout in
// AlphaMasks.h). The running program only reads the table; content tools and
// tests make it from the alpha channels of the texture table's pictures.
#include "graphics/texture/AlphaMasks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::graphics {

class TextureTableImage;

// One entry as it will be written.
struct AlphaMaskRecord {
    std::string id;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool uniform = false; // every pixel answers uniformOpaque; no runs
    bool uniformOpaque = false;
    std::uint8_t scanOrder = kAlphaScanRows;
    std::vector<std::uint16_t> runs; // run words as stored
};

// The run words of an opacity map (width x height bytes row by row, nonzero =
// opaque) in a scan order; runs longer than 32767 pixels are split.
std::vector<std::uint16_t> EncodeAlphaRuns(const std::uint8_t* opaque, std::uint32_t width, std::uint32_t height,
                                           std::uint8_t scanOrder);

// The entry of an opacity map: uniform when every pixel agrees (an empty
// picture is uniformly transparent), otherwise runs in whichever scan order
// needs fewer words (rows on a tie). False (error set) when a dimension does
// not fit 16 bits.
bool MakeAlphaMaskRecord(const std::string& id, std::uint32_t width, std::uint32_t height, const std::uint8_t* opaque,
                         AlphaMaskRecord& record, std::string* error = nullptr);

// The opacity of a rectangle of 32-bit 0xAARRGGBB pixels (stride in pixels):
// a pixel is opaque when its alpha is above the threshold. The default, 0,
// agrees with the texture-pixel fallback of the hit test (alpha 0 is no hit).
std::vector<std::uint8_t> OpacityOfPixels(const std::uint32_t* pixels, std::uint32_t stride, std::uint32_t left,
                                          std::uint32_t top, std::uint32_t width, std::uint32_t height,
                                          std::uint8_t threshold = 0);

// The table image of the records, sorted by id, run data after the entries.
// False (error set, image empty) for an id of 88 bytes or more, an id given
// twice, or a file whose offsets would pass 32 bits.
bool BuildAlphaMaskImage(std::vector<AlphaMaskRecord> records, std::vector<unsigned char>& image,
                         std::string* error = nullptr);

// Writes a table image (atomically, every write checked).
bool WriteAlphaMaskImage(const std::string& path, const std::vector<unsigned char>& image);

// The masks of a texture table's images: for each image (every one, or those
// named in ids) the record's width x height pixels of its first part's
// rectangle on its surface's picture, read through the pack and decoded (PNG
// or JPEG). Images that cannot be read, and ids the table does not have, are
// left out with a line in warnings; the result is then false.
bool CollectAlphaMasks(const TextureTableImage& table, const std::vector<std::string>& ids, std::uint8_t threshold,
                       std::vector<AlphaMaskRecord>& records, std::vector<std::string>& warnings);

} // namespace vx::graphics
