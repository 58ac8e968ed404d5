/*
 * Renders synthetic video frames from a VideoSpec and packs them in memory as WebM with VP8 or as
 * Ogg with Theora. Both paths get their pixels from FillPlanes, which draws either a flat or
 * graded luma or a painted scene into 4:2:0 planes. For WebM, EncodeVp8 first collects all
 * compressed frames, then MakeWebM writes them through CEbml, whose nested elements are opened
 * with a blank size and patched when closed. MakeTheora feeds its encoder frame by frame and
 * appends Ogg pages as they fill.
 */
#include "tools/videogen/VideoGen.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx::tools {
namespace {

// ---- EBML ----

class CEbml {
public:
    std::vector<std::uint8_t> bytes;

    // Ids are passed with their length marker already in the leading bits, so they are written as
    // they are, high byte first. The value alone gives the length: 0xA3 takes one byte, 0x4286
    // two, 0x2AD7B1 three.
    void Id(std::uint32_t id)
    {
        int n = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
        for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    }
    // Sizes as eight-byte numbers, so a master element's size can be patched.
    void Size(std::uint64_t size)
    {
        // The leading 0x01 announces an eight-byte number, which leaves 56 bits for the size
        // itself.
        bytes.push_back(0x01);
        for (int i = 6; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    }
    // Returns the place of the size field, not of the id; End needs exactly this value. Elements
    // may nest, but an inner one must be ended before its parent, or the parent's size would miss
    // bytes.
    std::size_t Begin(std::uint32_t id)
    {
        Id(id);
        const std::size_t at = bytes.size();
        Size(0);
        return at;
    }
    void End(std::size_t at)
    {
        // The 8 is the size field itself, which does not count as content: with `at` 4 and 22
        // bytes written, the size is 10. Patching overwrites in place, so offsets noted earlier
        // stay valid.
        const std::uint64_t size = bytes.size() - at - 8;
        for (int i = 0; i < 7; ++i) bytes[at + 1 + i] = static_cast<std::uint8_t>(size >> (8 * (6 - i)));
    }
    void Uint(std::uint32_t id, std::uint64_t value)
    {
        // Uses the fewest bytes that hold the value, and one byte for zero: 1001 takes two,
        // 1000000 three. The test n < 8 also keeps the shift below 64 bits.
        int n = 1;
        while (n < 8 && (value >> (8 * n)) != 0) ++n;
        Id(id);
        Size(static_cast<std::uint64_t>(n));
        for (int i = n - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Float(std::uint32_t id, double value)
    {
        // Taking the bits as an integer and shifting them out puts the high byte first on any
        // host.
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        Id(id);
        Size(8);
        for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void String(std::uint32_t id, const char* text)
    {
        const std::size_t n = std::strlen(text);
        Id(id);
        Size(n);
        bytes.insert(bytes.end(), text, text + n);
    }
    // The 4 in the size covers the track number, the two-byte time and the flags. `relative`
    // counts timecode units from the time of the enclosing cluster, so a block makes sense only
    // inside an open cluster.
    void SimpleBlock(std::uint64_t track, std::int16_t relative, bool key, const std::vector<std::uint8_t>& frame)
    {
        Id(0xA3);
        Size(4 + frame.size());
        bytes.push_back(static_cast<std::uint8_t>(0x80 | track)); // one-byte track number
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(relative) >> 8));
        bytes.push_back(static_cast<std::uint8_t>(relative & 0xFF));
        bytes.push_back(key ? 0x80 : 0x00);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
};

// `scale` is the length of a unit in nanoseconds and must not be 0. At 1000000 a unit is a
// millisecond; at 500000, 40 ms become 80 units. Fractions are cut off.
std::int64_t ToUnits(std::int64_t ms, std::uint64_t scale)
{
    return static_cast<std::int64_t>(static_cast<long double>(ms) * 1000000.0L / static_cast<long double>(scale));
}

struct Rgb {
    float r, g, b;
};

// The clamp lets callers pass a t outside 0 to 1 and get the nearer end colour.
Rgb Mix(Rgb a, Rgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The painted scenes, in unit coordinates (0..1 across, 0..1 down) at a
// moment t from 0 to 1 of the video.
Rgb PaintScene(int picture, float x, float y, float t, float aspect)
{
    // The scene is layered by overwriting c, so the order of the tests is the depth order:
    // whatever is painted later hides what came before.
    const Rgb skyTop{0.05f, 0.06f, 0.2f}, skyLow{0.45f, 0.25f, 0.35f}, ground{0.08f, 0.12f, 0.08f},
        black{0.03f, 0.03f, 0.05f}, warm{1.0f, 0.8f, 0.35f}, moon{0.95f, 0.95f, 0.85f};
    Rgb c = Mix(skyTop, skyLow, y / 0.7f);
    // The moon climbs a little over the video.
    const float mx = (x - (0.78f - 0.05f * t)) * aspect, my = y - (0.22f - 0.06f * t);
    // x distances are scaled by the aspect so that the disc stays round. Its radius is the root of
    // 0.004, about 0.063 of the picture height.
    if (mx * mx + my * my < 0.004f) c = moon;
    // A few stars, fixed by their place.
    const int sx = static_cast<int>(x * 97.0f), sy = static_cast<int>(y * 53.0f);
    // The sky is cut into 97 by 53 cells and the remainder picks about one in 89. Only the left
    // quarter and upper 0.4 of a picked cell is lit, which keeps the stars small.
    if (y < 0.5f && (sx * 31 + sy * 17) % 89 == 0 && std::fmod(x * 97.0f, 1.0f) < 0.25f &&
        std::fmod(y * 53.0f, 1.0f) < 0.4f)
        c = moon;
    // The hill.
    const float hill = 0.72f - 0.05f * std::sin(x * 5.0f);
    // y grows downwards, so a larger y lies below the hill line.
    if (y > hill) c = ground;
    // The wall reaches 0.02 below the hill line at each x, so no gap shows on a slope. The roof is
    // a triangle widening from its tip to 0.01 beyond the wall on each side: for width 0.16 and
    // roof 0.1, halfway down its half width is 0.045.
    auto house = [&](float left, float width, float top, float roof) {
        const float mid = left + width / 2.0f;
        const bool wall = x > left && x < left + width && y > top && y < hill + 0.02f;
        const bool roofing =
            y <= top && y > top - roof && std::fabs(x - mid) < (width / 2.0f + 0.01f) * (y - (top - roof)) / roof;
        return wall || roofing;
    };
    auto window = [&](float left, float top, float w, float h) {
        return x > left && x < left + w && y > top && y < top + h;
    };
    if (picture == 1) {
        // Three village houses, a lamp post whose lantern dies down.
        const float houses[][4] = {
            {0.1f, 0.16f, 0.55f, 0.1f}, {0.32f, 0.12f, 0.6f, 0.08f}, {0.62f, 0.18f, 0.52f, 0.12f}};
        for (const auto& h : houses)
            if (house(h[0], h[1], h[2], h[3])) c = black;
        // Painted after the houses, or the walls would cover them. The warm share falls from 0.7
        // to 0.1 over the video.
        if (window(0.15f, 0.6f, 0.04f, 0.05f) || window(0.68f, 0.58f, 0.04f, 0.05f))
            c = Mix(black, warm, 0.7f - 0.6f * t);
        if (x > 0.505f && x < 0.515f && y > 0.5f && y < hill + 0.02f) c = black;
        const float lx = (x - 0.51f) * aspect, ly = y - 0.48f, d = std::sqrt(lx * lx + ly * ly);
        // The halo fades with distance, reaching zero at 0.12 from the lantern, and with time, so
        // it is gone in the last frame. The lantern core keeps a fifth of its warmth.
        const float glow = (1.0f - t) * std::max(0.0f, 1.0f - d / 0.12f);
        c = Mix(c, warm, glow);
        if (d < 0.018f) c = Mix(black, warm, 1.0f - 0.8f * t);
    } else {
        // The manor on the hill; its windows light one after another.
        if (house(0.3f, 0.4f, 0.42f, 0.18f)) c = black;
        for (int i = 0; i < 6; ++i) {
            const float wx = 0.34f + 0.06f * static_cast<float>(i % 6);
            // At t = 0.5 the product is 3, so windows 0, 1 and 2 are lit. None is lit at t = 0,
            // and all six are at t = 1.
            const bool lit = t * 6.0f > static_cast<float>(i);
            if (window(wx, 0.5f, 0.03f, 0.07f)) c = lit ? warm : Mix(black, warm, 0.1f);
        }
        if (window(0.475f, 0.64f, 0.05f, 0.09f)) c = Mix(black, warm, 0.4f);
        const float lx = (x - 0.46f) * aspect, ly = y - 0.63f, d = std::sqrt(lx * lx + ly * ly);
        c = Mix(c, warm, std::max(0.0f, 1.0f - d / 0.06f));
    }
    return c;
}

// Clamping comes before the rounding half is added: 255 becomes 255.5 and is cut to 255, so the
// cast cannot overflow.
std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

void PaintPlanes(const VideoSpec& spec, int frame, std::uint8_t* y, int yStride, std::uint8_t* u, std::uint8_t* v,
                 int uvStride, int width, int height, int pictureWidth, int pictureHeight)
{
    // The first frame has t = 0 and the last t = 1. A single frame gets 0, which avoids dividing
    // by zero.
    const float t = spec.frames > 1 ? static_cast<float>(frame) / static_cast<float>(spec.frames - 1) : 0.0f;
    const float aspect = static_cast<float>(pictureWidth) / static_cast<float>(std::max(1, pictureHeight));
    const auto at = [&](int px, int py) {
        return PaintScene(spec.picture, (static_cast<float>(px) + 0.5f) / static_cast<float>(pictureWidth),
                          (static_cast<float>(py) + 0.5f) / static_cast<float>(pictureHeight), t, aspect);
    };
    // Studio-range BT.601.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Positions beyond the picture repeat its last column or row, so padding has no hard
            // edge at the picture border.
            const Rgb c = at(std::min(x, pictureWidth - 1), std::min(row, pictureHeight - 1));
            // The weights add up to 219, so white gives 235 and black 16. In the chroma rows below
            // they cancel for greys, leaving 128.
            y[std::ptrdiff_t(row) * yStride + x] = Byte(16.0f + 65.5f * c.r + 128.5f * c.g + 25.0f * c.b);
        }
    for (int row = 0; row < (height + 1) / 2; ++row)
        for (int x = 0; x < (width + 1) / 2; ++x) {
            // Each chroma sample takes the colour of the upper left pixel of its 2 by 2 block;
            // nothing is averaged. Rounding the counts up covers an odd last column or row.
            const Rgb c = at(std::min(2 * x, pictureWidth - 1), std::min(2 * row, pictureHeight - 1));
            u[std::ptrdiff_t(row) * uvStride + x] = Byte(128.0f - 37.8f * c.r - 74.2f * c.g + 112.0f * c.b);
            v[std::ptrdiff_t(row) * uvStride + x] = Byte(128.0f + 112.0f * c.r - 93.8f * c.g - 18.2f * c.b);
        }
}

// `width` and `height` are the area to fill, the picture sizes the visible part at its upper left.
// Picture 0 gives the plain frames, where `outsideLuma` fills the padding; painted scenes ignore
// that value.
void FillPlanes(const VideoSpec& spec, int frame, std::uint8_t* y, int yStride, std::uint8_t* u, std::uint8_t* v,
                int uvStride, int width, int height, int pictureWidth, int pictureHeight)
{
    if (spec.picture != 0) {
        PaintPlanes(spec, frame, y, yStride, u, v, uvStride, width, height, pictureWidth, pictureHeight);
        return;
    }
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            y[std::ptrdiff_t(row) * yStride + x] = static_cast<std::uint8_t>(
                row < pictureHeight && x < pictureWidth ? FrameLuma(spec, frame, x) : spec.outsideLuma);
    for (int row = 0; row < (height + 1) / 2; ++row)
        for (int x = 0; x < (width + 1) / 2; ++x) {
            u[std::ptrdiff_t(row) * uvStride + x] = static_cast<std::uint8_t>(spec.u);
            v[std::ptrdiff_t(row) * uvStride + x] = static_cast<std::uint8_t>(spec.v);
        }
}

// Frame 0 is a key frame whatever the interval. An interval of 10 adds frames 10, 20 and so on; 0
// or less adds none.
bool IsKeyFrame(const VideoSpec& spec, int frame)
{
    return frame == 0 || (spec.keyInterval > 0 && frame % spec.keyInterval == 0);
}

} // namespace

// The gradient adds 0 at the left edge and 64 at the right. With start 100, step 2 and a gradient,
// frame 5 has 110 on the left and 174 on the right. The result is held to 16 to 235, so long ramps
// level off.
int FrameLuma(const VideoSpec& spec, int frame, int x)
{
    int luma = spec.lumaStart + frame * spec.lumaStep;
    if (spec.gradient && spec.width > 1) luma += x * 64 / (spec.width - 1);
    return std::clamp(luma, 16, 235);
}

// Returns an empty list when the encoder or its image cannot be set up. Times are in milliseconds
// because the timebase is 1/1000.
std::vector<Vp8Frame> EncodeVp8(const VideoSpec& spec)
{
    std::vector<Vp8Frame> out;
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return out;
    cfg.g_w = static_cast<unsigned>(spec.width);
    cfg.g_h = static_cast<unsigned>(spec.height);
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = 1000;
    cfg.g_lag_in_frames = 0; // no hidden frames: one block per picture
    cfg.g_threads = 1;
    // The encoder places no key frames by itself, so those after the first come from the flag that
    // IsKeyFrame sets.
    cfg.kf_mode = VPX_KF_DISABLED;
    cfg.rc_end_usage = VPX_CQ;
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 8;
    cfg.rc_target_bitrate = static_cast<unsigned>(std::max(200, spec.width * spec.height / 100));
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return out;
    vpx_codec_control(&codec, VP8E_SET_CQ_LEVEL, 4);
    vpx_image_t image;
    if (!vpx_img_alloc(&image, VPX_IMG_FMT_I420, cfg.g_w, cfg.g_h, 16)) {
        vpx_codec_destroy(&codec);
        return out;
    }
    // Starting with a null iterator walks all packets waiting since the last encode call. Their
    // buffers belong to the codec, so the data is copied out before the next call.
    auto drain = [&]() {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec, &iter)) {
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            Vp8Frame frame;
            const auto* data = static_cast<const std::uint8_t*>(packet->data.frame.buf);
            frame.data.assign(data, data + packet->data.frame.sz);
            frame.timeMs = packet->data.frame.pts;
            frame.key = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
            out.push_back(std::move(frame));
        }
    };
    for (int i = 0; i < spec.frames; ++i) {
        FillPlanes(spec, i, image.planes[0], image.stride[0], image.planes[1], image.planes[2], image.stride[1],
                   spec.width, spec.height, spec.width, spec.height);
        const vpx_enc_frame_flags_t flags = IsKeyFrame(spec, i) ? VPX_EFLAG_FORCE_KF : 0;
        vpx_codec_encode(&codec, &image, static_cast<vpx_codec_pts_t>(i) * spec.frameMs,
                         static_cast<unsigned long>(spec.frameMs), flags, VPX_DL_REALTIME);
        drain();
    }
    // A null image tells the encoder that the input has ended; the second drain picks up whatever
    // it still held.
    vpx_codec_encode(&codec, nullptr, 0, 0, 0, VPX_DL_REALTIME);
    drain();
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    return out;
}

std::vector<std::uint8_t> MakeWebM(const VideoSpec& spec)
{
    const std::vector<Vp8Frame> frames = EncodeVp8(spec);
    // A scale of 0 would divide by zero in ToUnits, so it falls back to one millisecond per unit.
    const std::uint64_t scale = spec.timecodeScale ? spec.timecodeScale : 1000000;
    const std::uint64_t videoTrack = spec.audioFirst ? 2 : 1;
    CEbml e;
    std::size_t header = e.Begin(0x1A45DFA3);
    e.Uint(0x4286, 1);
    e.Uint(0x42F7, 1);
    e.Uint(0x42F2, 4);
    e.Uint(0x42F3, 8);
    e.String(0x4282, "webm");
    e.Uint(0x4287, 2);
    e.Uint(0x4285, 2);
    e.End(header);

    const std::size_t segment = e.Begin(0x18538067);
    // Taken just behind the segment's size field, because cue positions count from the start of
    // the segment's content.
    const std::size_t segmentData = e.bytes.size();
    const std::size_t info = e.Begin(0x1549A966);
    e.Uint(0x2AD7B1, scale);
    if (spec.writeDuration)
        e.Float(0x4489, static_cast<double>(ToUnits(static_cast<std::int64_t>(spec.frames) * spec.frameMs, scale)));
    e.String(0x4D80, "vx-videogen");
    e.String(0x5741, "vx-videogen");
    e.End(info);

    const std::size_t tracks = e.Begin(0x1654AE6B);
    if (spec.audioFirst) {
        const std::size_t audio = e.Begin(0xAE);
        e.Uint(0xD7, 1);
        e.Uint(0x73C5, 1001);
        e.Uint(0x83, 2);
        e.String(0x86, "A_VORBIS");
        const std::size_t settings = e.Begin(0xE1);
        e.Float(0xB5, 44100.0);
        e.Uint(0x9F, 2);
        e.End(settings);
        e.End(audio);
    }
    const std::size_t video = e.Begin(0xAE);
    e.Uint(0xD7, videoTrack);
    e.Uint(0x73C5, 1002);
    e.Uint(0x83, 1);
    e.String(0x86, "V_VP8");
    const std::size_t settings = e.Begin(0xE0);
    // A declared size changes only what the track header says; the frames are still encoded at the
    // real width and height.
    e.Uint(0xB0, static_cast<std::uint64_t>(spec.declaredWidth ? spec.declaredWidth : spec.width));
    e.Uint(0xBA, static_cast<std::uint64_t>(spec.declaredHeight ? spec.declaredHeight : spec.height));
    e.End(settings);
    e.End(video);
    e.End(tracks);

    struct Cue {
        std::int64_t units;
        std::uint64_t position;
    };
    std::vector<Cue> cues;
    std::size_t cluster = 0;
    bool clusterOpen = false;
    std::int64_t clusterUnits = 0;
    int inCluster = 0;
    const std::vector<std::uint8_t> audioFrame(32, 0x5A);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Vp8Frame& frame = frames[i];
        const std::int64_t units = ToUnits(frame.timeMs, scale);
        // With framesPerCluster 3, frames 0 to 2 share a cluster and frame 3 opens the next.
        // Without it, each key frame starts one.
        const bool split = spec.framesPerCluster > 0 ? inCluster >= spec.framesPerCluster : frame.key;
        // The limit of 30000 units keeps the relative time within the 16 bits of a block: at 40 ms
        // frames and millisecond units, a cluster begun at 0 ends after frame 750.
        if (!clusterOpen || split || units - clusterUnits > 30000) {
            if (clusterOpen) e.End(cluster);
            // Noted before Begin, so the position is that of the cluster's id.
            cues.push_back({units, e.bytes.size() - segmentData});
            cluster = e.Begin(0x1F43B675);
            e.Uint(0xE7, static_cast<std::uint64_t>(units));
            clusterUnits = units;
            clusterOpen = true;
            inCluster = 0;
        }
        const auto relative = static_cast<std::int16_t>(units - clusterUnits);
        if (spec.audioFirst) e.SimpleBlock(1, relative, true, audioFrame);
        e.SimpleBlock(videoTrack, relative, frame.key, frame.data);
        ++inCluster;
    }
    if (clusterOpen) e.End(cluster);

