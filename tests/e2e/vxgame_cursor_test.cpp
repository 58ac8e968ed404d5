// The game's cursors in the real vxgame on the demo, headless: every cursor
// file beside the executable loads (no "... not loaded" line), and a
// recording that plays the demo, goes through the hall's arch to the porch
// and hovers the porch's way back, its left exit in arrows.xml, has the game
// switch to the left-exit cursor.
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;

// The controls window's "Play" button, as "properties/gui.xml" places it; the
// hall's arch to the porch and the porch's way back, as the quest does.
constexpr int kPlayX = 260 + 752 + 150, kPlayY = 190 + 680 + 28;
constexpr int kArchX = 960, kArchY = 150;
constexpr int kWayBackX = 200, kWayBackY = 500;

InputRecord Record(std::int32_t time, InputRecordType type, std::uint16_t value, int x, int y)
{
    InputRecord r;
    r.time = time;
    r.typeAndModifiers = static_cast<std::uint8_t>(type);
    r.value = value;
    r.data = static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
    return r;
}

TEST(VxgameCursors, HoveringALeftExitSetsTheLeftExitCursor)
{
    const std::vector<InputRecord> records = {
        Record(500, InputRecordType::MouseMove, 0, kPlayX, kPlayY),
        Record(600, InputRecordType::MouseDown, 0, kPlayX, kPlayY),
        Record(700, InputRecordType::MouseUp, 0, kPlayX, kPlayY),
        // In the hall: through the arch, then the switch to the porch runs.
        Record(2500, InputRecordType::MouseMove, 0, kArchX, kArchY),
        Record(2600, InputRecordType::MouseDown, 0, kArchX, kArchY),
        Record(2700, InputRecordType::MouseUp, 0, kArchX, kArchY),
        Record(5000, InputRecordType::MouseMove, 0, kWayBackX, kWayBackY),
        Record(5100, InputRecordType::MouseMove, 0, kWayBackX + 10, kWayBackY + 10),
        Record(5200, InputRecordType::MouseMove, 0, kWayBackX + 20, kWayBackY + 20),
    };
    vx::test::GameHome home;
    // Asked about tutorials before: the new game asks nothing.
    home.WriteProfile("curs0001", "Cy", 1, 2);
    const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(records);
    home.dir.WriteFile("replay", std::string(bytes.begin(), bytes.end()));
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame, game::kDemoControlsOption, "--replay", home.dir.Utf8("replay")},
                           home.Environment(vx::test::Headless())));
    // The log is written through a buffer: it is read once the game has ended,
    // well after the last record (5.2 s into the run).
    ASSERT_TRUE(home.WaitForFirstFrame(game, 60000));
    std::this_thread::sleep_for(std::chrono::seconds(8));
    ASSERT_TRUE(game.Terminate());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    EXPECT_NE(log.find("game window: level \"demo_level\" at scene \"hall\""), std::string::npos) << log;
    EXPECT_NE(log.find("[game][2]: try to change windows cursor to 9\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not loaded"), std::string::npos) << "every cursor file loads\n" << log;
}

} // namespace
