// The game's application on the real services (headless platform, null
// device, OpenAL Soft's null backend) and the demo data: the order of its
// start-up, the first profile, a failed engine start, the quit steps and the
// game's frame time.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "core/time/TimeSystem.h"
#include "game/app/GameApplication.h"
#include "game/play/FrameTime.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"
#include "scene/quest/QuestData.h"
#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using game::CGameApplication;
using game::CProfileManager;

// The game's frame time is the time system's, capped at 100 ms.
TEST(GameFrameTime, IsTheTimeSystemsDeltaAtMostAHundred)
{
    struct Case {
        int delta;
        int expected;
    };
    // The limit works on the upper side alone: -5 comes back as -5, 100 is the last value passed
    // through, and 101 and 5000 both give 100.
    const Case cases[] = {{-5, -5}, {99, 99}, {100, 100}, {101, 100}, {5000, 100}};
    double clock = 1000.0;
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    // The lambda reads the local clock by reference, so adding to clock is enough to move the time
    // that the next Update sees.
    time.SetClock([&] { return clock; });
    // This first Update takes 1000 ms as the starting point; without it the first case's delta
    // would not be measured from a known time.
    time.Update();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        clock += c.delta;
        time.Update();
        // The time system itself must report the uncapped step, 5000 for the last case. That shows
        // the cap is applied in GetFrameDeltaMs and not earlier.
        ASSERT_EQ(time.GetFrameDelta(), c.delta);
        EXPECT_EQ(game::GetFrameDeltaMs(), c.expected);
    }
}

// Writes down after each step of Init what the process holds by then.
class StepRecorder : public CGameApplication {
public:
    // Runs Shutdown while the object is still a StepRecorder, also when a failed ASSERT leaves the
    // test early. A test that has already called Shutdown itself makes this the second call.
    ~StepRecorder() override { Shutdown(); }

    std::vector<std::string> steps;

    // Hands the message straight to the window procedure instead of posting it, so its effects can
    // be checked as soon as Send returns.
    std::int32_t Send(std::uint32_t message)
    {
        vx::platform::WindowMessage m;
        m.window = GetSystemIntegration()->GetWindowHandle();
        m.message = message;
        return GetSystemIntegration()->WindowProc(m);
    }

protected:
    // Builds one line per step: the step's name, then a word for each fact that holds, in the
    // fixed order of the calls below. The expected strings depend on that order, as in "profiles
    // store fullscreen", so a new fact has to be added to them at the same place.
    void OnInitStep(InitStep step) override
    {
        std::string facts = StepName(step);
        const auto fact = [&](bool holds, const std::string& what) {
            if (holds) facts += " " + what;
        };
        // Null until the profiles step has created the manager, so the facts about profiles test
        // the pointer before they use it.
        const CProfileManager* store = CProfileManager::Instance();
        fact(store != nullptr, "store");
        // A width above zero stands for an existing window. Before that neither word is written,
        // whatever the full-screen flag says.
        fact(GetRenderer().GetWidth() > 0, GetRenderer().IsFullscreen() ? "fullscreen" : "windowed");
        fact(vx::graphics::CTextureDeclarationTable::Instance().GetData() != nullptr, "textures");
        fact(vx::graphics::CTextureManager::Instance().GetImageCount() > 0, "images");
        fact(vx::core::CFontManager::Instance().FindFont("text") != nullptr, "fonts");
        fact(vx::misc::anim::CParticleTable::Instance().GetCount() > 0 &&
                 vx::misc::anim::CClipTable::Instance().GetCount() > 0,
             "effects");
        // The text is built before fact looks at its condition, so it needs a null check of its
        // own besides the one in the condition.
        fact(store && store->GetProfileCount() > 0, "profiles:" + std::to_string(store ? store->GetProfileCount() : 0));
        fact(store && store->GetCurrentProfile(), "current");
        fact(ka::CQuestData::Instance().GetLevelCount() > 0, "quest");
        steps.push_back(facts);
    }
};

// The clip and particle tables are the process's and outlive a test.
class GameApplicationInit : public ::testing::Test {
protected:
    // A count left over from an earlier test would put "effects" on the lines of steps that come
    // before the tables are loaded.
    static void ReleaseTables()
    {
        vx::misc::anim::CParticleTable::Instance().Release();
        vx::misc::anim::CClipTable::Instance().Release();
    }
    void SetUp() override { ReleaseTables(); }
    void TearDown() override { ReleaseTables(); }
};

