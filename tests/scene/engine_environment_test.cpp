/*
 * Checks the test environment that the other engine tests stand on: a clock moved by hand,
 * captured message boxes, a null graphics device, a null sound backend and generated media files.
 * Each test constructs its own environment first and only then reaches for the engine's
 * singletons.
 */
#include "core/diag/MessageBox.h"
#include "core/time/TimeSystem.h"
#include "graphics/texture/TextureManager.h"
#include "sound/AudioManager.h"
#include "tests/support/EngineEnvironment.h"
#include "video/Video.h"

#include <gtest/gtest.h>

using vx::test::EngineEnvironment;

TEST(EngineEnvironment, TimeMovesOnlyWhenStepped)
{
    EngineEnvironment env;
    auto& time = vx::core::CTimeSystem::Instance();
    // Times are compared with this starting value, so the test does not depend on where the clock
    // begins.
    const std::int32_t start = time.GetTime();
    env.Step(16);
    EXPECT_EQ(time.GetFrameDelta(), 16);
    env.Step(40);
    // The delta is that of the last step alone, while the total time adds up: 16 + 40 = 56.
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
    // A plain fill binds no texture, so its draw has an empty first slot, unlike the textured quad
    // before it.
    EXPECT_EQ(env.Draws()[1].textures[0], nullptr);
}

TEST(EngineEnvironment, SoundsPlayOnTheNullBackend)
{
    EngineEnvironment env;
    env.WriteTone("sounds/click.ogg", 0.2);
    ASSERT_TRUE(env.StartAudio(R"(<sound id="click" file="sounds/click.ogg" group_template="sound" volume="100")"
                               R"( repeat="1" max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/>)"));
    auto& audio = vx::sound::CAudioManager::Instance();
    const std::int32_t handle = audio.PlaySound("click");
    EXPECT_NE(handle, 0);
    EXPECT_TRUE(audio.IsSoundAlive(handle));
    // Zero is the answer for an id that was not registered, which is why a handle other than 0
    // above means the sound started.
    EXPECT_EQ(audio.PlaySound("unknown"), 0);
    env.Step(16);
}

TEST(EngineEnvironment, GeneratedVideosOpen)
{
    EngineEnvironment env;
    env.WriteVideo("videos/v.webm", 5, 40, 32, 16);
    bool opened = false;
    std::unique_ptr<vx::graphics::CVideo> video(vx::graphics::CreateOpaqueVideo("videos/v.webm", &opened));
    // Success comes back through the out-parameter, and the test stops here on failure, before the
    // pointer is used.
    ASSERT_TRUE(opened);
    EXPECT_EQ(video->GetWidth(), 32);
    // Five frames of 40 ms each make 200 ms.
    EXPECT_EQ(video->GetDuration(), 200);
}
