// The real vxgame, headless, played by a recording at a hard player's pace
// through the demo's uses of the game's script keywords: the porch's lamps,
// pebble, candle (with its cut-scene) and charm, then the hidden-object room,
// punished for five quick misclicks, searched to the end (the lantern found by
// its block's "hog_complete") and left through the reward. The quit's save
// names the hall, holds both rewards in order and no hidden-object entry, and
// the log holds the badge's "set_flags" line and no unregistered command.
// Another run hangs the hall's lantern on its hook ("complete_level") and
// leaves the second level by the study's corner ("end_game").
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;

struct Point {
    int x, y;
};
// The controls window's "Play" (as "properties/gui.xml" places it) and the
// demo objects' places (main scenes fill the design frame).
constexpr Point kPlay{260 + 752 + 150, 190 + 680 + 28};
constexpr Point kArch{800, 220}, kHogDoor{140, 650}, kLamps{800, 250}, kPebble{800, 780}, kBench{600, 725},
    kCandle{1000, 600}, kAltar{1350, 725}, kCharm{450, 600}, kBackground{960, 200}, kReward{960, 575}, kDoor{1600, 600};
// The inventory strip's first cell (its origin is (510, 998)), the lantern close-up's
// hook (the 800 by 600 close-up's view stands at (560, 205)), the gallery's
// lantern and doors, and the study's corner.
constexpr Point kHallLantern{700, 640}, kCell0{555, 1030}, kHook{560 + 400, 205 + 200}, kGalleryLantern{400, 500},
    kStudyDoor{1700, 600}, kStudyExit{1750, 190};
constexpr Point kFinds[] = {{420, 520}, {760, 480}, {1040, 360}, {1160, 720}, {1400, 520}, {600, 800}, {1300, 800}};

