#include "core/time/TimeSystem.h"
#include "platform/Platform.h"
#include "sound/OpenAlPool.h"
#include "sound/SoundMessages.h"
#include "tests/sound/SoundTestSupport.h"

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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
        // scripts/tsan.sh runs the device changes once more on a smaller pool,
        // where ThreadSanitizer's deadlock detector can follow every lock held.
        if (const int slots = std::atoi(vx::platform::GetEnvironment("VX_TEST_SOUND_SLOTS").c_str()); slots > 0)
            CSoundSourcePool::UseFewerSlotsInNextPool(slots);
        ASSERT_TRUE(vx::sound::InitOpenAL(true));
        pool = CSoundSourcePool::Instance();
        ASSERT_NE(pool, nullptr);
        vx::platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override
    {
        vx::sound::ShutdownOpenAL(true);
        vx::core::CTimeSystem::Instance().SetClock({});
    }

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
    double clock = 1000.0; // ms, for a test that holds the time system's clock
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
    EXPECT_TRUE(WaitFor(
        [&] {
            slot->CheckEnd();
            return slot->IsStopped();
        },
        2000));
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

// Read back to back as the source runs dry: the moment it stops must not drop
// the buffer it was playing from the position.
TEST_F(SoundPool, ThePositionNeverStepsBackAsTheSourceRunsDry)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CSoundSlot* slot = Play("short.ogg");
        ASSERT_NE(slot, nullptr);
        double last = 0.0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!slot->IsStopped() && std::chrono::steady_clock::now() < end) {
            const double position = slot->GetPosition();
            ASSERT_GE(position, last);
            last = position;
            slot->CheckEnd();
        }
        EXPECT_TRUE(slot->IsStopped());
        EXPECT_NEAR(slot->GetPosition(), 0.05, 0.001);
        pool->Release(slot);
    }
}

// A source can run dry just before it is paused (a refill late on a loaded
// machine): OpenAL then keeps it stopped, its whole queue processed. The
// paused stream must stay where it was, and resume with what follows.
TEST_F(SoundPool, APausedSlotWhoseSourceRanDryStaysInPlaceAndResumesAfterIt)
{
    CSoundSlot* slot = Play("long.ogg");
    ASSERT_NE(slot, nullptr);
    // Stopping the source is what running dry looks like to the slot.
    alSourceStop(slot->GetSourceName());
    slot->Pause();
    const double pausedAt = slot->GetPosition();
    EXPECT_GT(pausedAt, 0.1) << "its queue counts as played";
    for (int pass = 0; pass < 3; ++pass) slot->Update(); // the refill thread runs meanwhile too
    SleepMs(100);
    EXPECT_NEAR(slot->GetPosition(), pausedAt, 1e-6) << "a paused stream never moves on";

    slot->Resume();
    EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
    ALint state = 0;
    alGetSourcei(slot->GetSourceName(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    const double resumedAt = slot->GetPosition();
    EXPECT_GE(resumedAt, pausedAt - 1e-6);
    EXPECT_LT(resumedAt, pausedAt + 0.1) << "on from where it stopped, not its old queue again";
    EXPECT_TRUE(WaitFor([&] { return slot->GetPosition() > pausedAt + 0.1; }, 5000)) << "and sounding";
}

TEST_F(SoundPool, ALoopingSlotKeepsPlayingPastItsEnd)
{
    CSoundSlot* slot = Play("short.ogg", true);
    ASSERT_NE(slot, nullptr);
    // Six times its length and more, however late a loaded machine mixes it.
    EXPECT_TRUE(WaitFor(
        [&] {
            slot->CheckEnd();
            EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
            return slot->GetPosition() > 0.3;
        },
        10000));
    slot->CheckEnd();
    EXPECT_EQ(slot->GetState(), CSoundSlot::Playing);
}

// A volume change must reach the source even while a refill holds the slot:
// a gain that waits for a free slot is lost (and a sound starts loud).
TEST_F(SoundPool, EveryGainReachesTheSourceWhileSlotsRefill)
{
    std::vector<CSoundSlot*> slots;
    for (int i = 0; i < 16; ++i) slots.push_back(Play("long.ogg", true));
    for (CSoundSlot* slot : slots) ASSERT_NE(slot, nullptr);
    // Besides the worker's own passes, a second thread keeps the slots' locks
    // busy the way refills and position reads do.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load())
            for (CSoundSlot* slot : slots) {
                slot->Update();
                slot->GetPosition();
            }
    });
    int calls = 0, missed = 0;
    for (int round = 0; round < 1000; ++round)
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const float gain = 0.05f + 0.01f * static_cast<float>((round * 7 + i) % 90);
            slots[i]->SetGain(gain);
            ++calls;
            if (vx::test::SourceGain(*slots[i]) != gain) ++missed;
        }
    stop = true;
    busy.join();
    EXPECT_EQ(missed, 0) << "of " << calls << " gains set";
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
    ASSERT_TRUE(WaitFor(
        [&] {
            ended->CheckEnd();
            return ended->IsStopped();
        },
        2000));

    // The change in its steps, with the time system's clock held still during
    // each and 1.5 s apart between them: playing slots go on exactly that much
    // further, plus at most what the mixer played in real time since.
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    time.SetClock([this] { return clock; });
    const auto start = std::chrono::steady_clock::now();
    double before[3];
    for (int i = 0; i < 3; ++i) before[i] = playing[i]->GetPosition();
    const double pausedAt = paused->GetPosition();
    pool->SuspendAll();
    vx::sound::ShutdownOpenAL(false);
    clock += 1500.0;
    ASSERT_TRUE(vx::sound::InitOpenAL(false));
    pool->ResumeAll();
    double after[3];
    for (int i = 0; i < 3; ++i) after[i] = playing[i]->GetPosition();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(playing[i]->GetState(), CSoundSlot::Playing);
        EXPECT_GE(after[i], before[i] + 1.5 - 1e-6);
        // Ahead of the wall clock by no more than the queue a late mixer may
        // still have been catching up on.
        EXPECT_LE(after[i], before[i] + 1.5 + took + 0.25);
    }
    // A new source keeps the slot's gain.
    EXPECT_FLOAT_EQ(vx::test::SourceGain(*playing[1]), 0.37f);
    EXPECT_FLOAT_EQ(vx::test::SourceGain(*playing[0]), 1.0f);

    EXPECT_EQ(paused->GetState(), CSoundSlot::Paused);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.05);
    EXPECT_TRUE(ended->IsStopped());
    SleepMs(200);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.05); // still silent
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(WaitFor([&] { return playing[i]->GetPosition() > after[i] + 0.1; }, 5000)); // and sounding
    }

    // The handler itself, on the real clock again: the same places, never back
    // and never ahead of the time that passed.
    time.SetClock({});
    const auto handlerStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) before[i] = playing[i]->GetPosition();
    vx::sound::OnAudioDeviceChanged();
    ASSERT_TRUE(vx::sound::IsOpenALReady());
    for (int i = 0; i < 3; ++i) after[i] = playing[i]->GetPosition();
    const double handlerTook = std::chrono::duration<double>(std::chrono::steady_clock::now() - handlerStart).count();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(playing[i]->GetState(), CSoundSlot::Playing);
        EXPECT_GE(after[i], before[i] - 1e-6);
        EXPECT_LE(after[i], before[i] + handlerTook + 0.25);
    }
    EXPECT_EQ(paused->GetState(), CSoundSlot::Paused);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.05);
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
        if (round % 2)
            slots[3]->Pause();
        else
            slots[3]->Resume();
        SleepMs(2);
    }
    notifier.join();
    slots[3]->Resume();
    EXPECT_EQ(slots[0]->GetState(), CSoundSlot::Playing);
    EXPECT_EQ(slots[1]->GetState(), CSoundSlot::Playing);
    EXPECT_EQ(slots[3]->GetState(), CSoundSlot::Playing);
    EXPECT_GT(slots[0]->GetPosition(), 0.05);
}

