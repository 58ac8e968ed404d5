#pragma once
// The game's cursors on the headless backend, which records the cursor set:
// the demo's cursor files in the current folder, a window on a hall whose
// cursor target the test sets, and a controller whose HUD answers it sets.
#include "core/log/Log.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/GameCursorController.h"
#include "game/play/profiles/ProfileManager.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/Cursors.h"
#include "platform/FileSystem.h"
#include "scene/SceneScripts.h"
#include "tests/game/play/window/window_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace game::test {

// The demo's cursor files into the folder, which becomes the current one.
inline void UseDemoCursors(const vx::test::TempDir& folder)
{
    for (const char* file :
         {"IDI_APPCURSOR.cur", "IDI_ACTIVE.cur", "down_arrow.cur", "active_six.ani", "active_hand.ani",
          "active_lupa.ani", "blocked.ani", "bottom.ani", "top.ani", "away_left.ani", "away_right.ani"})
        std::filesystem::copy_file(std::filesystem::path(VX_DEMO_DIR) / file, folder.Path() / file,
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(vx::platform::SetCurrentFolder(folder.Utf8()));
}

// The scene's cursor target as the test sets it.
struct TargetScripts final : ka::ISceneScripts {
    std::int32_t kind = 0;
    ka::CSceneObject* object = nullptr;
    ka::CScene* scene = nullptr;
    std::vector<ka::CSceneObject*> exits;
    std::int32_t GetCursorTarget(ka::CSceneObject*& out) const override
    {
        out = object;
        return kind;
    }
    ka::CScene* GetCursorTargetScene() const override { return scene; }
    std::int32_t GetExitObjects(ka::CSceneObject** out, std::int32_t max) override
    {
        std::int32_t n = 0;
        for (; n < max && n < static_cast<std::int32_t>(exits.size()); ++n) out[n] = exits[static_cast<std::size_t>(n)];
        return n;
    }
};

// The HUD's answers for the pointer, as the test sets them.
class TestCursors final : public GameCursorController {
public:
    int aura = 0;
    bool back = false, hudHit = false;

protected:
    int GetAura() const override { return aura; }
    bool IsBackUnderPointer() const override { return back; }
    bool IsHudHit(const vx::misc::IntVector&) const override { return hudHit; }
};

class CursorWindow final : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    bool busy = false;
    bool IsLevelBusy() const override { return busy || CGameWindow::IsLevelBusy(); }
};

// A close-up whose close button is everywhere.
class CloseButtonView final : public CMinisceneView {
public:
    bool IsCloseButtonHit(int, int) const override { return true; }
};

// Scene "hall": the exits named in arrows.xml, "door_other", "back_area"
// and two things, one hinted "aura".
inline std::string CursorQuest()
{
    std::string objects;
    int i = 0;
    for (const char* name : {"door_left", "door_right", "door_top", "door_bottom", "door_hog", "door_other",
                             "back_area", "thing", "glow"}) {
        const int c = 100 + 100 * i++;
        const std::string hint = std::string(name) == "glow" ? "aura" : "";
        const auto pt = [](int x, int y) {
            return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
        };
        objects += std::string("<area id=\"") + name + "\" guid=\"o" + std::to_string(i) + "\" hint=\"" + hint +
                   "\" offset=\"0 0\" size=\"0 0\">" + pt(c - 10, c - 10) + pt(c + 10, c - 10) + pt(c + 10, c + 10) +
                   pt(c - 10, c + 10) + "</area>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"one\">"
           "<scene id=\"hall\" guid=\"1\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>"
           "<scene id=\"room\" guid=\"2\" flags=\"0\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>"
           "</level></Structure><scene_content guid=\"1\"><objects>" +
           objects + "</objects></scene_content></quest>\n";
}

class GameCursorsTest : public GameWindowTest {
public:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        UseDemoCursors(env.Folder());
        env.WriteFile(CGameWindow::kArrowsFile,
                      "<?xml version=\"1.0\"?>\n<arrows><scene id=\"hall\" back=\"room\" left=\"door_left\" "
                      "right=\"door_right\" top=\"door_top\" bottom=\"door_bottom\" hog=\"door_hog\"/></arrows>\n");
        InitGameCursors();
    }
    void TearDown() override
    {
        if (hall) hall->SetScripts(oldScripts);
        game.reset();
        GameWindowTest::TearDown();
        ShutdownGameCursors();
    }

    // The window on the hall, whose cursor target the test sets.
    void StartHall()
    {
        LoadQuest(CursorQuest());
        CGameWindow::Parts parts;
        parts.Views = std::unique_ptr<RecViews>(views = new RecViews(trace));
        parts.Hud = std::unique_ptr<RecHud>(hud = new RecHud(trace));
        parts.Cursors = std::unique_ptr<TestCursors>(controller = new TestCursors);
        game = new CursorWindow(std::move(parts));
        ASSERT_TRUE(game->Init(nullptr));
        hall = game->GetLevel()->FindScene("hall");
        ASSERT_NE(hall, nullptr);
        oldScripts = hall->GetScripts();
        hall->SetScripts(&target);
        for (const char* exit : {"door_left", "door_right", "door_top", "door_bottom", "back_area"})
            target.exits.push_back(hall->FindObject(exit));
        Mouse({960, 540});
    }
    void UseProfile()
    {
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"cursors"));
    }
    static void Mouse(vx::misc::IntVector at) { vx::graphics::CCursorManager::Instance().OnMouseMove(at); }
    void Target(std::int32_t kind, const char* object = nullptr)
    {
        target.kind = kind;
        target.object = object ? hall->FindObject(object) : nullptr;
        if (object) {
            ASSERT_NE(target.object, nullptr) << object;
        }
    }
    // The cursor free and at `kind`.
    static void Reset(int kind = kCursorDefault)
    {
        UnlockGameCursor();
        SetGameCursor(kind);
    }
    // What the pointer shows once the frame's draw applied the decided kind.
    static std::string Shown()
    {
        RefreshGameCursor();
        return vx::platform::GetPointerState().name;
    }
    std::size_t ArrowCount() const { return game->GetEdgeArrows().size(); }

    TargetScripts target;
    ka::ISceneScripts* oldScripts = nullptr;
    ka::CScene* hall = nullptr;
    TestCursors* controller = nullptr;
    boost::intrusive_ptr<CursorWindow> game;
};

} // namespace game::test
