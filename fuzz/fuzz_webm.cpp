// Fuzzes the WebM stream: whatever the input, it either refuses it or indexes
// a VP8 video track within the video limit whose every block lies inside the
// input, and decoding, seeking and timing walk that index without reading
// outside it.
#include "video/VideoLimits.h"
#include "video/WebMReader.h"
#include "video/WebMVideoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx::graphics;
    auto reader = std::make_unique<VXMkvReader>();
    if (reader->OpenMemory(data, static_cast<std::int64_t>(size)) != 0) return 0;
    CWebMVideoStream stream;
    if (!stream.Open(std::move(reader))) return 0;
    for (const WebMBlock& block : stream.GetBlocks())
        if (block.framePosition < 0 || block.frameSize <= 0 ||
            block.framePosition + block.frameSize > static_cast<std::int64_t>(size))
            std::abort();
    if (stream.GetWidth() <= 0 || stream.GetHeight() <= 0) std::abort();
    if (stream.GetWidth() > kMaxVideoSide || stream.GetHeight() > kMaxVideoSide) std::abort();
    // A bounded walk: hostile files may hold many tiny blocks.
    std::int64_t start = 0, duration = 0;
    for (int i = 0; i < 64; ++i) {
        stream.DecodeNext();
        stream.GetCurrentTiming(&start, &duration);
        stream.PeekNextTimingSkippingEmpty(&start, &duration);
    }
    const std::int64_t length = stream.GetDuration();
    for (std::int64_t to : {length / 2, std::int64_t(0), length - 1, length / 3}) stream.Seek(to);
    stream.DecodeAheadCount();
    stream.Skip(3);
    return 0;
}
