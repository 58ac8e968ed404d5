/*
 * Turns an Ogg Vorbis stream, held whole in one memory block, into interleaved 16-bit samples. The
 * page reader copies the block chunk by chunk into libogg and hands out packets; these go through
 * libvorbis, whose float output is drained, clamped and converted on each read. Opening parses the
 * three headers first, because measuring the length needs the rate and serial they give. Reading,
 * rewinding and seeking share one reader position and one codec state, so each continues from
 * where the last one left off. A seek restarts near a page found by bisection, then decodes and
 * drops samples up to the target.
 */
#include "sound/OggVorbisDecoder.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "sound/SoundMessages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::sound {

namespace {
constexpr const char* kChannel = "sound";

void LogFailure(const char* what) { core::CLog::Instance().Write(kChannel, core::CLog::Warning, "%s", what); }

// A sound that cannot start is often asked for again every frame (a music
// line retrying its track): each file is named once per run.
bool FirstFailureOf(const char* fileName)
{
    static std::mutex lock;
    static std::unordered_set<std::string> named;
    std::lock_guard<std::mutex> guard(lock);
    // Caps the memory the set can take: once 4096 names are stored, further failures go
    // unreported.
    if (named.size() >= 4096) return false;
    return named.insert(fileName).second;
}
} // namespace

#if defined(__SSE2__)
namespace {
// Four samples scaled, NaN made 0, clamped and truncated toward zero.
inline __m128i ConvertFour(const float* in)
{
    __m128 x = _mm_mul_ps(_mm_loadu_ps(in), _mm_set1_ps(32768.0f));
    // The compare yields a zero mask for NaN. This has to precede the clamp, since the SSE max
    // returns its second operand for NaN and would turn it into -32768, a full-scale click.
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
    // 1.0 scales to 32768, one more than a 16-bit sample holds, so it becomes 32767; -1.0 gives
    // exactly -32768.
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(x);
}
} // namespace
#endif

// The vector loops take whole groups and leave i at the first frame not done, from where the
// scalar loop finishes. Ten mono frames are 8 by vector and 2 by scalar; ten stereo frames are two
// rounds of 4 and then 2.
void ConvertToSample16(const float* const* pcm, int channels, std::size_t frames, std::int16_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if (channels == 1) {
        for (; i + 8 <= frames; i += 8) {
            const __m128i a = ConvertFour(pcm[0] + i), b = ConvertFour(pcm[0] + i + 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
        }
    } else if (channels == 2) {
        for (; i + 4 <= frames; i += 4) {
            const __m128i l = ConvertFour(pcm[0] + i), r = ConvertFour(pcm[1] + i);
            // Interleaves the channels: lo holds l0 r0 l1 r1 and hi holds l2 r2 l3 r3, so packing
            // lo before hi keeps the frames in order.
            const __m128i lo = _mm_unpacklo_epi32(l, r), hi = _mm_unpackhi_epi32(l, r);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(lo, hi));
        }
    }
#endif
    const std::size_t stride = static_cast<std::size_t>(channels);
    for (; i < frames; ++i)
        for (std::size_t c = 0; c < stride; ++c) out[i * stride + c] = FloatToSample16(pcm[c][i]);
}

// ---- OggPageReader ----

OggPageReader::OggPageReader()
{
    ogg_sync_init(&m_Sync);
    ogg_stream_init(&m_Stream, 0);
    std::memset(&m_Page, 0, sizeof(m_Page));
}

OggPageReader::~OggPageReader()
{
    ogg_stream_clear(&m_Stream);
    ogg_sync_clear(&m_Sync);
}

// The block is not copied, so it must stay valid until Close or the next Open. With pickSerial
// set, pages of any logical stream are accepted until FixSerial settles on one.
void OggPageReader::Open(const unsigned char* data, std::size_t size, std::size_t chunkSize, bool pickSerial,
                         int serial)
{
    m_Data = data;
    m_Size = data ? size : 0;
    m_Pos = 0;
    m_AtDataEnd = false;
    m_ChunkSize = chunkSize ? chunkSize : 8192;
    m_PickSerial = pickSerial;
    m_Serial = serial;
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset_serialno(&m_Stream, serial);
}

