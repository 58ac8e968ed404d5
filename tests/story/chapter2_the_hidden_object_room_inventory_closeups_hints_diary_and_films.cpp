// The first level's play after the tutorial, in three runs resumed from
// the menu, each one's saved game read back:
//  1. the shelf's pages open the diary, a click outside closes it; the
//     hidden-object room is searched to its reward, whose two items fly into
//     the strip beside the lantern; the key is refused by the ribbon's stand
//     and flies back on a right click; the porch's picture frames open the
//     1200 by 900 and the 800 by 600 close-ups, each closed by a click
//     outside; back in the hall the hint marks the stand for the ribbon in
//     the strip, and the stand takes the ribbon out of it; quit;
//  2. the portrait plays "video01" to its end; the hint, with nothing left
//     to do in the hall, marks the exit alone and starts no recharge; the
//     porch key is taken and used on the gate; the altar's memory film,
//     pressed early while it fades in and then skipped, leaves the book
//     glowing; its chain's tutorial question is answered yes; quit;
//  3. the book opens the diary, a click outside closes it; the hall's door
//     opens the lantern close-up and the game is quit with it open.
// Two runs of their own from the same start show what the saves cannot:
// the key points' pictures on an X server, and the hall's music around the
// portrait's film through OpenAL Soft's wave output.
#include "game/app/Version.h"
#include "game/play/hud/HintButton.h"
#include "game/play/window/GameWindow.h"
#include "platform/Process.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "tests/e2e/DemoResume.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/DemoHall.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

using namespace vx::test::story;

// The hall: the diary's shelf, the ribbon's stand, the portrait and a bare
// spot; beside the diary (its scene stands at (260, 35)) and outside every
// close-up's frame.
constexpr Point kShelf{325, 680}, kStand{1200, 600}, kPortrait{1600, 150}, kBare{960, 600}, kBesideTheDiary{100, 500},
    kOutside{40, 40};
// The hidden-object room's finds in the order of its list.
constexpr Point kFinds[] = {kHogCoin.at, kHogCandle.at,  kHogButtonA.at, kHogButtonB.at,
                            kHogKey.at,  kHogFeather.at, kHogLantern.at};
// The porch: its way back, two picture frames, the key, the gate, the
// candle and the altar; the film's skip label at the top right.
constexpr Point kPorchWayBack{200, 500}, kFrame1200x900{1450, 380}, kFrame800x600{1550, 380}, kFrame900x900{1750, 380},
    kFrame640x480{1850, 380}, kPorchKey{1200, 450}, kGate{1600, 500}, kCandle{1000, 600}, kAltar{1350, 725},
    kSkip{1920 - 170 + 40, 50 + 15};

const std::string kLanternItem = "hall/lantern", kKeyItem = "hog_room/hog_key";

// Each run resumes by the menu's Play and ends by the in-game quit.
Recording Resumed(std::int32_t quitAt, void (*between)(Recording&))
{
    Recording r;
    SkipSplash(r);
    Click(r, 1500, kMenuPlay);
    between(r);
    QuitInGame(r, quitAt);
    return r;
}

// When the first run's steps happen (replay ms). The hint may still be
// recharging from the tutorial's press, for at most 2.6 s + 30 s from the
// resume, so the first press waits for that.
namespace first {
constexpr std::int32_t kShelf = 3000, kBesideTheDiary = 4500, kHogDoor = 6000, kFirstFind = 9000, kReward = 14000,
                       kKeyToHand = 17000, kKeyToStand = 18000, kKeyBack = 19500, kArch = 21000, kFrame1200x900 = 23000,
                       kClose1200x900 = 24500, kFrame800x600 = 25500, kClose800x600 = 27000, kWayBack = 28500,
                       kHint = 36000, kRibbonToHand = 38000, kRibbonToStand = 39000, kRibbonBack = 40500, kQuit = 42000;
void Steps(Recording& r)
{
    Click(r, kShelf, ::kShelf);
    Click(r, kBesideTheDiary, ::kBesideTheDiary);
    Click(r, kHogDoor, ::kHogDoor);
    std::int32_t at = kFirstFind;
    for (const Point& find : kFinds) Click(r, at += 300, find);
    Click(r, kReward, kHogReward);
    Click(r, kKeyToHand, Cell(1));
    Click(r, kKeyToStand, kStand);
    Click(r, kKeyBack, kBare, 1);
    Click(r, kArch, ::kArch);
    Click(r, kFrame1200x900, ::kFrame1200x900);
    Click(r, kClose1200x900, kOutside);
    Click(r, kFrame800x600, ::kFrame800x600);
    Click(r, kClose800x600, kOutside);
    Click(r, kWayBack, kPorchWayBack);
    Click(r, kHint, ::kHint);
    Click(r, kRibbonToHand, Cell(2));
    Click(r, kRibbonToStand, kStand);
    Click(r, kRibbonBack, kBare, 1);
}
} // namespace first

