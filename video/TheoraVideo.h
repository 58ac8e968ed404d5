#pragma once
// Ogg Theora videos, opaque or with an alpha companion. The whole file is
// read through the pack file system as one block and fed to libogg chunk by
// chunk; frames are decoded with Theora's classic interface. Unlike the WebM
// videos, decoding happens on the main thread when the video is drawn:
// Update only advances the play time, and DrawTinted decodes the packets up
// to that time.
//
// The picture is the stream's picture region (a 1920x1080 video gives a
// 1920x1080 picture, not its coded 1088 rows).
#include "video/Video.h"
#include "video/VideoLimits.h"
#include "video/Yuv.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::graphics {

// One file's decoding.
class CTheoraStream {
public:
    CTheoraStream() = default;
    ~CTheoraStream() { Close(); }
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    // The chunk fed to the sync layer at a time, from the file size.
    static std::size_t ChunkSizeFor(std::size_t size);

    // Reads the three headers and starts the decoder. A picture outside the
    // limit is refused before the decoder allocates. The block must outlive
    // the stream (until Close).
    bool Open(const std::uint8_t* data, std::size_t size, const VideoSizeLimit& limit = VideoSizeLimit{});
    void Close();
    bool IsOpen() const { return m_Open; }

    // The time of the last page of the stream near the file's end, in ms
    // (0 when none is found); leaves the stream rewound to the start.
    std::int64_t ScanDuration();
    // Back to the start with a fresh decoder; the headers come through again
    // and are refused by the decoder.
    void Rewind();
    // Decodes the next video packet; false at the end of the data (m_AtEnd
    // set) or for a packet the decoder refused.
    bool DecodePacket();
    // Decodes until the decoded time reaches ms or the data ends; true when
    // any packet was taken.
    bool DecodeUntil(std::int64_t ms);
    // The decoder's current picture region; false when there is none.
    bool GetPicture(TheoraPicture& picture);

    // Picture size from the headers.
    int GetPictureWidth() const { return m_Open ? static_cast<int>(m_Info.frame_width) : 0; }
    int GetPictureHeight() const { return m_Open ? static_cast<int>(m_Info.frame_height) : 0; }

    std::int64_t m_DecodedTime = 0;
    bool m_AtEnd = false;

private:
    std::size_t Feed();
    void FeedWindow(std::size_t start);
    std::int64_t GranuleMs(ogg_int64_t granule);

    ogg_stream_state m_Stream{};
    ogg_sync_state m_Sync{};
    ogg_page m_Page{};
    ogg_packet m_Packet{};
    theora_info m_Info{};
    theora_comment m_Comment{};
    theora_state m_Decoder{};
    int m_Serial = 0;
    bool m_StreamReady = false;
    bool m_SyncReady = false;
    bool m_InfoReady = false;
    bool m_DecoderReady = false;
    bool m_HasFrame = false; // the decoder has decoded a picture since it started
    bool m_Open = false;
    const std::uint8_t* m_Data = nullptr;
    std::size_t m_ReadPos = 0;
    std::size_t m_Size = 0;
    std::size_t m_ChunkSize = 0;
};

class CTheoraOpaqueVideo : public CTimedVideo {
public:
    CTheoraOpaqueVideo() = default;
    ~CTheoraOpaqueVideo() override { Close(); }

    bool Open(const char* path);

    void Close() override;
    void Seek(std::uint32_t ms) override;
    void DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                    const misc::Color& color) override;
    void Update() override;
    std::int64_t GetDuration() const override { return m_Duration; }
    int GetWidth() const override;
    int GetHeight() const override;

    const CTheoraStream& GetStream() const { return m_Stream; }
    const std::uint32_t* GetPixels() const { return m_Pixels.get(); }

private:
    void Convert();

    CTheoraStream m_Stream;
    const void* m_Data = nullptr;
    std::unique_ptr<std::uint32_t[]> m_Pixels;
    std::int64_t m_Duration = 0;
    bool m_Open = false;
};

class CTheoraTranslucentVideo : public CTimedVideo {
public:
    CTheoraTranslucentVideo() = default;
    ~CTheoraTranslucentVideo() override { Close(); }

    bool Open(const char* colorPath, const char* alphaPath);

    void Close() override;
    void Seek(std::uint32_t ms) override;
    void DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                    const misc::Color& color) override;
    void Update() override;
    std::int64_t GetDuration() const override { return m_Duration; }
    int GetWidth() const override;
    int GetHeight() const override;

    const std::uint32_t* GetPixels() const { return m_Pixels.get(); }

private:
    // The pair converted when both pictures exist and have one size.
    bool Convert();

    CTheoraStream m_Color;
    CTheoraStream m_Alpha;
    const void* m_ColorData = nullptr;
    const void* m_AlphaData = nullptr;
    std::unique_ptr<std::uint32_t[]> m_Pixels;
    std::int64_t m_Duration = 0;
    bool m_Open = false;
};

} // namespace vx::graphics
