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
    const auto conf = home.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wave));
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
    // The engine's controls ring the chime as they open; the main menu does not.
    ASSERT_TRUE(game.Start({std::string(VX_DEMO_DIR) + "/vxgame", "--demo-controls"}, env, false, home.Utf8()));
    ASSERT_TRUE(vx::test::WaitFor(
        [&] {
            return vx::test::ReadFileBytes(logPath).find("app init complete...") != std::string::npos ||
                   !game.IsRunning();
        },
        60000));
    vx::test::SleepMs(1500); // the chime lasts 0.6 s
    ASSERT_TRUE(game.IsRunning()) << vx::test::ReadFileBytes(logPath);
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);

    const auto data = vx::test::ReadWave(wave);
    ASSERT_EQ(data.channels, 2) << vx::test::ReadFileBytes(logPath);
    // The music plays under it, so the chime is found by its pitch (660 Hz)
    // in windows of 20 ms.
    constexpr std::size_t kWindow = 882;
    std::size_t first = SIZE_MAX, last = 0;
    double peak = 0.0;
    for (std::size_t at = 0; (at + kWindow) * 2 <= data.samples.size(); at += kWindow) {
        const double level = vx::test::ToneLevel(data, at, kWindow, 660.0);
        peak = std::max(peak, level);
        if (level <= 0.05) continue;
        first = std::min(first, at);
        last = at + kWindow;
    }
    ASSERT_LT(first, last) << "no chime in the wave output";
    EXPECT_NEAR((last - first) / 44100.0, 0.6, 0.06);
    EXPECT_GT(peak, 0.1); // amplitude 0.4 at volume 80, panned to the middle
}

} // namespace
