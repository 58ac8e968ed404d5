// The real vxgame driven by a recording the test makes ("--replay FILE"): the
// controls window's buttons ring the bell, start the lantern clip and play the
// hall video, the slider is dragged and a name is typed. Headless, the log
// tells each reaction and OpenAL Soft's wave output holds the bell over the
// music; on an X server the clip and the video frames are on the screen.
#include "frame/InputReplay.h"
#include "game/app/DemoDialog.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;
using vx::test::GameHome;
using Clock = std::chrono::steady_clock;

// Design units: the controls window's corner and its controls' centres, as
// "properties/gui.xml" places them.
constexpr int kWindowX = 260, kWindowY = 190;
struct Point {
    int x, y;
};
constexpr Point kRing{kWindowX + 198, kWindowY + 120};
constexpr Point kLight{kWindowX + 198, kWindowY + 200};
constexpr Point kShow{kWindowX + 198, kWindowY + 280};
constexpr Point kThumb{kWindowX + 334, kWindowY + 416}; // at the right end: the volume starts full
constexpr Point kEdit{kWindowX + 198, kWindowY + 534};

// A recording built step by step, 120 ms apart, after a first half second.
class Recording {
public:
    void Move(Point p) { Add(InputRecordType::MouseMove, 0, p); }
    void Click(Point p)
    {
        Move(p);
        Add(InputRecordType::MouseDown, 0, p);
        Add(InputRecordType::MouseUp, 0, p);
    }
    void Drag(Point from, Point to)
    {
        Move(from);
        Add(InputRecordType::MouseDown, 0, from);
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        Move(to);
        Add(InputRecordType::MouseUp, 0, to);
    }
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) Add(InputRecordType::Char, c, {0, 0});
    }
    std::string Bytes() const
    {
        const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(m_Records);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Add(InputRecordType type, std::uint16_t value, Point p)
    {
        InputRecord r;
        r.time = 500 + 120 * static_cast<std::int32_t>(m_Records.size());
        r.typeAndModifiers = static_cast<std::uint8_t>(type);
        r.value = value;
        if (type != InputRecordType::Char)
            r.data =
                static_cast<std::uint16_t>(p.x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16);
        m_Records.push_back(r);
    }
    std::vector<InputRecord> m_Records;
};

TEST(DemoReplay, ButtonsSliderAndEditReactAndTheBellRingsOverTheMusic)
{
    GameHome home;
    Recording recording;
    recording.Click(kRing);
    recording.Click(kLight);
    recording.Click(kShow);
    recording.Drag(kThumb, {kWindowX + 140, kThumb.y});
    recording.Click(kEdit);
    recording.Type(u"Ada");
    home.dir.WriteFile("replay", recording.Bytes());
    const std::string wavePath = home.dir.Utf8("out.wav");
    home.dir.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::string("wave")});

    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption, "--replay", home.dir.Utf8("replay")}, env));
    // The name is typed last; the bell (0.8 s) is over by then.
    ASSERT_TRUE(home.WaitForLog("demo: name \"Ada\"", 60000)) << home.Log();
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);

    const std::string log = home.Log();
    for (const char* line :
         {"demo: bell rung", "demo: clip started", "demo: video playing", "demo: name \"A\"", "demo: name \"Ad\""})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The thumb was dragged to the left: the music's group went down, never to 0.
    const std::size_t volume = log.rfind("demo: music volume ");
    ASSERT_NE(volume, std::string::npos) << log;
    const int percent = std::stoi(log.substr(volume + 19));
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 60);
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
    EXPECT_EQ(log.find("[message]["), std::string::npos) << log;

    // The bell (880 Hz) sounds in the wave over the music (220 Hz).
    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2);
    constexpr std::size_t kWindow = 882;
    double bell = 0.0, music = 0.0;
    for (std::size_t at = 0; (at + kWindow) * 2 <= wave.samples.size(); at += kWindow) {
        bell = std::max(bell, vx::test::ToneLevel(wave, at, kWindow, 880.0));
        music = std::max(music, vx::test::ToneLevel(wave, at, kWindow, 220.0));
    }
    EXPECT_GT(bell, 0.05);
    EXPECT_GT(music, 0.05);
}

// Pixels of the region that are the lantern's warm yellow.
int WarmPixels(const vx::test::RgbImage& shot, int x0, int y0, int w, int h)
{
    int warm = 0;
    for (int y = y0; y < y0 + h && y < shot.height; ++y)
        for (int x = x0; x < x0 + w && x < shot.width; ++x) {
            const std::uint32_t c = shot.At(x, y);
            warm += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 140 && (c & 0xFF) < 140;
        }
    return warm;
}

int ChangedPixels(const vx::test::RgbImage& a, const vx::test::RgbImage& b, int x0, int y0, int w, int h)
{
    int changed = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

TEST(DemoReplay, TheClipAndTheVideoFramesAreOnTheScreen)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    // Full screen on a 16:9 screen: the design frame is the screen.
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    GameHome home;
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings screen_mode=\"1\"/>\n");
    Recording recording;
    recording.Click(kLight);
    recording.Click(kShow);
    home.dir.WriteFile("replay", recording.Bytes());
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption, "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions))));
    ASSERT_TRUE(home.WaitForLog("demo: video playing", 60000)) << home.Log();

    using game::CDemoDialog;
    const int vx0 = kWindowX + int(CDemoDialog::kVideoX), vy0 = kWindowY + int(CDemoDialog::kVideoY);
    const int vw = int(CDemoDialog::kVideoWidth), vh = int(CDemoDialog::kVideoHeight);
    const int cx0 = kWindowX + int(CDemoDialog::kClipX), cy0 = kWindowY + int(CDemoDialog::kClipY);
    // Frames come slowly under the sanitizers: look until both show.
    vx::test::RgbImage previous;
    int warm = 0, changed = 0;
    std::string error;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && game.IsRunning()) {
        vx::test::RgbImage shot;
        if (vx::test::CaptureScreen(x.Display(), shot, error) && shot.width == 1920 && shot.height == 1080) {
            warm = WarmPixels(shot, cx0, cy0, 600, 300);
            // The video moves on: the region changes from one look to the next.
            if (previous.width == shot.width)
                changed = std::max(changed, ChangedPixels(previous, shot, vx0, vy0, vw, vh));
            previous = shot;
            if (warm > 300 && changed > vw * vh / 10) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(warm, 300) << "the lantern clip is not on the screen " << error;
    EXPECT_GT(changed, vw * vh / 10) << "the video does not play " << error;
    EXPECT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
}

} // namespace
