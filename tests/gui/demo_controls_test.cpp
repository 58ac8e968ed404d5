// The demo's controls window as its data declares it ("properties/gui.xml",
// "properties/guitemplates.xml" and the generated pictures): what the player
// sees must work as the controls do, so captions sit centred inside their
// pictures, the name field shows its caret and scrolls, the open combo list
// covers what lies below it, the shown tab and the chosen table row stand
// out, and the cursor's point is where a click lands.
#include "content_fixture.h"

#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/ButtonWidget.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/TabWidget.h"
#include "gui/TableWidget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vx;
using misc::FloatVector;

// The pixels of a declared picture, as the demo data holds them.
misc::imagelib::CImageBuffer Picture(const graphics::CTexture* texture)
{
    misc::imagelib::CImageBuffer image;
    if (texture && texture->GetSurface()) misc::imagelib::DecodeImageFile(texture->GetSurface()->GetPath(), image);
    return image;
}

std::uint32_t Alpha(const misc::imagelib::CImageBuffer& image, std::uint32_t x, std::uint32_t y)
{
    return image.GetPixels()[static_cast<std::size_t>(y) * image.GetWidth() + x] >> 24;
}

int Brightness(const misc::Color& c) { return int(c.R) + int(c.G) + int(c.B); }

// The width of a label's text in its font, without the label's insets.
int TextWidth(const gui::CLabelWidget& label)
{
    return static_cast<int>(label.GetPreferredSize().X - label.GetInsets().Left - label.GetInsets().Right);
}

class DemoControls : public test::DemoContentTest {
protected:
    void SetUp() override
    {
        DemoContentTest::SetUp();
        window = LoadWindow("demo_controls");
        ASSERT_TRUE(window);
    }
    template <class T>
    boost::intrusive_ptr<T> Find(const char* id)
    {
        auto w = boost::dynamic_pointer_cast<T>(window->FindChild(id, true));
        EXPECT_TRUE(w) << id;
        return w;
    }
    void Click(const misc::IntVector& p)
    {
        for (bool phase : {false, true}) window->OnMouseDown(p, 0, 0, phase);
        for (bool phase : {false, true}) window->OnMouseUp(p, 0, 0, phase);
        window->UpdateTree();
    }

    gui::WindowPtr window;
};

// A caption stays inside the frame of its picture, centred both ways.
void ExpectCaptionFits(const gui::CButtonWidget& button, int frame)
{
    const gui::CLabelWidget* label = button.GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetTextFlags(), graphics::kTextAlignCenter | graphics::kTextAlignMiddle);
    const int width = TextWidth(*label);
    const int left = static_cast<int>(button.GetSize().X - width) / 2;
    EXPECT_GE(left, frame) << "the caption is " << width << " wide in a button " << button.GetSize().X << " wide";
    const float cell = label->GetFont() ? float(label->GetFont()->GetPixelHeight()) : 0.0f;
    EXPECT_LE(cell, button.GetSize().Y) << "the caption's line is taller than the button";
}

TEST_F(DemoControls, ButtonAndTabCaptionsAreCentredInsideTheirFrames)
{
    for (const char* id : {"ring", "light", "show"}) {
        SCOPED_TRACE(id);
        if (auto button = Find<gui::CButtonWidget>(id)) ExpectCaptionFits(*button, 3);
    }
    auto tabs = Find<gui::CTabWidget>("pages");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->GetPanelCount(), 2);
    for (int i = 0; i < tabs->GetPanelCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "tab " << i);
        ExpectCaptionFits(*tabs->GetTabButton(i), 3);
    }
}

TEST_F(DemoControls, TheShownTabIsLitNotGreyed)
{
    // The shown panel's button is in its disabled state: its picture and
    // caption must read as the chosen tab, at least as bright as the others.
    auto tabs = Find<gui::CTabWidget>("pages");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->GetSelectedPanel(), 0);
    const gui::CButtonWidget* shown = tabs->GetTabButton(0);
    const gui::CButtonWidget* other = tabs->GetTabButton(1);
    ASSERT_EQ(shown->GetState(), 3);
    ASSERT_EQ(other->GetState(), 0);
    EXPECT_GE(Brightness(shown->GetLabel()->GetColor()), Brightness(other->GetLabel()->GetColor()));
    // The state pictures: the shown one's middle is brighter than the normal one's.
    const misc::imagelib::CImageBuffer strip = Picture(shown->GetStateImage(3)->GetImage().GetTexture());
    ASSERT_FALSE(strip.IsEmpty());
    const std::uint32_t state = strip.GetWidth() / 4, y = strip.GetHeight() / 2;
    auto lit = [&](std::uint32_t s) {
        const std::uint32_t p = strip.GetPixels()[std::size_t(y) * strip.GetWidth() + s * state + state / 2];
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    EXPECT_GT(lit(3), lit(0));
}

