// The game's cursors on the headless backend, which records the cursor set:
// the thirteen kinds in both sets from the demo's cursor files, the rules of
// SetGameCursor (diary mode, the lock, the edge arrows), UpdateGameCursor's
// busy and engine-hand cursors, the branches of ChooseForView with their log
// lines, damaged files, the system cursor's visibility and the animation
// running on through the twice-a-frame refresh.
#include "core/log/Log.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/GameCursorController.h"
#include "game/play/profiles/ProfileManager.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/Cursors.h"
#include "platform/FileSystem.h"
#include "scene/SceneScripts.h"
#include "tests/game/play/minigame/minigame_fixture.h"
#include "tests/game/play/window/window_fixture.h"

#include <filesystem>
#include <fstream>

namespace game::test {

// The demo's cursor files into the folder, which becomes the current one.
inline void UseDemoCursors(const vx::test::TempDir& folder)
{
    // An existing copy is overwritten, so the helper can run again on the same folder. A file
    // absent from the demo folder makes copy_file throw, which fails the test at this point.
    for (const char* file :
         {"IDI_APPCURSOR.cur", "IDI_ACTIVE.cur", "down_arrow.cur", "active_six.ani", "active_hand.ani",
          "active_lupa.ani", "blocked.ani", "bottom.ani", "top.ani", "away_left.ani", "away_right.ani"})
        std::filesystem::copy_file(std::filesystem::path(VX_DEMO_DIR) / file, folder.Path() / file,
                                   std::filesystem::copy_options::overwrite_existing);
    // Both callers do this before InitGameCursors. A failed ASSERT leaves this helper but not its
    // caller, which runs on without the folder.
    ASSERT_TRUE(vx::platform::SetCurrentFolder(folder.Utf8()));
}

// The scene's cursor target as the test sets it.
struct TargetScripts final : ka::ISceneScripts {
    // What the pointer is said to be over, handed to ChooseForView: 0 nothing, 1 a thing that
    // needs an item, 2 the item fits, 3 an action, 4 an exit, 5 a close-up.
    std::int32_t kind = 0;
    // Borrowed from the loaded scene and not owned here. It stays null when the kind is 0.
    ka::CSceneObject* object = nullptr;
    // The scene a close-up target would open. The minigame test sets it to tell a scene with an
    // active minigame from one without.
    ka::CScene* scene = nullptr;
    // The exits reported for the edge arrows. StartHall adds "back_area" last, and its presence is
    // what makes the arrow counts differ by one.
    std::vector<ka::CSceneObject*> exits;
    std::int32_t GetCursorTarget(ka::CSceneObject*& out) const override
    {
        out = object;
        return kind;
    }
    ka::CScene* GetCursorTargetScene() const override { return scene; }
    // Writes at most `max` pointers and returns how many were written. With five exits and a `max`
    // of 3 it fills three slots and returns 3, so the caller's array is not overrun.
    std::int32_t GetExitObjects(ka::CSceneObject** out, std::int32_t max) override
    {
        std::int32_t n = 0;
        for (; n < max && n < static_cast<std::int32_t>(exits.size()); ++n) out[n] = exits[static_cast<std::size_t>(n)];
        return n;
    }
};

namespace {

namespace fs = std::filesystem;
namespace p = vx::platform;
using vx::misc::IntVector;

// The HUD's answers for the pointer, as the test sets them.
class TestCursors final : public GameCursorController {
public:
    // 0 means no aura. The cases use 7 to switch the aura branches on.
    int aura = 0;
    bool back = false, hudHit = false;

protected:
    int GetAura() const override { return aura; }
    bool IsBackUnderPointer() const override { return back; }
    bool IsHudHit(const IntVector&) const override { return hudHit; }
};

// The window with a switch for the busy state. The switch is added to the base's own answer, so a
// level that is busy by itself still counts as busy here.
class CursorWindow final : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    bool busy = false;
    bool IsLevelBusy() const override { return busy || CGameWindow::IsLevelBusy(); }
};

// A close-up whose close button is everywhere.
class CloseButtonView final : public CMinisceneView {
public:
    // The coordinates are ignored, so a case reaches the close-button branch by passing this view,
    // wherever the pointer is.
    bool IsCloseButtonHit(int, int) const override { return true; }
};

// Scene "hall": the exits named in arrows.xml, "door_other", "back_area"
// and two things, one hinted "aura".
std::string CursorQuest()
{
    std::string objects;
    int i = 0;
    for (const char* name : {"door_left", "door_right", "door_top", "door_bottom", "door_hog", "door_other",
                             "back_area", "thing", "glow"}) {
        // Each area is a square of 20 by 20 on the diagonal, 100 apart: "door_left" is centred on
        // 100, 100 and "glow", the ninth, on 900, 900. The increment happens here, so the guids
        // below run from "o1" to "o9".
        const int c = 100 + 100 * i++;
        // Just "glow" carries the hint that the aura branch looks for. The others get an empty
        // one, which makes them objects hinted otherwise.
        const std::string hint = std::string(name) == "glow" ? "aura" : "";
        const auto pt = [](int x, int y) {
            return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
        };
        objects += std::string("<area id=\"") + name + "\" guid=\"o" + std::to_string(i) + "\" hint=\"" + hint +
                   "\" offset=\"0 0\" size=\"0 0\">" + pt(c - 10, c - 10) + pt(c + 10, c - 10) + pt(c + 10, c + 10) +
                   pt(c - 10, c + 10) + "</area>";
    }
    // Both scenes must be on the level: "room" is the hall's back neighbour in arrows.xml, and it
    // becomes the main scene in the neighbours test. It gets no objects.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"one\">"
           "<scene id=\"hall\" guid=\"1\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>"
           "<scene id=\"room\" guid=\"2\" flags=\"0\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>"
           "</level></Structure><scene_content guid=\"1\"><objects>" +
           objects + "</objects></scene_content></quest>\n";
}

// Loads the cursors for each test but leaves the window to StartHall, since some tests need no
// scene. The order is files, then InitGameCursors, then StartHall.
class GameCursorsTest : public GameWindowTest {
public:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        UseDemoCursors(env.Folder());
        // Written before any window is made. "room" has no entry and "door_other" is named
        // nowhere, and both gaps are used as the "no neighbour" case.
        env.WriteFile(CGameWindow::kArrowsFile,
                      "<?xml version=\"1.0\"?>\n<arrows><scene id=\"hall\" back=\"room\" left=\"door_left\" "
                      "right=\"door_right\" top=\"door_top\" bottom=\"door_bottom\" hog=\"door_hog\"/></arrows>\n");
        InitGameCursors();
    }
    void TearDown() override
    {
        // The hall points at `target`, a member of this fixture, so it gets its own scripts back
        // while the window and its level still exist. `hall` is null in tests that never called
        // StartHall.
        if (hall) hall->SetScripts(oldScripts);
        game.reset();
        GameWindowTest::TearDown();
        ShutdownGameCursors();
    }

