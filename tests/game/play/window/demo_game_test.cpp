// The real game window with its standard parts over the demo quest from the
// demo's game.pack: the first level starts at its start scene, the demo's own
// chain completes it through a test "complete_level" command, the second
// level starts at its start scene, and completing it ends the game; F1 draws
// the developer overlay's markers over the start scene and hides them again.
#include "core/pack/PackFileSystem.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/Command.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What the game's "complete_level" does: the window the scripts were built for
// goes on to the next level.
class CompleteLevel final : public ka::scripts::CCommandBase {
public:
    CompleteLevel(const ka::scripts::CommandNode&, ka::CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        static_cast<game::CGameWindow*>(owner)->RequestLevelComplete();
        Finish();
    }
    void Update() override {}
};

std::string MainScene(game::CGameWindow& window)
{
    const ka::CScene* scene = window.GetViewManager().GetMainView()->GetScene();
    return scene ? scene->GetName().CStr() : "none";
}

void Frames(vx::test::EngineEnvironment& env, game::CGameWindow& window, int n)
{
    for (int i = 0; i < n; ++i) {
        env.Step(16);
        window.Update();
        env.BeginFrame();
        window.Draw(env.Renderer());
    }
}

TEST(DemoGame, TheWindowPlaysTheDemoQuestThroughBothLevelsToTheEnd)
{
    vx::test::EngineEnvironment env;
    env.StartAudio("");
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    ka::CCommandRegistry::Instance().Register("complete_level",
                                              [](const ka::scripts::CommandNode& node, ka::CScene* scene,
                                                 void* owner) -> std::unique_ptr<ka::scripts::CCommandBase> {
                                                  return std::make_unique<CompleteLevel>(node, scene, owner);
                                              });
    int menus = 0;
    bool credits = false;
    game::SetMainMenuMaker([&](bool, bool showCredits) {
        ++menus;
        credits = showCredits;
        return vx::gui::WindowPtr(new vx::gui::CBaseWindow("menu"));
    });
    {
        const boost::intrusive_ptr<game::CGameWindow> window(new game::CGameWindow);
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        ASSERT_EQ(std::string(window->GetLevel()->GetName().CStr()), "demo_level");
        EXPECT_EQ(MainScene(*window), "hall");
        Frames(env, *window, 3);

        // The demo's chain: take the lantern in the hall, hang it in the
        // close-up (which the stand-in views do not open: the click goes to
        // the close-up's scene directly, with the lantern in hand).
        ka::CQuestLevel& first = *window->GetLevel();
        ka::CScene& hall = *first.FindScene("hall");
        ASSERT_TRUE(static_cast<ka::CSceneScripts*>(hall.GetScripts())
                        ->DispatchClick(*hall.FindObject("lantern"), ka::KeyString()));
        Frames(env, *window, 60);
        ka::CScene& closeup = *first.FindScene("lantern_closeup");
        ASSERT_TRUE(static_cast<ka::CSceneScripts*>(closeup.GetScripts())
                        ->DispatchClick(*closeup.FindObject("hook"), ka::KeyString("hall/lantern")));
        // The remark and the film before the level ends.
        for (int i = 0;
             i < 1500 && window->GetLevel() && std::string(window->GetLevel()->GetName().CStr()) == "demo_level"; ++i)
            Frames(env, *window, 1);
        ASSERT_NE(window->GetLevel(), nullptr);
        EXPECT_EQ(std::string(window->GetLevel()->GetName().CStr()), "demo_manor");
        EXPECT_EQ(MainScene(*window), "gallery");
        EXPECT_FALSE(window->IsLevelCompletePending());

        // The demo's second level has no chain that completes it: the test
        // completes it as the command would.
        Frames(env, *window, 10);
        window->RequestLevelComplete();
        Frames(env, *window, 2);
        EXPECT_EQ(window->GetLevel(), nullptr);
        EXPECT_TRUE(window->IsGameFinished());
        EXPECT_EQ(menus, 1);
        EXPECT_TRUE(credits) << "the end of the game opens the credits";
    }
    game::SetMainMenuMaker({});
    game::CMusicPlayer::Destroy();
}

