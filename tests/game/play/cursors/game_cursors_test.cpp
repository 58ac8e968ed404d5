// The cursors' state: the thirteen kinds in both sets from the demo's cursor
// files, the rules of SetGameCursor (diary mode, the lock, the edge arrows),
// UpdateGameCursor's busy and engine-hand cursors, the change's log line,
// damaged files, the system cursor's visibility and the animation running on
// through the twice-a-frame refresh.
#include "tests/game/play/cursors/cursors_fixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
namespace p = vx::platform;

TEST_F(GameCursorsTest, EachKindShowsItsPictureInBothSets)
{
    UseProfile();
    const struct {
        int kind;
        const char* custom;
        const char* system;
    } kinds[] = {
        {0, "IDI_APPCURSOR.cur", "IDC_ARROW"}, {1, "IDI_APPCURSOR.cur", "IDC_WAIT"},
        {2, "active_six.ani", "IDC_HAND"},     {3, "active_six.ani", "IDC_HAND"},
        {4, "active_hand.ani", "IDC_HAND"},    {5, "active_lupa.ani", "IDC_HAND"},
        {6, "active_lupa.ani", "IDC_HAND"},    {7, "bottom.ani", "down_arrow.cur"},
        {8, "top.ani", "IDC_UPARROW"},         {9, "away_left.ani", "IDC_UPARROW"},
        {10, "away_right.ani", "IDC_UPARROW"}, {11, "blocked.ani", "IDC_WAIT"},
        {12, "IDI_ACTIVE.cur", "IDC_HAND"},
    };
    for (bool custom : {true, false}) {
        CProfileManager::Instance()->SetCustomCursors(custom);
        for (const auto& k : kinds) {
            SCOPED_TRACE(testing::Message() << "kind " << k.kind << (custom ? " custom" : " system"));
            // From another kind, so that the cursor really changes.
            SetGameCursor(k.kind == kCursorBusy ? kCursorDefault : kCursorBusy);
            SetGameCursor(k.kind);
            EXPECT_EQ(GetGameCursor(), k.kind);
            EXPECT_EQ(Shown(), custom ? k.custom : k.system);
        }
    }
    // Kinds above 12 set nothing.
    SetGameCursor(kCursorExitDown);
    ASSERT_EQ(Shown(), "down_arrow.cur");
    SetGameCursor(13);
    EXPECT_EQ(Shown(), "down_arrow.cur");
    // Without a profile store the custom set shows.
    CProfileManager::Shutdown();
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(Shown(), "top.ani");
}

TEST_F(GameCursorsTest, DiaryModeTheLockAndTheEdgeArrows)
{
    StartHall();
    hud->mode = CHud::kDiaryMode;
    SetGameCursor(kCursorExitLeft);
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "diary mode forces the default";
    hud->mode = CHud::kSceneMode;

    // While locked, hovering an exit changes nothing; the first hover after
    // unlocking sets the cursor.
    Target(4, "door_left");
    SetAndLockGameCursor(kCursorDefault);
    controller->ChooseForView(game->GetViewManager().GetTopView());
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    EXPECT_EQ(Shown(), "IDI_APPCURSOR.cur");
    EXPECT_TRUE(UnlockGameCursor());
    EXPECT_FALSE(UnlockGameCursor()) << "it tells the lock as it was";
    controller->ChooseForView(game->GetViewManager().GetTopView());
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft);
    EXPECT_EQ(Shown(), "away_left.ani");

    // The down cursor's arrows leave the back exit out, the up cursor's have
    // it: entering 7 or 8 from another kind rebuilds them, 7 <-> 8 does not.
    Target(0);
    Reset();
    SetGameCursor(kCursorExitDown);
    const std::size_t down = ArrowCount();
    Reset();
    SetGameCursor(kCursorExitUp);
    const std::size_t up = ArrowCount();
    ASSERT_EQ(up, down + 1) << "the back exit's arrow";
    SetGameCursor(kCursorExitDown);
    EXPECT_EQ(ArrowCount(), up) << "8 -> 7 keeps the arrows";
    Reset();
    SetGameCursor(kCursorExitDown);
    EXPECT_EQ(ArrowCount(), down);
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(ArrowCount(), down) << "7 -> 8 keeps the arrows";
}

TEST_F(GameCursorsTest, TheChangeIsLoggedOnlyWhenTheKindChanges)
{
    StartHall();
    const std::string line = "try to change windows cursor to 9";
    const int before = env.CountLog(line);
    SetGameCursor(kCursorExitLeft);
    SetGameCursor(kCursorExitLeft);
    RefreshGameCursor();
    RefreshGameCursor();
    EXPECT_EQ(env.CountLog(line), before + 1);
    EXPECT_TRUE(vx::graphics::CCursorManager::Instance().IsDisabled()) << "the engine's cursors stay off";
}

// A dialog over a busy level with the pointer on its button: the window
// decides the plain pointer, the update the engine's hand, every frame. Only
// the hand reaches the pointer, once, and the log tells it once.

