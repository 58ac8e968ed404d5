#pragma once
// WebM (VP8) videos, opaque or with a second video of the same size whose
// luma is the alpha channel. Once per update a video decides which frame
// belongs to its play time, decodes and converts it and uploads it.
//
// When the thread pool is started before a video is created, the frame
// after the one on screen is decoded and converted on a pool worker while
// the current one shows. While that task is queued or running, the streams
// and the pixel buffer belong to it: every path that touches them first
// waits for it (cancelling it unless its frame is the one needed), so the
// decoder state needs no lock.
#include "core/mt/ThreadPool.h"
#include "video/Video.h"
#include "video/WebMVideoStream.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {

struct WebMVideoState;
struct WebMTranslucentState;

class CDecodeTask final : public mt::CThreadPool::CTask {
public:
    explicit CDecodeTask(WebMVideoState& state) : m_State(state) {}
    bool Run(mt::CThreadPool::WorkerState& worker) override;

    int m_Count = 0;    // blocks decoded by the last run
    bool m_Ran = false; // the last queued run happened
    bool m_Converted = false;

private:
    WebMVideoState& m_State;
};

class CDecodeTaskTranslucent final : public mt::CThreadPool::CTask {
public:
    enum Mode { kBoth = 0, kColorOnly = 1, kAlphaOnly = 2 };
    explicit CDecodeTaskTranslucent(WebMTranslucentState& state) : m_State(state) {}
    bool Run(mt::CThreadPool::WorkerState& worker) override;

    int m_ColorCount = 0;
    int m_AlphaCount = 0;
    int m_Mode = kBoth;
    bool m_Ran = false;
    bool m_Converted = false;

private:
    WebMTranslucentState& m_State;
};

struct WebMVideoState {
    WebMVideoState();
    ~WebMVideoState();

    bool m_Ended = false;
    std::unique_ptr<std::uint32_t[]> m_Pixels;
    std::int64_t m_NextStart = -1;
    std::int64_t m_NextDuration = 0;
    std::int64_t m_ShownStart = -1;
    std::int64_t m_ShownDuration = 0;
    CWebMVideoStream m_Stream;
    bool m_Open = false;
    bool m_UseTask = false;
    std::int32_t m_TaskId = -1;
    std::unique_ptr<CDecodeTask> m_Task;
};

struct WebMTranslucentState {
    WebMTranslucentState();
    ~WebMTranslucentState();

    bool m_Ended = false;
    std::unique_ptr<std::uint32_t[]> m_Pixels;
    std::int64_t m_ColorNextStart = -1;
    std::int64_t m_ColorNextDuration = 0;
    std::int64_t m_ColorShownStart = -1;
    std::int64_t m_ColorShownDuration = 0;
    std::int64_t m_AlphaNextStart = -1;
    std::int64_t m_AlphaNextDuration = 0;
    std::int64_t m_AlphaShownStart = -1;
    std::int64_t m_AlphaShownDuration = 0;
    CWebMVideoStream m_Color;
    CWebMVideoStream m_Alpha;
    bool m_Open = false;
    bool m_UseTask = false;
    std::int32_t m_TaskId = -1;
    std::unique_ptr<CDecodeTaskTranslucent> m_Task;
};

class CWebMOpaqueVideo : public CTimedVideo {
public:
    CWebMOpaqueVideo();
    ~CWebMOpaqueVideo() override;

    bool Open(const char* path);

    void Close() override;
    void Seek(std::uint32_t ms) override;
    void DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                    const misc::Color& color) override;
    void Update() override;
    std::int64_t GetDuration() const override { return m_State->m_Stream.GetDuration(); }
    int GetWidth() const override { return SurfaceWidth(); }
    int GetHeight() const override { return SurfaceHeight(); }

    // For tests: the state and its stream.
    const WebMVideoState& GetState() const { return *m_State; }

private:
    void Advance();
    // Waits for a queued task (cancelling it first when asked); the cursor
    // follows the blocks it decoded, whose number comes back. converted: it
    // also converted the frame.
    int CollectTask(bool cancel, bool* converted);
    void QueueTask();
    // After a frame is shown: its timing, the next frame's, and the task
    // that decodes that one ahead.
    void ScheduleNext();

    std::unique_ptr<WebMVideoState> m_State;
};

class CWebMTranslucentVideo : public CTimedVideo {
public:
    CWebMTranslucentVideo();
    ~CWebMTranslucentVideo() override;

    bool Open(const char* colorPath, const char* alphaPath);

    void Close() override;
    void Seek(std::uint32_t ms) override;
    void DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                    const misc::Color& color) override;
    void Update() override;
    std::int64_t GetDuration() const override { return m_State->m_Color.GetDuration(); }
    int GetWidth() const override { return SurfaceWidth(); }
    int GetHeight() const override { return SurfaceHeight(); }

    const WebMTranslucentState& GetState() const { return *m_State; }

private:
    void Advance();
    void ResetTimings();
    // As the opaque video's, for both streams; true when the task converted.
    bool CollectTask(bool cancel, int* colorCount, int* alphaCount);
    void QueueTask();

    std::unique_ptr<WebMTranslucentState> m_State;
};

// The decoder's picture into the buffer when it has the video's size.
bool ConvertStreamPicture(const CWebMVideoStream& stream, std::uint32_t* pixels);
bool ConvertStreamPictures(const CWebMVideoStream& color, const CWebMVideoStream& alpha, std::uint32_t* pixels);

} // namespace vx::graphics
