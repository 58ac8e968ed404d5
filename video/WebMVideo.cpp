/*
 * Plays WebM videos by decoding the next frame ahead on a pool task while the main thread shows
 * the current one. Open shows the first frame and queues a task; on a later Update, Advance
 * collects that task, uploads its picture or decodes one itself, and queues the next. The streams,
 * the pixel buffer and the task's results are shared without a lock, so the main thread has to
 * collect the task before it changes any of them. The translucent video does the same with a
 * colour and an alpha stream, whose frames may change at different times.
 */
#include "video/WebMVideo.h"

#include "video/Yuv.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vx::graphics {
namespace {

mt::CThreadPool* StartedPool()
{
    mt::CThreadPool* pool = mt::CThreadPool::Instance();
    return pool && pool->IsStarted() ? pool : nullptr;
}

// The end is exclusive: a frame at 40 lasting 40 covers 40 to 79, and 80 belongs to the next. A
// start of -1 with duration 0 covers no time, which is how the timings are marked as unknown.
bool Covers(std::int64_t start, std::int64_t duration, std::uint32_t time)
{
    return start <= static_cast<std::int64_t>(time) && static_cast<std::int64_t>(time) < start + duration;
}

// A frame buffer of the stream's size with every byte set to fill; null (after
// the message) when it cannot be had.
std::unique_ptr<std::uint32_t[]> AllocatePixels(const CWebMVideoStream& stream, int fill)
{
    const std::size_t count =
        static_cast<std::size_t>(stream.GetWidth()) * static_cast<std::size_t>(stream.GetHeight());
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[count]);
    if (!pixels) {
        std::printf("can't allocate buffer\n");
        return nullptr;
    }
    // The fill is a byte value: 0xFF makes every pixel 0xFFFFFFFF, opaque white, and 0 makes it
    // fully transparent.
    std::memset(pixels.get(), fill, count * 4);
    return pixels;
}

bool Fits(const vpx_image_t* image, const CWebMVideoStream& stream)
{
    // A VP8 frame may be coded at another size than the track declares; such
    // a frame would not fit the buffer and is refused.
    return image && image->fmt == VPX_IMG_FMT_I420 && static_cast<std::int64_t>(image->d_w) == stream.GetWidth() &&
           static_cast<std::int64_t>(image->d_h) == stream.GetHeight();
}

// Waits even after a cancel, because a running task looks for the interrupt only between its steps
// and may still be using the stream and the pixels. The id ends as -1, so a second call does
// nothing.
void WaitFor(std::int32_t& taskId, bool cancel)
{
    if (taskId == -1) return;
    if (mt::CThreadPool* pool = mt::CThreadPool::Instance()) {
        if (cancel) pool->Cancel(taskId);
        pool->Wait(taskId);
    }
    taskId = -1;
}

} // namespace

// On false the pixels are left untouched, so the buffer still holds the picture before.
bool ConvertStreamPicture(const CWebMVideoStream& stream, std::uint32_t* pixels)
{
    const vpx_image_t* image = stream.GetImage();
    if (!pixels || !Fits(image, stream)) return false;
    ConvertYuvToRgb(reinterpret_cast<std::uint8_t*>(pixels), *image);
    return true;
}

bool ConvertStreamPictures(const CWebMVideoStream& color, const CWebMVideoStream& alpha, std::uint32_t* pixels)
{
    const vpx_image_t* colorImage = color.GetImage();
    const vpx_image_t* alphaImage = alpha.GetImage();
    // Both pictures are measured against the colour stream, since the buffer was allocated for its
    // size.
    if (!pixels || !Fits(colorImage, color) || !Fits(alphaImage, color)) return false;
    ConvertYuvToRgbWithAlpha(reinterpret_cast<std::uint8_t*>(pixels), *colorImage, *alphaImage);
    return true;
}

// ---- Tasks ----

bool CDecodeTask::Run(mt::CThreadPool::WorkerState& worker)
{
    // Tells CollectTask that the task really ran, as opposed to being dropped before a worker took
    // it.
    m_Ran = true;
    m_Count = m_State.m_Stream.DecodeAheadCount();
    // An interrupted task leaves out the conversion but keeps its count, so the stream can still
    // be moved past what was decoded.
    if (!mt::CThreadPool::IsInterruptRequested(worker))
        m_Converted = ConvertStreamPicture(m_State.m_Stream, m_State.m_Pixels.get());
    return false;
}

