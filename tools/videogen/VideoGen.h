#pragma once
// Test videos made with the libraries' own encoders: VP8 in a WebM file
// written by a small EBML writer of ours (Debian ships no WebM muxer), and
// Theora in Ogg. Frames are solid or gradient pictures of known colours, so
// tests can tell which frame is on screen after decoding.
#include <cstdint>
#include <vector>

namespace vx::tools {

struct VideoSpec {
    int width = 64;
    int height = 48;
    int frames = 10;
    int frameMs = 40;    // one frame every frameMs (Theora: 1000 / frameMs frames per second)
    int keyInterval = 0; // a key frame every that many frames; 0: only the first
    // Frame i has luma lumaStart + i * lumaStep (kept within 16..235) and the
    // given chroma; a gradient adds a ramp of up to 64 across the width.
    int lumaStart = 16;
    int lumaStep = 0;
    int u = 128;
    int v = 128;
    bool gradient = false;
    // A painted scene in place of the flat frames (the demo's cut-scenes):
    // 0 none, 1 the village at dusk whose lantern dies down, 2 the manor
    // whose windows light one by one. The luma and chroma above are unused.
    int picture = 0;
    // WebM only.
    bool writeDuration = true;
    bool audioFirst = false; // an audio track, with blocks, before the video track
    std::uint64_t timecodeScale = 1000000;
    int framesPerCluster = 0; // 0: a cluster per key frame
    int declaredWidth = 0;    // the track header's size when not 0 (a damaged file)
    int declaredHeight = 0;
    // Theora only: the coded frame's area outside the picture gets this luma.
    int outsideLuma = 235;
};

// The luma of pixel x of frame i.
int FrameLuma(const VideoSpec& spec, int frame, int x);

std::vector<std::uint8_t> MakeWebM(const VideoSpec& spec);
std::vector<std::uint8_t> MakeTheora(const VideoSpec& spec);

// Raw VP8 frames as the encoder gave them (for benchmarks of the decoder alone).
struct Vp8Frame {
    std::vector<std::uint8_t> data;
    std::int64_t timeMs = 0;
    bool key = false;
};
std::vector<Vp8Frame> EncodeVp8(const VideoSpec& spec);

} // namespace vx::tools
