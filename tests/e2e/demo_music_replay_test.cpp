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
#include <cmath>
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

// "Play", then a click 3.5 s into the hall; the game runs on the wave
// backend for that long after its first frame, then quits.
void PlayThenClick(vx::test::GameHome& home, int x, int y, int runMs, const std::string& wavePath)
{
    // Asked about tutorials before: a new game asks nothing.
    if (!std::filesystem::exists(home.SavesFolder() + "tone0001.prf")) home.WriteProfile("tone0001", "Mia", 1, 2);
    const std::vector<InputRecord> records = {
        Record(500, InputRecordType::MouseMove, kPlayX, kPlayY),
        Record(600, InputRecordType::MouseDown, kPlayX, kPlayY),
        Record(700, InputRecordType::MouseUp, kPlayX, kPlayY),
        Record(4100, InputRecordType::MouseMove, x, y),
        Record(4200, InputRecordType::MouseDown, x, y),
        Record(4300, InputRecordType::MouseUp, x, y),
    };
    const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(records);
    home.dir.WriteFile("replay", std::string(bytes.begin(), bytes.end()));
    home.dir.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::string("wave")});
    CChildProcess game;
    ASSERT_TRUE(game.Start(
        {vx::test::kGame, game::kDemoControlsOption, "--seed", "7", "--replay", home.dir.Utf8("replay")}, env));
    // The log reaches its file in blocks, so the run is timed from its first frame.
    ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(runMs));
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
}

TEST(DemoMusicReplay, TheHallsToneGivesWayToThePorchsAfterTheFade)
{
    // The arch is due 4.3 s in, the porch then plays a while.
    vx::test::GameHome home;
    const std::string wavePath = home.dir.Utf8("out.wav");
    PlayThenClick(home, kArchX, kArchY, 8000, wavePath);
    ASSERT_FALSE(HasFatalFailure());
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

// The puzzle hall has no background of its own: resumed there, the music
// line plays the game's music list alone, track after random track (each 5
// to 7 s long). From the first sound on, the wave holds no run of silence:
// every change of track is gapless.
TEST(DemoMusicReplay, ThePuzzleHallsMusicRunsOnWithoutAGapBetweenItsTracks)
{
    vx::test::GameHome home;
    const std::string firstWave = home.dir.Utf8("first.wav");
    PlayThenClick(home, 1830, 575, 6000, firstWave);
    ASSERT_FALSE(HasFatalFailure());
    // Resumed in the puzzle hall; the click lands on its bare floor.
    const std::string wavePath = home.dir.Utf8("out.wav");
    PlayThenClick(home, 960, 1000, 26000, wavePath);
    ASSERT_FALSE(HasFatalFailure());
    std::string save;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home.UserFolder() + "/saves", ec))
        if (entry.path().extension() == ".save") save = vx::test::ReadFileBytes(entry.path().string());
    ASSERT_GE(save.size(), 212u) << "the quit saved the game";
    // The header's scene name, 8 bytes into its 96-byte record.
    ASSERT_EQ(std::string(save.c_str() + 96 + 8), "puzzle_hall") << home.Log();
    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2) << home.Log();
    const std::size_t frames = wave.samples.size() / 2;
    // Near silence: both channels below -54 dBFS (the tracks play at about -16).
    const auto silent = [&](std::size_t f) {
        return std::abs(wave.samples[2 * f]) < 64 && std::abs(wave.samples[2 * f + 1]) < 64;
    };
    std::size_t first = 0;
    while (first < frames && silent(first)) ++first;
    ASSERT_LT(first, frames) << "the music plays";
    // The quit's fade at the end is left out.
    const std::size_t end = frames > 44100 ? frames - 44100 : 0;
    constexpr std::size_t kGap = 220; // 5 ms
    int gaps = 0;
    for (std::size_t f = first, run = 0; f < end; ++f) {
        run = silent(f) ? run + 1 : 0;
        if (run == kGap) {
            ++gaps;
            ADD_FAILURE() << "silence at " << static_cast<double>(f - kGap) / 44100.0 << " s";
        }
    }
    EXPECT_EQ(gaps, 0);
    // Nor a dip where a track fades in again: after the first one's fade-in
    // every 50 ms stays within 10 dB of full.
    constexpr std::size_t kWindow = 2205;
    for (std::size_t w = first + 44100; w + kWindow < end; w += kWindow) {
        double sum = 0.0;
        for (std::size_t f = w; f < w + kWindow; ++f) sum += double(wave.samples[2 * f]) * wave.samples[2 * f];
        const double dbfs = 10.0 * std::log10(sum / kWindow / (32768.0 * 32768.0) + 1e-12);
        EXPECT_GT(dbfs, -26.0) << "a dip at " << static_cast<double>(w) / 44100.0 << " s";
    }
    EXPECT_GT(static_cast<double>(end - first) / 44100.0, 15.0) << "long enough for a few changes of track";
}

