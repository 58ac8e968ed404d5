// The music player on the real sound player: generated tracks played by the
// audio manager on OpenAL Soft's null backend, frames stepped by hand.
#include "game/play/music/MusicPlayer.h"
#include "sound/AudioManager.h"
#include "tests/support/EngineEnvironment.h"
#include "tools/soundgen/SoundGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

// Plays generated tones through the real audio manager and checks which sounds are alive and how
// loud they are while the music player switches lists. SetUp writes the tones, starts audio with
// their declarations and then creates the player from a small music list. Each test drives time
// with Frames, takes a snapshot with Sounds and picks a sound out of it by length with Find.
class MusicAudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Lengths tell the sounds apart: the hall 2 s, the porch 2.5 s, the event 0.3 s.
        WriteTone("sounds/hall.ogg", 2.0, 440.0);
        WriteTone("sounds/porch.ogg", 2.5, 660.0);
        WriteTone("sounds/creak.ogg", 0.3, 1047.0);
        const char* sounds =
            R"(<sound_group>
  <sound id="back_hall" file="sounds/hall.ogg" group_template="music" volume="100" repeat="1"/>
  <sound id="back_porch" file="sounds/porch.ogg" group_template="music" volume="100" repeat="1"/>
  <sound id="event_creak" file="sounds/creak.ogg" group_template="sound" volume="100" repeat="1"/>
  <sound id="loop_wind" file="sounds/creak.ogg" group_template="sound" volume="100" repeat="1"/>
</sound_group>)";
        ASSERT_TRUE(env.StartAudio(sounds));
        // The two tests pin down how vol is read: 0.5 is heard as 50, 40 as 40, and the porch list
        // without a vol as 100.
        CMusicPlayer::CreateFromText(R"(<?xml version="1.0"?>
<music>
  <list type="back" name="hall" vol="0.5"><t name="back_hall"/></list>
  <list type="back" name="porch"><t name="back_porch"/></list>
  <list type="events" name="hall_events" vol="40"><t name="event_creak"/></list>
</music>)");
    }
    // Runs before env is destroyed, so the player goes while the audio it plays on still exists.
    void TearDown() override { CMusicPlayer::Destroy(); }

    void WriteTone(const std::string& file, double seconds, double frequency)
    {
        vx::tools::ToneSpec spec;
        spec.rate = 22050;
        spec.seconds = seconds;
        spec.frequency = frequency;
        const std::vector<unsigned char> ogg = vx::tools::EncodeTone(spec);
        // Built from an iterator range, so zero bytes inside the encoded data don't cut the file
        // short.
        env.WriteFile(file, std::string(ogg.begin(), ogg.end()));
    }

    // Frames of 20 ms: the clock, the audio manager and the player.
    void Frames(double seconds)
    {
        // Rounded, not truncated: 0.3 / 0.02 may land just under 15 in floating point, and a cast
        // would then lose a frame.
        for (long i = 0, n = std::lround(seconds / 0.02); i < n; ++i) {
            env.Step(20);
            CMusicPlayer::Instance()->Update(0.02f);
        }
    }

    struct Heard {
        int handle;
        double lengthMs;
        float volume;
    };
    // Every sound the audio manager plays now.
    static std::vector<Heard> Sounds()
    {
        const vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
        std::vector<Heard> heard;
        // Handles are probed in rising order from 1 to 255, so the last entry of the result is the
        // live sound with the highest handle.
        for (int handle = 1; handle < 256; ++handle)
            if (audio.IsSoundAlive(handle))
                heard.push_back({handle, audio.GetSoundLength(handle), audio.GetSoundVolume(handle)});
        return heard;
    }
    // The result points into the given vector, so it is valid only until that vector is reassigned
    // or destroyed. The 60 ms tolerance is far below the gaps between 300, 2000 and 2500 ms.
    static const Heard* Find(const std::vector<Heard>& sounds, double lengthMs)
    {
        for (const Heard& h : sounds)
            if (std::abs(h.lengthMs - lengthMs) < 60.0) return &h;
        return nullptr;
    }

    vx::test::EngineEnvironment env;
};

TEST_F(MusicAudioTest, TheBackgroundPlaysAtItsVolumeAndASwitchFadesOverToTheNextScene)
{
    CMusicPlayer& music = *CMusicPlayer::Instance();
    music.SetMusic(CMusicPlayer::kDefaultMusic);
    music.SetBack("hall");
    music.SetEvents("hall_events");
    music.SetStopped(false);
    music.RestartMusic();
    Frames(0.7);
    std::vector<Heard> sounds = Sounds();
    const Heard* hall = Find(sounds, 2000.0);
    ASSERT_NE(hall, nullptr) << "the hall's background plays";
    EXPECT_NEAR(hall->volume, 50.0f, 0.5f) << "vol 0.5 at level 100";
    // Copied out because the next assignment to sounds leaves hall dangling.
    const int hallHandle = hall->handle;

    music.SetBack("porch");
    Frames(0.3);
    sounds = Sounds();
    EXPECT_EQ(Find(sounds, 2500.0), nullptr) << "the porch waits for the fade";
    // Now 0.7 s after the switch: the porch has started but may still be below full volume, which
    // is checked 0.6 s later.
    Frames(0.4);
    sounds = Sounds();
    const Heard* porch = Find(sounds, 2500.0);
    ASSERT_NE(porch, nullptr);
    Frames(0.6);
    EXPECT_NEAR(vx::sound::CAudioManager::Instance().GetSoundVolume(porch->handle), 100.0f, 0.5f);
    EXPECT_FALSE(vx::sound::CAudioManager::Instance().IsSoundAlive(hallHandle)) << "the hall was stopped";
}

TEST_F(MusicAudioTest, AnEventPlaysAtItsListVolumeAndALoopSoundFadesOut)
{
    CMusicPlayer& music = *CMusicPlayer::Instance();
    music.SetEvents("hall_events");
    bool heard = false;
    for (int second = 0; second < 31 && !heard; ++second) {
        Frames(1.0);
        const std::vector<Heard> sounds = Sounds();
        const Heard* creak = Find(sounds, 300.0);
        if (creak) {
            heard = true;
            EXPECT_NEAR(creak->volume, 40.0f, 0.5f);
        }
    }
    EXPECT_TRUE(heard) << "an event within 30 s";

    music.SetLoopSound(true, "hall", "loop_wind", true, false);
    Frames(0.1);
    std::vector<Heard> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    // loop_wind shares its file with event_creak, so length can't tell them apart; the highest
    // live handle is taken as the sound just started.
    const int wind = sounds.back().handle;
    music.SetLoopSound(false, "hall", "loop_wind", true, false);
    // The two waits bracket the fade: still alive 0.2 s after the loop is switched off, gone by
    // 0.7 s.
    Frames(0.2);
    EXPECT_TRUE(vx::sound::CAudioManager::Instance().IsSoundAlive(wind)) << "fading";
    Frames(0.5);
    EXPECT_FALSE(vx::sound::CAudioManager::Instance().IsSoundAlive(wind)) << "stopped at the end of its fade";
}

} // namespace
} // namespace game