// The untextured 24 by 24 squares of one frame in the colour given: the
// developer overlay's markers (white while their block can run).
int MarkerSquares(vx::test::EngineEnvironment& env, game::CGameWindow& window, std::uint32_t colour)
{
    env.BeginFrame();
    window.Draw(env.Renderer());
    const std::vector<vx::graphics::RenderVertex> vertices = env.Vertices();
    int squares = 0;
    // Outlines are line lists, so a fill's six vertices may start anywhere.
    for (std::size_t i = 0; i + 6 <= vertices.size(); ++i) {
        float minX = vertices[i].X, maxX = minX, minY = vertices[i].Y, maxY = minY;
        bool same = true;
        for (std::size_t k = i; k < i + 6; ++k) {
            same = same && vertices[k].Diffuse == colour && vertices[k].U == 0.0f && vertices[k].V == 0.0f;
            minX = std::min(minX, vertices[k].X), maxX = std::max(maxX, vertices[k].X);
            minY = std::min(minY, vertices[k].Y), maxY = std::max(maxY, vertices[k].Y);
        }
        // The back buffer's half-pixel shift widens a 24-unit square to 25.
        if (same && maxX - minX > 23.0f && maxX - minX < 26.0f && maxY - minY > 23.0f && maxY - minY < 26.0f) {
            ++squares;
            i += 5;
        }
    }
    return squares;
}

// The real window started on the demo's game.pack, three frames in.
class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        window.reset(new game::CGameWindow);
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        Frames(env, *window, 3);
    }
    void TearDown() override
    {
        window.reset();
        game::CMusicPlayer::Destroy();
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<game::CGameWindow> window;
};

TEST_F(DemoWindowTest, F1DrawsTheOverlayMarkersOfTheStartScene)
{
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    EXPECT_EQ(MarkerSquares(env, *window, kWhite), 0) << "no markers before F1";
    ASSERT_TRUE(window->OnKeyDown(game::CGameWindow::kKeyDeveloperOverlay, 0, 0, false));
    // The hall's blocks that can run: the lantern, the door, the exit, the
    // way into the hidden-object room, the way to the puzzle hall, the
    // notice board, the diary's shelf and the portrait's film.
    EXPECT_EQ(MarkerSquares(env, *window, kWhite), 9);
    ASSERT_TRUE(window->OnKeyDown(game::CGameWindow::kKeyDeveloperOverlay, 0, 0, false));
    EXPECT_EQ(MarkerSquares(env, *window, kWhite), 0) << "F1 again hides them";
}

// The next level starts while the first one still has a close-up open and a
// main-scene switch running: the views let go of the old level before it is
// deleted, so nothing reads its scenes afterwards (AddressSanitizer watches).
TEST_F(DemoWindowTest, TheNextLevelStartsWhileACloseupIsOpenAndASwitchRuns)
{
    game::CViewManager& views = window->GetViewManager();
    ASSERT_TRUE(views.OpenSceneByName("lantern_closeup"));
    Frames(env, *window, 2);
    ASSERT_EQ(views.GetCloseupCount(), 1);
    ASSERT_TRUE(views.OpenSceneByName("porch"));
    Frames(env, *window, 2);
    ASSERT_TRUE(views.HasViewSwitcher()) << "the switch to the porch runs";

    window->RequestLevelComplete();
    Frames(env, *window, 30);
    ASSERT_NE(window->GetLevel(), nullptr);
    EXPECT_EQ(std::string(window->GetLevel()->GetName().CStr()), "demo_manor");
    EXPECT_EQ(MainScene(*window), "gallery");
    EXPECT_EQ(views.GetCloseupCount(), 0);
    EXPECT_FALSE(views.HasViewSwitcher());
}

} // namespace