// The second run's steps. The hint the first run pressed is ready again
// 2.6 s + 30 s after its press, about 27 s into this run. (The hint button
// lies on the panel's back strip, so a press in the porch, whose back scene
// is the hall, would also leave the porch: the porch's errands go without.)
// After the altar's film its chain asks about tutorials again: yes keeps them.
namespace second {
constexpr std::int32_t kPortrait = 4000, kExitHint = 29000, kArch = 30500, kKey = 32500, kKeyToHand = 34000,
                       kGate = 35000, kCandle = 36500, kAltar = 37000, kEarlySkip = 38500, kSkip = 40000,
                       kTutorialYes = 41500, kQuit = 43500;
void Steps(Recording& r)
{
    Click(r, kPortrait, ::kPortrait);
    Click(r, kExitHint, kHint);
    Click(r, kArch, ::kArch);
    Click(r, kKey, kPorchKey);
    Click(r, kKeyToHand, Cell(2)); // after the lantern and the key: the stand kept the ribbon
    Click(r, kGate, ::kGate);
    Click(r, kCandle, ::kCandle);
    Click(r, kAltar, ::kAltar);
    Click(r, kEarlySkip, ::kSkip);
    Click(r, kSkip, ::kSkip);
    Click(r, kTutorialYes, kYes);
}
} // namespace second

// The third run: the glowing book opens the diary, a click beside it closes
// it, and the door's close-up stays open through the quit.
namespace third {
constexpr std::int32_t kBook = 3500, kBesideTheDiary = 5000, kDoor = 6500, kQuit = 8500;
void Steps(Recording& r)
{
    Click(r, kBook, ::kBook);
    Click(r, kBesideTheDiary, ::kBesideTheDiary);
    Click(r, kDoor, ::kDoor);
}
} // namespace third

// The current player's saved game as the chapter reads it back, with the
// reason when it cannot be read.
struct Saved : SavedGame {
    std::string error;
};

Saved ReadSaved(const GameHome& home)
{
    Saved s;
    ReadCurrentSave(home, s, s.error);
    return s;
}

using Cells = std::vector<std::string>;
using Pages = std::vector<std::int32_t>;

void ExpectCleanLog(const std::string& log)
{
    EXPECT_NE(log.find("saved game: level \"demo_level\" at scene \"hall\""), std::string::npos)
        << "the game resumed in the hall\n"
        << log;
    EXPECT_EQ(log.find("[message]["), std::string::npos) << "no message box\n" << log;
    EXPECT_EQ(log.find("Command is not registered"), std::string::npos) << log;
}

struct Block {
    const char* scene;
    const char* id;
};

// The action blocks of the list that the saved game, resumed in this
// process on the same data, does not hold as done ("scene/id" each).
std::string BlocksNotDone(const GameHome& home, const std::vector<Block>& blocks)
{
    std::string missing;
    vx::test::WithResumedDemoLevel(home, [&](ka::CQuestLevel* level) {
        for (const Block& b : blocks) {
            bool done = false;
            const ka::CScene* scene = level ? level->FindScene(b.scene) : nullptr;
            const auto* scripts = scene ? dynamic_cast<const ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
            for (std::size_t i = 0; scripts && i < scripts->GetBlockCount(ka::BlockKind::Action); ++i) {
                const auto& block =
                    static_cast<const ka::scripts::CActionBlock&>(scripts->GetBlock(ka::BlockKind::Action, i));
                if (std::string_view(block.GetId().CStr()) == b.id) done = block.IsDone();
            }
            if (!done) missing += std::string(missing.empty() ? "" : ", ") + b.scene + "/" + b.id;
        }
    });
    return missing;
}

