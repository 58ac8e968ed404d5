// The application frame: construction from game.xml, Init and Shutdown, the
// order of a frame, activation and media pausing, and screen modes.
#include "gui/WidgetFactory.h"
#include "sound/AudioManager.h"
#include "tests/frame/FrameTestSupport.h"

#include "core/log/Log.h"
#include "core/pack/PackWriter.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "core/time/FrameTimer.h"
#include "frame/InputReplay.h"
#include "graphics/D3DDevice.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/texture/TextureManager.h"
#include "platform/Platform.h"
#include "platform/WindowTesting.h"
#include "platform/d3d/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

namespace {

using namespace vx;
using core::CApplication;
using test::FrameEnvironment;
using test::TestApplication;
namespace p = vx::platform;
namespace d3d = vx::platform::d3d;

// Tests the application frame from the outside, through getters, recorded hooks, the log file, the
// window's call log and the counters of the null device. A test fills a private program folder,
// sets up the pack on it and then makes the application, in that order, because construction
// already takes its settings from game.xml. Tests that need a window and a device go on with Init
// and then SetScreenMode. Messages are either sent straight to the window procedure or queued and
// dispatched with Pump.
d3d::NullDevice* Null() { return d3d::NullBackend::Instance().Device(); }

std::string U8(const std::u16string& s) { return core::Utf16ToUtf8(s); }

// ---- Construction ----

struct TitleCase {
    // Written into the settings element as it stands, so the quotes and the spaces between
    // attributes belong to the string.
    const char* attributes;
    const char* title;
};

// googletest finds this overload by argument-dependent lookup and prints the parameter with it;
// otherwise it would dump the struct's bytes, which are just two pointers.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.title; }

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, ComesFromProductAndVersion)
{
    FrameEnvironment env;
    env.WriteGameXml(GetParam().attributes);
    env.UsePack();
    TestApplication app;
    EXPECT_EQ(U8(app.GetWindowTitle()), GetParam().title);
}

