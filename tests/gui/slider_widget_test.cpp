// The slider's change event during a drag, driven through a window in both
// input phases as the window manager does.
#include "gui_fixture.h"

#include "gui/ImageWidget.h"
#include "gui/SliderWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace vx;

// Drags a slider's thumb through its parent window and counts the change events the window
// receives. SetUp builds the images and the template, creates the slider through the factory and
// adds it to a FakeWindow, whose record of events is then emptied. Changes sends one pointer event
// in both phases and returns how many "value_changed" it caused, so an event fired in both phases
// would count as two.
class SliderTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        WritePng("track.png", 200, 20);
        WritePng("thumb.png", 20, 30);
        Build(R"(<surfaces><surface path="track.png"/><surface path="thumb.png"/></surfaces>
            <group id="g"><image id="track" path="track.png"/><image id="thumb" path="thumb.png"/></group>)");
        gui::RegisterStandardWidgets();
        window = new test::FakeWindow;
        templates = test::ParseElement(R"(<t><slider_template id="t" slider_image="track" thumb_image="thumb">
            <insets left="10" right="10"/></slider_template></t>)");
        node = test::ParseElement(R"(<slider_widget id="s" slider_template="t"/>)");
        slider.reset(
            dynamic_cast<gui::CSliderWidget*>(gui::CWidgetFactoryRegistry::Instance().Create("slider_widget")));
        slider->Load(*node, *templates);
        window->AddChild(slider);
        // Anything told while the slider was being set up is dropped here.
        window->events.clear();
    }
    // Both phases of one pointer event, and the change events it caused.
    int Changes(const std::function<void(bool)>& event)
    {
        window->events.clear();
        event(false);
        event(true);
        // Other events in the record are passed over, so a press may cause some and still count 0.
        return static_cast<int>(std::count(window->events.begin(), window->events.end(), "value_changed"));
    }

    boost::intrusive_ptr<test::FakeWindow> window;
    core::CSettingsGroupPtr templates, node;
    boost::intrusive_ptr<gui::CSliderWidget> slider;
};

TEST_F(SliderTest, ADragStepTellsTheParentOncePerChangeOfTheValue)
{
    // 200 wide, insets 10 and 10, a thumb 20 wide: x = 20 + 160 v.
    ASSERT_EQ(slider->GetThumb()->GetPosition().X, 10);
    // The thumb covers 10 to 30, so this is its centre and the value stays 0.
    EXPECT_EQ(Changes([&](bool p) { window->OnMouseDown({20, 15}, 0, 0, p); }), 0) << "a press on the thumb";
    struct Step {
        int x;
        int changes;
        float value;
    };
    // The thumb can travel 200 - 10 - 10 - 20 = 160, so 100 gives 80 / 160 = 0.5 and 140 gives
    // 0.75. From 5000 on the value is held at 1, and 6000 changes nothing more. The repeated 100
    // shows that a move alone is no change.
    const Step steps[] = {{100, 1, 0.5f}, {100, 0, 0.5f}, {140, 1, 0.75f}, {5000, 1, 1.0f}, {6000, 0, 1.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        EXPECT_EQ(Changes([&](bool p) { window->OnMouseMove({s.x, 15}, 0, p); }), s.changes);
        EXPECT_FLOAT_EQ(slider->GetValue(), s.value);
    }
    EXPECT_EQ(Changes([&](bool p) { window->OnMouseUp({6000, 15}, 0, 0, p); }), 0) << "released where it stands";
    // At value 1 the thumb covers 170 to 190, so this press misses it. The value jumps at once,
    // without a move.
    EXPECT_EQ(Changes([&](bool p) { window->OnMouseDown({100, 10}, 0, 0, p); }), 1) << "a press on the track";
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
}

} // namespace