    // The window on the hall, whose cursor target the test sets.
    void StartHall()
    {
        // The quest has to be loaded before the window's Init, as the hall is looked up in the
        // level straight after it.
        LoadQuest(CursorQuest());
        CGameWindow::Parts parts;
        // The window takes ownership of the parts. The raw pointers kept beside them are for
        // setting answers, and hold only as long as `game` lives.
        parts.Views = std::unique_ptr<RecViews>(views = new RecViews(trace));
        parts.Hud = std::unique_ptr<RecHud>(hud = new RecHud(trace));
        parts.Cursors = std::unique_ptr<TestCursors>(controller = new TestCursors);
        game = new CursorWindow(std::move(parts));
        ASSERT_TRUE(game->Init(nullptr));
        hall = game->GetLevel()->FindScene("hall");
        ASSERT_NE(hall, nullptr);
        oldScripts = hall->GetScripts();
        // Replaced only after Init and with the old scripts saved first, so that TearDown can undo
        // it.
        hall->SetScripts(&target);
        // "door_hog" and "door_other" are left out: they serve as cursor targets, not as exits
        // reported to the arrows.
        for (const char* exit : {"door_left", "door_right", "door_top", "door_bottom", "back_area"})
            target.exits.push_back(hall->FindObject(exit));
        // The middle of the 1920 by 1080 scene, so the pointer starts inside the view and clear of
        // the areas.
        Mouse({960, 540});
    }
    void UseProfile()
    {
        // The store lives in the test's own folder and starts with one fresh, selected profile,
        // whose choice of cursor set the test then switches.
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"cursors"));
    }
    static void Mouse(IntVector at) { vx::graphics::CCursorManager::Instance().OnMouseMove(at); }
    // Says what is under the pointer without moving it. Without a name the object is null, which
    // goes with kind 0.
    void Target(std::int32_t kind, const char* object = nullptr)
    {
        target.kind = kind;
        target.object = object ? hall->FindObject(object) : nullptr;
        if (object) {
            // Catches a misspelt name here. The ASSERT ends this helper alone, so the test goes on
            // with a null target.
            ASSERT_NE(target.object, nullptr) << object;
        }
    }
    // The cursor free and at `kind`.
    static void Reset(int kind = kCursorDefault)
    {
        // The lock goes first: a locked cursor ignores SetGameCursor, and the kind left by an
        // earlier step would stay.
        UnlockGameCursor();
        SetGameCursor(kind);
    }
    // What the pointer shows once the frame's draw applied the decided kind.
    static std::string Shown()
    {
        // SetGameCursor only decides a kind; the refresh hands its picture to the platform.
        // Reading the pointer state without it would give the previous picture.
        RefreshGameCursor();
        return p::GetPointerState().name;
    }
    // The arrows are rebuilt when the cursor enters kind 7 or 8, so this count reflects the last
    // such entry and not the current kind.
    std::size_t ArrowCount() const { return game->GetEdgeArrows().size(); }

    TargetScripts target;
    // Null until StartHall, like `hall`. It holds what TearDown must put back.
    ka::ISceneScripts* oldScripts = nullptr;
    ka::CScene* hall = nullptr;
    TestCursors* controller = nullptr;
    boost::intrusive_ptr<CursorWindow> game;
};

