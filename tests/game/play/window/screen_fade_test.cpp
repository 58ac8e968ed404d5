// The screen fade: its 0.35 s to black (or from it), the one callback at its
// end, a restart, and the black it draws over the whole design frame.
#include "game/play/window/ScreenFade.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Keeps the argument of each call, so a test can check the number of calls and the value passed
// together.
struct Calls final : game::ICallBack {
    void OnCallBack(std::uintptr_t argument) override { arguments.push_back(argument); }
    std::vector<std::uintptr_t> arguments;
};

TEST(ScreenFade, DarkensOverAThirdOfASecondAndCallsBackOnceWithZero)
{
    // Both steps overshoot 0.35 s by less than one step: 22 updates of 0.016 reach 0.352 s, and 4
    // updates of 0.1 reach 0.4 s.
    for (float dt : {0.016f, 0.1f}) {
        SCOPED_TRACE(dt);
        Calls calls;
        game::CScreenFade fade(&calls);
        fade.Start(1);
        EXPECT_TRUE(fade.IsActive());
        EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f);
        float elapsed = 0.0f, last = 0.0f;
        while (fade.IsActive()) {
            fade.Update(dt);
            elapsed += dt;
            // The update that ends the fade puts the value back to 0, so the growth checks below
            // hold only while it is still active.
            if (!fade.IsActive()) break;
            // The value rises by 3 per second and is not capped at 1: after 21 steps of 0.016 s,
            // still before the end, 1.008 is expected.
            EXPECT_NEAR(fade.GetValue(), 3.0f * elapsed, 1e-4f);
            EXPECT_GT(fade.GetValue(), last);
            last = fade.GetValue();
        }
        EXPECT_GE(elapsed, 0.35f);
        EXPECT_LT(elapsed, 0.35f + dt);
        EXPECT_EQ(calls.arguments, std::vector<std::uintptr_t>{0});
        EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f) << "ends clear";
        fade.Update(dt);
        EXPECT_EQ(calls.arguments.size(), 1u) << "once";
    }
}

TEST(ScreenFade, ASecondStartRestartsAndOtherDirectionsBrighten)
{
    Calls calls;
    game::CScreenFade fade(&calls);
    fade.Start(1);
    // 15 steps make 0.24 s, so the second start interrupts a fade that is still running.
    for (int i = 0; i < 15; ++i) fade.Update(0.016f);
    fade.Start(1);
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.0f);
    // 21 steps make 0.336 s. Time kept from the first start would bring it to 0.576 s and end the
    // fade early.
    for (int i = 0; i < 21; ++i) fade.Update(0.016f);
    EXPECT_TRUE(fade.IsActive()) << "0.35 s from the second start";
    EXPECT_TRUE(calls.arguments.empty());
    for (int direction : {0, -1, 2}) {
        SCOPED_TRACE(direction);
        fade.Start(direction);
        EXPECT_FLOAT_EQ(fade.GetValue(), 1.0f);
        fade.Update(0.1f);
        // Brightening falls at the same rate: 1 - 3 * 0.1 = 0.7.
        EXPECT_NEAR(fade.GetValue(), 0.7f, 1e-5f);
    }
}

// The black is a filled quad over the design frame, at the fade's strength;
// nothing shows while the fade is inactive.
TEST(ScreenFade, FillsTheDesignFrameAndIsTransparentWhileInactive)
{
    vx::test::EngineEnvironment env;
    Calls calls;
    game::CScreenFade fade(&calls);
    env.BeginFrame();
    fade.Draw(env.Renderer());
    EXPECT_TRUE(env.Vertices().empty());

    fade.Start(1);
    fade.Update(0.1f);
    // The steps add up to 0.17 s, so the strength is 3 * 0.17 = 0.51.
    fade.Update(0.07f);
    env.BeginFrame();
    fade.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 1u);
    const std::vector<vx::graphics::RenderVertex> v = env.Vertices();
    ASSERT_FALSE(v.empty());
    const auto [minX, maxX] = std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.X < b.X; });
    const auto [minY, maxY] = std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
    EXPECT_NEAR(minX->X, 0.0f, 1.0f);
    EXPECT_NEAR(maxX->X, 1920.0f, 1.0f);
    EXPECT_NEAR(minY->Y, 0.0f, 1.0f);
    EXPECT_NEAR(maxY->Y, 1080.0f, 1.0f);
    for (const auto& vertex : v) {
        EXPECT_EQ(vertex.Diffuse & 0xFFFFFFu, 0u) << "black";
        // The top byte of the colour is the alpha: 0.51 * 255 is cut to 130, and a difference of 1
        // is allowed for rounding.
        EXPECT_NEAR(static_cast<int>(vertex.Diffuse >> 24), static_cast<int>(0.51f * 255.0f), 1);
    }
}

} // namespace
