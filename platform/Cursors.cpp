#include "platform/Cursors.h"

#include "platform/CursorFiles.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vx::platform {

namespace {

struct CursorState {
    HardwareCursorState state;
    SDL_Cursor* cursor = nullptr; // SDL backend only
};

CursorState& C()
{
    // Never destroyed: SDL may be gone by then, and so may its cursors.
    static CursorState* state = new CursorState();
    return *state;
}

bool SdlVideo() { return ActiveBackend() == Backend::Sdl && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_SystemCursor SdlShape(SystemCursorShape shape)
{
    switch (shape) {
    case SystemCursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursorShape::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursorShape::WaitArrow: return SDL_SYSTEM_CURSOR_WAITARROW;
    case SystemCursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursorShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursorShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursorShape::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursorShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursorShape::Arrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The system shape back in place, as SetSystemCursor last asked for it.
void RestoreSystemCursor() { SetSystemCursor(GetSystemCursor(), IsSystemCursorVisible()); }

void FreeSdlCursor(SDL_Cursor* cursor)
{
    // Stopping the video subsystem freed every cursor already.
    if (cursor && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_FreeCursor(cursor);
}

} // namespace

// A cursor of the program. A picture's SDL cursors are made when the cursor
// is made, or on first use when windowing was not up yet; a system shape's on
// first use.
class Cursor {
public:
    std::string name;
    CursorAnimation animation;
    std::vector<std::uint64_t> stepEnds; // jiffies from the start to each step's end
    bool systemShape = false;
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    mutable std::vector<SDL_Cursor*> sdl; // one per frame; one for a system shape
};

namespace {

struct PointerRecord {
    const Cursor* cursor = nullptr; // the last the program set
    bool taken = false;             // since then a system shape or the hardware picture took the pointer
    int step = 0;
    int frame = 0;
    bool shown = true;
    std::uint32_t cursorsSet = 0;
    std::uint32_t frameSwitches = 0;
    std::uint32_t showChanges = 0;
    bool startPending = false;
    double start = 0;
};

PointerRecord& P()
{
    static PointerRecord* record = new PointerRecord();
    return *record;
}

SDL_Cursor* MakeColourCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    // SDL_PIXELFORMAT_ARGB8888 is the packed 0xAARRGGBB word, as given.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

// The SDL cursor of a frame; null without SDL's video or when SDL refuses.
SDL_Cursor* SdlCursorOf(const Cursor& c, int frame)
{
    if (!SdlVideo() || frame < 0 || static_cast<std::size_t>(frame) >= c.sdl.size()) return nullptr;
    SDL_Cursor*& made = c.sdl[static_cast<std::size_t>(frame)];
    if (!made) {
        if (c.systemShape) {
            made = SDL_CreateSystemCursor(c.shape);
        } else {
            const CursorPicture& p = c.animation.frames[static_cast<std::size_t>(frame)];
            made = MakeColourCursor(p.pixels.data(), p.width, p.height, p.hotX, p.hotY);
        }
    }
    return made;
}

// False once something else took the pointer: the windowing backend said so,
// or on SDL another cursor is current.
bool StillInPlace(const PointerRecord& r)
{
    if (!r.cursor || r.taken) return false;
    if (!SdlVideo()) return true;
    SDL_Cursor* ours = SdlCursorOf(*r.cursor, r.frame);
    return !ours || SDL_GetCursor() == ours;
}

void ShowFrame(const Cursor& c, int frame)
{
    if (SDL_Cursor* sdl = SdlCursorOf(c, frame)) SDL_SetCursor(sdl);
}

const char* SystemCursorName(std::uint32_t id)
{
    switch (id) {
    case IDC_IBEAM: return "IDC_IBEAM";
    case IDC_WAIT: return "IDC_WAIT";
    case IDC_CROSS: return "IDC_CROSS";
    case IDC_UPARROW: return "IDC_UPARROW";
    case IDC_SIZENWSE: return "IDC_SIZENWSE";
    case IDC_SIZENESW: return "IDC_SIZENESW";
    case IDC_SIZEWE: return "IDC_SIZEWE";
    case IDC_SIZENS: return "IDC_SIZENS";
    case IDC_SIZEALL: return "IDC_SIZEALL";
    case IDC_NO: return "IDC_NO";
    case IDC_HAND: return "IDC_HAND";
    case IDC_APPSTARTING: return "IDC_APPSTARTING";
    default: return "IDC_ARROW";
    }
}

CursorPtr Refuse(CursorLoadError* error, std::uint32_t code, std::string reason)
{
    if (error) {
        error->code = code;
        error->reason = std::move(reason);
    }
    return nullptr;
}

// The cursor takes the frames; on SDL each becomes a colour cursor now.
CursorPtr MakeCursor(std::string name, CursorAnimation animation, CursorLoadError* error)
{
    CursorPtr c(new Cursor());
    c->name = std::move(name);
    c->animation = std::move(animation);
    std::uint64_t end = 0;
    c->stepEnds.reserve(c->animation.steps.size());
    for (const CursorAnimation::Step& s : c->animation.steps) c->stepEnds.push_back(end += s.jiffies);
    c->sdl.assign(c->animation.frames.size(), nullptr);
    for (std::size_t i = 0; i < c->sdl.size(); ++i)
        if (SdlVideo() && !SdlCursorOf(*c, static_cast<int>(i)))
            return Refuse(error, kCursorErrorNoCursor, std::string("SDL made no cursor: ") + SDL_GetError());
    if (error) *error = CursorLoadError();
    return c;
}

} // namespace

void CursorDeleter::operator()(Cursor* cursor) const
{
    if (!cursor) return;
    PointerRecord& r = P();
    if (r.cursor == cursor) r.cursor = nullptr;
    // Freeing the current SDL cursor gives the pointer SDL's default.
    for (SDL_Cursor* sdl : cursor->sdl) FreeSdlCursor(sdl);
    delete cursor;
}

CursorPtr LoadCursorFromMemory(const std::uint8_t* data, std::size_t length, int size, const std::string& name,
                               CursorLoadError* error)
{
    CursorAnimation animation;
    std::string reason;
    if (!ReadCursorFile(data, length, size, animation, reason))
        return Refuse(error, kCursorErrorInvalidData, name + ": " + reason);
    return MakeCursor(name, std::move(animation), error);
}

namespace {

struct AheadCursor {
    CursorFileAhead file;
    CursorAnimation animation;
    bool usable = false; // read and decoded
};

// The batch of DecodeCursorFilesAhead. Its thread fills the frames and flags
// and ends; before the join others read only the paths and sizes, which it
// never writes. The join happens under the lock.
struct AheadCursors {
    std::mutex lock;
    std::thread thread;
    std::vector<AheadCursor> files;
    ~AheadCursors()
    {
        if (thread.joinable()) thread.join();
    }
};

// Set while a batch holds files: LoadCursorFile takes the lock only then.
std::atomic<bool> g_CursorsAhead{false};

AheadCursors& CursorsAhead()
{
    static AheadCursors batch;
    return batch;
}

void DecodeCursorBatch(std::vector<AheadCursor>& files)
{
    for (AheadCursor& f : files) {
        if (!IsFile(f.file.path)) continue;
        std::size_t length = 0;
        const void* view = MapFileReadOnly(f.file.path, &length);
        if (!view) continue;
        std::string reason;
        f.usable = length <= kMaxCursorFileSize &&
                   ReadCursorFile(static_cast<const std::uint8_t*>(view), length, f.file.size, f.animation, reason);
        UnmapFileView(view, length);
        if (!f.usable) f.animation = CursorAnimation();
    }
}

// The frames of path at size from the batch; false when it has none to give.
bool TakeCursorAhead(const std::string& path, int size, CursorAnimation& animation)
{
    if (!g_CursorsAhead.load(std::memory_order_acquire)) return false;
    AheadCursors& a = CursorsAhead();
    std::lock_guard<std::mutex> guard(a.lock);
    const auto it = std::find_if(a.files.begin(), a.files.end(),
                                 [&](const AheadCursor& f) { return f.file.path == path && f.file.size == size; });
    if (it == a.files.end()) return false;
    if (a.thread.joinable()) a.thread.join();
    const bool usable = it->usable;
    if (usable) animation = std::move(it->animation);
    a.files.erase(it);
    if (a.files.empty()) g_CursorsAhead.store(false, std::memory_order_release);
    return usable;
}

} // namespace

void DecodeCursorFilesAhead(std::vector<CursorFileAhead> files)
{
    DropCursorFilesDecodedAhead();
    AheadCursors& a = CursorsAhead();
    std::lock_guard<std::mutex> guard(a.lock);
    for (CursorFileAhead& f : files)
        if (!f.path.empty()) a.files.push_back(AheadCursor{std::move(f), {}, false});
    if (a.files.empty()) return;
    // Without a thread every file is read where it is asked for.
    try {
        a.thread = std::thread(DecodeCursorBatch, std::ref(a.files));
    } catch (...) {
        a.files.clear();
        return;
    }
    g_CursorsAhead.store(true, std::memory_order_release);
}

void DropCursorFilesDecodedAhead()
{
    AheadCursors& a = CursorsAhead();
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.thread.joinable()) a.thread.join();
    a.files.clear();
    g_CursorsAhead.store(false, std::memory_order_release);
}

CursorPtr LoadCursorFile(const std::string& path, int size, CursorLoadError* error)
{
    CursorAnimation ahead;
    if (TakeCursorAhead(path, size, ahead)) return MakeCursor(path, std::move(ahead), error);
    if (!IsFile(path)) return Refuse(error, kCursorErrorFileNotFound, path + ": no such file");
    std::size_t length = 0;
    const void* view = MapFileReadOnly(path, &length);
    if (!view) return Refuse(error, kCursorErrorInvalidData, path + ": the file is empty or cannot be read");
    CursorPtr cursor;
    if (length > kMaxCursorFileSize)
        cursor = Refuse(error, kCursorErrorInvalidData, path + ": the file is too large for a cursor");
    else
        cursor = LoadCursorFromMemory(static_cast<const std::uint8_t*>(view), length, size, path, error);
    UnmapFileView(view, length);
    return cursor;
}

CursorPtr LoadCursorResource(const std::string& name, int size, CursorLoadError* error)
{
    return LoadCursorFile(name + ".cur", size, error);
}

CursorPicture UpArrowPicture()
{
    // A white arrow with a black outline: a head of 11 rows over a stem.
    constexpr int kSize = 32;
    auto inside = [](int x, int y) {
        if (y >= 1 && y <= 11) return std::abs(2 * x - 31) < 2 * y;
        return y >= 12 && y <= 28 && x >= 12 && x <= 19;
    };
    CursorPicture p;
    p.width = p.height = kSize;
    p.hotX = 15;
    p.hotY = 0;
    p.pixels.assign(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint32_t& px = p.pixels[static_cast<std::size_t>(y) * kSize + x];
            if (inside(x, y))
                px = 0xFFFFFFFFu;
            else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1))
                px = 0xFF000000u;
        }
    return p;
}

CursorPtr LoadSystemCursor(std::uint32_t cursorId)
{
    if (cursorId == IDC_UPARROW) {
        CursorAnimation animation;
        animation.frames.push_back(UpArrowPicture());
        animation.steps.resize(1);
        return MakeCursor(SystemCursorName(cursorId), std::move(animation), nullptr);
    }
    CursorPtr c(new Cursor());
    c->name = SystemCursorName(cursorId);
    c->systemShape = true;
    c->shape = SdlShape(SystemCursorShapeOf(cursorId));
    // Its SDL cursor is made when it is first shown: the shape is looked up
    // in the cursor theme's files, which a start-up should not wait for.
    c->sdl.assign(1, nullptr);
    return c;
}

const std::string& CursorName(const Cursor& cursor) { return cursor.name; }
const CursorAnimation& CursorFrames(const Cursor& cursor) { return cursor.animation; }

void SetCursor(const Cursor* cursor)
{
    if (!cursor) return;
    PointerRecord& r = P();
    if (r.cursor == cursor) {
        // Taken back after something else had the pointer, at the frame it
        // was on: the animation runs on.
        if (!StillInPlace(r)) {
            r.taken = false;
            ShowFrame(*cursor, r.frame);
        }
        return;
    }
    r.cursor = cursor;
    r.taken = false;
    r.step = 0;
    r.frame = cursor->animation.steps.empty() ? 0 : cursor->animation.steps[0].frame;
    r.startPending = true;
    ++r.cursorsSet;
    ShowFrame(*cursor, r.frame);
}

const Cursor* GetCursor()
{
    const PointerRecord& r = P();
    return StillInPlace(r) ? r.cursor : nullptr;
}

void AnimateCursor(double timeMs)
{
    PointerRecord& r = P();
    if (!r.cursor || r.cursor->stepEnds.size() < 2 || !std::isfinite(timeMs)) return;
    if (r.startPending || timeMs < r.start) {
        r.start = timeMs;
        r.startPending = false;
    }
    const Cursor& c = *r.cursor;
    const double total = static_cast<double>(c.stepEnds.back());
    const double at = std::fmod((timeMs - r.start) * kCursorJiffiesPerSecond / 1000.0, total);
    const auto end = std::upper_bound(c.stepEnds.begin(), c.stepEnds.end(), static_cast<std::uint64_t>(at));
    const int step = static_cast<int>(
        std::min<std::ptrdiff_t>(end - c.stepEnds.begin(), static_cast<std::ptrdiff_t>(c.stepEnds.size()) - 1));
    const int frame = c.animation.steps[static_cast<std::size_t>(step)].frame;
    r.step = step;
    if (frame == r.frame) return;
    // Something else holds the pointer: its frame waits until SetCursor.
    const bool inPlace = StillInPlace(r);
    r.frame = frame;
    ++r.frameSwitches;
    if (inPlace) ShowFrame(c, frame);
}

bool IsCursorShown()
{
    if (SdlVideo()) return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return P().shown;
}

bool ShowCursor(bool show)
{
    if (IsCursorShown() == show) return false;
    PointerRecord& r = P();
    if (SdlVideo()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    r.shown = show;
    ++r.showChanges;
    return true;
}

PointerState GetPointerState()
{
    const PointerRecord& r = P();
    PointerState s;
    s.cursor = GetCursor();
    if (s.cursor) s.name = s.cursor->name;
    s.step = r.step;
    s.frame = r.frame;
    s.shown = IsCursorShown();
    s.cursorsSet = r.cursorsSet;
    s.frameSwitches = r.frameSwitches;
    s.showChanges = r.showChanges;
    return s;
}

void detail::SystemShapeTookPointer(bool visible)
{
    PointerRecord& r = P();
    r.taken = true;
    r.shown = visible;
}

void detail::ResetPointerState() { P() = PointerRecord(); }

SystemCursorShape SystemCursorShapeOf(std::uint32_t cursorId)
{
    switch (cursorId) {
    case IDC_IBEAM: return SystemCursorShape::IBeam;
    case IDC_WAIT: return SystemCursorShape::Wait;
    case IDC_CROSS: return SystemCursorShape::Crosshair;
    case IDC_APPSTARTING: return SystemCursorShape::WaitArrow;
    case IDC_SIZENWSE: return SystemCursorShape::SizeNWSE;
    case IDC_SIZENESW: return SystemCursorShape::SizeNESW;
    case IDC_SIZEWE: return SystemCursorShape::SizeWE;
    case IDC_SIZENS: return SystemCursorShape::SizeNS;
    case IDC_SIZEALL: return SystemCursorShape::SizeAll;
    case IDC_NO: return SystemCursorShape::No;
    case IDC_HAND: return SystemCursorShape::Hand;
    default: return SystemCursorShape::Arrow; // IDC_ARROW, IDC_UPARROW and unknown ids
    }
}

int detail::SdlSystemCursorOf(std::uint32_t cursorId)
{
    return static_cast<int>(SdlShape(SystemCursorShapeOf(cursorId)));
}

bool SetHardwareCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    if (!pixels || width < 1 || height < 1 || width > kMaxHardwareCursorSize || height > kMaxHardwareCursorSize ||
        hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return false;
    CursorState& c = C();
    if (ActiveBackend() == Backend::Sdl) {
        // Without SDL's video there is no pointer to give a picture.
        if (!SdlVideo()) return false;
        SDL_Cursor* cursor = MakeColourCursor(pixels, width, height, hotX, hotY);
        if (!cursor) return false;
        if (c.state.shown) {
            SDL_SetCursor(cursor);
            SDL_ShowCursor(SDL_ENABLE);
        }
        FreeSdlCursor(c.cursor);
        c.cursor = cursor;
    }
    HardwareCursorState& s = c.state;
    if (s.shown) P().taken = true; // the picture takes the pointer
    s.hasPicture = true;
    s.width = width;
    s.height = height;
    s.hotX = hotX;
    s.hotY = hotY;
    s.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ++s.pictureCount;
    return true;
}

void ShowHardwareCursor(bool show)
{
    CursorState& c = C();
    const bool was = c.state.shown;
    c.state.shown = show;
    if (show && c.state.hasPicture) P().taken = true; // the picture takes the pointer
    if (!SdlVideo() || !c.cursor) return;
    if (show) {
        // Also after the system shape took the pointer over (deactivation shows it).
        if (SDL_GetCursor() != c.cursor) SDL_SetCursor(c.cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else if (was) {
        RestoreSystemCursor();
    }
}

void ReleaseHardwareCursor()
{
    CursorState& c = C();
    const bool was = c.state.shown;
    const std::uint32_t count = c.state.pictureCount;
    c.state = HardwareCursorState();
    c.state.pictureCount = count;
    if (c.cursor) {
        if (was && SdlVideo()) RestoreSystemCursor();
        FreeSdlCursor(c.cursor);
        c.cursor = nullptr;
    }
}

HardwareCursorState GetHardwareCursorState() { return C().state; }

} // namespace vx::platform
