// The real vxgame on the demo data with OpenAL Soft's wave backend: the
// demo's welcome chime is in the file it writes.
#include "platform/Process.h"
#include "tests/sound/SoundTestSupport.h"

#include <filesystem>

namespace {

using vx::platform::CChildProcess;

TEST(DemoSound, TheWelcomeChimeIsInTheWaveOutput)
{
    ASSERT_TRUE(std::filesystem::exists(std::string(VX_DEMO_DIR) + "/game.pack"));
    vx::test::TempDir home;
    const std::string wave = home.Utf8("out.wav");
    const auto conf = home.WriteFile("alsoft.conf", "[general]\ndrivers = wave\nchannels = stereo\n"
                                                    "sample-type = int16\nfrequency = 44100\n[wave]\nfile = " +
                                                        wave + "\n");
    const CChildProcess::Environment env = {
        {"VX_PLATFORM", std::string("headless")},
        {"ALSOFT_CONF", conf.string()},
        {"ALSOFT_DRIVERS", std::string("wave")},
        {"LSAN_OPTIONS", "suppressions=" + std::string(VX_SOURCE_DIR) + "/tests/lsan.supp"},
        {"XDG_DATA_HOME", home.Utf8("data")},
        {"HOME", home.Utf8()},
        {"XDG_RUNTIME_DIR", home.Utf8()},
    };
    const std::string logPath = home.Utf8("data/Vellmora Demo/Lanterns of Vellmora/log.vxlog");
    CChildProcess game;
    ASSERT_TRUE(game.Start({std::string(VX_DEMO_DIR) + "/vxgame"}, env, false, home.Utf8()));
    ASSERT_TRUE(vx::test::WaitFor(
        [&] { return vx::test::ReadFileBytes(logPath).find("app init complete...") != std::string::npos || !game.IsRunning(); },
        60000));
    vx::test::SleepMs(1500); // the chime lasts 0.6 s
    ASSERT_TRUE(game.IsRunning()) << vx::test::ReadFileBytes(logPath);
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);

    const auto data = vx::test::ReadWave(wave);
    ASSERT_EQ(data.channels, 2) << vx::test::ReadFileBytes(logPath);
    std::size_t first = SIZE_MAX, last = 0;
    int peak = 0;
    for (std::size_t i = 0; i < data.samples.size(); ++i) {
        const int level = std::abs(static_cast<int>(data.samples[i]));
        peak = std::max(peak, level);
        if (level <= 800) continue;
        first = std::min(first, i / 2);
        last = i / 2;
    }
    ASSERT_LT(first, last) << "the wave output is silent";
    EXPECT_NEAR((last - first) / 44100.0, 0.6, 0.05);
    EXPECT_GT(peak, 0.1 * 32768); // amplitude 0.4 at volume 80, panned to the middle
}

} // namespace
