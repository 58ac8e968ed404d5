// Buttons, sliders, check boxes and scroll bars on pictures of known sizes,
// driven through a window in both input phases as the window manager does.
#include "gui_fixture.h"

#include "core/time/TimeSystem.h"
#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/SliderWidget.h"
#include "gui/WidgetFactory.h"
#include "gui_sounds.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vx;
using gui::CBaseWidget;
using gui::CButtonWidget;
using misc::FloatVector;
using misc::IntVector;

// A window that records the events its widgets send, as "name sender-id".
class EventWindow : public gui::CBaseWindow {
public:
    EventWindow() : CBaseWindow("events") { SetSize(1000, 1000); }
    // An event without a sender is recorded as its name and a trailing space, so it cannot be
    // mistaken for one that a named widget sent.
    void OnEvent(const char* name, CBaseWidget* sender) override
    {
        events.push_back(std::string(name) + " " + (sender ? sender->GetId().CStr() : ""));
    }
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }

    // Each input is delivered twice, first with the last argument false and then true. The order
    // is part of what the tests rely on, and Down and Up do the same.
    void Move(int x, int y)
    {
        OnMouseMove({x, y}, 0, false);
        OnMouseMove({x, y}, 0, true);
    }
    void Down(int x, int y)
    {
        OnMouseDown({x, y}, 0, 0, false);
        OnMouseDown({x, y}, 0, 0, true);
    }
    void Up(int x, int y)
    {
        OnMouseUp({x, y}, 0, 0, false);
        OnMouseUp({x, y}, 0, 0, true);
    }
    std::vector<std::string> events;
};

// Four 40 by 20 state pictures side by side; the top-left 8 by 8 pixels are transparent.
std::uint32_t StripPixel(std::uint32_t x, std::uint32_t y)
{
    // x % 40 is the column within one state picture, so all four pictures have the transparent
    // corner. At x 85 the column is 5: y 3 is transparent, while y 10 is opaque.
    const bool corner = x % 40 < 8 && y < 8;
    // The grey level rises with the picture's index x / 40: 0x000000, 0x404040, 0x808080 and
    // 0xC0C0C0.
    return corner ? 0x00000000u : 0xFF000000u | (x / 40) * 0x404040u;
}

class ControlsTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        WritePng("strip.png", 160, 20, StripPixel);
        // Four state pictures of 48 by 48, a size that divides evenly into three parts of 16 for
        // the tiling test.
        WritePng("wide_strip.png", 192, 48);
        WritePng("track.png", 200, 20);
        WritePng("thumb.png", 20, 30);
        WritePng("arrow.png", 80, 20);
        WritePng("bar.png", 20, 100);
        WritePng("box.png", 24, 24);
        WritePng("check.png", 16, 16);
        Build(R"(<surfaces><surface path="strip.png"/><surface path="wide_strip.png"/><surface path="track.png"/>
              <surface path="thumb.png"/><surface path="arrow.png"/><surface path="bar.png"/>
              <surface path="box.png"/><surface path="check.png"/></surfaces>
            <group id="g"><image id="strip" path="strip.png"/><image id="wide_strip" path="wide_strip.png"/>
              <image id="track" path="track.png"/><image id="thumb" path="thumb.png"/>
              <image id="arrow" path="arrow.png"/><image id="bar" path="bar.png"/>
              <image id="box" path="box.png"/><image id="check" path="check.png"/></group>)");
        gui::RegisterStandardWidgets();
        // Only these four sounds exist. The templates also name snd_over, snd_on and snd_slide,
        // and the counts in the tests rely on those not being started.
        sounds.emplace(folder, std::initializer_list<const char*>{"snd_press", "snd_no", "snd_click", "snd_off"});
        core::CTimeSystem::Instance().SetClock([this] { return clock; });
        Step(1000);
        window = new EventWindow;
    }
    // The time system reads the clock in Update, so the clock is moved first. Widgets take up the
    // new time with the next UpdateTree.
    void Step(double ms)
    {
        clock += ms;
        core::CTimeSystem::Instance().Update();
    }
    // Declares a widget as the GUI files do, one node plus a group of templates, and puts it in
    // the window so that it gets input and its events are recorded.
    template <class T>
    boost::intrusive_ptr<T> Load(const char* kind, const std::string& node, const std::string& templ)
    {
        // Both parsed trees are stored in the fixture and so live at least as long as the test
        // does, not just for the call to Load.
        templates.push_back(test::ParseElement("<t>" + templ + "</t>"));
        nodes.push_back(test::ParseElement(node));
        // The cast gives null if the registry creates another type for this kind, and the next
        // line would then fail at once.
        boost::intrusive_ptr<T> w(dynamic_cast<T*>(gui::CWidgetFactoryRegistry::Instance().Create(kind)));
        w->Load(*nodes.back(), *templates.back());
        window->AddChild(w);
        return w;
    }
    // `extra` is pasted into the template's tag as further attributes, so it must be written as
    // attribute text, such as sound_on_disabled_press="snd_no".
    boost::intrusive_ptr<CButtonWidget>
    Button(const std::string& node = R"(<button_widget id="b" button_template="t"/>)", const std::string& extra = "")
    {
        return Load<CButtonWidget>("button_widget", node,
                                   R"(<button_template id="t" image="strip" sound_on_press="snd_press"
                                      sound_on_over="snd_over" )" +
                                       extra + "/>");
    }

    double clock = 0;
    boost::intrusive_ptr<EventWindow> window;
    std::vector<core::CSettingsGroupPtr> templates, nodes;
    std::optional<test::GuiSounds> sounds;
};

