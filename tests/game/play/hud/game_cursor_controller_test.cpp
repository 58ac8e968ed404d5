// The controller's choice for a view: the branches of ChooseForView with
// their log lines, the exits' kinds from the main scene's neighbours, and a
// close-up whose scene has an active minigame.
#include "tests/game/play/cursors/cursors_fixture.h"
#include "tests/game/play/minigame/minigame_fixture.h"

namespace game::test {
namespace {

using vx::misc::IntVector;

// Puts a target under the pointer and checks which cursor kind the controller decides on, with the
// log lines it writes on the way. The first test is a table over ChooseForView; many rows meet
// several conditions at once, so together they fix the order in which the branches are tried. The
// second shows that an exit's kind comes from the scene of the main view, whichever view is passed
// in. The last uses the minigame fixture to tell a close-up with an active minigame from one
// without. The decided kind is shared state read through GetGameCursor, so both table tests set it
// with Reset before each choice.
TEST_F(GameCursorsTest, ChooseForViewTakesItsBranchesInOrder)
{
    StartHall();
    constexpr IntVector kInside{500, 500}, kOutside{-5, 500};
    struct Case {
        const char* why;
        // The kind of target under the pointer: 0 for none, 1 to 3 for things to act on, 4 for an
        // exit and 5 for a close-up.
        std::int32_t target;
        const char* object;
        int expected;
        const char* line = nullptr; // logged once by the choice
        // Rows that expect the default kind start from another one, so an untouched cursor cannot
        // pass for a decided one.
        int before = kCursorDefault;
        // The rows fill these fields by position, so their order here must match the tables below.
        bool busy = false, held = false, closeButton = false, back = false, hudHit = false;
        int aura = 0;
        IntVector mouse = kInside;
    };
    // Overlapping rows carry the order. The back strip gives the exit-down kind even without a
    // target, but under an aura it gives the default, so the aura is tried before it. A busy game
    // comes ahead of the target and keeps the cursor as it was.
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
    const char* lines[] = {"fail change cursor anim", "fail change cursor aura", "fail change cursor foreground_rect",
                           "fail change cursor hud"};
    CloseButtonView closeup;
    closeup.SetScenePointer(hall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Reset(c.before);
        Target(c.target, c.object);
        game->busy = c.busy;
        // Any object of the scene will do; what counts is that the hand is not empty.
        hud->hand.held = c.held ? hall->FindObject("thing") : nullptr;
        controller->aura = c.aura;
        controller->back = c.back;
        controller->hudHit = c.hudHit;
        Mouse(c.mouse);
        // The log is shared by all rows, so each line is judged by its growth during this one
        // choice. Lines a row does not name must not grow at all.
        std::vector<int> counts;
        for (const char* l : lines) counts.push_back(env.CountLog(l));
        const std::string wish = "try to change game cursor to " + std::to_string(c.target);
        const int wishes = env.CountLog(wish);
        // Only the close button's row passes the separate close-up view; the others use the view
        // on top, as in play.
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
    closeup.SetScenePointer(nullptr);

    // The wish to go somewhere is told only from a kind that is not one of
    // the ways already.
    for (int before : {kCursorLook, kCursorExitDown, kCursorExitUp, kCursorExitLeft, kCursorExitRight}) {
        SCOPED_TRACE(before);
        Reset(before);
        Target(4, "door_left");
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
    // This view shows the hall throughout while the main view changes scene. With the target fixed
    // as well, a different kind can come only from the main scene.
    ka::CSceneView top;
    top.SetSize(1920, 1080);
    top.SetScenePointer(hall);
    Target(4, "door_left");
    // The return to the hall in the last row shows that neighbours are read again on each change
    // and that the room's answer does not linger.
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
        Reset();
        controller->ChooseForView(&top);
        EXPECT_EQ(GetGameCursor(), c.kind);
    }
    main.SetScenePointer(hall);
    top.SetScenePointer(nullptr);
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
    s.boxScripts = MinigameBlock("b1", "probe");
    Start(s);
    // The demo set is in the folder before InitGameCursors runs; the picture name checked at the
    // end comes from it.
    game::test::UseDemoCursors(env.Folder());
    InitGameCursors();
    views->OpenScene(&Scene("box"));
    // The box row means nothing unless opening the close-up has really made its minigame active,
    // so the test stops here otherwise.
    ASSERT_TRUE(Minigames().IsActiveScene(&Scene("box")));
    ka::CScene& hall = Scene("hall");
    // The hall's own scripts are kept to be put back at the end: the replacement is a local object
    // and the scene must not go on pointing to it.
    ka::ISceneScripts* old = hall.GetScripts();
    game::test::TargetScripts target;
    target.kind = 5;
    hall.SetScripts(&target);
    vx::graphics::CCursorManager::Instance().OnMouseMove({500, 500});
    GameCursorController controller;
    // The controller asks this manager whether the target's scene has an active minigame, which is
    // all that separates the two rows.
    controller.SetMinigameManager(&Minigames());
    for (const char* scene : {"box", "room"}) {
        SCOPED_TRACE(scene);
        target.scene = &Scene(scene);
        // The view passed in shows the hall in both rows; the target names the scene that a click
        // would open.
        controller.ChooseForView(views->GetMainView());
        EXPECT_EQ(GetGameCursor(), std::string(scene) == "box" ? kCursorMinigame : kCursorLook);
        RefreshGameCursor(); // the frame's draw applies the decided kind
        EXPECT_EQ(vx::platform::GetPointerState().name, "active_lupa.ani") << "the custom set's picture of both";
    }
    hall.SetScripts(old);
    ShutdownGameCursors();
}

} // namespace
} // namespace game::minitest
