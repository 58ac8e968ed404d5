#include "platform/Platform.h"
#include "sound/OpenAlPool.h"
#include "sound/SoundMessages.h"
#include "tests/sound/SoundTestSupport.h"

#include <AL/al.h>

#include <atomic>
#include <thread>

namespace {

using vx::sound::CSoundSlot;
using vx::sound::CSoundSourcePool;
using vx::test::SleepMs;
using vx::test::Tone;
using vx::test::WaitFor;

class SoundPool : public testing::Test {
protected:
    void SetUp() override
    {
        vx::test::SelectOpenAlBackend(folder, "null");
        folder.WriteTone("long.ogg", Tone(2, 44100, 5.0));
        folder.WriteTone("short.ogg", Tone(1, 22050, 0.05)); // 2205 bytes: less than one buffer
        ASSERT_TRUE(vx::sound::InitOpenAL(true));
        pool = CSoundSourcePool::Instance();
        ASSERT_NE(pool, nullptr);
        vx::platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override { vx::sound::ShutdownOpenAL(true); }

    CSoundSlot* Play(const char* name, bool looping = false)
    {
        CSoundSlot* slot = pool->Acquire(name);
        EXPECT_NE(slot, nullptr) << name;
        if (!slot) return nullptr;
        slot->SetLooping(looping);
        slot->Start();
        return slot;
    }

    vx::test::SoundFolder folder;
    CSoundSourcePool* pool = nullptr;
};

TEST_F(SoundPool, The65thSlotIsRefusedWithTheMessageWhile64Play)
{
    std::vector<CSoundSlot*> slots;
    for (int i = 0; i < 64; ++i) slots.push_back(Play("long.ogg"));
    EXPECT_EQ(pool->CountBusy(), 64);
    EXPECT_EQ(pool->Acquire("long.ogg"), nullptr);
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Total number of concurrently playing sounds exceeded allowed maximum (64).");
    SleepMs(150);
    for (CSoundSlot* slot : slots) {
        EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
        EXPECT_GT(slot->GetPosition(), 0.05);
    }
    pool->Release(slots[10]);
    EXPECT_EQ(pool->Acquire("long.ogg"), slots[10]); // the first free one
    EXPECT_EQ(pool->Acquire("missing.ogg"), nullptr);
}

TEST_F(SoundPool, ASoundShorterThanOneBufferPlaysToItsEnd)
{
    CSoundSlot* slot = Play("short.ogg");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
    EXPECT_TRUE(WaitFor([&] { slot->CheckEnd(); return slot->IsStopped(); }, 2000));
    EXPECT_NEAR(slot->GetPosition(), 0.05, 0.001);
    EXPECT_TRUE(slot->IsBusy());
    pool->Release(slot);
    EXPECT_FALSE(slot->IsBusy());
}

TEST_F(SoundPool, PositionGrowsSteadilyAcrossRefills)
{
    CSoundSlot* slot = Play("long.ogg");
    ASSERT_NE(slot, nullptr);
    const auto start = std::chrono::steady_clock::now();
    double last = 0.0;
    for (int i = 0; i < 120; ++i) {
        const double position = slot->GetPosition();
        ASSERT_GE(position, last) << "reading " << i;
        last = position;
        SleepMs(5);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(last, elapsed, 0.3); // the null backend mixes in real time, late on a busy machine
    EXPECT_NEAR(slot->GetLength(), 5.0, 1e-9);

    slot->Pause();
    const double paused = slot->GetPosition();
    SleepMs(100);
    EXPECT_NEAR(slot->GetPosition(), paused, 1e-6);
    slot->Resume();
    slot->Seek(3.0);
    EXPECT_NEAR(slot->GetPosition(), 3.0, 0.05);
    slot->Seek(0.0005); // below 1 ms: back to the start
    EXPECT_LT(slot->GetPosition(), 0.05);
}

TEST_F(SoundPool, ALoopingSlotKeepsPlayingPastItsEnd)
{
    CSoundSlot* slot = Play("short.ogg", true);
    ASSERT_NE(slot, nullptr);
    SleepMs(400);
    slot->CheckEnd();
    EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
    EXPECT_GT(slot->GetPosition(), 0.3);
}

TEST_F(SoundPool, DeviceChangeResumesPlayingSlotsNearTheirPlaces)
{
    CSoundSlot* playing[3] = {Play("long.ogg"), Play("long.ogg"), Play("long.ogg", true)};
    CSoundSlot* paused = Play("long.ogg");
    CSoundSlot* ended = Play("short.ogg");
    ASSERT_TRUE(playing[0] && playing[1] && playing[2] && paused && ended);
    playing[1]->SetGain(0.37f);
    SleepMs(300);
    paused->Pause();
    ASSERT_TRUE(WaitFor([&] { ended->CheckEnd(); return ended->IsStopped(); }, 2000));
    double before[3];
    for (int i = 0; i < 3; ++i) before[i] = playing[i]->GetPosition();
    const double pausedAt = paused->GetPosition();

    const auto start = std::chrono::steady_clock::now();
    vx::sound::OnAudioDeviceChanged();
    // Playing sounds go on where they would be now: the move took this long.
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_TRUE(vx::sound::IsOpenALReady());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(playing[i]->GetState(), CSoundSlot::Playing);
        EXPECT_NEAR(playing[i]->GetPosition(), before[i] + took, 0.1);
    }
    // A new source keeps the slot's gain.
    ALfloat gain = 0.0f;
    alGetSourcef(1, AL_GAIN, &gain); // sources are made anew; look at them all instead
    float found = 0.0f;
    for (ALuint source = 1; source < 200; ++source) {
        if (!alIsSource(source)) continue;
        alGetSourcef(source, AL_GAIN, &gain);
        if (gain < 0.99f) found = gain;
    }
    alGetError();
    EXPECT_FLOAT_EQ(found, 0.37f);

    EXPECT_EQ(paused->GetState(), CSoundSlot::Paused);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.05);
    EXPECT_TRUE(ended->IsStopped());
    SleepMs(200);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.05); // still silent
    for (int i = 0; i < 3; ++i) EXPECT_GT(playing[i]->GetPosition(), before[i] + 0.1);
    paused->Resume();
    EXPECT_EQ(paused->GetState(), CSoundSlot::Playing);
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

TEST_F(SoundPool, DeviceChangesOnAnotherThreadWhileTheMainThreadPlays)
{
    CSoundSlot* slots[4] = {Play("long.ogg"), Play("long.ogg", true), Play("short.ogg"), Play("long.ogg")};
    ASSERT_TRUE(slots[0] && slots[1] && slots[2] && slots[3]);
    std::atomic<bool> done{false};
    std::thread notifier([&] {
        for (int i = 0; i < 5; ++i) {
            vx::sound::OnAudioDeviceChanged();
            SleepMs(20);
        }
        done = true;
    });
    for (int round = 0; !done; ++round) {
        for (CSoundSlot* slot : slots) {
            slot->SetGain(0.5f + 0.01f * (round % 10));
            slot->GetPosition();
            slot->CheckEnd();
        }
        if (round % 2) slots[3]->Pause();
        else slots[3]->Resume();
        SleepMs(2);
    }
    notifier.join();
    slots[3]->Resume();
    EXPECT_EQ(slots[0]->GetState(), CSoundSlot::Playing);
    EXPECT_EQ(slots[1]->GetState(), CSoundSlot::Playing);
    EXPECT_EQ(slots[3]->GetState(), CSoundSlot::Playing);
    EXPECT_GT(slots[0]->GetPosition(), 0.05);
}

TEST(SoundMessages, BoxesRaisedUnderADeferralWaitForItsEnd)
{
    vx::platform::ClearRecordedMessageBoxes();
    {
        vx::sound::CMessageDeferral outer;
        {
            vx::sound::CMessageDeferral inner;
            vx::sound::ShowSoundMessage("Warning", "Cannot initialize audio subsystem.");
        }
        EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
    }
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot initialize audio subsystem.");
}

TEST(SoundDeviceNotifier, ReportsEachChangeOnce)
{
    static int calls = 0;
    auto& notifier = vx::platform::DeviceChangeNotifier::Instance();
    notifier.SetHandler([] { ++calls; });
    int device = 0;
    notifier.Watch(&device);
    notifier.OnDefaultDeviceChanged("Speakers");
    notifier.OnDefaultDeviceChanged("Speakers"); // one notification per role
    EXPECT_EQ(calls, 1);
    notifier.OnDefaultDeviceChanged("Headphones");
    EXPECT_EQ(calls, 2);
    notifier.OnDeviceDisconnected(&device);
    notifier.OnDeviceDisconnected(&device);
    int other = 0;
    notifier.OnDeviceDisconnected(&other); // not the watched device
    EXPECT_EQ(calls, 3);
    notifier.SetHandler(nullptr);
    notifier.Watch(nullptr);
}

} // namespace
