// The first level's play after the tutorial, resumed twice from the menu:
//  1. the shelf's pages open the diary, a click outside closes it; the
//     hidden-object room is searched to its reward, whose two items fly into
//     the strip beside the lantern; the key is refused by the ribbon's stand
//     and flies back on a right click; the porch's picture frames open the
//     1200 by 900 and the 800 by 600 close-ups, each closed by a click
//     outside; back in the hall the hint marks the stand for the ribbon in
//     the strip, and the ribbon goes onto the stand and back; quit;
//  2. the portrait plays "video01" to its end; the hint, with nothing left
//     to do in the hall, marks the exit alone and starts no recharge, so the
//     porch's hint right after it is taken; the porch key is taken and
//     used on the gate; the altar's memory film, pressed early while it
//     fades in and then skipped, leaves the book glowing; the book opens
//     the diary, a click outside closes it; the hall's door opens the
//     lantern close-up and the game is quit with it open.
// Each run's saved game shows what it did.
#include "game/app/Version.h"
#include "game/play/HintButton.h"
#include "tests/story/StoryChapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

struct Point {
    int x, y;
};
Recording& Click(Recording& r, std::int32_t at, Point p, int button = 0) { return r.Click(at, p.x, p.y, button); }

// The main menu's Play; the HUD's menu button, book and hint; the in-game
// menu's exit and the question's yes.
constexpr Point kSplash{960, 540}, kMenuPlay{960, 408}, kHudMenu{65, 1020}, kBook{173, 1021},
    kHint{game::CHintButton::kX + 70, game::CHintButton::kY + 50}, kInGameExit{960, 678}, kYes{800, 668};
// The strip's cells: origin (510, 980), 115 apart, 90 by 90.
constexpr Point Cell(int i) { return {510 + 115 * i + 45, 980 + 45}; }
// The hall: the diary's shelf, the door to the hidden-object room, the
// ribbon's stand, the arch, the portrait, the door to the lantern close-up
// and a bare spot; beside the diary (its scene stands at (260, 35)) and
// outside every close-up's frame.
constexpr Point kShelf{325, 680}, kHogDoor{140, 650}, kStand{1200, 600}, kArch{800, 220}, kPortrait{1600, 150},
    kDoor{1600, 600}, kBare{960, 600}, kBesideTheDiary{100, 500}, kOutside{40, 40};
// The hidden-object room's finds and its reward panel's button.
constexpr Point kFinds[] = {{420, 520}, {760, 480}, {1040, 360}, {1160, 720}, {1400, 520}, {600, 800}, {1300, 800}};
constexpr Point kReward{760, 540};
// The porch: its way back, two picture frames, the key, the gate, the
// candle and the altar; the film's skip label at the top right.
constexpr Point kPorchWayBack{200, 500}, kFrame1200x900{1450, 380}, kFrame800x600{1550, 380}, kPorchKey{1200, 450},
    kGate{1600, 500}, kCandle{1000, 600}, kAltar{1350, 725}, kSkip{1920 - 170 + 40, 50 + 15};

const std::string kLantern = "hall/lantern", kKey = "hog_room/hog_key", kRibbon = "hog_room/hog_ribbon";