// Test names may hold only ASCII letters, digits and underscores and must differ within the suite,
// so any other character becomes an underscore: "Garden 1.2" gives Garden_1_2. Two cases with the
// same title would clash.
std::string TitleCaseName(const ::testing::TestParamInfo<TitleCase>& info)
{
    std::string name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* c = info.param.title; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The cases fix how a version number is split: 102 gives 1.2 and 110 gives 1.10, so the last two
// digits are the minor part, shown without a leading zero. A full_version takes the place of that
// pair, and a window_title replaces the whole title, product included.
INSTANTIATE_TEST_SUITE_P(
    GameXml, WindowTitle,
    ::testing::Values(TitleCase{"product=\"Garden\" version=\"102\"", "Garden 1.2"},
                      TitleCase{"product=\"Garden\" version=\"110\"", "Garden 1.10"},
                      TitleCase{"product=\"Garden\" version=\"102\" full_version=\"1.0.7\"", "Garden 1.0.7"},
                      TitleCase{"product=\"Garden\" version=\"102\" window_title=\"Night Garden\"", "Night Garden"},
                      // A version that is not a number keeps 0.
                      TitleCase{"product=\"Garden\" version=\"1.0.0\"", "Garden 0.0"}),
    TitleCaseName);

// The company "$17" is looked up as string 17 and becomes Greenhouse. The user folder has to be
// built from the replaced name, or the log would land in a folder called $17.
TEST(ApplicationConstruction, ExpandsStringTableReferencesAndLogsIntoTheUserFolder)
{
    FrameEnvironment env;
    env.WriteGameXml("company=\"$17\" product=\"Garden\" version=\"102\" debug=\"2\"");
    env.WriteFile("properties/strings.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n  <string id=\"17\">Greenhouse</string>\n"
                  "</strings>\n");
    env.UsePack();
    {
        // The inner scope ends the application before the log is read, so that the line about its
        // destruction is in the file too.
        TestApplication app;
        EXPECT_EQ(U8(app.GetCompany()), "Greenhouse");
        EXPECT_EQ(app.GetDebugLevel(), 2);
        EXPECT_EQ(U8(app.GetUserFolder()), env.UserFolder("Greenhouse", "Garden"));
        EXPECT_EQ(CApplication::Instance(), &app);
    }
    // The destructor has to clear the instance pointer; otherwise it would point at a dead object.
    EXPECT_EQ(CApplication::Instance(), nullptr);
    const std::string log = test::ReadLogFile(env.UserFolder("Greenhouse", "Garden") + "/log.vxlog");
    EXPECT_NE(log.find("[app][1]: app created\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << log;
}

TEST(ApplicationConstruction, ACorruptPackIsReportedInTheLog)
{
    FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.WriteFile("game.pack", "not a pack at all, only some bytes of text");
    env.UsePack();
    {
        // Making and destroying the application is all it takes: the bad pack is reported without
        // Init.
        TestApplication app;
    }
    const std::string log = test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    EXPECT_NE(log.find("[gamepack][3]: game.pack is invalid\n"), std::string::npos) << log;
    // The last match has to start exactly one line length before the end of the file, so nothing
    // may be written after the closing line.
    EXPECT_EQ(log.rfind("[log][1]: log destroyed\n"), log.size() - std::string("[log][1]: log destroyed\n").size())
        << "the log is closed with the application";
}

// A game.pack that is there but unusable is shown to the player once, then
// the loose files serve; a missing one is no fault and shows nothing.
TEST(ApplicationConstruction, AnUnusablePackIsShownOnceAndTheLooseFilesServe)
{
    std::vector<unsigned char> valid;
    // A real archive serves as the valid case and as raw material for two of the damaged ones.
    ASSERT_TRUE(core::BuildPack({{"a.txt", "archive"}}, valid));
    const std::string pack(valid.begin(), valid.end());
    struct Case {
        const char* what;
        std::string bytes;
        // False leaves the file out of the program folder, so the bytes go unused.
        bool present;
        // Whether the player is shown a message box.
        bool reported;
    };
    // Two damaged cases are cut from the valid archive: one loses its last three bytes, the other
    // has its first four replaced by XXXX while its length stays the same. An empty file counts as
    // damaged, not as missing.
    const Case cases[] = {
        {"text", "not a pack at all, only some bytes of text", true, true},
        {"empty", "", true, true},
        {"cut short", pack.substr(0, pack.size() - 3), true, true},
        {"scrambled header", "XXXX" + pack.substr(4), true, true},
        {"missing", "", false, false},
        {"valid", pack, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameEnvironment env;
        env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
        env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n  <string "
                                                "id=\"1\">loose</string>\n</strings>\n");
        if (c.present) env.WriteFile("game.pack", c.bytes);
        env.UsePack();
        // Boxes are recorded outside the application, so those of the previous case are dropped
        // before this one is counted.
        p::ClearRecordedMessageBoxes();
        {
            TestApplication app;
            // Open is expected for the valid case alone: the damaged ones are reported and the
            // missing one is not present.
            EXPECT_EQ(core::CPackFileSystem::Instance().IsPackOpen(), !c.reported && c.present);
            // The valid archive holds just a.txt, so this string comes from the loose file there
            // too: an open pack does not hide the files beside it.
            EXPECT_EQ(std::u16string(core::CStringTable::Instance().GetString(1)), u"loose");
            core::CPackFileSystem::Instance().ReportInvalidArchive(); // a second report shows nothing
        }
        // Read after the application is gone, so a box shown during its destruction would count as
        // well.
        const auto boxes = p::RecordedMessageBoxes();
        if (!c.reported) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, "game.pack is invalid");
        const std::string log = test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
        EXPECT_NE(log.find("message: game.pack is invalid"), std::string::npos) << "the box reaches the log";
    }
}

TEST(ApplicationConstruction, WithoutGameXmlTheDefaultsStand)
{
    FrameEnvironment env;
    env.UsePack();
    TestApplication app;
    EXPECT_TRUE(app.GetCompany().empty());
    EXPECT_TRUE(app.GetProduct().empty());
    EXPECT_EQ(app.GetDebugLevel(), 0);
    EXPECT_EQ(app.GetVersion(), 0);
    EXPECT_TRUE(app.GetUserFolder().empty()) << "never the bare data folder";
    // The log file lives in the user folder; with no such folder it is never opened.
    EXPECT_FALSE(core::CLog::Instance().IsOpen());
    int w = 0, h = 0;
    app.GetScreenModeSize(w, h);
    // This size stands before any call to SetScreenMode.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

// Without a company and a product nothing is written anywhere: the author is
// told once, on standard error; either name alone gives a user folder and no word.
TEST(ApplicationConstruction, NoCompanyAndNoProductIsSaidOnceOnStandardError)
{
    const std::string line = "no company or product name in game.xml: nothing is saved\n";
    struct Case {
        const char* settings; // null: no game.xml at all
        bool said;
    };
    // Attributes that are there but empty count the same as missing names, and a version does not
    // make up for them. One name is enough to silence the message.
    for (const Case& c : {Case{nullptr, true}, Case{"version=\"102\" company=\"\" product=\"\"", true},
                          Case{"product=\"Garden\"", false}, Case{"company=\"Acme\"", false}}) {
        SCOPED_TRACE(c.settings ? c.settings : "no game.xml");
        FrameEnvironment env;
        if (c.settings) env.WriteGameXml(c.settings);
        env.UsePack();
        // Capturing starts before the application is made and ends after it is destroyed, so a
        // line written at either end is seen.
        testing::internal::CaptureStderr();
        {
            TestApplication app;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::size_t at = err.find(line);
        EXPECT_EQ(at != std::string::npos, c.said) << err;
        if (at != std::string::npos) {
            // The search starts one character past the first match, so a hit would be a second
            // copy of the line.
            EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "once";
        }
    }
}

TEST(ApplicationConstruction, MalformedOrNonNumericGameXmlKeepsDefaults)
{
    FrameEnvironment env;
    // Two faults in one file: the settings element is never closed, and debug is not a number. The
    // application must still be built, with 0 for both numbers.
    env.WriteFile("game.xml", "<?xml version=\"1.0\"?>\n<GameSettings><settings product=\"Garden\" debug=\"lots\"");
    env.UsePack();
    TestApplication app;
    EXPECT_EQ(app.GetDebugLevel(), 0);
    EXPECT_EQ(app.GetVersion(), 0);
}

TEST(ApplicationConstruction, ProductThatIsNotAPlainNameGetsNoUserFolder)
{
    FrameEnvironment env;
    // As a folder name ".." would lead out of the data folder: data/../Garden lies beside it. Such
    // a name gives no user folder at all, and therefore no log file.
    env.WriteGameXml("company=\"..\" product=\"Garden\"");
    env.UsePack();
    TestApplication app;
    EXPECT_TRUE(app.GetUserFolder().empty());
    EXPECT_FALSE(core::CLog::Instance().IsOpen());
}

// ---- Init and Shutdown ----

TEST(ApplicationInit, RunsItsStepsAndShutdownLogsOnce)
{
    FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\" all_on_demand=\"false\"");
    env.UsePack();
    test::FakeServices fakes;
    {
        TestApplication app;
        fakes.InstallInto(app);
        app.SetFrameRate(60);
        ASSERT_TRUE(app.Init());
        EXPECT_FALSE(app.GetRenderer().GetDisplayModes().empty());
        EXPECT_TRUE(vx::gui::CWidgetFactoryRegistry::Instance().Has("label_widget"));
        // The all_on_demand setting has to reach both managers, the textures here and the sounds
        // on the next line.
        EXPECT_FALSE(app.GetTextureManager().GetLoadOnDemand());
        EXPECT_FALSE(sound::CAudioManager::Instance().GetLoadOnDemand());
        ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
        ASSERT_NE(graphics::CD3DDevice::Instance().GetDevice(), nullptr);
        app.Shutdown();
        // This second call must do nothing, and neither must the third, which the destructor of
        // TestApplication makes.
        app.Shutdown();
        EXPECT_TRUE(app.IsShutDown());
        EXPECT_EQ(graphics::CD3DDevice::Instance().GetDevice(), nullptr) << "the device is released";
        // The timer is a singleton and is not destroyed with the application, so Shutdown has to
        // stop it.
        EXPECT_FALSE(core::CFrameTimer::Instance().IsRunning());
    }
    const std::string log = test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    // Lines are appended to the log, so a smaller position means an earlier event.
    const auto at = [&](const char* line) { return log.find(line); };
    EXPECT_LT(at("app init...\n"), at("app init complete...\n"));
    EXPECT_LT(at("app init complete...\n"), at("shutdown complete...\n"));
    EXPECT_LT(at("shutdown complete...\n"), at("app destroyed\n"));
    // The first and the last match are the same place, so the line was written once.
    EXPECT_EQ(log.find("shutdown complete..."), log.rfind("shutdown complete...")) << "Shutdown acted twice";
}

TEST(ApplicationInit, FailsWithoutPlatformLayer)
{
    FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    test::FakeServices fakes;
    // A plain CApplication has no platform object, because it is the constructor of
    // TestApplication that supplies one. Init must then return false and log the reason.
    CApplication app;
    fakes.InstallInto(app);
    EXPECT_FALSE(app.Init());
    const std::string log = test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    EXPECT_NE(log.find("[app][3]: error in m_SystemIntegration->Init"), std::string::npos);
}

// ---- One frame ----

struct FrameFixture : ::testing::Test {
    FrameEnvironment env;
    // Declared before the application and the window because members are destroyed in reverse
    // order: the recording window keeps a reference to this log and must be gone before it.
    test::FakeServices fakes;
    std::unique_ptr<TestApplication> app;
    boost::intrusive_ptr<test::RecordingWindow> window;

    void SetUp() override
    {
        env.WriteGameXml("company=\"Acme\" product=\"Garden\" version=\"102\"");
        env.UsePack();
        app = std::make_unique<TestApplication>();
        fakes.InstallInto(*app);
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        window = boost::intrusive_ptr<test::RecordingWindow>(new test::RecordingWindow(fakes.log));
        app->SetMainWindow(window);
        // Dispatches what making the window left in the queue; the two clears below then give the
        // test empty records, so that it sees just the calls it causes itself.
        app->Pump();
        fakes.log.Clear();
        app->hooks.clear();
    }
};

TEST_F(FrameFixture, UpdateAndRenderDriveTheServicesInOrder)
{
    // SetUp may already have presented, so the tests compare with this count and not with a fixed
    // number.
    const int presents = Null()->PresentCount();
    app->FrameUpdate();
    // The window is told to show by its first update, not by SetMainWindow: SetUp cleared the log
    // after setting it.
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"window.show", "window.update"}));
    EXPECT_EQ(app->hooks, std::vector<std::string>{"update"});
    fakes.log.Clear();
    app->FrameRender();
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"window.render"});
    EXPECT_EQ(Null()->PresentCount(), presents + 1);
}

