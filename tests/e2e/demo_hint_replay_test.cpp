// The hint button on the real vxgame, headless, seeded and on the fixed step,
// for a normal player in the demo's hall: a press marks a target and starts
// the recharge, a second press within 2.6 s + 30 s is refused (the recharge
// goes on), and one after it starts a new hint. The quit's save holds the
// button's state and time.
#include "game/app/Version.h"
#include "game/play/hud/HintButton.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using game::CHintButton;
using vx::test::Recording;

constexpr const char* kUid = "hint0001";
constexpr int kHintX = CHintButton::kX + 70, kHintY = CHintButton::kY + 50;

std::int32_t I32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// The hint button's state and elapsed time in a save's HUD block: after the
// level's block, the aura and the inventory (held flag, two names, a count
// of cells and their names, 96 bytes a name).
bool ReadHint(const std::string& save, std::int32_t& state, std::int32_t& elapsed)
{
    if (save.size() < 212) return false;
    std::size_t at = 212 + static_cast<std::size_t>(I32(save, 192)) + 4;
    if (save.size() < at + 4 + 192 + 4) return false;
    at += 4 + 192 + 4 + 96 * static_cast<std::size_t>(I32(save, at + 4 + 192));
    if (save.size() < at + 8) return false;
    state = I32(save, at);
    elapsed = I32(save, at + 4);
    return true;
}

TEST(DemoHintReplay, ASecondPressWaitsForTheRechargeOf32AndAHalfSeconds)
{
    constexpr int kFirst = 3500;
    const struct {
        const char* why;
        int second; // the second press
        int quit;
        std::int32_t state;
        int low, high; // the saved elapsed ms
    } cases[] = {
        // Pressed 3.52 s in, the hint runs 2.6 s and recharges; the quit's
        // save is taken about 17.1 s in (the menu's exit and its question
        // come a second apart after the menu button).
        {"refused within the recharge", kFirst + 10000, 15000, CHintButton::kRecharging, 10000, 11500},
        // Ready again 36.12 s in: the press at 36.54 s starts another hint,
        // still running when the save is taken about 38.6 s in.
        {"taken after it", kFirst + 33000, 36600, CHintButton::kActivating, 1000, 2600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        vx::test::GameHome home;
        home.WriteProfile(kUid, "Asker", 1, 2);
        const Recording r = vx::test::PlayThenQuit(c.quit, [&c](Recording& r) {
            r.Click(kFirst, kHintX, kHintY);
            r.Click(c.second, kHintX, kHintY);
        });
        ASSERT_TRUE(vx::test::RunRecording(home, r, {game::kDemoControlsOption})) << home.Log();
        std::int32_t state = -1, elapsed = -1;
        ASSERT_TRUE(ReadHint(vx::test::ReadFileBytes(home.SavesFolder() + kUid + ".save"), state, elapsed))
            << home.Log();
        EXPECT_EQ(state, c.state);
        EXPECT_GE(elapsed, c.low);
        EXPECT_LE(elapsed, c.high);
    }
}

} // namespace
