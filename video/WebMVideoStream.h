#pragma once
// The first video track of a WebM file, decoded with libvpx's VP8 decoder.
//
// Open parses the file once with libwebm's callback parser and keeps an index
// of the track's blocks: where each block's first frame lies, its start in ms
// (timecodes converted by the segment's timecode scale) and whether it is a
// key frame. The frames themselves stay in the file and are read when they
// are decoded. Only the first frame of a block is used. The duration is the
// segment's; a segment without one (a live or piped recording) lasts until
// the end of its last frame.
//
// A cursor walks the index block by block. It stands before the first block
// after a reset, can save and restore its position, and a seek goes through
// the nearest earlier key frame, decoding only the blocks it needs.
//
// One thread at a time: the main thread, or the decode task that works on the
// stream while the main thread waits for it.
#include "video/VideoLimits.h"
#include "video/WebMReader.h"

#include <vpx/vpx_decoder.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::graphics {

struct WebMBlock {
    std::int64_t framePosition = 0; // of the first frame, in the reader
    std::int64_t frameSize = 0;
    std::int64_t time = 0; // ms
    bool key = false;
};

// The cursor over the track's blocks.
class CWebMTrackCursor {
public:
    explicit CWebMTrackCursor(const std::vector<WebMBlock>& blocks) : m_Blocks(blocks) { Reset(); }

    // Before the first block.
    void Reset();
    // To the next block; false at the end (the cursor stays on the last block).
    bool Next();
    // The block the cursor stands on; null before the first one.
    const WebMBlock* Current() const;
    std::int64_t CurrentTime() const;
    std::size_t Index() const { return m_Index; }
    // Onto block index (not before it).
    void MoveTo(std::size_t index);
    void Save();
    void Restore();

private:
    struct Position {
        std::size_t index;
        bool beforeFirst;
    };
    const std::vector<WebMBlock>& m_Blocks;
    std::size_t m_Index = 0;
    bool m_BeforeFirst = true;
    std::vector<Position> m_Saved;
};

class CWebMVideoStream {
public:
    CWebMVideoStream() = default;
    ~CWebMVideoStream() { Close(); }
    CWebMVideoStream(const CWebMVideoStream&) = delete;
    CWebMVideoStream& operator=(const CWebMVideoStream&) = delete;

    // The file inside "game.pack", else the loose file, within the video
    // limit lowered to the device's largest texture. A file whose first video
    // track is not VP8, or whose picture is outside the limit, is refused
    // with a log line.
    bool Open(const char* path);
    // A reader opened by the caller (memory, tests, fuzzing), within the limit.
    bool Open(std::unique_ptr<VXMkvReader> reader, const VideoSizeLimit& limit = VideoSizeLimit{});
    void Close();
    bool IsOpen() const { return m_DecoderReady; }

    std::int64_t GetWidth() const { return m_Width; }
    std::int64_t GetHeight() const { return m_Height; }
    std::int64_t GetDuration() const { return m_Duration; }

    // Steps to the next block and decodes it (nothing at the end).
    void DecodeNext();
    // Decodes forward until a block with a non-zero duration has been decoded
    // or the track ends, then puts the cursor back; the blocks decoded.
    int DecodeAheadCount();
    // Steps n blocks without decoding (after a decode task decoded them).
    void Skip(int n);
    void Seek(std::int64_t ms);

    // The last picture the decoder gave out, or null. Valid until the next decode.
    const vpx_image_t* GetImage() const { return m_Image; }

    void GetCurrentTiming(std::int64_t* start, std::int64_t* duration);
    void PeekNextTiming(std::int64_t* start, std::int64_t* duration);
    void PeekNextTimingSkippingEmpty(std::int64_t* start, std::int64_t* duration);

    // For tests: blocks handed to the decoder since open, and the index.
    std::uint64_t GetDecodeCount() const { return m_DecodeCount; }
    const std::vector<WebMBlock>& GetBlocks() const { return m_Blocks; }
    const CWebMTrackCursor* GetCursor() const { return m_Cursor.get(); }

private:
    bool ParseIndex(const VideoSizeLimit& limit);
    void DecodeCurrent();
    std::int64_t CurrentDuration();
    bool Contains(std::int64_t ms);
    // Puts the cursor where decoding for ms must begin; the blocks to decode
    // from there (0: none but possibly the block that contains ms).
    bool Position(std::int64_t ms, std::size_t previous, int* count);

    std::unique_ptr<VXMkvReader> m_Reader;
    vpx_codec_ctx_t m_Codec{};
    bool m_DecoderReady = false;
    std::unique_ptr<CWebMTrackCursor> m_Cursor;
    std::uint64_t m_TrackNumber = 0;
    std::unique_ptr<std::uint8_t[]> m_Frame;
    std::int64_t m_FrameCapacity = 0;
    std::int64_t m_Duration = 0;
    std::int64_t m_Width = 0;
    std::int64_t m_Height = 0;
    std::vector<WebMBlock> m_Blocks;
    const vpx_image_t* m_Image = nullptr;
    std::uint64_t m_DecodeCount = 0;
};

} // namespace vx::graphics