TEST_F(FrameFixture, CursorManagerUpdatesOnlyWithThePointerInside)
{
    graphics::CCursorManager& cursors = app->GetCursorManager();
    // The point lies inside the 1280x720 window, so the hand is passed on to the system by the
    // next update.
    p::headless::InjectMouseMove(10, 10);
    cursors.SetCursor(graphics::kCursorHand);
    app->FrameUpdate();
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_HAND);
    // Far beyond both the window and the 1920 pixel wide desktop. The text cursor asked for next
    // is not applied, and the hand stays.
    p::Point outside{5000, 5000};
    p::SetCursorPos(outside);
    cursors.SetCursor(graphics::kCursorText);
    app->FrameUpdate();
    EXPECT_EQ(p::GetSystemCursor(), p::IDC_HAND);
}

TEST_F(FrameFixture, InactiveApplicationSleepsAndSkipsTheFrame)
{
    // The first frame is made here while active, because one still owed would be made even by an
    // inactive application and spoil the checks below.
    app->FrameUpdate();
    app->FrameRender();
    app->Send(p::WM_ACTIVATEAPP, 0);
    fakes.log.Clear();
    app->hooks.clear();
    const int presents = Null()->PresentCount();
    const auto start = std::chrono::steady_clock::now();
    app->FrameUpdate();
    app->FrameRender();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The skipped frame has to spend this time sleeping, so that a program in the background does
    // not spin the processor.
    EXPECT_GE(ms.count(), 49);
    EXPECT_TRUE(fakes.log.calls.empty());
    EXPECT_TRUE(app->hooks.empty());
    EXPECT_EQ(Null()->PresentCount(), presents);
}

