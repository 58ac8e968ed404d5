// The widget factory and templates: registration, exact element names,
// template lookup, and a demo window built from its declaration.
#include "content_fixture.h"

#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CWidgetFactoryRegistry;

TEST(WidgetFactory, ASecondRegistrationKeepsTheFirstCreator)
{
    gui::RegisterStandardWidgets();
    CWidgetFactoryRegistry& r = CWidgetFactoryRegistry::Instance();
    EXPECT_FALSE(r.Register("label_widget", [] { return new gui::CImageWidget("", "", 0, 0); }));
    gui::WidgetPtr w(r.Create("label_widget"));
    EXPECT_TRUE(dynamic_cast<gui::CLabelWidget*>(w.get()));
    EXPECT_FALSE(r.Has("Label_widget")) << "names are exact";
    EXPECT_EQ(r.Create("no_such_widget"), nullptr);
}

TEST(WidgetFactory, UnknownElementsAndMissingTemplatesArePassedOver)
{
    gui::RegisterStandardWidgets();
    auto templates = test::ParseElement(R"(<t><label_template id="a" label_underline="true"/>
        <label_template id="a" label_font_scale="4"/></t>)");
    auto node = test::ParseElement(R"(<window width="10" height="10">
        <Label_widget id="capital"/><mystery_widget id="mystery"/>
        <label_widget id="first" label_template="a"/><label_widget id="missing" label_template="none"/>
        <vbox><image_widget id="nested"/></vbox></window>)");
    boost::intrusive_ptr<gui::CBaseWindow> w(new gui::CBaseWindow("w"));
    w->Load(*node, *templates);
    EXPECT_FALSE(w->FindChild("capital", true));
    EXPECT_FALSE(w->FindChild("mystery", true));
    EXPECT_EQ(w->FindChild("nested", false)->GetParent(), w.get()) << "boxes do not own widgets";
    auto first = boost::dynamic_pointer_cast<gui::CLabelWidget>(w->FindChild("first", false));
    EXPECT_EQ(first->GetFontScale(), 1.0f) << "the first template of that id is used";
    auto missing = boost::dynamic_pointer_cast<gui::CLabelWidget>(w->FindChild("missing", false));
    EXPECT_EQ(missing->GetFontScale(), 1.0f);
}

class DemoWindowLoad : public test::DemoContentTest {};

TEST_F(DemoWindowLoad, TheDeclaredWindowIsBuiltFromItsTemplate)
{
    gui::WindowPtr w = LoadWindow("demo_dialog");
    auto* window = dynamic_cast<gui::CWindow*>(w.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetPosition(), misc::FloatVector(640, 300));
    // 640 - 64 = 576 is a whole number of 16-unit tiles; so is 400 - 64 = 336.
    EXPECT_EQ(window->GetSize(), misc::FloatVector(640, 400));
    EXPECT_EQ(window->GetInsets(), (gui::WidgetInsets{32, 32, 32, 32}));
    ASSERT_TRUE(window->GetToolTipLabel());
    EXPECT_EQ(window->GetToolTipLabel()->GetColor(), misc::Color(0xFFFFE0A0u));

    gui::WidgetPtr caption = w->FindChild("caption", false);
    gui::WidgetPtr lantern = w->FindChild("lantern", false);
    ASSERT_TRUE(caption && lantern);
    EXPECT_EQ(lantern->GetSize(), misc::FloatVector(128, 128));
    EXPECT_EQ(lantern->GetPosition().X, 32 + (576 - 128) / 2.0f) << "centred in the inner width";
    EXPECT_EQ(lantern->GetPosition().Y, 32 + caption->GetSize().Y) << "below the caption";
    EXPECT_TRUE(w->FindChild("ToolTipHelperWidget", true));

    StartFrame();
    w->UpdateTree();
    w->Render(*renderer);
    EXPECT_GE(Drawn().size(), 1u);
}

} // namespace
