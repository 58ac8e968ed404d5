// The real vxgame, headless, with OpenAL Soft's wave backend: the demo's music
// loops from the first frame, so the written wave is a signal that is never
// silent and lasts as long as the run.
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using vx::platform::CChildProcess;
using vx::test::GameHome;
using Clock = std::chrono::steady_clock;

TEST(DemoAudio, TheMusicPlaysFromTheFirstFrameForTheWholeRun)
{
    GameHome home;
    const std::string wavePath = home.dir.Utf8("out.wav");
    home.dir.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::string("wave")});

    const auto started = Clock::now();
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame}, env));
    ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
    const auto firstFrame = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto stopped = Clock::now();
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
    const auto ended = Clock::now();

    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2) << home.Log();
    const double seconds = double(wave.samples.size()) / 2 / wave.rate;
    const double ran = std::chrono::duration<double>(stopped - firstFrame).count();
    const double lived = std::chrono::duration<double>(ended - started).count();
    // The device writes in real time while it is open: from before the first
    // frame until the shut-down.
    EXPECT_GE(seconds, ran * 0.8) << "ran " << ran << " s";
    EXPECT_LE(seconds, lived + 0.5) << "lived " << lived << " s";
    // The music is a 220 Hz tone at 0.3 of full scale and volume 60. On a
    // loaded machine the stream may run dry for a moment (the device goes on
    // in real time), so most quarter seconds after the first must hold it,
    // and so must one near the end (the end itself is the shut-down).
    const std::size_t quarter = std::size_t(wave.rate) / 4;
    int quarters = 0, sounding = 0;
    double lastSounding = 0.0;
    for (std::size_t at = quarter; (at + 2 * quarter) * 2 <= wave.samples.size(); at += quarter) {
        ++quarters;
        if (vx::test::ToneLevel(wave, at, quarter, 220.0) > 0.05) {
            ++sounding;
            lastSounding = double(at + quarter) / wave.rate;
        }
    }
    ASSERT_GT(quarters, 4);
    EXPECT_GE(sounding * 4, quarters * 3) << sounding << " of " << quarters << " quarter seconds hold the music";
    EXPECT_GE(lastSounding, seconds - 1.0) << "the music stopped at " << lastSounding << " s of " << seconds;
}

} // namespace
