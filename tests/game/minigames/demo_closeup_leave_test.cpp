// The puzzle hall's close-ups whose puzzles take every press (the cake and
// the suns), from game.pack in the real game window: the close button, a
// press beside the frame and Esc still lead out, the diary opened over one
// closes first, and a decoration in the hand stays in the cake's close-up
// however it is left.
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Minigame.h"
#include "scene/QuestLevel.h"
#include "tests/game/minigames/demo_hall_fixture.h"
#include "tools/demogen/CakeWiresPictures.h"

#include <gtest/gtest.h>

namespace {

using vx::misc::IntVector;
namespace cake = demogen::cake;

constexpr IntVector kHallDoor{1830, 575};
constexpr IntVector kCakeDoor{1240, 580};
constexpr IntVector kBesideTheFrame{100, 500};
constexpr int kEscape = 10014;

using DemoCloseupLeave = game::demotest::DemoHallTest;

TEST_F(DemoCloseupLeave, ThePuzzlesThatTakeEveryPressLetThePlayerOutEveryWay)
{
    Click(kHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const struct {
        IntVector door;
        const char* scene;
    } closeups[] = {{kCakeDoor, "01_Cake"}, {{680, 580}, "19_Dragon"}};
    enum class Way { CloseButton, Beside, Escape };
    for (const auto& closeup : closeups) {
        for (Way way : {Way::CloseButton, Way::Beside, Way::Escape}) {
            SCOPED_TRACE(std::string(closeup.scene) + " way " + std::to_string(static_cast<int>(way)));
            ASSERT_TRUE(OpenCloseup(closeup.door, closeup.scene));
            const vx::misc::IntRect& button = Closeup()->GetCloseRect();
            switch (way) {
            case Way::CloseButton: Click({button.X + button.Width / 2, button.Y + button.Height / 2}); break;
            case Way::Beside: Click(kBesideTheFrame); break;
            case Way::Escape: EXPECT_TRUE(window->OnKeyDown(kEscape, 0, 0, false)); break;
            }
            Frames(60);
            EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
        }
    }
}

// The diary opened over a close-up lies on top: Esc closes the diary first,
// as a press outside it does, and only the next Esc leaves the close-up.
TEST_F(DemoCloseupLeave, WithTheDiaryOpenEscClosesTheDiaryFirst)
{
    Click(kHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    const IntVector book{game::CBookButton::kX + game::CBookButton::kWidth / 2,
                         game::CBookButton::kY + game::CBookButton::kHeight / 2};
    const game::CHud& hud = window->GetHud();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "a press outside the diary");
        ASSERT_TRUE(OpenCloseup(kCakeDoor, "01_Cake"));
        Click(book);
        Frames(60);
        ASSERT_EQ(hud.GetMode(), game::CHud::kDiaryMode);
        if (escape)
            EXPECT_TRUE(window->OnKeyDown(kEscape, 0, 0, false));
        else
            Click({5, 5});
        Frames(60);
        EXPECT_NE(hud.GetMode(), game::CHud::kDiaryMode) << "the diary is closed";
        EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 1) << "the close-up under it stays";
        EXPECT_TRUE(window->OnKeyDown(kEscape, 0, 0, false));
        Frames(60);
        EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    }
}

TEST_F(DemoCloseupLeave, AHeldDecorationStaysInTheCakesCloseup)
{
    Click(kHallDoor);
    ASSERT_TRUE(ReachScene("puzzle_hall"));
    game::CHand& hand = window->GetHud().GetHand();
    const auto pick = [&]() -> ka::CSceneObject* {
        if (!OpenCloseup(kCakeDoor, "01_Cake")) return nullptr;
        Click(At(cake::DecorationSpot(0).x, cake::DecorationSpot(0).y));
        return hand.GetHeldObject();
    };
    ka::CSceneObject* decoration = pick();
    ASSERT_NE(decoration, nullptr);
    ASSERT_TRUE(decoration->HasFlag(ka::kObjectHidden));
    Click(kBesideTheFrame);
    Frames(60);
    ASSERT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    EXPECT_TRUE(hand.IsEmpty());
    EXPECT_FALSE(decoration->HasFlag(ka::kObjectHidden)) << "back in its place";

    // Out through the menu: the saved game has it in its place, not in the hand.
    ASSERT_EQ(pick(), decoration);
    const std::string path = decoration->GetPath().CStr();
    window->ReturnToMainMenu(false, false);
    window.reset();
    game::CMusicPlayer::Destroy();
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner(new vx::gui::CBaseWindow("menu"));
    window = new game::CGameWindow;
    ASSERT_TRUE(window->Init(owner.get()));
    Frames(30);
    EXPECT_EQ(MainScene(), "puzzle_hall");
    EXPECT_TRUE(window->GetHud().GetHand().IsEmpty());
    ka::CSceneObject* loaded = window->GetLevel()->FindObjectByPath(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->HasFlag(ka::kObjectHidden));
}

} // namespace
