// The HUD on the real vxgame, headless, seeded and on the fixed step, after
// the demo's hidden-object room. A normal player (tutorials off) first runs
// through the room, so the user folder holds a save with its two rewards in
// cells 0 and 1; each run after it resumes the save the one before wrote:
//  1. the pointer rests on the first reward's icon, a click takes it into the
//     hand and a right click flies it back to its cell; the ribbon goes onto
//     the hall's stand, which takes it out of the strip; the arch leads to
//     the porch (its left exit's cursor shows) and the back strip, not that
//     exit, back to the hall; the quit's save has the key alone in cell 0,
//     an empty hand, the stand's block done and the hall, the porch's back
//     neighbour, in its header;
//  2. the key is taken into the hand, then quit: the save keeps it as the
//     hand's;
//  3. quit at once: the key is back in the strip, the hand empty.
// Every run ends through the HUD's menu button: the in-game menu's exit,
// answered yes. Under Xvfb, pictures of chosen frames show the label of the
// reward under the resting pointer and the refusal comment of a wrong item.
#include "game/app/Version.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "tests/e2e/DemoResume.h"
#include "tests/e2e/GameRun.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;

constexpr const char* kUid = "hud00001";

struct Point {
    int x, y;
};
// The hall's door to the hidden-object room, the room's finds and its reward
// panel's button.
constexpr Point kHogDoor{140, 650}, kReward{960, 575};
constexpr Point kFinds[] = {{420, 520}, {760, 480}, {1040, 360}, {1160, 720}, {1400, 520}, {600, 800}, {1300, 800}};
// The strip's cells: origin (510, 998), 115 px apart, 90 by 90.
constexpr Point kCell0{510 + 45, 998 + 45}, kCell1{510 + 115 + 45, 998 + 45};
// The hall's ribbon stand and arch and a bare spot of the scene.
constexpr Point kStand{1200, 600}, kArch{800, 220}, kScene{960, 600};
// The porch's way back, its left exit.
constexpr Point kPorchWayBack{200, 500};

Recording& Click(Recording& r, std::int32_t at, Point p, int button = 0) { return r.Click(at, p.x, p.y, button); }

using vx::test::PlayThenQuit;

// The HUD block of a saved game: the inventory as it writes it.
struct SavedInventory {
    std::string heldInInventory, held, returning;
    std::vector<std::string> cells;
    bool read = false;
};

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// A 96-byte name record: an 8-byte header, then the text on zeros.
std::string Name(const std::string& bytes, std::size_t at) { return std::string(bytes.c_str() + at + 8); }

SavedInventory ReadInventory(const std::string& save)
{
    SavedInventory inv;
    if (save.size() < 212) return inv;
    std::size_t at = 212 + U32(save, 192) + 4; // the level's block, then the aura
    if (save.size() < at + 4 + 96 + 96 + 4) return inv;
    inv.heldInInventory = U32(save, at) ? "yes" : "no";
    inv.held = Name(save, at + 4);
    inv.returning = Name(save, at + 4 + 96);
    const std::uint32_t n = U32(save, at + 4 + 192);
    at += 4 + 192 + 4;
    for (std::uint32_t i = 0; i < n && i < 20 && at + 96 <= save.size(); ++i, at += 96)
        inv.cells.push_back(Name(save, at));
    inv.read = true;
    return inv;
}

using Cells = std::vector<std::string>;
const std::string kKey = "hog_room/hog_key", kRibbon = "hog_room/hog_ribbon";

class DemoHudReplay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Ada", 1, 2); }
    std::string Save() const { return vx::test::ReadFileBytes(home.SavesFolder() + kUid + ".save"); }
    // The hidden-object room, searched to the end and left through the
    // reward: the save every test starts from.
    void ThroughTheHiddenObjectRoom()
    {
        const Recording room = PlayThenQuit(16000, [](Recording& r) {
            Click(r, 3500, kHogDoor);
            std::int32_t at = 6000;
            for (const Point& find : kFinds) Click(r, at += 300, find);
            Click(r, 11000, kReward);
        });
        ASSERT_TRUE(vx::test::RunRecording(home, room, {game::kDemoControlsOption})) << home.Log();
        const SavedInventory inv = ReadInventory(Save());
        ASSERT_TRUE(inv.read) << home.Log();
        ASSERT_EQ(inv.cells, (Cells{kKey, kRibbon})) << "the prepared save: both rewards in the strip";
    }
    // Whether the hall's block of that id is done in the saved game, resumed
    // in a game window of this process on the same data.
    bool HallBlockDone(const char* id) const
    {
        bool done = false;
        vx::test::WithResumedDemoLevel(home, [&](ka::CQuestLevel* level) {
            const ka::CScene* hall = level ? level->FindScene("hall") : nullptr;
            const auto* scripts = hall ? dynamic_cast<const ka::CSceneScripts*>(hall->GetScripts()) : nullptr;
            for (std::size_t i = 0; scripts && i < scripts->GetBlockCount(ka::BlockKind::Action); ++i) {
                const auto& block =
                    static_cast<const ka::scripts::CActionBlock&>(scripts->GetBlock(ka::BlockKind::Action, i));
                if (std::string_view(block.GetId().CStr()) == id) done = block.IsDone();
            }
        });
        return done;
    }

    GameHome home;
};

