#pragma once
// Writes Windows cursor files: ".cur" (an icon directory of type 2 whose
// entries are PNG pictures, or 32-bit BMP pictures with their AND mask) and
// ".ani" (RIFF "ACON": "anih", optional "rate" and "seq ", and a "LIST"
// "fram" of "icon" chunks, each a whole .cur). Rates are jiffies of 1/60 s.
// Written independently of the platform layer's readers, so the tests that
// read these files check the readers against a second account of the format.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::tools::cursorwriter {

// Pixels 0xAARRGGBB, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct Entry {
    Picture picture;
    int hotX = 0;
    int hotY = 0;
    bool png = true; // else a 32-bit BMP with an AND mask (set where alpha is 0)
};

using Bytes = std::vector<std::uint8_t>;

// One directory entry per picture (1 to 256 pixels each way).
Bytes WriteCur(const std::vector<Entry>& entries);

struct AniOptions {
    std::uint32_t displayRate = 6;       // jiffies per step without a "rate" table
    std::vector<std::uint32_t> rates;    // a "rate" table when not empty
    std::vector<std::uint32_t> sequence; // a "seq " table when not empty
};
// The frames are whole .cur files. The step count is the sequence's length,
// else the rate table's, else the frame count.
Bytes WriteAni(const std::vector<Bytes>& frames, const AniOptions& options);

Bytes EncodePng(const Picture& picture);
bool ReadPngFile(const std::string& path, Picture& out, std::string& error);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);

} // namespace vx::tools::cursorwriter
