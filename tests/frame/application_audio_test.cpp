// The application frame drives the real audio manager: it creates it in Init,
// updates it every frame and pauses and resumes every sound when the program
// leaves and regains the foreground.
#include "sound/AudioManager.h"
#include "sound/OpenAlPool.h"
#include "tests/frame/FrameTestSupport.h"
#include "tools/soundgen/SoundGenerator.h"

#include <gtest/gtest.h>

namespace {

namespace p = vx::platform;
using vx::sound::CAudioManager;
using vx::sound::CSoundSlot;

// Plays a declared tone through the real audio manager and watches how the application's frames
// and messages change it. SetUp writes the sound and its declaration before the pack is set up,
// then brings up the application, its window and the sound table. The tests follow the sound
// through the handle that PlaySound returns, or through the state of the first slot in the source
// pool.
struct FrameAudio : ::testing::Test {
    vx::test::FrameEnvironment env;
    std::unique_ptr<vx::test::TestApplication> app;
    vx::sound::CSoundDeclarationTable table;

    void SetUp() override
    {
        vx::tools::ToneSpec tone;
        tone.seconds = 3.0;
        const auto bytes = vx::tools::EncodeTone(tone);
        env.WriteFile("sounds/tone.ogg", std::string(bytes.begin(), bytes.end()));
        env.WriteFile("properties/sounds.xml", R"(<?xml version="1.0"?><sounds><sound_group flags="">
            <sound id="tone" file="sounds/tone.ogg" group_template="sound" volume="100" repeat="-1"
                   max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/></sound_group></sounds>)");
        env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
        env.UsePack();
        app = std::make_unique<vx::test::TestApplication>();
        ASSERT_TRUE(app->Init());
        // The tests reach the manager through Instance(), so the application has to be driving
        // that same object.
        ASSERT_EQ(app->GetServices().audio, &CAudioManager::Instance());
        ASSERT_TRUE(CAudioManager::Instance().IsAudioReady());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        // Messages left over from making the window are dispatched here, before the tests send
        // their own.
        app->Pump();
        ASSERT_TRUE(table.Load());
        CAudioManager::Instance().LoadSoundTypes(table);
    }
    void TearDown() override
    {
        // The application goes first: its destructor runs its own Shutdown, and the manager is
        // shut down after that.
        app.reset();
        CAudioManager::Instance().Shutdown();
    }
    static CSoundSlot& FirstSlot() { return vx::sound::CSoundSourcePool::Instance()->Slot(0); }
};

TEST_F(FrameAudio, EveryFrameUpdatesTheSounds)
{
    CAudioManager& audio = CAudioManager::Instance();
    const std::int32_t handle = audio.PlaySound("tone");
    ASSERT_NE(handle, 0);
    audio.StopSound(handle, 0.0f);
    // Stopping alone does not drop the handle; it stays alive until the manager is next updated.
    EXPECT_TRUE(audio.IsSoundAlive(handle));
    app->FrameUpdate();
    EXPECT_FALSE(audio.IsSoundAlive(handle)); // erased by the frame's update
}

TEST_F(FrameAudio, LeavingTheForegroundPausesEverySoundOnce)
{
    CAudioManager& audio = CAudioManager::Instance();
    ASSERT_NE(audio.PlaySound("tone"), 0);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Playing);
    app->Send(p::WM_SIZE, p::SIZE_MINIMIZED);
    app->Send(p::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Paused);
    // Paused once, so the one resume of restoring lets it play.
    app->Send(p::WM_SIZE, p::SIZE_RESTORED);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Playing);
    // The sound already plays again, so this activation must not change it.
    app->Send(p::WM_ACTIVATEAPP, 1);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Playing);
    app->Send(p::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Paused);
    app->Send(p::WM_ACTIVATEAPP, 1);
    EXPECT_EQ(FirstSlot().GetState(), CSoundSlot::Playing);
}

} // namespace