// The device opened ahead on a thread of its own: the first InitOpenAL takes
// it and every step after it is the same; a device that cannot open says so
// at InitOpenAL, not on the thread; an open nobody took closes at shutdown
// (the sanitized run's leak checker sees one left open). OpenAL Soft reads
// its backend once per process: one case a test.
class SoundEarlyOpen : public testing::Test {
protected:
    // After the early open has had time to finish: nothing shown, nothing ready.
    void OpenAhead(const char* driver)
    {
        vx::test::SelectOpenAlBackend(folder, driver);
        folder.WriteTone("short.ogg", Tone(1, 22050, 0.5));
        vx::platform::ClearRecordedMessageBoxes();
        vx::sound::BeginOpeningOpenAL();
        SleepMs(50);
        EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
        EXPECT_FALSE(vx::sound::IsOpenALReady());
    }
    void TearDown() override
    {
        vx::sound::ShutdownOpenAL(true);
        EXPECT_FALSE(vx::sound::IsOpenALReady());
    }
    vx::test::SoundFolder folder;
};

TEST_F(SoundEarlyOpen, TheFirstInitTakesTheDeviceAndPlays)
{
    OpenAhead("null");
    ASSERT_TRUE(vx::sound::InitOpenAL(true));
    CSoundSlot* slot = CSoundSourcePool::Instance()->Acquire("short.ogg");
    ASSERT_NE(slot, nullptr);
    slot->Start();
    EXPECT_TRUE(WaitFor([&] { return slot->GetPosition() > 0.0; }, 3000));
    EXPECT_TRUE(vx::platform::RecordedMessageBoxes().empty());
}

// Only in a process of its own: a backend read earlier would open.
using SoundEarlyOpenWithoutDevice = SoundEarlyOpen;
TEST_F(SoundEarlyOpenWithoutDevice, ADeviceThatDidNotOpenIsToldAtTheFirstInit)
{
    OpenAhead("no-such-backend");
    EXPECT_FALSE(vx::sound::InitOpenAL(true));
    const auto boxes = vx::platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot initialize audio subsystem.");
    EXPECT_NE(CSoundSourcePool::Instance(), nullptr); // the pool is made all the same
}

TEST_F(SoundEarlyOpen, AnOpenNobodyTookClosesAtShutdownAndTheNextInitOpensAfresh)
{
    OpenAhead("null");
    vx::sound::ShutdownOpenAL(true);
    ASSERT_TRUE(vx::sound::InitOpenAL(true));
    EXPECT_TRUE(vx::sound::IsOpenALReady());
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
    // The handler is a plain function pointer, so the count is static: it
    // starts at zero on every run, and the notifier forgets the name an
    // earlier case (or an earlier repeat) left as the default.
    static int calls;
    calls = 0;
    auto& notifier = vx::platform::DeviceChangeNotifier::Instance();
    notifier.SetHandler(nullptr);
    notifier.OnDefaultDeviceChanged("");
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
