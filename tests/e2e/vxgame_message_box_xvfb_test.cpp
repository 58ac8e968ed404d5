// vxgame's message boxes on an X server under a window manager: the box of a
// damaged replay ("Ошибка"). A box never outlives the game: when the game
// ends, however it ends, its box goes with it; SIGTERM to a process of the box
// ends the box and leaves the game running; while it is up the box holds
// neither the game's log nor its pipes. And it draws its text the same
// without any locale as in a UTF-8 one (the server has a Unicode font, as
// desktops have).
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ThreadStacks.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XInput.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::platform::ProcessSignal;
using vx::platform::SignalProcess;
using vx::test::RgbImage;
using vx::test::WindowGeometry;
namespace fs = std::filesystem;

constexpr const char* kCaption = "Ошибка";
constexpr const char* kUnicodeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The parent of a process, from /proc; 0 when it is gone.
int ParentOf(int pid)
{
    std::string text(512, '\0');
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "rb");
    if (!stat) return 0;
    text.resize(std::fread(text.data(), 1, text.size(), stat));
    std::fclose(stat);
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    return state == "Z" ? 0 : parent;
}

// Every live process below pid, outermost first.
std::vector<int> Descendants(int pid)
{
    std::vector<int> found{pid};
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::error_code ec;
        // Processes come and go while /proc is read: no step may throw.
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const int child = std::stoi(name);
            if (ParentOf(child) == found[i]) found.push_back(child);
        }
    }
    found.erase(found.begin());
    return found;
}

bool Alive(int pid) { return ParentOf(pid) != 0; }

// What the process's descriptors lead to.
std::vector<std::string> Descriptors(int pid)
{
    std::vector<std::string> targets;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code readError;
        targets.push_back(fs::read_symlink(it->path(), readError).string());
    }
    return targets;
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
        if (!vx::test::CanInjectInput()) GTEST_SKIP() << "xdotool is not available";
        if (!vx::test::CanRunWindowManager()) GTEST_SKIP() << "openbox is not available";
        if (vx::platform::FindProgram("xwininfo").empty()) GTEST_SKIP() << "xwininfo is not available";
        if (vx::platform::FindProgram("mkfontscale").empty() || vx::platform::FindProgram("mkfontdir").empty() ||
            !fs::exists(kUnicodeFont))
            GTEST_SKIP() << "no Unicode font for the X server";
        // A font folder of the server's own with a font that has Cyrillic.
        std::error_code ec;
        fs::create_symlink(kUnicodeFont, fonts.Path() / "DejaVuSans.ttf", ec);
        ASSERT_FALSE(ec) << ec.message();
        for (const char* tool : {"mkfontscale", "mkfontdir"}) {
            CChildProcess indexer;
            int code = -1;
            ASSERT_TRUE(indexer.Start({tool, fonts.Utf8()}) && indexer.Wait(30000, &code) && code == 0) << tool;
        }
        if (!x.Start(1280, 720, {"-fp", fonts.Utf8() + ",built-ins"})) GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(wm.Start(x.Display()));
    }
    void TearDown() override
    {
        if (game) vx::test::ExpectOrderlyEnd(*game);
        for (int pid : box) SignalProcess(pid, ProcessSignal::Kill);
    }

    // The game in a window, playing a damaged recording: the box is up at once.
    void StartGame(vx::platform::CChildProcess::Environment locale = {})
    {
        home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"0\"/>\n");
        const std::string replay = home.dir.WriteFile("damaged.replay", "not a recording").string();
        auto env = home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions));
        env.insert(env.end(), locale.begin(), locale.end());
        game.emplace();
        ASSERT_TRUE(game->Start({vx::test::kGame, "--replay", replay}, env, true));
        ASSERT_TRUE(WaitFor([&] { return vx::test::FindWindowByName(x.Display(), kCaption, shown); }))
            << "no box\n"
            << home.Log() << StacksOfTheGame();
        box = Descendants(game->Pid());
        ASSERT_FALSE(box.empty());
    }
    // The game's threads and those of the processes it started (the box's).
    std::string StacksOfTheGame()
    {
        std::string stacks = vx::test::ThreadStacks(game->Pid());
        for (int pid : Descendants(game->Pid())) stacks += vx::test::ThreadStacks(pid);
        return stacks;
    }
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool BoxShown()
    {
        WindowGeometry g;
        return vx::test::FindWindowByName(x.Display(), kCaption, g);
    }
    // The box as it stands once it stopped changing.
    RgbImage BoxPicture()
    {
        RgbImage last;
        RgbImage still;
        WindowGeometry lastPlace;
        EXPECT_TRUE(WaitFor([&] {
            // The window manager may still place it.
            WindowGeometry place;
            if (!vx::test::FindWindowByName(x.Display(), kCaption, place)) return false;
            const bool stays = place.x == lastPlace.x && place.y == lastPlace.y && place.width == lastPlace.width &&
                               place.height == lastPlace.height;
            lastPlace = shown = place;
            RgbImage shot;
            std::string error;
            if (!vx::test::CaptureScreen(x.Display(), shot, error)) return false;
            RgbImage now;
            now.width = shown.width;
            now.height = shown.height;
            for (int y = shown.y; y < shown.y + shown.height; ++y)
                for (int x0 = shown.x; x0 < shown.x + shown.width; ++x0) now.pixels.push_back(shot.At(x0, y));
            // Drawn (its grey, not the black of a window mapped but not yet
            // painted), and the same in two shots.
            const bool same = stays && last.width == now.width &&
                              vx::test::MeanBrightness(now, 0, 0, now.width, now.height) > 20.0 &&
                              vx::test::DifferingPixels(last, now, 0, 0, now.width, now.height, 0) == 0;
            last = std::move(now);
            if (same) still = last;
            return same;
        }));
        return still;
    }

    vx::test::TempDir fonts;
    vx::test::XvfbServer x;
    vx::test::WindowManager wm;
    vx::test::GameHome home;
    // One run after another: a process object for each.
    std::optional<CChildProcess> game;
    WindowGeometry shown;
    std::vector<int> box;
};

