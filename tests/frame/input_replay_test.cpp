// The input recording "replay": writing and reading it, its damaged forms, its
// timing through the frame, the marker and the hot keys.
#include "tests/frame/FrameTestSupport.h"

#include "core/files/Path.h"
#include "frame/InputReplay.h"
#include "graphics/RenderVertex.h"
#include "graphics/cursor/CursorManager.h"
#include "platform/Platform.h"
#include "platform/WindowTesting.h"
#include "platform/d3d/NullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace vx;
using core::CInputPlayer;
using core::CInputRecorder;
using core::InputRecord;
namespace p = vx::platform;
namespace d3d = vx::platform::d3d;
using Strings = std::vector<std::string>;

// Takes recorded input from both ends: records are encoded, saved and loaded, then played through
// application frames into a window that logs the events it gets. The recorder and the player are
// process-wide instances, so what they hold outlasts a single test. The frame tests replace the
// clock with a value moved by hand, and a record falls due relative to the root-group time at
// which playing started. Load failures are checked through the message boxes that the platform
// layer records.
constexpr const char* kCaption = "Ошибка";
constexpr const char* kText =
    "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка";

// Packs a record the way the player reads it: the type in the low four bits of typeAndModifiers
// and the modifiers in the high four, x in the low half of data and y in the high half. Type 5
// with modifiers 1 gives 5 | (1 << 4) = 0x15. A type above 15 would spill into the modifiers.
InputRecord Rec(std::int32_t time, int type, int value, int x = 0, int y = 0, int mods = 0)
{
    InputRecord r;
    r.time = time;
    r.typeAndModifiers = static_cast<std::uint8_t>(type | (mods << 4));
    r.value = static_cast<std::uint16_t>(value);
    // The mask keeps the sign bits of a negative x out of y's half: -5 becomes 0xFFFB, not
    // 0xFFFFFFFB.
    r.data = (static_cast<std::uint32_t>(x) & 0xFFFFu) | ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16);
    return r;
}

bool SameRecords(const std::vector<InputRecord>& a, const std::vector<InputRecord>& b)
{
    // Must come first, because the loop indexes b by the length of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].typeAndModifiers != b[i].typeAndModifiers || a[i].value != b[i].value ||
            a[i].data != b[i].data)
            return false;
    return true;
}

TEST(ReplayFile, RecorderSaveLoadsBackIntoThePlayer)
{
    test::TempDir dir;
    CInputRecorder& recorder = CInputRecorder::Instance();
    recorder.RecordMouseDown({1, 2}, 0, 0); // not recording: dropped
    recorder.Start(1000);
    recorder.RecordMouseDown({-5, 70000}, 1, 2);
    recorder.RecordWheel({3, 4}, -2, 1);
    recorder.RecordKeyDown(10019, 4, 0x003F0001u);
    recorder.RecordChar(u'Ж', 0, 0x00250001u);
    recorder.Stop();
    // Dropped like the call before Start, so the count stays at four.
    recorder.RecordKeyUp(65, 0, 0);
    ASSERT_EQ(recorder.GetRecords().size(), 4u);
    // 70000 is 0x11170, and its low 16 bits are 0x1170 = 4464. The -5 survives because each half
    // is read back as a signed number.
    EXPECT_EQ(recorder.GetRecords()[0].Point(), misc::IntVector(-5, 70000 - 65536)) << "cut to 16 bits";
    const std::u16string path = dir.Wide("replay");
    ASSERT_TRUE(recorder.Save(path.c_str()));
    const std::string bytes = test::ReadFileBytes(dir.Path() / "replay");
    ASSERT_EQ(bytes.size(), 8u + 4 * 16);
    // The header is two little-endian 32-bit numbers, the record size 16 and the record count 4.
    // The length is given explicitly because the zero bytes would end a string comparison early.
    EXPECT_EQ(std::memcmp(bytes.data(), "\x10\0\0\0\x04\0\0\0", 8), 0);

    CInputPlayer& player = CInputPlayer::Instance();
    ASSERT_TRUE(player.Load(path.c_str()));
    EXPECT_TRUE(SameRecords(player.GetRecords(), recorder.GetRecords()));
    EXPECT_TRUE(p::RecordedMessageBoxes().empty());
}

