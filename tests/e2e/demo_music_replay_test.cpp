// The real vxgame, headless, on OpenAL Soft's wave backend: a recording
// presses the engine controls' "Play" ("--demo-controls"), waits in the hall
// and clicks the arch to the porch. The hall's background is a 440 Hz tone and
// the porch's 660 Hz: the wave holds the hall's from the level's start, then,
// once it has faded out, the porch's alone. The quit's saved game names the
// game's music in its music block.
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "scene/SaveStream.h"
#include "tests/e2e/GameRun.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;

// The controls window's "Play" (as "properties/gui.xml" places it) and a
// point of the hall's arch (960 by 300 around (960, 150)).
constexpr int kPlayX = 260 + 752 + 150, kPlayY = 190 + 680 + 28;
constexpr int kArchX = 800, kArchY = 220;

InputRecord Record(std::int32_t time, InputRecordType type, int x, int y)
{
    InputRecord r;
    r.time = time;
    r.typeAndModifiers = static_cast<std::uint8_t>(type);
    r.value = 0;
    r.data = static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
    return r;
}

TEST(DemoMusicReplay, TheHallsToneGivesWayToThePorchsAfterTheFade)
{
    // "Play", then the arch 3.5 s into the hall.
    const std::vector<InputRecord> records = {
        Record(500, InputRecordType::MouseMove, kPlayX, kPlayY),
        Record(600, InputRecordType::MouseDown, kPlayX, kPlayY),
        Record(700, InputRecordType::MouseUp, kPlayX, kPlayY),
        Record(4100, InputRecordType::MouseMove, kArchX, kArchY),
        Record(4200, InputRecordType::MouseDown, kArchX, kArchY),
        Record(4300, InputRecordType::MouseUp, kArchX, kArchY),
    };
    vx::test::GameHome home;
    const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(records);
    home.dir.WriteFile("replay", std::string(bytes.begin(), bytes.end()));
    const std::string wavePath = home.dir.Utf8("out.wav");
    home.dir.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::string("wave")});
    CChildProcess game;
    ASSERT_TRUE(game.Start(
        {vx::test::kGame, game::kDemoControlsOption, "--seed", "7", "--replay", home.dir.Utf8("replay")}, env));
    // The log reaches its file in blocks, so the run is timed from its first
    // frame: the arch is due 4.3 s in, the porch then plays a while.
    ASSERT_TRUE(home.WaitForLog("first frame presented", 60000)) << home.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
    ASSERT_NE(home.Log().find("game window: level \"demo_level\" at scene \"hall\""), std::string::npos) << home.Log();
    std::string save;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home.UserFolder() + "/saves", ec))
        if (entry.path().extension() == ".save") save = vx::test::ReadFileBytes(entry.path().string());
    ASSERT_GE(save.size(), 212u) << "the quit saved the game";
    // The music block follows the level's, the HUD's and the minigames'.
    ka::CSaveReader sizes(save.data() + 192, 4);
    const std::size_t afterLevel = 212 + static_cast<std::size_t>(sizes.ReadInt32());
    const ka::KeyString music("gameplay_music_horror");
    EXPECT_NE(save.find(std::string(reinterpret_cast<const char*>(&music), sizeof music), afterLevel),
              std::string::npos)
        << "the saved game's music block names the game's music";

    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2) << home.Log();
    // Windows of 50 ms: where each tone is loud.
    constexpr std::size_t kWindow = 2205;
    const std::size_t windows = wave.samples.size() / 2 / kWindow;
    std::vector<double> hall(windows), porch(windows);
    double hallPeak = 0.0;
    for (std::size_t w = 0; w < windows; ++w) {
        hall[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 440.0);
        porch[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 660.0);
        hallPeak = std::max(hallPeak, hall[w]);
    }
    ASSERT_GT(hallPeak, 0.05) << "the hall's background plays";
    const double loud = hallPeak * 0.5;
    std::size_t hallFirst = windows, hallLast = 0, porchFirst = windows, porchLast = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        if (hall[w] > loud) hallFirst = std::min(hallFirst, w), hallLast = w;
        if (porch[w] > loud && w > hallFirst && hallFirst < windows)
            porchFirst = std::min(porchFirst, w), porchLast = w;
    }
    ASSERT_LT(hallFirst, windows);
    ASSERT_LT(porchFirst, windows) << "the porch's background plays after the hall's";
    auto seconds = [](std::size_t w) { return w * 0.05; };
    EXPECT_GT(seconds(hallLast - hallFirst), 1.5) << "the hall plays until the arch";
    EXPECT_GT(seconds(porchLast - porchFirst), 1.0) << "then the porch plays";
    EXPECT_LT(hallLast, porchFirst) << "the porch starts once the hall is silent";
    EXPECT_LT(seconds(porchFirst - hallLast), 1.0);
    for (std::size_t w = hallFirst; w < hallLast; ++w)
        EXPECT_LT(porch[w], 0.01) << "no porch under the hall at " << seconds(w);
    for (std::size_t w = porchFirst; w + 2 < porchLast; ++w)
        EXPECT_LT(hall[w], 0.01) << "no hall under the porch at " << seconds(w);
}

} // namespace