// Decodes the stream or streams named by the mode, then converts the pair. In a single-stream mode
// the other stream's current picture is used again. An interrupt ends the run after either decode,
// with the counts so far kept for CollectTask.
bool CDecodeTaskTranslucent::Run(mt::CThreadPool::WorkerState& worker)
{
    m_Ran = true;
    m_ColorCount = 0;
    m_AlphaCount = 0;
    if (m_Mode == kBoth || m_Mode == kColorOnly) {
        m_ColorCount = m_State.m_Color.DecodeAheadCount();
        if (mt::CThreadPool::IsInterruptRequested(worker)) return false;
    }
    if (m_Mode == kBoth || m_Mode == kAlphaOnly) {
        m_AlphaCount = m_State.m_Alpha.DecodeAheadCount();
        if (mt::CThreadPool::IsInterruptRequested(worker)) return false;
    }
    m_Converted = ConvertStreamPictures(m_State.m_Color, m_State.m_Alpha, m_State.m_Pixels.get());
    return false;
}

// Without a started pool there is no task and m_UseTask is not set; the video then decodes each
// frame on the main thread when it is due.
WebMVideoState::WebMVideoState()
{
    if (StartedPool()) {
        m_Task.reset(new (std::nothrow) CDecodeTask(*this));
        m_UseTask = m_Task != nullptr;
    }
}
WebMVideoState::~WebMVideoState() = default;

WebMTranslucentState::WebMTranslucentState()
{
    if (StartedPool()) {
        m_Task.reset(new (std::nothrow) CDecodeTaskTranslucent(*this));
        if (!m_Task) std::printf("Can't create decode task\n");
        m_UseTask = m_Task != nullptr;
    }
}
WebMTranslucentState::~WebMTranslucentState() = default;

// ---- Opaque ----

CWebMOpaqueVideo::CWebMOpaqueVideo() : m_State(std::make_unique<WebMVideoState>()) {}

// Close collects the task before m_State is destroyed, because the task holds a reference to that
// state.
CWebMOpaqueVideo::~CWebMOpaqueVideo() { Close(); }

// Ends the task and takes over its result: returns how many frames it took and sets converted when
// the pixels hold its picture. Returns 0 when no task was queued, which callers read as "decode it
// yourself".
int CWebMOpaqueVideo::CollectTask(bool cancel, bool* converted)
{
    WebMVideoState& s = *m_State;
    *converted = false;
    if (!s.m_Task || s.m_TaskId == -1) return 0;
    WaitFor(s.m_TaskId, cancel);
    CDecodeTask& task = *s.m_Task;
    const int count = task.m_Count;
    *converted = task.m_Ran && task.m_Converted && count > 0;
    // The worker only counts the frames it took; the stream is moved past them here, on the main
    // thread. The count is then cleared so that they are not skipped twice.
    s.m_Stream.Skip(count);
    task.m_Count = 0;
    return count;
}

void CWebMOpaqueVideo::QueueTask()
{
    WebMVideoState& s = *m_State;
    bool converted = false;
    // The old task must be finished before its fields are reset, or the worker could write them
    // afterwards.
    CollectTask(true, &converted);
    s.m_Task->m_Count = 0;
    s.m_Task->m_Ran = false;
    s.m_Task->m_Converted = false;
    mt::CThreadPool* pool = StartedPool();
    // With no started pool the id stays -1; the next CollectTask then gives 0 and Advance decodes
    // the frame itself.
    s.m_TaskId = pool ? pool->Enqueue(s.m_Task.get()) : -1;
}

bool CWebMOpaqueVideo::Open(const char* path)
{
    Close();
    WebMVideoState& s = *m_State;
    if (!s.m_Stream.Open(path)) return false;
    s.m_Pixels = AllocatePixels(s.m_Stream, 0xFF);
    if (!s.m_Pixels) {
        s.m_Stream.Close();
        return false;
    }
    s.m_Open = s.m_Stream.IsOpen();
    m_Time = 0;
    s.m_Ended = false;
    s.m_NextStart = s.m_ShownStart = -1;
    s.m_NextDuration = s.m_ShownDuration = 0;
    EnsureSurface(static_cast<int>(s.m_Stream.GetWidth()), static_cast<int>(s.m_Stream.GetHeight()));
    if (s.m_Open) {
        s.m_Stream.DecodeNext();
        ConvertStreamPicture(s.m_Stream, s.m_Pixels.get());
        UploadFrame(s.m_Pixels.get());
        // The first frame is known as shown and the next is decoded ahead:
        // otherwise the first updates decode the first frame again, on the
        // main thread, by a seek.
        ScheduleNext();
    }
    return true;
}