TEST(ReplayFile, DamagedFilesShowTheMessageAndNeverReadPastTheData)
{
    test::TempDir dir;
    const std::vector<unsigned char> good = core::EncodeInputRecords({Rec(10, 0, 0), Rec(20, 1, 0)});
    struct Case {
        const char* name;
        std::string bytes;
        // Whole records the player still holds although Load returns false. Cutting 3 bytes from
        // the 40-byte file leaves 29 after the header: one record of 16, and 13 bytes that are not
        // enough for another.
        std::size_t recordsKept;
    };
    std::string huge(good.begin(), good.end());
    // Bytes 4 to 7 are the record count. It now claims 0xFFFFFFFF records where the data has two,
    // so reading has to end with the data and not with the count.
    huge[4] = huge[5] = huge[6] = huge[7] = '\xFF';
    std::string size15(good.begin(), good.end());
    size15[0] = 15;
    const Case cases[] = {
        {"empty", "", 0},
        {"short header", std::string(good.begin(), good.begin() + 6), 0},
        {"record size 15", size15, 0},
        {"huge count", huge, 2},
        {"cut last record", std::string(good.begin(), good.end() - 3), 1},
    };
    CInputPlayer& player = CInputPlayer::Instance();
    for (const Case& c : cases) {
        // Cleared for each case, so that the single box expected below comes from this load.
        p::ClearRecordedMessageBoxes();
        dir.WriteFile("replay", c.bytes);
        EXPECT_FALSE(player.Load(dir.Wide("replay").c_str())) << c.name;
        EXPECT_EQ(player.GetRecords().size(), c.recordsKept) << c.name;
        const auto boxes = p::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].caption, kCaption);
        EXPECT_EQ(boxes[0].text, kText);
    }
    // A missing file fails quietly and keeps what was loaded.
    dir.WriteFile("replay", std::string(good.begin(), good.end()));
    ASSERT_TRUE(player.Load(dir.Wide("replay").c_str()));
    p::ClearRecordedMessageBoxes();
    EXPECT_FALSE(player.Load(dir.Wide("missing").c_str()));
    EXPECT_EQ(player.GetRecords().size(), 2u);
    EXPECT_TRUE(p::RecordedMessageBoxes().empty());
}

// Replays through the frame: a clock moved by hand decides the root-group time.
struct ReplayFrames : ::testing::Test {
    test::FrameEnvironment env;
    test::FakeServices fakes;
    // Declared after env and fakes and therefore destroyed before them, so the services installed
    // into it outlive it.
    std::unique_ptr<test::TestApplication> app;
    boost::intrusive_ptr<test::RecordingWindow> window;
    double clock = 0.0;

    void SetUp() override
    {
        env.UsePack();
        app = std::make_unique<test::TestApplication>();
        fakes.InstallInto(*app);
        // The lambda captures this and reads the field on each call, so changing clock is enough
        // to move the application's time.
        app->GetTimeSystem().SetClock([this] { return clock; });
        ASSERT_TRUE(app->Init());
        ASSERT_TRUE(app->SetScreenMode(false, true, 1280, 720));
        window = boost::intrusive_ptr<test::RecordingWindow>(new test::RecordingWindow(fakes.log));
        app->SetMainWindow(window);
        app->FrameUpdate();
        app->Pump();
        // Drops whatever the set-up frame and pump sent to the window, so a test sees only its own
        // events.
        window->input.clear();
    }

    // Loads the records through their encoded form and sets the time before starting, since due
    // times count from the root-group time at Start. With startTime 5000, a record of time 100 is
    // due past 5100.
    void Play(const std::vector<InputRecord>& records, std::int32_t startTime)
    {
        const std::vector<unsigned char> bytes = core::EncodeInputRecords(records);
        ASSERT_TRUE(CInputPlayer::Instance().LoadFromMemory(bytes.data(), bytes.size()));
        SetRootTime(startTime);
        CInputPlayer::Instance().Start();
    }