// Follows one whole run: the facts after each start-up step, the profile made when none is stored,
// a single frame, then a quit through the close box with the files and the log line it leaves.
TEST_F(GameApplicationInit, LoadsInTheStartUpOrderAndMakesTheFirstProfile)
{
    vx::test::FrameEnvironment env;
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    std::string saves;
    {
        // The inner scope destroys the application before env, whose folders it still uses while
        // shutting down.
        StepRecorder app;
        saves = vx::core::Utf16ToUtf8(app.GetUserFolder()) + "/saves";
        ASSERT_TRUE(app.Init());
        // The facts that hold from the particles step onwards; the later lines add only what is
        // new to them.
        const std::string all = " store fullscreen textures images fonts effects";
        const std::vector<std::string> expected = {
            "platform layer",
            "renderer",
            "frame pacing",
            "engine init",
            "thread pool",
            "gui files",
            // Applying the stored screen mode (none: full screen) makes the window.
            "profiles store fullscreen",
            "texture table store fullscreen textures",
            "font declarations store fullscreen textures",
            "sound declarations store fullscreen textures",
            "texture information store fullscreen textures images",
            "sound types store fullscreen textures images",
            "fonts store fullscreen textures images fonts",
            "particles and clips" + all,
            "default profile" + all + " profiles:1",
            "select profile" + all + " profiles:1 current",
            "registrations" + all + " profiles:1 current",
            "quest and scripts" + all + " profiles:1 current quest",
            "game cursors" + all + " profiles:1 current quest",
            "main menu" + all + " profiles:1 current quest",
        };
        // Comparing the whole list catches a missing, extra or reordered step as well as a fact
        // that appears too early or too late.
        EXPECT_EQ(app.steps, expected);

        CProfileManager& store = *CProfileManager::Instance();
        ASSERT_EQ(store.GetProfileCount(), 1);
        EXPECT_EQ(store.GetProfile(0)->GetName(), u"Player") << "string 11 of the demo";
        EXPECT_EQ(store.GetCurrentProfile(), store.GetProfile(0));
        EXPECT_FALSE(fs::exists(saves + "/settings.xml")) << "nothing is written before the quit";
        app.FrameUpdate();
        app.FrameRender();

        // The close box quits through the quit steps, up to the address of
        // "website.url" in the program folder.
        env.dir.WriteFile("program/website.url", "https://example.org/closed\n");
        // The quit step finds website.url through the process's current folder, so this has to
        // come before the close message.
        ASSERT_TRUE(vx::platform::SetCurrentFolder(env.dir.Utf8("program")));
        app.Send(vx::platform::WM_CLOSE);
        EXPECT_TRUE(app.GetSystemIntegration()->IsQuitRequested());
        // The uid is made during the run, so the expected file content and the profile's file name
        // are put together around it.
        const std::string uid = store.GetProfile(0)->GetUid();
        EXPECT_EQ(vx::test::ReadFileBytes(saves + "/settings.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" current_profile_uid=\"" +
                      uid + "\" />\n");
        EXPECT_TRUE(fs::exists(saves + "/" + uid + ".prf"));
        // The application is still alive here, so what the log holds back has to be written out
        // before the file is read.
        vx::core::CLog::Instance().Flush();
        const std::string log = vx::test::ReadFileBytes(vx::core::Utf16ToUtf8(app.GetUserFolder()) + "/log.vxlog");
        EXPECT_NE(log.find("[game][1]: website: https://example.org/closed (headless: not opened)"), std::string::npos)
            << log;
    }
}

TEST_F(GameApplicationInit, AFailedEngineStartStopsThereAndStillShutsDown)
{
    vx::test::FrameEnvironment env;
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    // Another copy of the game runs.
    vx::platform::CInstanceLock other;
    // The name must be the very one Init asks for; with any other, Init would get its lock and the
    // start would succeed.
    ASSERT_TRUE(other.Acquire("Lanterns of VellmoraMutexVX"));
    std::string user;
    {
        StepRecorder app;
        user = vx::core::Utf16ToUtf8(app.GetUserFolder());
        EXPECT_FALSE(app.Init());
        // A step is noted once it is done, so the engine start that fails leaves no line and the
        // list ends with the step before it.
        EXPECT_EQ(app.steps, (std::vector<std::string>{"platform layer", "renderer", "frame pacing"}));
        app.Shutdown();
        EXPECT_TRUE(app.IsShutDown());
    }
    // The start stopped before the profiles step, so there is no manager, and no saves folder was
    // made on disk.
    EXPECT_EQ(CProfileManager::Instance(), nullptr);
    EXPECT_FALSE(fs::exists(user + "/saves"));
}

TEST_F(GameApplicationInit, WithoutDataStartUpGoesOnAndSaysWhatIsMissing)
{
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    {
        StepRecorder app;
        ASSERT_TRUE(app.Init());
        // Count is the number of steps, so each one is reported even when the data it wanted is
        // missing.
        EXPECT_EQ(app.steps.size(), static_cast<std::size_t>(CGameApplication::InitStep::Count));
        for (int i = 0; i < 3; ++i) {
            app.FrameUpdate();
            app.FrameRender();
        }
        // No string table: the first profile is named by the not-found text, cut.
        ASSERT_EQ(CProfileManager::Instance()->GetProfileCount(), 1);
        // The name is string 11, as with the demo data. Its not-found text is cut after ten
        // characters, which leaves just the first digit of the 11.
        EXPECT_EQ(CProfileManager::Instance()->GetProfile(0)->GetName(), u"! string 1");
    }
    // Read after the application is gone, because the shutdown line is written while it is being
    // taken down.
    const std::string log = vx::test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    EXPECT_NE(log.find("Cannot read textures description \"properties/resources.xml\""), std::string::npos) << log;
    EXPECT_NE(log.find("shutdown complete..."), std::string::npos) << log;
}

// ---- Quitting ----

// A game window whose level, views and saved game are the test's.
class QuitWindow final : public game::CGameWindow {
public:
    struct Views final : game::CViewManager {
        std::vector<std::string>* calls = nullptr;
        // A null scene asks for every close-up to be closed, which is what the quit is expected to
        // do before it saves.
        void CloseCloseups(ka::CScene* scene) override { calls->push_back(scene ? "close one" : "close all"); }
    };
    struct Saves final : game::CSavedGame {
        std::vector<std::string>* calls = nullptr;
        std::string settings;
        // Returns true so that the quit goes on to Write; the pair of entries then shows the order
        // of the two calls.
        bool Build(const Game&, ka::CSaveWriter&) override
        {
            calls->push_back("save state");
            return true;
        }
        void Write(const ka::CSaveWriter&, vx::gui::CBaseWindow*) override
        {
            // The settings file appears when the profiles are saved. If it already exists at this
            // moment, the order was wrong, and the different text makes the comparison of calls
            // fail.
            calls->push_back(fs::exists(settings) ? "write save after the profiles" : "write save");
        }
    };

    QuitWindow(std::vector<std::string>& calls, bool withLevel, const std::string& settingsFile)
        : CGameWindow(MakeParts(calls, settingsFile))
    {
        // The level takes the window as its argument, so it is set here, once the base class has
        // been built.
        if (withLevel) SetLevel(std::make_unique<ka::CQuestLevel>(this));
    }

private:
    // Static because it runs before the base class exists. The parts keep a plain pointer to
    // calls, so that vector has to outlive the window.
    static Parts MakeParts(std::vector<std::string>& calls, const std::string& settingsFile)
    {
        Parts parts;
        auto views = std::make_unique<Views>();
        views->calls = &calls;
        auto saves = std::make_unique<Saves>();
        saves->calls = &calls;
        saves->settings = settingsFile;
        parts.Views = std::move(views);
        parts.SavedGame = std::move(saves);
        return parts;
    }
};

// A level busy with a chain writes the last image: the study board's and the
// minigame manager's tests leave during a finish effect on real scripts.
TEST(GameApplicationQuit, SavesTheGameOutsideTheCloseupsThenTheProfiles)
{
    enum Window { kNone, kIdle, kNoLevel };
    struct Case {
        const char* why;
        Window window;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no game window", kNone, {}},
        {"a level is saved outside every close-up", kIdle, {"close all", "save state", "write save"}},
        {"a level already gone is not touched", kNoLevel, {}},
    };
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    // Init is not called in this test, so the headless backend is chosen by hand before the
    // application is made.
    vx::platform::ForceBackend(vx::platform::Backend::Headless);
    CGameApplication app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new folder for each case, so that a settings file written by an earlier one cannot
        // satisfy the check below.
        vx::test::TempDir folder;
        const std::string settings = folder.Utf8("saves/settings.xml");
        CProfileManager::Create(folder.Wide("saves"));
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"quitter"));
        std::vector<std::string> calls;
        boost::intrusive_ptr<QuitWindow> window;
        // Creating the window makes it the current game window, which the next line confirms. In
        // the first case both sides are null, which also shows that nothing was left behind.
        if (c.window != kNone) window = new QuitWindow(calls, c.window != kNoLevel, settings);
        ASSERT_EQ(game::CGameWindow::Instance(), window.get());

        app.OnQuit();
        EXPECT_EQ(calls, c.calls);
        EXPECT_TRUE(fs::exists(settings)) << "the profiles are saved in every case";
        // Drops the last reference, so that the next case starts without a game window; the
        // profile manager is taken down after it for the same reason.
        window.reset();
        EXPECT_EQ(game::CGameWindow::Instance(), nullptr);
        CProfileManager::Shutdown();
    }
}

TEST(GameApplicationQuit, OpensTheAddressOfWebsiteUrlInTheProgramFolder)
{
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    vx::platform::ForceBackend(vx::platform::Backend::Headless);
    // The empty line and the leading spaces are skipped and the address ends at the next space, so
    // "more" must not reach the log.
    env.dir.WriteFile("program/website.url", "\n  https://example.org/vellmora more\n");
    ASSERT_TRUE(vx::platform::SetCurrentFolder(env.dir.Utf8("program")));
    const std::string logPath = env.UserFolder("Acme", "Garden") + "/log.vxlog";
    {
        // No Init, game window or profile is set up here: the address is handled by OnQuit alone.
        // The scope ends the application before its log is read.
        CGameApplication app;
        app.OnQuit();
    }
    const std::string log = vx::test::ReadLogFile(logPath);
    EXPECT_NE(log.find("[game][1]: website: https://example.org/vellmora (headless: not opened)"), std::string::npos)
        << log;
}

} // namespace