// The pictures of the key points, from a run of their own on an X server
// that starts where the chapter does (its saved game is thrown away). The
// developer keys, typed in the menu, recharge the hint at once.
namespace shots {
constexpr int FrameOf(int ms) { return (ms + game::kFixedStepMs - 1) / game::kFixedStepMs; }
constexpr std::int32_t kShelf = 3000, kBesideTheDiary = 4300, kPortrait = 5300, kSkip = 6600, kHogDoor = 9000,
                       kButtonA = 11200, kButtonB = 12300, kRestOfTheFinds = 13200, kReward = 17000, kRecharge = 19000,
                       kHint = 19200, kKeyToHand = 20100, kKeyToStand = 20700, kKeyBack = 21600, kArch = 22100,
                       kFrame1200x900 = 23900, kClose1200x900 = 24900, kFrame800x600 = 25600, kClose800x600 = 26900,
                       kFrame900x900 = 27600, kClose900x900 = 28900, kFrame640x480 = 29600, kClose640x480 = 30900,
                       kCandle = 31600, kAltar = 32100;
// The open diary; the portrait's film at once and a second in (its
// subtitle line shows from 0.5 s of the video's time); the room's list
// before the buttons, after one and after both, the strip 0.8 s after
// the reward's button, the hall; the hint; the key's refusal; the close-ups. The
// button found fades for 0.7 s: half way and after it. The reward panel
// before its button; the porch with its way back; the close-ups of the two
// sizes without a frame picture of their own. The altar's film zooms the
// play area out for its first second, half way at 0.5 s.
constexpr int kDiary = FrameOf(3800), kFilmAtOnce = FrameOf(kPortrait + 40) + 2, kFilm = FrameOf(kPortrait + 1000),
              kList2 = FrameOf(11000), kFading = FrameOf(kButtonA + 40 + 350), kList1 = FrameOf(12100),
              kList0 = FrameOf(13100), kRewarded = FrameOf(kReward + 40 + 800), kBeforeHint = FrameOf(19100),
              kMarkers = FrameOf(kHint + 700), kRefused = FrameOf(kKeyToStand + 700),
              kCloseup = FrameOf(kFrame1200x900 + 800), kCloseup800 = FrameOf(kFrame800x600 + 800),
              kRewardPanel = FrameOf(kReward - 300), kPorch = FrameOf(kClose800x600 + 650),
              kCloseup900 = FrameOf(kFrame900x900 + 800), kCloseup640 = FrameOf(kFrame640x480 + 800),
              kZoom = FrameOf(kAltar + 40 + 500);
constexpr int kFrames[] = {kDiary,      kFilmAtOnce,  kFilm,       kList2,      kFading,     kList1,
                           kList0,      kRewarded,    kBeforeHint, kMarkers,    kRefused,    kCloseup,
                           kCloseup800, kRewardPanel, kPorch,      kCloseup900, kCloseup640, kZoom};

Recording Steps()
{
    Recording r;
    SkipSplash(r);
    r.Key(1000, 'V').Key(1050, 'X').Key(1100, 'D');
    Click(r, 1500, kMenuPlay);
    Click(r, kShelf, ::kShelf);
    Click(r, kBesideTheDiary, ::kBesideTheDiary);
    Click(r, kPortrait, ::kPortrait);
    Click(r, kSkip, ::kSkip);
    Click(r, kHogDoor, ::kHogDoor);
    Click(r, kButtonA, kFinds[2]);
    Click(r, kButtonB, kFinds[3]);
    std::int32_t at = kRestOfTheFinds;
    for (const Point& find : {kFinds[0], kFinds[1], kFinds[4], kFinds[5], kFinds[6]}) Click(r, at += 300, find);
    Click(r, kReward, kHogReward);
    r.Key(kRecharge, static_cast<std::uint16_t>(game::CGameWindow::kKeyDeveloperFinish));
    Click(r, kHint, ::kHint);
    Click(r, kKeyToHand, Cell(1));
    Click(r, kKeyToStand, kStand);
    Click(r, kKeyBack, kBare, 1);
    Click(r, kArch, ::kArch);
    Click(r, kFrame1200x900, ::kFrame1200x900);
    Click(r, kClose1200x900, kOutside);
    Click(r, kFrame800x600, ::kFrame800x600);
    Click(r, kClose800x600, kOutside);
    Click(r, kFrame900x900, ::kFrame900x900);
    Click(r, kClose900x900, kOutside);
    Click(r, kFrame640x480, ::kFrame640x480);
    Click(r, kClose640x480, kOutside);
    Click(r, kCandle, ::kCandle);
    Click(r, kAltar, ::kAltar);
    return r;
}
} // namespace shots

