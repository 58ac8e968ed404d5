// The first start on an empty user folder. The first run, on an X server
// with snapshots of chosen frames: the splash (the first logo pressed away,
// the second and the clip on white timed), the menu fading in, the profiles
// dialog refusing a second player of the default name, Play at difficulty 0
// opening the choice, normal, the new game's own tutorial question answered
// yes, and the intro tutorial's first step (its window as tall as its text)
// swallowing the lantern and the arch; the
// system's quit ends it. The second run, headless, resumes the tutorial at
// its first step, plays it to its end and quits in the game, which opens no
// web page: the demo ships no "website.url". Without Xvfb both run headless
// and the pictures are not checked.
#include "game/app/Version.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/DemoHall.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace vx::test::story;
using vx::test::Placed;
using vx::test::ReferenceFrame;
using vx::test::RgbImage;

struct Rect {
    int x, y, width, height;
};

// The logos, each centred at its own size (800 by 450 and 640 by 360); the
// white's corners, clear of the clip in the middle and of the replay's
// marker at the top left; the clip, its grown emblem and its title; the menu's welcome label and the part of
// the menu no widget or tilt reaches; the centred question and difficulty
// choice.
constexpr Rect kLogo1{560, 315, 800, 450}, kLogo3{640, 360, 640, 360}, kCorner{1620, 880, 260, 160},
    kClip{560, 340, 800, 400}, kEmblem{832, 372, 256, 256}, kTitle{560, 640, 800, 80}, kWelcome{120, 70, 300, 110},
    kMenuFree{1300, 0, 620, 860}, kQuestion{560, 340, 800, 400}, kChoice{600, 320, 720, 440};
// The replay's marker: its pointer at the top left and its line along the top.
constexpr Rect kMarker{0, 0, 64, 64}, kMarkerLine{0, 0, 1920, 2};
// The tutorial's first step: its message window at (700, 190), its arrow
// (196 by 196) about (173, 850); the speech line at the top, the hall's
// navigation arrows, its glint and the HUD at the bottom (from its back strip
// down) stand over the hall and its things.
constexpr Rect kMessage{700, 190, 0, 0}, kArrow{173 - 98, 850 - 98, 196, 196}, kSpeech{480, 0, 960, 300},
    kWayLeft{140, 640, 64, 80}, kWayRight{1830, 570, 64, 80}, kGlint{260, 400, 80, 90};
constexpr int kHudTop = 860;

using T = FirstStart;
// A press at kSkipLogo drops the first logo: the second starts in that frame
// and runs its 4000 ms (250 frames), the clip's entry its 8100 ms.
constexpr int kSecondLogo = FrameOfClick(T::kSkipLogo), kClipEntry = kSecondLogo + 250;
// The menu is drawn in full from about 0.7 s after the clip's entry ends
// (the splash's own fade, then the menu's from black).
constexpr int kMenuShown = kClipEntry + 590;

// Software GL on a loaded machine may take 40 ms a frame.
constexpr int kFirstRunTimeoutMs = 240000;

struct Shot {
    const char* what;
    int frame;
};
// The first logo half faded in (500 ms) and shown; the second half in, shown,
// half out (3500 ms) and faint at its end; the white half faded in, with the
// clip, still there at 8000 ms and gone at 8190 ms; the menu early in its
// fade from black and shown; the difficulty choice; the question the new
// game asks at once; the tutorial's first step after the clicks off it.
constexpr Shot kShots[] = {{"first logo half in", 31},
                           {"first logo", 80},
                           {"second logo half in", kSecondLogo + 31},
                           {"second logo", kSecondLogo + 125},
                           {"second logo half out", kSecondLogo + 219},
                           {"second logo at its end", kSecondLogo + 242},
                           {"white half in", kClipEntry + 15},
                           {"clip on white", kClipEntry + 200},
                           {"white at 8000 ms", kClipEntry + 500},
                           {"white over", kClipEntry + 512},
                           {"menu fading in", kClipEntry + 534},
                           {"menu", kMenuShown},
                           {"choice", FrameOfClick(T::kNormal) - 4},
                           {"question", FrameOfClick(T::kYes) - 4},
                           {"tutorial step", FrameOfClick(T::kEnd)}};

double Mean(const RgbImage& image, const Rect& r)
{
    return vx::test::MeanBrightness(image, r.x, r.y, r.width, r.height);
}
int Differing(const RgbImage& a, const RgbImage& b, const Rect& r)
{
    return vx::test::DifferingPixels(a, b, r.x, r.y, r.width, r.height, 24);
}

ReferenceFrame Logo(const char* picture, const Rect& r)
{
    ReferenceFrame frame;
    frame.Fill(0, 0, 1920, 1080, 0x000000)
        .Add(Placed{picture, r.x, r.y})
        .Ignore(kMarker.x, kMarker.y, kMarker.width, kMarker.height)
        .Ignore(kMarkerLine.x, kMarkerLine.y, kMarkerLine.width, kMarkerLine.height);
    return frame;
}

