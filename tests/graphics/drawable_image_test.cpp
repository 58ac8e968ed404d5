// Drawable images on the null device: the rectangle rules, scale and pixel
// snap, source rectangles and nine-slices, the animation timer and what a
// copy takes with it, and images whose texture is missing.
#include "drawable_image_fixture.h"

#include "core/time/TimeSystem.h"
#include "graphics/image/Image.h"
#include "graphics/texture/Texture.h"

#include <gtest/gtest.h>

namespace {

using vx::graphics::CImage;
using vx::graphics::CShortRect;
using vx::graphics::CTexture;
using vx::misc::Color;
using vx::misc::FloatMatrix;
using vx::misc::FloatRect;
using vx::misc::IntVector;

// Sets up three images, each on its own surface: a 64 by 32 still, a 30 by 30 frame whose thirds
// are 10 pixels wide, and a 40 by 10 strip split into four 10 by 10 frames of 100 ms each. The
// expected numbers in the tests follow from these sizes.
class DrawableImage : public vx::test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        WritePng("still.png", 64, 32);
        WritePng("strip.png", 40, 10);
        WritePng("frame.png", 30, 30);
        Build(R"(<surfaces><surface path="still.png"/><surface path="strip.png"/><surface path="frame.png"/></surfaces>
            <group id="g">
              <image id="still" path="still.png"/>
              <image id="frame" path="frame.png"/>
              <image id="walk" path="strip.png" cols="4" rows="1" anim_type="loop" frame_delay="100"/>
            </group>)");
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use these
        // textures without checking them again.
        ASSERT_NE(Texture("still"), nullptr);
        ASSERT_NE(Texture("walk"), nullptr);
    }
};

// Takes the four edges, not a position and size. The tolerance absorbs rounding from the
// half-pixel shift that TakeRects adds back.
void ExpectRect(const vx::test::DrawnRect& r, float l, float t, float rr, float b)
{
    EXPECT_NEAR(r.left, l, 1e-4f);
    EXPECT_NEAR(r.top, t, 1e-4f);
    EXPECT_NEAR(r.right, rr, 1e-4f);
    EXPECT_NEAR(r.bottom, b, 1e-4f);
}

// Each zero side is filled on its own when the rectangle is set, so GetRect already returns the
// texture's size. Position is kept as given, negative values included.
TEST_F(DrawableImage, AZeroWidthOrHeightTakesTheTexturesSize)
{
    CImage image(Texture("still"));
    EXPECT_EQ(image.GetRect(), FloatRect(0, 0, 64, 32)) << "a new image covers its texture";
    EXPECT_EQ(image.GetSize(), IntVector(64, 32));

    const struct {
        // Both are x, y, width and height: a width of 5 with height 0 is stored as 5 by 32.
        FloatRect given, stored;
    } cases[] = {
        {{10, 20, 0, 0}, {10, 20, 64, 32}},
        {{10, 20, 5, 0}, {10, 20, 5, 32}},
        {{10, 20, 0, 7}, {10, 20, 64, 7}},
        {{-3, 4, 12, 9}, {-3, 4, 12, 9}},
    };
    for (const auto& c : cases) {
        image.SetRect(c.given);
        EXPECT_EQ(image.GetRect(), c.stored);
    }

    CImage none;
    none.SetRect({10, 20, 0, 0});
    EXPECT_EQ(none.GetRect(), FloatRect(10, 20, 0, 0)) << "nothing to take the size from";
    EXPECT_EQ(none.GetSize(), IntVector(0, 0));
}

// The size is multiplied at drawing time around an unmoved top left corner.
TEST_F(DrawableImage, ScaleMultipliesTheSizeButNotThePosition)
{
    CImage image(Texture("still"));
    image.SetRect({10, 20, 0, 0});
    image.SetScale(0.0f);
    image.Draw(*renderer);
    EXPECT_TRUE(TakeRects().empty()) << "scale 0 draws nothing";

    image.SetScale(2.0f);
    image.Draw(*renderer);
    const auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    // 64 by 32 doubles to 128 by 64, while the corner stays at 10, 20.
    ExpectRect(rects[0], 10, 20, 10 + 128, 20 + 64);
    // The texture is stretched over the larger rectangle, not repeated.
    EXPECT_FLOAT_EQ(rects[0].u1, 1.0f);
}