class Recording {
public:
    void Click(std::int32_t at, Point p)
    {
        Add(at, InputRecordType::MouseMove, p);
        Add(at + 20, InputRecordType::MouseDown, p);
        Add(at + 40, InputRecordType::MouseUp, p);
    }
    std::string Bytes() const
    {
        const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(m_Records);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Add(std::int32_t at, InputRecordType type, Point p)
    {
        InputRecord r;
        r.time = at;
        r.typeAndModifiers = static_cast<std::uint8_t>(type);
        r.data = static_cast<std::uint16_t>(p.x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16);
        m_Records.push_back(r);
    }
    std::vector<InputRecord> m_Records;
};

// A hard player who was asked about tutorials already.
void WriteHardProfile(const vx::test::GameHome& home)
{
    home.WriteSettings("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                       "current_profile_uid=\"hard0001\" />\n");
    home.dir.WriteFile("data/Vellmora Demo/Lanterns of Vellmora/saves/hard0001.prf",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"Hard\" uid=\"hard0001\" "
                       "sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"2\" flags=\"0\" "
                       "tutorial=\"0\" />\n");
}

// The save's header: the level's name record, then the scene's (96 bytes each,
// an 8-byte header before the text).
constexpr std::size_t kSceneText = 96 + 8;

std::string KeyName(const char* text)
{
    std::string name(text);
    name.push_back('\0');
    return name;
}

TEST(DemoCommandsReplay, AHardPlayerRunsThePorchsErrandsAndTheHiddenObjectRoom)
{
    Recording r;
    r.Click(1500, kPlay);
    r.Click(3500, kArch);
    r.Click(5000, kLamps);
    r.Click(9000, kPebble);
    r.Click(9500, kBench);
    r.Click(10000, kCandle);
    r.Click(10500, kAltar);
    // The cut-scene, the tutorial and the way back to the hall take a while.
    r.Click(26000, kArch);
    r.Click(28000, kCharm);
    // The hidden-object room: five misclicks 100 ms apart, a find refused
    // during the punishment, then every item once it is over.
    for (int i = 0; i < 5; ++i) r.Click(31000 + 100 * i, kBackground);
    r.Click(31700, kFinds[0]);
    std::int32_t at = 41000;
    for (const Point& find : kFinds) r.Click(at += 300, find);
    r.Click(46000, kReward);

    vx::test::GameHome home;
    WriteHardProfile(home);
    home.dir.WriteFile("replay", r.Bytes());
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kSeedOption, "7", game::kFixedStepOption, game::kDemoControlsOption,
                            "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::Headless())));
    ASSERT_TRUE(home.WaitForLog("game window: level \"demo_level\" at scene \"hall\"", 60000)) << home.Log();
    // The last press is due 44.5 s after the level started; the autosave
    // then writes the hall's save with the rewards (the fixed step runs
    // ahead of the clock).
    const std::string savePath = home.UserFolder() + "/saves/hard0001.save";
    const auto done = [&] {
        const std::string save = vx::test::ReadFileBytes(savePath);
        return save.size() > 212 && save.substr(kSceneText, 5) == KeyName("hall") &&
               save.find(KeyName("hog_room/hog_ribbon")) != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (std::chrono::steady_clock::now() < end && game.IsRunning() && !done())
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();

    const std::string log = home.Log();
    EXPECT_NE(log.find("==================================== set flags to porch/porch_badge as 770\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Command is not registered"), std::string::npos) << log;

    const std::string save = vx::test::ReadFileBytes(savePath);
    ASSERT_GE(save.size(), 212u) << log;
    EXPECT_EQ(save.substr(kSceneText, 5), KeyName("hall")) << "the quit's save names the previous scene";
    const std::size_t key = save.find(KeyName("hog_room/hog_key"));
    const std::size_t ribbon = save.find(KeyName("hog_room/hog_ribbon"));
    ASSERT_NE(key, std::string::npos) << "the rewards are in the inventory";
    ASSERT_NE(ribbon, std::string::npos);
    EXPECT_LT(key, ribbon) << "in the order of the reward panel";
    EXPECT_EQ(save.find("hog_hog_room"), std::string::npos) << "no hidden-object entry is left";
    const std::string profile = vx::test::ReadFileBytes(home.UserFolder() + "/saves/hard0001.prf");
    EXPECT_NE(profile.find("tutorial=\"2\""), std::string::npos)
        << "the new game turned a hard player's tutorials off without a question";
}

TEST(DemoCommandsReplay, TheHookEndsTheFirstLevelAndTheStudysCornerTheGame)
{
    Recording r;
    r.Click(1500, kPlay);
    // The lantern into the inventory, from the strip into the hand, onto the hook.
    r.Click(3500, kHallLantern);
    r.Click(5000, kCell0);
    r.Click(5500, kDoor);
    r.Click(7500, kHook);
    // After the hook's remark and the manor's film, the second level: the
    // gallery's lantern unblocks the study, whose corner ends the game.
    r.Click(17500, kGalleryLantern);
    r.Click(21500, kStudyDoor);
    r.Click(24500, kStudyExit);

    vx::test::GameHome home;
    WriteHardProfile(home);
    home.dir.WriteFile("replay", r.Bytes());
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kSeedOption, "7", game::kFixedStepOption, game::kDemoControlsOption,
                            "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::Headless())));
    ASSERT_TRUE(home.WaitForLog("game window: level \"demo_manor\" at scene \"gallery\"", 90000)) << home.Log();
    // The fixed step runs ahead of the clock: the presses of the second level
    // and several autosave periods have passed within a few seconds.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::string savePath = home.UserFolder() + "/saves/hard0001.save";
    EXPECT_FALSE(std::filesystem::exists(savePath)) << "end_game deleted the saved game\n" << home.Log();
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0) << home.Log();
    const std::string log = home.Log();
    EXPECT_EQ(log.find("Command is not registered"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(savePath)) << "the quit after the end saves no game";
}

// The porch's altar plays the memory film from its "show_film": the chain
// waits until the skip label ends the film, then goes on (the diary's page,
// the tutorial's steps, which are off, and the hall). The film plays from
// 2 s after the altar; left alone its 5 s and the 2 s of its fade out would
// keep the game until 9.5 s after it, yet the quit from 6 s after the altar
// saves in the hall.
TEST(DemoCommandsReplay, TheFilmWaitsForItsSkipAndThenTheChainGoesOn)
{
    // The skip label stands at the top right, 170 from the right edge.
    static constexpr Point kSkip{1920 - 170 + 40, 50 + 15};
    const vx::test::Recording r = vx::test::PlayThenQuit(16500, [](vx::test::Recording& r) {
        for (const auto& [at, p] :
             {std::pair{3500, kArch}, std::pair{5000, kLamps}, std::pair{9000, kPebble}, std::pair{9500, kBench},
              std::pair{10000, kCandle}, std::pair{10500, kAltar}, std::pair{12800, kSkip}})
            r.Click(at, p.x, p.y);
    });
    vx::test::GameHome home;
    WriteHardProfile(home); // asked no tutorial question
    ASSERT_TRUE(vx::test::RunRecording(home, r, {game::kDemoControlsOption})) << home.Log();
    const std::string log = home.Log();
    const std::string save = vx::test::ReadFileBytes(home.SavesFolder() + "hard0001.save");
    ASSERT_GE(save.size(), 212u) << log;
    EXPECT_EQ(save.substr(kSceneText, 5), KeyName("hall")) << "the chain after the film opened the hall\n" << log;
}

} // namespace