    // The clock moves so far that the root group's time becomes t.
    void SetRootTime(std::int32_t t)
    {
        core::CTimeSystem& time = app->GetTimeSystem();
        // Moves by the difference, as the root group's time need not equal the clock: from 1000 to
        // 1051 the clock gains 51.
        clock += t - time.GetRootGroupTime();
        time.Update();
        ASSERT_EQ(time.GetRootGroupTime(), t);
    }

    // One frame at root-group time t; the events the window got in it.
    Strings FrameAt(std::int32_t t)
    {
        window->input.clear();
        SetRootTime(t);
        app->FrameUpdate();
        return window->input;
    }
};

TEST_F(ReplayFrames, EventsArriveInTheFirstFramePastTheirTime)
{
    Play({Rec(100, 0, 0, 30, 40), Rec(180, 1, 0, 30, 40)}, 5000);
    EXPECT_TRUE(FrameAt(5050).empty());
    EXPECT_TRUE(FrameAt(5100).empty()) << "due only once the time is past it";
    EXPECT_EQ(FrameAt(5101), Strings{"down0 30,40 0"});
    EXPECT_TRUE(FrameAt(5180).empty());
    EXPECT_TRUE(CInputPlayer::Instance().IsPlaying());
    // No frame ran between 5180 and 5200, so the event comes late but is not lost. It is the last
    // record, and playing ends in the same frame.
    EXPECT_EQ(FrameAt(5200), Strings{"up0 30,40 0"});
    EXPECT_FALSE(CInputPlayer::Instance().IsPlaying());
}

TEST_F(ReplayFrames, EqualTimesShareAFrameAndUnknownTypesAreSkipped)
{
    // The wheel step -2 is stored as 65534 and comes out signed again. Type 9 yields no event and
    // does not hold up the records after it.
    Play({Rec(10, 4, static_cast<std::uint16_t>(-2), 1, 2), Rec(10, 9, 0), Rec(10, 5, 10019, 0, 0, 1), Rec(10, 7, 'q'),
          Rec(10, 3, 0, 5, 6, 2)},
         0);
    EXPECT_EQ(FrameAt(11), (Strings{"wheel-2 1,2 0", "keydown 10019 1", "char 113 0", "dbl 5,6 2"}));
    EXPECT_EQ(window->phase1, 2);
}

TEST_F(ReplayFrames, RecordedMovesTakeTheSystemPointerAlong)
{
    // The offset and scale are deliberately not neutral: a replayed position mapped through them
    // would no longer be 200, 100 in the window's event or in the client area.
    app->GetWindowManager()->SetViewport({100.0f, 50.0f, 960.0f, 540.0f}, {0.5f, 0.5f});
    Play({Rec(0, 2, 0, 200, 100)}, 0);
    EXPECT_EQ(FrameAt(1), Strings{"move 200,100 0"});
    p::Point cursor;
    p::GetCursorPos(cursor);
    p::Point expected{200, 100};
    // GetCursorPos answers in screen coordinates, so the client position has to be converted
    // before the two are compared.
    p::ClientToScreen(app->Platform().GetWindowHandle(), expected);
    EXPECT_EQ(cursor, expected);
}

TEST_F(ReplayFrames, RecordedMovesReachTheCursorManagerAsLiveOnesDo)
{
    // A widget's hand stays only until the pointer moves on, as in live play.
    graphics::CCursorManager& cursors = graphics::CCursorManager::Instance();
    cursors.SetCursor(graphics::kCursorHand);
    Play({Rec(0, 2, 0, 200, 100)}, 0);
    EXPECT_EQ(FrameAt(1), Strings{"move 200,100 0"});
    EXPECT_EQ(cursors.GetCursor(), graphics::kCursorPointer);
    EXPECT_EQ(cursors.GetMousePosition(), misc::IntVector(200, 100));
}

