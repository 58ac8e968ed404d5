// The demo's close-ups of every frame size and its hint button, from
// game.pack in the real game window: each listed size is framed by its own
// picture, the unlisted 900 by 900 and 640 by 480 ones by "screens_closeup"
// over their views grown by that picture's own border, and every one has the three close button pictures;
// the hint button has its pictures and clips, marks a target in the hall and
// refuses a second press for 2.6 s + 30 s; the panel lies below every frame;
// the skip's badge covers its plate; every thing the inventory takes is named
// by its own label.
#include "anim/ClipTable.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/Scene.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DemoCloseups : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"player"));
        store.SetDifficulty(1);
        // Asked about tutorials before: the new game's question would hold the clicks.
        store.SetTutorialMode(2);
        window = new game::CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        Frames(3);
    }
    void TearDown() override
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        vx::misc::anim::CClipTable::Instance().Release();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(16);
            window->Update();
        }
    }
    static std::string Name(const vx::graphics::CTexture* texture)
    {
        const char* name = texture ? vx::graphics::CTextureManager::GetTextureName(texture) : nullptr;
        return name ? name : "none";
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<game::CGameWindow> window;
};

TEST_F(DemoCloseups, EverySizeShowsItsFrameAndCloseButton)
{
    const struct {
        const char* scene;
        const char* picture;
        vx::misc::IntRect frame;
    } cases[] = {
        {"closeup_1200x900", "screens_closeup", {312, 15, 1296, 970}},
        {"closeup_800x600", "screens_closeup_800x600", {512, 165, 896, 670}},
        {"closeup_800x800", "screens_closeup_800x800", {512, 65, 896, 870}},
        {"closeup_900x900", "screens_closeup", {462, 15, 996, 970}},
        {"closeup_640x480", "screens_closeup", {592, 225, 736, 550}},
    };
    game::CViewManager& views = window->GetViewManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        views.CloseCloseups(nullptr);
        ASSERT_TRUE(views.OpenSceneByName(c.scene));
        Frames(30);
        ASSERT_EQ(views.GetCloseupCount(), 1);
        const game::CMinisceneView& view = *views.GetCloseup(0);
        EXPECT_STREQ(view.GetScene()->GetName().CStr(), c.scene);
        EXPECT_EQ(Name(view.GetFrameTexture()), c.picture);
        EXPECT_EQ(view.GetFrameRect(), c.frame);
        EXPECT_EQ(Name(view.GetCloseTexture()), "windows_miniframe_button_closed_normal");
        EXPECT_EQ(view.GetCloseRect().Width, 56) << "the button's picture is 56 by 56";
        EXPECT_EQ(view.GetCloseRect().Height, 48);
        // A click in the middle stays in the close-up.
        const vx::misc::IntRect& r = view.GetViewRect();
        window->OnMouseDown({r.X + r.Width / 2, r.Y + r.Height / 2}, 0, 0, false);
        Frames(30);
        EXPECT_EQ(views.GetCloseupCount(), 1);
    }
}

// Nothing of the bottom panel lies on a close-up or its frame, lit or dark:
// its cells start below the frame, and a press on the frame's lowest row
// stays the close-up's instead of going to the panel's pictures.
TEST_F(DemoCloseups, ThePanelLiesBelowEveryCloseupsFrame)
{
    game::CViewManager& views = window->GetViewManager();
    game::CHud& hud = window->GetHud();
    for (const char* scene :
         {"closeup_1200x900", "closeup_800x600", "closeup_800x800", "closeup_900x900", "closeup_640x480"}) {
        SCOPED_TRACE(scene);
        views.CloseCloseups(nullptr);
        ASSERT_TRUE(views.OpenSceneByName(scene));
        for (bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "lit");
            // The rock's run is 1000 ms; the light comes on again 1200 ms after.
            if (dark) hud.GetPanel().ResetLight();
            Frames(70);
            ASSERT_EQ(hud.GetPanel().GetLightState(), dark ? game::CHudPanel::kDark : game::CHudPanel::kLit);
            const vx::misc::IntRect& frame = views.GetCloseup(0)->GetFrameRect();
            const int bottom = frame.Y + frame.Height;
            EXPECT_GE(hud.GetInventory().GetOrigin().Y, bottom);
            int hits = 0;
            for (int x = frame.X; x < frame.X + frame.Width; x += 8) hits += hud.GetPanel().IsHit({x, bottom - 1});
            EXPECT_EQ(hits, 0);
        }
    }
}

// The hint and skip buttons share their pictures, and a recharging skip's
// plate is drained from the start of every puzzle: the skip's badge lies on
// the plate, over the button, so it always shows what it is; the hint's lies
// beside its lantern.
TEST_F(DemoCloseups, TheSkipsBadgeCoversItsPlate)
{
    game::CHud& hud = window->GetHud();
    const vx::misc::FloatVector plate(game::CHintButton::kX + 70.0f, game::CHintButton::kY + 50.0f);
    const struct {
        const char* which;
        game::CHintButton& button;
        bool onPlate;
    } cases[] = {{"skip", hud.GetSkipButton(), true}, {"hint", hud.GetHintButton(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        int objects = 0, covering = 0;
        for (auto object = c.button.GetPanelClip().GetObjects(); !object.IsAtEnd(); object.Next()) {
            ++objects;
            covering += object->HitTest(plate);
        }
        EXPECT_EQ(objects, 1);
        EXPECT_EQ(covering > 0, c.onPlate);
    }
}

// An item without a label of its own would be named "Player" in the strip.
TEST_F(DemoCloseups, EveryThingTheInventoryTakesHasItsOwnLabel)
{
    const struct {
        const char* object;
        std::int32_t label;
    } items[] = {{"lantern", 64}, {"porch_key", 63}, {"hog_key", 63}, {"hog_ribbon", 65}};
    for (const auto& item : items)
        EXPECT_EQ(window->GetHud().GetQuestItemLabel(item.object), item.label) << item.object;
}

TEST_F(DemoCloseups, TheHintMarksATargetInTheHallAndRechargesFor32AndAHalfSeconds)
{
    game::CHintButton& hint = window->GetHud().GetHintButton();
    EXPECT_EQ(env.CountLog("Can't load clip"), 0) << "the hint's clips are in the demo";
    EXPECT_TRUE(hint.Contains({game::CHintButton::kX + 70, game::CHintButton::kY + 50})) << "its pictures";
    hint.OnPressed();
    ASSERT_EQ(hint.GetState(), game::CHintButton::kActivating);
    ASSERT_NE(hint.GetMarkedObject(0), nullptr);
    int ms = 0;
    while (ms < 40000) {
        Frames(1);
        ms += 16;
        if (hint.GetState() == game::CHintButton::kReady) break;
        hint.OnPressed();
    }
    EXPECT_EQ(ms, 32608) << "2.6 s and 30 s in frames of 16 ms; every press before is refused";
}

} // namespace