TEST_F(DemoHudReplay, TheRewardsGoBetweenStripHandAndHallAndAHeldOneComesBackLastInTheStrip)
{
    ThroughTheHiddenObjectRoom();
    ASSERT_FALSE(HasFatalFailure());
    SavedInventory inv;

    // 1. The strip, the hand, the stand, the porch and back.
    const Recording first = PlayThenQuit(21000, [](Recording& r) {
        r.Move(4000, 500, 900).Move(4100, kCell0.x, kCell0.y); // rests on the key's icon: its label
        Click(r, 5500, kCell0);                                // into the hand
        Click(r, 6500, kScene, 1);                             // flies back to its cell
        Click(r, 8500, kCell1);                                // the ribbon
        Click(r, 9500, kStand);                                // the stand takes it for good
        Click(r, 11000, kScene, 1);                            // nothing left to put back
        Click(r, 13000, kArch);
        r.Move(15500, kPorchWayBack.x, kPorchWayBack.y); // the porch's left exit: its cursor
        Click(r, 17000, kPorchWayBack);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, first, {game::kDemoControlsOption})) << home.Log();
    std::string log = home.Log();
    EXPECT_NE(log.find("saved game: level \"demo_level\" at scene \"hall\""), std::string::npos) << log;
    EXPECT_NE(log.find("try to change windows cursor to 9"), std::string::npos) << "the porch was entered";
    std::string save = Save();
    inv = ReadInventory(save);
    ASSERT_TRUE(inv.read) << log;
    EXPECT_EQ(inv.cells, Cells{kKey}) << "the ribbon hangs on its stand";
    EXPECT_EQ(inv.held, "") << "an empty hand";
    EXPECT_EQ(inv.returning, "");
    EXPECT_EQ(Name(save, 96), "hall") << "the porch's left exit leads home";
    EXPECT_TRUE(HallBlockDone("show_ribbon"));
    EXPECT_FALSE(HasFailure()) << log;

    // 2. The key into the hand, then quit.
    const Recording second = PlayThenQuit(6000, [](Recording& r) { Click(r, 4000, kCell0); });
    ASSERT_TRUE(vx::test::RunRecording(home, second, {game::kDemoControlsOption})) << home.Log();
    inv = ReadInventory(Save());
    ASSERT_TRUE(inv.read) << home.Log();
    EXPECT_EQ(inv.held, kKey);
    EXPECT_EQ(inv.heldInInventory, "yes");
    EXPECT_EQ(inv.cells, Cells{});

    // 3. Resumed and quit at once: the key is last in the strip.
    const Recording third = PlayThenQuit(4000, [](Recording&) {});
    ASSERT_TRUE(vx::test::RunRecording(home, third, {game::kDemoControlsOption})) << home.Log();
    inv = ReadInventory(Save());
    ASSERT_TRUE(inv.read) << home.Log();
    EXPECT_EQ(inv.cells, Cells{kKey});
    EXPECT_EQ(inv.held, "");
    EXPECT_EQ(inv.heldInInventory, "no");
}