// Notes the timing of the frame now shown and of the one to come. The timings are read before the
// task is queued, because from then on the worker uses the stream.
void CWebMOpaqueVideo::ScheduleNext()
{
    WebMVideoState& s = *m_State;
    s.m_Stream.GetCurrentTiming(&s.m_ShownStart, &s.m_ShownDuration);
    if (!s.m_UseTask) {
        s.m_Stream.PeekNextTiming(&s.m_NextStart, &s.m_NextDuration);
        return;
    }
    s.m_Stream.PeekNextTimingSkippingEmpty(&s.m_NextStart, &s.m_NextDuration);
    QueueTask();
}

void CWebMOpaqueVideo::Close()
{
    WebMVideoState& s = *m_State;
    bool converted = false;
    // Must come first: the worker may be reading the stream and writing the pixels that are
    // released below.
    CollectTask(true, &converted);
    s.m_Stream.Close();
    s.m_Pixels.reset();
    s.m_Open = false;
    ReleaseSurface();
}

void CWebMOpaqueVideo::Update()
{
    WebMVideoState& s = *m_State;
    if (!s.m_Open || !StepPlayTime()) return;
    Advance();
}

void CWebMOpaqueVideo::Advance()
{
    WebMVideoState& s = *m_State;
    if (!s.m_Open || s.m_Ended) return;
    // The frame on screen still covers the time, so the task is left running and nothing is
    // uploaded.
    if (Covers(s.m_ShownStart, s.m_ShownDuration, m_Time)) return;
    const std::int64_t duration = s.m_Stream.GetDuration();
    if (m_Time >= duration) {
        // Without a duration there is nothing to loop over: the first frame stays.
        if (!m_Looping || duration <= 0) {
            s.m_Ended = true;
            return;
        }
        // Keeps the overshoot when looping: with a duration of 5000, a time of 5020 goes on at 20.
        m_Time = static_cast<std::uint32_t>(m_Time % duration);
        bool unused = false;
        CollectTask(true, &unused);
        s.m_Stream.Seek(m_Time);
    }

    // The task decoded the next frame ahead; a time outside that frame
    // cancels it and seeks instead. Without a task, or when it did not run
    // (full queue, stopped pool), the frame is decoded here.
    const bool insideNext = Covers(s.m_NextStart, s.m_NextDuration, m_Time);
    bool converted = false;
    const int decoded = CollectTask(!insideNext, &converted);
    if (!insideNext) {
        // The task's picture belongs to a frame that the seek leaves behind, so the new one has to
        // be converted below.
        converted = false;
        s.m_Stream.Seek(m_Time);
    } else if (decoded == 0) {
        s.m_Stream.DecodeNext();
    }
    if (!converted) ConvertStreamPicture(s.m_Stream, s.m_Pixels.get());
    UploadFrame(s.m_Pixels.get());
    ScheduleNext();
}

// A time at or past the duration is ignored, and so is every seek when the duration is 0. Advance
// is called directly, so the new frame is uploaded even while the video is paused.
void CWebMOpaqueVideo::Seek(std::uint32_t ms)
{
    WebMVideoState& s = *m_State;
    if (!s.m_Open || static_cast<std::int64_t>(ms) >= s.m_Stream.GetDuration()) return;
    m_Time = ms;
    // With both timings unknown, Advance can neither keep the shown frame nor step into the next
    // one, so it has to seek the stream.
    s.m_NextStart = s.m_ShownStart = -1;
    s.m_NextDuration = s.m_ShownDuration = 0;
    s.m_Ended = false;
    Advance();
}

void CWebMOpaqueVideo::DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                                  const misc::Color& color)
{
    if (!m_State->m_Open) return;
    DrawFrameTexture(renderer, x, y, width, height, color);
}

// ---- Translucent ----

CWebMTranslucentVideo::CWebMTranslucentVideo() : m_State(std::make_unique<WebMTranslucentState>()) {}

CWebMTranslucentVideo::~CWebMTranslucentVideo() { Close(); }

void CWebMTranslucentVideo::ResetTimings()
{
    WebMTranslucentState& s = *m_State;
    s.m_ColorNextStart = s.m_ColorShownStart = s.m_AlphaNextStart = s.m_AlphaShownStart = -1;
    s.m_ColorNextDuration = s.m_ColorShownDuration = s.m_AlphaNextDuration = s.m_AlphaShownDuration = 0;
}