// The scene music through OpenAL Soft's wave output, from a run of its own
// on the clock (the wave is written as the clock runs, so the fixed step
// would leave it behind): the hall's background, a 440 Hz tone, plays from
// the resume, is silent while the portrait's film and its sound (330 Hz)
// play, and comes back after the film.
namespace music {
constexpr std::int32_t kPortrait = 5000, kQuit = 12000;

void Check()
{
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 2, error)) << error;
    const Recording r = Resumed(kQuit, [](Recording& r) { Click(r, kPortrait, ::kPortrait); });
    home.dir.WriteFile("replay", r.Bytes());
    const std::string wavePath = home.dir.Utf8("out.wav");
    home.dir.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    vx::platform::CChildProcess::Environment env = home.Environment(vx::test::Headless());
    env.push_back({"ALSOFT_CONF", home.dir.Utf8("alsoft.conf")});
    env.push_back({"ALSOFT_DRIVERS", std::string("wave")});
    vx::platform::CChildProcess game;
    ASSERT_TRUE(game.Start({home.game, game::kSeedOption, "1", "--replay", home.dir.Utf8("replay")}, env));
    int code = -1;
    if (!game.Wait(90000, &code)) {
        game.Terminate();
        game.Wait(30000);
        FAIL() << "the run did not end\n" << home.Log();
    }
    EXPECT_EQ(code, 0) << home.Log();

    const vx::test::WaveData wave = vx::test::ReadWave(wavePath);
    ASSERT_EQ(wave.channels, 2) << home.Log();
    // Windows of 50 ms: where each tone is loud.
    constexpr std::size_t kWindow = 2205;
    const std::size_t windows = wave.samples.size() / 2 / kWindow;
    std::vector<double> hall(windows), film(windows);
    double hallPeak = 0.0, filmPeak = 0.0;
    for (std::size_t w = 0; w < windows; ++w) {
        hall[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 440.0);
        film[w] = vx::test::ToneLevel(wave, w * kWindow, kWindow, 330.0);
        hallPeak = std::max(hallPeak, hall[w]);
        filmPeak = std::max(filmPeak, film[w]);
    }
    ASSERT_GT(hallPeak, 0.05) << "the hall's background plays";
    ASSERT_GT(filmPeak, 0.05) << "the film's sound plays";
    std::size_t filmFirst = windows, filmLast = 0;
    for (std::size_t w = 0; w < windows; ++w)
        if (film[w] > filmPeak * 0.5) filmFirst = std::min(filmFirst, w), filmLast = w;
    const auto loudHall = [&](std::size_t from, std::size_t to) {
        for (std::size_t w = from; w < to && w < windows; ++w)
            if (hall[w] > hallPeak * 0.5) return true;
        return false;
    };
    EXPECT_TRUE(loudHall(0, filmFirst)) << "the hall's music before the film";
    // The hall's music fades out over the film's first half second (ten
    // windows); its volume follows the game's frames, so on a loaded machine
    // the last step comes a frame or two later: the silence is checked from
    // 0.7 s on.
    for (std::size_t w = filmFirst + 14; w + 10 < filmLast; ++w)
        EXPECT_LT(hall[w], 0.01) << "no hall's music under the film at " << w * 0.05 << " s";
    EXPECT_TRUE(loudHall(filmLast, filmLast + 100)) << "the hall's music within 5 s after the film's sound";
}
} // namespace music