void OggPageReader::Close()
{
    m_Data = nullptr;
    m_Size = 0;
    m_Pos = 0;
    m_AtDataEnd = false;
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Stream);
}

// The offset may fall inside a page: the next NextPage skips ahead to the following capture
// pattern. An offset equal to the size is accepted and simply leads to the end of the data. Both
// libogg states are reset, or bytes and partial packets from the old position would be joined to
// the new ones.
bool OggPageReader::SetPosition(std::size_t offset)
{
    if (!m_Data || offset > m_Size) return false;
    m_Pos = offset;
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Stream);
    m_AtDataEnd = false;
    return true;
}

bool OggPageReader::NextPage()
{
    for (;;) {
        const int result = ogg_sync_pageout(&m_Sync, &m_Page);
        if (result > 0) return true;
        if (result < 0) continue; // bytes skipped to find the next capture pattern
        // Reached only when libogg wants more bytes, so pages already buffered are handed out
        // before the end is flagged.
        if (m_Pos >= m_Size) {
            m_AtDataEnd = true;
            return false;
        }
        // The last chunk is shorter: 20000 bytes in chunks of 8192 are fed as 8192, 8192 and 3616.
        const std::size_t count = std::min(m_ChunkSize, m_Size - m_Pos);
        char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
        if (!buffer) {
            m_AtDataEnd = true;
            return false;
        }
        std::memcpy(buffer, m_Data + m_Pos, count);
        ogg_sync_wrote(&m_Sync, static_cast<long>(count));
        m_Pos += count;
    }
}

bool OggPageReader::NextPacket(ogg_packet& packet)
{
    for (;;) {
        const int result = ogg_stream_packetout(&m_Stream, &packet);
        if (result > 0) return true;
        if (result < 0) continue; // a gap in the data
        if (!NextPage()) return false;
        const int serial = ogg_page_serialno(&m_Page);
        // While picking, each page restarts the packet stream under its own serial, because libogg
        // refuses a page whose serial differs. Partial packets are lost by this, so picking must
        // end before packets that span pages are needed.
        if (m_PickSerial) {
            ogg_stream_reset_serialno(&m_Stream, serial);
            m_Serial = serial;
        } else if (serial != m_Serial) {
            continue;
        }
        if (ogg_stream_pagein(&m_Stream, &m_Page) != 0) LogFailure("ogg_stream_pagein failed");
    }
}

void OggPageReader::FixSerial(int serial)
{
    m_Serial = serial;
    m_PickSerial = false;
}

// ---- COggVorbisDecoder ----

COggVorbisDecoder::COggVorbisDecoder(std::size_t chunkSize) : m_ChunkSize(chunkSize ? chunkSize : 8192)
{
    std::memset(&m_Info, 0, sizeof(m_Info));
    std::memset(&m_Comment, 0, sizeof(m_Comment));
    std::memset(&m_Dsp, 0, sizeof(m_Dsp));
    std::memset(&m_VorbisBlock, 0, sizeof(m_VorbisBlock));
}

COggVorbisDecoder::~COggVorbisDecoder() { Close(); }

bool COggVorbisDecoder::Open(const char* fileName)
{
    Close();
    if (!fileName || !*fileName) return false;
    std::uint32_t size = 0;
    const void* data = core::CPackFileSystem::Instance().Read(fileName, &size);
    // The pool and the audio manager stay silent about a sound that cannot
    // start, so a missing or damaged file is named here.
    const bool opened = data && OpenBlock(data, size, true);
    // A failed OpenBlock has already released the block, so data may be tested for null here but
    // not read. The name is recorded only on failure, as the test order ensures.
    if (!opened && FirstFailureOf(fileName))
        core::CLog::Instance().Write(kChannel, core::CLog::Warning,
                                     data ? "sound: \"%s\" is not an Ogg Vorbis stream" : "sound: \"%s\" not found",
                                     fileName);
    return opened;
}

// The caller keeps ownership of the block and must keep it alive until Close; it is not handed to
// the pack file system for release.
bool COggVorbisDecoder::OpenMemory(const void* data, std::size_t size)
{
    Close();
    return data && OpenBlock(data, size, false);
}