// Ends the task and moves each stream past the frames the task took from it. True only when the
// task ran to its end and the pixels hold the converted pair; the counts are given either way,
// since an interrupted task may have decoded one stream already.
bool CWebMTranslucentVideo::CollectTask(bool cancel, int* colorCount, int* alphaCount)
{
    WebMTranslucentState& s = *m_State;
    *colorCount = *alphaCount = 0;
    if (!s.m_Task || s.m_TaskId == -1) return false;
    WaitFor(s.m_TaskId, cancel);
    CDecodeTaskTranslucent& task = *s.m_Task;
    *colorCount = task.m_ColorCount;
    *alphaCount = task.m_AlphaCount;
    s.m_Color.Skip(task.m_ColorCount);
    s.m_Alpha.Skip(task.m_AlphaCount);
    task.m_ColorCount = task.m_AlphaCount = 0;
    return task.m_Ran && task.m_Converted;
}

void CWebMTranslucentVideo::QueueTask()
{
    WebMTranslucentState& s = *m_State;
    int colorCount = 0, alphaCount = 0;
    CollectTask(true, &colorCount, &alphaCount);
    CDecodeTaskTranslucent& task = *s.m_Task;
    task.m_ColorCount = task.m_AlphaCount = 0;
    task.m_Ran = task.m_Converted = false;
    // The stream whose next frame starts first is decoded alone. With colour due at 40 and alpha
    // at 80 the mode is kColorOnly; with both due at 40 it is kBoth.
    if (s.m_ColorNextStart == s.m_AlphaNextStart)
        task.m_Mode = CDecodeTaskTranslucent::kBoth;
    else
        task.m_Mode = s.m_ColorNextStart < s.m_AlphaNextStart ? CDecodeTaskTranslucent::kColorOnly
                                                              : CDecodeTaskTranslucent::kAlphaOnly;
    mt::CThreadPool* pool = StartedPool();
    s.m_TaskId = pool ? pool->Enqueue(&task) : -1;
}

bool CWebMTranslucentVideo::Open(const char* colorPath, const char* alphaPath)
{
    Close();
    WebMTranslucentState& s = *m_State;
    if (!s.m_Color.Open(colorPath) || !s.m_Alpha.Open(alphaPath)) {
        // The colour stream may be open already when the alpha stream fails, so both are closed.
        Close();
        return false;
    }
    // One buffer and one surface serve both streams, so their sizes must agree.
    if (s.m_Color.GetWidth() != s.m_Alpha.GetWidth() || s.m_Color.GetHeight() != s.m_Alpha.GetHeight()) {
        std::printf("Video \"%s\" and alpha video \"%s\" has diffrent width or height\n", colorPath, alphaPath);
        Close();
        return false;
    }
    s.m_Pixels = AllocatePixels(s.m_Color, 0);
    if (!s.m_Pixels) {
        Close();
        return false;
    }
    s.m_Open = s.m_Color.IsOpen() && s.m_Alpha.IsOpen();
    m_Time = 0;
    s.m_Ended = false;
    ResetTimings();
    EnsureSurface(static_cast<int>(s.m_Color.GetWidth()), static_cast<int>(s.m_Color.GetHeight()));
    if (s.m_Open) {
        s.m_Color.DecodeNext();
        s.m_Alpha.DecodeNext();
        ConvertStreamPictures(s.m_Color, s.m_Alpha, s.m_Pixels.get());
        UploadFrame(s.m_Pixels.get());
        s.m_Color.GetCurrentTiming(&s.m_ColorShownStart, &s.m_ColorShownDuration);
        s.m_Alpha.GetCurrentTiming(&s.m_AlphaShownStart, &s.m_AlphaShownDuration);
        if (s.m_UseTask) {
            s.m_Color.PeekNextTimingSkippingEmpty(&s.m_ColorNextStart, &s.m_ColorNextDuration);
            s.m_Alpha.PeekNextTimingSkippingEmpty(&s.m_AlphaNextStart, &s.m_AlphaNextDuration);
            // Queued last, after the timings are read: they choose the task's mode, and the worker
            // uses the streams from here on.
            QueueTask();
        } else {
            s.m_Color.PeekNextTiming(&s.m_ColorNextStart, &s.m_ColorNextDuration);
            s.m_Alpha.PeekNextTiming(&s.m_AlphaNextStart, &s.m_AlphaNextDuration);
        }
    }
    return true;
}

void CWebMTranslucentVideo::Close()
{
    WebMTranslucentState& s = *m_State;
    int colorCount = 0, alphaCount = 0;
    // The worker may still be using both streams and the pixels, so it is collected before they
    // go.
    CollectTask(true, &colorCount, &alphaCount);
    s.m_Color.Close();
    s.m_Alpha.Close();
    s.m_Pixels.reset();
    s.m_Open = false;
    ReleaseSurface();
}

