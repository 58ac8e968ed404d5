// Image boxes: the template's insets and the node's frame and stretch mode,
// the input they swallow, the press they report, and their content drawn
// clipped to the inner area.
#include "gui_fixture.h"

#include "gui/ImageBoxWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/drawable_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CImageBoxWidget;
using misc::FloatRect;
using misc::FloatVector;
using misc::IntVector;

class ImageBoxTest : public test::DrawableImageTest {
protected:
    void SetUp() override
    {
        DrawableImageTest::SetUp();
        // The frame's 60 by 40 is the default box size, and the positions and clip edges in the
        // tests below follow from it.
        WritePng("frame.png", 60, 40);
        WritePng("tile.png", 8, 8);
        Build(R"(<surfaces><surface path="frame.png"/><surface path="tile.png"/></surfaces>
            <group id="g"><image id="frame" path="frame.png"/><image id="tile" path="tile.png"/></group>)");
        gui::RegisterStandardWidgets();
        // Four different insets, so that mixing up two sides would show.
        templates = test::ParseElement(R"(<templates>
            <imagebox_template id="box"><insets left="4" top="5" right="6" bottom="7"/></imagebox_template>
          </templates>)");
    }
    // Goes through the factory and Load() as a declared widget would. The cast is unchecked and
    // relies on "image_box_widget" being registered for this class.
    boost::intrusive_ptr<CImageBoxWidget> Load(const std::string& xml)
    {
        boost::intrusive_ptr<gui::CWidget> w(gui::CWidgetFactoryRegistry::Instance().Create("image_box_widget"));
        w->Load(*test::ParseElement(xml), *templates);
        return boost::static_pointer_cast<CImageBoxWidget>(w);
    }
    core::CSettingsGroupPtr templates;
};

TEST_F(ImageBoxTest, LoadTakesInsetsFrameSizeAndStretchMode)
{
    const auto box = Load(R"(<image_box_widget id="b" imagebox_template="box" frame_image="frame" stretch="fill"/>)");
    EXPECT_EQ(box->GetId(), misc::CInternedString("b"));
    // The struct lists left, right, top, bottom, while the template is written left, top, right,
    // bottom; hence 4, 6, 5, 7.
    EXPECT_EQ(box->GetInsets(), (gui::WidgetInsets{4, 6, 5, 7}));
    EXPECT_EQ(box->GetSize(), FloatVector(60, 40)) << "no size: the frame's";
    EXPECT_EQ(box->GetFrame().GetRect(), FloatRect(0, 0, 60, 40));
    EXPECT_TRUE(box->GetFrame().GetFlags() & graphics::CImage::kNineSlice);
    EXPECT_EQ(box->GetStretchMode(), CImageBoxWidget::kStretchFill);

    struct Case {
        const char* stretch;
        int mode;
    };
    // Names are matched with their case: "Fill" is not "fill", so it falls back to 1, the same
    // mode as "fit" and as an empty name.
    for (const Case& c :
         {Case{"no", 0}, Case{"fit", 1}, Case{"width", 2}, Case{"height", 3}, Case{"Fill", 1}, Case{"", 1}}) {
        SCOPED_TRACE(c.stretch);
        EXPECT_EQ(Load(std::string(R"(<image_box_widget stretch=")") + c.stretch + "\"/>")->GetStretchMode(), c.mode);
    }
    // A number outside the modes is ignored and the earlier mode stays, unlike an unknown name on
    // loading, which falls back to fit.
    box->SetStretchMode(5);
    EXPECT_EQ(box->GetStretchMode(), CImageBoxWidget::kStretchFill) << "5 is not a mode";
    box->SetSize(100, 50);
    EXPECT_EQ(box->GetFrame().GetRect(), FloatRect(0, 0, 100, 50));
}