using vx::test::Placed;
using vx::test::ReferenceFrame;
using vx::test::RgbImage;

// The hall as the resumed game draws it, away from its glint, the sparkles
// above the panel and the panel.
ReferenceFrame Hall()
{
    ReferenceFrame frame;
    return vx::test::AddDemoHall(frame, false).Within(0, 0, 1920, 820).IgnoreReplayMarker().Ignore(200, 350, 200, 200);
}

void CheckShots(const GameHome& home)
{
    std::vector<RgbImage> shots;
    for (int frame : shots::kFrames) {
        RgbImage shot;
        std::string error;
        EXPECT_TRUE(vx::test::ReadSnapshot(home, frame, shot, error)) << error;
        shots.push_back(shot);
    }
    if (::testing::Test::HasFailure()) return;
    const RgbImage &diary = shots[0], &atOnce = shots[1], &film = shots[2], &list2 = shots[3], &fading = shots[4],
                   &list1 = shots[5], &list0 = shots[6], &rewarded = shots[7], &beforeHint = shots[8],
                   &markers = shots[9], &refused = shots[10], &closeup = shots[11], &closeup800 = shots[12],
                   &rewardPanel = shots[13], &porch = shots[14], &closeup900 = shots[15], &closeup640 = shots[16],
                   &zoom = shots[17];

    // The diary's book at (260, 35) with the shelf's two pages, their texts
    // left out, above the panel's back strip (from 880 on).
    EXPECT_TRUE(vx::test::MatchesReference(diary,
                                           ReferenceFrame()
                                               .Add({"diary/book.png", 260, 35})
                                               .Add({"diary/page3.png", 385, 135})
                                               .Add({"diary/page4.png", 1055, 135})
                                               .Add({"diary/bookmark.png", 1480, 35, 60, 180})
                                               .Within(260, 35, 1400, 845)
                                               .Ignore(340, 485, 570, 290)
                                               .Ignore(1010, 485, 570, 290),
                                           "chapter2_diary"));
    // The film from its first frames: no fade in, so the subtitle strip is
    // there at once; its line shows a second in, as the video's time says.
    const ReferenceFrame strip = ReferenceFrame().Add({"ui/video_sub.png", 0, 1012}).IgnoreReplayMarker();
    EXPECT_TRUE(vx::test::MatchesReference(atOnce, strip, "chapter2_film_at_once"));
    EXPECT_TRUE(vx::test::MatchesReference(
        film, ReferenceFrame(strip).Add({"ui/video_subtitle.png", 510, 1027}).Ignore(1700, 40, 220, 72),
        "chapter2_film_subtitle"));
    EXPECT_GT(vx::test::DifferingPixels(atOnce, film, 510, 1027, 900, 36), 900 * 36 / 2)
        << "the subtitle line follows the video's time";
    EXPECT_GT(vx::test::MeanBrightness(atOnce, 0, 100, 1920, 900), 20.0) << "the video shows at once";

    // The room under its list (its finds and the list left out): the list's
    // button label changes with each of the two finds, the coin's does not.
    // Its picture is the hall's at alpha 200 over black, tinted (170, 140, 255).
    const ReferenceFrame room = ReferenceFrame()
                                    .Add({"scenes/hall.png", 0, 0, 0, 0, 0xFF856DC8})
                                    .Within(0, 0, 1920, 260)
                                    .IgnoreReplayMarker()
                                    .Ignore(1560, 260, 80, 80);
    EXPECT_TRUE(vx::test::MatchesReference(list2, room, "chapter2_hidden_object_room"));
    constexpr int kButtonX = 900, kCoinX = 480, kLabelY = 985, kLabelW = 300, kLabelH = 45;
    EXPECT_GT(vx::test::DifferingPixels(list2, list1, kButtonX, kLabelY, kLabelW, kLabelH), 50) << "(2) to (1)";
    EXPECT_GT(vx::test::DifferingPixels(list1, list0, kButtonX, kLabelY, kLabelW, kLabelH), 50) << "(1) to none";
    EXPECT_EQ(vx::test::DifferingPixels(list2, list0, kCoinX, kLabelY, kLabelW, kLabelH), 0);
    // The first button (40 by 64 at (1040, 360)) half faded, then gone.
    constexpr int kButtonAreaX = 1000, kButtonAreaY = 310, kButtonArea = 80;
    EXPECT_GT(vx::test::DifferingPixels(list2, fading, kButtonAreaX, kButtonAreaY, kButtonArea, kButtonArea + 20), 200);
    EXPECT_GT(vx::test::DifferingPixels(fading, list1, kButtonAreaX, kButtonAreaY, kButtonArea, kButtonArea + 20), 200);

    // The list stands in for the strip: none of its cells' boxes shows
    // through it or below it, between the list's names.
    for (int cell = 0; cell < 10; ++cell)
        EXPECT_NEAR(vx::test::MeanBrightness(list2, Cell(cell).x - 10, 1045, 20, 25),
                    vx::test::MeanBrightness(list2, Cell(cell).x + 50, 1045, 8, 25), 4.0)
            << "no cell's box under the list at cell " << cell;
    // The reward panel (570 wide) in the middle of the screen, its content
    // in the middle of the panel: its left and right borders, and the
    // button's label as far from each.
    EXPECT_GT(vx::test::MeanBrightness(rewardPanel, 675, 300, 6, 200), 120.0) << "the panel's left border";
    EXPECT_GT(vx::test::MeanBrightness(rewardPanel, 1239, 300, 6, 200), 120.0) << "the panel's right border";
    EXPECT_NEAR(vx::test::MeanBrightness(rewardPanel, 810, 530, 150, 90),
                vx::test::MeanBrightness(rewardPanel, 960, 530, 150, 90), 25.0)
        << "the button about the panel's middle";

    // 0.8 s after the reward's button the rewards are in the strip's cells 1
    // and 2 beside the lantern (empty while the diary was open), and the
    // room gives way to the hall.
    for (int cell : {1, 2})
        EXPECT_GT(vx::test::DifferingPixels(rewarded, diary, Cell(cell).x - 30, Cell(cell).y - 30, 60, 60), 300)
            << "a reward in cell " << cell;
    EXPECT_TRUE(vx::test::MatchesReference(beforeHint, Hall(), "chapter2_hall_after_the_room"));

    // The key offered to the stand: the refusal's line across the top.
    EXPECT_EQ(vx::test::DifferingPixels(beforeHint, markers, 0, 0, 1920, 100), 0);
    EXPECT_GT(vx::test::DifferingPixels(beforeHint, refused, 0, 0, 1920, 100), 20000) << "the refusal's line";

    // The hint for the ribbon: a marker on the stand and one on the ribbon's cell.
    EXPECT_TRUE(vx::test::MatchesReference(markers, Hall().Ignore(1050, 450, 300, 300), "chapter2_hint"));
    EXPECT_GT(vx::test::DifferingPixels(beforeHint, markers, 1100, 500, 200, 200), 2000) << "the stand's marker";
    EXPECT_GT(vx::test::DifferingPixels(beforeHint, markers, Cell(2).x - 60, Cell(2).y - 60, 120, 120), 1000)
        << "the ribbon's cell's marker";
    EXPECT_LT(vx::test::DifferingPixels(beforeHint, markers, Cell(4).x - 45, Cell(4).y - 45, 90, 90), 20)
        << "an empty cell stays as it was";

    // Each close-up's view, the hall's picture at its size, centred on the
    // screen at (960 - w / 2, 505 - h / 2), inside its frame (48 wider on
    // each side, 40 higher above), whose close button is left out.
    const auto closeupReference = [](int w, int h, const char* frame, int frameW) {
        const int x = 960 - w / 2, y = 505 - h / 2, fx = x - 48, fy = y - 40;
        return ReferenceFrame()
            .Add({"scenes/view_" + std::to_string(w) + "x" + std::to_string(h) + ".png", x, y})
            .Add({frame, fx, fy})
            .Within(fx, fy, frameW, std::min(h + 80, 880 - fy))
            .Ignore(fx + frameW - 108, fy, 108, 100);
    };
    EXPECT_TRUE(vx::test::MatchesReference(closeup, closeupReference(1200, 900, "screens/closeup.png", 1296),
                                           "chapter2_closeup_1200x900"))
        << "the view at (360, 55), the frame at (312, 15)";
    EXPECT_TRUE(vx::test::MatchesReference(closeup800, closeupReference(800, 600, "screens/closeup_800x600.png", 896),
                                           "chapter2_closeup_800x600"))
        << "the view at (560, 205), the frame at (512, 165)";
    // The porch's way back into the hall is drawn where it is clicked.
    EXPECT_TRUE(vx::test::MatchesReference(
        porch, ReferenceFrame().Add({"scenes/porch_way_back.png", 100, 140}).Within(100, 140, 200, 800),
        "chapter2_porch_way_back"));
    // The close-ups of the sizes without a frame picture of their own: the
    // borrowed frame keeps its border, whose gold line runs along the view's
    // edges with no gap on any side.
    for (const auto& [shot, w, h] : {std::tuple{&closeup900, 900, 900}, std::tuple{&closeup640, 640, 480}}) {
        const int x = 960 - w / 2, y = (810 - h) / 2 + 100;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_GT(vx::test::MeanBrightness(*shot, x - 4, y + 100, 4, h - 200), 150.0) << "left";
        EXPECT_GT(vx::test::MeanBrightness(*shot, x + w, y + 100, 4, h - 200), 150.0) << "right";
        EXPECT_GT(vx::test::MeanBrightness(*shot, x + 150, y - 4, w - 300, 4), 150.0) << "top";
        EXPECT_GT(vx::test::MeanBrightness(*shot, x + 100, y + h, w - 200, 4), 150.0) << "bottom";
    }
    // Half way through its zoom the porch is drawn 0.9 of its size about
    // the centre: black beyond its edges, the porch within them.
    EXPECT_LT(vx::test::MeanBrightness(zoom, 0, 200, 80, 600), 3.0) << "left of the narrowed play area";
    EXPECT_LT(vx::test::MeanBrightness(zoom, 1840, 200, 80, 600), 3.0) << "right of it";
    EXPECT_GT(vx::test::DifferingPixels(zoom, closeup800, 150, 200, 200, 600), 1000) << "the porch within it";
}

