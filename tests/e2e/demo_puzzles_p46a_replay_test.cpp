// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared player (normal difficulty, tutorials off) in a user
// folder of its own: recordings press "Play" in the engine's controls, go
// from the hall to the puzzle hall and solve a close-up as a player would,
// then quit through the in-game menu, which saves. In two chapters, each
// from a new game: the cake, decorated by its recipe card with the rose from
// under the lid carried through the strip; then the police station's stairs
// climbed, which open the wires' device, and the wires hung home. The
// wires' shuffle is the seed's: a first run of the same recording up to the
// device reads it from the log, and the second hangs each wire on its own
// socket. The saved game, resumed in this process on the same data, has the
// puzzles' blocks done.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/PuzzleHallReplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;
namespace hall = vx::test::puzzlehall;

constexpr const char* kUid = "puzzle46";

class DemoPuzzles46aReplay : public ::testing::Test {
protected:
    void SetUp() override { home.WriteProfile(kUid, "Solver", 1, 2); }

    void Play(std::int32_t quitAt, const std::function<void(Recording&)>& between)
    {
        vx::test::puzzlehall::PlayToSave(home, kUid, quitAt, between);
    }

    GameHome home;
};

TEST_F(DemoPuzzles46aReplay, TheCakeIsDecoratedByItsRecipe)
{
    std::int32_t end = 0;
    const auto between = [&end](Recording& r) {
        const std::int32_t at = hall::SolveCake(r, hall::Enter(r, hall::ToPuzzleHall(r), hall::kCakeDoor));
        end = hall::CloseAfterFinish(r, at);
    };
    Recording probe;
    between(probe);
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    EXPECT_NE(log.find("[game][1]: cake: solved"), std::string::npos) << log;
    EXPECT_EQ(log.find("cake: no "), std::string::npos) << log;
    EXPECT_EQ(hall::BlocksDone(home.SavesFolder(), {"01_Cake"}), (std::vector<bool>{true}));
}

TEST_F(DemoPuzzles46aReplay, TheStairsOpenTheDeviceAndTheWiresHangHome)
{
    // The shuffle, as the device opens in this recording.
    std::int32_t opened = 0;
    const auto open = [&opened](Recording& r) { opened = hall::ToTheWires(r, hall::ToPuzzleHall(r)); };
    Recording first;
    open(first);
    Play(opened + 2000, open);
    ASSERT_FALSE(HasFatalFailure());
    const std::string shuffled = home.Log();
    const std::string line = "camera_provoda: sockets 1 to 6 hold wires";
    const std::size_t at = shuffled.find(line);
    ASSERT_NE(at, std::string::npos) << shuffled;
    std::istringstream numbers(shuffled.substr(at + line.size(), 24));
    std::array<int, 6> hold{};
    for (int& n : hold) numbers >> n;
    ASSERT_NE(hold, (std::array<int, 6>{1, 2, 3, 4, 5, 6})) << "the shuffle ends crossed";

    std::int32_t end = 0;
    const auto between = [&end, hold](Recording& r) {
        const std::int32_t solved = hall::HangWiresHome(r, hall::ToTheWires(r, hall::ToPuzzleHall(r)), hold);
        end = hall::CloseAfterFinish(r, solved);
    };
    Recording probe;
    between(probe);
    std::filesystem::remove(home.SavesFolder() + kUid + ".save");
    Play(end + 1000, between);
    ASSERT_FALSE(HasFatalFailure());
    const std::string log = home.Log();
    EXPECT_NE(log.find(shuffled.substr(at, line.size() + 12)), std::string::npos) << "the same shuffle\n" << log;
    EXPECT_NE(log.find("[game][1]: camera_provoda: solved"), std::string::npos) << log;
    EXPECT_EQ(log.find("camera_provoda: no "), std::string::npos) << log;
    EXPECT_EQ(hall::BlocksDone(home.SavesFolder(), {"19_Camera_Provoda"}), (std::vector<bool>{true}));
}

} // namespace