// A window that lost the focus still shows its picture when the desktop asks
// for it (an expose, show or restore): the frame is drawn again from the state
// as it stands, with nothing updated and no time passing. A minimised window
// draws nothing.
TEST_F(FrameFixture, APaintWhileInactiveDrawsTheFrameAgainWithoutAnUpdate)
{
    app->FrameUpdate();
    app->FrameRender();
    app->Send(p::WM_ACTIVATEAPP, 0);
    core::CTimeSystem& time = app->GetTimeSystem();
    const std::int32_t before = time.GetTime();
    fakes.log.Clear();
    app->hooks.clear();
    const int presents = Null()->PresentCount();
    // The picture is drawn while this message is handled: the checks that follow see it before any
    // FrameUpdate or FrameRender.
    app->Send(p::WM_PAINT);
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"window.render"});
    EXPECT_EQ(Null()->PresentCount(), presents + 1);
    // A further frame while inactive shows that the paint left no request behind.
    app->FrameUpdate();
    app->FrameRender();
    EXPECT_EQ(Null()->PresentCount(), presents + 1) << "one paint, one frame";
    EXPECT_TRUE(app->hooks.empty()) << "nothing updated";
    EXPECT_EQ(time.GetTime(), before) << "no game time passed";

    app->Send(p::WM_SIZE, p::SIZE_MINIMIZED);
    app->Send(p::WM_PAINT);
    EXPECT_EQ(Null()->PresentCount(), presents + 1) << "a minimised window draws nothing";
}

