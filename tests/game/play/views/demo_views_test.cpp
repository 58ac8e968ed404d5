// The views on the demo data from game.pack, in the real game window with its
// standard parts: the hall's arch (an exit of 960 by 300) changes the main
// scene through the zoom and the black dip, the door opens the lantern
// close-up and a click outside closes it again, and the hall's glint hinted
// "hog_effect" is drawn for a normal player but not for a hard one. The
// game's own "open_scene" command comes with the game's commands; a test
// command opens the scene the block names through the window's views.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/pack/PackFileSystem.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/Command.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using game::CGameWindow;

class DemoViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
    }
    void TearDown() override
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        vx::misc::anim::CClipTable::Instance().Release();
    }
    void Play(int difficulty)
    {
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"player"));
        store.SetDifficulty(difficulty);
        // Asked about tutorials before: the new game's question would hold the clicks.
        store.SetTutorialMode(2);
        window = new CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        Frames(3);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(16);
            window->Update();
        }
    }
    void Draw()
    {
        env.BeginFrame();
        window->Draw(env.Renderer());
    }
    bool Click(int x, int y)
    {
        window->OnMouseDown({x, y}, 0, 0, false);
        return true;
    }
    game::CViewManager& Views() { return window->GetViewManager(); }
    std::string MainScene() { return Views().GetMainView()->GetScene()->GetName().CStr(); }
    // The alpha of the black over the whole frame drawn last, -1 without one.
    int DipAlpha()
    {
        Draw();
        const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
        for (std::size_t i = v.size(); i >= 6; i -= 6) {
            bool whole = true;
            for (std::size_t k = i - 6; k < i; ++k)
                whole = whole && (v[k].Diffuse & 0xFFFFFFu) == 0 && (v[k].X < 1.0f || v[k].X > 1919.0f);
            if (whole) return static_cast<int>(v[i - 1].Diffuse >> 24);
        }
        return -1;
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<CGameWindow> window;
};

TEST_F(DemoViews, TheArchLeadsToThePorchThroughTheDip)
{
    Play(1);
    ASSERT_EQ(MainScene(), "hall");
    EXPECT_EQ(DipAlpha(), -1);
    Click(960, 150);
    Frames(1);
    ASSERT_NE(game::CViewSwitcher::GetCurrent(), nullptr) << "the exit's block opened the porch";
    EXPECT_FLOAT_EQ(game::CViewSwitcher::GetCurrent()->GetTargetScale(), 1.5f);
    // The snapshots at 0.2 s and 0.5 s: the frame is dark, dipping in and out.
    Frames(12);
    EXPECT_NEAR(DipAlpha(), 0.6 * 255, 15);
    EXPECT_EQ(MainScene(), "hall");
    Frames(19);
    EXPECT_NEAR(DipAlpha(), 0.55 * 255, 20);
    EXPECT_EQ(MainScene(), "porch");
    Frames(20);
    EXPECT_EQ(game::CViewSwitcher::GetCurrent(), nullptr);
    EXPECT_EQ(DipAlpha(), -1);
    EXPECT_EQ(MainScene(), "porch");

    // Back through the porch's area exit of 200 by 800.
    Click(200, 540);
    Frames(1);
    ASSERT_NE(game::CViewSwitcher::GetCurrent(), nullptr);
    EXPECT_FLOAT_EQ(game::CViewSwitcher::GetCurrent()->GetTargetScale(), 1.35f);
    Frames(50);
    EXPECT_EQ(MainScene(), "hall");
}

TEST_F(DemoViews, TheDoorOpensTheCloseupAndAClickOutsideClosesIt)
{
    Play(1);
    Click(1600, 600);
    Frames(30);
    ASSERT_EQ(Views().GetCloseupCount(), 1);
    EXPECT_STREQ(Views().GetTopView()->GetScene()->GetName().CStr(), "lantern_closeup");
    EXPECT_EQ(Views().GetCloseup(0)->GetViewRect().X, 560);
    Click(40, 40);
    Frames(30);
    EXPECT_EQ(Views().GetCloseupCount(), 0);
    EXPECT_EQ(Views().GetTopView(), Views().GetMainView());
}

TEST_F(DemoViews, TheHogEffectGlintIsDrawnForANormalPlayerOnly)
{
    for (int difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        window.reset();
        game::CProfileManager::Shutdown();
        Play(difficulty);
        ka::CSceneObject* wisp = window->GetLevel()->FindScene("hall")->FindObject("wisp");
        ASSERT_NE(wisp, nullptr);
        EXPECT_EQ(wisp->HasFlag(ka::kObjectHidden), difficulty == 2);
        // Its pictures lie around (300, 450); nothing else of the hall's top is there.
        Draw();
        int inside = 0;
        const void* glint =
            vx::graphics::CTextureManager::Instance().GetTexture("item_lantern")->GetSurface()->GetD3DTexture();
        for (const auto& draw : env.Draws()) {
            if (draw.textures[0] != glint) continue;
            const auto* v = reinterpret_cast<const vx::graphics::RenderVertex*>(draw.vertices.data());
            for (std::size_t i = 0; i < draw.vertices.size() / sizeof(*v); ++i)
                if (v[i].X > 200 && v[i].X < 400 && v[i].Y > 350 && v[i].Y < 550) ++inside;
        }
        if (difficulty == 2) {
            EXPECT_EQ(inside, 0);
        } else {
            EXPECT_GT(inside, 0);
        }
    }
}

} // namespace