TEST_F(ControlsTest, AButtonFiresPressedOncePerPressAndReleaseOnIt)
{
    auto b = Button();
    ASSERT_EQ(b->GetSize(), FloatVector(40, 20)) << "one state picture";
    window->Move(10, 10);
    // A second move inside the button is not a new entry, so the event is still counted once.
    window->Move(12, 10);
    EXPECT_EQ(window->Count("overed b"), 1);
    EXPECT_EQ(sounds->Started(), 0) << "the over sound is not declared";
    window->Down(10, 10);
    window->Up(10, 10);
    EXPECT_EQ(window->Count("pressed b"), 1);
    EXPECT_EQ(sounds->Started(), 1) << "the press sound";

    window->Down(10, 10);
    // Leaving with the button held down does not cancel the press: coming back and releasing on it
    // still fires.
    window->Move(300, 300);
    window->Move(10, 10);
    window->Up(10, 10);
    EXPECT_EQ(window->Count("pressed b"), 2) << "press, out, back in, release";

    window->Down(10, 10);
    window->Up(300, 300);
    EXPECT_EQ(window->Count("pressed b"), 2) << "released outside";
    EXPECT_EQ(b->GetState(), CButtonWidget::kNormal);
    window->Move(300, 300);
    window->Move(10, 10);
    window->Move(400, 400);
    // Two entries in the whole test: the first move and the one just above. Dragging out and back
    // while pressed sent neither event, as lost_over is counted only once, for the last move.
    EXPECT_EQ(window->Count("overed b"), 2);
    EXPECT_EQ(window->Count("lost_over b"), 1) << "a release outside ends the over state silently";
    EXPECT_EQ(sounds->Started(), 1) << "one more press on the button";
}

TEST_F(ControlsTest, WithoutAFadeTimeTheOverPictureShowsAtOnceWhileThePointerIsOver)
{
    auto b = Button();
    const auto normalAlpha = [&] { return b->GetStateImage(CButtonWidget::kNormal)->GetColor().A; };
    window->Move(10, 10);
    // The picture's alpha is read after an update of the tree, which is where the state of the
    // pointer reaches the colours.
    window->UpdateTree();
    EXPECT_EQ(normalAlpha(), 0) << "the normal picture is faded out, uncovering the over picture";
    EXPECT_EQ(b->GetStateImage(CButtonWidget::kOver)->GetColor().A, 255);
    window->Move(300, 300);
    window->UpdateTree();
    EXPECT_EQ(normalAlpha(), 255);
}