// Checks the decided kind as well as the picture, because kinds share pictures: 5 and 6 both show
// "active_lupa.ani", and in the system set 8, 9 and 10 all show the up arrow.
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
        // The set is switched without loading anything again, so both sets must be ready after a
        // single InitGameCursors.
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
    // One past the last kind, 12. The picture set before must survive it.
    SetGameCursor(13);
    EXPECT_EQ(Shown(), "down_arrow.cur");
    // Without a profile store the custom set shows.
    CProfileManager::Shutdown();
    // The system set was last in use and would show IDC_UPARROW here, so "top.ani" proves the
    // switch to the custom set.
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(Shown(), "top.ani");
}

// The kinds asked for and the kinds obtained differ here: diary mode replaces the request, the
// lock drops it, and only a real entry into 7 or 8 touches the arrows.
TEST_F(GameCursorsTest, DiaryModeTheLockAndTheEdgeArrows)
{
    StartHall();
    // The mode is read when the kind is set, so asking for 9 gives 0 at once, before any refresh.
    hud->mode = CHud::kDiaryMode;
    SetGameCursor(kCursorExitLeft);
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "diary mode forces the default";
    hud->mode = CHud::kSceneMode;

    // While locked, hovering an exit changes nothing; the first hover after
    // unlocking sets the cursor.
    Target(4, "door_left");
    SetAndLockGameCursor(kCursorDefault);
    // This is the same call as the one after the unlock below, with the same target. The lock
    // alone accounts for the different result.
    controller->ChooseForView(game->GetViewManager().GetTopView());
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    EXPECT_EQ(Shown(), "IDI_APPCURSOR.cur");
    // The result is the state before the call: true for the first unlock, false for the second,
    // which finds nothing to undo.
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
    // Entered from 0, so the arrows are built for the down cursor. Only the difference between the
    // two counts is tested, not how many arrows there are.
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
    // Kind 9 is kCursorExitLeft. The line is written when a kind is applied to the system cursor,
    // unlike the "game cursor" line, which tells a wish.
    const std::string line = "try to change windows cursor to 9";
    // Counted beforehand because the same line may already be in the log.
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
    // With a modal window open the update does not turn the level's busy state into the busy
    // cursor, which leaves the engine's hand to decide.
    game->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    engine.SetCursor(vx::graphics::kCursorHand);
    // Taken before the first frame. Kind 0 is decided in every one of the five frames below, yet
    // its count must not move.
    const int zero = env.CountLog("try to change windows cursor to 0");
    const int hand = env.CountLog("try to change windows cursor to 12");
    for (int frame = 0; frame < 5; ++frame) {
        // The order of a frame: the window decides 0, the update replaces it by 12, and the
        // refresh sees only the last of them. Applying each decision at once would make the
        // pointer flicker and log ten lines instead of one.
        SetGameCursor(kCursorDefault);
        UpdateGameCursor();
        RefreshGameCursor();
        EXPECT_EQ(p::GetPointerState().name, "IDI_ACTIVE.cur") << frame;
    }
    EXPECT_EQ(env.CountLog("try to change windows cursor to 0"), zero);
    EXPECT_EQ(env.CountLog("try to change windows cursor to 12"), hand + 1);
    game->CloseModal();
    game->busy = false;
    // The engine's cursor manager is a single shared instance, so its hand would otherwise still
    // be set for whatever runs next.
    engine.SetCursor(vx::graphics::kCursorPointer);
}

