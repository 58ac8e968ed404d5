// The .cur and .ani readers and the program's cursors: files written by
// vx-cursorwriter's library load with their pictures and hot spots at the
// size asked for, animations show their frames at their times, setting the
// cursor in place again never restarts it, and damaged files are refused
// with a reason (or kept within bounds) without a read past their bytes.
#include "platform/CursorFiles.h"
#include "platform/Cursors.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "tests/support/TempDir.h"
#include "tests/support/Xvfb.h"
#include "tools/cursorwriter/CursorWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::platform;
namespace cw = vx::tools::cursorwriter;

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue. All three are
// opaque.
constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// The top rows in one colour and the rest in another, so a picture read
// upside down shows.
cw::Picture TwoTone(int w, int h, std::uint32_t top, std::uint32_t rest, int topRows = 1)
{
    cw::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, rest);
    // Overwrites the first rows of a picture already filled with the other colour. The number of
    // top rows must not exceed the height, or the fill would run past the pixels.
    std::fill_n(p.pixels.begin(), static_cast<std::size_t>(w) * topRows, top);
    return p;
}

// Wraps a picture as one entry of a cursor file. The last argument chooses PNG or BMP storage,
// which the reader handles along different paths.
cw::Entry EntryOf(cw::Picture p, int hotX, int hotY, bool png = true)
{
    cw::Entry e;
    e.picture = std::move(p);
    e.hotX = hotX;
    e.hotY = hotY;
    e.png = png;
    return e;
}

// The readers see exactly the file's bytes: the sanitizer reports any read past them.
template <typename Read>
bool ReadExact(const cw::Bytes& bytes, Read&& read)
{
    // An exact copy is needed because a vector may own more memory than its size, and a read into
    // that spare room could go unnoticed. An empty file still gets a buffer to point to.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    // Skipped for an empty file, whose data pointer may be null, and memcpy must not be given a
    // null pointer even for zero bytes.
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    return read(exact.get(), bytes.size());
}

// Passes the file to the reader through the exact copy. On failure the reason comes back in the
// last argument.
bool ReadCursor(const cw::Bytes& bytes, int size, CursorAnimation& out, std::string& reason)
{
    return ReadExact(bytes,
                     [&](const std::uint8_t* p, std::size_t n) { return ReadCursorFile(p, n, size, out, reason); });
}

// Frames 0, 1 and 2 are plain red, green and blue, 32 pixels square with the hot spot at 4,6. Each
// frame is a complete cursor file of its own, and the options supply the timing and the order.
cw::Bytes ThreeFrameAni(const cw::AniOptions& options)
{
    std::vector<cw::Bytes> frames;
    for (std::uint32_t c : {kRed, kGreen, kBlue})
        frames.push_back(cw::WriteCur({EntryOf(TwoTone(32, 32, c, c), 4, 6)}));
    return cw::WriteAni(frames, options);
}

TEST(CursorFiles, FilesOfTheToolLoadWithTheirPicturesAndHotSpots)
{
    const struct {
        const char* name;
        std::vector<cw::Entry> entries;
        int size;
        // The hot spot scales with the picture and is rounded down. From 48 to 32, 24,12 becomes
        // 16,8; from 16 to 32, 8,15 becomes 16,30; from 256 to 64, 255 becomes 63. The width also
        // serves as the height.
        int width, hotX, hotY;
        // Two corners are enough to catch rows in the wrong order, which matters most for the BMP
        // entries, whose rows are stored from the bottom up.
        std::uint32_t top, rest; // the loaded picture's top-left and bottom-left pixels
    } cases[] = {
        {"a PNG entry of the size", {EntryOf(TwoTone(32, 32, kRed, kBlue), 3, 5)}, 32, 32, 3, 5, kRed, kBlue},
        {"a BMP entry keeps its rows' order",
         {EntryOf(TwoTone(32, 32, kRed, kBlue), 31, 0, false)},
         32,
         32,
         31,
         0,
         kRed,
         kBlue},
        // The second entry is the one of the size, wherever it stands.
        {"the entry of the size among others",
         {EntryOf(TwoTone(32, 32, kRed, kRed), 1, 1), EntryOf(TwoTone(64, 64, kGreen, kBlue), 40, 50)},
         64,
         64,
         40,
         50,
         kGreen,
         kBlue},
        {"the nearest entry shrunk, hot spot with it",
         {EntryOf(TwoTone(48, 48, kRed, kBlue), 24, 12)},
         32,
         32,
         16,
         8,
         kRed,
         kBlue},
        {"the nearer of two, grown",
         {EntryOf(TwoTone(16, 16, kGreen, kBlue), 8, 15), EntryOf(TwoTone(128, 128, kRed, kRed), 0, 0)},
         32,
         32,
         16,
         30,
         kGreen,
         kBlue},
        // Shrunk four times: the top four rows make the first.
        {"a 256-pixel entry (size byte 0)",
         {EntryOf(TwoTone(256, 256, kRed, kBlue, 4), 255, 128, false)},
         64,
         64,
         63,
         32,
         kRed,
         kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorAnimation a;
        std::string reason;
        ASSERT_TRUE(ReadCursor(cw::WriteCur(c.entries), c.size, a, reason)) << reason;
        ASSERT_EQ(a.frames.size(), 1u);
        ASSERT_EQ(a.steps.size(), 1u);
        // Every file here is a still cursor, so it has one frame and one step that shows it.
        const CursorPicture& p = a.frames[0];
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.width);
        EXPECT_EQ(p.hotX, c.hotX);
        EXPECT_EQ(p.hotY, c.hotY);
        ASSERT_EQ(p.pixels.size(), std::size_t(c.width) * c.width);
        EXPECT_EQ(p.pixels.front(), c.top);
        EXPECT_EQ(p.pixels[std::size_t(c.width) * (c.width - 1)], c.rest);
    }
}