// The hall's portrait plays the opening film (a 3 s 330 Hz tone under the
// picture); once it ends, the hall's background comes back at once and fades
// in: no run of silence from the film's last sound on, and the hall's tone
// rises over several windows instead of jumping to its level.
TEST(DemoMusicReplay, TheHallsMusicFadesInRightAfterTheFilm)
{
    vx::test::GameHome home;
    const std::string wavePath = home.dir.Utf8("out.wav");
    // The portrait: 180 by 200 around (1610, 160).
    PlayThenClick(home, 1610, 160, 11000, wavePath);
    ASSERT_FALSE(HasFatalFailure());
    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2) << home.Log();
    constexpr std::size_t kWindow = 2205; // 50 ms
    const std::size_t windows = wave.samples.size() / 2 / kWindow;
    std::vector<double> hall(windows), film(windows);
    for (std::size_t w = 0; w < windows; ++w) {
        hall[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 440.0);
        film[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 330.0);
    }
    std::size_t filmFirst = windows, filmLast = 0;
    for (std::size_t w = 0; w < windows; ++w)
        if (film[w] > 0.05) filmFirst = std::min(filmFirst, w), filmLast = w;
    ASSERT_LT(filmFirst, windows) << "the film's sound plays";
    auto seconds = [](std::size_t w) { return static_cast<double>(w) * 0.05; };
    ASSERT_GT(seconds(filmLast - filmFirst), 2.0) << "the whole film plays";
    // The quit's fade at the end is left out.
    const std::size_t end = windows > 20 ? windows - 20 : 0;
    ASSERT_GT(end, filmLast + 40) << "the run goes on 2 s after the film";
    double full = 0.0;
    for (std::size_t w = filmLast + 20; w < end; ++w) full = std::max(full, hall[w]);
    ASSERT_GT(full, 0.02) << "the hall's music is back after the film";

    // No silence over 50 ms (both channels below -54 dBFS) from the film's
    // sound on to the end.
    const std::size_t frames = end * kWindow;
    const auto silent = [&](std::size_t f) {
        return std::abs(wave.samples[2 * f]) < 64 && std::abs(wave.samples[2 * f + 1]) < 64;
    };
    for (std::size_t f = filmFirst * kWindow, run = 0; f < frames; ++f) {
        run = silent(f) ? run + 1 : 0;
        if (run == kWindow) ADD_FAILURE() << "silence at " << static_cast<double>(f - kWindow) / 44100.0 << " s";
    }
    // The fade in: from the first window the tone is heard in, it takes
    // three windows or more to come within 80 % of its level.
    std::size_t heard = filmLast;
    while (heard < end && hall[heard] < full * 0.05) ++heard;
    std::size_t reached = heard;
    while (reached < end && hall[reached] < full * 0.8) ++reached;
    EXPECT_LE(seconds(heard - filmLast), 0.3) << "the music comes back when the film ends";
    EXPECT_GE(reached - heard, 3u) << "the music fades in at " << seconds(heard) << " s";
}

} // namespace
