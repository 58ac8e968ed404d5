/*
 * Decodes Theora in Ogg from a file held in memory and draws it, either as one opaque picture or
 * as a colour stream joined with a second stream that gives the alpha. CTheoraStream passes the
 * bytes in chunks to libogg, takes pages and then packets from it, and hands the packets to
 * libtheora, noting the time reached in m_DecodedTime. The two video classes own the file blocks
 * and the RGB pixels; drawing decodes up to the play time, converts the newest picture and uploads
 * it. ScanDuration loses the reading position, so Rewind has to follow it before any decoding.
 */
#include "video/TheoraVideo.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx::graphics {
namespace {

constexpr int kFirstFramePackets = 4; // three refused headers, then the first frame
// ScanDuration looks at the last 4096 bytes, then 8192, and so on up to 16 * 4096 = 65536, which
// has room for one Ogg page of the greatest size, 65307 bytes.
constexpr std::size_t kTailWindow = 4096;
constexpr int kTailWindows = 16;
// The coded frame is whole macroblocks around the picture, which lies at an
// offset of at most 255 in it.
constexpr std::int64_t kMaxFrameMargin = 255 + 15;

// The result is false every time, so that a caller can log and refuse in one statement.
bool Fail(const char* what)
{
    core::CLog::Instance().Write("video", core::CLog::Warning, "theora: %s", what);
    return false;
}

} // namespace

// ---- Stream ----

std::size_t CTheoraStream::ChunkSizeFor(std::size_t size)
{
    if (size >= 65536) return 32768;
    std::size_t c = 32768;
    // Shifts by 8, 4, 2 and 1 bring c close to the size, and the doubling below lifts it to a
    // power of two not under it. For 5000 bytes c goes 32768, 128, 2048, 8192, 4096, then 8192,
    // and the chunk is 8192 / 8 = 1024 bytes.
    for (int k = 8; k != 0; k /= 2) {
        if (c == size) break;
        c = c < size ? c << k : c >> k;
    }
    if (c < size) c *= 2;
    // Tiny files would get chunks of 0 bytes, which reads as the end.
    return std::max<std::size_t>(c / 8, 1);
}

// Returns 0 at the end of the data and also when libogg has no buffer to give; callers treat both
// as the end. The position moves only after the bytes have been handed over.
std::size_t CTheoraStream::Feed()
{
    const std::size_t count = std::min(m_ChunkSize, m_Size - m_ReadPos);
    if (count == 0) return 0;
    char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
    if (!buffer) return 0;
    std::memcpy(buffer, m_Data + m_ReadPos, count);
    ogg_sync_wrote(&m_Sync, static_cast<long>(count));
    m_ReadPos += count;
    return count;
}

std::int64_t CTheoraStream::GranuleMs(ogg_int64_t granule)
{
    const double seconds = theora_granule_time(&m_Decoder, granule);
    // Written as a negated test so that NaN is caught along with the negative answer for an
    // unknown time. The upper bound keeps the product within 64 bits. 0 therefore also means "no
    // time known".
    if (!(seconds > 0.0) || seconds > 1.0e12) return 0;
    return static_cast<std::int64_t>(seconds * 1000.0);
}