TEST(CursorFiles, TheAndMaskOfABmpEntryLetsTheScreenThrough)
{
    cw::Picture p = TwoTone(8, 8, kRed, kBlue);
    // Index 9 is the second pixel of the second row in a picture 8 wide. Its right neighbour,
    // index 10, is checked as well, so that a mask read one bit off would show.
    p.pixels[9] = 0; // transparent: its mask bit is set
    CursorAnimation a;
    std::string reason;
    ASSERT_TRUE(ReadCursor(cw::WriteCur({EntryOf(p, 0, 0, false)}), 8, a, reason)) << reason;
    // Only the alpha is checked; the colour of a fully transparent pixel does not matter.
    EXPECT_EQ(a.frames[0].pixels[9] >> 24, 0u);
    EXPECT_EQ(a.frames[0].pixels[10], kBlue);
}

TEST(CursorFiles, FilesOnDiskAndResourceFilesLoadByName)
{
    vx::test::TempDir dir;
    // The names below are relative, so the process has to stand in the folder the files are
    // written to.
    ASSERT_TRUE(SetCurrentFolder(dir.Utf8()));
    const cw::Bytes cur = cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kBlue), 2, 9)});
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("IDI_ACTIVE.cur"), cur));
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("busy.ani"), ThreeFrameAni({})));

    CursorLoadError error;
    // A resource is asked for without an extension; the loader adds ".cur", as the cursor's name
    // shows.
    CursorPtr resource = LoadCursorResource("IDI_ACTIVE", 32, &error);
    ASSERT_TRUE(resource) << error.reason;
    EXPECT_EQ(CursorName(*resource), "IDI_ACTIVE.cur");
    EXPECT_EQ(CursorFrames(*resource).frames[0].hotY, 9);
    CursorPtr animated = LoadCursorFile("busy.ani", 64, &error);
    ASSERT_TRUE(animated) << error.reason;
    EXPECT_EQ(CursorFrames(*animated).frames.size(), 3u);
    EXPECT_EQ(CursorFrames(*animated).frames[2].width, 64);
    // The frames are stored at 32 pixels and loaded at 64, so the hot spot's x of 4 doubles to 8.
    EXPECT_EQ(CursorFrames(*animated).frames[2].hotX, 8);

    // No file of this name was written to the folder. The code has to tell a missing file from the
    // unreadable ones below.
    EXPECT_FALSE(LoadCursorResource("IDI_APPCURSOR", 32, &error));
    EXPECT_EQ(error.code, kCursorErrorFileNotFound);
    dir.WriteFile("empty.cur", "");
    EXPECT_FALSE(LoadCursorFile("empty.cur", 32, &error));
    EXPECT_EQ(error.code, kCursorErrorInvalidData);
    dir.WriteFile("text.cur", "not a cursor");
    EXPECT_FALSE(LoadCursorFile("text.cur", 32, &error));
    EXPECT_EQ(error.code, kCursorErrorInvalidData);
    // The reason must contain the file's name, so that a message built from it says which cursor
    // failed.
    EXPECT_NE(error.reason.find("text.cur"), std::string::npos) << error.reason;
}