TEST_F(DrawableImage, PixelSnapTruncatesPositionAndSize)
{
    CImage image(Texture("still"));
    image.SetRect({10.7f, 5.2f, 99.9f, 20.5f});
    image.SetPixelSnap(true);
    image.Draw(*renderer);
    auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    // Position and size are truncated separately, and the right edge is their sum: 10 + 99 = 109.
    // Truncating the edge itself, 110.6, would give 110.
    ExpectRect(rects[0], 10, 5, 109, 25);

    image.SetPixelSnap(false);
    image.Draw(*renderer);
    rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    ExpectRect(rects[0], 10.7f, 5.2f, 10.7f + 99.9f, 5.2f + 20.5f);
}

TEST_F(DrawableImage, TheMatrixAndColourApplyToThisDrawOnly)
{
    CImage image(Texture("still"));
    image.SetMatrix(FloatMatrix::MakeTranslation(100, 50));
    image.SetColor(Color(0x80FF0000u));
    const FloatMatrix before = renderer->GetTransform();
    // The position given here goes through the image's own matrix: 1 + 100 and 2 + 50 give 101,
    // 52.
    image.DrawAt(*renderer, 1, 2);
    EXPECT_EQ(renderer->GetTransform().m20, before.m20) << "the renderer's transform is popped";
    auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    ExpectRect(rects[0], 101, 52, 101 + 64, 52 + 32);
    EXPECT_EQ(rects[0].color, 0x80FF0000u);

    // The matrix passed in replaces the image's own for this call; otherwise the rectangle would
    // start at 100, 50.
    image.DrawInRectWithMatrix(*renderer, {0, 0, 10, 10}, FloatMatrix());
    rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    ExpectRect(rects[0], 0, 0, 10, 10);
}

TEST_F(DrawableImage, SourceRectanglesPickPixelsOfTheSurface)
{
    CImage image(Texture("still"));
    EXPECT_FALSE(image.HasSourceRect());
    EXPECT_EQ(image.GetSourceRect(), CShortRect(0, 0, 64, 32)) << "without one, the first part";

    // Position and size in surface pixels. On the 64 by 32 surface, u runs from 16/64 = 0.25 to
    // (16 + 32)/64 = 0.75, and v from 8/32 to (8 + 16)/32.
    image.SetSourceRect(16, 8, 32, 16);
    ASSERT_TRUE(image.HasSourceRect());
    EXPECT_EQ(image.GetSourceRect(), CShortRect(16, 8, 32, 16));
    image.Draw(*renderer);
    auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(rects[0].v0, 0.25f);
    EXPECT_FLOAT_EQ(rects[0].u1, 0.75f);
    EXPECT_FLOAT_EQ(rects[0].v1, 0.75f);

    // Values are narrowed to 16 bits.
    image.SetSourceRect(0x10005, 0, 1, 1);
    // Of 0x10005 only the low 16 bits remain, which is 5.
    EXPECT_EQ(image.GetSourceRect().X, 5);

    // A negative width or height removes the source rectangle. Each pass sets a valid one first,
    // so that the removal can be seen.
    for (auto [w, h] : {std::pair{-1, 10}, std::pair{10, -1}}) {
        image.SetSourceRect(1, 2, 3, 4);
        image.SetSourceRect(0, 0, w, h);
        EXPECT_FALSE(image.HasSourceRect()) << w << "x" << h;
    }

    // An image that is a part of its surface reports that part in pixels.
    EXPECT_EQ(CImage(Texture("walk")).GetSourceRect(), CShortRect(0, 0, 10, 10));
    EXPECT_EQ(CImage().GetSourceRect(), CShortRect());
}

// A source rectangle is ignored while the image is animated, and assignment replaces the target's
// rectangle with the source's state, here none.
TEST_F(DrawableImage, AnAnimatedImageKeepsItsFramesToItself)
{
    CImage walk(Texture("walk"));
    ASSERT_TRUE(walk.IsAnimated());
    walk.SetSourceRect(1, 2, 3, 4);
    EXPECT_FALSE(walk.HasSourceRect()) << "the frame picks the part";

    CImage still(Texture("still"));
    still.SetSourceRect(1, 2, 3, 4);
    still = walk; // assignment from an image without a rectangle frees the target's
    EXPECT_FALSE(still.HasSourceRect());
}