// A window that is inactive before its first frame (mapped without the
// focus) makes that frame all the same, once: its update, then its picture.
TEST_F(FrameFixture, TheFirstFrameIsMadeBeforeTheWindowIsFirstActive)
{
    // SetUp runs no frame, so the first one is still to come when the focus is lost.
    app->Send(p::WM_ACTIVATEAPP, 0);
    fakes.log.Clear();
    app->hooks.clear();
    const int presents = Null()->PresentCount();
    app->FrameUpdate();
    app->FrameRender();
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"window.show", "window.update", "window.render"}));
    EXPECT_EQ(app->hooks, std::vector<std::string>{"update"});
    EXPECT_EQ(Null()->PresentCount(), presents + 1);
    app->FrameUpdate();
    app->FrameRender();
    EXPECT_EQ(app->hooks, std::vector<std::string>{"update"}) << "then nothing more while inactive";
    EXPECT_EQ(Null()->PresentCount(), presents + 1);
}

TEST(ApplicationLoading, FramesKeepRunningWhileInactive)
{
    FrameEnvironment env;
    env.UsePack();
    // Loses the foreground in the middle of loading and runs one frame there, as a loader that
    // keeps its screen moving would.
    struct Loader : TestApplication {
        void DoLoad() override
        {
            core::SetApplicationActive(false);
            FrameUpdate();
            // Kept for later, because the state has moved on to Loaded by the time RunLoading
            // returns.
            stateWhileInactive = GetState();
        }
        int stateWhileInactive = -1;
    };
    test::FakeServices fakes;
    Loader loader;
    fakes.InstallInto(loader);
    loader.RunLoading();
    EXPECT_EQ(loader.stateWhileInactive, CApplication::Loading);
    EXPECT_EQ(loader.TimePauseDepth(), 0) << "losing the foreground while loading does not stop time";
    EXPECT_EQ(loader.GetState(), CApplication::Loaded);
    // Coming back gives back no pause it never took: another holder's stays.
    loader.GetTimeSystem().Pause(true);
    core::SetApplicationActive(true);
    // The 1 is the pause taken two lines above; a resume without a pause of its own would bring it
    // down to 0.
    EXPECT_EQ(loader.TimePauseDepth(), 1);
}

TEST_F(FrameFixture, FailedBeginFrameDrawsAndPresentsNothing)
{
    const int presents = Null()->PresentCount();
    // A lost device makes the start of the frame fail, so the window is not asked to draw.
    Null()->SimulateDeviceLost();
    app->FrameRender();
    EXPECT_EQ(fakes.log.Count("window.render"), 0u);
    EXPECT_EQ(Null()->PresentCount(), presents);
}

// ---- Fixed frame step ----

TEST_F(FrameFixture, FixedStepFramesLastSixteenMsAndDoNotWaitForTheTimer)
{
    // Half a second per tick: three paced frames would take a second.
    app->SetFrameRate(2);
    // From here on a frame adds exactly 16 to the time, however long it really took.
    app->SetFixedFrameStep(16);
    core::CTimeSystem& time = app->GetTimeSystem();
    const std::int32_t start = time.GetTime();
    const auto wall = std::chrono::steady_clock::now();
    for (int frame = 1; frame <= 3; ++frame) {
        app->FrameUpdate();
        EXPECT_EQ(time.GetFrameDelta(), 16) << "frame " << frame;
        // Counted from the start, not from the last frame, so rounding or drift would show: after
        // three frames the time is start + 48.
        EXPECT_EQ(time.GetTime(), start + 16 * frame) << "frame " << frame;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wall);
    // One tick at two frames a second lasts 500 ms, so the limit of 450 catches even a single full
    // wait.
    EXPECT_LT(ms.count(), 450) << "a fixed step waited for the frame timer";
    EXPECT_EQ(app->hooks, (std::vector<std::string>{"update", "update", "update"}));
}

