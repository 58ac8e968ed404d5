#pragma once
// The audio manager on OpenAL Soft's null backend over a folder of generated
// sounds declared in "properties/sounds.xml", with the time system on a clock
// the test steps by hand (the fades run on it; the streams play in real time).
#include "core/time/TimeSystem.h"
#include "platform/Platform.h"
#include "sound/AudioManager.h"
#include "sound/OpenAlPool.h"
#include "tests/sound/SoundTestSupport.h"

namespace vx::test {

class AudioFixture : public testing::Test {
protected:
    void SetUp() override
    {
        SelectOpenAlBackend(folder, "null");
        folder.WriteTone("sounds/long.ogg", Tone(1, 22050, 4.0));
        folder.WriteTone("sounds/short.ogg", Tone(1, 22050, 0.05));
        folder.WriteTone("sounds/three.ogg", Tone(1, 22050, 3.0, 0.0, 0.0)); // silence compresses small
        folder.WriteFile("sounds/broken.ogg", std::string(3000, 'x'));
        folder.WriteFile("properties/sounds.xml", std::string(R"(<?xml version="1.0"?>
<sounds>
  <sound id="long" file="Sounds\Long.ogg" group_template="sound" volume="75" repeat="1"
         max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1" priority="0" balance="0" speed="1"/>
  <sound id="short" file="sounds/short.ogg" group_template="sound" volume="100" repeat="1"
         max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/>
  <sound id="three" file="sounds/three.ogg" group_template="music" volume="100" repeat="1"
         max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/>
  <sound id="pair" file="sounds/long.ogg" group_template="sound" volume="100" repeat="1"
         max_concurrent_sound_play="2" concurrent_sound_play_delay="-1"/>
  <sound id="spaced" file="sounds/long.ogg" group_template="sound" volume="100" repeat="1"
         max_concurrent_sound_play="-1" concurrent_sound_play_delay="300"/>
  <sound id="broken" file="sounds/broken.ogg" group_template="sound" volume="100" repeat="1"
         max_concurrent_sound_play="-1" concurrent_sound_play_delay="-1"/>
  <sound id="absent" file="sounds/absent.ogg" group_template="sound" volume="100" repeat="1"/>
)") + ExtraDeclarations() + "</sounds>");
        core::CTimeSystem& time = core::CTimeSystem::Instance();
        time.SetClock([this] { return m_Clock; });
        time.Update();
        platform::ClearRecordedMessageBoxes();
        ASSERT_TRUE(Audio().IsAudioReady());
        ASSERT_TRUE(table.Load());
        Audio().LoadSoundTypes(table);
    }
    void TearDown() override { Audio().Shutdown(); }

    virtual std::string ExtraDeclarations() const { return {}; }

    // One frame of ms on the test clock: the time system, then the manager.
    void Step(int ms)
    {
        m_Clock += ms;
        core::CTimeSystem::Instance().Update();
        Audio().Update();
    }
    // Frames of 10 ms of real time until the condition holds or timeoutMs passed.
    template <typename Condition>
    bool PlayUntil(Condition condition, int timeoutMs)
    {
        return WaitFor(
            [&] {
                Step(10);
                return condition();
            },
            timeoutMs);
    }
    // Slots are handed out first free first, so a test knows which one a sound got.
    sound::CSoundSlot& Slot(int index) { return sound::CSoundSourcePool::Instance()->Slot(index); }

    SoundFolder folder;
    sound::CSoundDeclarationTable table;
    // Made by its first use, which must come after the backend is chosen.
    static sound::CAudioManager& Audio() { return sound::CAudioManager::Instance(); }
    double m_Clock = 1000.0;
};

} // namespace vx::test