// Files read ahead by the background thread have to give the same cursors and the same errors as
// files loaded on the spot.
TEST(CursorFilesAhead, ReadAheadTheyLoadAsTheyWouldHaveThere)
{
    vx::test::TempDir dir;
    ASSERT_TRUE(SetCurrentFolder(dir.Utf8()));
    const cw::Bytes cur = cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kBlue), 2, 9)});
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("good.cur"), cur));
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("gone.cur"), cur));
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("busy.ani"), ThreeFrameAni({})));
    dir.WriteFile("text.cur", "not a cursor");
    CursorLoadError direct;
    // Loaded before any batch exists, so this error is the yardstick for the one reported after
    // reading ahead.
    ASSERT_FALSE(LoadCursorFile("text.cur", 32, &direct));

    DecodeCursorFilesAhead({{"busy.ani", 64},
                            {"text.cur", 32},
                            {"missing.cur", 32},
                            {"gone.cur", 32},
                            {"good.cur", 32},
                            {"good.cur", 32}});
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the thread is done
    // With the file deleted, a successful load can only come from the frames already decoded. The
    // wait above matters, since a thread that had not got to it yet would find nothing.
    ASSERT_TRUE(RemoveFile(dir.Utf8("gone.cur")));
    CursorLoadError error;
    CursorPtr gone = LoadCursorFile("gone.cur", 32, &error);
    ASSERT_TRUE(gone) << "made from the frames read ahead: " << error.reason;
    EXPECT_EQ(CursorFrames(*gone).frames[0].hotY, 9);
    // The first load used up the prepared frames, so this one goes to the disk and finds no file.
    EXPECT_FALSE(LoadCursorFile("gone.cur", 32, &error)) << "taken once";
    EXPECT_EQ(error.code, kCursorErrorFileNotFound);

    CursorPtr animated = LoadCursorFile("busy.ani", 64, &error); // in any order
    ASSERT_TRUE(animated) << error.reason;
    EXPECT_EQ(CursorName(*animated), "busy.ani");
    ASSERT_EQ(CursorFrames(*animated).frames.size(), 3u);
    EXPECT_EQ(CursorFrames(*animated).frames[2].width, 64);
    EXPECT_EQ(CursorFrames(*animated).frames[2].hotX, 8);
    // A file the thread could not read fails as it always did.
    EXPECT_FALSE(LoadCursorFile("text.cur", 32, &error));
    // Code and text must both match the direct load, so a caller cannot tell from the error that
    // the file was read ahead.
    EXPECT_EQ(error.code, direct.code);
    EXPECT_EQ(error.reason, direct.reason);
    EXPECT_FALSE(LoadCursorFile("missing.cur", 32, &error));
    EXPECT_EQ(error.code, kCursorErrorFileNotFound);
    // Another size is read anew; the same file twice is there twice.
    CursorPtr larger = LoadCursorFile("good.cur", 48, &error);
    // The batch held this file at 32 pixels only. A result is matched by size as well as by name,
    // so 48 is not served from it.
    ASSERT_TRUE(larger) << error.reason;
    EXPECT_EQ(CursorFrames(*larger).frames[0].width, 48);
    EXPECT_TRUE(LoadCursorFile("good.cur", 32, &error));
    EXPECT_TRUE(LoadCursorFile("good.cur", 32, &error));

    // A dropped batch gives nothing.
    ASSERT_TRUE(cw::WriteFileBytes(dir.Utf8("gone.cur"), cur));
    DecodeCursorFilesAhead({{"gone.cur", 32}});
    // Follows the request at once, with no wait, so dropping has to work whether or not the thread
    // has finished. The file is deleted afterwards, so that frames left over would show as a
    // successful load.
    DropCursorFilesDecodedAhead();
    ASSERT_TRUE(RemoveFile(dir.Utf8("gone.cur")));
    EXPECT_FALSE(LoadCursorFile("gone.cur", 32, &error));
    EXPECT_EQ(error.code, kCursorErrorFileNotFound);
}