void CWebMTranslucentVideo::Update()
{
    WebMTranslucentState& s = *m_State;
    if (!s.m_Open || !StepPlayTime()) return;
    Advance();
}

void CWebMTranslucentVideo::Advance()
{
    WebMTranslucentState& s = *m_State;
    if (!s.m_Open || s.m_Ended) return;
    const bool colorNeeds = !Covers(s.m_ColorShownStart, s.m_ColorShownDuration, m_Time);
    const bool alphaNeeds = !Covers(s.m_AlphaShownStart, s.m_AlphaShownDuration, m_Time);
    if (!colorNeeds && !alphaNeeds) return;
    // The colour stream alone sets the length; the alpha stream's duration is not asked for.
    const std::int64_t duration = s.m_Color.GetDuration();
    if (m_Time >= duration) {
        if (!m_Looping || duration <= 0) {
            s.m_Ended = true;
            return;
        }
        // No seek is needed at this point: a stream whose shown and next frames both miss the
        // wrapped time is sought below.
        m_Time = static_cast<std::uint32_t>(m_Time % duration);
    }

    // Each stream either steps into its next frame (which the task may have
    // decoded already) or, when it needs a frame outside that, seeks.
    const bool colorStep = Covers(s.m_ColorNextStart, s.m_ColorNextDuration, m_Time);
    const bool alphaStep = Covers(s.m_AlphaNextStart, s.m_AlphaNextDuration, m_Time);
    // A stream that neither steps nor seeks keeps its picture. If colour shows 0 to 39 with 40 to
    // 79 next, and alpha shows 0 to 79, then at 50 colour steps and alpha stays.
    const bool colorSeek = !colorStep && colorNeeds;
    const bool alphaSeek = !alphaStep && alphaNeeds;
    int colorDone = 0, alphaDone = 0;
    // One task serves both streams, so a seek in either cancels it. Frames it had already taken
    // from the other stream still count and are not decoded again.
    bool converted = CollectTask(colorSeek || alphaSeek, &colorDone, &alphaDone);
    if (colorSeek)
        s.m_Color.Seek(m_Time);
    else if (colorStep && colorDone == 0)
        s.m_Color.DecodeNext();
    if (alphaSeek)
        s.m_Alpha.Seek(m_Time);
    else if (alphaStep && alphaDone == 0)
        s.m_Alpha.DecodeNext();
    // The task's pixels are used only if neither stream was sought and each stream that steps got
    // its frame from the task. If one was decoded here instead, the pair is converted again.
    converted = converted && !colorSeek && !alphaSeek && (!colorStep || colorDone > 0) && (!alphaStep || alphaDone > 0);
    if (!converted) ConvertStreamPictures(s.m_Color, s.m_Alpha, s.m_Pixels.get());
    UploadFrame(s.m_Pixels.get());
    s.m_Color.GetCurrentTiming(&s.m_ColorShownStart, &s.m_ColorShownDuration);
    s.m_Alpha.GetCurrentTiming(&s.m_AlphaShownStart, &s.m_AlphaShownDuration);

    if (!s.m_UseTask) {
        s.m_Color.PeekNextTiming(&s.m_ColorNextStart, &s.m_ColorNextDuration);
        s.m_Alpha.PeekNextTiming(&s.m_AlphaNextStart, &s.m_AlphaNextDuration);
        return;
    }
    // The next timings must be renewed before QueueTask, which compares their starts to choose the
    // mode.
    s.m_Color.PeekNextTimingSkippingEmpty(&s.m_ColorNextStart, &s.m_ColorNextDuration);
    s.m_Alpha.PeekNextTimingSkippingEmpty(&s.m_AlphaNextStart, &s.m_AlphaNextDuration);
    QueueTask();
}

void CWebMTranslucentVideo::Seek(std::uint32_t ms)
{
    WebMTranslucentState& s = *m_State;
    if (!s.m_Open || static_cast<std::int64_t>(ms) >= s.m_Color.GetDuration()) return;
    m_Time = ms;
    // Unknown timings make both streams seek in Advance, so that colour and alpha are placed at
    // the same time.
    ResetTimings();
    s.m_Ended = false;
    Advance();
}

void CWebMTranslucentVideo::DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                                       const misc::Color& color)
{
    // A video that is not open draws nothing.
    if (!m_State->m_Open) return;
    DrawFrameTexture(renderer, x, y, width, height, color);
}

} // namespace vx::graphics