// The block is borrowed, not copied: it has to outlive the stream's use of it, up to Close. A
// failure may return with some of the libraries' structures set up; the ready flags record which
// ones, and Close clears just those.
bool CTheoraStream::Open(const std::uint8_t* data, std::size_t size, const VideoSizeLimit& limit)
{
    Close();
    if (!data || size == 0) return false;
    m_Data = data;
    m_Size = size;
    m_ReadPos = 0;
    m_ChunkSize = ChunkSizeFor(size);
    ogg_sync_init(&m_Sync);
    m_SyncReady = true;
    theora_info_init(&m_Info);
    theora_comment_init(&m_Comment);
    m_InfoReady = true;

    // Beginning-of-stream pages: the first that holds a Theora header is the stream.
    int headers = 0;
    bool headerPages = true;
    while (headerPages) {
        if (Feed() == 0) return Fail("no Theora stream");
        for (int page; (page = ogg_sync_pageout(&m_Sync, &m_Page)) != 0;) {
            if (page < 0) continue; // damaged bytes skipped
            // In Ogg the beginning pages of all streams come before any other page, so the first
            // other page ends the search. It is handed to the stream before leaving, because
            // libogg gives each page out once and this one may hold the next headers.
            if (!ogg_page_bos(&m_Page)) {
                if (!m_StreamReady) return Fail("no Theora stream");
                ogg_stream_pagein(&m_Stream, &m_Page);
                headerPages = false;
                break;
            }
            // The stream has been chosen; further beginning pages belong to other streams.
            if (m_StreamReady) continue;
            // Each candidate gets a trial stream with its own serial number, as only a decoded
            // packet shows whether it is Theora.
            ogg_stream_state test{};
            ogg_stream_init(&test, ogg_page_serialno(&m_Page));
            ogg_stream_pagein(&test, &m_Page);
            ogg_packet packet{};
            if (ogg_stream_packetout(&test, &packet) > 0 && theora_decode_header(&m_Info, &m_Comment, &packet) >= 0) {
                // The plain copy takes over the trial stream's buffers, so only a rejected trial
                // is cleared. Clearing this one as well would free memory that m_Stream uses.
                m_Stream = test;
                m_Serial = ogg_page_serialno(&m_Page);
                m_StreamReady = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    // Theora has three header packets, and the first was decoded above. Packets already in the
    // stream are used first, then pages waiting in the sync layer, and only then new bytes;
    // damaged bytes between pages just lead to another round.
    while (headers < 3) {
        const int got = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (got < 0) return Fail("damaged header");
        if (got > 0) {
            if (theora_decode_header(&m_Info, &m_Comment, &m_Packet) < 0) return Fail("damaged header");
            ++headers;
            continue;
        }
        const int page = ogg_sync_pageout(&m_Sync, &m_Page);
        if (page > 0)
            ogg_stream_pagein(&m_Stream, &m_Page);
        else if (page == 0 && Feed() == 0)
            return Fail("headers cut short");
    }
    // The converters take 4:2:0 pictures, and the region must lie in the frame.
    if (m_Info.pixelformat != OC_PF_420) return Fail("not 4:2:0");
    // The offsets are tested first, since the subtractions are unsigned and would wrap to huge
    // values otherwise. With a coded width of 64 and an offset of 8, the picture may be at most 56
    // wide.
    if (m_Info.frame_width == 0 || m_Info.frame_height == 0 || m_Info.offset_x > m_Info.width ||
        m_Info.offset_y > m_Info.height || m_Info.frame_width > m_Info.width - m_Info.offset_x ||
        m_Info.frame_height > m_Info.height - m_Info.offset_y)
        return Fail("picture region outside the frame");
    // Refused before the decoder allocates for the frame.
    if (!CheckVideoSize("theora", m_Info.frame_width, m_Info.frame_height, limit)) return false;
    // A small picture can lie in a far larger coded frame, and the decoder's memory goes by the
    // latter, so it gets its own bound: a width limit of 1920 allows a coded width of up to 2190.
    if (m_Info.width > limit.width + kMaxFrameMargin || m_Info.height > limit.height + kMaxFrameMargin)
        return Fail("coded frame outside the video limit");
    if (theora_decode_init(&m_Decoder, &m_Info) != 0) return Fail("decoder refused the headers");
    m_DecoderReady = true;
    m_Open = true;
    return true;
}

void CTheoraStream::Close()
{
    // Each flag guards the clearing of one part, so Close works after a partial Open. Resetting
    // the structures and flags afterwards makes a second call harmless. The decoder goes before
    // m_Info, from which it was set up.
    if (m_StreamReady) ogg_stream_clear(&m_Stream);
    if (m_DecoderReady) theora_clear(&m_Decoder);
    if (m_InfoReady) {
        theora_comment_clear(&m_Comment);
        theora_info_clear(&m_Info);
    }
    if (m_SyncReady) ogg_sync_clear(&m_Sync);
    m_Stream = ogg_stream_state{};
    m_Sync = ogg_sync_state{};
    m_Page = ogg_page{};
    m_Packet = ogg_packet{};
    m_Info = theora_info{};
    m_Comment = theora_comment{};
    m_Decoder = theora_state{};
    m_StreamReady = m_SyncReady = m_InfoReady = m_DecoderReady = m_Open = m_HasFrame = false;
    m_Data = nullptr;
    m_ReadPos = m_Size = m_ChunkSize = 0;
    m_DecodedTime = 0;
    m_AtEnd = false;
    m_Serial = 0;
}

// Hands over everything from start to the end of the file in one piece, without moving m_ReadPos;
// start must not lie beyond m_Size.
void CTheoraStream::FeedWindow(std::size_t start)
{
    const std::size_t count = m_Size - start;
    char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
    if (!buffer) return;
    std::memcpy(buffer, m_Data + start, count);
    ogg_sync_wrote(&m_Sync, static_cast<long>(count));
}

std::int64_t CTheoraStream::ScanDuration()
{
    if (!m_Open) return 0;
    std::int64_t duration = 0;
    // Ever larger windows at the end of the file, none reaching before its
    // start; in each, the last page of the stream with a granule position.
    for (int i = 1; i <= kTailWindows && duration == 0; ++i) {
        const std::size_t window = std::min(kTailWindow * static_cast<std::size_t>(i), m_Size);
        ogg_sync_reset(&m_Sync);
        FeedWindow(m_Size - window);
        for (;;) {
            // A window mostly begins in the middle of a page. A negative answer means bytes were
            // skipped on the way to the next page, and 0 means no whole page is left, which is
            // final here because the window was fed at once.
            const long got = ogg_sync_pageseek(&m_Sync, &m_Page);
            if (got == 0) break;
            if (got < 0) continue;
            if (ogg_page_serialno(&m_Page) != m_Serial) continue;
            const ogg_int64_t granule = ogg_page_granulepos(&m_Page);
            // A granule position of -1 marks a page on which no packet ends. Later pages overwrite
            // the result, so the last usable time in the window remains.
            if (granule >= 0) {
                const std::int64_t ms = GranuleMs(granule);
                if (ms != 0) duration = ms;
            }
        }
        // The window already covers the file, and a larger one would find the same: 6000 bytes are
        // searched with windows of 4096 and 6000, then no more.
        if (window == m_Size) break;
    }
    // The search has used up the sync layer, so reading starts again at byte 0, where the headers
    // come first. The decoder itself is not restarted here.
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Stream);
    m_ReadPos = 0;
    m_DecodedTime = 0;
    m_AtEnd = false;
    return duration;
}

void CTheoraStream::Rewind()
{
    if (!m_Open) return;
    ogg_stream_reset(&m_Stream);
    // Most Theora frames build on earlier ones, so going back means a new decoder and decoding
    // from the first frame. m_Info is kept from Open, and the headers need not be parsed again.
    if (m_DecoderReady) theora_clear(&m_Decoder);
    m_Decoder = theora_state{};
    m_DecoderReady = theora_decode_init(&m_Decoder, &m_Info) == 0;
    m_HasFrame = false;
    ogg_sync_reset(&m_Sync);
    m_ReadPos = 0;
    m_DecodedTime = 0;
    m_AtEnd = false;
    // The results are ignored because the header packets are expected to be refused. With a usual
    // file this leaves the first frame decoded; a file that ends sooner sets m_AtEnd.
    for (int i = 0; i < kFirstFramePackets; ++i) DecodePacket();
}

bool CTheoraStream::DecodePacket()
{
    if (!m_Open || !m_DecoderReady) return false;
    for (;;) {
        const int got = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (got > 0) break;
        if (got < 0) continue; // a gap in the pages; the next packet follows
        // Pages already in the sync layer come first: the end of the data
        // may have been fed long before its last pages are decoded.
        const int page = ogg_sync_pageout(&m_Sync, &m_Page);
        // Pages of other streams need no test: ogg_stream_pagein refuses a page with a foreign
        // serial number.
        if (page > 0) ogg_stream_pagein(&m_Stream, &m_Page);
        if (page != 0) continue; // a page, or damaged bytes skipped on the way to one
        if (Feed() == 0) {
            m_AtEnd = true;
            return false;
        }
    }
    if (theora_decode_packetin(&m_Decoder, &m_Packet) < 0) return false;
    // An empty packet only repeats the previous frame, so it can't provide the first picture.
    if (m_Packet.bytes > 0) m_HasFrame = true;
    // The decoder's own position is used, as Ogg gives a position only to the last packet that
    // ends on a page and -1 to the others.
    m_DecodedTime = GranuleMs(m_Decoder.granulepos);
    return true;
}

bool CTheoraStream::DecodeUntil(std::int64_t ms)
{
    bool any = false;
    // Stops at the first time that is not before ms: from 40, with packets 40 ms apart, a call
    // with 100 decodes two and ends at 120. A packet the decoder refuses leaves the time as it
    // was, so the next one is taken.
    while (!m_AtEnd && m_DecodedTime < ms) {
        DecodePacket();
        any = true;
    }
    return any;
}

bool CTheoraStream::GetPicture(TheoraPicture& picture)
{
    // Before its first frame the decoder has no picture to hand out, and
    // asking for one reads memory it does not own.
    if (!m_Open || !m_DecoderReady || !m_HasFrame) return false;
    yuv_buffer yuv{};
    if (theora_decode_YUVout(&m_Decoder, &yuv) < 0 || !yuv.y || !yuv.u || !yuv.v) return false;
    const std::uint32_t x = m_Info.offset_x;
    const std::uint32_t y = m_Info.offset_y;
    // Checked against the buffer really handed out, since the pointers below are moved by the
    // offsets and the converters read the whole region.
    if (yuv.y_width < 0 || yuv.y_height < 0 || x + m_Info.frame_width > static_cast<std::uint32_t>(yuv.y_width) ||
        y + m_Info.frame_height > static_cast<std::uint32_t>(yuv.y_height))
        return false;
    picture.yStride = yuv.y_stride;
    picture.uvStride = yuv.uv_stride;
    // The row is made signed before the multiplication, so that a negative stride works. Chroma
    // has half the resolution both ways: with offsets 8 and 16 and strides 96 and 48, luma starts
    // at 16 * 96 + 8 = 1544 and chroma at 8 * 48 + 4 = 388. The pointers lead into the decoder's
    // buffers, so the picture has to be converted before the next packet is decoded.
    picture.y = yuv.y + std::ptrdiff_t(y) * yuv.y_stride + x;
    picture.u = yuv.u + std::ptrdiff_t(y / 2) * yuv.uv_stride + x / 2;
    picture.v = yuv.v + std::ptrdiff_t(y / 2) * yuv.uv_stride + x / 2;
    picture.width = static_cast<int>(m_Info.frame_width);
    picture.height = static_cast<int>(m_Info.frame_height);
    return true;
}

// ---- Opaque ----

namespace {

// The file's block from the pack file system; null when absent or empty.
const void* ReadWhole(const char* path, std::uint32_t* size)
{
    if (!path) return nullptr;
    core::CPackFileSystem& pack = core::CPackFileSystem::Instance();
    const void* data = pack.Read(path, size);
    // An empty file still comes with a block, which has to be given back before it is reported as
    // absent.
    if (data && *size == 0) {
        pack.Release(data);
        return nullptr;
    }
    return data;
}

// Clears the caller's pointer as well, so a repeated Close does not release the block twice.
void ReleaseWhole(const void*& data)
{
    if (data) core::CPackFileSystem::Instance().Release(data);
    data = nullptr;
}

std::unique_ptr<std::uint32_t[]> NewPixels(const TheoraPicture& picture, int fill)
{
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    // Gives null when memory is short, which both Convert methods test for.
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[count]);
    // memset repeats one byte: 0xFF makes every pixel 0xFFFFFFFF, alpha included, and 0 makes it
    // fully transparent.
    if (pixels) std::memset(pixels.get(), fill, count * 4);
    return pixels;
}

// data is set even when the stream then refuses the file, so the caller has to release it on
// failure too; both Open methods do so through Close.
bool OpenStream(CTheoraStream& stream, const void*& data, const char* path)
{
    std::uint32_t size = 0;
    data = ReadWhole(path, &size);
    if (!data) return false;
    return stream.Open(static_cast<const std::uint8_t*>(data), size, CurrentVideoSizeLimit());
}

} // namespace

bool CTheoraOpaqueVideo::Open(const char* path)
{
    Close();
    if (!OpenStream(m_Stream, m_Data, path)) {
        Close();
        return false;
    }
    m_Open = true;
    // The scan leaves the stream at the start of the file, so Rewind comes next and decodes the
    // first frame, which is uploaded before anything is drawn.
    m_Duration = m_Stream.ScanDuration();
    m_Time = 0;
    m_Stream.Rewind();
    Convert();
    EnsureSurface(m_Stream.GetPictureWidth(), m_Stream.GetPictureHeight());
    UploadFrame(m_Pixels.get());
    return true;
}

void CTheoraOpaqueVideo::Close()
{
    // The stream reads straight from the block, so it is closed before the block is released.
    m_Stream.Close();
    m_Pixels.reset();
    ReleaseWhole(m_Data);
    m_Open = false;
    m_Time = 0;
    m_Duration = 0;
    ReleaseSurface();
}

void CTheoraOpaqueVideo::Convert()
{
    TheoraPicture picture;
    // Without a picture the pixels keep the last converted frame.
    if (!m_Stream.GetPicture(picture)) return;
    if (!m_Pixels) m_Pixels = NewPixels(picture, 0xFF);
    if (m_Pixels && picture.width == m_Stream.GetPictureWidth() && picture.height == m_Stream.GetPictureHeight())
        ConvertYuvToRgb(reinterpret_cast<std::uint8_t*>(m_Pixels.get()), picture);
}

void CTheoraOpaqueVideo::Update() { StepPlayTime(); }

void CTheoraOpaqueVideo::Seek(std::uint32_t ms)
{
    if (!m_Open || static_cast<std::int64_t>(ms) > m_Duration || ms == m_Time) return;
    // Only a step back starts over: at 2000, Seek(500) decodes again from the first frame, while
    // Seek(3000) goes on from where the stream stands.
    if (ms < m_Time) m_Stream.Rewind();
    m_Time = ms;
    m_Stream.DecodeUntil(ms);
    Convert();
    // Lets the next draw ask for packets again; if nothing is left, the flag is set anew.
    m_Stream.m_AtEnd = false;
    EnsureSurface(m_Stream.GetPictureWidth(), m_Stream.GetPictureHeight());
    UploadFrame(m_Pixels.get());
}

void CTheoraOpaqueVideo::DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                                    const misc::Color& color)
{
    if (!EnsureSurface(m_Stream.GetPictureWidth(), m_Stream.GetPictureHeight())) return;
    if (m_Open) {
        // Without a duration there is nothing to loop over.
        if (m_Looping && m_Duration > 0 && m_Duration < m_Time) Seek(static_cast<std::uint32_t>(m_Time % m_Duration));
        // Draws that come before the next frame is due reuse the texture. When several frames are
        // due, each is decoded but only the last is converted and uploaded.
        if (!m_Stream.m_AtEnd && m_Stream.m_DecodedTime < m_Time) {
            m_Stream.DecodeUntil(m_Time);
            Convert();
            UploadFrame(m_Pixels.get());
        }
    }
    DrawFrameTexture(renderer, x, y, width, height, color);
}