TEST(ApplicationFixedStep, TheTimeSystemReadsThePlatformClockAgainOnceTheApplicationIsGone)
{
    FrameEnvironment env;
    env.UsePack();
    {
        // The scope ends the application while its fixed step is still set, so it is up to the
        // destructor to give the time system its own clock back.
        TestApplication app;
        app.SetFixedFrameStep(16);
        ASSERT_EQ(app.GetFixedFrameStep(), 16);
        app.FrameUpdate();
    }
    // A clock left reading the destroyed application is a use after free
    // (AddressSanitizer) and would stand still.
    core::CTimeSystem& time = core::CTimeSystem::Instance();
    const double before = time.GetClockTimePrecise();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep of 20 ms has to move the clock by more than 10, which leaves room for a coarse
    // clock, while a clock that stands still fails.
    EXPECT_GT(time.GetClockTimePrecise(), before + 10.0);
}

// ---- Activation ----

TEST_F(FrameFixture, MinimiseRestoreAndDeactivationPauseMediaOnce)
{
    // Minimising takes the one pause. The loss, return and second loss of the foreground that
    // follow, all while minimised, may neither add a pause nor give it back.
    app->Send(p::WM_SIZE, p::SIZE_MINIMIZED);
    app->Send(p::WM_ACTIVATEAPP, 0);
    app->Send(p::WM_ACTIVATEAPP, 1);
    app->Send(p::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(fakes.flash.movie.GetState(), graphics::CFlash::kPaused);
    EXPECT_EQ(fakes.flash.PauseCount(), u"1") << "paused once";
    EXPECT_EQ(app->TimePauseDepth(), 1);
    app->Send(p::WM_SIZE, p::SIZE_RESTORED);
    EXPECT_EQ(fakes.flash.movie.GetState(), graphics::CFlash::kPlaying) << "restoring resumes while still inactive";
    app->Send(p::WM_ACTIVATEAPP, 1);
    EXPECT_EQ(fakes.flash.PauseCount(), u"0") << "resumed once";
    EXPECT_EQ(app->TimePauseDepth(), 0);
    // Six messages lead to a single pair of hooks, in this order.
    EXPECT_EQ(app->hooks, (std::vector<std::string>{"deactivate", "activate"}));
}

TEST_F(FrameFixture, ShutdownWhileInactiveLeavesTheTimeSystemRunning)
{
    app->Send(p::WM_ACTIVATEAPP, 0);
    // Losing the foreground takes one level of pause, which Shutdown must give back, as no
    // activation will follow to do it.
    ASSERT_EQ(app->TimePauseDepth(), 1);
    app->Shutdown();
    EXPECT_EQ(app->TimePauseDepth(), 0) << "the time system outlives the application";
}

TEST_F(FrameFixture, DeactivationReleasesCaptureAndShowsTheCursor)
{
    // A press inside the window; Pump delivers it, and the window manager then counts one button
    // as held.
    p::headless::InjectMouseButton(0, true, 50, 50);
    app->Pump();
    ASSERT_EQ(app->GetWindowManager()->GetPressCount(), 1);
    app->Platform().ShowCursor(false);
    app->Send(p::WM_ACTIVATEAPP, 0);
    // The release may go to another program once the foreground is lost, so a press kept here
    // could stay counted for good.
    EXPECT_EQ(app->GetWindowManager()->GetPressCount(), 0);
    // Zero means that no window holds the mouse capture.
    EXPECT_EQ(p::GetCapture(), 0u);
    EXPECT_TRUE(app->Platform().IsCursorShown());
}

TEST_F(FrameFixture, MaximisedWindowIsRestoredAtOnce)
{
    // The new client size travels in lParam, width in the low half and height in the high half.
    app->Send(p::WM_SIZE, p::SIZE_MAXIMIZED, p::MakeLParam(1920, 1080));
    p::WindowMessage m;
    bool restore = false;
    // The restore is queued as a system command and not carried out inside Send. The loop takes
    // the messages out without dispatching them, so it can see the command itself.
    while (p::PeekWindowMessage(m))
        if (m.message == p::WM_SYSCOMMAND && m.wParam == p::SC_RESTORE) restore = true;
    EXPECT_TRUE(restore);
    EXPECT_FALSE(app->IsMinimised());
}

TEST_F(FrameFixture, EveryQuitMessageQuits)
{
    for (std::uint32_t message : {p::WM_CLOSE, p::WM_QUIT, p::WM_ENDSESSION}) {
        // Cleared for each message, so that all three have to bring their own quit hook, even when
        // an earlier one has already asked to quit.
        app->hooks.clear();
        app->Send(message, 0);
        EXPECT_EQ(app->hooks, std::vector<std::string>{"quit"}) << message;
        EXPECT_TRUE(app->Platform().IsQuitRequested());
    }
}

TEST_F(FrameFixture, AfterShutdownMessagesOnlyGetDefaultProcessing)
{
    app->Shutdown();
    app->hooks.clear();
    fakes.log.Clear();
    // In a running application this message brings the quit hook; after Shutdown neither it nor a
    // frame may reach the application's own code.
    app->Send(p::WM_CLOSE);
    app->FrameRender();
    EXPECT_TRUE(app->hooks.empty());
    EXPECT_EQ(fakes.log.Count("window.render"), 0u);
}

TEST_F(FrameFixture, TerminationSignalQuitsThroughTheMessageLoop)
{
    // raise returns after the handler has run, so the request is already waiting when Run starts.
    // With no handler installed, the default action of SIGTERM would end the test process.
    std::raise(SIGTERM);
    app->Platform().Run(); // returns once the quit is requested
    EXPECT_EQ(app->hooks.front(), "quit");
}

// ---- Screen modes ----

TEST(ScreenMode, WindowedRequestIsFittedToTheWorkArea)
{
    FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\"");
    env.UsePack();
    // The headless desktop: work area 1920x1040, captioned frame 16x39.
    TestApplication app;
    app.GetRenderer().SetSourceSize(1920, 1080);
    // With its frame, 1920x1080 would need 1936x1119 and does not fit. The answer takes 1768x1025
    // with the frame and keeps the 16:9 shape of the source: 986 * 16 / 9 is 1752.9, cut to 1752.
    EXPECT_EQ(app.FitWindowedSize(1920, 1080), misc::IntVector(1752, 986));
    // With its frame this takes 1296x759, which fits, so the request comes back unchanged.
    EXPECT_EQ(app.FitWindowedSize(1280, 720), misc::IntVector(1280, 720));
}

