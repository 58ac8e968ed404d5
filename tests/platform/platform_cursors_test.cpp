// Pointer pictures of the platform layer: the system shapes the Windows
// cursor ids name, and hardware cursors from pixels, recorded headless and
// made as SDL colour cursors on an X server of the test's own.
#include "platform/Cursors.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vx::platform;

TEST(PlatformCursors, WindowsIdsNameTheirSystemShapes)
{
    // The table mixes plain numbers with IDC names, so both ways of writing an id go through the
    // same lookup. The last two rows pin the fallback: neither 0 nor 12345 names a shape, and each
    // must give the arrow instead of failing.
    const struct {
        std::uint32_t id;
        SystemCursorShape shape;
    } cases[] = {
        {32512, SystemCursorShape::Arrow},       {32649, SystemCursorShape::Hand},
        {32513, SystemCursorShape::IBeam},       {32514, SystemCursorShape::Wait},
        {IDC_SIZEWE, SystemCursorShape::SizeWE}, {IDC_APPSTARTING, SystemCursorShape::WaitArrow},
        {0, SystemCursorShape::Arrow},           {12345, SystemCursorShape::Arrow}, // unknown ids: the arrow
    };
    for (const auto& c : cases) EXPECT_EQ(SystemCursorShapeOf(c.id), c.shape) << c.id;
    EXPECT_NE(detail::SdlSystemCursorOf(IDC_HAND), detail::SdlSystemCursorOf(IDC_ARROW));
    EXPECT_EQ(detail::SdlSystemCursorOf(999), detail::SdlSystemCursorOf(IDC_ARROW));
}

TEST(PlatformCursors, HeadlessHardwareCursorsAreRecorded)
{
    ASSERT_EQ(ActiveBackend(), Backend::Headless);
    std::vector<std::uint32_t> pixels(8 * 4, 0xFF336699u);
    // Index 9 is column 1 of row 1 in a picture 8 wide (1 * 8 + 1). One pixel unlike the rest lets
    // the comparison below notice a lost alpha or a shifted row.
    pixels[9] = 0x80000000u;
    // Showing comes before there is a picture: the request is remembered, so the picture set next
    // counts as shown without a second call.
    ShowHardwareCursor(true);
    EXPECT_FALSE(GetHardwareCursorState().hasPicture);
    ASSERT_TRUE(SetHardwareCursor(pixels.data(), 8, 4, 2, 3));
    HardwareCursorState s = GetHardwareCursorState();
    EXPECT_TRUE(s.hasPicture);
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.width, 8);
    EXPECT_EQ(s.hotY, 3);
    EXPECT_EQ(s.pixels, pixels);
    EXPECT_EQ(s.pictureCount, 1u);

    // Refused pictures leave the one there is.
    const struct {
        // A hot spot must lie inside the picture: with a width of 8 the columns are 0 to 7, so 8
        // is already outside. The row 257 wide claims more pixels than the 32 in the vector, so it
        // has to be refused before any are read.
        const std::uint32_t* data;
        int w, h, hx, hy;
    } bad[] = {
        {nullptr, 8, 4, 0, 0},         {pixels.data(), 0, 4, 0, 0}, {pixels.data(), 8, -1, 0, 0},
        {pixels.data(), 257, 1, 0, 0}, {pixels.data(), 8, 4, 8, 0}, {pixels.data(), 8, 4, 0, -1},
    };
    for (const auto& b : bad) EXPECT_FALSE(SetHardwareCursor(b.data, b.w, b.h, b.hx, b.hy)) << b.w << "x" << b.h;
    EXPECT_EQ(GetHardwareCursorState().pictureCount, 1u);
    EXPECT_EQ(GetHardwareCursorState().pixels, pixels);

    // Hiding clears only the shown flag; the release is what drops the picture and its pixels.
    ShowHardwareCursor(false);
    EXPECT_FALSE(GetHardwareCursorState().shown);
    ReleaseHardwareCursor();
    EXPECT_FALSE(GetHardwareCursorState().hasPicture);
    EXPECT_TRUE(GetHardwareCursorState().pixels.empty());
}

constexpr const char* kChild = "VX_XVFB_CURSOR_CHILD";

TEST(PlatformCursors, SdlMakesColourCursorsAndGivesThePointerBack)
{
    // The first run has no variable set, so it starts a server and runs this same test again in a
    // child on that display. The child finds the variable and goes on to the SDL part below.
    if (GetEnvironment(kChild).empty()) {
        vx::test::XvfbServer x;
        if (!x.Start(640, 480)) GTEST_SKIP() << "Xvfb is not available";
        EXPECT_TRUE(vx::test::RunTestOnDisplay(x.Display(),
                                               "PlatformCursors.SdlMakesColourCursorsAndGivesThePointerBack",
                                               VX_SOURCE_DIR "/tests/lsan.supp", kChild));
        return;
    }
    ASSERT_EQ(ActiveBackend(), Backend::Sdl);
    ASSERT_TRUE(InitWindowing());
    // Set before any hardware picture, so that there is a known system shape to return to.
    SetSystemCursor(IDC_HAND, true);
    std::vector<std::uint32_t> pixels(32 * 32, 0xFFFF0000u);
    ShowHardwareCursor(true);
    ASSERT_TRUE(SetHardwareCursor(pixels.data(), 32, 32, 0, 0));
    pixels.assign(pixels.size(), 0x8000FF00u);
    // The hot spot 31, 31 is the last pixel of a 32 by 32 picture, the furthest one allowed.
    ASSERT_TRUE(SetHardwareCursor(pixels.data(), 32, 32, 31, 31)) << "a second picture replaces the first";
    ShowHardwareCursor(false);
    EXPECT_EQ(GetSystemCursor(), IDC_HAND) << "the system shape is back";
    ShowHardwareCursor(true);
    // Released while shown: the pointer must fall back to the system cursor, not vanish with the
    // picture.
    ReleaseHardwareCursor();
    EXPECT_TRUE(IsSystemCursorVisible());
    ShutdownWindowing();
    // Without windowing there is nothing to make a cursor with.
    EXPECT_FALSE(SetHardwareCursor(pixels.data(), 32, 32, 0, 0));
}

} // namespace
