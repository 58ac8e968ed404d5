// Label widgets: alignment, font scale, text rectangle and drawing, with the
// demo data's fonts.
#include "content_fixture.h"

#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CLabelWidget;

// Builds labels, and one button, from small XML elements plus templates and reads back flags,
// scale, size, text and drawn output. Load parses both trees into members of the fixture, so they
// are still there while a test looks at the label, until the next Load replaces them. A fresh
// label is made on each call, so nothing carries over from an earlier one. The tests that need
// another constructor, or no XML at all, create the widget themselves.
class LabelWidgetTest : public test::DemoContentTest {
protected:
    boost::intrusive_ptr<CLabelWidget> Load(const std::string& node, const std::string& templ)
    {
        // The templates are wrapped in one root element, so an empty string still parses and
        // several templates can stand side by side.
        labelTemplates = test::ParseElement("<t>" + templ + "</t>");
        element = test::ParseElement(node);
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget);
        label->Load(*element, *labelTemplates);
        return label;
    }
    core::CSettingsGroupPtr labelTemplates, element;
};

TEST_F(LabelWidgetTest, AlignmentFromJustificationAndFromSetAlignment)
{
    auto label = Load(R"(<label_widget justification="center"/>)", "");
    EXPECT_EQ(label->GetTextFlags(), 0x40u | 0x200u);
    // SetAlignment replaces what the justification set: the exact comparison below fails if 0x40
    // or 0x200 is left over.
    label->SetAlignment(1, 5);
    EXPECT_EQ(label->GetTextFlags(), 0x80u) << "an unknown vertical value adds nothing";
    label = Load(R"(<label_widget justification="right bottom"/>)", "");
    EXPECT_EQ(label->GetTextFlags(), 0x80u | 0x400u);
}

TEST_F(LabelWidgetTest, FontScaleIsClampedAndATemplateScaleOfZeroIsIgnored)
{
    auto label = Load(R"(<label_widget label_template="l"/>)", R"(<label_template id="l" label_font_scale="0"/>)");
    EXPECT_EQ(label->GetFontScale(), 1.0f);
    // A positive value under the floor is raised to 0.1, unlike the template's zero above, which
    // is skipped and leaves the default of 1.
    label->SetFontScale(0.05f);
    EXPECT_FLOAT_EQ(label->GetFontScale(), 0.1f);
    // Element and template give different values, 2 and 3, so the result tells which of them was
    // used.
    label = Load(R"(<label_widget label_template="l" label_font_scale="2"/>)",
                 R"(<label_template id="l" label_font_scale="3"/>)");
    EXPECT_EQ(label->GetFontScale(), 2.0f) << "the element's value wins";
}

TEST_F(LabelWidgetTest, TheTextRectangleIsInsideTheInsetsInUnscaledUnits)
{
    CLabelWidget label;
    label.SetSize(100, 40);
    label.SetInsets({10, 10, 0, 0});
    label.SetFontScale(2);
    // The size is divided by the scale first and the insets are then taken off undivided: 100 / 2
    // - 10 - 10 = 30, and 40 / 2 = 20.
    EXPECT_EQ(label.GetTextRect(), misc::IntRect(10, 0, 30, 20));
}

TEST_F(LabelWidgetTest, ALabelWithAFontGrowsToItsTextAndDrawsIt)
{
    auto label = Load(R"(<label_widget label_template="l" text="Lantern" width="20"/>)",
                      R"(<label_template id="l" font="text"/>)");
    ASSERT_NE(label->GetFont(), nullptr);
    misc::IntVector measured;
    // The rectangle is far larger than the word, so the measured size is that of the text on one
    // line.
    ASSERT_TRUE(text.MeasureText(label->GetFont(), u"Lantern", misc::IntRect(0, 0, 1000, 100), 0, measured));
    // Both axes follow the text: the declared width of 20 gives way, and the height was not
    // declared at all.
    EXPECT_EQ(label->GetSize(), misc::FloatVector(float(measured.X), float(measured.Y)));
    StartFrame();
    label->Render(*renderer);
    EXPECT_FALSE(Drawn().empty());
}

TEST_F(LabelWidgetTest, ALabelWithoutAFontDrawsNothingAndKeepsItsSize)
{
    // No template is named, so no font is set. The text is present, yet it neither changes the
    // declared size nor produces output.
    auto label = Load(R"(<label_widget text="Lantern" width="70" height="30"/>)", "");
    EXPECT_EQ(label->GetSize(), misc::FloatVector(70, 30));
    StartFrame();
    label->Render(*renderer);
    EXPECT_TRUE(Drawn().empty());
}

// A label's text, and a button's caption, come from the element's own "text"
// alone: without one they are empty, whatever the template or an earlier text.
TEST_F(LabelWidgetTest, TheElementsTextIsAlwaysAppliedAndEmptyWithoutIt)
{
    struct Case {
        const char* node;
        const char16_t* text;
    };
    const Case cases[] = {{R"(text="Lantern")", u"Lantern"}, {R"(text="")", u""}, {"", u""}};
    // The button's template carries a text of its own and also refers to the label template, which
    // has one too. Neither may reach the caption.
    const std::string templ = R"(<label_template id="l" text="From template"/>
        <button_template id="b" label_template="l" text="From template"/>)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        labelTemplates = test::ParseElement("<t>" + templ + "</t>");
        element = test::ParseElement(std::string("<label_widget label_template=\"l\" ") + c.node + "/>");
        // Constructed with a text already in place, so a Load that merely skipped a missing "text"
        // would leave "Earlier" and fail.
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(nullptr, u"Earlier", "", 0, 0));
        label->Load(*element, *labelTemplates);
        EXPECT_EQ(label->GetExpandedText(), c.text) << "label";

        element = test::ParseElement(std::string("<button_widget button_template=\"b\" ") + c.node + "/>");
        boost::intrusive_ptr<gui::CButtonWidget> button(new gui::CButtonWidget(graphics::CImage(), nullptr, "", 0, 0));
        button->Load(*element, *labelTemplates);
        EXPECT_EQ(button->GetText(), c.text) << "button";
    }
}

TEST_F(LabelWidgetTest, AnUnknownFontOrABadNumberIsOneLineAndTheDefault)
{
    // Must exist before Load, because the messages counted below are written while loading.
    test::LogCapture log;
    auto label = Load(R"(<label_widget label_template="l" x="1O"/>)", R"(<label_template id="l" font="gone"/>)");
    EXPECT_EQ(label->GetFont(), nullptr);
    // The value is a digit one followed by a letter O. The position stays 0 rather than taking the
    // leading 1.
    EXPECT_EQ(label->GetPosition().X, 0);
    EXPECT_EQ(log.Count("font \"gone\" not found"), 1);
    EXPECT_EQ(log.Count("\"x\" of <label_widget> is not a number: \"1O\""), 1);
}

} // namespace