TEST(CursorFiles, TheDemosCursorsLoadAtTheirSizesWithTheirPoints)
{
    // Steps can outnumber frames, as in active_hand.ani with 4 frames and 6 steps, because a
    // sequence may show a frame more than once. Hot spots count from 0, so 63 is the last column
    // or row of a 64-pixel picture.
    const struct {
        const char* file;
        int size;
        std::size_t frames, steps;
        int hotX, hotY;
    } cases[] = {
        {"down_arrow.cur", 32, 1, 1, 16, 31}, {"IDI_APPCURSOR.cur", 32, 1, 1, 1, 1},
        {"IDI_ACTIVE.cur", 32, 1, 1, 10, 1},  {"active_six.ani", 32, 4, 4, 16, 16},
        {"active_hand.ani", 32, 4, 6, 10, 1}, {"active_lupa.ani", 32, 4, 4, 12, 12},
        {"blocked.ani", 32, 4, 4, 16, 16},    {"top.ani", 64, 4, 6, 32, 0},
        {"bottom.ani", 64, 4, 6, 32, 63},     {"away_left.ani", 64, 4, 6, 0, 32},
        {"away_right.ani", 64, 4, 6, 63, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CursorLoadError error;
        CursorPtr cursor = LoadCursorFile(std::string(VX_DEMO_DIR "/") + c.file, c.size, &error);
        ASSERT_TRUE(cursor) << error.reason;
        const CursorAnimation& a = CursorFrames(*cursor);
        EXPECT_EQ(a.frames.size(), c.frames);
        EXPECT_EQ(a.steps.size(), c.steps);
        for (const CursorPicture& f : a.frames) {
            EXPECT_EQ(f.width, c.size);
            EXPECT_EQ(f.hotX, c.hotX);
            EXPECT_EQ(f.hotY, c.hotY);
        }
    }
    // The pointer resource holds 32 and 64 pixels: each size has its own entry.
    CursorPtr big = LoadCursorResource(VX_DEMO_DIR "/IDI_APPCURSOR", 64);
    ASSERT_TRUE(big);
    // At 32 pixels the same file has its hot spot at 1,1. The value 2 belongs to the 64-pixel
    // entry.
    EXPECT_EQ(CursorFrames(*big).frames[0].hotX, 2);
    // Row 2, column 2 of a picture 64 wide. Any alpha above 0 means that the hot spot lies on the
    // drawn arrow and not beside it.
    EXPECT_GT(CursorFrames(*big).frames[0].pixels[2 * 64 + 2] >> 24, 0u) << "the tip is drawn there";
}

TEST(CursorFiles, AnAnimationShowsItsFramesAtTheirTimes)
{
    // Steps show frames 0, 2, 1, 2 for 6, 12, 3 and 30 jiffies: they end at
    // 100, 300, 350 and 850 ms, then the animation starts over.
    cw::AniOptions options;
    options.rates = {6, 12, 3, 30};
    // The order differs from the plain frame order and repeats frame 2, so confusing the step with
    // the frame cannot pass.
    options.sequence = {0, 2, 1, 2};
    const cw::Bytes bytes = ThreeFrameAni(options);
    CursorPtr cursor = LoadCursorFromMemory(bytes.data(), bytes.size(), 32, "a.ani");
    ASSERT_TRUE(cursor);
    SetCursor(cursor.get());
    EXPECT_EQ(GetPointerState().frame, 0);
    // Times count from this call, so 1100 in the table means 100 ms into the animation.
    AnimateCursor(1000); // the animation starts at its first update
    // The times stand on both sides of each boundary. A step ends exactly at its end time: 1299 is
    // still step 1, while 1300 is already step 2.
    const struct {
        double at;
        int step, frame;
    } times[] = {
        {1050, 0, 0}, {1100, 1, 2}, {1299, 1, 2}, {1300, 2, 1}, {1349, 2, 1},
        {1350, 3, 2}, {1849, 3, 2}, {1850, 0, 0}, {1950, 1, 2}, {9600, 1, 2}, // 8600 ms: ten rounds and 100 ms
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.at);
        AnimateCursor(t.at);
        EXPECT_EQ(GetPointerState().step, t.step);
        EXPECT_EQ(GetPointerState().frame, t.frame);
    }
    // Without a rate table every step lasts the header's rate.
    options.rates.clear();
    // The rates were cleared but the sequence was kept, so there are still four steps, and step 1
    // still shows frame 2.
    options.displayRate = 3;
    CursorAnimation a;
    std::string reason;
    ASSERT_TRUE(ReadCursor(ThreeFrameAni(options), 32, a, reason)) << reason;
    ASSERT_EQ(a.steps.size(), 4u);
    for (const auto& s : a.steps) EXPECT_EQ(s.jiffies, 3u);
    EXPECT_EQ(a.steps[1].frame, 2);
}

// The counters of the pointer state tell real changes from repeated calls: cursorsSet for cursors
// taken, frameSwitches for frames changed.
TEST(CursorFiles, SettingTheCursorInPlaceAgainNeitherCostsNorRestarts)
{
    cw::AniOptions options;
    options.displayRate = 6; // 100 ms a frame
    const cw::Bytes bytes = ThreeFrameAni(options);
    CursorPtr animated = LoadCursorFromMemory(bytes.data(), bytes.size(), 32, "a.ani");
    CursorPtr arrow = LoadSystemCursor(IDC_ARROW);
    ASSERT_TRUE(animated && arrow);
    ASSERT_TRUE(InitWindowing()); // so that the system shape reaches the backend
    // The counter is shared by the whole process and may already have been raised by other tests,
    // so only differences from this value are compared.
    const std::uint32_t before = GetPointerState().cursorsSet;
    // The game sets its cursor before and after drawing, every frame.
    for (int frame = 0; frame <= 25; ++frame) {
        SetCursor(animated.get());
        // Runs from 0 to 250 ms in steps of 10. Frames change at 100 and 200 ms, which gives frame
        // 2 after two switches.
        AnimateCursor(frame * 10.0);
        SetCursor(animated.get());
    }
    // The loop set the cursor 52 times, twice in each of 26 rounds, and only the first call
    // counts.
    EXPECT_EQ(GetPointerState().cursorsSet, before + 1);
    EXPECT_EQ(GetPointerState().frame, 2) << "250 ms in: the third frame";
    EXPECT_EQ(GetPointerState().frameSwitches, 2u);

    // A system shape takes the pointer; setting the cursor again takes it
    // back on the frame it had reached.
    SetSystemCursor(IDC_HAND, true);
    // While a system shape has the pointer, no loaded cursor is reported as current.
    EXPECT_EQ(GetCursor(), nullptr);
    SetCursor(animated.get());
    EXPECT_EQ(GetCursor(), animated.get());
    EXPECT_EQ(GetPointerState().frame, 2);
    // Taking the pointer back from a system shape is not a new setting, so the count stays and the
    // animation keeps its place.
    EXPECT_EQ(GetPointerState().cursorsSet, before + 1);

    // Another cursor and back: that is a new start.
    SetCursor(arrow.get());
    SetCursor(animated.get());
    AnimateCursor(300);
    // The arrow and the return to the animation add one each to the first setting.
    EXPECT_EQ(GetPointerState().cursorsSet, before + 3);
    // The animation begins again at its first update after the change, so 300 is its new start
    // time and frame 0 is showing.
    EXPECT_EQ(GetPointerState().frame, 0);
    SetCursor(nullptr); // a cursor that failed to load changes nothing
    EXPECT_EQ(GetPointerState().name, "a.ani");
    // Destroys the cursor while it is the current one. The pointer state must let go of it by
    // itself.
    animated.reset();
    EXPECT_EQ(GetCursor(), nullptr) << "a destroyed cursor leaves the pointer";
}

