// Clips: what loading creates, copies and their paths, nesting, absolute-mode
// placement, the play controls through clip views, and drawing into the null
// device with textures of the texture manager.
#include "anim_fixture.h"

#include "anim/Clip.h"
#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "draw_fixture.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace vx::misc::anim;
using vx::misc::FloatQuad;
using vx::misc::FloatVector;
using vx::test::AnimTest;

// Builds clips from XML declarations written by each test and checks what comes out. A test hands
// its XML to LoadClips, loads a CClip by name, moves the clock with Advance and then calls Update,
// after which it looks at the objects found by name and at the captured log. The first group looks
// at structure, copies, nesting limits and placement without drawing. The second group, on
// ClipDrawTest, also renders the clip and reads the recorded vertices back as corners. A
// declaration must be loaded before a clip can name it, and drawn positions follow the clock only
// after an Update.
class ClipTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        // Clips are loaded a second after the start, so a time such as the 200 ms in the pause
        // test must count from the clip's own start and not from the clock's.
        Advance(1000);
    }
};

TEST_F(ClipTest, LoadingMakesPathsAndTheVisibleObjects)
{
    LoadClips(R"(<Clip id="c" w="10" h="10"><path id="p"><p a="0 0"/><p a="1 1"/></path>
                 <image id="shown" vis="true"/><image id="hidden"/><image id="shown" vis="true" uflags="7"/></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    EXPECT_EQ(clip.GetPathCount(), 1u);
    // Of the three images, the one without vis is not created, while two with the same id both
    // are.
    EXPECT_EQ(clip.GetObjectCount(), 2u);
    EXPECT_EQ(clip.GetSize(), clip.GetNaturalSize());
    EXPECT_EQ(clip.FindObject("hidden"), nullptr);
    ASSERT_NE(clip.FindObject("shown"), nullptr);
    // Only the second "shown" carries uflags 7, so 0 tells which of the two the search returned.
    EXPECT_EQ(clip.FindObject("shown")->GetUserFlags(), 0u); // the first of two
    EXPECT_STREQ(clip.FindObject("shown")->GetTypeName(), "image");
    EXPECT_NE(clip.FindPath("p"), nullptr);
    EXPECT_FALSE(clip.Load("missing", true));
    // A failed load also empties the clip: the two objects of the earlier load are gone.
    EXPECT_EQ(clip.GetObjectCount(), 0u);
}

TEST_F(ClipTest, ACopyFollowsItsOwnPathsAndOutlivesItsSource)
{
    LoadClips(R"(<Clip id="c" w="10" h="10"><path id="p" p="0 0" py="0 0 100 0 100 100 0 100">
                 <p a="0 0"/><p a="1 0"/></path><image id="i" vis="true" path="p" snap="true">
                 <kp t="0" k="0" itpl="true"/><kp t="1000" k="1"/></image></Clip>)");
    // The source lives on the heap so that it can be destroyed while its copies are still in use.
    auto source = std::make_unique<CClip>();
    ASSERT_TRUE(source->Load("c", true));
    CClip copy(*source);
    CClip assigned;
    assigned = *source;
    // Copying must point each object at the path of its new clip; a pointer kept from the source
    // would dangle after the reset below.
    EXPECT_EQ(copy.FindObject("i")->GetPath(), copy.FindPath("p"));
    EXPECT_EQ(assigned.FindObject("i")->GetPath(), assigned.FindPath("p"));
    EXPECT_NE(copy.FindPath("p"), source->FindPath("p"));
    source.reset();
    copy.Update();
    Advance(500);
    copy.Update();
    // The key points take k from 0 to 1 in 1000 ms along a path from X 0 to X 100, so 500 ms gives
    // k 0.5 and X 50.
    EXPECT_NEAR(copy.FindObject("i")->GetPosition().X, 50.0f, 0.5f);
    CClip moved(std::move(copy));
    EXPECT_EQ(moved.FindObject("i")->GetPath(), moved.FindPath("p"));
}

TEST_F(ClipTest, AClipThatShowsItselfIsRefusedWithALogLine)
{
    // Clip a shows b, which shows a again; without a check, loading would never end.
    LoadClips(R"(<Clip id="a"><clip id="v" clip_id="b" vis="true"/></Clip>
                 <Clip id="b"><clip id="w" clip_id="a" vis="true"/></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("a", true));
    auto* outer = static_cast<CClipViewObject*>(clip.FindObject("v"));
    ASSERT_NE(outer, nullptr);
    auto* inner = static_cast<CClipViewObject*>(outer->GetClip().FindObject("w"));
    ASSERT_NE(inner, nullptr);
    // The view that would close the circle still exists as an object, but its own clip stays
    // empty.
    EXPECT_EQ(inner->GetClip().GetObjectCount(), 0u);
    EXPECT_EQ(log.Count("Clip 'a' shows itself"), 1);
}

// Objects and paths a clip holds, with those of the clips it shows, and how
// many clip views deep it goes.
struct Built {
    std::size_t objects = 0;
    int depth = 0;
};

Built Count(const CClip& clip)
{
    Built b;
    b.objects = clip.GetObjectCount() + clip.GetPathCount();
    for (auto o = clip.GetConstObjects(); !o.IsAtEnd(); o.Next()) {
        const auto* view = dynamic_cast<const CClipViewObject*>(o.Get());
        // A view with an empty clip was already counted as an object of its parent. Skipping it
        // here keeps a refused level from adding to the depth.
        if (!view || view->GetClip().GetObjectCount() + view->GetClip().GetPathCount() == 0) continue;
        const Built nested = Count(view->GetClip());
        b.objects += nested.objects;
        b.depth = std::max(b.depth, nested.depth + 1);
    }
    return b;
}

TEST_F(ClipTest, NestedClipViewsStopAtTheirDepthAndObjectLimits)
{
    // A chain, each clip showing the next; clips that each show the next
    // twice (2^levels objects); and a clip showing a wide one many times.
    std::string chain;
    std::string doubling;
    // The last "two" clip names two20, which is not declared. That does not matter, as loading
    // from two0 stops at two9.
    for (int i = 0; i < 20; ++i) {
        const std::string next = std::to_string(i + 1);
        chain += "<Clip id=\"chain" + std::to_string(i) + "\"><clip id=\"v\" vis=\"true\" clip_id=\"chain" + next +
                 "\"/></Clip>";
        doubling += "<Clip id=\"two" + std::to_string(i) + "\"><clip id=\"a\" vis=\"true\" clip_id=\"two" + next +
                    "\"/><clip id=\"b\" vis=\"true\" clip_id=\"two" + next + "\"/></Clip>";
    }
    chain += "<Clip id=\"chain20\"><image id=\"end\" vis=\"true\"/></Clip>";
    std::string wide = "<Clip id=\"wide\">";
    for (int i = 0; i < 100; ++i) wide += "<image id=\"i\" vis=\"true\"/>";
    wide += "</Clip><Clip id=\"many\"><path id=\"p\"/>";
    // Loaded without a limit, "many" would hold 1 path, 50 views and 50 times 100 images, 5051 in
    // all, which is above the 4096 allowed.
    for (int i = 0; i < 50; ++i) wide += "<clip id=\"w\" vis=\"true\" clip_id=\"wide\"/>";
    wide += "</Clip>";
    LoadClips(chain + doubling + wide);

    // The clip names and the "8" in the expected log lines are written out for a limit of 8, so
    // they must change with the constant. From chain0, the clips chain0 to chain8 hold one view
    // each, 9 objects, and the view of chain9 stays empty. From two0, the levels hold 2, 4, up to
    // 512 views, which sum to 1024 - 2 = 1022.
    const int levels = CClip::kMaxNesting;
    const struct {
        const char* clip;
        std::size_t objects;
        int depth;
        const char* line;
        const char* why;
    } cases[] = {
        {"chain0", std::size_t(levels) + 1, levels, "Clip 'chain9' is shown more than 8 clip views deep",
         "the views of the levels up to the limit; the one below stays empty"},
        {"two0", (std::size_t(2) << (levels + 1)) - 2, levels, "Clip 'two9' is shown more than 8 clip views deep",
         "two views in each clip of every level"},
        {"many", CClip::kMaxLoadObjects, 1, "Clip 'many' builds more than 4096 objects",
         "a path, then views and their images up to the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const int before = log.Count(c.line);
        CClip clip;
        ASSERT_TRUE(clip.Load(c.clip, true));
        const Built built = Count(clip);
        EXPECT_EQ(built.objects, c.objects);
        EXPECT_EQ(built.depth, c.depth);
        // In the doubling case 512 views reach the refused clip, yet the line may appear just
        // once.
        EXPECT_EQ(log.Count(c.line) - before, 1) << "once per load";
        // A copy holds the same, and a clip shallow enough loads whole.
        EXPECT_EQ(Count(CClip(clip)).objects, c.objects);
    }
    // A chain just as deep as the limit loads whole, down to its last image.
    CClip whole;
    // From chain12 to chain20 there are eight views and the final image: 9 objects, 8 deep, with
    // nothing refused.
    ASSERT_TRUE(whole.Load("chain12", true));
    EXPECT_EQ(Count(whole).depth, levels);
    EXPECT_EQ(Count(whole).objects, std::size_t(levels) + 1);
}

TEST_F(ClipTest, AbsoluteModeMovesAndTurnsTheObjects)
{
    LoadClips(R"(<Clip id="c" absolute_transform="true" w="100" h="100">
                 <image id="i" vis="true" p="10 0"/></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    CClipObject& o = *clip.FindObject("i");
    clip.SetPosition({10, 5});
    EXPECT_EQ(clip.GetPosition(), FloatVector(10, 5));
    // In absolute mode the clip's position is added to the object itself: (10, 0) + (10, 5) = (20,
    // 5).
    EXPECT_NEAR(o.GetPosition().X, 20.0f, 1e-4f);
    EXPECT_NEAR(o.GetPosition().Y, 5.0f, 1e-4f);
    clip.SetRotation(float(M_PI / 2));
    // The quarter turn takes the offset (10, 0) to (0, 10), and adding the clip's (10, 5) gives
    // (10, 15).
    EXPECT_NEAR(o.GetPosition().X, 10.0f, 1e-3f); // (10, 0) from the clip turned a quarter
    EXPECT_NEAR(o.GetPosition().Y, 15.0f, 1e-3f);
    EXPECT_NEAR(o.GetRotation(), float(M_PI / 2), 1e-5f);
}

TEST_F(ClipTest, PausingAClipPausesTheClipsItShows)
{
    LoadClips(R"(<Clip id="inner" w="10" h="10"><image id="i" vis="true"><kp t="0"/><kp t="1000"/></image></Clip>
                 <Clip id="outer" w="10" h="10"><clip id="v" clip_id="inner" vis="true"><kp t="0"/></clip></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("outer", true));
    auto& view = static_cast<CClipViewObject&>(*clip.FindObject("v"));
    CClipObject& nested = *view.GetClip().FindObject("i");
    Advance(200);
    clip.Pause();
    // The clip was paused, not the view's inner clip, so the state must have passed down through
    // the view.
    EXPECT_EQ(nested.GetState(), CClipObject::kPaused);
    Advance(300);
    // The 300 ms after the pause do not count.
    EXPECT_EQ(nested.GetTime(), 200);
    // Its quad sizes the nested clip.
    view.SetQuad(FloatQuad({-30, -20}, {30, -20}, {30, 20}, {-30, 20}));
    // The quad spans -30 to 30 and -20 to 20, hence 60 x 40.
    EXPECT_EQ(view.GetClip().GetSize(), FloatVector(60, 40));
}

// ---- Drawing ----

class ClipDrawTest : public vx::test::AnimDrawTest {
protected:
    CClip clip;

    void SetUp() override
    {
        // The base must come first: it prepares the folder written to below and the texture "a"
        // that the image names.
        AnimDrawTest::SetUp();
        // A 200 x 200 clip whose image walks from (50, 100) to (150, 100) in a second.
        folder.WriteFile("properties/clips.xml", R"(<?xml version="1.0"?><Clip id="walk" w="200" h="200">
            <image id="i" vis="true" i_id="a"><kp t="0" p="50 100" py="-10 -10 10 -10 10 10 -10 10" c="-1" itpl="true"/>
            <kp t="1000" p="150 100" py="-10 -10 10 -10 10 10 -10 10" c="-1"/></image></Clip>)");
        ASSERT_TRUE(CClipTable::Instance().Load());
        ASSERT_TRUE(clip.Load("walk", true));
        // The position is where the clip's centre goes. The image starts at (50, 100) in a clip
        // centred on (100, 100), so it is drawn at (350, 300).
        clip.SetPosition({400, 300});
    }
    void TearDown() override
    {
        // The clip is a member and would otherwise outlive the release of the textures and the
        // clip table in the base.
        clip.Clear();
        AnimDrawTest::TearDown();
    }
    // The corners of the one textured quad drawn (the renderer's half-pixel shift undone).
    FloatQuad DrawnCorners()
    {
        Null()->ClearRecords();
        clip.Render(*renderer);
        const auto v = Vertices();
        EXPECT_EQ(v.size(), 12u);
        FloatQuad q;
        // The expectation above does not end the function, so a wrong count must leave here before
        // the indexing below.
        if (v.size() != 12u) return q;
        // The corners stand at vertices 1, 4, 7 and 10.
        for (int i = 0; i < 4; ++i) q[i] = {v[3 * i + 1].X + 0.5f, v[3 * i + 1].Y + 0.5f};
        return q;
    }
    static void ExpectQuad(const FloatQuad& q, float cx, float cy, float half, bool mirrored = false)
    {
        const float xs[4] = {-half, half, half, -half};
        const float ys[4] = {-half, -half, half, half};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Mirroring swaps left and right but keeps the corner order, so corner 0 is then
            // expected at the right.
            EXPECT_NEAR(q[i].X, cx + (mirrored ? -xs[i] : xs[i]), 1e-3f);
            EXPECT_NEAR(q[i].Y, cy + ys[i], 1e-3f);
        }
    }
};

TEST_F(ClipDrawTest, AClipDrawsItsObjectsFrameByFrame)
{
    const struct {
        double step;
        float x;
    } frames[] = {{0, 350}, {250, 375}, {250, 400}, {500, 450}, {500, 450}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.x);
        Advance(f.step);
        clip.Update();
        ExpectQuad(DrawnCorners(), f.x, 300, 10);
    }
}

TEST_F(ClipDrawTest, ARelativeResizeScalesAboutTheCentreAndAFlipMirrors)
{
    clip.Update();
    clip.SetSize({400, 400});
    // Twice the size doubles the offset from the centre, -50 to -100, and the half width, 10 to
    // 20.
    ExpectQuad(DrawnCorners(), 300, 300, 20);
    clip.SetSize({200, 200});
    clip.AddFlags(CClipObject::kFlipHorizontally);
    // The offset of -50 becomes +50, so the image is drawn at 450 with its own corners mirrored
    // too.
    ExpectQuad(DrawnCorners(), 450, 300, 10, true);
    // The objects themselves are untouched.
    EXPECT_EQ(clip.FindObject("i")->GetPosition(), FloatVector(50, 100));
}

TEST_F(ClipDrawTest, ImageObjectsSizeFromTheirTextureAndIgnoreTinyMoves)
{
    CImageObject image("a");
    EXPECT_EQ(image.GetQuad(), FloatQuad({-10, -10}, {10, -10}, {10, 10}, {-10, 10}));
    EXPECT_STREQ(image.GetResourceName().CStr(), "a");
    image.SetPosition({10, 10});
    image.SetPosition({10.05f, 10.05f});
    // A move of 0.05 on both axes is dropped, while 0.1 on one axis is taken below.
    EXPECT_EQ(image.GetPosition(), FloatVector(10, 10));
    image.SetPosition({10.1f, 10});
    EXPECT_EQ(image.GetPosition(), FloatVector(10.1f, 10));
    image.SetPosition({0, 0});
    const FloatQuad box = image.GetQuad();
    image.SetFlags(CClipObject::kFlipHorizontally | CClipObject::kFlipVertically);
    const FloatQuad drawn = image.GetDrawnQuad();
    // Flipping both ways swaps each corner with the opposite one.
    const int order[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn[i], box[order[i]]);
    CImageObject unknown("nope");
    EXPECT_EQ(unknown.GetTexture(), nullptr);
    // An unknown image name leaves the object usable, with no texture and an empty quad.
    EXPECT_EQ(unknown.GetQuad(), FloatQuad());
}

} // namespace
