#include "core/diag/MessageBox.h"
#include "core/time/TimeSystem.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

using vx::test::EngineEnvironment;

TEST(EngineEnvironment, TimeMovesOnlyWhenStepped)
{
    EngineEnvironment env;
    auto& time = vx::core::CTimeSystem::Instance();
    const std::int32_t start = time.GetTime();
    env.Step(16);
    EXPECT_EQ(time.GetFrameDelta(), 16);
    env.Step(40);
    EXPECT_EQ(time.GetFrameDelta(), 40);
    EXPECT_EQ(time.GetTime() - start, 56);
}

TEST(EngineEnvironment, MessageBoxesAreCapturedAndLogged)
{
    EngineEnvironment env;
    vx::diag::ShowFormattedMessage("Error", "Id: '%s'", "lamp");
    const auto boxes = env.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Id: 'lamp'");
    EXPECT_EQ(env.CountLog("Id: 'lamp'"), 1);
    env.ClearMessageBoxes();
    EXPECT_TRUE(env.MessageBoxes().empty());
}

TEST(EngineEnvironment, TexturesDrawIntoTheNullDevice)
{
    EngineEnvironment env;
    env.WriteSolidPng("pics/red.png", 4, 2, 0xFFFF0000u);
    ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="pics/red.png"/></surfaces>)"
                                 R"(<group id="g"><image id="red" path="pics/red.png"/></group>)"));
    vx::graphics::CTexture* red = vx::graphics::CTextureManager::Instance().GetTexture("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetWidth(), 4);

    env.BeginFrame();
    env.Renderer().DrawFrame(red, {10, 10, 40, 20}, -1, vx::misc::Color());
    env.Renderer().FillQuad(vx::misc::FloatQuad(0, 0, 5, 5), vx::misc::Color(0, 0, 255));
    EXPECT_EQ(env.QuadCount(), 2u);
    ASSERT_EQ(env.Draws().size(), 2u);
    EXPECT_NE(env.Draws()[0].textures[0], nullptr); // the texture's device texture
    EXPECT_EQ(env.Draws()[1].textures[0], nullptr);
}
