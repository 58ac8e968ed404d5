#include "sound/SoundPlayer.h"
#include "tests/sound/AudioFixture.h"

namespace {

using vx::sound::CSoundPlayerSuppressor;
using vx::sound::TSoundPlayer;
using vx::test::AudioFixture;

struct Listener : game::ICallBack {
    void OnCallBack(std::uintptr_t argument) override
    {
        ++calls;
        last = argument;
    }
    int calls = 0;
    std::uintptr_t last = 0;
};

class SoundPlayer : public AudioFixture {
protected:
    // Frames until the listener has been told (or the time is up), each new
    // sound sent close to its end when skip is set, so that long sounds pass quickly.
    int PlayThrough(TSoundPlayer& player, int timeoutMs, bool skip = false)
    {
        std::int32_t seen = 0;
        int plays = 0;
        PlayUntil(
            [&] {
                player.Update();
                if (player.GetHandle() != seen) {
                    seen = player.GetHandle();
                    ++plays;
                    if (skip) Audio().SeekSound(seen, 2.98f);
                }
                return listener.calls > 0;
            },
            timeoutMs);
        return plays;
    }

    Listener listener;
};

TEST_F(SoundPlayer, PlaysOnceByDefaultAndTellsItsListenerOnce)
{
    TSoundPlayer player("short");
    player.SetCallBack(&listener);
    EXPECT_EQ(player.GetPlaysLeft(), 0);
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(player.GetPlaysLeft(), 1);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetLength(), 50);
    EXPECT_EQ(PlayThrough(player, 3000), 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, reinterpret_cast<std::uintptr_t>(&player));
    for (int i = 0; i < 5; ++i) {
        Step(10);
        player.Update();
    }
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(SoundPlayer, ALoopOfTenSecondsOnAThreeSecondSoundIsFourPlays)
{
    TSoundPlayer player("three");
    player.SetCallBack(&listener);
    player.SetLoop(true, 10000.0f);
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(player.GetLength(), 3000);
    EXPECT_EQ(player.GetPlaysLeft(), 4); // trunc(10000 / 3000 + 1)
    EXPECT_EQ(PlayThrough(player, 5000, true), 4);
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(SoundPlayer, AnEndlessPlayerLoopsItsOneSoundUntilStopped)
{
    TSoundPlayer player("short");
    player.SetCallBack(&listener);
    player.SetLoop(true, 0.0f);
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(player.GetPlaysLeft(), -1);
    const std::int32_t first = player.GetHandle();
    // Many times the 50 ms sound: it loops in its source, no second sound
    // starts a frame late.
    for (int i = 0; i < 40; ++i) {
        Step(10);
        player.Update();
        vx::test::SleepMs(10);
    }
    EXPECT_EQ(player.GetHandle(), first);
    EXPECT_TRUE(Audio().IsSoundAlive(first));
    EXPECT_TRUE(player.IsPlaying());
    player.Stop(); // ends the loop too
    for (int i = 0; i < 20; ++i) {
        Step(10);
        player.Update();
    }
    EXPECT_EQ(player.GetHandle(), first);
    EXPECT_FALSE(Audio().IsSoundAlive(first));
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(SoundPlayer, ASoundThatCannotStartCountsAsItsPlay)
{
    for (const char* name : {"broken", "nothing"}) {
        SCOPED_TRACE(name);
        Listener told;
        TSoundPlayer player(name);
        player.SetCallBack(&told);
        player.SetLoop(true, 10000.0f); // no length to divide by
        ASSERT_TRUE(player.Play());
        EXPECT_EQ(player.GetHandle(), 0);
        EXPECT_EQ(player.GetPlaysLeft(), 1);
        EXPECT_FALSE(player.IsPlaying());
        player.Update();
        EXPECT_EQ(told.calls, 1);
    }
}

TEST_F(SoundPlayer, VolumeAndFadeAreKeptForTheNextPlay)
{
    TSoundPlayer player("long");
    player.SetVolume(10.0f, 0.0f); // no sound yet: nothing is kept
    ASSERT_TRUE(player.Play());
    // The player's own volume (100 until set) replaces the declared 75.
    EXPECT_EQ(Audio().GetSoundVolume(player.GetHandle()), 100.0f);
    player.FadeVolumeSeconds(2.0f, 0.0f);
    Step(1000);
    EXPECT_NEAR(Audio().GetSoundVolume(player.GetHandle()), 50.0f, 0.01);
    ASSERT_TRUE(player.Play()); // starts at the declared volume and fades again
    EXPECT_EQ(Audio().GetSoundVolume(player.GetHandle()), 75.0f);
    Step(1000);
    EXPECT_NEAR(Audio().GetSoundVolume(player.GetHandle()), 37.5f, 0.01);
}

TEST_F(SoundPlayer, TheSuppressorSilencesPlayButNotReplays)
{
    TSoundPlayer player("short");
    player.SetLoop(true, 2000.0f); // replays of the 50 ms sound
    ASSERT_TRUE(player.Play());
    const std::int32_t first = player.GetHandle();
    {
        CSoundPlayerSuppressor outer;
        CSoundPlayerSuppressor inner;
        TSoundPlayer other("long");
        EXPECT_FALSE(other.Play());
        EXPECT_EQ(other.GetHandle(), 0);
        EXPECT_TRUE(PlayUntil(
            [&] {
                player.Update();
                return player.GetHandle() != first;
            },
            3000));
    }
    // Not counted: once one guard ends, players play again.
    CSoundPlayerSuppressor guard;
    {
        CSoundPlayerSuppressor second;
    }
    TSoundPlayer later("long");
    EXPECT_TRUE(later.Play());
}

} // namespace