// The last case, 4711, is no known shape and falls back to the arrow.
TEST(CursorFiles, SystemCursorsAndTheBuiltInUpArrow)
{
    const struct {
        std::uint32_t id;
        const char* name;
    } cases[] = {{IDC_ARROW, "IDC_ARROW"},
                 {IDC_HAND, "IDC_HAND"},
                 {IDC_WAIT, "IDC_WAIT"},
                 {IDC_UPARROW, "IDC_UPARROW"},
                 {4711, "IDC_ARROW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorPtr cursor = LoadSystemCursor(c.id);
        ASSERT_TRUE(cursor);
        SetCursor(cursor.get());
        EXPECT_EQ(GetPointerState().name, c.name);
    }
    CursorPtr up = LoadSystemCursor(IDC_UPARROW);
    // The up arrow comes with a picture of its own, which is why its pixels can be checked here.
    ASSERT_EQ(CursorFrames(*up).frames.size(), 1u);
    const CursorPicture& p = CursorFrames(*up).frames[0];
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 32);
    // The hot spot is the tip: the outline's top there, the fill right below.
    EXPECT_EQ(p.pixels[std::size_t(p.hotY) * 32 + p.hotX], 0xFF000000u);
    EXPECT_EQ(p.pixels[std::size_t(p.hotY + 1) * 32 + p.hotX], 0xFFFFFFFFu);
    // The corner is fully transparent, so the arrow is not drawn on a filled square.
    EXPECT_EQ(p.pixels[0], 0u);
}

// ShowCursor answers whether the call changed anything. Of the four calls below only the second
// and the fourth do, hence two changes in the count. The test leaves the pointer shown, as it
// found it.
TEST(CursorFiles, ShowingAndHidingActOnlyOnAChange)
{
    const std::uint32_t before = GetPointerState().showChanges;
    EXPECT_TRUE(IsCursorShown());
    EXPECT_FALSE(ShowCursor(true));
    EXPECT_TRUE(ShowCursor(false));
    EXPECT_FALSE(ShowCursor(false));
    EXPECT_FALSE(IsCursorShown());
    EXPECT_TRUE(ShowCursor(true));
    EXPECT_EQ(GetPointerState().showChanges, before + 2);
}

// ---- Damaged files ----