int CTheoraOpaqueVideo::GetWidth() const { return m_Surface ? SurfaceWidth() : m_Stream.GetPictureWidth(); }
int CTheoraOpaqueVideo::GetHeight() const { return m_Surface ? SurfaceHeight() : m_Stream.GetPictureHeight(); }

// ---- Translucent ----

bool CTheoraTranslucentVideo::Open(const char* colorPath, const char* alphaPath)
{
    Close();
    // If the second file fails, the first is already open; Close releases whatever either call
    // left behind.
    if (!OpenStream(m_Color, m_ColorData, colorPath) || !OpenStream(m_Alpha, m_AlphaData, alphaPath)) {
        Close();
        return false;
    }
    m_Open = true;
    // The colour stream alone sets the length; the alpha stream is not scanned.
    m_Duration = m_Color.ScanDuration();
    m_Time = 0;
    m_Color.Rewind();
    // Never scanned, the alpha stream still stands just behind its headers, so one packet brings
    // its first frame. The colour stream needed the full Rewind.
    m_Alpha.DecodePacket();
    Convert();
    EnsureSurface(m_Color.GetPictureWidth(), m_Color.GetPictureHeight());
    UploadFrame(m_Pixels.get());
    return true;
}

void CTheoraTranslucentVideo::Close()
{
    m_Color.Close();
    m_Alpha.Close();
    m_Pixels.reset();
    ReleaseWhole(m_ColorData);
    ReleaseWhole(m_AlphaData);
    m_Open = false;
    m_Time = 0;
    m_Duration = 0;
    ReleaseSurface();
}