bool COggVorbisDecoder::OpenBlock(const void* data, std::size_t size, bool fromPack)
{
    // Set before parsing, since ParseHeaders reads through these fields and Close needs them to
    // release the block when parsing fails.
    m_Block = static_cast<const unsigned char*>(data);
    m_BlockSize = size;
    m_FromPack = fromPack;
    if (!ParseHeaders()) {
        Close();
        return false;
    }
    m_Length = MeasureLength();
    return true;
}

// Safe to repeat, and run at the start of both opens. The reader drops its pointer before the
// block goes back to the pack file system.
void COggVorbisDecoder::Close()
{
    ClearCodec();
    m_Reader.Close();
    if (m_Block && m_FromPack) core::CPackFileSystem::Instance().Release(m_Block);
    m_Block = nullptr;
    m_BlockSize = 0;
    m_FromPack = false;
    m_AtEnd = false;
    m_Rate = 0;
    m_Stereo = false;
    m_Length = 0.0;
}

void COggVorbisDecoder::ClearCodec()
{
    // The DSP state refers to the info structure, so it is cleared first. Two flags are needed
    // because header parsing can fail when the info exists but the DSP state does not.
    if (m_CodecReady) {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_Dsp);
        m_CodecReady = false;
    }
    if (m_InfoReady) {
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
        m_InfoReady = false;
    }
}

bool COggVorbisDecoder::Rewind()
{
    if (!IsOpen()) return false;
    ClearCodec();
    if (ParseHeaders()) return true;
    // The block stays until Close, which is the owner's: the stream just ends.
    m_AtEnd = true;
    return false;
}

// Expects the codec to be cleared beforehand, as the init calls overwrite the structures without
// freeing them. On success the reader stands just past the third header, so the next packet is the
// first audio packet; on failure the codec is cleared again.
bool COggVorbisDecoder::ParseHeaders()
{
    m_AtEnd = false;
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
    m_InfoReady = true;
    m_Reader.Open(m_Block, m_BlockSize, m_ChunkSize, true);

    int headers = 0;
    ogg_packet packet;
    while (headers < 3) {
        if (!m_Reader.NextPacket(packet)) break;
        if (headers == 0) {
            // Packets that are not a Vorbis identification header are passed over, so other
            // streams multiplexed in the file do no harm. Once one matches, its serial is fixed
            // and the other two headers must come from the same stream.
            if (vorbis_synthesis_idheader(&packet) != 1) continue;
            m_Reader.FixSerial(m_Reader.GetSerial());
        }
        if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0) break;
        ++headers;
    }
    const bool usable = headers == 3 && (m_Info.channels == 1 || m_Info.channels == 2) && m_Info.rate > 0 &&
                        m_Info.rate <= std::numeric_limits<std::int32_t>::max();
    if (!usable || vorbis_synthesis_init(&m_Dsp, &m_Info) != 0) {
        ClearCodec();
        return false;
    }
    vorbis_block_init(&m_Dsp, &m_VorbisBlock);
    m_CodecReady = true;
    m_Stereo = m_Info.channels == 2;
    m_Rate = static_cast<std::int32_t>(m_Info.rate);
    return true;
}

// False means the packet added nothing to the output, and callers go on with the next one. Header
// packets, which turn up after a restart near the beginning, are passed over without a log line.
bool COggVorbisDecoder::DecodePacket(ogg_packet& packet)
{
    const int result = vorbis_synthesis(&m_VorbisBlock, &packet);
    if (result == OV_ENOTAUDIO) return false;
    if (result != 0) {
        LogFailure("vorbis_synthesis failed");
        return false;
    }
    if (vorbis_synthesis_blockin(&m_Dsp, &m_VorbisBlock) != 0) {
        LogFailure("vorbis_synthesis_blockin failed");
        return false;
    }
    return true;
}

