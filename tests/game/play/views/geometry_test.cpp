// The game side's shared geometry functions.
#include "anim/Clip.h"
#include "game/play/views/Geometry.h"
#include "game/play/views/MinisceneView.h"
#include "scene/AreaObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::misc::FloatMatrix;
using vx::misc::FloatVector;
using vx::misc::IntRect;

// The point (2, 3) is extended to (2, 3, 1) and multiplied from the left, so the matrix's third
// row is added as the offset. For the translation that gives 2*1 + 3*0 + 10 = 12 and 2*0 + 3*1 - 5
// = -2.
TEST(GameGeometry, TransformPointTakesThePointAsARowVector)
{
    struct Case {
        const char* why;
        FloatMatrix m;
        FloatVector expected;
    };
    const Case cases[] = {
        {"identity", FloatMatrix(), {2.0f, 3.0f}},
        {"translation in the third row", FloatMatrix::MakeTranslation(10.0f, -5.0f), {12.0f, -2.0f}},
        // x' = 2*1 + 3*3 + 5, y' = 2*2 + 3*4 + 6: a column-vector product would
        // give (2*1 + 3*2, ...) instead.
        {"rows, not columns", FloatMatrix(1, 2, 0, 3, 4, 0, 5, 6, 1), {16.0f, 22.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(game::TransformPoint({2.0f, 3.0f}, c.m), c.expected);
    }
}

// A default clip holds no objects, so there is nothing to take a centre of; the result is pinned
// to (0, 0), and even that point counts as a miss.
TEST(GameGeometry, AClipWithoutObjectsIsNeverHitAndCentredAtTheOrigin)
{
    const vx::misc::anim::CClip clip;
    EXPECT_FALSE(game::ClipHitTest(clip, {0.0f, 0.0f}));
    EXPECT_EQ(game::GetClipObjectsCentre(clip), FloatVector(0.0f, 0.0f));
}

// The size in bytes picks the comparison. The single floats differ by only 0.0001, which the
// tolerance for pairs would accept, so that case proves the exact rule for 4 bytes.
TEST(GameGeometry, AreValuesEqualByTheSizeOfTheValues)
{
    struct Case {
        const char* why;
        float a[3];
        float b[3];
        int size;
        bool equal;
    };
    const Case cases[] = {
        {"floats, the same", {1.5f}, {1.5f}, 4, true},
        {"floats compare exactly", {1.5f}, {1.5001f}, 4, false},
        {"vectors within 0.001", {1.0f, 2.0f}, {1.0005f, 1.9995f}, 8, true},
        {"vectors, one coordinate 0.002 apart", {1.0f, 2.0f}, {1.0f, 2.002f}, 8, false},
        {"any other size, even the same bytes", {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(game::AreValuesEqual(c.a, c.b, c.size), c.equal);
    }
}

// The area's points in a level built from a quest.xml.
class AreaBounds : public ::testing::Test {
protected:
    // The returned reference points into the level held by the fixture, so it is valid only until
    // the next call, which drops that level.
    const ka::CAreaObject& Area(const std::string& points)
    {
        env.WriteFile("properties/quest.xml",
                      "<?xml version=\"1.0\"?>\n<quest><Structure><level id=\"L\"><scene id=\"s\" guid=\"S\" "
                      "flags=\"1\" size=\"640 480\"/></level></Structure><scene_content guid=\"S\"><objects>"
                      "<area id=\"a\" guid=\"A\" offset=\"0 0\" size=\"0 0\">" +
                          points + "</area></objects></scene_content></quest>\n");
        // The old level goes before the shared quest data is loaded again, and the new one is
        // built from the file just written.
        level.reset();
        ka::CQuestData::Instance().Load();
        level = ka::CQuestLevel::Create("L", nullptr);
        EXPECT_NE(level, nullptr);
        ka::CAreaObject* area = nullptr;
        EXPECT_TRUE(level->FindScene("s")->FindArea("a", area));
        return *area;
    }

    // Declared before the level so that it is destroyed after it.
    vx::test::EngineEnvironment env;
    std::unique_ptr<ka::CQuestLevel> level;
};

// Width and height are plain differences of the extremes, 300 - 100 = 200 and 260 - 200 = 60, so
// one point has size 0. Without points the size is negative, and 2000 - 2000 puts the far edges at
// 0.
TEST_F(AreaBounds, BoxTheAreaWhereverItLies)
{
    struct Case {
        const char* why;
        std::string points;
        IntRect expected;
    };
    const auto p = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    const Case cases[] = {
        {"no points: the empty box", "", {2000, 2000, -2000, -2000}},
        {"inside the screen", p(100, 200) + p(300, 200) + p(300, 260), {100, 200, 200, 60}},
        // Minima started at 2000 would stop at 2000 here.
        {"right of 2000", p(2100, 50) + p(2300, 80), {2100, 50, 200, 30}},
        // Maxima started at 0 would stay at 0 here.
        {"left of and above 0", p(-300, -40) + p(-100, -10), {-300, -40, 200, 30}},
        {"one point", p(10, 20), {10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The box is kept by value, so it outlives the area it was measured from.
        const IntRect r = game::GetAreaBounds(Area(c.points));
        EXPECT_EQ(r.X, c.expected.X);
        EXPECT_EQ(r.Y, c.expected.Y);
        EXPECT_EQ(r.Width, c.expected.Width);
        EXPECT_EQ(r.Height, c.expected.Height);
    }
}

// Hit at one point with unequal coordinates, so swapped arguments would miss.
class CloseButtonView final : public game::CMinisceneView {
public:
    bool IsCloseButtonHit(int x, int y) const override { return x == 5 && y == 6; }
};

// The same point is tried on all three views, so the first two refusals come from the view and not
// from the position. The last check shows that a close-up's own answer is passed on, not just its
// type.
TEST(GameGeometry, OnlyACloseUpHasACloseButtonToHit)
{
    const ka::CSceneView plain;
    const CloseButtonView closeup;
    EXPECT_FALSE(game::IsCloseButtonHitIfMiniscene(&plain, {5, 6}));
    EXPECT_FALSE(game::IsCloseButtonHitIfMiniscene(nullptr, {5, 6}));
    EXPECT_TRUE(game::IsCloseButtonHitIfMiniscene(&closeup, {5, 6}));
    EXPECT_FALSE(game::IsCloseButtonHitIfMiniscene(&closeup, {6, 6}));
}

} // namespace
