// Progress bars: the clamped value, the part of the full-width progress image
// that shows, and the size a bar declared without one takes.
#include "gui_fixture.h"

#include "gui/ProgressBarWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vx;
using gui::CProgressBarWidget;
using misc::FloatRect;
using misc::FloatVector;

// Checks that a progress bar turns its value into the visible width of an image laid over the
// whole bar. SetUp writes two small textures, builds named images from them and registers the
// widgets, in that order, because each XML text refers to what was made before it. The tests set
// images, size and value and then read the parts back, or render and examine the recorded
// vertices.
class ProgressBarTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        WritePng("bar.png", 120, 16);
        WritePng("frame.png", 48, 48);
        Build(R"(<surfaces><surface path="bar.png"/><surface path="frame.png"/></surfaces>
            <group id="g"><image id="bar" path="bar.png"/><image id="frame" path="frame.png"/></group>)");
        gui::RegisterStandardWidgets();
    }
};

TEST_F(ProgressBarTest, TheValueIsClampedAndRevealsTheLeftPartOfTheImage)
{
    boost::intrusive_ptr<CProgressBarWidget> bar(new CProgressBarWidget("bar", 0, 0));
    bar->SetImages(graphics::CImage::CImageFromName("frame"), graphics::CImage::CImageFromName("bar"));
    bar->SetSize(200, 20);
    struct Case {
        float value, stored, shownWidth;
    };
    // The rows run on one bar, so each also has to replace the previous value. NaN follows 0.25 on
    // purpose: it must store 0, not keep the old value, and since comparisons with NaN are false,
    // a plain range check would let it through.
    for (const Case& c : {Case{1.5f, 1.0f, 200.0f}, Case{-0.2f, 0.0f, 0.0f}, Case{0.25f, 0.25f, 50.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.value);
        bar->SetProgress(c.value);
        EXPECT_EQ(bar->GetProgress(), c.stored);
        EXPECT_EQ(bar->GetProgressImage()->GetSize(), FloatVector(c.shownWidth, 20));
        // Only the widget narrows; the picture keeps the full 200 x 20. At 0.25 the first 50 units
        // of it show instead of the whole squeezed into 50.
        EXPECT_EQ(bar->GetProgressImage()->GetImage().GetRect(), FloatRect(0, 0, 200, 20))
            << "the image lies over the whole bar";
    }
    EXPECT_TRUE(bar->GetProgressImage()->GetFlags() & gui::CBaseWidget::kClip);
    EXPECT_TRUE(bar->GetProgressImage()->GetImage().GetFlags() & graphics::CImage::kNineSlice);
    EXPECT_EQ(bar->GetFrameImage()->GetSize(), FloatVector(200, 20));
    bar->SetProgress(0.5f);
    // The value is not set again: the resize itself must work out 0.5 x 100 = 50.
    bar->SetSize(100, 10);
    EXPECT_EQ(bar->GetProgressImage()->GetSize(), FloatVector(50, 10)) << "a resize keeps the proportion";
}

TEST_F(ProgressBarTest, ADeclaredBarWithoutSizeTakesTheProgressTexturesSize)
{
    const auto node = test::ParseElement(R"(<progress_bar_widget id="p" frame="frame" progress="bar"/>)");
    boost::intrusive_ptr<gui::CWidget> bar(gui::CWidgetFactoryRegistry::Instance().Create("progress_bar_widget"));
    ASSERT_NE(bar, nullptr);
    bar->Load(*node, *core::CSettingsGroup::EmptyGroup());
    EXPECT_EQ(bar->GetId(), misc::CInternedString("p"));
    // The size is that of the "bar" texture, not the 48 x 48 frame.
    EXPECT_EQ(bar->GetSize(), FloatVector(120, 16));
    // A new bar has no progress, so its width is 0 while the height is already the full 16.
    EXPECT_EQ(static_cast<CProgressBarWidget&>(*bar).GetProgressImage()->GetSize(), FloatVector(0, 16));
}

TEST_F(ProgressBarTest, DrawsTheFrameAndOnlyTheRevealedPart)
{
    // Vertices are counted from here on, so earlier records must not be among them.
    Null()->ClearRecords();
    boost::intrusive_ptr<CProgressBarWidget> bar(new CProgressBarWidget("bar", 0, 0));
    bar->SetImages(graphics::CImage::CImageFromName("frame"), graphics::CImage::CImageFromName("bar"));
    bar->SetSize(200, 20);
    bar->SetProgress(0.0f);
    bar->Render(*renderer);
    // At zero progress the frame alone is drawn, which gives the number of vertices one frame
    // costs.
    const std::size_t frameOnly = Vertices().size();
    EXPECT_GT(frameOnly, 0u);
    bar->SetProgress(0.5f);
    bar->Render(*renderer);
    float right = 0;
    const auto all = Vertices();
    ASSERT_GT(all.size(), 2 * frameOnly) << "the progress image is drawn once there is progress";
    // The records now hold the frame twice, once per Render, and then the progress image. Skipping
    // two frames leaves its vertices alone, which relies on the frame being drawn first.
    for (std::size_t i = 2 * frameOnly; i < all.size(); ++i) right = std::max(right, all[i].X);
    // Half of 200 is 100, plus half a unit for rounding. Unclipped, the image would reach 200.
    EXPECT_LE(right, 100.5f) << "clipped to the revealed half";
}

} // namespace