// Each part starts from a known kind through Reset, so the result of an update can be told from a
// leftover.
TEST_F(GameCursorsTest, UpdateShowsTheBusyCursorAndStandsInForTheEnginesHand)
{
    StartHall();
    vx::graphics::CCursorManager& engine = vx::graphics::CCursorManager::Instance();
    Reset(kCursorExitLeft);
    game->busy = true;
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
    EXPECT_EQ(Shown(), "blocked.ani");
    // The busy kind is cleared first, otherwise the modal case would find 11 still set and prove
    // nothing.
    Reset();
    game->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "not under a modal window";
    game->CloseModal();
    game->busy = false;

    // A button's hand: kind 12 while it lasts, the saved kind after it.
    Reset(kCursorExitLeft);
    engine.SetCursor(vx::graphics::kCursorHand);
    // Updated twice on purpose: the second call already finds kind 12, and must not save that as
    // the kind to return to. Kind 9 goes in, 12 shows, and 9 comes back.
    UpdateGameCursor();
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorEngineHand);
    EXPECT_EQ(Shown(), "IDI_ACTIVE.cur");
    engine.SetCursor(vx::graphics::kCursorPointer);
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft) << "the kind saved before the first of the two updates";
    // With the restore done, a further update has nothing left to bring back and leaves the kind
    // alone.
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft);

    // The skip button's action kind stays under the engine's hand, and a
    // pending restore still comes back through it.
    Reset(kCursorAction);
    engine.SetCursor(vx::graphics::kCursorHand);
    UpdateGameCursor();
    EXPECT_EQ(GetGameCursor(), kCursorAction);
}

