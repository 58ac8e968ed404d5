#include "game/play/cursors/GameCursors.h"

#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/WindowMessages.h"

#include <string>
#include <vector>

namespace game {

namespace {

namespace p = vx::platform;

GameCursor g_State;

void Log(const char* format, int value)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, value);
}

bool IsExitKind(int kind) { return kind == kCursorExitDown || kind == kCursorExitUp; }

const p::Cursor* Keep(p::CursorPtr cursor)
{
    const p::Cursor* handle = cursor.get();
    if (cursor) g_State.Owned.push_back(std::move(cursor));
    return handle;
}

constexpr int kSmall = 32;
constexpr int kLarge = 64;

// A cursor picture: a file of the program folder, or a resource file when
// `resource` is set, at its size, with the line its failure logs.
struct Picture {
    const char* file;
    int size;
    const char* failure;
    bool resource = false;
};
constexpr Picture kAppCursor{"IDI_APPCURSOR", kSmall, "IDI_APPCURSOR not loaded %d", true};
constexpr Picture kActive{"IDI_ACTIVE", kSmall, "IDI_ACTIVE not loaded %d", true};
constexpr Picture kSix{"active_six.ani", kSmall, "active_six not loaded %d"};
constexpr Picture kHand{"active_hand.ani", kSmall, "active_hand not loaded %d"};
constexpr Picture kLupa{"active_lupa.ani", kSmall, "active_lupa not loaded %d"};
constexpr Picture kBottom{"bottom.ani", kLarge, "bottom not loaded %d"};
constexpr Picture kBlocked{"blocked.ani", kSmall, "blocked not loaded %d"};
constexpr Picture kTop{"top.ani", kLarge, "top not loaded %d"};
constexpr Picture kAwayLeft{"away_left.ani", kLarge, "away_left not loaded %d"};
constexpr Picture kAwayRight{"away_right.ani", kLarge, "away_right not loaded %d"};
constexpr Picture kDownArrow{"down_arrow.cur", kSmall, "down_arrow not loaded %d"};
// Every load of InitGameCursors, in its order (the application's pointer twice).
constexpr const Picture* kLoads[] = {&kAppCursor, &kAppCursor, &kActive, &kSix,      &kHand,      &kLupa,
                                     &kBottom,    &kBlocked,   &kTop,    &kAwayLeft, &kAwayRight, &kDownArrow};

std::string PathOf(const Picture& picture)
{
    return picture.resource ? std::string(picture.file) + ".cur" : std::string(picture.file);
}

// Null with its line in the log when the picture does not load.
const p::Cursor* LoadPicture(const Picture& picture)
{
    p::CursorLoadError error;
    p::CursorPtr cursor = p::LoadCursorFile(PathOf(picture), picture.size, &error);
    if (!cursor) Log(picture.failure, static_cast<int>(error.code));
    return Keep(std::move(cursor));
}

void LoadCustomSet(GameCursor::Set& set)
{
    // The application's pointer serves kinds 0 and 1, loaded once for each.
    set[kCursorDefault] = LoadPicture(kAppCursor);
    set[kCursorWait] = LoadPicture(kAppCursor);
    set[kCursorEngineHand] = LoadPicture(kActive);
    set[kCursorNeedsItem] = set[kCursorItemFits] = LoadPicture(kSix);
    set[kCursorAction] = LoadPicture(kHand);
    set[kCursorLook] = set[kCursorMinigame] = LoadPicture(kLupa);
    set[kCursorExitDown] = LoadPicture(kBottom);
    set[kCursorBusy] = LoadPicture(kBlocked);
    set[kCursorExitUp] = LoadPicture(kTop);
    set[kCursorExitLeft] = LoadPicture(kAwayLeft);
    set[kCursorExitRight] = LoadPicture(kAwayRight);
}

void LoadSystemSet(GameCursor::Set& set)
{
    const p::Cursor* arrow = Keep(p::LoadSystemCursor(p::IDC_ARROW));
    const p::Cursor* hand = Keep(p::LoadSystemCursor(p::IDC_HAND));
    const p::Cursor* wait = Keep(p::LoadSystemCursor(p::IDC_WAIT));
    const p::Cursor* up = Keep(p::LoadSystemCursor(p::IDC_UPARROW));
    set = {arrow, wait, hand, hand, hand, hand, hand, nullptr, up, up, up, wait, hand};
    set[kCursorExitDown] = LoadPicture(kDownArrow);
}