TEST(ScreenMode, WindowIsCreatedCentredWithItsTitle)
{
    FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\" version=\"102\"");
    env.UsePack();
    TestApplication app;
    ASSERT_TRUE(app.Init());
    app.GetRenderer().SetSourceSize(1920, 1080);
    // The request is larger than the work area, so the window is made with the fitted size.
    ASSERT_TRUE(app.SetScreenMode(false, true, 1920, 1080));
    const p::WindowId w = app.Platform().GetWindowHandle();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(U8(p::GetWindowTitle(w)), "Garden 1.2");
    p::Rect client, outer;
    p::GetClientRect(w, client);
    p::GetWindowRect(w, outer);
    EXPECT_EQ(client.right, 1752);
    EXPECT_EQ(client.bottom, 986);
    // 1768x1025 centred in 1920x1040.
    EXPECT_EQ(outer.left, 76);
    // The halves are taken separately in whole numbers: 1040 / 2 - 1025 / 2 is 520 - 512 = 8,
    // where halving the difference of 15 would give 7.
    EXPECT_EQ(outer.top, 8);
    // The renderer has to take the fitted size, not the requested one, or the picture would not
    // match the client area.
    EXPECT_EQ(app.GetRenderer().GetWidth(), 1752);
}

TEST(ScreenMode, FullScreenChoosesModesAndBackCentresTheWindow)
{
    FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\"");
    env.UsePack();
    // Set before Init, which fills the renderer's list of modes, so that the choices below are
    // made from these two.
    d3d::NullBackend::Instance().SetDisplayModes(
        {{1920, 1080, 60, d3d::D3DFMT_X8R8G8B8}, {1280, 720, 60, d3d::D3DFMT_X8R8G8B8}});
    TestApplication app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    const graphics::CRenderer& r = app.GetRenderer();

    // Desktop size, from the platform layer.
    ASSERT_TRUE(app.SetScreenMode(true, true, 0, 0));
    EXPECT_TRUE(r.IsFullscreen());
    EXPECT_EQ(r.GetWidth(), 1920);
    EXPECT_EQ(r.GetHeight(), 1080);
    EXPECT_TRUE(p::IsWindowFullscreen(app.Platform().GetWindowHandle()));
    EXPECT_TRUE(p::IsWindowTopmost(app.Platform().GetWindowHandle()));
    // A size not in the list falls back to the first mode; a swapped size is accepted.
    app.SetScreenMode(true, true, 1366, 768);
    EXPECT_EQ(r.GetWidth(), 1920);
    app.SetScreenMode(true, true, 720, 1280);
    EXPECT_EQ(r.GetWidth(), 720);
    // Every listed mode is 32-bit: a request for the other depth takes 32 bits.
    app.SetScreenMode(true, false, 1280, 720);
    EXPECT_TRUE(r.Is32Bit());
    EXPECT_EQ(r.GetWidth(), 1280);

    // The switches between full-screen modes may have reset the device already, so just the growth
    // from here counts.
    const int resets = Null()->ResetCount();
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    EXPECT_GT(Null()->ResetCount(), resets) << "the device is reset for the window";
    // One device serves all the switches; it is reset and never made anew.
    EXPECT_EQ(d3d::NullBackend::Instance().DevicesCreated(), 1);
    const p::WindowId w = app.Platform().GetWindowHandle();
    EXPECT_FALSE(p::IsWindowFullscreen(w));
    EXPECT_FALSE(p::IsWindowTopmost(w));
    p::Rect outer;
    p::GetWindowRect(w, outer);
    // The window with its frame is 1280 + 16 = 1296 wide, so the left edge is at 312.
    EXPECT_EQ(outer.left, (1920 - 1296) / 2);
    // 520 is half the work area's height and 759 is 720 + 39, so the top is 520 - 379 = 141.
    EXPECT_EQ(outer.top, 520 - 759 / 2);
    // The pauses taken by the six mode changes have all been given back.
    EXPECT_EQ(app.TimePauseDepth(), 0);
}

