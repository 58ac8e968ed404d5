/*
 * Checks the image object of a scene against real textures and a renderer: loading from a record,
 * drawing, pixel hit tests and frame animation. The fixture writes two PNG files and declares them
 * as textures; a test then builds a record in memory, loads an object from it and asks that object
 * directly, or draws it into a frame and reads the vertices back. Scene, records and objects stay
 * in the fixture until the test ends, so references handed out by the maker remain usable. Hit
 * tests take scene coordinates, while the expected answers follow from the picture's alpha.
 */
#include "graphics/texture/AlphaMaskWriter.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/TextureManager.h"
#include "record_builder.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ka;
using namespace ka::test;
using vx::misc::Color;
using vx::misc::FloatVector;

namespace {

// A 100 by 50 picture whose left half is opaque and right half transparent,
// and a four-frame strip of 10 by 10 frames, 100 ms each.
class ImageObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::uint32_t> half(100 * 50);
        // Pixels run row by row, so i % 100 is the column: i = 149 is column 49 of row 1 and
        // opaque, i = 150 is column 50 and transparent. Both colours have the same green and
        // differ only in the top byte, the alpha, so hits can only differ through alpha.
        for (std::size_t i = 0; i < half.size(); ++i) half[i] = (i % 100) < 50 ? 0xFF00FF00u : 0x0000FF00u;
        env.WritePng("pics/half.png", 100, 50, half);
        env.WriteSolidPng("pics/strip.png", 40, 10, 0xFFFFFFFFu);
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so no test works
        // with undeclared textures.
        ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="pics/half.png"/><surface path="pics/strip.png"/>)"
                                     R"(</surfaces><group id="g"><image id="half" path="pics/half.png"/>)"
                                     R"(<image id="strip" path="pics/strip.png" anim_type="loop" cols="4")"
                                     R"( frame_delay="100"/></group>)"));
    }

    // Loads an object from a record that stays in blocks, so the record lives at least as long as
    // the object. Both vectors hold unique_ptr, so a second call may grow them without moving the
    // object a test already refers to, as the rotation test does with three images.
    CImageObject& Make(const char* image, const Placement& p)
    {
        blocks.push_back(std::make_unique<RecordBlock>(ImageRecord("img", 7, image, p)));
        objects.push_back(std::make_unique<CImageObject>(&scene));
        objects.back()->LoadFromRecord(&blocks.back()->Record());
        return *objects.back();
    }

    // The drawn quad's bounds.
    struct Bounds {
        float left, top, right, bottom;
    };
    // Begins a frame of its own so that the box covers this image alone, then reduces the
    // submitted vertices to their extremes.
    Bounds DrawnBounds(CImageObject& image)
    {
        env.BeginFrame();
        image.Draw(env.Renderer());
        const auto vertices = env.Vertices();
        // Starts inside out, so the first vertex replaces all four sides. With no vertices the box
        // stays inverted and its width is negative.
        Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& v : vertices) {
            b.left = std::min(b.left, v.X);
            b.top = std::min(b.top, v.Y);
            b.right = std::max(b.right, v.X);
            b.bottom = std::max(b.bottom, v.Y);
        }
        return b;
    }

    // Members are destroyed in reverse order: objects first, then their records, then the scene
    // they point to, and the environment last.
    vx::test::EngineEnvironment env;
    CScene scene;
    std::vector<std::unique_ptr<RecordBlock>> blocks;
    std::vector<std::unique_ptr<CImageObject>> objects;
};

} // namespace

TEST_F(ImageObjectTest, LoadsPlacementColourAndTexture)
{
    // Only the first of the two trailing mirror flags is set, so the flags must equal
    // kMirrorHorizontal exactly.
    Placement p{300, 200, 100, 50, 0.25f, Color(10, 20, 30, 40), true, false};
    CImageObject& image = Make("half", p);
    EXPECT_EQ(image.GetPosition(), FloatVector(300, 200));
    EXPECT_EQ(image.GetSize(), FloatVector(100, 50));
    EXPECT_FLOAT_EQ(image.GetAngle(), 0.25f);
    EXPECT_EQ(image.GetColor(), Color(10, 20, 30, 40));
    EXPECT_EQ(image.GetMirrorFlags(), CImageObject::kMirrorHorizontal);
    // Compares pointers: the object refers to the texture the manager hands out for that id.
    EXPECT_EQ(image.GetImage(), vx::graphics::CTextureManager::Instance().GetTexture("half"));
    EXPECT_EQ(image.GetType(), SceneObjectType::Image);
}

TEST_F(ImageObjectTest, UndeclaredImageDrawsAndHitsNothing)
{
    CImageObject& image = Make("nowhere", {500, 500, 100, 50});
    EXPECT_EQ(image.GetImage(), nullptr);
    EXPECT_EQ(env.CountLog("nowhere"), 1);
    env.BeginFrame();
    image.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u);
    // The point is the centre of the placement, so the miss comes from the absent picture and not
    // from the geometry.
    EXPECT_FALSE(image.HitTest({500, 500}));
    EXPECT_EQ(image.GetAnimationDuration(), 0);
}