// Each row switches on the conditions of one branch, often together with a target that a later
// branch would act on, so a wrong order shows as a wrong kind.
TEST_F(GameCursorsTest, ChooseForViewTakesItsBranchesInOrder)
{
    StartHall();
    // The view starts at x 0, so -5 is just outside its left edge. The inside point needs no
    // object under it, since the target comes from TargetScripts.
    constexpr IntVector kInside{500, 500}, kOutside{-5, 500};
    // The defaults describe an idle level with an empty hand, no aura and the pointer inside the
    // view. A row names only what differs, up to its last changed field.
    struct Case {
        const char* why;
        std::int32_t target;
        const char* object;
        int expected;
        const char* line = nullptr; // logged once by the choice
        // The kind before the choice. Rows expecting no change or the default start from the up
        // cursor, the others from the default, so doing nothing cannot pass for a choice.
        int before = kCursorDefault;
        bool busy = false, held = false, closeButton = false, back = false, hudHit = false;
        int aura = 0;
        IntVector mouse = kInside;
    };
    // A target of kind 4 is settled by the object's name among the neighbours: "door_left" gives
    // the left cursor, while "door_other" is named nowhere and falls back to the up cursor.
    const Case cases[] = {
        {"busy: no change", 1, "thing", kCursorExitUp, "fail change cursor anim", kCursorExitUp, true},
        {"the hand carries an object: no change", 1, "thing", kCursorExitUp, nullptr, kCursorExitUp, false, true},
        {"on a close-up's close button", 1, "thing", kCursorDefault, nullptr, kCursorExitUp, false, false, true},
        {"an aura and an object hinted otherwise", 1, "thing", kCursorDefault, "fail change cursor aura", kCursorExitUp,
         false, false, false, false, false, 7},
        {"an aura and the object hinted aura", 1, "glow", kCursorNeedsItem, nullptr, kCursorDefault, false, false,
         false, false, false, 7},
        {"outside the view", 1, "thing", kCursorDefault, "fail change cursor foreground_rect", kCursorExitUp, false,
         false, false, false, false, 0, kOutside},
        {"the back strip", 0, nullptr, kCursorExitDown, nullptr, kCursorDefault, false, false, false, true},
        {"the back strip under an aura", 0, nullptr, kCursorDefault, nullptr, kCursorExitUp, false, false, false, true,
         false, 7},
        {"back_area", 4, "back_area", kCursorDefault, nullptr, kCursorExitUp},
        {"no target", 0, nullptr, kCursorDefault, nullptr, kCursorExitUp},
        {"over the HUD", 1, "thing", kCursorDefault, "fail change cursor hud", kCursorExitUp, false, false, false,
         false, true},
        {"needs an item", 1, "thing", kCursorNeedsItem},
        {"the item fits", 2, "thing", kCursorItemFits},
        {"an action", 3, "thing", kCursorAction},
        {"the hog neighbour", 4, "door_hog", kCursorLook},
        {"the left neighbour", 4, "door_left", kCursorExitLeft},
        {"the right neighbour", 4, "door_right", kCursorExitRight},
        {"the top neighbour", 4, "door_top", kCursorExitUp},
        {"the bottom neighbour", 4, "door_bottom", kCursorExitDown},
        {"no neighbour", 4, "door_other", kCursorExitUp},
        {"a close-up without a minigame", 5, "thing", kCursorLook},
    };
    // All four lines are counted in every case, so a branch must write its own line and none of
    // the others.
    const char* lines[] = {"fail change cursor anim", "fail change cursor aura", "fail change cursor foreground_rect",
                           "fail change cursor hud"};
    CloseButtonView closeup;
    // The close-up shows the hall as well, so its close button is the only thing that sets it
    // apart from the top view.
    closeup.SetScenePointer(hall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every condition is set afresh for each case, including those that are off, so nothing
        // carries over from the row before.
        Reset(c.before);
        Target(c.target, c.object);
        game->busy = c.busy;
        hud->hand.held = c.held ? hall->FindObject("thing") : nullptr;
        controller->aura = c.aura;
        controller->back = c.back;
        controller->hudHit = c.hudHit;
        Mouse(c.mouse);
        std::vector<int> counts;
        // Counted after the setup and right before the choice, so that only lines written by
        // ChooseForView make a difference.
        for (const char* l : lines) counts.push_back(env.CountLog(l));
        const std::string wish = "try to change game cursor to " + std::to_string(c.target);
        const int wishes = env.CountLog(wish);
        controller->ChooseForView(c.closeButton ? &closeup : game->GetViewManager().GetTopView());
        EXPECT_EQ(GetGameCursor(), c.expected);
        for (std::size_t i = 0; i < std::size(lines); ++i)
            EXPECT_EQ(env.CountLog(lines[i]) - counts[i], c.line && std::string(c.line) == lines[i] ? 1 : 0)
                << lines[i];
        // Wishes to go somewhere, from the default: told whatever the branch.
        EXPECT_EQ(env.CountLog(wish) - wishes, (c.target == 4 || c.target == 5) && c.before == kCursorDefault) << wish;
    }
    game->busy = false;
    hud->hand.held = nullptr;
    // The close-up is local to the test and ends before the level, so it lets go of the hall
    // first.
    closeup.SetScenePointer(nullptr);

    // The wish to go somewhere is told only from a kind that is not one of
    // the ways already.
    for (int before : {kCursorLook, kCursorExitDown, kCursorExitUp, kCursorExitLeft, kCursorExitRight}) {
        SCOPED_TRACE(before);
        Reset(before);
        Target(4, "door_left");
        // Only the wish is compared. The kind may still change, as from 5 to 9 here, without the
        // wish being told again.
        const int count = env.CountLog("try to change game cursor to 4");
        controller->ChooseForView(game->GetViewManager().GetTopView());
        EXPECT_EQ(env.CountLog("try to change game cursor to 4"), count);
    }
}