TEST_F(ReplayFrames, GreenMarkerShowsOnlyWhilePlaying)
{
    // The green vertices the device drew in one frame.
    const auto marker = [&] {
        d3d::NullDevice* device = d3d::NullBackend::Instance().Device();
        // Without this, draws of earlier frames would be counted as well.
        device->ClearRecords();
        app->FrameRender();
        std::vector<graphics::RenderVertex> green;
        for (const d3d::DrawRecord& d : device->Draws()) {
            std::vector<graphics::RenderVertex> v(d.vertices.size() / sizeof(graphics::RenderVertex));
            // The draw record holds raw bytes, hence the copy into typed vertices. The check keeps
            // memcpy from getting the null pointer an empty vector may return.
            if (!v.empty()) std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof(graphics::RenderVertex));
            for (const graphics::RenderVertex& x : v)
                if (x.Diffuse == 0xFF00FF00u) green.push_back(x);
        }
        return green;
    };
    // Also shows that the rest of the frame draws nothing in this green that could pass for the
    // marker.
    EXPECT_TRUE(marker().empty());
    Play({Rec(1000, 2, 0)}, 0);
    // The triangle (0, 0), (40, 25), (0, 50) in the top-left corner, less the half-pixel shift.
    float right = 0.0f, bottom = 0.0f;
    for (const graphics::RenderVertex& v : marker()) {
        right = std::max(right, v.X);
        bottom = std::max(bottom, v.Y);
    }
    // Both maxima start at 0, so a marker that was not drawn fails here too.
    EXPECT_FLOAT_EQ(right, 39.5f);
    EXPECT_FLOAT_EQ(bottom, 49.5f);
    // Time 2000 is past the only record's 1000, so this frame sends it and playing ends.
    FrameAt(2000);
    EXPECT_TRUE(marker().empty());
}

TEST_F(ReplayFrames, HotKeysLoadPlayStopAndRestart)
{
    const std::vector<unsigned char> bytes = core::EncodeInputRecords({Rec(50, 0, 0, 7, 8), Rec(60, 1, 0, 7, 8)});
    env.WriteFile("replay", std::string(bytes.begin(), bytes.end()));
    // The hot key names no file, so the current folder must be set before P is pressed.
    ASSERT_TRUE(core::SetCurrentFolder(env.dir.Wide("program").c_str()));
    // Ctrl and Alt go down first and come up last, so the key arrives while both are held.
    const auto press = [&](int key) {
        p::headless::InjectKey(p::VK_CONTROL, true);
        p::headless::InjectKey(p::VK_MENU, true);
        p::headless::InjectKey(key, true);
        p::headless::InjectKey(key, false);
        p::headless::InjectKey(p::VK_MENU, false);
        p::headless::InjectKey(p::VK_CONTROL, false);
        app->Pump();
    };
    CInputPlayer& player = CInputPlayer::Instance();
    // Set before the press because playing starts from this time: the records fall due past 1050
    // and 1060, so at 1051 only the first goes out and F1 stops the second.
    SetRootTime(1000);
    press('P');
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.GetRecords().size(), 2u);
    EXPECT_EQ(FrameAt(1051), Strings{"down0 7,8 0"});
    press(p::VK_F1);
    EXPECT_FALSE(player.IsPlaying());
    // Pressed again it starts over from the first record.
    SetRootTime(3000);
    press('P');
    EXPECT_EQ(player.GetNextRecord(), 0u);
    // 3070 is past both 3050 and 3060, so one frame delivers both events in their recorded order.
    EXPECT_EQ(FrameAt(3070), (Strings{"down0 7,8 0", "up0 7,8 0"}));
    // Only the Ctrl and Alt presses themselves reached the window (as keys
    // without a code); P and F1 never did.
    for (const std::string& e : window->input) EXPECT_EQ(e.find("keydown 80"), std::string::npos);
}

} // namespace