TEST_F(ImageBoxTest, SwallowsMovesPressesAndWheelsAndReportsPresses)
{
    std::vector<std::string> log;
    // The parent of the box, which keeps the name and sender of each event that reaches it.
    struct Receiver : gui::CWidget {
        Receiver() : CWidget("receiver", 0, 0) {}
        void OnEvent(const char* name, gui::CBaseWidget* sender) override
        {
            events.push_back(name);
            senders.push_back(sender);
        }
        std::vector<std::string> events;
        std::vector<gui::CBaseWidget*> senders;
    };
    boost::intrusive_ptr<Receiver> receiver(new Receiver);
    receiver->SetSize(300, 300);
    boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget("frame", "box", 0, 0));
    receiver->AddChild(box);
    const auto content =
        test::Probe("content", 0, gui::CBaseWidget::kMouseDown | gui::CBaseWidget::kMouseMove, &log, 10, 10);
    // The content would log and take any input offered to it, so an empty log proves that the box
    // never passes input on.
    content->takes = true;
    box->SetContent(content.get());
    // No template, so no insets: (60 - 10) / 2 = 25 and (40 - 10) / 2 = 15.
    EXPECT_EQ(content->GetPosition(), FloatVector(25, 15)) << "centred";

    // The point lies over the content, which spans 25 to 35 across and 15 to 25 down, so this is
    // where input could leak through to it.
    EXPECT_TRUE(receiver->OnMouseMove({30, 20}, 0, false));
    EXPECT_TRUE(receiver->OnMouseWheel({30, 20}, 120, 0, false));
    EXPECT_TRUE(receiver->OnMouseDown({30, 20}, 0, 0, false));
    EXPECT_TRUE(log.empty()) << "the content never gets input";
    // Three inputs were taken but only the press is reported; the move and the wheel are swallowed
    // silently.
    EXPECT_EQ(receiver->events, std::vector<std::string>{"on_mouse_down"});
    EXPECT_EQ(receiver->senders, std::vector<gui::CBaseWidget*>{box.get()});
    // Inside the 300 by 300 parent but beyond the 60 by 40 box, so nothing takes the press.
    EXPECT_FALSE(receiver->OnMouseDown({100, 100}, 0, 0, false)) << "outside the box";
}

TEST_F(ImageBoxTest, ContentIsUpdatedAndDrawnClippedToTheInnerArea)
{
    Null()->ClearRecords();
    const auto box = Load(R"(<image_box_widget imagebox_template="box" frame_image="frame"/>)");
    std::vector<std::string> log;
    const auto content = test::Probe("content", 0, 0, &log, 200, 200);
    // Paints far outside its own bounds on purpose, so the edges measured below come from the
    // box's clipping and not from the painter's size.
    struct Painter : gui::CWidget {
        Painter() : CWidget("painter", 0, 0) {}
        void Draw(graphics::CRenderer& r) override
        {
            r.FillQuad(misc::FloatQuad(-100, -100, 400, 400), misc::Color(255, 0, 0));
        }
    };
    boost::intrusive_ptr<Painter> painter(new Painter);
    painter->SetSize(200, 200);
    box->SetContent(painter.get());
    // Replaces the painter at once; the box holds one content, and UpdateTree() has to reach the
    // current one exactly once.
    box->SetContent(content.get());
    box->UpdateTree();
    EXPECT_EQ(content->updates, 1);

    box->SetContent(painter.get());
    box->Render(*renderer);
    // Starts from reversed extremes, so the checks fail if no untextured batch was drawn at all.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& batch : Drawn()) {
        if (batch.texture) continue; // the frame
        for (const auto& v : batch.vertices) {
            minX = std::min(minX, v.X), maxX = std::max(maxX, v.X);
            minY = std::min(minY, v.Y), maxY = std::max(maxY, v.Y);
        }
    }
    // The inner area is the 60 by 40 box less its insets: 4 to 60 - 6 = 54 across and 5 to 40 - 7
    // = 33 down.
    EXPECT_NEAR(minX, 4, 1);
    EXPECT_NEAR(maxX, 54, 1);
    EXPECT_NEAR(minY, 5, 1);
    EXPECT_NEAR(maxY, 33, 1);
}

} // namespace
