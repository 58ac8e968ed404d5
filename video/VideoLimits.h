#pragma once
// How large a video picture may be. Every frame is uploaded into one texture,
// and the game's videos are at most its 1920x1080 design frame, so a picture
// beyond kMaxVideoSide on either side (or beyond the device's largest
// texture) can only come from a damaged or hostile file. The streams refuse
// it from the headers, before the decoder allocates for it.
#include <cstdint>

namespace vx::graphics {

inline constexpr std::int64_t kMaxVideoSide = 4096;

struct VideoSizeLimit {
    std::int64_t width = kMaxVideoSide;
    std::int64_t height = kMaxVideoSide;
};

// kMaxVideoSide, lowered to the largest texture of the device when one exists
// (a device that reports no size does not lower it).
VideoSizeLimit CurrentVideoSizeLimit();
// The limit lowered to the device's largest texture (0: not known).
VideoSizeLimit VideoSizeLimitFor(std::uint32_t maxTextureWidth, std::uint32_t maxTextureHeight);

// True when a picture of width x height is within the limit; otherwise one warning on
// "video", naming the format ("theora", "webm"), the size and the limit.
bool CheckVideoSize(const char* format, std::int64_t width, std::int64_t height, const VideoSizeLimit& limit);

} // namespace vx::graphics