// The picture is cut into thirds. Corner cells keep their part of the texture at the ends, and the
// cells between repeat to fill the destination.
TEST_F(DrawableImage, NineSlicesTileTheMiddleAndKeepTheCorners)
{
    CImage image(Texture("frame"));
    image.SetRect({0, 0, 90, 60});
    image.SetNineSlice(true);
    image.Draw(*renderer);
    // 10-pixel cells: 9 columns by 6 rows.
    auto rects = TakeRects();
    ASSERT_EQ(rects.size(), 54u);
    // The first cell is the top left corner, ending at 10/30 of the texture; the last is the
    // bottom right one, starting at 20/30.
    ExpectRect(rects.front(), 0, 0, 10, 10);
    EXPECT_NEAR(rects.front().u1, 1.0f / 3.0f, 1e-5f);
    ExpectRect(rects.back(), 80, 50, 90, 60);
    EXPECT_NEAR(rects.back().u0, 2.0f / 3.0f, 1e-5f);

    // A destination no larger than the picture is drawn as one stretched rectangle.
    image.SetRect({0, 0, 30, 30});
    image.Draw(*renderer);
    EXPECT_EQ(TakeRects().size(), 1u);

    // With a source rectangle the cells come out of that region.
    CImage region(Texture("still"));
    // The thirds are now those of the 30 by 30 region, so 60 by 60 takes 6 by 6 = 36 cells.
    // Texture coordinates still refer to the whole 64 by 32 surface, so the last cell ends at
    // 30/64 and 30/32.
    region.SetSourceRect(0, 0, 30, 30);
    region.SetRect({0, 0, 60, 60});
    region.SetNineSlice(true);
    region.Draw(*renderer);
    rects = TakeRects();
    ASSERT_EQ(rects.size(), 36u);
    EXPECT_NEAR(rects.back().u1, 30.0f / 64.0f, 1e-5f);
    EXPECT_NEAR(rects.back().v1, 30.0f / 32.0f, 1e-5f);
}

// A hand-driven clock makes the frames predictable. Time reaches the timers only through Update,
// so each step of the clock is followed by one.
TEST_F(DrawableImage, TheFrameFollowsTheTimerOfTheRootGroup)
{
    auto& time = vx::core::CTimeSystem::Instance();
    double clock = 0.0;
    time.SetClock([&clock] { return clock; });
    time.Update();

    CImage walk(Texture("walk"));
    ASSERT_NE(walk.GetTimer(), nullptr);
    EXPECT_EQ(walk.GetTimer()->GetGroup(), time.GetRootGroup());
    // Identifies a frame by its left texture coordinate: frame n of the four starts at n/4. If
    // anything but one rectangle was drawn it returns -1, which matches no frame.
    auto frameU = [&](const CImage& image) {
        image.Draw(*renderer);
        const auto rects = TakeRects();
        return rects.size() == 1 ? rects[0].u0 : -1.0f;
    };
    EXPECT_FLOAT_EQ(frameU(walk), 0.0f);
    clock += 250.0;
    time.Update();
    // 250 ms at 100 ms a frame is frame 2, which starts 20 pixels into the 40 pixel strip.
    EXPECT_FLOAT_EQ(frameU(walk), 0.5f) << "frame 2 at 250 ms";

    // A copy runs a clone of the timer: pausing one leaves the other going.
    CImage copy(walk);
    ASSERT_NE(copy.GetTimer(), walk.GetTimer());
    copy.PauseAnimation(true);
    clock += 100.0;
    time.Update();
    // The original has reached 350 ms and frame 3; the copy took over the elapsed 250 ms and was
    // paused there.
    EXPECT_FLOAT_EQ(frameU(walk), 0.75f);
    EXPECT_FLOAT_EQ(frameU(copy), 0.5f);

    // Pausing the root group pauses every animation.
    time.GetRootGroup()->Pause(true);
    clock += 100.0;
    time.Update();
    // Had these 100 ms counted, 450 ms would have wrapped past the 400 ms loop to frame 0.
    EXPECT_FLOAT_EQ(frameU(walk), 0.75f);
    time.GetRootGroup()->Pause(false);

    // Seeking sets the timer to the start of the frame: 1 times 100 ms.
    walk.SeekToFrame(1);
    EXPECT_EQ(walk.GetTimer()->Total, 100);
    walk.SetTime(250);
    // No Update is needed after SetTime, because the frame is chosen from the timer when the image
    // is drawn.
    EXPECT_FLOAT_EQ(frameU(walk), 0.5f) << "the frame at the time set";
    walk.SetAnimationSpeed(3);
    EXPECT_FLOAT_EQ(walk.GetAnimationSpeed(), 3.0f);
    // Resets the speed as well as the time.
    walk.ResetAnimation();
    EXPECT_EQ(walk.GetTimer()->Total, 0);
    EXPECT_FLOAT_EQ(walk.GetAnimationSpeed(), 1.0f);
}

