/*
 * Runs the real audio manager over the fixture's generated sounds and checks its handles, volumes,
 * limits, fades, repeats, log lines and statistics files. Fades and play delays follow the test
 * clock, so those tests use Step with exact times. A sound reaches its end in real time, so the
 * repeat tests poll with PlayUntil instead. A stop or a finished fade takes effect in two stages,
 * as the manager erases the sound in a later update; several checks therefore need one more Step.
 */
#include "tests/core/settings_log_capture.h"
#include "tests/sound/AudioFixture.h"

#include <cmath>
#include <filesystem>

namespace {

using vx::sound::CSoundSlot;
using vx::sound::SoundId;
using vx::test::AudioFixture;
using vx::test::SourceGain;

using AudioManager = AudioFixture;

TEST_F(AudioManager, HandlesCountFromOneAndAStartThatFailsLateSpendsOne)
{
    EXPECT_FALSE(Audio().HasSoundType("absent")); // its file does not exist
    EXPECT_TRUE(Audio().HasSoundType("long"));
    // The length is unknown, -1, until the sound has been played; further down it reads 4000 ms.
    EXPECT_EQ(Audio().GetSoundTypeLength("long"), -1.0);

    EXPECT_EQ(Audio().PlaySound("long"), 1);
    EXPECT_EQ(Audio().PlaySound("nothing"), 0); // no such type: no handle used
    EXPECT_EQ(Audio().PlaySound("broken"), 0);  // not Vorbis: the handle is spent
    // Handle 1 went to the first sound and 2 to the broken one, so this start gets 3.
    EXPECT_EQ(Audio().PlaySound("long"), 3);
    EXPECT_EQ(Audio().PlaySound(nullptr), 0);
    EXPECT_NEAR(Audio().GetSoundTypeLength("long"), 4000.0, 0.1);
    EXPECT_NEAR(Audio().GetSoundLength(3), 4000.0, 0.1);
    EXPECT_TRUE(Audio().IsSoundAlive(1));
    EXPECT_FALSE(Audio().IsSoundAlive(2));
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 2);
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

TEST_F(AudioManager, GroupVolumesScaleTheGainInWholePercent)
{
    EXPECT_EQ(Audio().GetGroupVolume("never_declared"), 100.0f);
    EXPECT_EQ(Audio().GetGroupVolume("sound"), 100.0f);
    const std::int32_t handle = Audio().PlaySound("long"); // declared at 75
    ASSERT_EQ(handle, 1);
    EXPECT_FLOAT_EQ(SourceGain(Slot(0)), 0.75f);
    Audio().SetGroupVolume("sound", 50.0f);
    // 75 percent of 50 percent is 37.5; the gain is cut to whole percent, not rounded.
    EXPECT_FLOAT_EQ(SourceGain(Slot(0)), 0.37f); // 37.5 truncated

    struct Case {
        float set, stored;
    } cases[] = {{150.0f, 100.0f}, {-20.0f, 0.0f}, {1e30f, 100.0f}, {42.5f, 42.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Audio().SetGroupVolume("music", c.set);
        EXPECT_EQ(Audio().GetGroupVolume("music"), c.stored);
    }
    // A NaN is ignored and cannot be clamped into range, so the 42.5 of the last case stays.
    Audio().SetGroupVolume("music", std::nanf(""));
    EXPECT_EQ(Audio().GetGroupVolume("music"), 42.5f);

    EXPECT_TRUE(Audio().SetSoundVolume(handle, 1000.0f));
    EXPECT_EQ(Audio().GetSoundVolume(handle), 100.0f);
    EXPECT_TRUE(Audio().SetSoundVolume(handle, -5.0f));
    EXPECT_EQ(Audio().GetSoundVolume(handle), 0.0f);
    // Changing the volume of one playing sound leaves the volume declared for its type alone.
    EXPECT_EQ(Audio().GetSoundTypeVolume(handle), 75.0f);
    EXPECT_FALSE(Audio().SetSoundVolume(77, 50.0f)); // never issued
    EXPECT_FALSE(Audio().StopSound(0, 0.0f));
    EXPECT_FALSE(Audio().PauseSound(-1, true));
    EXPECT_EQ(Audio().GetSoundPosition(77), 0.0);
}

TEST_F(AudioManager, PausedSoundsDoNotCountAgainstTheLimit)
{
    const std::int32_t a = Audio().PlaySound("pair");
    const std::int32_t b = Audio().PlaySound("pair");
    ASSERT_TRUE(a && b);
    // "pair" allows two at once, so the third start is refused and returns 0.
    EXPECT_EQ(Audio().PlaySound("pair"), 0);
    Audio().PauseSound(a, true);
    // With one of the two paused, only one counts, so there is room for this start.
    const std::int32_t c = Audio().PlaySound("pair");
    EXPECT_NE(c, 0);
    // Two play: the paused one may not join them, so it stops.
    Audio().PauseSound(a, false);
    // The stopped sound is erased by the update, so its handle is checked only after this step.
    Step(10);
    EXPECT_FALSE(Audio().IsSoundAlive(a));
    EXPECT_TRUE(Audio().IsSoundAlive(b));
    EXPECT_TRUE(Audio().IsSoundAlive(c));
}

TEST_F(AudioManager, APlayDelayHoldsTheNextStartBack)
{
    EXPECT_NE(Audio().PlaySound("spaced"), 0);
    // 200 ms is inside the declared delay of 300, so the next start is refused. The refusal does
    // not restart the delay: 100 ms later, exactly 300 after the first start, a sound may play.
    Step(200);
    EXPECT_EQ(Audio().PlaySound("spaced"), 0);
    Step(100);
    EXPECT_NE(Audio().PlaySound("spaced"), 0);
}

TEST_F(AudioManager, ComingBackToTheForegroundResumesEverySoundOfADelayedType)
{
    std::int32_t handles[3];
    for (std::int32_t& handle : handles) {
        handle = Audio().PlaySound("spaced");
        ASSERT_NE(handle, 0);
        // Steps over the whole play delay, so that the next start is accepted.
        Step(300);
    }
    Audio().PauseAll(true);
    Step(10);
    Audio().PauseAll(false); // all three within the play delay
    Step(10);
    for (std::int32_t handle : handles) {
        SCOPED_TRACE(handle);
        EXPECT_TRUE(Audio().IsSoundAlive(handle));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Slot(i).GetState(), CSoundSlot::Playing);
    // Resuming was not a new start: the delay still counts from the last one.
    EXPECT_NE(Audio().PlaySound("spaced"), 0);
}

TEST_F(AudioManager, ASoundStartedWhileTheGameIsPausedWaitsForTheResume)
{
    vx::core::CTimeSystem::Instance().Pause(true);
    const std::int32_t handle = Audio().PlaySound("long");
    ASSERT_NE(handle, 0);
    // The sound gets its handle and slot at once, but the slot is held paused.
    EXPECT_EQ(Slot(0).GetState(), CSoundSlot::Paused);
    vx::core::CTimeSystem::Instance().Pause(false);
    // The time system runs again by now; this call is the one that resumes the slots.
    Audio().PauseAll(false);
    EXPECT_EQ(Slot(0).GetState(), CSoundSlot::Playing);
}

TEST_F(AudioManager, AVolumeFadeWaitsForItsDelayThenRamps)
{
    SoundId id("long");
    // -2 keeps the declared value; here the volume is set to 100 and the repeat count to -1.
    const std::int32_t h = Audio().PlaySound(id, -2, 100, -2, -1); // endless, so it lives through the fade
    ASSERT_NE(h, 0);
    Audio().SetSoundVolume(h, 20.0f, 1000.0f, 500.0f);
    struct Case {
        int step;
        // The fade goes from 100 to 20 over 1000 ms after a wait of 500. At 750 ms a quarter of it
        // is done: 100 - 80 * 0.25 = 80. At 1250 ms three quarters give 40, at 1500 ms it ends at
        // 20, and later steps change nothing.
        float volume;
    } cases[] = {{250, 100.0f}, {250, 100.0f}, {250, 80.0f}, {500, 40.0f}, {250, 20.0f}, {500, 20.0f}};
    for (const Case& c : cases) {
        Step(c.step);
        SCOPED_TRACE(c.step);
        EXPECT_NEAR(Audio().GetSoundVolume(h), c.volume, 0.01);
    }
    EXPECT_FLOAT_EQ(SourceGain(Slot(0)), 0.2f);
}

TEST_F(AudioManager, AFadeOfNoTimeAfterADelaySetsTheVolumeAtOnce)
{
    const std::int32_t handle = Audio().PlaySound("long", -2, 100, -2, -1);
    ASSERT_NE(handle, 0);
    // A fade time of 0 must not be divided by: the volume stays at 100 through the delay and jumps
    // to 30 when 200 ms are reached.
    Audio().SetSoundVolume(handle, 30.0f, 0.0f, 200.0f);
    Step(100);
    EXPECT_EQ(Audio().GetSoundVolume(handle), 100.0f);
    Step(100);
    EXPECT_EQ(Audio().GetSoundVolume(handle), 30.0f);
    Step(100);
    EXPECT_EQ(Audio().GetSoundVolume(handle), 30.0f);
}

TEST_F(AudioManager, StopSoundFadesOutThenErases)
{
    const std::int32_t faded = Audio().PlaySound("long", -2, 100, -2, -1);
    const std::int32_t cut = Audio().PlaySound("long", -2, 100, -2, -1);
    ASSERT_TRUE(faded && cut);
    EXPECT_TRUE(Audio().StopSound(faded, 500.0f));
    EXPECT_TRUE(Audio().StopSound(cut, 0.0f));
    // Without a fade the volume is 0 right away, but the sound is erased only by the next update.
    EXPECT_EQ(Audio().GetSoundVolume(cut), 0.0f);
    Step(250);
    EXPECT_FALSE(Audio().IsSoundAlive(cut));
    // 250 of 500 ms, so half of the volume is left.
    EXPECT_NEAR(Audio().GetSoundVolume(faded), 50.0f, 0.01);
    Step(250); // the fade ends in this update
    EXPECT_TRUE(Audio().IsSoundAlive(faded));
    EXPECT_EQ(Audio().GetSoundVolume(faded), 0.0f);
    Step(10);
    EXPECT_FALSE(Audio().IsSoundAlive(faded));
    EXPECT_FALSE(Slot(0).IsBusy()); // the slot went back to the pool
}

TEST_F(AudioManager, RepeatsPlayTheFileAgainAndThenEnd)
{
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t handle = Audio().PlaySound("short", -2, -2, -2, 3);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(Audio().GetSoundRepeat(handle), 3);
    ASSERT_TRUE(PlayUntil([&] { return !Audio().IsSoundAlive(handle); }, 3000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Three plays last 150 ms of real time; the bound is a little lower to allow for timing.
    EXPECT_GT(seconds, 0.14); // three plays of 50 ms
}

// Adds sound types limited to two at once, for counting how many sounds the manager believes are
// playing.
class AudioManagerRepeat : public AudioFixture {
protected:
    std::string ExtraDeclarations() const override
    {
        return R"(<sound id="twice" file="sounds/short.ogg" group_template="sound" repeat="2"
                   max_concurrent_sound_play="2" concurrent_sound_play_delay="-1"/>
                  <sound id="twice_long" file="sounds/long.ogg" group_template="sound" repeat="1"
                   max_concurrent_sound_play="2" concurrent_sound_play_delay="-1"/>)";
    }
};

TEST_F(AudioManagerRepeat, ARepeatThatCannotStartCountsItsSoundOnce)
{
    std::filesystem::copy_file(folder.Path() / "sounds/long.ogg", folder.Path() / "sounds/keep.ogg");
    const std::int32_t ending = Audio().PlaySound("twice");
    // Endless, so it still holds one of the two places after the first sound has ended.
    const std::int32_t staying = Audio().PlaySound("twice", -2, -2, -2, -1);
    ASSERT_TRUE(ending && staying);
    // The file goes away, so the repeat of the first sound cannot open it.
    std::filesystem::rename(folder.Path() / "sounds/short.ogg", folder.Path() / "sounds/gone.ogg");
    ASSERT_TRUE(PlayUntil([&] { return !Audio().IsSoundAlive(ending); }, 3000));
    // The file is put back, so that from here on only the limit can refuse a start.
    std::filesystem::rename(folder.Path() / "sounds/gone.ogg", folder.Path() / "sounds/short.ogg");
    // One sound lives: one more may start, a second may not.
    EXPECT_NE(Audio().PlaySound("twice"), 0);
    // The staying sound and the one just started fill both places. Had the ended sound been taken
    // off the count twice, the count would be too low and this start would succeed.
    EXPECT_EQ(Audio().PlaySound("twice"), 0);
}

// Its sounds would then fail silently wherever they are played.
TEST_F(AudioManager, ADeclaredSoundWithoutItsFileIsLoggedAtLoad)
{
    // The capture also holds what the fixture's own load wrote.
    vx::test::LogCapture log;
    const std::string line = "[sound][2]: sound \"absent\": file \"sounds/absent.ogg\" not found";
    // Counts are compared before and after the second load, so earlier lines do not matter.
    const std::size_t before = log.Count(line), named = log.CountContaining("not found");
    Audio().LoadSoundTypes(table);
    EXPECT_EQ(log.Count(line), before + 1);
    EXPECT_EQ(log.CountContaining("not found"), named + 1) << "the files that are there are not named";
}

TEST_F(AudioManager, StatisticsFilesWhileDebugIsAboveTwo)
{
    // The statistics files are written under a relative name, so the working directory decides
    // where they land.
    std::filesystem::current_path(folder.Path());
    // The intervals are measured with this counter and not with the test clock, so Step alone
    // never brings a file closer.
    std::uint32_t ticks = 100000;
    Audio().SetTickSource([&] { return ticks; });
    Audio().SetDebugLevel(3);
    Audio().PlaySound("long");
    Audio().PlaySound("long");
    Audio().PlaySound("three");
    Step(10); // notes the time
    ticks += 5000;
    Step(10); // not more than 5000 ms yet
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "sound_stat_A"));
    // 5001 ms since the noted time: the interval must be more than 5000.
    ticks += 1;
    Step(10);
    // Names are padded on the left to 20 characters, followed by the number of starts: 16 spaces
    // and "long", 15 and "three".
    EXPECT_EQ(vx::test::ReadFileBytes(folder.Path() / "sound_stat_A"),
              std::string(16, ' ') + "long 2\n" + std::string(15, ' ') + "three 1\n");
    ticks += 5001;
    Step(10);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "sound_stat_B"));

    // The letter stays a letter: after "Z" the small letters, after "z" "A".
    for (int i = 0; i < 50; ++i) {
        ticks += 5001;
        Step(10);
    }
    const auto names = folder.List();
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("sound_stat_", 0) == 0; }),
        52);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "sound_stat_a"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "sound_stat_z"));
    // The manager is a single instance, so the level is put back below the one that writes files.
    Audio().SetDebugLevel(2);
}

} // namespace