TEST(DemoStoryChapter2, TheHiddenObjectRoomInventoryCloseupsHintsDiaryAndFilms)
{
    vx::test::ChapterTimer timer(2);
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 2, error)) << error;
    Saved start = ReadSaved(home);
    ASSERT_EQ(start.error, "") << "chapter 1's saved game";
    ASSERT_EQ(start.cells, Cells{kLanternItem}) << "chapter 1 put the lantern back into the strip";
    ASSERT_EQ(start.pages, (Pages{0, 1}));

    // 0. The pictures, on an X server.
    {
        vx::test::XvfbServer x;
        if (vx::test::CanCaptureScreen() && x.Start(1920, 1080)) {
            GameHome pictures;
            ASSERT_TRUE(vx::test::StartChapter(pictures, 2, error)) << error;
            std::string list;
            for (int f : shots::kFrames) list += (list.empty() ? "" : ",") + std::to_string(f);
            // The last picture is taken during the altar's film, where no
            // click of the game's own quit passes: the system's quit ends it.
            ASSERT_TRUE(RunRecordingUntil(
                pictures, shots::Steps(), "snapshot of frame " + std::to_string(shots::kZoom) + ":",
                {game::kSnapshotFramesOption, list}, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
                << pictures.Log();
            CheckShots(pictures);
        } else {
            std::printf("story chapter 2: no X server, the screenshots are not checked\n");
        }
    }

    // The music around a film, on the clock.
    music::Check();
    if (HasFatalFailure()) return;

    // 1. The diary, the room, the strip, the porch's close-ups, the hint for the ribbon.
    ASSERT_TRUE(vx::test::RunRecording(home, Resumed(first::kQuit, first::Steps))) << home.Log();
    ExpectCleanLog(home.Log());
    Saved saved = ReadSaved(home);
    ASSERT_EQ(saved.error, "") << home.Log();
    EXPECT_EQ(saved.size, 212 + saved.blocks) << "the header and its five blocks";
    EXPECT_EQ(saved.scene, "hall");
    EXPECT_FALSE(saved.huntLeft) << "the reward ended the room's search";
    EXPECT_EQ(saved.cells, (Cells{kLanternItem, kKeyItem}))
        << "the rewards flew in after the lantern, in order; "
           "the refused key flew back and the stand took the ribbon";
    EXPECT_EQ(saved.held, "");
    EXPECT_EQ(saved.pages, (Pages{0, 1, 2, 3})) << "the shelf's two pages";
    EXPECT_FALSE(saved.glow) << "the shelf's last page opened the diary";
    // Pressed 36.02 s in, the hint marked the stand for 2.6 s and recharges;
    // the quit's save is taken about 44.1 s in.
    EXPECT_EQ(saved.hintState, game::CHintButton::kRecharging) << "the ribbon's hint was taken";
    EXPECT_GE(saved.hintElapsed, 4500);
    EXPECT_LE(saved.hintElapsed, 6500);

    if (HasFailure()) return;

    // 2. The portrait's film, the exit's hint, the porch's key and film, its tutorial question.
    ASSERT_TRUE(vx::test::RunRecording(home, Resumed(second::kQuit, second::Steps))) << home.Log();
    ExpectCleanLog(home.Log());
    saved = ReadSaved(home);
    ASSERT_EQ(saved.error, "") << home.Log();
    EXPECT_EQ(saved.size, 212 + saved.blocks);
    EXPECT_EQ(saved.scene, "hall") << "the altar's chain led back to the hall";
    EXPECT_EQ(saved.cells, (Cells{kLanternItem, kKeyItem})) << "the porch key was used on the gate";
    EXPECT_EQ(saved.held, "");
    EXPECT_EQ(saved.pages, (Pages{0, 1, 2, 3})) << "the film's page was there already";
    EXPECT_TRUE(saved.glow) << "added without opening the diary, it made the book glow";
    // Ready again about 27.1 s in, the button stayed ready through the
    // exit's hint at 29.02 s: the save about 45.6 s in finds it ready for
    // about 18.5 s.
    EXPECT_EQ(saved.hintState, game::CHintButton::kReady) << "the exit's hint started no recharge";
    EXPECT_GE(saved.hintElapsed, 17000);
    EXPECT_LE(saved.hintElapsed, 20000);
    EXPECT_NE(vx::test::ReadFileBytes(home.SavesFolder() + CurrentUid(home) + ".prf").find("tutorial=\"1\""),
              std::string::npos)
        << "yes kept the tutorials on";

    if (HasFailure()) return;

    // 3. The book's diary, then a close-up left open.
    ASSERT_TRUE(vx::test::RunRecording(home, Resumed(third::kQuit, third::Steps))) << home.Log();
    ExpectCleanLog(home.Log());
    saved = ReadSaved(home);
    ASSERT_EQ(saved.error, "") << home.Log();
    EXPECT_EQ(saved.size, 212 + saved.blocks);
    EXPECT_EQ(saved.scene, "hall") << "the close-up is not the main view's scene";
    EXPECT_EQ(saved.cells, (Cells{kLanternItem, kKeyItem}));
    EXPECT_EQ(saved.pages, (Pages{0, 1, 2, 3}));
    EXPECT_FALSE(saved.glow) << "the book opened the diary";
    // Resumed in this process once: a second environment after the first
    // would find the texture manager on the first one's released table.
    EXPECT_EQ(BlocksNotDone(home, {{"hall", "read_shelf"},
                                   {"hall", "show_ribbon"},
                                   {"hall", "watch_intro"},
                                   {"porch", "take_key"},
                                   {"porch", "open_gate"},
                                   {"porch", "catch_candle"},
                                   {"porch", "light_altar"}}),
              "");

    if (HasFailure()) return;
    ASSERT_TRUE(vx::test::KeepChapter(home, 2, error)) << error;
}

} // namespace