TEST_F(ImageObjectTest, PixelHitsThroughTheScaledPicture)
{
    // Drawn at twice its size around (500, 500): x 400..600, y 450..550.
    CImageObject& image = Make("half", {500, 500, 200, 100});
    // The picture is scaled by two, so a point maps to pixel ((x - 400) / 2, (y - 450) / 2). Left
    // and top edges belong to the picture, the bottom edge does not: (450, 550) lies in opaque
    // column 25 and still misses.
    struct Case {
        int x, y;
        bool hit;
        const char* why;
    } cases[] = {
        {450, 500, true, "picture pixel (25, 25): opaque"},
        {550, 500, false, "picture pixel (75, 25): transparent"},
        {400, 450, true, "the top-left corner"},
        {399, 500, false, "left of the picture"},
        {450, 550, false, "the bottom edge is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(image.HitTest({c.x, c.y}), c.hit);
    }
}

TEST_F(ImageObjectTest, MirrorDoesNotChangeHits)
{
    // Unmirrored, x = 460 is column 10 and x = 540 is column 90. On screen the horizontal mirror
    // swaps the two halves, yet hits keep following the unmirrored picture.
    CImageObject& image = Make("half", {500, 500, 100, 50, 0, Color(), true, true});
    EXPECT_TRUE(image.HitTest({460, 490}));
    EXPECT_FALSE(image.HitTest({540, 490}));
}

TEST_F(ImageObjectTest, RotationBelowHalfADegreeCountsAsNone)
{
    CImageObject& straight = Make("half", {500, 500, 100, 50});
    // 0.005 radians is about 0.29 degrees, under the half degree limit, so the vertices must be
    // exactly those of the straight image, hence the exact comparisons.
    CImageObject& tilted = Make("half", {500, 500, 100, 50, 0.005f});
    const Bounds a = DrawnBounds(straight);
    const Bounds b = DrawnBounds(tilted);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
    // Two images that drew nothing would also have equal bounds; the width check rules that out.
    EXPECT_NEAR(a.right - a.left, 100.0f, 1.0f);

    // A quarter turn: 50 wide and 100 high around the same centre.
    CImageObject& turned = Make("half", {500, 500, 100, 50, 1.5707964f});
    const Bounds t = DrawnBounds(turned);
    EXPECT_NEAR(t.right - t.left, 50.0f, 1.0f);
    EXPECT_NEAR(t.bottom - t.top, 100.0f, 1.0f);
    // Turned back before the pixel test: the opaque left half now lies on top.
    EXPECT_TRUE(turned.HitTest({500, 470}));
    EXPECT_FALSE(turned.HitTest({500, 530}));
}

TEST_F(ImageObjectTest, ZeroOrBrokenSizesNeverHit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One value is bad in each case: zero width, zero height, NaN width, NaN x and infinite width.
    // Scaling a point by these could divide by zero or turn NaN or infinity into an integer, which
    // C++ leaves undefined. NaN also makes every ordering comparison false, so a test that only
    // rejects points outside the bounds would let it through.
    const Placement cases[] = {
        {500, 500, 0, 50}, {500, 500, 100, 0}, {500, 500, nan, 50}, {nan, 500, 100, 50}, {500, 500, inf, 50}};
    for (const Placement& p : cases) {
        SCOPED_TRACE(p.w);
        EXPECT_FALSE(Make("half", p).HitTest({500, 500}));
    }
}

TEST_F(ImageObjectTest, AlphaMasksAnswerWhenLoaded)
{
    vx::graphics::AlphaMaskRecord mask;
    mask.id = "half";
    mask.width = 100;
    mask.height = 50;
    mask.uniform = true;
    mask.uniformOpaque = true; // the mask says opaque everywhere, whatever the pixels
    std::vector<unsigned char> table;
    // The mask goes through its binary form, written by the builder and read back by the table.
    // The buffer is a local of the test and outlives the Release call below.
    ASSERT_TRUE(vx::graphics::BuildAlphaMaskImage({mask}, table, nullptr));
    ASSERT_TRUE(vx::graphics::CAlphaMaskTable::Instance().LoadFromMemory(table.data(), table.size()));
    CImageObject& image = Make("half", {500, 500, 100, 50});
    // Column 90 is transparent in the picture, so a hit can only come from the mask.
    EXPECT_TRUE(image.HitTest({540, 490}));
    EXPECT_EQ(image.GetImage()->GetSurface()->GetPixelCopy(), nullptr); // no read-back needed
    // The table is a singleton; left loaded, its mask for "half" would still be there for tests
    // that run later in the same process.
    vx::graphics::CAlphaMaskTable::Instance().Release();
}

TEST_F(ImageObjectTest, FrameSequenceAdvancesWithTheScenesClock)
{
    CImageObject& strip = Make("strip", {100, 100, 10, 10});
    // Four columns of 100 ms each.
    EXPECT_EQ(strip.GetAnimationDuration(), 400);
    // The clock moves first and Update then brings the object's animation time up to it.
    env.Step(130);
    strip.Update();
    EXPECT_EQ(strip.GetAnimationTime(), 130);
    env.BeginFrame();
    strip.Draw(env.Renderer());
    const auto v = env.Vertices();
    ASSERT_FALSE(v.empty());
    // 130 / 100 gives frame 1, whose left edge lies at 1 / 4 of the strip's width.
    EXPECT_NEAR(v[0].U, 0.25f, 0.01f); // frame 1 of 4 at 130 ms
    strip.Rewind();
    EXPECT_EQ(strip.GetAnimationTime(), 0);

    CImageObject& still = Make("half", {100, 100, 10, 10});
    env.Step(50);
    still.Update();
    EXPECT_EQ(still.GetAnimationTime(), 0); // a still picture keeps time 0
}