// Under Xvfb, on the fixed step, with the pictures of chosen frames (frame N
// shows the game at N * 16 ms): the key's label above its cell after the
// pointer rests on it, and the refusal comment at the top once the key is
// offered to the ribbon's stand, each against a frame before either.
TEST_F(DemoHudReplay, UnderXvfbTheLabelShowsOverTheRestingPointerAndTheRefusalAtTheTop)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    ThroughTheHiddenObjectRoom();
    ASSERT_FALSE(HasFatalFailure());

    // 240: the hall resumed (3840 ms); 330: resting on the key since 4100 ms;
    // 440: the key offered to the stand at 6500 ms.
    const Recording shots = PlayThenQuit(7500, [](Recording& r) {
        r.Move(4100, kCell0.x, kCell0.y);
        Click(r, 5500, kCell0);
        Click(r, 6500, kStand);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, shots,
                                       {game::kDemoControlsOption, game::kSnapshotFramesOption, "240,330,440"}, 120000,
                                       vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    vx::test::RgbImage before, label, refusal;
    for (auto [frame, image] : {std::pair{240, &before}, {330, &label}, {440, &refusal}}) {
        SCOPED_TRACE(frame);
        std::string error;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, frame, *image, error)) << error << "\n" << home.Log();
    }
    // On the key's cell's top edge, where the label's box stands (centred on
    // the cell's top middle, at the strip's origin).
    constexpr int kLabelX = kCell0.x - 50, kLabelY = 980, kLabelW = 100, kLabelH = 30;
    EXPECT_GT(vx::test::DifferingPixels(before, label, kLabelX, kLabelY, kLabelW, kLabelH), 1000);
    EXPECT_EQ(vx::test::DifferingPixels(before, refusal, kLabelX, kLabelY, kLabelW, kLabelH), 0)
        << "the label is gone with the key in the hand";
    // The speech line's banner and text across the top.
    EXPECT_EQ(vx::test::DifferingPixels(before, label, 0, 0, 1920, 100), 0);
    EXPECT_GT(vx::test::DifferingPixels(before, refusal, 0, 0, 1920, 100), 20000);
}

// The hall's lantern into the strip and from there into the hand, which draws
// it at the pointer (the replay moves the system pointer), resting between the
// in-game menu's "options" and "menu" buttons. The menu, opened once with an
// empty hand (frame 237, 3.8 s) and once with the lantern held (frame 518,
// 8.3 s), shows the same there: its panel lies over the held object. Frames
// 170 (2.7 s) and 450 (7.2 s), before each opening, show the lantern at the
// pointer.
TEST(DemoHudHand, UnderXvfbTheInGameMenuCoversTheObjectInTheHand)
{
    if (!vx::test::CanCaptureScreen()) GTEST_SKIP() << "xwd is not available";
    vx::test::XvfbServer x;
    if (!x.Start(1920, 1080)) GTEST_SKIP() << "Xvfb is not available";
    // The menu (480 by 440) is centred at (720, 320): "options" ends at y 526, "menu" starts at 560.
    constexpr Point kRest{960, 543}, kHudMenu{65, 1020}, kContinue{960, 408}, kHallLantern{700, 640};
    GameHome home;
    home.WriteProfile("hand0001", "Di", 1, 2); // asked before: the new game asks nothing
    const Recording r = PlayThenQuit(9000, [&](Recording& rec) {
        rec.Move(2500, kRest.x, kRest.y);
        Click(rec, 3000, kHudMenu);
        rec.Move(3300, kRest.x, kRest.y);
        Click(rec, 4000, kContinue);
        Click(rec, 5000, kHallLantern);
        Click(rec, 6500, kCell0);
        rec.Move(7000, kRest.x, kRest.y);
        Click(rec, 7500, kHudMenu);
        rec.Move(7800, kRest.x, kRest.y);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, r,
                                       {game::kDemoControlsOption, game::kSnapshotFramesOption, "170,237,450,518"},
                                       120000, vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions)))
        << home.Log();
    vx::test::RgbImage emptyHand, emptyHandMenu, held, heldMenu;
    for (auto [frame, image] : {std::pair{170, &emptyHand}, {237, &emptyHandMenu}, {450, &held}, {518, &heldMenu}}) {
        SCOPED_TRACE(frame);
        std::string error;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, frame, *image, error)) << error << "\n" << home.Log();
    }
    // Between the two buttons, about the pointer.
    constexpr int kX = kRest.x - 60, kY = 528, kW = 120, kH = 30;
    ASSERT_GT(vx::test::DifferingPixels(emptyHand, held, kX, kY, kW, kH), 200) << "the lantern at the pointer";
    EXPECT_EQ(vx::test::DifferingPixels(emptyHandMenu, heldMenu, kX, kY, kW, kH), 0) << "under the menu's panel";
}

} // namespace