// The exit's kind comes from the main scene's neighbours in arrows.xml, read
// again when the main scene changes.
TEST_F(GameCursorsTest, TheExitKindFollowsTheMainScenesNeighbours)
{
    StartHall();
    ka::CMySceneView& main = *game->GetViewManager().GetMainView();
    ka::CScene* room = game->GetLevel()->FindScene("room");
    ASSERT_NE(room, nullptr);
    // This view shows the hall throughout while the main view's scene changes, so a different
    // result can only come from the main scene.
    ka::CSceneView top;
    top.SetSize(1920, 1080);
    top.SetScenePointer(hall);
    Target(4, "door_left");
    const struct {
        ka::CScene* main;
        int kind;
        const char* why;
    } cases[] = {
        {hall, kCursorExitLeft, "the hall's left neighbour"},
        {room, kCursorExitUp, "the room names none"},
        {hall, kCursorExitLeft, "back in the hall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        main.SetScenePointer(c.main);
        // Back to the default, so that the up cursor in the room is the choice's fallback and not
        // a leftover.
        Reset();
        controller->ChooseForView(&top);
        EXPECT_EQ(GetGameCursor(), c.kind);
    }
    main.SetScenePointer(hall);
    top.SetScenePointer(nullptr);
}

TEST_F(GameCursorsTest, ADamagedOrMissingFileIsLoggedAndItsKindChangesNothing)
{
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // last \x00 would swallow the "AC" of the next word.
    env.WriteFile("blocked.ani", "RIFF\x10\x00\x00\x00"
                                 "ACONanih");
    fs::remove(env.Folder().Path() / "top.ani");
    // SetUp already loaded the good files, so this second call must replace them, leaving null
    // where a file no longer loads.
    InitGameCursors();
    EXPECT_EQ(env.CountLog("blocked not loaded 13"), 1);
    EXPECT_EQ(env.CountLog("top not loaded 2"), 1);
    // A file left untouched serves as the control: two bad files must not keep the others from
    // loading.
    EXPECT_EQ(env.CountLog("bottom not loaded"), 0);
    EXPECT_EQ(GetGameCursorState().Custom[kCursorBusy], nullptr);
    // A kind whose picture did load comes first, to give the pointer something recognisable to
    // keep.
    SetGameCursor(kCursorAction);
    ASSERT_EQ(Shown(), "active_hand.ani");
    SetGameCursor(kCursorBusy);
    // The decided kind moves on although no picture follows, so GetGameCursor and the pointer may
    // disagree while a file is missing.
    EXPECT_EQ(GetGameCursor(), kCursorBusy);
    EXPECT_EQ(Shown(), "active_hand.ani") << "no picture, no change";
    SetGameCursor(kCursorExitUp);
    EXPECT_EQ(Shown(), "active_hand.ani");
}

TEST_F(GameCursorsTest, ShowAndHideActOnlyWhenTheStateDiffers)
{
    // The number of changes so far, since earlier steps may have shown or hidden the cursor. Each
    // pair of equal calls below must add exactly one.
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
    // Read after the first update, so that setting the animation itself is not counted. From here
    // on the number must stay as it is.
    const std::uint32_t set = p::GetPointerState().cursorsSet;
    const struct {
        // `step` is the place in the sequence and `frame` the picture shown there. They part after
        // the fourth step: at 600 ms step 4 shows frame 2 again, and at 800 ms both are back at 0.
        int at, step, frame;
    } times[] = {{100, 0, 0}, {200, 1, 1}, {300, 2, 2}, {500, 3, 3}, {600, 4, 2}, {700, 5, 1}, {800, 0, 0}};
    int now = 0;
    for (const auto& t : times) {
        SCOPED_TRACE(t.at);
        // The times are all multiples of 20, so the clock lands exactly on each one. It runs on
        // between the rows and is never set back.
        while (now < t.at) {
            env.Step(20);
            now += 20;
            // A refresh on each side of the update, as in a real frame. If either one set the
            // cursor again, the animation would restart and the step would stay near 0.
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

namespace game::minitest {
namespace {

// A close-up to open whose scene has an active minigame shows kind 6; one
// without shows 5.
TEST_F(MinigameTest, ACloseupWithAnActiveMinigameShowsItsOwnCursor)
{
    MiniScenes s;
    // Gives a minigame to "box" only; "room" has none and is the counterpart in the loop below.
    s.boxScripts = MinigameBlock("b1", "probe");
    Start(s);
    game::test::UseDemoCursors(env.Folder());
    // This fixture does not load the cursors by itself, so the test does it here and shuts them
    // down at its end.
    InitGameCursors();
    // The minigame counts as active only once its scene is open, which the next line makes sure
    // of.
    views->OpenScene(&Scene("box"));
    ASSERT_TRUE(Minigames().IsActiveScene(&Scene("box")));
    ka::CScene& hall = Scene("hall");
    ka::ISceneScripts* old = hall.GetScripts();
    game::test::TargetScripts target;
    target.kind = 5;
    hall.SetScripts(&target);
    vx::graphics::CCursorManager::Instance().OnMouseMove({500, 500});
    GameCursorController controller;
    // The plain controller is used here, not the test's own. It asks this manager whether the
    // scene to open has an active minigame.
    controller.SetMinigameManager(&Minigames());
    for (const char* scene : {"box", "room"}) {
        SCOPED_TRACE(scene);
        target.scene = &Scene(scene);
        controller.ChooseForView(views->GetMainView());
        // The kind has to be compared as well, because the picture is the same for both and could
        // not tell them apart.
        EXPECT_EQ(GetGameCursor(), std::string(scene) == "box" ? kCursorMinigame : kCursorLook);
        RefreshGameCursor(); // the frame's draw applies the decided kind
        EXPECT_EQ(vx::platform::GetPointerState().name, "active_lupa.ani") << "the custom set's picture of both";
    }
    // `target` is local to this test, so the hall must stop pointing at it before it goes out of
    // scope.
    hall.SetScripts(old);
    ShutdownGameCursors();
}

} // namespace
} // namespace game::minitest