// Puts the decided kind on the pointer. A frame may decide more than once (the
// dialog's plain pointer over a busy level, then the engine's hand over its
// button); only what it ends with reaches the screen and the log.
void ApplyKind()
{
    const int kind = g_State.Kind;
    if (kind < 0 || kind >= kGameCursorKinds) return;
    if (kind != g_State.AppliedKind) Log("try to change windows cursor to %d", kind);
    g_State.AppliedKind = kind;
    const CProfileManager* store = CProfileManager::Instance();
    const GameCursor::Set& set = store && !store->GetCustomCursors() ? g_State.System : g_State.Custom;
    p::SetCursor(set[static_cast<std::size_t>(kind)]);
}

} // namespace

const GameCursor& GetGameCursorState() { return g_State; }

void DecodeGameCursorsAhead()
{
    std::vector<p::CursorFileAhead> files;
    for (const Picture* picture : kLoads) files.push_back({PathOf(*picture), picture->size});
    p::DecodeCursorFilesAhead(std::move(files));
}

void InitGameCursors()
{
    ShutdownGameCursors();
    LoadCustomSet(g_State.Custom);
    LoadSystemSet(g_State.System);
    p::DropCursorFilesDecodedAhead();
}

void ShutdownGameCursors()
{
    // Each handle takes itself off the pointer as it goes.
    g_State = GameCursor();
}

void RefreshGameCursor()
{
    SetGameCursor(g_State.Kind);
    ApplyKind();
    vx::graphics::CCursorManager::Instance().SetDisabled(true);
}

void SetGameCursor(int kind)
{
    CGameWindow* window = CGameWindow::Instance();
    if (window && window->IsDiaryOpen()) kind = kCursorDefault;
    if (g_State.Locked) return;
    // The arrows show where the exits are while an exit cursor is up; they
    // are built when next drawn, not on every move that enters an exit.
    if (window && IsExitKind(kind) && !IsExitKind(g_State.Kind)) window->RequestEdgeArrows(kind);
    g_State.Kind = kind;
}

void SetGameCursorUnlessBusy(int kind)
{
    if (g_State.Kind != kCursorBusy) SetGameCursor(kind);
}

int GetGameCursor() { return g_State.Kind; }

void SetAndLockGameCursor(int kind)
{
    SetGameCursor(kind);
    g_State.Locked = true;
}

bool UnlockGameCursor()
{
    const bool was = g_State.Locked;
    g_State.Locked = false;
    return was;
}

namespace {

// The update's part of the frame's decision: the busy cursor, the engine's hand.
void DecideFrameCursor()
{
    CGameWindow* window = CGameWindow::Instance();
    if (window && !window->GetModalWindow() && window->IsLevelBusy()) {
        SetGameCursor(kCursorBusy);
        return;
    }
    const bool engineHand = vx::graphics::CCursorManager::Instance().GetCursor() == vx::graphics::kCursorHand;
    if (g_State.Kind != kCursorAction && engineHand) {
        if (g_State.Kind != kCursorEngineHand) {
            g_State.SavedKind = g_State.Kind;
            g_State.RestorePending = true;
        }
        SetGameCursor(kCursorEngineHand);
        return;
    }
    if (g_State.RestorePending) {
        g_State.RestorePending = false;
        SetGameCursor(g_State.SavedKind);
    }
}

} // namespace

void UpdateGameCursor()
{
    DecideFrameCursor();
    // Applied before the animation moves on, so a cursor decided this frame
    // starts on this frame's time.
    ApplyKind();
    p::AnimateCursor(static_cast<double>(vx::core::CTimeSystem::Instance().GetTime()));
}

void ShowSystemCursor()
{
    if (g_State.SystemCursorShown) return;
    g_State.SystemCursorShown = true;
    p::ShowCursor(true);
}

void HideSystemCursor()
{
    if (!g_State.SystemCursorShown) return;
    g_State.SystemCursorShown = false;
    p::ShowCursor(false);
}

bool IsSystemCursorHidden() { return !g_State.SystemCursorShown; }

} // namespace game
