// Chapter 5: a second player, at hard difficulty, from the user folder the
// finished game left (one normal player, no saved game), in two runs:
//  1. The profiles dialog makes "Hana" (typed over the offered name), who is
//     current once it closes; Play asks the difficulty, and hard is chosen.
//     The new game's "ask_tutorial" turns her tutorials off without a
//     question, and the hall's notice board only greets her: the next click
//     already reaches the hall's door.
//     In the hidden-object room five misclicks 600 ms apart leave the next
//     find alone; five 400 ms apart start the punishment, which swallows
//     finds 0.5 s and 7.7 s on and lets one through 8.3 s on. The quit in the
//     room keeps its search, read back by resuming it in this process.
//  2. The resumed search is finished and rewarded. In the puzzle hall the
//     skip of a hard player charges for 120 s from a close-up's opening: a
//     press 119.5 s after the bricks opened leaves them unsolved, one 120.5 s
//     after the board of papers opened solves it. The quit in the puzzle hall
//     leaves her saved game for the next chapter.
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "tests/e2e/DemoResume.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vx::test::story;
using vx::test::GameHome;
using vx::test::Recording;

constexpr const char* kName = "Hana";

// The scene a saved game resumes in: the second name record of its header.
std::string SceneOf(const std::string& save) { return save.size() > 212 ? std::string(save.c_str() + 96 + 8) : ""; }

TEST(DemoStoryChapter5, ASecondPlayerAtHardDifficultyMisclicksInTheHiddenObjectRoomAndSkipsAPuzzle)
{
    vx::test::ChapterTimer timer(5);
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 5, error)) << error;
    const std::string firstUid = CurrentUid(home);
    ASSERT_EQ(firstUid.size(), 8u) << "the chapter before left a current player";
    const std::string firstProfile = vx::test::ReadFileBytes(home.SavesFolder() + firstUid + ".prf");
    ASSERT_FALSE(firstProfile.empty());
    ASSERT_EQ(ProfileFiles(home).size(), 1u);

    // 1. The new player, hard, the notice board and the misclicks. The
    // punishment runs from the fifth quick misclick's press.
    constexpr std::int32_t kSlow = 18000, kQuick = 21500, kPunished = kQuick + 4 * 400;
    Recording first;
    SkipSplash(first);
    Click(first, 2000, kChangePlayer);
    Click(first, 3000, kProfilesNew);
    first.Type(4000, u"Hana");
    Click(first, 5000, kEditOk);
    Click(first, 6000, kProfilesOk);
    Click(first, 7000, kMenuPlay);
    Click(first, 8000, kHard);
    Click(first, 9000, kChooseOk);
    Click(first, 13000, kNoticeBoard);
    Click(first, 15000, kHogDoor);
    for (int i = 0; i < 5; ++i) Click(first, kSlow + 600 * i, kHogBackground);
    Click(first, kSlow + 4 * 600 + 300, kHogCoin.at);
    for (int i = 0; i < 5; ++i) Click(first, kQuick + 400 * i, kHogBackground);
    Click(first, kPunished + 500, kHogCandle.at);
    Click(first, kPunished + 7700, kHogButtonA.at);
    Click(first, kPunished + 8300, kHogFeather.at);
    QuitInGame(first, kPunished + 10000);
    ASSERT_TRUE(vx::test::RunRecording(home, first, {}, 120000)) << home.Log();

    ASSERT_EQ(ProfileFiles(home).size(), 2u) << home.Log();
    const std::string uid = CurrentUid(home);
    ASSERT_EQ(uid.size(), 8u);
    ASSERT_NE(uid, firstUid) << "the new player is current";
    const std::string profile = vx::test::ReadFileBytes(home.SavesFolder() + uid + ".prf");
    EXPECT_NE(profile.find(std::string("name=\"") + kName + "\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("difficulty=\"2\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("tutorial=\"2\""), std::string::npos) << "asked nothing, no tutorials\n" << profile;
    const std::string savePath = home.SavesFolder() + uid + ".save";
    std::string save = vx::test::ReadFileBytes(savePath);
    ASSERT_GE(save.size(), 212u) << home.Log();
    EXPECT_EQ(SceneOf(save), "hog_room") << "no question held the door's click back\n" << home.Log();
    EXPECT_NE(save.find("hog_hog_room"), std::string::npos) << "the quit in the room keeps its search";
    vx::test::WithResumedDemoLevel(home, [](ka::CQuestLevel* level) {
        ASSERT_NE(level, nullptr);
        const ka::CScene* room = level->FindScene("hog_room");
        ASSERT_NE(room, nullptr);
        const struct {
            const HogFind& find;
            bool found;
            const char* why;
        } cases[] = {
            {kHogCoin, true, "five misclicks 600 ms apart punish nothing"},
            {kHogCandle, false, "swallowed 0.5 s into the punishment"},
            {kHogButtonA, false, "swallowed 7.7 s into the punishment"},
            {kHogFeather, true, "the punishment is over 8.3 s on"},
            {kHogKey, false, "never clicked"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            const ka::CSceneObject* object = room->FindObject(c.find.object);
            ASSERT_NE(object, nullptr) << c.find.object;
            EXPECT_EQ(object->HasFlag(4), c.found) << c.find.object;
        }
    });
    EXPECT_EQ(vx::test::ReadFileBytes(home.SavesFolder() + firstUid + ".prf"), firstProfile)
        << "the first player is untouched";

    // 2. The rest of the room, then the skip in the puzzle hall. Both doors
    // open a puzzle the skip solves once charged.
    constexpr std::int32_t kBricks = 16000, kPapers = kBricks + 122000;
    Recording second;
    SkipSplash(second);
    Click(second, 2000, kMenuPlay);
    std::int32_t at = 5000;
    for (const HogFind& f : {kHogCandle, kHogButtonA, kHogButtonB, kHogKey, kHogLantern})
        Click(second, at += 300, f.at);
    Click(second, 9000, kHogReward);
    Click(second, 12000, kPuzzleHallDoor);
    Click(second, kBricks, kBricksDoor);
    Click(second, kBricks + 119500, kSkip);
    Click(second, kBricks + 120500, kBesideCloseup);
    Click(second, kPapers, kPapersDoor);
    Click(second, kPapers + 120500, kSkip);
    Click(second, kPapers + 126000, kBesideCloseup);
    QuitInGame(second, kPapers + 128000);
    ASSERT_TRUE(vx::test::RunRecording(home, second, {}, 300000)) << home.Log();
    save = vx::test::ReadFileBytes(savePath);
    ASSERT_GE(save.size(), 212u) << home.Log();
    EXPECT_EQ(SceneOf(save), "puzzle_hall") << home.Log();
    EXPECT_EQ(save.find("hog_hog_room"), std::string::npos) << "the search is over";
    EXPECT_EQ(vx::test::puzzlehall::BlocksDone(home.SavesFolder(), {"bricks", "papers"}),
              (std::vector<bool>{false, true}))
        << "not ready 119.5 s after a close-up opened, ready 120.5 s after";

    ASSERT_TRUE(vx::test::KeepChapter(home, 5, error)) << error;
}

} // namespace
