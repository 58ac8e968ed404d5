/*
 * Checks how a CSceneView fits a scene into a view of another size. Mode 0 stretches each axis on
 * its own, while mode 1 keeps the proportions and uses the work area to choose what stays visible.
 * The resulting scale and offset serve both the mapping of points and the matrix used while
 * drawing, so the two have to agree. The transform needs a view size as well as a scene; until a
 * size is set the scale is zero.
 */
#include "scene/SceneView.h"
#include "scene_fixture.h"

using namespace ka;
using namespace ka::test;
using vx::misc::FloatVector;

TEST_F(SceneTest, ViewTransforms)
{
    CQuestLevel& l =
        Build(LevelRecordBytes("level", {SceneRecordBytes("same", 1, kSceneStart, 1920, 1080, {}, {0, 0, 1920, 1080}),
                                         SceneRecordBytes("wide", 2, 0, 2400, 1080, {}, {240, 0, 1920, 1080}),
                                         SceneRecordBytes("tall", 3, 0, 1920, 1440, {}, {0, 180, 1920, 1080})}));
    // Stretching "wide" gives 1920 / 2400 = 0.8 across and 1 down. In mode 1 it keeps scale 1 and
    // starts at x 240, the left edge of its work area. "tall" in a 1080 high view gets 1080 / 1440
    // = 0.75, which shows its full height. At 1000 wide the work area's width decides, 1000 /
    // 1920, and the offset is the work area's top, 180.
    struct Case {
        const char* scene;
        std::int32_t mode;
        int vw, vh;
        FloatVector scale;
        vx::misc::IntVector offset;
        const char* why;
    } cases[] = {
        {"same", 0, 1920, 1080, {1, 1}, {0, 0}, "the scene's own size: untransformed"},
        {"same", 1, 1920, 1080, {1, 1}, {0, 0}, "in either mode"},
        {"wide", 0, 1920, 1080, {0.8f, 1.0f}, {0, 0}, "stretched"},
        {"wide", 1, 1920, 1080, {1, 1}, {240, 0}, "exactly the work area visible"},
        {"wide", 1, 2400, 1080, {1, 1}, {0, 0}, "the whole width visible"},
        {"tall", 1, 1920, 1080, {0.75f, 0.75f}, {0, 0}, "taller work area than the view: fit the height"},
        {"tall", 1, 1000, 1080, {1000.0f / 1920, 1000.0f / 1920}, {0, 180}, "a narrow view fits the width"},
        {"wide", 7, 1920, 1080, {1, 1}, {0, 0}, "another mode keeps the transform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CSceneView view;
        view.SetScaleMode(c.mode);
        view.SetSize(c.vw, c.vh);
        view.SetScene(l.FindScene(c.scene));
        EXPECT_FLOAT_EQ(view.GetScale().X, c.scale.X);
        EXPECT_FLOAT_EQ(view.GetScale().Y, c.scale.Y);
        EXPECT_EQ(view.GetOffset(), c.offset);
    }
}

TEST_F(SceneTest, ViewMapsPointsBothWays)
{
    CQuestLevel& l = Build(LevelRecordBytes("level", {SceneRecordBytes("wide", 2, kSceneStart, 2400, 1080, {})}));
    CSceneView view;
    view.SetSize(1920, 1080);
    view.SetScene(l.GetStartScene());
    // The horizontal scale is 0.8, so 1200 * 0.8 = 960, and the way back divides by it; the
    // heights match, so y stays 540.
    EXPECT_EQ(view.SceneToView({1200, 540}), FloatVector(960, 540));
    EXPECT_EQ(view.ViewToScene({960, 540}), FloatVector(1200, 540));

    // Before the view has a size its scale is (0, 0): points stay as they are.
    CSceneView unsized;
    // Mapping back by a zero scale would divide by zero, so the point is returned unchanged.
    unsized.SetScene(l.GetStartScene());
    EXPECT_EQ(unsized.GetScale(), FloatVector(0, 0));
    EXPECT_EQ(unsized.ViewToScene({960, 540}), FloatVector(960, 540));
}

TEST_F(SceneTest, ViewDrawsTheSceneThroughItsTransform)
{
    CQuestLevel& l =
        Build(LevelRecordBytes("level", {SceneRecordBytes("wide", 2, kSceneStart, 2400, 1080,
                                                          {ImageRecord("pic", 1, "red", {1200, 540, 100, 100})})}));
    CSceneView view;
    view.SetSize(1920, 1080);
    view.SetScene(l.GetStartScene());
    env.BeginFrame();
    view.Draw(env.Renderer());
    const auto v = env.Vertices();
    ASSERT_FALSE(v.empty());
    // The bounds start out reversed, so the first vertex replaces both.
    float left = 1e9f, right = -1e9f;
    for (const auto& p : v) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
    }
    // The picture spans 1150 to 1250 in the scene, which the view maps to 920 to 1000.
    EXPECT_NEAR((left + right) / 2.0f, 960.0f, 1.0f);                  // the centre mapped by the view
    EXPECT_NEAR(right - left, 80.0f, 1.0f);                            // 100 wide at scale 0.8
    EXPECT_EQ(env.Renderer().GetTransform(), vx::misc::FloatMatrix()); // popped again
}
