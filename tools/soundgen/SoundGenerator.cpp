/*
 * Synthesises a test tone, encodes samples as an Ogg Vorbis stream in memory and writes bytes to a
 * file. The steps share no state and pass plain vectors on: interleaved float samples go into the
 * encoder, and the finished stream comes out as bytes. The encoder reports failure by an empty
 * result, the file writer by false.
 */
#include "tools/soundgen/SoundGenerator.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace vx::tools {

std::vector<float> RenderTone(const ToneSpec& spec)
{
    // Adding 0.5 before the cast rounds to the nearest frame: 0.5 s at 11025 Hz is 5512.5, which
    // gives 5513 frames.
    const std::size_t frames = static_cast<std::size_t>(spec.seconds * spec.rate + 0.5);
    std::vector<float> samples(frames * static_cast<std::size_t>(spec.channels));
    const double step = 2.0 * 3.14159265358979323846 * spec.frequency / spec.rate;
    for (std::size_t i = 0; i < frames; ++i) {
        // A frequency of zero or less gives a constant level equal to the amplitude instead of a
        // sine.
        const double value =
            spec.frequency > 0.0 ? spec.amplitude * std::sin(step * static_cast<double>(i)) : spec.amplitude;
        for (int c = 0; c < spec.channels; ++c)
            samples[i * static_cast<std::size_t>(spec.channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(value);
    }
    return samples;
}

namespace {
// The page points into memory owned by the ogg stream, which later calls may reuse, so its bytes
// are copied at once.
void Append(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<unsigned char> EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality,
                                        unsigned serial)
{
    std::vector<unsigned char> out;
    // Also keeps the division by channels further down from dividing by zero.
    if (channels < 1) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "vx-soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet header, commentHeader, codeHeader;
    // A Vorbis stream starts with these three packets in this order. The flush after them forces
    // out a partly filled page, so audio data begins on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool finished = false;
    while (!finished) {
        // 2500 frames go in as 1024, 1024 and 452; the fourth pass gets a count of 0.
        const std::size_t count = std::min<std::size_t>(1024, frames - done);
        if (count == 0) {
            // Zero frames tell the encoder that the input has ended, so it releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one array per channel, so the interleaved samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // Blocks need not match the chunks fed in: one pass may yield none or several, so all that
        // are ready are drained.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        if (count == 0) finished = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // Torn down in reverse order of setup, because the block refers to the dsp state and that to
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

} // namespace vx::tools