bool CTheoraTranslucentVideo::Convert()
{
    TheoraPicture color, alpha;
    if (!m_Color.GetPicture(color) || !m_Alpha.GetPicture(alpha)) return false;
    // The two pictures are joined pixel by pixel, so their sizes must agree. On false the pixels
    // stay as they were, and DrawTinted then skips the upload.
    if (color.width != alpha.width || color.height != alpha.height) return false;
    if (color.width != m_Color.GetPictureWidth() || color.height != m_Color.GetPictureHeight()) return false;
    if (!m_Pixels) m_Pixels = NewPixels(color, 0);
    if (!m_Pixels) return false;
    ConvertYuvToRgbWithAlpha(reinterpret_cast<std::uint8_t*>(m_Pixels.get()), color, alpha);
    return true;
}

void CTheoraTranslucentVideo::Update() { StepPlayTime(); }

void CTheoraTranslucentVideo::Seek(std::uint32_t ms)
{
    if (!m_Open || static_cast<std::int64_t>(ms) >= m_Duration || ms == m_Time) return;
    // Both streams go back together, so that colour and alpha stay on the same frame.
    if (ms < m_Time) {
        m_Color.Rewind();
        m_Alpha.Rewind();
    }
    m_Time = ms;
    for (CTheoraStream* stream : {&m_Color, &m_Alpha}) {
        // Cleared before decoding, because DecodeUntil does nothing while the flag is set.
        stream->m_AtEnd = false;
        stream->DecodeUntil(ms);
    }
    Convert();
    UploadFrame(m_Pixels.get());
}