TEST_F(ControlsTest, ATransparentCornerPassesTheClickToTheWidgetBelow)
{
    std::vector<std::string> log;
    auto below = test::Probe("below", 1, 0, &log, 100, 100);
    below->takes = true;
    window->AddChild(below);
    auto b = Button(R"(<button_widget id="b" button_template="t" use_alpha="true"/>)");
    // Puts the button above the probe, so that the probe can get the click only if the button lets
    // it through.
    b->SetLayer(5);
    window->UpdateTree();
    b->Render(*renderer); // the picture's surface is made on its first draw
    // (2, 2) lies in the transparent 8 by 8 corner of the picture, while (20, 10) further down
    // lies outside it. Both points are inside the button's 40 by 20 rectangle.
    window->Down(2, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"below:down 0 2,2"}));
    EXPECT_EQ(b->GetState(), CButtonWidget::kNormal);
    window->Down(20, 10);
    EXPECT_EQ(b->GetState(), CButtonWidget::kPressed) << "an opaque pixel is the button's";
}

TEST_F(ControlsTest, TileStepsTakeTheCornersOfOneStatePicture)
{
    auto b = Load<CButtonWidget>("button_widget", R"(<button_widget id="b" button_template="t"/>)",
                                 R"(<button_template id="t" image="wide_strip" tile_step_x="10"/>)");
    // One state is 48 by 48, its corner 16: inner 100 - 32 = 68 becomes 70.
    b->SetSize(100, 48);
    // 70 + 2 * 16 = 102. Only a horizontal step is declared, so the height stays at 48 although
    // its inner part of 16 is no multiple of 10.
    EXPECT_EQ(b->GetSize(), FloatVector(102, 48));
}

TEST_F(ControlsTest, ADisabledButtonIgnoresPressesAndComesBackShowingOnlyTheNormalPicture)
{
    auto b =
        Button(R"(<button_widget id="b" button_template="t" disabled="true"/>)", R"(sound_on_disabled_press="snd_no")");
    EXPECT_EQ(b->GetState(), CButtonWidget::kDisabledState);
    window->Down(10, 10);
    window->Up(10, 10);
    EXPECT_EQ(window->Count("pressed b"), 0);
    EXPECT_EQ(sounds->Started(), 1) << "the disabled-press sound only";
    b->SetDisabled(false);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // Only picture 0 may be visible. A disabled picture left showing after the button is
        // enabled again would fail here.
        EXPECT_EQ(b->GetStateImage(s)->GetFlags() & CBaseWidget::kHidden, s == 0 ? 0u : CBaseWidget::kHidden);
    }
}

TEST_F(ControlsTest, ASliderTakesItsValueFromThePointer)
{
    auto s = Load<gui::CSliderWidget>("slider_widget", R"(<slider_widget id="s" slider_template="t"/>)",
                                      R"(<slider_template id="t" slider_image="track" thumb_image="thumb"
                                          sound="snd_slide"><insets left="10" right="10"/></slider_template>)");
    // The height of 5 is too small: the control takes the larger of the track's 20 and the thumb's
    // 30.
    s->SetSize(300, 5);
    EXPECT_EQ(s->GetSize(), FloatVector(300, 30)) << "the thumb is the taller picture";
    s->SetSize(200, 30);
    EXPECT_EQ(s->GetThumb()->GetPosition().X, 10);
    s->SetValue(1, false);
    // The right end is the width less the right inset and the thumb's width: 200 - 10 - 20 = 170.
    // With the left end at 10, the thumb travels 160 pixels.
    EXPECT_EQ(s->GetThumb()->GetPosition().X, 170);
    s->SetValue(0, false);
    // Drops what was recorded while the slider was set up, so that the count below covers the
    // pointer alone.
    window->events.clear();
    window->Down(100, 15);
    // The thumb is centred on the pointer: its left edge goes to 100 - 20 / 2 = 90, and (90 - 10)
    // / 160 = 0.5.
    EXPECT_FLOAT_EQ(s->GetValue(), 0.5f);
    window->Up(100, 15);
    EXPECT_EQ(window->Count("value_changed s"), 1) << "the track press fires; the release does not";
    window->Down(100, 15);
    // A drag goes on outside the slider and even outside the 1000 wide window; the value stops at
    // its maximum.
    window->Move(5000, 15);
    EXPECT_FLOAT_EQ(s->GetValue(), 1.0f) << "dragged past the end";
}