TEST_F(GameCursorsTest, AKindDecidedTwiceAFrameIsAppliedOnce)
{
    StartHall();
    vx::graphics::CCursorManager& engine = vx::graphics::CCursorManager::Instance();
    game->busy = true;
    game->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    engine.SetCursor(vx::graphics::kCursorHand);
    const int zero = env.CountLog("try to change windows cursor to 0");
    const int hand = env.CountLog("try to change windows cursor to 12");
    for (int frame = 0; frame < 5; ++frame) {
        SetGameCursor(kCursorDefault);
        UpdateGameCursor();
        RefreshGameCursor();
        EXPECT_EQ(p::GetPointerState().name, "IDI_ACTIVE.cur") << frame;
    }
    EXPECT_EQ(env.CountLog("try to change windows cursor to 0"), zero);
    EXPECT_EQ(env.CountLog("try to change windows cursor to 12"), hand + 1);
    game->CloseModal();
    game->busy = false;
    engine.SetCursor(vx::graphics::kCursorPointer);
}

TEST_F(GameCursorsTest, UpdateShowsTheBusyCursorAndStandsInForTheEnginesHand)
{
    StartHall();
    vx::graphics::CCursorManager& engine = vx::graphics::CCursorManager::Instance();
    Reset(kCursorExitLeft);
    game->busy = true;
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
    EXPECT_EQ(Shown(), "blocked.ani");
    Reset();
    game->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "not under a modal window";
    game->CloseModal();
    game->busy = false;

    // A button's hand: kind 12 while it lasts, the saved kind after it.
    Reset(kCursorExitLeft);
    engine.SetCursor(vx::graphics::kCursorHand);
    UpdateGameCursor();
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorEngineHand);
    EXPECT_EQ(Shown(), "IDI_ACTIVE.cur");
    engine.SetCursor(vx::graphics::kCursorPointer);
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft) << "the kind saved before the first of the two updates";
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft);

    // The skip button's action kind stays under the engine's hand, and a
    // pending restore still comes back through it.
    Reset(kCursorAction);
    engine.SetCursor(vx::graphics::kCursorHand);
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorAction);
}

TEST_F(GameCursorsTest, ADamagedOrMissingFileIsLoggedAndItsKindChangesNothing)
{
    env.WriteFile("blocked.ani", "RIFF\x10\x00\x00\x00"
                                 "ACONanih");
    fs::remove(env.Folder().Path() / "top.ani");
    InitGameCursors();
    EXPECT_EQ(env.CountLog("blocked not loaded 13"), 1);
    EXPECT_EQ(env.CountLog("top not loaded 2"), 1);
    EXPECT_EQ(env.CountLog("bottom not loaded"), 0);
    EXPECT_EQ(GetGameCursorState().Custom[kCursorBusy], nullptr);
    SetGameCursor(kCursorAction);
    ASSERT_EQ(Shown(), "active_hand.ani");
    SetGameCursor(kCursorBusy);
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
    EXPECT_EQ(Shown(), "active_hand.ani") << "no picture, no change";
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(Shown(), "active_hand.ani");
}

TEST_F(GameCursorsTest, ShowAndHideActOnlyWhenTheStateDiffers)
{
    const std::uint32_t start = p::GetPointerState().showChanges;
    EXPECT_FALSE(IsSystemCursorHidden());
    ShowSystemCursor();
    EXPECT_EQ(p::GetPointerState().showChanges, start) << "already shown";
    HideSystemCursor();
    HideSystemCursor();
    EXPECT_TRUE(IsSystemCursorHidden());
    EXPECT_FALSE(p::GetPointerState().shown);
    EXPECT_EQ(p::GetPointerState().showChanges, start + 1);
    ShowSystemCursor();
    ShowSystemCursor();
    EXPECT_FALSE(IsSystemCursorHidden());
    EXPECT_TRUE(p::GetPointerState().shown);
    EXPECT_EQ(p::GetPointerState().showChanges, start + 2);
}

// "active_hand.ani" shows frames 0, 1, 2, 3, 2, 1 for 12, 6, 6, 12, 6 and 6
// jiffies: its steps end at 200, 300, 400, 600, 700 and 800 ms.

TEST_F(GameCursorsTest, AnAnimationRunsOnThroughTheRefreshesOfEveryFrame)
{
    StartHall();
    SetGameCursor(kCursorAction);
    UpdateGameCursor(); // its start
    const std::uint32_t set = p::GetPointerState().cursorsSet;
    const struct {
        int at, step, frame;
    } times[] = {{100, 0, 0}, {200, 1, 1}, {300, 2, 2}, {500, 3, 3}, {600, 4, 2}, {700, 5, 1}, {800, 0, 0}};
    int now = 0;
    for (const auto& t : times) {
        SCOPED_TRACE(t.at);
        while (now < t.at) {
            env.Step(20);
            now += 20;
            RefreshGameCursor();
            UpdateGameCursor();
            RefreshGameCursor();
        }
        EXPECT_EQ(p::GetPointerState().step, t.step);
        EXPECT_EQ(p::GetPointerState().frame, t.frame);
    }
    EXPECT_EQ(p::GetPointerState().cursorsSet, set) << "the refreshes set nothing anew";
}

} // namespace
} // namespace game::test