// Counts are in bytes and only whole frames are delivered: 10 bytes asked of a stereo stream yield
// 2 frames, 8 bytes. A null output decodes and discards, which Seek uses to skip.
std::size_t COggVorbisDecoder::Read(void* output, std::size_t byteCount)
{
    if (AtEnd() || !m_CodecReady) return 0;
    unsigned char* out = static_cast<unsigned char*>(output);
    const std::size_t channels = static_cast<std::size_t>(GetChannels());
    std::size_t wanted = byteCount / 2;
    std::size_t produced = 0; // samples, all channels together
    while (wanted >= channels) {
        float** pcm = nullptr;
        const int frames = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        if (frames > 0) {
            const std::size_t take = std::min(static_cast<std::size_t>(frames), wanted / channels);
            if (out) {
                unsigned char* at = out + 2 * produced;
                const int count = static_cast<int>(channels);
                if (reinterpret_cast<std::uintptr_t>(at) % alignof(std::int16_t) == 0) {
                    ConvertToSample16(pcm, count, take, reinterpret_cast<std::int16_t*>(at));
                } else {
                    // An odd address: converted in steps through an aligned block.
                    std::int16_t staged[1024];
                    const std::size_t step = sizeof(staged) / sizeof(staged[0]) / channels;
                    for (std::size_t done = 0; done < take; done += step) {
                        const std::size_t n = std::min(step, take - done);
                        const float* part[2] = {pcm[0] + done, channels > 1 ? pcm[1] + done : nullptr};
                        ConvertToSample16(part, count, n, staged);
                        std::memcpy(at + 2 * done * channels, staged, 2 * n * channels);
                    }
                }
            }
            // Only the frames taken are marked as consumed; the rest stay in the decoder for the
            // next call.
            vorbis_synthesis_read(&m_Dsp, static_cast<int>(take));
            produced += take * channels;
            wanted -= take * channels;
            continue;
        }
        ogg_packet packet;
        if (!m_Reader.NextPacket(packet)) break;
        DecodePacket(packet);
    }
    // Running out of data is not yet the end while decoded samples are still waiting. If a call
    // takes exactly the last samples, the next call returns 0 and sets the flag.
    if (m_Reader.AtDataEnd() && vorbis_synthesis_pcmout(&m_Dsp, nullptr) <= 0) m_AtEnd = true;
    return produced * 2;
}

bool COggVorbisDecoder::RestartAt(std::size_t offset)
{
    m_AtEnd = false;
    if (!m_Reader.SetPosition(offset) || !m_Reader.NextPage()) return false;
    vorbis_synthesis_restart(&m_Dsp); // the page found there is passed over
    return true;
}