std::string SceneOf(const std::string& save) { return save.size() >= 212 ? std::string(save.c_str() + 96 + 8) : ""; }

void ExpectCleanLog(const std::string& log)
{
    EXPECT_EQ(log.find("[message]["), std::string::npos) << "no message box\n" << log;
    // Nor a warning of the demo's own making: a picture or a widget it lacks, an empty line.
    for (const char* fault : {"\" not found", "has no widget", "\n\n"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
}

void CheckPictures(const std::map<std::string, RgbImage>& shots)
{
    const auto& at = [&](const char* what) -> const RgbImage& { return shots.at(what); };
    const double logo1 = Mean(at("first logo"), kLogo1), logo3 = Mean(at("second logo"), kLogo3);
    ASSERT_GT(logo1, 20.0);
    ASSERT_GT(logo3, 20.0);
    // Each logo fades in and out over 1000 ms on black: half way at 500 ms
    // and at 3500 ms.
    struct Fade {
        const char* what;
        Rect area;
        double full, low, high;
    };
    const Fade fades[] = {{"first logo half in", kLogo1, logo1, 0.40, 0.60},
                          {"second logo half in", kLogo3, logo3, 0.40, 0.60},
                          {"second logo half out", kLogo3, logo3, 0.40, 0.62},
                          {"second logo at its end", kLogo3, logo3, 0.02, 0.30},
                          {"white half in", kCorner, 255.0, 0.30, 0.70},
                          {"white at 8000 ms", kCorner, 255.0, 0.98, 1.0},
                          {"white over", kCorner, 255.0, 0.0, 0.02},
                          {"menu fading in", kMenuFree, Mean(at("menu"), kMenuFree), 0.05, 0.45}};
    for (const Fade& f : fades) {
        SCOPED_TRACE(f.what);
        const double ratio = Mean(at(f.what), f.area) / f.full;
        EXPECT_GE(ratio, f.low);
        EXPECT_LE(ratio, f.high);
    }
    EXPECT_TRUE(vx::test::MatchesReference(at("first logo"), Logo("branch/logo1.jpg", kLogo1), "story1_logo1"));
    EXPECT_TRUE(vx::test::MatchesReference(at("second logo"), Logo("branch/logo3.jpg", kLogo3), "story1_logo3"));
    // The clip on white: its emblem grown to 256 by 256 (from 64 over its
    // first 1.5 s), the title under it left out (a text).
    ReferenceFrame white;
    white.Fill(0, 0, 1920, 1080, 0xFFFFFF)
        .Add(Placed{"items/lantern.png", kEmblem.x, kEmblem.y, kEmblem.width, kEmblem.height})
        .Ignore(kTitle.x, kTitle.y, kTitle.width, kTitle.height)
        .Ignore(kMarker.x, kMarker.y, kMarker.width, kMarker.height)
        .Ignore(kMarkerLine.x, kMarkerLine.y, kMarkerLine.width, kMarkerLine.height);
    EXPECT_TRUE(vx::test::MatchesReference(at("clip on white"), white, "story1_clip_on_white"));
    RgbImage allWhite;
    std::vector<std::uint8_t> covered;
    std::string error;
    ASSERT_TRUE(ReferenceFrame().Fill(0, 0, 1920, 1080, 0xFFFFFF).Compose(VX_DEMO_DATA_DIR, allWhite, covered, error))
        << error;
    EXPECT_GT(Differing(at("clip on white"), allWhite, kClip), 300) << "the clip";
    // The menu after the splash: its scene picture wherever no widget stands.
    ReferenceFrame menu;
    menu.Add(Placed{"scenes/hall.png"})
        .Ignore(0, 0, 1250, 900)
        .Ignore(1400, 860, 520, 220)
        .Ignore(kMarkerLine.x, kMarkerLine.y, kMarkerLine.width, kMarkerLine.height);
    EXPECT_TRUE(vx::test::MatchesReference(at("menu"), menu, "story1_menu_after_the_splash"));
    RgbImage hall, hallScene;
    ASSERT_TRUE(ReferenceFrame().Add(Placed{"scenes/hall.png"}).Compose(VX_DEMO_DATA_DIR, hall, covered, error))
        << error;
    ReferenceFrame hallObjects;
    ASSERT_TRUE(vx::test::AddDemoHall(hallObjects, true).Compose(VX_DEMO_DATA_DIR, hallScene, covered, error)) << error;
    // The welcome label names the player over the picture; the choice and
    // the question (no click on the hall asked for it) stand over what was
    // there before them.
    EXPECT_GT(Differing(at("menu"), hall, kWelcome), 300) << "the welcome label";
    EXPECT_GT(Differing(at("choice"), at("menu"), kChoice), kChoice.width * kChoice.height / 2) << "the choice";
    EXPECT_GT(Differing(at("question"), hallScene, kQuestion), kQuestion.width * kQuestion.height / 2)
        << "the question";
    // A tutorial arrow and message: the first step's message window over the
    // hall (its texts left out), its top as the picture's and the rest, cut
    // to the height of its lines, left out; and its arrow above the book.
    ReferenceFrame step;
    vx::test::AddDemoHall(step, true)
        .Ignore(kSpeech.x, kSpeech.y, kSpeech.width, kSpeech.height)
        .Add(Placed{"windows/tutor_message.png", kMessage.x, kMessage.y})
        .Ignore(kMessage.x, kMessage.y + 150, 520, 210)
        .Ignore(kMessage.x + 80, kMessage.y + 80, 360, 240)
        .Ignore(kMessage.x + 190, kMessage.y + 20, 130, 80)
        .Ignore(kArrow.x, kArrow.y, kArrow.width, kArrow.height)
        .Ignore(kWayLeft.x, kWayLeft.y, kWayLeft.width, kWayLeft.height)
        .Ignore(kWayRight.x, kWayRight.y, kWayRight.width, kWayRight.height)
        .Ignore(kGlint.x, kGlint.y, kGlint.width, kGlint.height)
        .Ignore(0, kHudTop, 1920, 1080 - kHudTop)
        .Ignore(kMarker.x, kMarker.y, kMarker.width, kMarker.height)
        .Ignore(kMarkerLine.x, kMarkerLine.y, kMarkerLine.width, kMarkerLine.height);
    EXPECT_TRUE(vx::test::MatchesReference(at("tutorial step"), step, "story1_tutorial_arrow_and_message"));
    EXPECT_GT(Differing(at("tutorial step"), hall, kArrow), kArrow.width * kArrow.height / 8) << "the arrow";
}

TEST(DemoStoryChapter1, FirstStartSplashMenuProfileDifficultyAndTheIntroTutorial)
{
    vx::test::ChapterTimer timer(1);
    vx::test::GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 1, error)) << error;
    vx::test::XvfbServer x;
    const bool onScreen = vx::test::CanCaptureScreen() && x.Start(1920, 1080);
    if (!onScreen) std::printf("story chapter 1: no Xvfb, so headless and no pictures checked\n");

    // 1. The splash, the menu, the dialogs and the tutorial's first step.
    std::string frames;
    for (const Shot& s : kShots) frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
    const int last = kShots[std::size(kShots) - 1].frame;
    ASSERT_TRUE(RunRecordingUntil(
        home, FirstStartRecording(), "snapshot of frame " + std::to_string(last), {game::kSnapshotFramesOption, frames},
        onScreen ? vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions) : vx::test::Headless(),
        kFirstRunTimeoutMs))
        << home.Log();
    std::string log = home.Log();
    ExpectCleanLog(log);
    EXPECT_NE(log.find("game window: level \"demo_level\" at scene \"hall\""), std::string::npos) << log;

    // One player, named by string 11, current in settings.xml; normal, and
    // tutorials on.
    std::vector<std::string> profiles;
    for (const std::string& name : home.dir.List("data/Vellmora Demo/Lanterns of Vellmora/saves"))
        if (name.ends_with(".prf")) profiles.push_back(name);
    ASSERT_EQ(profiles.size(), 1u) << log;
    const std::string uid = profiles.front().substr(0, profiles.front().size() - 4);
    const std::string profile = vx::test::ReadFileBytes(home.SavesFolder() + profiles.front());
    EXPECT_NE(profile.find("name=\"Player\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("difficulty=\"1\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("tutorial=\"1\""), std::string::npos) << "yes turned tutorials on\n" << profile;
    EXPECT_NE(vx::test::ReadFileBytes(home.SavesFolder() + "settings.xml").find("current_profile_uid=\"" + uid + "\""),
              std::string::npos);
    // The step waits for the book: the arch did not lead away, the lantern
    // was not taken, and the tutorial is saved running.
    std::string save = SaveBytes(home);
    EXPECT_EQ(SceneOf(save), "hall");
    EXPECT_EQ(save.find(std::string("hall/lantern") + '\0'), std::string::npos) << "the lantern stays";
    EXPECT_NE(save.find("demo_intro"), std::string::npos) << "the tutorial runs";

    if (onScreen) {
        std::map<std::string, RgbImage> shots;
        for (const Shot& s : kShots) {
            SCOPED_TRACE(s.what);
            ASSERT_TRUE(vx::test::ReadSnapshot(home, s.frame, shots[s.what], error)) << error;
        }
        CheckPictures(shots);
    }

    // 2. The tutorial resumed and played to its end, then the quit in the game.
    ASSERT_TRUE(vx::test::RunRecording(home, TutorialEndRecording())) << home.Log();
    log = home.Log();
    ExpectCleanLog(log);
    EXPECT_NE(log.find("saved game: level \"demo_level\" at scene \"hall\""), std::string::npos) << log;
    EXPECT_EQ(log.find("website: "), std::string::npos) << log;
    save = SaveBytes(home);
    EXPECT_EQ(SceneOf(save), "hall");
    EXPECT_NE(save.find(std::string("hall/lantern") + '\0'), std::string::npos) << "the lantern is in the inventory";
    EXPECT_EQ(save.find("demo_intro"), std::string::npos) << "the tutorial ended";
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(vx::test::KeepChapter(home, 1, error)) << error;
}

} // namespace