// Each run resumes by the menu's Play and ends by the in-game quit.
Recording Resumed(std::int32_t quitAt, void (*between)(Recording&))
{
    Recording r;
    for (int i = 0; i < 4; ++i) Click(r, 300 + 200 * i, kSplash);
    Click(r, 1500, kMenuPlay);
    between(r);
    Click(r, quitAt, kHudMenu);
    Click(r, quitAt + 1000, kInGameExit);
    return Click(r, quitAt + 2000, kYes);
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
    Click(r, kReward, ::kReward);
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
// 2.6 s + 30 s after its press, about 27 s into this run.
namespace second {
constexpr std::int32_t kPortrait = 4000, kExitHint = 29000, kArch = 30500, kPorchHint = 33000, kKey = 34500,
                       kKeyToHand = 36000, kGate = 37000, kCandle = 38500, kAltar = 39000, kEarlySkip = 40300,
                       kSkip = 42000, kBook = 45500, kBesideTheDiary = 47000, kDoor = 48500, kQuit = 50500;
void Steps(Recording& r)
{
    Click(r, kPortrait, ::kPortrait);
    Click(r, kExitHint, kHint);
    Click(r, kArch, ::kArch);
    Click(r, kPorchHint, kHint);
    Click(r, kKey, kPorchKey);
    Click(r, kKeyToHand, Cell(3));
    Click(r, kGate, ::kGate);
    Click(r, kCandle, ::kCandle);
    Click(r, kAltar, ::kAltar);
    Click(r, kEarlySkip, ::kSkip);
    Click(r, kSkip, ::kSkip);
    Click(r, kBook, ::kBook);
    Click(r, kBesideTheDiary, ::kBesideTheDiary);
    Click(r, kDoor, ::kDoor);
}
} // namespace second

std::int32_t I32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// What the chapter reads back from the current player's saved game: the
// header's sizes and scene, and from the HUD block the hand, the strip, the
// hint button and the diary (its page count, pages and the book's glow).
struct Saved {
    std::string error;
    std::size_t size = 0, blocks = 0;
    std::string scene, held;
    std::vector<std::string> cells;
    std::int32_t hintState = -1, hintElapsed = -1;
    std::vector<std::int32_t> pages;
    bool glow = false;
    bool huntLeft = false;
};

Saved ReadSaved(const GameHome& home)
{
    Saved s;
    const std::string settings = vx::test::ReadFileBytes(home.SavesFolder() + "settings.xml");
    const std::string key = "current_profile_uid=\"";
    const std::size_t uid = settings.find(key);
    if (uid == std::string::npos) {
        s.error = "settings.xml names no player";
        return s;
    }
    const std::size_t from = uid + key.size();
    const std::string bytes =
        vx::test::ReadFileBytes(home.SavesFolder() + settings.substr(from, settings.find('"', from) - from) + ".save");
    s.size = bytes.size();
    constexpr std::size_t kHeader = 212, kName = 96;
    const auto name = [&](std::size_t at) { return std::string(bytes.c_str() + at + 8); };
    if (bytes.size() < kHeader) {
        s.error = "no saved game";
        return s;
    }
    for (int i = 0; i < 5; ++i) s.blocks += static_cast<std::uint32_t>(I32(bytes, 192 + 4 * i));
    s.scene = name(kName);
    s.huntLeft = bytes.find("hog_hog_room") != std::string::npos;
    // The HUD block: the aura, the held flag, the held and the returning
    // object, the cells, the hint button's state and time, then the diary.
    const std::size_t hud = kHeader + static_cast<std::uint32_t>(I32(bytes, 192));
    std::size_t at = hud + 4 + 4 + 2 * kName;
    if (at + 4 > bytes.size()) {
        s.error = "no HUD block";
        return s;
    }
    s.held = name(hud + 8);
    const std::int32_t n = I32(bytes, at);
    at += 4;
    if (n < 0 || n > 20 || at + kName * static_cast<std::size_t>(n) + 12 > bytes.size()) {
        s.error = "the strip does not fit";
        return s;
    }
    for (std::int32_t i = 0; i < n; ++i, at += kName) s.cells.push_back(name(at));
    s.hintState = I32(bytes, at);
    s.hintElapsed = I32(bytes, at + 4);
    at += 8;
    const std::int32_t count = I32(bytes, at);
    at += 4;
    if (count < 0 || count > 50 || at + 4 * static_cast<std::size_t>(count) + 4 > bytes.size()) {
        s.error = "the diary does not fit";
        return s;
    }
    for (std::int32_t i = 0; i < count; ++i, at += 4) s.pages.push_back(I32(bytes, at));
    s.glow = I32(bytes, at) != 0;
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

TEST(DemoStoryChapter2, TheHiddenObjectRoomInventoryCloseupsHintsDiaryAndFilms)
{
    vx::test::ChapterTimer timer(2);
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 2, error)) << error;
    Saved start = ReadSaved(home);
    ASSERT_EQ(start.error, "") << "chapter 1's saved game";
    ASSERT_EQ(start.cells, Cells{kLantern}) << "chapter 1 put the lantern back into the strip";
    ASSERT_EQ(start.pages, (Pages{0, 1}));

    // 1. The diary, the room, the strip, the porch's close-ups, the hint for the ribbon.
    ASSERT_TRUE(vx::test::RunRecording(home, Resumed(first::kQuit, first::Steps))) << home.Log();
    ExpectCleanLog(home.Log());
    Saved saved = ReadSaved(home);
    ASSERT_EQ(saved.error, "") << home.Log();
    EXPECT_EQ(saved.size, 212 + saved.blocks) << "the header and its five blocks";
    EXPECT_EQ(saved.scene, "hall");
    EXPECT_FALSE(saved.huntLeft) << "the reward ended the room's search";
    EXPECT_EQ(saved.cells, (Cells{kLantern, kKey, kRibbon})) << "the rewards flew in after the lantern, in order; "
                                                                "the refused key and the ribbon flew back";
    EXPECT_EQ(saved.held, "");
    EXPECT_EQ(saved.pages, (Pages{0, 1, 2, 3})) << "the shelf's two pages";
    EXPECT_FALSE(saved.glow) << "the shelf's last page opened the diary";
    // Pressed 36.02 s in, the hint marked the stand for 2.6 s and recharges;
    // the quit's save is taken about 44.1 s in.
    EXPECT_EQ(saved.hintState, game::CHintButton::kRecharging) << "the ribbon's hint was taken";
    EXPECT_GE(saved.hintElapsed, 4500);
    EXPECT_LE(saved.hintElapsed, 6500);
    if (HasFailure()) return;

    // 2. The portrait's film, the exit's hint, the porch, its film skipped, the diary, a close-up left open.
    ASSERT_TRUE(vx::test::RunRecording(home, Resumed(second::kQuit, second::Steps))) << home.Log();
    ExpectCleanLog(home.Log());
    saved = ReadSaved(home);
    ASSERT_EQ(saved.error, "") << home.Log();
    EXPECT_EQ(saved.size, 212 + saved.blocks);
    EXPECT_EQ(saved.scene, "hall") << "the altar's chain led back to the hall, under the close-up";
    EXPECT_EQ(saved.cells, (Cells{kLantern, kKey, kRibbon})) << "the porch key was used on the gate";
    EXPECT_EQ(saved.held, "");
    EXPECT_EQ(saved.pages, (Pages{0, 1, 2, 3}));
    EXPECT_FALSE(saved.glow) << "the film's page made the book glow, and the book was opened";
    // The exit's hint at 29.02 s started nothing, so the porch's at 33.02 s
    // was taken: it recharges from 35.62 s, and the save is taken about 52.6 s in.
    EXPECT_EQ(saved.hintState, game::CHintButton::kRecharging);
    EXPECT_GE(saved.hintElapsed, 16000);
    EXPECT_LE(saved.hintElapsed, 18000);
    if (HasFailure()) return;
    ASSERT_TRUE(vx::test::KeepChapter(home, 2, error)) << error;
}

} // namespace