bool COggVorbisDecoder::FindPageBefore(std::int64_t granuleLimit, std::size_t& offset, std::int64_t& granule)
{
    // Bisection over byte offsets for the page of the stream with the largest
    // granule position not above the limit.
    std::size_t lo = 0, hi = m_BlockSize;
    bool found = false;
    while (lo < hi) {
        // The page found is the first one starting at or after mid, so offset need not be a page
        // start; RestartAt finds the same page from it. With pages at 0, 400 and 700, granules 0,
        // 1000 and 2000 and a limit of 1500, mid 500 finds 2000 and lowers hi, then mid 250 finds
        // 1000 and is kept.
        const std::size_t mid = lo + (hi - lo) / 2;
        bool before = false;
        if (m_Reader.SetPosition(mid) && m_Reader.NextPage()) {
            ogg_page& page = const_cast<ogg_page&>(m_Reader.Page());
            const std::int64_t g = ogg_page_granulepos(&page);
            if (ogg_page_serialno(&page) == m_Reader.GetSerial() && g <= granuleLimit) {
                before = true;
                // A granule of -1 marks a page on which no packet ends: it moves the search
                // forward but cannot be the result.
                if (g >= 0 && (!found || g > granule)) {
                    found = true;
                    offset = mid;
                    granule = g;
                }
            }
        }
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return found;
}

std::int64_t COggVorbisDecoder::OutputStartAfter(std::size_t offset)
{
    // The first packet that carries a granule position tells where the output
    // since the restart began: that position less the samples produced. The
    // last packet of the stream cannot tell it, since the end it trims is not
    // trimmed after a restart.
    if (!RestartAt(offset)) return -1;
    std::int64_t produced = 0;
    ogg_packet packet;
    while (m_Reader.NextPacket(packet)) {
        if (!DecodePacket(packet)) continue;
        const int available = vorbis_synthesis_pcmout(&m_Dsp, nullptr);
        if (available > 0) {
            produced += available;
            vorbis_synthesis_read(&m_Dsp, available);
        }
        // If the first such packet says 5000 and 1100 samples came out so far, the output began at
        // 3900. Those packets are now used up, so the caller has to restart at the offset again
        // before reading.
        if (packet.granulepos >= 0) return packet.e_o_s ? -1 : packet.granulepos - produced;
    }
    return -1;
}

bool COggVorbisDecoder::Seek(double seconds)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!IsOpen() || !m_CodecReady || !(seconds >= 0.001)) return false;
    const double targetSamples = seconds * m_Rate;
    if (!(targetSamples < 9.0e18)) return false;
    const std::int64_t target = static_cast<std::int64_t>(targetSamples);

    // The output after a restart begins one or two packets past the page's
    // granule position, so the page is looked for one long block earlier.
    std::int64_t limit = std::max<std::int64_t>(0, target - std::max<long>(vorbis_info_blocksize(&m_Info, 1), 0));
    std::size_t offset = 0;
    std::int64_t granule = -1;
    if (!FindPageBefore(limit, offset, granule)) {
        ShowSoundMessage("Error", "Audio seek to time failed.");
        return false;
    }
    std::int64_t start = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        start = OutputStartAfter(offset);
        // Stops when the output begins at or before the target, or when no earlier page can help.
        // Otherwise the limit drops below this page's granule and the search repeats, at most four
        // times in all.
        if ((start >= 0 && start <= target) || granule <= 0) break;
        limit = granule - 1; // one page earlier
        if (!FindPageBefore(limit, offset, granule)) break;
    }
    // From there (or, when that cannot be told, from the beginning) the
    // samples up to the target are decoded and dropped.
    const bool fromPage = start >= 0 && start <= target && RestartAt(offset);
    if (!fromPage) {
        if (!Rewind()) return false;
        start = 0;
    }
    // In bytes, as Read counts them: from 86000 to 88200 in stereo is 2200 * 2 * 2 = 8800. The
    // total and the step cap are multiples of the frame size, so no remainder too small for Read
    // is left.
    std::uint64_t skip = static_cast<std::uint64_t>(target - start) * 2u * static_cast<std::uint64_t>(GetChannels());
    while (skip > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(skip, 1u << 20));
        const std::size_t got = Read(nullptr, step);
        // The stream ended before the target, so the seek fails.
        if (got == 0) return false;
        skip -= got;
    }
    return true;
}

// Gives seconds: the last granule position divided by the rate, so 441000 at 44100 Hz is 10. It
// uses a reader of its own, leaving the decoder's reader just past the headers.
double COggVorbisDecoder::MeasureLength() const
{
    if (!m_Block || m_BlockSize == 0 || m_Rate <= 0) return 0.0;
    OggPageReader reader;
    const int serial = m_Reader.GetSerial();
    std::size_t start = m_BlockSize > m_ChunkSize ? m_BlockSize - m_ChunkSize : 0;
    for (;;) {
        reader.Open(m_Block, m_BlockSize, m_ChunkSize, false, serial);
        reader.SetPosition(start);
        std::int64_t last = -1;
        while (reader.NextPage()) {
            ogg_page& page = const_cast<ogg_page&>(reader.Page());
            if (ogg_page_serialno(&page) != serial) continue;
            const std::int64_t granule = ogg_page_granulepos(&page);
            if (granule >= 0) last = granule;
            if (ogg_page_eos(&page) && granule >= 0) break;
        }
        if (last >= 0) return static_cast<double>(last) / m_Rate;
        if (start == 0) return 0.0;
        // No granule was found in the tail, so the scan starts one chunk earlier and again runs
        // towards the end. A block of 20000 bytes with chunks of 8192 is tried from 11808, 3616
        // and 0.
        start = start > m_ChunkSize ? start - m_ChunkSize : 0;
    }
}

} // namespace vx::sound
