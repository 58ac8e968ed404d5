#pragma once
// What the tests of the real executable share: where vxgame is, a home of its
// own for each run, and the environments of a headless run.
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadStacks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

inline constexpr const char* kGame = VX_DEMO_DIR "/vxgame";
inline constexpr const char* kSuppressions = VX_SOURCE_DIR "/tests/lsan.supp";

// A home of its own for each run: user data, runtime folder (the lock).
struct GameHome {
    using Clock = std::chrono::steady_clock;

    TempDir dir;
    // The executable RunRecording starts; CopyDemoLoose points it at a copy.
    std::string game = kGame;
    // The game's product name in its game.xml, which names its user folder.
    std::string product = "Lanterns of Vellmora";
    std::string UserFolder() const { return dir.Utf8("data/Vellmora Demo/" + product); }
    std::string LogPath() const { return UserFolder() + "/log.vxlog"; }
    std::string Log() const { return ReadFileBytes(LogPath()); }
    // A player's settings file in the user folder.
    void WriteSettings(const std::string& xml) const
    {
        dir.WriteFile("data/Vellmora Demo/" + product + "/saves/settings.xml", xml);
    }
    platform::CChildProcess::Environment Environment(platform::CChildProcess::Environment env) const
    {
        env.push_back({"XDG_DATA_HOME", dir.Utf8("data")});
        env.push_back({"HOME", dir.Utf8()});
        env.push_back({"XDG_RUNTIME_DIR", dir.Utf8()});
        return env;
    }
    // A player in the saves folder, made current by settings.xml; the
    // attributes after the name and uid as the profile file writes them.
    void WriteProfile(const std::string& uid, const std::string& name, int difficulty, int tutorial) const
    {
        WriteSettings("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                      "current_profile_uid=\"" +
                      uid + "\" />\n");
        dir.WriteFile("data/Vellmora Demo/" + product + "/saves/" + uid + ".prf",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"" + name + "\" uid=\"" + uid +
                          "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"" +
                          std::to_string(difficulty) + "\" flags=\"0\" tutorial=\"" + std::to_string(tutorial) +
                          "\" />\n");
    }
    std::string SavesFolder() const { return UserFolder() + "/saves/"; }
    // Waits until the log holds the text.
    bool WaitForLog(const std::string& text, int timeoutMs) const
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for the game's first presented frame; a failure carries the log
    // and every thread's stack of the game, which a start-up that hangs once
    // in many runs leaves nowhere else.
    ::testing::AssertionResult WaitForFirstFrame(const platform::CChildProcess& game, int timeoutMs) const
    {
        if (WaitForLog("first frame presented", timeoutMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Log() << ThreadStacks(game.Pid());
    }
};

// Input for "vxgame --replay", in root-group milliseconds (16 per frame on
// the fixed step) and design units.
class Recording {
public:
    Recording& Move(std::int32_t at, int x, int y) { return Add(at, core::InputRecordType::MouseMove, 0, x, y); }
    // The left button alone, pressed or released: a drag of any shape is a
    // press, moves and a release.
    Recording& Press(std::int32_t at, int x, int y) { return Add(at, core::InputRecordType::MouseDown, 0, x, y); }
    Recording& Release(std::int32_t at, int x, int y) { return Add(at, core::InputRecordType::MouseUp, 0, x, y); }
    // A move, the press 20 ms later and the release 20 ms after it; button 0
    // is the left one, 1 the right one.
    Recording& Click(std::int32_t at, int x, int y, int button = 0)
    {
        Move(at, x, y);
        Add(at + 20, core::InputRecordType::MouseDown, button, x, y);
        return Add(at + 40, core::InputRecordType::MouseUp, button, x, y);
    }
    // A press at the first point, moves halfway and to the second point
    // 100 ms apart, and the release there 100 ms later.
    Recording& Drag(std::int32_t at, int x0, int y0, int x1, int y1)
    {
        Move(at, x0, y0);
        Add(at + 20, core::InputRecordType::MouseDown, 0, x0, y0);
        Move(at + 120, (x0 + x1) / 2, (y0 + y1) / 2);
        Move(at + 220, x1, y1);
        return Add(at + 320, core::InputRecordType::MouseUp, 0, x1, y1);
    }
    // A virtual key down, and up 10 ms later.
    Recording& Key(std::int32_t at, std::uint16_t key)
    {
        Add(at, core::InputRecordType::KeyDown, key, 0, 0);
        return Add(at + 10, core::InputRecordType::KeyUp, key, 0, 0);
    }
    // Typed text, one character every 50 ms.
    Recording& Type(std::int32_t at, std::u16string_view text)
    {
        for (char16_t c : text) Add(at += 50, core::InputRecordType::Char, c, 0, 0);
        return *this;
    }
    std::string Bytes() const
    {
        const std::vector<unsigned char> bytes = core::EncodeInputRecords(m_Records);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    Recording& Add(std::int32_t at, core::InputRecordType type, int value, int x, int y)
    {
        core::InputRecord r;
        r.time = at;
        r.typeAndModifiers = static_cast<std::uint8_t>(type);
        r.value = static_cast<std::uint16_t>(value);
        r.data = static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
        m_Records.push_back(r);
        return *this;
    }
    std::vector<core::InputRecord> m_Records;
};

// A game still running is asked to end (SIGTERM) and must end by itself, with 0.
inline void ExpectOrderlyEnd(platform::CChildProcess& game)
{
    if (!game.IsRunning()) return;
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    EXPECT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
}

inline platform::CChildProcess::Environment Headless()
{
    std::string lsan = "suppressions=" + std::string(kSuppressions);
    return {{"VX_PLATFORM", std::string("headless")}, {"LSAN_OPTIONS", lsan}};
}

// A play from the engine's controls (its "Play" as "properties/gui.xml"
// places it), then, from quitAt on, the game's own quit: the HUD's menu
// button, the in-game menu's exit and its question's yes.
inline Recording PlayThenQuit(std::int32_t quitAt, const std::function<void(Recording&)>& between)
{
    Recording r;
    r.Click(1500, 260 + 752 + 150, 190 + 680 + 28);
    between(r);
    r.Click(quitAt, 65, 1020);
    r.Click(quitAt + 1000, 960, 678);
    return r.Click(quitAt + 2000, 800, 668);
}

// Runs vxgame in the home (headless unless another environment is given),
// seeded and on the fixed step, on the recording, with the extra arguments
// first; the recording must end the run (a quit answered yes). Each run
// writes a log of its own. True when it ended by itself with code 0.
// Starts vxgame in the home as RunRecording does, without waiting for it.
inline bool StartRecording(platform::CChildProcess& game, const GameHome& home, const Recording& recording,
                           const std::vector<std::string>& arguments,
                           const platform::CChildProcess::Environment& environment)
{
    home.dir.WriteFile("replay", recording.Bytes());
    std::error_code ignored;
    std::filesystem::remove(home.LogPath(), ignored);
    std::vector<std::string> argv = {home.game, ::game::kSeedOption, "1", ::game::kFixedStepOption};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.insert(argv.end(), {"--replay", home.dir.Utf8("replay")});
    return game.Start(argv, home.Environment(environment));
}

inline bool RunRecording(const GameHome& home, const Recording& recording, std::vector<std::string> arguments = {},
                         int timeoutMs = 60000, const platform::CChildProcess::Environment& environment = Headless())
{
    platform::CChildProcess game;
    if (!StartRecording(game, home, recording, arguments, environment)) return false;
    int code = -1;
    if (!game.Wait(timeoutMs, &code)) {
        game.Terminate();
        game.Wait(30000);
        return false;
    }
    return code == 0;
}

// The demo in the home's folder "game": vxgame (a hard link, else a copy)
// beside every data file loose and no game.pack, so a test may remove or
// damage any one file; vxgame reads its data from its own folder, and
// RunRecording starts this copy from now on. The folder, or empty on failure.
inline std::filesystem::path CopyDemoLoose(GameHome& home)
{
    namespace fs = std::filesystem;
    const fs::path to = home.dir.MakeFolder("game");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(VX_DEMO_DIR, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "game.pack") continue;
        if (name == "vxgame") {
            fs::create_hard_link(entry.path(), to / name, ec);
            if (ec) fs::copy_file(entry.path(), to / name, ec);
        } else {
            fs::copy(entry.path(), to / name, fs::copy_options::recursive, ec);
        }
        if (ec) return {};
    }
    if (ec) return {};
    fs::copy(VX_DEMO_DATA_DIR, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (ec) return {};
    home.game = (to / "vxgame").string();
    return to;
}

// The picture of a frame that "--snapshot-frames" wrote into the home's user
// folder, at the design size; false with the reason otherwise.
inline bool ReadSnapshot(const GameHome& home, int frame, RgbImage& image, std::string& error)
{
    const std::string file = home.UserFolder() + "/snapshots/frame_" + std::to_string(frame) + ".ppm";
    if (!ParsePpm(ReadFileBytes(file), image, error)) return false;
    if (image.width == 1920 && image.height == 1080) return true;
    error = file + " is " + std::to_string(image.width) + " by " + std::to_string(image.height);
    return false;
}

} // namespace vx::test