TEST(ScreenMode, WindowedResizeKeepsTheTopLeftCorner)
{
    FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\"");
    env.UsePack();
    TestApplication app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    p::Rect before, after;
    p::GetWindowRect(app.Platform().GetWindowHandle(), before);
    // The smaller size fits the work area as it is. Going from window to window keeps the place,
    // unlike coming back from full screen, which centres the window.
    EXPECT_TRUE(app.SetScreenMode(false, true, 1024, 576));
    p::GetWindowRect(app.Platform().GetWindowHandle(), after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // The outer width is the client width plus the 16 pixels of the frame.
    EXPECT_EQ(after.Width(), 1024 + 16);
    // The hook names the mode as 0 for windowed, then the new client size.
    EXPECT_EQ(app.hooks.back(), "changed 0 1024x576");
}

TEST(ScreenMode, RendererFailureStillResumesTimeAndReportsNoChange)
{
    FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    TestApplication app;
    ASSERT_TRUE(app.Init());
    // The failure lasts, so no second attempt with other settings can rescue the mode change. It
    // is set after Init, which has to succeed first.
    d3d::NullBackend::Instance().FailAlways(d3d::DeviceCall::CreateDevice, d3d::D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(app.SetScreenMode(false, true, 1280, 720));
    // A pause left behind by the failed change would stop game time for good.
    EXPECT_EQ(app.TimePauseDepth(), 0);
    const std::string log = test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    // On failure the closing line is still logged, but not the one that says the mode changed.
    EXPECT_EQ(log.find("screen mode changed"), std::string::npos);
    EXPECT_NE(log.find("change screen mode complete"), std::string::npos);
}

TEST(ScreenMode, DisplayChangeToTheCurrentModeIsIgnored)
{
    FrameEnvironment env;
    env.WriteGameXml("product=\"Garden\"");
    env.UsePack();
    TestApplication app;
    ASSERT_TRUE(app.Init());
    ASSERT_TRUE(app.SetScreenMode(false, true, 1280, 720));
    // The message carries the depth in wParam and the size in lParam. Both match the mode in use,
    // so it is answered with 1 and nothing is left to reapply.
    EXPECT_EQ(app.Send(p::WM_DISPLAYCHANGE, 32, p::MakeLParam(1280, 720)), 1);
    EXPECT_FALSE(app.GetRenderer().IsReapplyPending());
    // This change comes through the message queue and not through Send, so it takes effect when
    // Pump dispatches it.
    p::headless::InjectDisplayChange({2560, 1440, 1});
    app.Pump();
    // The message just marks the mode for reapplying; it does not switch it there and then.
    EXPECT_TRUE(app.GetRenderer().IsReapplyPending());
    int w = 0, h = 0;
    app.Platform().GetDesktopSize(w, h);
    // The platform object must report the new desktop width, not one remembered from before the
    // change.
    EXPECT_EQ(w, 2560);
}

} // namespace