void Put32(cw::Bytes& b, std::size_t at, std::uint32_t v)
{
    // Writes the lowest byte first, the order both file formats use: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(cw::Bytes& b, std::size_t at, std::uint32_t v)
{
    // Only the low 16 bits are stored; anything above them is dropped.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// The offset of a chunk's identifier in an .ani file.
std::size_t Find(const cw::Bytes& b, const char* id)
{
    // Starts at 12, behind the RIFF identifier, the length and the form type. It compares at every
    // byte instead of stepping from chunk to chunk, so it also finds identifiers nested inside a
    // list.
    for (std::size_t i = 12; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], id, 4) == 0) return i;
    // Marks the test as failed but lets it go on, so the 0 returned with it is no real position.
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// The file is taken by value, so each case damages its own copy and the shared originals stay
// whole for the next one.
cw::Bytes Damaged(cw::Bytes file, const std::function<void(cw::Bytes&)>& damage)
{
    damage(file);
    return file;
}

// Each case makes one thing wrong and, where needed, adjusts the lengths around it, so that the
// refusal comes from the check it is meant for and not from an earlier one.
TEST(CursorFiles, DamagedFilesAreRefusedWithAReason)
{
    const cw::Bytes bmpCur = cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kBlue), 1, 1, false)});
    const cw::Bytes pngCur = cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kBlue), 1, 1)});
    cw::AniOptions options;
    options.rates = {1, 2, 3};
    options.sequence = {0, 1, 2};
    const cw::Bytes ani = ThreeFrameAni(options);
    // The directory header takes 6 bytes and its single entry 16. Within the entry, the picture's
    // size stands at offset 14 and its place in the file at 18.
    const std::size_t bmp = 22; // the only entry's picture; the BMP header starts here
    // Skips the chunk's identifier and length. From here the frame count is at 4, the step count
    // at 8 and the flags at 32; the chunk's own length lies 4 bytes before.
    const std::size_t anih = Find(ani, "anih") + 8;
    using Damage = std::function<void(cw::Bytes&)>;
    auto cut = [](std::size_t n) { return Damage([n](cw::Bytes& b) { b.resize(n); }); };
    // Some values need working out. A BMP's height field counts the colour and mask rows together,
    // so 600 means 300 pixels. The value 0xFFFFFFC0 is -64. An offset of 0xFFFFFFF0 plus the
    // picture's 4264 bytes wraps in 32 bits to 4248, which looks as if it were inside the file.
    const struct {
        const char* name;
        const cw::Bytes& file;
        Damage damage;
    } cases[] = {
        {"cur: empty", bmpCur, cut(0)},
        {"cur: truncated in the directory header", bmpCur, cut(5)},
        {"cur: truncated in the entry", bmpCur, cut(14)},
        {"cur: truncated before the picture", bmpCur, cut(bmp)},
        {"cur: truncated in the BMP header", bmpCur, cut(bmp + 20)},
        {"cur: truncated in the colour rows", bmpCur, cut(bmp + 40 + 2000)},
        {"cur: truncated in the AND mask", bmpCur, cut(bmpCur.size() - 1)},
        {"cur: truncated in the PNG", pngCur, cut(pngCur.size() - 20)},
        {"cur: an icon directory of another type", bmpCur, [](cw::Bytes& b) { Put16(b, 2, 3); }},
        {"cur: no entries", bmpCur, [](cw::Bytes& b) { Put16(b, 4, 0); }},
        {"cur: more entries than the file holds", bmpCur, [](cw::Bytes& b) { Put16(b, 4, 200); }},
        {"cur: an offset past the end", bmpCur, [](cw::Bytes& b) { Put32(b, 18, 100000); }},
        {"cur: a picture size past the end", bmpCur, [](cw::Bytes& b) { Put32(b, 14, 100000); }},
        {"cur: offset and size that wrap", bmpCur, [](cw::Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); }},
        {"cur: a BMP header longer than its entry", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp, 100000); }},
        {"cur: a BMP 300 pixels wide", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp + 4, 300); }},
        {"cur: a BMP 300 pixels high", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp + 8, 600); }},
        {"cur: a BMP of negative height", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp + 8, 0xFFFFFFC0u); }},
        {"cur: 16 bits per pixel", bmpCur, [=](cw::Bytes& b) { Put16(b, bmp + 14, 16); }},
        {"cur: a compressed BMP", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp + 16, 1); }},
        {"cur: a palette larger than its bits allow", bmpCur,
         [=](cw::Bytes& b) {
             // With 8 bits per pixel there can be at most 256 colours, so 300 must be refused
             // whatever the file's length.
             Put16(b, bmp + 14, 8);
             Put32(b, bmp + 32, 300);
         }},
        {"cur: a palette past the entry", bmpCur,
         [=](cw::Bytes& b) {
             Put16(b, bmp + 14, 8);
             Put32(b, bmp + 32, 256);
             // Leaves room for the header and 1023 bytes, one fewer than a palette of 256 colours
             // at 4 bytes each.
             b.resize(bmp + 40 + 256 * 4 - 1 + 0);
             // The entry's size is made to match the shortened file. Otherwise the entry itself
             // would be refused before the palette was looked at.
             Put32(b, 14, static_cast<std::uint32_t>(b.size() - bmp));
         }},
        {"cur: a PNG 257 pixels wide", pngCur,
         [=](cw::Bytes& b) {
             // The width follows the 8-byte signature and the chunk's 4-byte length and 4-byte
             // type. PNG stores the highest byte first, so ones in the last two bytes mean 256 + 1
             // = 257.
             b[bmp + 16 + 2] = 1;
             b[bmp + 16 + 3] = 1;
         }},
        {"cur: colour rows past the entry", bmpCur, [=](cw::Bytes& b) { Put32(b, bmp + 4, 200); }},
        // 43 pixels of 24 bits fill the colour rows of the 32-bit picture exactly.
        {"cur: an AND mask past the entry", bmpCur,
         [=](cw::Bytes& b) {
             // A row of 43 pixels at 3 bytes is 129 bytes, padded to 132, and 32 rows take 4224.
             // The original picture used the same amount, 4096 for colour and 128 for its mask, so
             // the colour rows just fit and nothing is left for the mask.
             Put32(b, bmp + 4, 43);
             Put16(b, bmp + 14, 24);
         }},
        {"cur: a PNG with a damaged chunk", pngCur, [=](cw::Bytes& b) { b[bmp + 40] ^= 0x55; }},
        {"ani: truncated in the RIFF header", ani, cut(11)},
        {"ani: truncated in the anih chunk", ani, cut(anih + 10)},
        {"ani: truncated in the frames", ani, cut(ani.size() - 30)},
        {"ani: truncated in the frames, the RIFF length told", ani,
         [](cw::Bytes& b) {
             b.resize(b.size() - 30);
             // The RIFF length leaves out its own 8-byte header. With it corrected the outer
             // length agrees with the file, and the cut has to be noticed further in.
             Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
         }},
        {"ani: a RIFF length past the file", ani, [](cw::Bytes& b) { Put32(b, 4, 0x7FFFFFFFu); }},
        {"ani: not ACON", ani, [](cw::Bytes& b) { std::memcpy(&b[8], "WAVE", 4); }},
        {"ani: a chunk length past the file", ani, [=](cw::Bytes& b) { Put32(b, anih - 4, 0x10000000u); }},
        {"ani: a short anih chunk", ani, [=](cw::Bytes& b) { Put32(b, anih - 4, 8); }},
        {"ani: no anih chunk", ani, [=](cw::Bytes& b) { std::memcpy(&b[anih - 8], "junk", 4); }},
        {"ani: no frames", ani, [=](cw::Bytes& b) { Put32(b, anih + 4, 0); }},
        {"ani: 257 frames", ani, [=](cw::Bytes& b) { Put32(b, anih + 4, 257); }},
        {"ani: more frames than icon chunks", ani, [=](cw::Bytes& b) { Put32(b, anih + 4, 4); }},
        {"ani: frames that are no cursor files", ani, [=](cw::Bytes& b) { Put32(b, anih + 32, 0); }},
        {"ani: 2000 steps", ani, [=](cw::Bytes& b) { Put32(b, anih + 8, 2000); }},
        {"ani: a step showing a frame that is not there", ani,
         [](cw::Bytes& b) { Put32(b, Find(b, "seq ") + 8 + 4, 3); }},
        {"ani: a sequence shorter than the steps", ani, [=](cw::Bytes& b) { Put32(b, anih + 8, 4); }},
        {"ani: a rate table shorter than the steps", ani,
         [](cw::Bytes& b) {
             // Renaming the sequence chunk takes it out of play. The five steps set next would be
             // too many for it as well, and the refusal would not have to come from the rate
             // table.
             std::memcpy(&b[Find(b, "seq ")], "junk", 4);
             Put32(b, Find(b, "anih") + 8 + 8, 5);
         }},
        {"ani: a frame list longer than the RIFF chunk", ani,
         [](cw::Bytes& b) { Put32(b, Find(b, "LIST") + 4, static_cast<std::uint32_t>(b.size())); }},
        {"ani: a damaged frame", ani, [](cw::Bytes& b) { Put16(b, Find(b, "icon") + 8 + 4, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cw::Bytes bytes = Damaged(c.file, c.damage);
        CursorAnimation a;
        std::string reason;
        EXPECT_FALSE(ReadCursor(bytes, 32, a, reason));
        EXPECT_FALSE(reason.empty());
        // A refused file must not leave half-read frames with the caller.
        EXPECT_TRUE(a.frames.empty());
        CursorLoadError error;
        // The same bytes also go through the public loader, again from an exact copy, to see that
        // it returns no cursor and reports the matching code.
        EXPECT_FALSE(ReadExact(bytes, [&](const std::uint8_t* p, std::size_t n) {
            return LoadCursorFromMemory(p, n, 32, "x", &error) != nullptr;
        }));
        EXPECT_EQ(error.code, kCursorErrorInvalidData);
    }
}

// These files are unusual but can still be shown. The reader has to bring their values into range
// instead of refusing them.
TEST(CursorFiles, OddButReadableFilesStayWithinBounds)
{
    cw::AniOptions options;
    options.rates = {0, 5, 0};
    const cw::Bytes ani = ThreeFrameAni(options);
    const std::size_t anih = Find(ani, "anih") + 8;
    const struct {
        const char* name;
        // Held by value, unlike in the table of damaged files, because several of these files are
        // built in place and nothing else keeps them.
        cw::Bytes file;
        std::function<void(cw::Bytes&)> damage;
        std::function<void(const CursorAnimation&)> check;
    } cases[] = {
        {"a rate of 0 lasts one jiffy", ani, [](cw::Bytes&) {},
         [](const CursorAnimation& a) {
             ASSERT_EQ(a.steps.size(), 3u);
             // A step without duration would make a round of zero length, so 0 is raised to 1
             // while the 5 next to it stays as it is.
             EXPECT_EQ(a.steps[0].jiffies, 1u);
             EXPECT_EQ(a.steps[1].jiffies, 5u);
             EXPECT_EQ(a.steps[2].jiffies, 1u);
         }},
        {"a header rate of 0 lasts one jiffy", ThreeFrameAni({0, {}, {}}), [](cw::Bytes&) {},
         [](const CursorAnimation& a) { EXPECT_EQ(a.steps[0].jiffies, 1u); }},
        {"a step count of 0 takes one step per frame", ThreeFrameAni({}),
         [](cw::Bytes& b) { Put32(b, Find(b, "anih") + 16, 0); },
         [](const CursorAnimation& a) { EXPECT_EQ(a.steps.size(), 3u); }},
        {"icon chunks past the frame count are not shown", ani, [=](cw::Bytes& b) { Put32(b, anih + 4, 2); },
         [](const CursorAnimation& a) {
             EXPECT_EQ(a.frames.size(), 2u);
             // Only the frame count was lowered to 2; the step count is still 3. Step 2 would show
             // frame 2, which no longer exists, and comes round to 0.
             EXPECT_EQ(a.steps[2].frame, 0) << "the third step wraps to the first frame";
         }},
        {"a hot spot outside the picture is held at its edge",
         cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kRed), 500, 31)}), [](cw::Bytes&) {},
         [](const CursorAnimation& a) {
             // The x of 500 is held at 31, the last column of 32, while the y of 31 is already
             // inside and stays.
             EXPECT_EQ(a.frames[0].hotX, 31);
             EXPECT_EQ(a.frames[0].hotY, 31);
         }},
        {"the last chunk without its pad byte", ani,
         [](cw::Bytes& b) {
             // A chunk with one byte of data. RIFF pads odd lengths to an even position, and here
             // the file ends where that pad byte would be.
             b.insert(b.end(), {'j', 'u', 'n', 'k', 1, 0, 0, 0, 42});
             Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
         },
         [](const CursorAnimation& a) { EXPECT_EQ(a.frames.size(), 3u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorAnimation a;
        std::string reason;
        ASSERT_TRUE(ReadCursor(Damaged(c.file, c.damage), 32, a, reason)) << reason;
        c.check(a);
    }
    // A cursor with steps of one jiffy animates without a division by 0.
    CursorPtr cursor = LoadCursorFromMemory(ani.data(), ani.size(), 32, "zero.ani");
    ASSERT_TRUE(cursor);
    SetCursor(cursor.get());
    // The steps last 1, 5 and 1 jiffies, about 117 ms a round. Running to 196 ms in steps of 7
    // therefore passes the end of the round at least once.
    for (double t = 0; t < 200; t += 7) AnimateCursor(t);
    EXPECT_LT(GetPointerState().step, 3);
}

TEST(CursorFiles, SizesOutsideThePointerLimitAreRefused)
{
    // The file itself is sound, so the size asked for is the only cause for refusal.
    const cw::Bytes cur = cw::WriteCur({EntryOf(TwoTone(32, 32, kRed, kRed), 0, 0)});
    for (int size : {0, -1, 257}) {
        SCOPED_TRACE(size);
        CursorAnimation a;
        std::string reason;
        EXPECT_FALSE(ReadCursor(cur, size, a, reason));
        EXPECT_FALSE(reason.empty());
    }
}

// Set only in the child process; its absence tells the test that it still has to start a display.
constexpr const char* kXvfbChild = "VX_XVFB_CURSOR_FILES_CHILD";

TEST(CursorFiles, SdlShowsTheFramesAndTakesThePointerBack)
{
    // The parent starts the virtual display, runs this one test again in a child process with the
    // variable set, and returns. The checks below belong to the child.
    if (GetEnvironment(kXvfbChild).empty()) {
        vx::test::XvfbServer x;
        if (!x.Start(640, 480)) GTEST_SKIP() << "Xvfb is not available";
        EXPECT_TRUE(vx::test::RunTestOnDisplay(x.Display(), "CursorFiles.SdlShowsTheFramesAndTakesThePointerBack",
                                               VX_SOURCE_DIR "/tests/lsan.supp", kXvfbChild));
        return;
    }
    ASSERT_EQ(ActiveBackend(), Backend::Sdl);
    ASSERT_TRUE(InitWindowing());
    {
        // The cursors live in this inner scope, so they are destroyed before the windowing system
        // is shut down.
        cw::AniOptions options;
        options.displayRate = 6;
        const cw::Bytes bytes = ThreeFrameAni(options);
        CursorLoadError error;
        CursorPtr animated = LoadCursorFromMemory(bytes.data(), bytes.size(), 64, "a.ani", &error);
        ASSERT_TRUE(animated) << error.reason;
        CursorPtr up = LoadSystemCursor(IDC_UPARROW);
        CursorPtr hand = LoadSystemCursor(IDC_HAND);
        ASSERT_TRUE(up && hand);
        SetCursor(animated.get());
        EXPECT_EQ(GetCursor(), animated.get());
        AnimateCursor(0);
        // At 100 ms a frame, 150 ms lies within the second one. The call at 0 came first because
        // the animation counts from its first update.
        AnimateCursor(150);
        EXPECT_EQ(GetPointerState().frame, 1);
        EXPECT_EQ(GetCursor(), animated.get()) << "the second frame is SDL's cursor now";
        // The system shape takes the pointer; SDL itself tells.
        SetSystemCursor(IDC_ARROW, true);
        EXPECT_EQ(GetCursor(), nullptr);
        SetCursor(animated.get());
        EXPECT_EQ(GetCursor(), animated.get());
        // No update ran while the system shape had the pointer, so the animation returns on the
        // frame it had reached.
        EXPECT_EQ(GetPointerState().frame, 1);
        SetCursor(up.get());
        EXPECT_EQ(GetCursor(), up.get());
        SetCursor(hand.get());
        EXPECT_EQ(GetCursor(), hand.get());
        EXPECT_TRUE(ShowCursor(false));
        EXPECT_FALSE(IsCursorShown());
        EXPECT_FALSE(ShowCursor(false));
        // Shown again at the end, so the pointer's visibility is back to what it was.
        EXPECT_TRUE(ShowCursor(true));
    }
    ShutdownWindowing();
}

} // namespace
