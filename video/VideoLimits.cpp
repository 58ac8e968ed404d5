/*
 * Works out the largest picture a video may have and checks a picture against it. The current
 * limit starts from the fixed one and is lowered by the caps of the Direct3D device; the check
 * compares both sides and logs a refusal.
 */
#include "video/VideoLimits.h"

#include "core/log/Log.h"
#include "graphics/D3DDevice.h"

#include <algorithm>

namespace vx::graphics {

// Each side is lowered by itself and never raised: a device maximum of 8192x2048 gives 4096x2048.
VideoSizeLimit VideoSizeLimitFor(std::uint32_t maxTextureWidth, std::uint32_t maxTextureHeight)
{
    VideoSizeLimit limit;
    if (maxTextureWidth > 0) limit.width = std::min<std::int64_t>(limit.width, maxTextureWidth);
    if (maxTextureHeight > 0) limit.height = std::min<std::int64_t>(limit.height, maxTextureHeight);
    return limit;
}

VideoSizeLimit CurrentVideoSizeLimit()
{
    const CD3DDevice& device = CD3DDevice::Instance();
    if (!device.GetDevice()) return VideoSizeLimit{};
    return VideoSizeLimitFor(device.GetCaps().MaxTextureWidth, device.GetCaps().MaxTextureHeight);
}

bool CheckVideoSize(const char* format, std::int64_t width, std::int64_t height, const VideoSizeLimit& limit)
{
    // A side equal to the limit still passes.
    if (width <= limit.width && height <= limit.height) return true;
    core::CLog::Instance().Write("video", core::CLog::Warning,
                                 "%s: picture %lldx%lld is outside the video limit %lldx%lld", format ? format : "",
                                 static_cast<long long>(width), static_cast<long long>(height),
                                 static_cast<long long>(limit.width), static_cast<long long>(limit.height));
    return false;
}

} // namespace vx::graphics