    // The cues follow the clusters since their positions are known only now, and come before the
    // segment is ended so that its size includes them.
    const std::size_t cueList = e.Begin(0x1C53BB6B);
    for (const Cue& cue : cues) {
        const std::size_t point = e.Begin(0xBB);
        e.Uint(0xB3, static_cast<std::uint64_t>(cue.units));
        const std::size_t positions = e.Begin(0xB7);
        e.Uint(0xF7, videoTrack);
        e.Uint(0xF1, cue.position);
        e.End(positions);
        e.End(point);
    }
    e.End(cueList);
    e.End(segment);
    return e.bytes;
}

std::vector<std::uint8_t> MakeTheora(const VideoSpec& spec)
{
    std::vector<std::uint8_t> out;
    th_info info;
    th_info_init(&info);
    // The coded frame is rounded up to whole 16-pixel blocks, while the picture keeps the real
    // size: a width of 100 gives a frame of 112.
    info.frame_width = static_cast<ogg_uint32_t>((spec.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((spec.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(spec.width);
    info.pic_height = static_cast<ogg_uint32_t>(spec.height);
    info.pic_x = 0;
    info.pic_y = 0;
    // The rate is 1000 / frameMs, so 40 ms gives 25 frames a second.
    info.fps_numerator = 1000;
    info.fps_denominator = static_cast<ogg_uint32_t>(spec.frameMs);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.target_bitrate = 0;
    info.quality = 63;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder) return out;
    // 64 is the longest distance that the granule shift of 6 can count.
    int interval = spec.keyInterval > 0 ? spec.keyInterval : 64;
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof interval);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7654321);
    ogg_page page;
    // A page points into the stream's own memory, so it is copied before the next call on the
    // stream.
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    // All header packets must be fetched before the first frame goes in. The flush after the loop
    // ends their page, so video data starts on a new one.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The identification header alone on the first page, as the format wants.
        if (first)
            while (ogg_stream_flush(&stream, &page) > 0) append(page);
        first = false;
    }
    while (ogg_stream_flush(&stream, &page) > 0) append(page);
    th_comment_clear(&comment);

    const int fw = (spec.width + 15) & ~15;
    const int fh = (spec.height + 15) & ~15;
    std::vector<std::uint8_t> y(std::size_t(fw) * fh), u(std::size_t(fw / 2) * (fh / 2)), v(u.size());
    th_ycbcr_buffer buffer;
    // The planes are tied to the vectors once and refilled for each frame, so the vectors must not
    // be resized.
    buffer[0] = {fw, fh, fw, y.data()};
    buffer[1] = {fw / 2, fh / 2, fw / 2, u.data()};
    buffer[2] = {fw / 2, fh / 2, fw / 2, v.data()};
    for (int i = 0; i < spec.frames; ++i) {
        FillPlanes(spec, i, y.data(), fw, u.data(), v.data(), fw / 2, fw, fh, spec.width, spec.height);
        // The last-frame flag is true only for i + 1 == spec.frames and marks the end of the
        // stream. Pageout hands over only pages that are ready; the flush after the loop writes
        // the rest.
        th_encode_ycbcr_in(encoder, buffer);
        while (th_encode_packetout(encoder, i + 1 == spec.frames, &packet) > 0) ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) > 0) append(page);
    }
    while (ogg_stream_flush(&stream, &page) > 0) append(page);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

} // namespace vx::tools
