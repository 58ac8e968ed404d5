// The demo's hidden-object room on the real vxgame, headless, seeded and on
// the fixed step, searched over two runs: the first finds three items and
// quits, and its save keeps the room and its search; the second resumes in
// the room, where the four finds left complete it (so the same three are
// struck), and the reward's button fills the strip and leaves the room.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::test::Recording;

struct Point {
    int x, y;
};
// The hall's door to the room, the room's seven finds and its reward panel's button.
constexpr Point kHogDoor{140, 650}, kReward{960, 575};
constexpr Point kFinds[] = {{420, 520}, {760, 480}, {1040, 360}, {1160, 720}, {1400, 520}, {600, 800}, {1300, 800}};
constexpr const char* kUid = "hogr0001";

// A name record in the save: its text and the zero after it.
std::string KeyName(const char* text) { return std::string(text) + '\0'; }
// The save's header: the level's name record, then the scene's (96 bytes
// each, an 8-byte header before the text).
std::string SceneOf(const std::string& save) { return save.size() > 212 ? std::string(save.c_str() + 96 + 8) : ""; }

TEST(DemoHogResumeReplay, AResumedSearchKeepsItsFindsAndTheRestCompleteIt)
{
    vx::test::GameHome home;
    home.WriteProfile(kUid, "Finder", 1, 2);
    const std::string savePath = home.SavesFolder() + kUid + ".save";

    const Recording first = vx::test::PlayThenQuit(9000, [](Recording& r) {
        r.Click(3500, kHogDoor.x, kHogDoor.y);
        for (int i = 0; i < 3; ++i) r.Click(6000 + 300 * i, kFinds[i].x, kFinds[i].y);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, first, {game::kDemoControlsOption})) << home.Log();
    std::string save = vx::test::ReadFileBytes(savePath);
    ASSERT_GE(save.size(), 212u) << home.Log();
    EXPECT_EQ(SceneOf(save), "hog_room") << "the quit in the room keeps the room";
    EXPECT_NE(save.find("hog_hog_room"), std::string::npos) << "and its search";
    EXPECT_EQ(save.find(KeyName("hog_room/hog_key")), std::string::npos) << "no reward yet";

    const Recording second = vx::test::PlayThenQuit(12000, [](Recording& r) {
        for (int i = 3; i < 7; ++i) r.Click(4000 + 300 * (i - 3), kFinds[i].x, kFinds[i].y);
        r.Click(8000, kReward.x, kReward.y);
    });
    ASSERT_TRUE(vx::test::RunRecording(home, second, {game::kDemoControlsOption})) << home.Log();
    const std::string log = home.Log();
    save = vx::test::ReadFileBytes(savePath);
    ASSERT_GE(save.size(), 212u) << log;
    EXPECT_EQ(SceneOf(save), "hall") << "the reward leaves the room for the scene before it\n" << log;
    EXPECT_EQ(save.find("hog_hog_room"), std::string::npos) << "no hidden-object entry is left";
    const std::size_t key = save.find(KeyName("hog_room/hog_key")), ribbon = save.find(KeyName("hog_room/hog_ribbon"));
    ASSERT_NE(key, std::string::npos) << "the four finds completed the room: its rewards are in the strip\n" << log;
    ASSERT_NE(ribbon, std::string::npos);
    EXPECT_LT(key, ribbon);
}

} // namespace
