// The widget factory and templates: registration, exact element names,
// template lookup, and a demo window built from its declaration.
#include "content_fixture.h"

#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/LayoutBox.h"
#include "gui/Window.h"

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

// A list loads its scroll bar from its own template, and the scroll bar builds
// that element's children: a list of the same template inside it would recur
// for ever.
TEST(WidgetFactory, ATemplateUsedInsideItselfIsNotBuiltAgain)
{
    gui::RegisterStandardWidgets();
    test::LogCapture log;
    auto root = test::ParseElement(R"(<t><list_template id="li" scroll_template="s">
        <list_widget id="inner" list_template="li"/></list_template>
        <list_widget id="outer" list_template="li"/></t>)");
    boost::intrusive_ptr<gui::CWindow> w(new gui::CWindow);
    w->Load(*root, *root);
    EXPECT_EQ(log.Count("<list_template id=\"li\"> is used inside itself"), 1);
    ASSERT_TRUE(w->FindChild("outer", false));
    gui::WidgetPtr inner = w->FindChild("inner", true);
    ASSERT_TRUE(inner) << "the template's own list is built once";
    EXPECT_FALSE(inner->FindChild("inner", true)) << "but not inside itself";
}

// Templates that name the next one nest without a cycle; past the bound the
// deeper widgets are not built.
TEST(WidgetFactory, WidgetsNestAtMostToTheBound)
{
    gui::RegisterStandardWidgets();
    test::LogCapture log;
    std::string text = "<t><list_widget id=\"l0\" list_template=\"t1\"/>";
    const int chain = static_cast<int>(gui::kMaxWidgetNesting) + 20;
    for (int i = 1; i <= chain; ++i)
        text += "<list_template id=\"t" + std::to_string(i) + "\" scroll_template=\"s\"><list_widget id=\"l" +
                std::to_string(i) + "\" list_template=\"t" + std::to_string(i + 1) + "\"/></list_template>";
    auto root = test::ParseElement(text + "</t>");
    boost::intrusive_ptr<gui::CBaseWindow> w(new gui::CBaseWindow("w"));
    w->Load(*root, *root);
    EXPECT_EQ(log.Count("elements deep: its widgets are not built"), 1);
    // The window's element and one template per level are being built.
    const int deepest = static_cast<int>(gui::kMaxWidgetNesting) - 1;
    EXPECT_TRUE(w->FindChild(("l" + std::to_string(deepest)).c_str(), true));
    EXPECT_FALSE(w->FindChild(("l" + std::to_string(deepest + 1)).c_str(), true));
}

// A button's label reads its button template as its own element and builds
// that element's children: templates that each hold two buttons of the next
// would make 2^18 widgets; one declaration stops at the budget.
TEST(WidgetFactory, ADeclarationMakesAtMostTheBudgetOfWidgets)
{
    gui::RegisterStandardWidgets();
    test::LogCapture log;
    std::string text = R"(<t><label_template id="l"/><button_widget button_template="b1"/>)";
    for (int i = 1; i <= 17; ++i) {
        const std::string next = R"(<button_widget button_template="b)" + std::to_string(i + 1) + R"("/>)";
        text += R"(<button_template id="b)" + std::to_string(i) + R"(" label_template="l">)" + next + next +
                "</button_template>";
    }
    auto root = test::ParseElement(text + "</t>");
    boost::intrusive_ptr<gui::CBaseWindow> w(new gui::CBaseWindow("w"));
    w->Load(*root, *root);
    EXPECT_EQ(log.Count("a declaration makes more than 65536 widgets: the rest are not built"), 1);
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