TEST_F(DemoControls, TheNameFieldShowsACaretAndScrollsItsText)
{
    auto name = Find<gui::CEditWidget>("name");
    ASSERT_TRUE(name);
    ASSERT_NE(name->GetCursorImage(), nullptr);
    EXPECT_NE(name->GetCursorImage()->GetImage().GetTexture(), nullptr) << "no caret picture";
    ASSERT_NE(name->GetHorizontalScroll(), nullptr) << "a long name cannot scroll";
    EXPECT_EQ(name->GetHorizontalScroll()->GetSize().Y, 0.0f) << "the bar takes no room from the text";

    window->SetFocus(name.get());
    EXPECT_FALSE(name->GetCursorImage()->GetFlags() & gui::CBaseWidget::kHidden)
        << "the caret shows while the field has the focus";
    // Typed as the player types it, one character after the other.
    for (char16_t c : std::u16string_view(u"Lanterns glow over Vellmora")) name->OnChar(c, 0, 0, false);
    ASSERT_EQ(name->GetText(), u"Lanterns glow over V") << "cut at the field's 20 characters";
    EXPECT_GT(name->GetHorizontalScroll()->GetValue(), 0.0f) << "the text's end scrolls into the field";
    const FloatVector caret = name->GetCursorImage()->GetPosition() + name->GetCursorImage()->GetSize() * 0.5f;
    EXPECT_GT(caret.X, 0.0f);
    EXPECT_LT(caret.X, name->GetSize().X) << "the caret stays inside the field";
}

TEST_F(DemoControls, TheComboShowsItsLineInItsFieldAndOpensOverTheTabs)
{
    auto combo = Find<gui::CComboBoxWidget>("speed");
    auto tabs = Find<gui::CTabWidget>("pages");
    ASSERT_TRUE(combo && tabs);
    const gui::CLabelWidget* label = combo->GetLabel();
    for (const auto& child : combo->GetChildren()) {
        if (auto field = boost::dynamic_pointer_cast<gui::CImageWidget>(child)) {
            EXPECT_LE(float(label->GetFont()->GetPixelHeight()), field->GetSize().Y) << "the line overflows its field";
        }
    }
    EXPECT_GT(label->GetSize().Y, 0.0f) << "the shown line can be clicked";

    // Drawn after (so over) the tab widget below it: higher in the child list.
    const auto& children = window->GetChildren();
    const auto at = [&](const gui::CBaseWidget* w) {
        return std::find_if(children.begin(), children.end(), [w](const auto& c) { return c.get() == w; });
    };
    EXPECT_LT(at(combo.get()), at(tabs.get()));

    // A click on the shown line opens the list over the tabs, on a background
    // without a see-through pixel.
    Click(combo->LocalToParent(label->LocalToParent(misc::IntVector(label->GetSize() * 0.5f))));
    ASSERT_TRUE(combo->IsListShown());
    const gui::CListWidget* list = combo->GetList();
    const FloatVector listTop = list->GetPosition() + combo->GetPosition();
    EXPECT_LT(listTop.Y + list->GetSize().Y, tabs->GetPosition().Y + tabs->GetSize().Y);
    EXPECT_GT(listTop.Y + list->GetSize().Y, tabs->GetPosition().Y) << "the open list reaches over the tabs";
    const misc::imagelib::CImageBuffer back = Picture(list->GetBackground()->GetImage().GetTexture());
    ASSERT_FALSE(back.IsEmpty()) << "the open list has no background";
    for (std::uint32_t y = 0; y < back.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < back.GetWidth(); ++x) ASSERT_EQ(Alpha(back, x, y), 255u) << x << "," << y;
}

TEST_F(DemoControls, TheChosenTableRowIsLit)
{
    auto table = Find<gui::CTableWidget>("places_table");
    ASSERT_TRUE(table);
    table->SelectRow(1);
    ASSERT_EQ(table->GetSelectedRow(), 1);
    for (int column = 0; column < table->GetGridSize().X; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const graphics::CTexture* chosen = table->GetCellBackground(1, column)->GetImage().GetTexture();
        EXPECT_NE(chosen, nullptr) << "the chosen row loses its cell backgrounds";
        EXPECT_NE(chosen, table->GetCellBackground(2, column)->GetImage().GetTexture());
    }
}

TEST(DemoCursor, ThePointOfTheArrowIsThePicturesCentre)
{
    // The cursor manager draws a cursor centred on the pointer: the arrow's
    // tip must stand on the centre pixel, the arrow only right of and below it.
    test::DemoContent content;
    ASSERT_TRUE(content.Load());
    const misc::imagelib::CImageBuffer arrow =
        Picture(graphics::CTextureManager::Instance().GetTexture("cursor_arrow"));
    ASSERT_FALSE(arrow.IsEmpty());
    const std::uint32_t cx = arrow.GetWidth() / 2, cy = arrow.GetHeight() / 2;
    EXPECT_GT(Alpha(arrow, cx, cy), 96u) << "nothing drawn at the hot spot";
    int before = 0;
    for (std::uint32_t y = 0; y < arrow.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < arrow.GetWidth(); ++x)
            if ((x < cx || y < cy) && Alpha(arrow, x, y) > 0) ++before;
    EXPECT_EQ(before, 0) << "pixels left of or above the point";
}

} // namespace
