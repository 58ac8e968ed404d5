#pragma once
// Readers of the Windows cursor files. A ".cur" file is an icon directory
// whose entries hold one picture each, a BMP (colour rows and an AND mask) or
// a PNG, with the hot spot in the directory entry. A ".ani" file is a RIFF
// "ACON" file: an "anih" header, optional "rate" (display times) and "seq "
// (frame order) tables, and a "LIST" "fram" of "icon" chunks, each a whole
// .cur file. Rates count jiffies of 1/60 s.
//
// The files are outside input. Every count, size, offset and chunk length is
// checked against the bytes before it is used, and nothing is read past them.
// Frame and step counts are bounded, and so are pictures: at most
// kMaxHardwareCursorSize pixels each way, the pointer limit of Cursors.h. A
// refusal gives false with the reason in words, for the caller's log; the
// platform layer itself logs nothing. Pure functions, any thread.
#include "platform/Cursors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

inline constexpr std::size_t kMaxCursorFileSize = 16u << 20;
inline constexpr int kMaxCursorFrames = 256;
inline constexpr int kMaxCursorSteps = 1024;
inline constexpr int kCursorJiffiesPerSecond = 60;

// One picture: pixels 0xAARRGGBB, rows top first; the hot spot lies inside.
struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
};

// The frames of a cursor and the order they show in. A still cursor has one
// frame and one step.
struct CursorAnimation {
    struct Step {
        std::uint16_t frame = 0;
        std::uint32_t jiffies = 1; // never 0: a rate of 0 counts as 1
    };
    std::vector<CursorPicture> frames;
    std::vector<Step> steps;
};

// size is the wanted width and height in pixels (1 to kMaxHardwareCursorSize):
// the directory entry of that size, else the nearest one scaled to it (the hot
// spot scaled with it). An icon directory (type 1) is taken too, with its hot
// spot in the middle.
bool ReadCurFile(const std::uint8_t* data, std::size_t length, int size, CursorPicture& out, std::string& reason);
bool ReadAniFile(const std::uint8_t* data, std::size_t length, int size, CursorAnimation& out, std::string& reason);
// Either kind, told apart by the first bytes ("RIFF" is an animation); a .cur
// becomes one frame of one jiffy.
bool ReadCursorFile(const std::uint8_t* data, std::size_t length, int size, CursorAnimation& out, std::string& reason);

} // namespace vx::platform
