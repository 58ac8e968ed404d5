/*
 * Turns a WebM file into an index of its first video track's frames and decodes them with libvpx's
 * VP8 decoder. Open() has the parser walk the file once into CIndexBuilder; ParseIndex() takes the
 * size, the duration and the blocks in file order from it, and later reads fetch frame bytes by
 * position. A cursor marks the current block; timing queries move it to look ahead and then put it
 * back. VP8 frames that are not key frames build on earlier ones, so blocks must reach the decoder
 * in order. Cursor and decoder have no lock here, so one thread at a time may use a stream.
 */
#include "video/WebMVideoStream.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"

#include <vpx/vp8dx.h>
#include <webm/callback.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

namespace vx::graphics {

// ---- Cursor ----

void CWebMTrackCursor::Reset()
{
    // Index 0 together with m_BeforeFirst means "no block yet"; the index alone cannot tell that
    // apart from standing on the first block.
    m_Index = 0;
    m_BeforeFirst = true;
}

// The first call after Reset() enters block 0 without raising the index. At the last block it
// returns false and stays there, so Current() still gives that block.
bool CWebMTrackCursor::Next()
{
    if (m_Index >= m_Blocks.size()) return false;
    if (m_BeforeFirst) {
        m_BeforeFirst = false;
        return true;
    }
    if (m_Index + 1 >= m_Blocks.size()) return false;
    ++m_Index;
    return true;
}

const WebMBlock* CWebMTrackCursor::Current() const
{
    if (m_BeforeFirst || m_Index >= m_Blocks.size()) return nullptr;
    return &m_Blocks[m_Index];
}

std::int64_t CWebMTrackCursor::CurrentTime() const
{
    const WebMBlock* block = Current();
    return block ? block->time : 0;
}

// The index is not checked here; one past the end makes Current() return null.
void CWebMTrackCursor::MoveTo(std::size_t index)
{
    m_Index = index;
    m_BeforeFirst = false;
}

// Positions are kept on a stack, so a method that saved the cursor may call another that saves it
// too. Each Save() needs its own Restore().
void CWebMTrackCursor::Save() { m_Saved.push_back({m_Index, m_BeforeFirst}); }

void CWebMTrackCursor::Restore()
{
    if (m_Saved.empty()) return;
    m_Index = m_Saved.back().index;
    m_BeforeFirst = m_Saved.back().beforeFirst;
    m_Saved.pop_back();
}

// ---- Index ----

namespace {

// A quarter of the range leaves room to add two clamped values, such as a last frame time and a
// frame duration, without signed overflow.
constexpr std::int64_t kTimeLimit = std::numeric_limits<std::int64_t>::max() / 4;

// Timecode units times the scale (ns) in ms, clamped to [0, kTimeLimit].
std::int64_t UnitsToMs(long double units, std::uint64_t scale)
{
    const long double ms = units * static_cast<long double>(scale) / 1000000.0L;
    // Written as a negated comparison so that NaN gives 0 as well as negative values; converting
    // NaN to an integer would be undefined.
    if (!(ms > 0.0L)) return 0;
    if (ms >= static_cast<long double>(kTimeLimit)) return kTimeLimit;
    // The fraction is cut off: 33333333 units at scale 1, which are nanoseconds, give 33 ms.
    return static_cast<std::int64_t>(ms);
}

struct RawBlock {
    std::uint64_t track;
    std::int64_t units; // cluster timecode + block timecode
    std::int64_t position;
    std::int64_t size;
    bool key;
};

// Collects the segment information, the tracks and every block's first frame
// while the parser walks the file once; frame bytes are skipped.
class CIndexBuilder final : public webm::Callback {
public:
    explicit CIndexBuilder(std::int64_t length) : m_Length(length) {}

    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        // An element that claims more bytes than the file holds is damage;
        // refusing it here also keeps the parser from allocating for it.
        if (metadata.size != webm::kUnknownElementSize && metadata.position != webm::kUnknownElementPosition &&
            metadata.header_size != webm::kUnknownHeaderSize) {
            // The end of the header may wrap around, which the first test below catches. The size
            // is then compared with the bytes left after the header, since adding it to the end
            // could overflow.
            const std::uint64_t end = metadata.position + metadata.header_size;
            if (end < metadata.position || end > static_cast<std::uint64_t>(m_Length) ||
                metadata.size > static_cast<std::uint64_t>(m_Length) - end)
                return webm::Status(webm::Status::kInvalidElementSize);
        }
        // The index is built from the blocks themselves, so these elements are passed over unread.
        switch (metadata.id) {
        case webm::Id::kCues:
        case webm::Id::kTags:
        case webm::Id::kChapters: *action = webm::Action::kSkip; break;
        default: *action = webm::Action::kRead; break;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
    {
        m_Scale = info.timecode_scale.value();
        // Presence is kept apart from the value: a missing Duration makes ParseIndex() derive one
        // from the blocks.
        m_HasDuration = info.duration.is_present();
        m_DurationUnits = info.duration.value();
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& track) override
    {
        // The first video track wins; later ones are ignored, and ParseIndex() drops the blocks of
        // other tracks.
        if (!m_HaveVideo && track.track_type.value() == webm::TrackType::kVideo) {
            m_HaveVideo = true;
            m_Track = track.track_number.value();
            m_Codec = track.codec_id.value();
            m_FrameNs = track.default_duration.value();
            // Clamped while still unsigned, so a huge value cannot turn negative in the cast; the
            // size limit is checked in ParseIndex().
            m_Width =
                static_cast<std::int64_t>(std::min<std::uint64_t>(track.video.value().pixel_width.value(), kTimeLimit));
            m_Height = static_cast<std::int64_t>(
                std::min<std::uint64_t>(track.video.value().pixel_height.value(), kTimeLimit));
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                                webm::Action* action) override
    {
        // Block timecodes are relative to their cluster, so this must be set before the cluster's
        // blocks arrive. BeginBlock() adds the two.
        m_ClusterUnits = static_cast<std::int64_t>(std::min<std::uint64_t>(cluster.timecode.value(), kTimeLimit));
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                    webm::Action* action) override
    {
        BeginBlock(block, block.is_key_frame);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockGroupBegin(const webm::ElementMetadata&, webm::Action* action) override
    {
        // Lets OnBlockGroupEnd() see whether this group added an entry. Without it, a group whose
        // frame was dropped would change the key flag of the block before it.
        m_GroupFirst = m_Raw.size();
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
    {
        // The flag is provisional: a plain block does not say whether it is a key frame, and
        // OnBlockGroupEnd() settles it from the group's references.
        BeginBlock(block, true);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override
    {
        // A block that refers to no other block is a key frame.
        if (m_Raw.size() > m_GroupFirst) m_Raw.back().key = group.references.empty();
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnFrame(const webm::FrameMetadata& frame, webm::Reader* reader, std::uint64_t* bytesRemaining) override
    {
        // A frame is recorded when it is the first of its block and lies wholly inside the file.
        // Later frames of a laced block find m_WantFrame cleared and are just skipped.
        if (m_WantFrame && frame.position <= static_cast<std::uint64_t>(m_Length) &&
            frame.size <= static_cast<std::uint64_t>(m_Length) - frame.position) {
            m_Pending.position = static_cast<std::int64_t>(frame.position);
            m_Pending.size = static_cast<std::int64_t>(frame.size);
            m_Raw.push_back(m_Pending);
        }
        m_WantFrame = false;
        return Skip(reader, bytesRemaining);
    }

    // In file order and for all tracks.
    std::vector<RawBlock> m_Raw;
    std::uint64_t m_Scale = 1000000;
    bool m_HasDuration = false;
    double m_DurationUnits = 0.0;
    bool m_HaveVideo = false;
    std::uint64_t m_Track = 0;
    std::string m_Codec;
    std::uint64_t m_FrameNs = 0; // the track's default frame duration, 0 when not given
    std::int64_t m_Width = 0;
    std::int64_t m_Height = 0;

private:
    // Prepares the entry, but OnFrame() adds it to m_Raw once the frame's position and size are
    // known. A block without frames therefore leaves no entry.
    void BeginBlock(const webm::Block& block, bool key)
    {
        m_WantFrame = block.num_frames > 0;
        m_Pending = RawBlock{block.track_number, m_ClusterUnits + block.timecode, 0, 0, key};
    }

    std::int64_t m_Length;
    std::int64_t m_ClusterUnits = 0;
    RawBlock m_Pending{};
    bool m_WantFrame = false;
    std::size_t m_GroupFirst = 0;
};

// Returns false so that a caller can log and fail in one statement.
bool Fail(const char* what)
{
    core::CLog::Instance().Write("video", core::CLog::Warning, "webm: %s", what);
    return false;
}

// A codec name from the file, fit for a log line.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text.substr(0, 32)) out += c >= ' ' && c <= '~' ? c : '?';
    return out;
}

// Without a Duration in the segment (a live or piped recording), the video
// lasts until its last block's frame is over: the track's frame duration, else
// the step between the last two frame times, else 1 ms.
std::int64_t DurationFromBlocks(const std::vector<WebMBlock>& blocks, std::int64_t frameMs)
{
    std::int64_t last = 0;
    for (const WebMBlock& block : blocks) last = std::max(last, block.time);
    // For frames at 0, 33 and 66 ms and no frame duration, the step is 66 - 33 = 33 and the video
    // lasts 99 ms. Blocks that share the last time are passed over when looking for the earlier
    // one, or the step would be 0.
    if (frameMs <= 0) {
        std::int64_t before = -1;
        for (const WebMBlock& block : blocks)
            if (block.time < last) before = std::max(before, block.time);
        frameMs = before >= 0 ? last - before : 1;
    }
    return std::min(last + frameMs, kTimeLimit);
}

} // namespace

bool CWebMVideoStream::ParseIndex(const VideoSizeLimit& limit)
{
    std::int64_t length = 0;
    if (m_Reader->Length(&length, nullptr) != 0) return false;
    CIndexBuilder builder(length);
    webm::WebmParser parser;
    const webm::Status status = parser.Feed(&builder, m_Reader.get());
    if (!status.completed_ok()) return Fail("not a readable WebM file");
    if (!builder.m_HaveVideo) return Fail("no video track");
    // Other codecs would be fed to the VP8 decoder and show garbage.
    if (builder.m_Codec != "V_VP8") {
        core::CLog::Instance().Write("video", core::CLog::Warning, "webm: video track codec \"%s\" is not VP8",
                                     Printable(builder.m_Codec).c_str());
        return false;
    }

    m_TrackNumber = builder.m_Track;
    m_Width = builder.m_Width;
    m_Height = builder.m_Height;
    if (m_Width <= 0 || m_Height <= 0) return Fail("video track without a picture size");
    if (!CheckVideoSize("webm", m_Width, m_Height, limit)) return false;

    for (const RawBlock& raw : builder.m_Raw) {
        if (raw.track != m_TrackNumber || raw.size <= 0) continue;
        // Times are in ms from here on; builder units do not leave this function.
        m_Blocks.push_back(
            {raw.position, raw.size, UnitsToMs(static_cast<long double>(raw.units), builder.m_Scale), raw.key});
        // The largest frame sets the size of m_Frame, which DecodeCurrent() relies on when it
        // reads a block without a further check.
        m_FrameCapacity = std::max(m_FrameCapacity, raw.size);
    }
    if (m_Blocks.empty()) return Fail("video track without frames");

    if (builder.m_HasDuration) {
        // A Duration that is not finite leaves m_Duration at the 0 set by Close().
        if (std::isfinite(builder.m_DurationUnits)) m_Duration = UnitsToMs(builder.m_DurationUnits, builder.m_Scale);
    } else {
        // The frame duration is already in nanoseconds, hence the scale of 1.
        m_Duration = DurationFromBlocks(m_Blocks, UnitsToMs(static_cast<long double>(builder.m_FrameNs), 1));
    }
    return true;
}

// ---- Stream ----

bool CWebMVideoStream::Open(const char* path)
{
    Close();
    if (!path) return false;
    auto reader = std::make_unique<VXMkvReader>();
    std::int64_t offset = 0;
    std::uint32_t size = 0;
    core::CPackFileSystem& pack = core::CPackFileSystem::Instance();
    if (std::FILE* stream = pack.OpenForStreaming(path, &offset, &size)) {
        if (reader->OpenInPack(stream, offset, size) != 0) {
            // When the reader could not be opened on the stream, closing it falls to this
            // function.
            std::fclose(stream);
            return false;
        }
    } else {
        // Loose files lie in the program folder, as every other content file.
        const std::string loose = path[0] == '/' ? std::string(path) : pack.Folder() + path;
        if (reader->OpenFile(loose.c_str()) != 0) return false;
    }
    return Open(std::move(reader), CurrentVideoSizeLimit());
}

bool CWebMVideoStream::Open(std::unique_ptr<VXMkvReader> reader, const VideoSizeLimit& limit)
{
    Close();
    if (!reader || !reader->IsOpen()) return false;
    m_Reader = std::move(reader);
    if (!ParseIndex(limit)) return false;
    m_Cursor = std::make_unique<CWebMTrackCursor>(m_Blocks);
    // The size comes from the file, so a failed allocation is reported as a failed open instead of
    // an exception.
    m_Frame.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(m_FrameCapacity)]);
    if (!m_Frame) return false;
    if (vpx_codec_dec_init(&m_Codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK) return false;
    // Set last: until then DecodeCurrent() does nothing and Close() does not destroy a decoder
    // that was not initialised.
    m_DecoderReady = true;
    return true;
}

void CWebMVideoStream::Close()
{
    m_Cursor.reset();
    m_Reader.reset();
    m_Frame.reset();
    m_FrameCapacity = 0;
    m_Blocks.clear();
    // The picture m_Image points to belongs to the decoder, so the pointer must be dropped along
    // with it, as is done below.
    if (m_DecoderReady) vpx_codec_destroy(&m_Codec);
    m_DecoderReady = false;
    m_Codec = vpx_codec_ctx_t{};
    m_Image = nullptr;
    m_Duration = 0;
    m_Width = 0;
    m_Height = 0;
    m_TrackNumber = 0;
}

// Feeds the cursor's block to the decoder without moving the cursor. If the read fails or the
// frame is refused, m_Image keeps the previous picture.
void CWebMVideoStream::DecodeCurrent()
{
    const WebMBlock* block = m_Cursor ? m_Cursor->Current() : nullptr;
    if (!block || !m_DecoderReady) return;
    // Counts attempts, including those that fail below.
    ++m_DecodeCount;
    if (m_Reader->Read(block->framePosition, block->frameSize, m_Frame.get()) != 0) return;
    // A key frame coded at another size than the track's would not fit the
    // video's buffer; refusing it here also keeps a damaged header from
    // making the decoder allocate for a huge picture.
    vpx_codec_stream_info_t info{};
    // libvpx requires the structure's size to be filled in before the call.
    info.sz = sizeof info;
    const auto size = static_cast<unsigned int>(block->frameSize);
    if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), m_Frame.get(), size, &info) == VPX_CODEC_OK && info.is_kf &&
        (static_cast<std::int64_t>(info.w) != m_Width || static_cast<std::int64_t>(info.h) != m_Height))
        return;
    // Errors are not checked: a frame that does not decode leaves the last picture.
    vpx_codec_decode(&m_Codec, m_Frame.get(), size, nullptr, 1);
    // If several pictures come out, the last one stays. It is valid until the next decode call, so
    // it must be converted before that.
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_image_t* image = vpx_codec_get_frame(&m_Codec, &iter)) m_Image = image;
}

void CWebMVideoStream::DecodeNext()
{
    if (m_Cursor && m_Cursor->Next()) DecodeCurrent();
}

// Decodes past the cursor up to the first block that lasts longer than 0 ms, then puts the cursor
// back. With the cursor on 0 and blocks at 0, 40, 40 and 80, the first 40 lasts 0 ms and the
// second 40 ms, so the count is 2. The decoder is now ahead: the caller must pass the count to
// Skip() before decoding or seeking again.
int CWebMVideoStream::DecodeAheadCount()
{
    if (!m_Cursor) return 0;
    m_Cursor->Save();
    int count = 0;
    while (m_Cursor->Next()) {
        DecodeCurrent();
        ++count;
        if (CurrentDuration() != 0) break;
    }
    m_Cursor->Restore();
    return count;
}

// Moves the cursor without decoding, to catch up with blocks that DecodeAheadCount() has already
// decoded; it stops at the last block.
void CWebMVideoStream::Skip(int n)
{
    if (!m_Cursor) return;
    for (int i = 0; i < n; ++i)
        if (!m_Cursor->Next()) break;
}

// Gives 0 and 0 when no block follows. The last block lasts until the end of the video: with
// blocks at 0 and 40 and a duration of 100, the result on block 0 is start 40, duration 60.
void CWebMVideoStream::PeekNextTiming(std::int64_t* start, std::int64_t* duration)
{
    *start = 0;
    *duration = 0;
    if (!m_Cursor) return;
    m_Cursor->Save();
    if (m_Cursor->Next()) {
        const std::int64_t a = m_Cursor->CurrentTime();
        *start = a;
        if (m_Cursor->Next())
            *duration = m_Cursor->CurrentTime() - a;
        else
            *duration = m_Duration - a;
    }
    m_Cursor->Restore();
}

std::int64_t CWebMVideoStream::CurrentDuration()
{
    if (!m_Cursor || !m_Cursor->Current()) return 0;
    std::int64_t nextStart = 0, nextDuration = 0;
    PeekNextTiming(&nextStart, &nextDuration);
    // A start of 0 is how PeekNextTiming() reports that no block follows.
    const std::int64_t end = nextStart == 0 ? m_Duration : nextStart;
    return end - m_Cursor->CurrentTime();
}

void CWebMVideoStream::GetCurrentTiming(std::int64_t* start, std::int64_t* duration)
{
    *start = m_Cursor ? m_Cursor->CurrentTime() : 0;
    *duration = CurrentDuration();
}

void CWebMVideoStream::PeekNextTimingSkippingEmpty(std::int64_t* start, std::int64_t* duration)
{
    PeekNextTiming(start, duration);
    // A block of 0 ms is not shown, so the one after it is peeked instead. With the cursor on 0
    // and blocks at 0, 40, 40 and 80, the first peek gives 40 and 0, the second 40 and 40. One
    // such block is stepped over, not a run of them.
    if (*duration != 0 || !m_Cursor) return;
    m_Cursor->Save();
    m_Cursor->Next();
    PeekNextTiming(start, duration);
    m_Cursor->Restore();
}

// The end is exclusive, so a block of 0 ms contains no time. The caller must have checked that a
// cursor exists.
bool CWebMVideoStream::Contains(std::int64_t ms)
{
    if (!m_Cursor->Current()) return false;
    const std::int64_t start = m_Cursor->CurrentTime();
    return start <= ms && ms < start + CurrentDuration();
}

// Puts the cursor where decoding for the time has to begin. The count is the number of blocks from
// there to the target, the cursor's own included; 0 means that the cursor already stands on the
// target. Returns false, with the cursor unmoved, at or past the end of the video.
bool CWebMVideoStream::Position(std::int64_t ms, std::size_t previous, int* count)
{
    *count = 0;
    if (ms >= m_Duration) return false;
    if (Contains(ms)) return true;

    const WebMBlock* current = m_Cursor->Current();
    if (current && current->time <= ms) {
        // Forward: from a later key frame at or before the time, else from here.
        const std::size_t from = m_Cursor->Index();
        // With key frames at 0, 400 and 800, the cursor on 0 and a time of 500, this ends on 400:
        // the key frame at 800 stops the walk.
        std::size_t at = from;
        bool ranOut = true;
        while (m_Cursor->Next()) {
            const WebMBlock& block = *m_Cursor->Current();
            if (!block.key) continue;
            if (block.time > ms) {
                ranOut = false;
                break;
            }
            at = m_Cursor->Index();
        }
        // A walk that ran out returns to where it began.
        m_Cursor->MoveTo(ranOut ? from : at);
    } else {
        // Backward: from the last key frame at or before the time. Before the
        // first block there is none: decoding starts with the first block.
        m_Cursor->Reset();
        // Stays at the first block when no key frame is found before the time.
        std::size_t candidate = 0;
        while (m_Cursor->Next()) {
            const WebMBlock& block = *m_Cursor->Current();
            if (block.time > ms) break;
            if (block.key) candidate = m_Cursor->Index();
        }
        m_Cursor->MoveTo(candidate);
    }
    if (Contains(ms)) return true;

    // Count up to the last block that starts at or before the time. Blocks up
    // to the one on screen before the seek are in the decoder already.
    std::size_t begin = m_Cursor->Index();
    // Blocks at 0, 40, 80 and 120, the first the one key frame, with the cursor on 0 and a time of
    // 90: the walk takes in 40 and 80 and stops before 120, so the count is 3 and the cursor goes
    // back to 0.
    int blocks = 1;
    while (m_Cursor->Index() + 1 < m_Blocks.size() && m_Blocks[m_Cursor->Index() + 1].time <= ms) {
        m_Cursor->Next();
        ++blocks;
        if (m_Cursor->Index() == previous) {
            begin = previous;
            blocks = 1;
        }
    }
    m_Cursor->MoveTo(begin);
    *count = blocks;
    return true;
}

// Relies on the cursor's block being the last one decoded, since Position() counts on from it. A
// time outside the video leaves cursor and picture as they are.
void CWebMVideoStream::Seek(std::int64_t ms)
{
    if (!m_Cursor || m_Duration < ms) return;
    // The largest index stands for "no block yet" and matches no real one.
    const std::size_t previous = m_Cursor->Current() ? m_Cursor->Index() : static_cast<std::size_t>(-1);
    int count = 0;
    if (!Position(ms, previous, &count)) return;
    if (count == 0) {
        // If the cursor has not moved, the decoder already holds this picture, and feeding the
        // same block again could spoil the frames that build on it.
        if (m_Cursor->Index() != previous) DecodeCurrent();
        return;
    }
    // The block shown before the seek is in the decoder already, so decoding begins with the one
    // after it. In the example in Position(), the count drops from 3 to 2 and the blocks at 40 and
    // 80 are decoded.
    if (m_Cursor->Index() == previous) {
        --count;
        if (count > 0) m_Cursor->Next();
    }
    while (count > 0) {
        DecodeCurrent();
        // The cursor is not moved after the last decode, so it ends on the block whose picture is
        // held.
        if (--count > 0) m_Cursor->Next();
    }
}

} // namespace vx::graphics
