// Image widgets' fit modes and sizes, and a window's tile-step snapping, on
// pictures of known sizes.
#include "gui_fixture.h"

#include "gui/ImageWidget.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CImageWidget;
using misc::FloatRect;

class ImageWidgetTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        // The sizes are picked against a 200 by 100 widget: one picture as tall as it, one smaller
        // both ways, one too wide. The frame serves the window test.
        WritePng("p100.png", 100, 100);
        WritePng("p50.png", 50, 50);
        WritePng("wide.png", 400, 100);
        WritePng("frame.png", 96, 96);
        Build(R"(<surfaces><surface path="p100.png"/><surface path="p50.png"/><surface path="wide.png"/>
                   <surface path="frame.png"/></surfaces>
            <group id="g"><image id="p100" path="p100.png"/><image id="p50" path="p50.png"/>
              <image id="wide" path="wide.png"/><image id="frame" path="frame.png"/></group>)");
        gui::RegisterStandardWidgets();
    }
};

TEST_F(ImageWidgetTest, FitModesPlaceThePictureInTheWidget)
{
    struct Case {
        const char* image;
        int mode;
        FloatRect rect;
        const char* why;
    };
    // Rectangles are x, y, width, height. Fit uses the smaller scale: for p100 that is min(200 /
    // 100, 100 / 100) = 1, leaving (200 - 100) / 2 = 50 on each side. Shrink limits the scale to
    // 1, so p50 stays 50 by 50 at 75, 25, while the 400 by 100 picture is halved to 200 by 50 and
    // sits 25 down.
    const Case cases[] = {
        {"p100", CImageWidget::kFit, {50, 0, 100, 100}, "fit: as large as the height allows, centred"},
        {"p50", CImageWidget::kShrinkToFit, {75, 25, 50, 50}, "shrink: a small picture is only centred"},
        {"wide", CImageWidget::kShrinkToFit, {0, 25, 200, 50}, "shrink: a large one is fitted"},
        {"p50", CImageWidget::kStretch, {0, 0, 200, 100}, "stretch"},
        {"p50", CImageWidget::kCenter, {75, 25, 50, 50}, "centre"},
        {"p50", 7, {0, 0, 200, 100}, "an unknown mode stretches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        boost::intrusive_ptr<CImageWidget> w(new CImageWidget(c.image, "w", 0, 0));
        // Set before the size, so the rectangle has to be worked out again with the chosen mode
        // when the size changes.
        w->SetFitMode(c.mode);
        w->SetSize(200, 100);
        EXPECT_EQ(w->GetImage().GetRect(), c.rect);
        EXPECT_TRUE(w->GetFlags() & gui::CBaseWidget::kDisabled) << "an image takes no input";
    }
}

TEST_F(ImageWidgetTest, AFactoryMadeImageWidgetTakesThePicturesSize)
{
    auto node = test::ParseElement(R"(<image_widget id="i" image="wide"/>)");
    gui::WidgetPtr w(gui::CWidgetFactoryRegistry::Instance().Create("image_widget"));
    ASSERT_TRUE(w);
    // Neither the node nor a template gives a size, so the picture's own 400 by 100 is used.
    w->Load(*node, *core::CSettingsGroup::EmptyGroup());
    EXPECT_EQ(w->GetSize(), misc::FloatVector(400, 100));
}

TEST_F(ImageWidgetTest, AMissingPictureLeavesAnEmptyWidgetWithOneLine)
{
    // Has to exist before Load(), since that is when the missing picture is reported.
    test::LogCapture log;
    auto node = test::ParseElement(R"(<image_widget id="i" image="nowhere" x="3"/>)");
    gui::WidgetPtr w(gui::CWidgetFactoryRegistry::Instance().Create("image_widget"));
    w->Load(*node, *core::CSettingsGroup::EmptyGroup());
    EXPECT_EQ(w->GetSize(), misc::FloatVector(0, 0));
    // The other attributes are still read when the picture is not found, so the widget keeps its
    // place in the layout.
    EXPECT_EQ(w->GetPosition().X, 3);
    EXPECT_EQ(log.Count("nowhere"), 1);
}

TEST_F(ImageWidgetTest, TileStepsSnapTheInnerSizeUpwards)
{
    // Gives a step for x only, so that the two directions can be told apart below.
    auto templates = test::ParseElement(R"(<t><window_template id="w" background="frame" tile_step_x="16"/></t>)");
    auto node = test::ParseElement(R"(<window window_template="w"/>)");
    boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow);
    window->Load(*node, *templates);
    EXPECT_EQ(window->GetSize(), misc::FloatVector(96, 96)) << "the background's size; 32 is a whole tile";
    // At 96 wide the inner part is 32, so the borders take 64. A width of 200 leaves 136, which is
    // 8.5 steps of 16; rounding up to 9 gives 144, and 144 + 64 = 208. The height is taken as
    // given.
    window->SetSize(200, 100);
    EXPECT_EQ(window->GetSize(), misc::FloatVector(208, 100)) << "inner 136 becomes 144; y has no step";
    // The background must get the snapped size, not the requested 200, or it would end short of
    // the window's edge.
    EXPECT_EQ(window->GetBackground()->GetSize(), window->GetSize()) << "the background follows";
}

} // namespace