struct Ending {
    const char* name;
    ProcessSignal signal;
    int exitCode;
};

class WhenTheGameEnds : public MessageBoxes, public ::testing::WithParamInterface<Ending> {};

TEST_P(WhenTheGameEnds, ItsBoxEndsWithIt)
{
    StartGame();
    // While it is up, the box holds nothing of the game's but the display.
    const std::string log = fs::canonical(home.LogPath()).string();
    const std::string output = fs::read_symlink("/proc/" + std::to_string(game->Pid()) + "/fd/1").string();
    for (int pid : box)
        for (const std::string& target : Descriptors(pid)) {
            EXPECT_NE(target, log) << "the box process " << pid << " holds the log";
            EXPECT_NE(target, output) << "the box process " << pid << " holds the game's output";
        }
    ASSERT_TRUE(SignalProcess(game->Pid(), GetParam().signal));
    int code = 1;
    ASSERT_TRUE(game->Wait(30000, &code));
    EXPECT_EQ(code, GetParam().exitCode);
    EXPECT_TRUE(WaitFor([&] { return !BoxShown(); }, 15000)) << "the box outlived the game";
    for (int pid : box) EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 15000)) << "process " << pid << " lives on";
}

INSTANTIATE_TEST_SUITE_P(MessageBox, WhenTheGameEnds,
                         ::testing::Values(Ending{"Terminated", ProcessSignal::Terminate, 0},
                                           Ending{"Interrupted", ProcessSignal::Interrupt, 0},
                                           Ending{"Killed", ProcessSignal::Kill, -9}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// SIGTERM to the process that shows the box, or to the outermost one of the
// box: the box goes, and the game plays on.
class TerminatingTheBox : public MessageBoxes, public ::testing::WithParamInterface<bool> {};

TEST_P(TerminatingTheBox, EndsTheBoxAndLeavesTheGameRunning)
{
    StartGame();
    const int target = GetParam() ? box.front() : box.back();
    ASSERT_TRUE(SignalProcess(target, ProcessSignal::Terminate));
    EXPECT_TRUE(WaitFor([&] { return !BoxShown(); }, 15000)) << "SIGTERM did not end the box";
    for (int pid : box) EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 15000)) << "process " << pid << " lives on";
    EXPECT_TRUE(game->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(MessageBox, TerminatingTheBox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Outermost" : "Showing");
                         });

TEST_F(MessageBoxes, TheBoxDrawsItsTextTheSameWithoutALocaleAsInAUtf8One)
{
    StartGame({{"LC_ALL", "C.UTF-8"}});
    const RgbImage utf8 = BoxPicture();
    const WindowGeometry utf8Place = shown;
    ASSERT_TRUE(SignalProcess(game->Pid(), ProcessSignal::Terminate));
    ASSERT_TRUE(game->Wait(30000));
    ASSERT_TRUE(WaitFor([&] { return !BoxShown(); }, 15000));

    StartGame({{"LC_ALL", std::nullopt},
               {"LC_CTYPE", std::nullopt},
               {"LC_MESSAGES", std::nullopt},
               {"LANG", std::nullopt},
               {"LANGUAGE", std::nullopt}});
    const RgbImage none = BoxPicture();
    EXPECT_EQ(shown.width, utf8Place.width) << "the text was measured otherwise";
    EXPECT_EQ(shown.height, utf8Place.height);
    ASSERT_EQ(none.width, utf8.width);
    ASSERT_EQ(none.height, utf8.height);
    EXPECT_EQ(vx::test::DifferingPixels(utf8, none, 0, 0, utf8.width, utf8.height, 0), 0);
    // The text is there: its rows are brighter than the box's background.
    EXPECT_GT(vx::test::MeanBrightness(utf8, 0, 0, utf8.width, utf8.height / 3),
              vx::test::MeanBrightness(utf8, 0, utf8.height - 4, utf8.width, 4));
}

} // namespace