TEST_F(ControlsTest, ACheckBoxTogglesWithItsSoundsAndFadesItsCheck)
{
    auto c = Load<gui::CCheckboxWidget>(
        "checkbox_widget", R"(<checkbox_widget id="c" checkbox_template="t" checked="true"/>)",
        R"(<checkbox_template id="t" box_image="box" check_image="check" check_time="250"
                                            sound_on_check="snd_click" sound_on_check_true="snd_on"
                                            sound_on_check_false="snd_off"/>)");
    EXPECT_TRUE(c->IsChecked());
    // The box reacts to the press itself; no release is sent in this test.
    window->Down(5, 5);
    EXPECT_FALSE(c->IsChecked());
    EXPECT_EQ(sounds->Started(), 2) << "the click and the unchecked sound; the checked one is not declared";
    EXPECT_EQ(window->Count("check_changed c"), 1);
    window->Down(5, 5);
    ASSERT_TRUE(c->IsChecked());
    const auto alpha = [&] { return c->GetCheck()->GetColor().A; };
    window->UpdateTree();
    // Taken before the clock moves, so this is the alpha at the start of the fade.
    const int start = alpha();
    Step(125);
    window->UpdateTree();
    const int half = alpha();
    Step(200);
    window->UpdateTree();
    EXPECT_LT(start, half);
    // 125 of 250 ms is half of 255, about 127; the tolerance leaves room for the shape of the
    // fade. The next step brings the total to 325 ms, past the end, so the alpha must stop at 255.
    EXPECT_NEAR(half, 127, 30) << "half way through the 250 ms";
    EXPECT_EQ(alpha(), 255);
}

TEST_F(ControlsTest, ScrollValuesAreClampedAndPagesAndArrowsMoveThem)
{
    auto s = Load<gui::CScrollWidget>("scroll_widget",
                                      R"(<scroll_widget id="s" scroll_template="t" max_value="100" page_size="20"/>)",
                                      R"(<scroll_template id="t" thumb_image="arrow" back_image="bar" top_image="arrow"
                                          bottom_image="arrow"/>)");
    ASSERT_TRUE(s->IsVertical());
    window->events.clear();
    s->SetValue(95);
    // The largest value is the maximum less one page, 100 - 20 = 80, because the value marks the
    // start of the visible page.
    EXPECT_EQ(s->GetValue(), 80);
    s->SetValue(-3);
    EXPECT_EQ(s->GetValue(), 0);
    EXPECT_EQ(window->Count("value_changed s"), 2);

    // The track runs from y 20 to 120; the thumb (20 long) is at its top.
    const float thumbY = s->GetThumb()->GetPosition().Y;
    ASSERT_EQ(thumbY, 20);
    window->Down(10, 100);
    // The point at y 100 is below the thumb, which covers 20 to 40, so the value grows by one page
    // size of 20. It does not jump to the point.
    EXPECT_EQ(s->GetValue(), 20) << "one page towards the point";
    window->Up(10, 100);

    // Asked for at run time, so the test does not depend on where the layout puts the arrow
    // button.
    const FloatVector down = s->GetDownButton()->GetPosition();
    window->Down(int(down.X) + 5, int(down.Y) + 5);
    EXPECT_EQ(s->GetValue(), 20) << "not on the press";
    window->Up(int(down.X) + 5, int(down.Y) + 5);
    EXPECT_EQ(s->GetValue(), 21) << "on the release";

    s->SetMaximum(50);
    // The value keeps its relative place when the maximum changes: 21 * 50 / 100 = 10.5, which is
    // still below the new limit of 50 - 20 = 30.
    EXPECT_FLOAT_EQ(s->GetValue(), 10.5f) << "scaled by 50 / 100";
    s->SetPageSize(0.5f);
    // One is the smallest page size, and the maximum, now 50, is the largest, as the request for
    // 70 shows.
    EXPECT_EQ(s->GetPageSize(), 1);
    s->SetPageSize(70);
    EXPECT_EQ(s->GetPageSize(), 50);
    // With a page as large as the maximum there is nothing left to scroll.
    EXPECT_EQ(s->GetThumb()->GetSize().Y, s->GetTrack()->GetSize().Y) << "the thumb fills the track";
}

} // namespace