void CTheoraTranslucentVideo::DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                                         const misc::Color& color)
{
    if (!EnsureSurface(m_Color.GetPictureWidth(), m_Color.GetPictureHeight())) return;
    if (m_Open) {
        if (m_Looping && m_Duration > 0 && m_Duration < m_Time) Seek(static_cast<std::uint32_t>(m_Time % m_Duration));
        // One stream may end before the other; the one still running goes on and is combined with
        // the last picture of the ended one.
        if (!m_Color.m_AtEnd || !m_Alpha.m_AtEnd) {
            bool any = false;
            // DecodeUntil stands to the left of the || so that it runs for the alpha stream even
            // after the colour stream has made any true.
            for (CTheoraStream* stream : {&m_Color, &m_Alpha})
                if (!stream->m_AtEnd && stream->m_DecodedTime < m_Time) any = stream->DecodeUntil(m_Time) || any;
            if (any && Convert()) UploadFrame(m_Pixels.get());
        }
    }
    DrawFrameTexture(renderer, x, y, width, height, color);
}

int CTheoraTranslucentVideo::GetWidth() const { return m_Surface ? SurfaceWidth() : m_Color.GetPictureWidth(); }
int CTheoraTranslucentVideo::GetHeight() const { return m_Surface ? SurfaceHeight() : m_Color.GetPictureHeight(); }

} // namespace vx::graphics