TEST_F(DrawableImage, TexturesDecideWhetherThereIsATimer)
{
    // The time system is shared by the whole process, so the test compares against this starting
    // count instead of absolute numbers.
    const std::size_t timers = vx::core::CTimeSystem::Instance().GetTimerCount();
    CImage image(Texture("walk"));
    EXPECT_EQ(vx::core::CTimeSystem::Instance().GetTimerCount(), timers + 1);
    image.SetRect({5, 5, 1, 1});
    image.SetScale(3.0f);

    // Without reset the drawing state stays; a static texture keeps the timer until a reset.
    image.SetTexture(Texture("still"), false);
    EXPECT_EQ(image.GetRect(), FloatRect(5, 5, 1, 1));
    EXPECT_NE(image.GetTimer(), nullptr);
    // The reset drops the timer, restores the full texture rectangle and sets the scale back to 1.
    image.SetTexture(Texture("still"), true);
    EXPECT_EQ(image.GetTimer(), nullptr);
    EXPECT_EQ(image.GetRect(), FloatRect(0, 0, 64, 32));
    EXPECT_FLOAT_EQ(image.GetScale(), 1.0f);
    EXPECT_EQ(vx::core::CTimeSystem::Instance().GetTimerCount(), timers);

    // An animated texture without reset still gets a timer to pick its frames.
    image.SetTexture(Texture("walk"), false);
    ASSERT_NE(image.GetTimer(), nullptr);
    EXPECT_FLOAT_EQ(image.GetScale(), 1.0f);
    image.SetTextureByName("still", true);
    EXPECT_EQ(image.GetTexture(), Texture("still"));
    EXPECT_EQ(image.GetTimer(), nullptr);

    // Copies and destruction leave no timer behind.
    {
        CImage a(Texture("walk"));
        CImage b(a);
        CImage c;
        // An image without a texture has no timer; assignment gives it one of its own, which makes
        // three with a and b.
        c = b;
        EXPECT_EQ(vx::core::CTimeSystem::Instance().GetTimerCount(), timers + 3);
    }
    EXPECT_EQ(vx::core::CTimeSystem::Instance().GetTimerCount(), timers);
}

// Covers three cases: a name that is not declared, no name at all, and a declared image whose file
// is unreadable. The first two have no texture, the third has one.
TEST_F(DrawableImage, AMissingTextureDrawsNothingAndIsLoggedOnce)
{
    CImage missing = CImage::CImageFromName("no_such_image");
    EXPECT_EQ(missing.GetTexture(), nullptr);
    EXPECT_EQ(m_Log.Count("image \"no_such_image\" not found"), 1);
    missing.Draw(*renderer);
    missing.DrawAt(*renderer, 1, 1);
    missing.DrawInRect(*renderer, {0, 0, 10, 10});
    // Without a texture there is no timer, so the animation calls have nothing to act on and the
    // speed reads as 1.
    missing.SeekToFrame(3);
    missing.PauseAnimation(true);
    EXPECT_TRUE(TakeRects().empty());
    EXPECT_FLOAT_EQ(missing.GetAnimationSpeed(), 1.0f);

    // An empty name asks for no picture: nothing to report.
    CImage empty = CImage::CImageFromName("");
    // A null name is treated like an empty one; the single line counted below is still that of
    // no_such_image.
    empty.SetTextureByName(nullptr);
    EXPECT_EQ(m_Log.Count("not found"), 1);

    // A declared picture whose file cannot be read shows nothing: its surface
    // stays clear, and the loader says so once.
    CImage found = CImage::CImageFromName("still");
    ASSERT_NE(found.GetTexture(), nullptr);
    // The file is replaced after the table was built but before the first draw, which is when the
    // surface's pixels are loaded.
    folder.WriteFile("still.png", "not a picture");
    found.Draw(*renderer);
    // The second draw must not log the failed load again.
    found.Draw(*renderer);
    EXPECT_EQ(m_Log.Count("Cannot load surface data with imagelib: \"still.png\""), 1);
    auto* device = vx::graphics::CTextureManager::Instance().GetPool().FindByName("still.png")->PeekD3DTexture();
    ASSERT_NE(device, nullptr);
    vx::platform::d3d::D3DLOCKED_RECT locked;
    ASSERT_FALSE(vx::platform::d3d::FAILED(device->LockRect(0, &locked, nullptr, vx::platform::d3d::D3DLOCK_READONLY)));
    const auto* row = static_cast<const std::uint32_t*>(locked.pBits);
    // The first and last pixels of the 64 pixel top row; their OR is 0 only if both are.
    EXPECT_EQ(row[0] | row[63], 0u);
    device->UnlockRect(0);
}

} // namespace
