// The credits: sections read from "properties/credits.xml" (absent and bad
// ids read as 0), the pause, the scroll and the wrap once the block's bottom
// has passed the top of the area, and the texts as the renderer is asked to
// draw them.
#include "game/app/CreditsWindow.h"
#include "game/app/DialogParts.h"
#include "graphics/RenderState.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "tests/game/app/frontend_fixture.h"

#include <algorithm>
#include <cmath>

namespace game::test {
namespace {

// 10 sections of 4 lines each: 50 rows.
std::string FiftyRows()
{
    // Ten titles and ten times four lines make the 50 rows. Ids 900 and 901 are the strings
    // "Story" and "Ada" that the fixture writes, so no row falls back to string 0.
    std::string xml = "<?xml version=\"1.0\"?>\n<credits>";
    for (int s = 0; s < 10; ++s) {
        xml += "<section id=\"900\">";
        for (int l = 0; l < 4; ++l) xml += "<line val=\"901\"/>";
        xml += "</section>";
    }
    return xml + "</credits>\n";
}

class CreditsTest : public FrontEndTest {
public:
    using Credits = boost::intrusive_ptr<CCreditsWindow>;
    // The file is written before the window is built, because the tests read the sections right
    // after construction. An empty string writes nothing, which leaves the program folder without
    // a credits file.
    Credits Make(const std::string& file)
    {
        if (!file.empty()) env.WriteFile("properties/credits.xml", file);
        return Credits(new CCreditsWindow);
    }
    // Runs frames of 100 ms until the offset has moved by `seconds` of scrolling.
    void Run(const Credits& credits, int frames)
    {
        // The count is of frames, ten to a second, whether or not the offset moves. The clock is
        // stepped before the tree is updated, so that each update sees its own 100 ms.
        for (int i = 0; i < frames; ++i) {
            env.Step(100);
            credits->UpdateTree();
        }
    }
};

TEST_F(CreditsTest, SectionsTakeTheirStringsAndAbsentOrBadIdsReadAsZero)
{
    // The element names differ on purpose from those in FiftyRows: depth alone decides, children
    // of the root being sections and their children lines. Only "id" and "val" are read from them
    // here.
    const Credits credits =
        Make("<?xml version=\"1.0\"?>\n<credits><a id=\"900\"><b val=\"901\"/><c/><d val=\"x1\"/></a>"
             "<e/><f id=\"99999999999\"><g val=\"902\"/></f></credits>\n");
    const std::vector<CCreditsWindow::Section>& sections = credits->GetSections();
    ASSERT_EQ(sections.size(), 3u);
    const std::u16string zero = StringText(0);
    EXPECT_EQ(sections[0].title, u"Story");
    // The element without a "val" and the one with "x1" each keep a row of their own, filled with
    // string 0, instead of being dropped.
    EXPECT_EQ(sections[0].lines, (std::vector<std::u16string>{u"Ada", zero, zero}));
    EXPECT_EQ(sections[1].title, zero) << "absent id";
    EXPECT_TRUE(sections[1].lines.empty());
    EXPECT_EQ(sections[2].title, zero) << "too large for an integer";
    EXPECT_EQ(sections[2].lines, std::vector<std::u16string>{u"Bo"});
    // Three titles and 3 + 0 + 1 lines make 7.
    EXPECT_EQ(credits->GetLineCount(), 7) << "a section without lines still takes its row";
    auto* hat = dynamic_cast<vx::gui::CLabelWidget*>(credits->FindChild(vx::misc::CInternedString("hat"), true).get());
    ASSERT_NE(hat, nullptr);
    // The declaration of "hat" gives no text, so this one, string 348, is put there by the window
    // itself.
    EXPECT_EQ(hat->GetText().Expanded(), u"Credits");
    // The window is centred on a 1920 by 1080 screen: (535, 260) for its 850 by 560.
    EXPECT_EQ(credits->GetPosition(), vx::misc::FloatVector((1920.0f - 850.0f) / 2.0f, (1080.0f - 560.0f) / 2.0f));
    EXPECT_NE(credits->GetFont(), nullptr);
}

TEST_F(CreditsTest, AMissingFileShowsOnlyTheFrameAndOkStillCloses)
{
    const Credits credits = Make("");
    EXPECT_TRUE(credits->GetSections().empty());
    EXPECT_EQ(credits->GetLineCount(), 0);
    auto* ok = credits->FindChild(vx::misc::CInternedString("ok"), true).get();
    ASSERT_NE(ok, nullptr);
    // The press is delivered by hand with the button as its sender. Closing shows as the removed
    // flag, as no parent window is there to drop the dialog.
    credits->OnEvent("pressed", ok);
    EXPECT_TRUE(credits->GetFlags() & vx::gui::CBaseWidget::kRemoved);
}

TEST_F(CreditsTest, FiftyRowsPauseScrollAndWrapOnceTheirBottomPassesTheTop)
{
    const Credits credits = Make(FiftyRows());
    ASSERT_EQ(credits->GetLineCount(), 50);
    // 120 is the offset the block starts from, and 37.5 is the height of a row on screen: 25 units
    // scaled by 1.5. At the wrap the 50 rows, 1875 high, end exactly at the top.
    EXPECT_FLOAT_EQ(credits->GetWrapY(), 120.0f - 37.5f * 50.0f);
    EXPECT_FLOAT_EQ(credits->GetWrapY(), -1755.0f);

    // 49 frames are 4.9 seconds, the last moment that is surely within the pause.
    Run(credits, 49);
    EXPECT_FLOAT_EQ(credits->GetOffset().Y, 120.0f) << "still for five seconds";
    Run(credits, 1); // the time reaches 5 (by float sums, just over or just under)
    // The start is read after the uncertain frame. Whichever side of 5 the sum fell on, the ten
    // frames that follow each scroll by 2.5.
    const float start = credits->GetOffset().Y;
    Run(credits, 10);
    EXPECT_NEAR(start - credits->GetOffset().Y, 25.0f, 0.01f) << "25 units a second";

    // Down to just above the wrap: the last rows are still on screen there.
    // The old test (-25 per row - 350 = -1600) would have wrapped here.
    float last = credits->GetOffset().Y;
    // Counts frames over both loops so that a block that never wraps fails the test instead of
    // hanging it. The way from 120 to -1755 takes about 750 frames at 2.5 each, well under the
    // limit.
    int frames = 0;
    while (credits->GetOffset().Y > -1700.0f) {
        last = credits->GetOffset().Y;
        Run(credits, 1);
        ++frames;
        ASSERT_LT(frames, 1000);
        ASSERT_LT(credits->GetOffset().Y, last) << "no wrap before the block's bottom passes the top";
    }
    // Then on to the wrap.
    while (credits->GetOffset().Y <= last) {
        // Keeps the offset from before each frame. The loop ends on the first frame that moves the
        // block up the scale again, and `last` is then the lowest offset reached.
        last = credits->GetOffset().Y;
        Run(credits, 1);
        ASSERT_LT(++frames, 1000);
    }
    // The wrap comes in the frame that would reach or pass -1755, so the last offset seen lies
    // less than one step of 2.5 above it. The 0.01 allows for the error of some 750 float sums.
    EXPECT_LT(last, -1755.0f + 2.5f + 0.01f);
    EXPECT_GE(last, -1755.0f - 0.01f);
    EXPECT_FLOAT_EQ(credits->GetOffset().Y, 495.0f);
    // The time goes back to the end of the pause, not to 0, which is why the next frame scrolls at
    // once.
    EXPECT_FLOAT_EQ(credits->GetTime(), 5.0f);
    Run(credits, 1);
    EXPECT_NEAR(credits->GetOffset().Y, 495.0f - 2.5f, 0.01f) << "no new pause";
}

// Notes every text the renderer is asked to draw, with the state it is drawn in.
class TextRecorder final : public vx::graphics::ITextRenderer {
public:
    // Holds copies, since the text pointer and the render state are only sure to be good during
    // the call, while the test looks at them after the whole window is drawn.
    struct Call {
        std::u16string text;
        vx::misc::IntRect rect;
        std::uint32_t flags;
        vx::misc::Color color;
        vx::misc::FloatMatrix transform;
        float clipLeft, clipTop, clipRight, clipBottom;
    };
    std::vector<Call> calls;
    bool RenderText(vx::graphics::CRenderer&, vx::graphics::CRenderState& state, const vx::graphics::CFont*,
                    const char16_t* text, const vx::misc::IntRect& rect, std::uint32_t flags, int,
                    const vx::misc::Color& textColor, const vx::misc::Color&, const vx::misc::Color&,
                    const vx::misc::Color&, int, int) override
    {
        // The clip bounds start inside out, so the first point replaces all four. With no clip
        // polygon they stay that way and give a negative width, which the size checks reject.
        Call call{text, rect, flags, textColor, state.GetTransform(), 1e9f, 1e9f, -1e9f, -1e9f};
        if (const vx::graphics::CPolygon* clip = state.GetClipPolygon())
            for (int i = 0; i < clip->Count(); ++i) {
                call.clipLeft = std::min(call.clipLeft, clip->Points[i].X);
                call.clipTop = std::min(call.clipTop, clip->Points[i].Y);
                call.clipRight = std::max(call.clipRight, clip->Points[i].X);
                call.clipBottom = std::max(call.clipBottom, clip->Points[i].Y);
            }
        calls.push_back(call);
        return true;
    }
};

TEST_F(CreditsTest, TheRowsAreDrawnScaledInTheClipWithTheirColours)
{
    const Credits credits =
        Make("<?xml version=\"1.0\"?>\n<credits><a id=\"900\"><b val=\"901\"/><b val=\"902\"/></a><a id=\"900\"/>"
             "</credits>\n");
    TextRecorder recorder;
    env.Renderer().SetTextRender(&recorder);
    env.BeginFrame();
    credits->Render(env.Renderer());
    // The recorder is a local that the renderer knows by pointer, so it is taken out before the
    // first ASSERT can leave the test.
    env.Renderer().SetTextRender(nullptr);

    std::vector<TextRecorder::Call> rows;
    // The scale of 1.5 tells the credits' rows from the window's other texts, such as the hat. It
    // is exact in binary, so comparing with == is sound.
    for (const TextRecorder::Call& c : recorder.calls)
        if (c.transform.m00 == 1.5f) rows.push_back(c);
    ASSERT_EQ(rows.size(), 4u);
    const vx::misc::FloatVector at = credits->GetPosition();
    const vx::misc::Color title(255, 255, 200, 100), line(255, 255, 225, 255);
    // The second section has no lines, so its title follows the first section's last line
    // directly.
    const vx::misc::Color colours[] = {title, line, line, title};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TextRecorder::Call& c = rows[i];
        // The rectangle is in units before scaling: row 3 starts at 75 here and at 112.5 below the
        // block's top on screen.
        EXPECT_EQ(c.rect, vx::misc::IntRect(0, static_cast<int>(25 * i), 450, 25));
        EXPECT_EQ(c.flags, vx::graphics::CRenderer::kTextCenter);
        EXPECT_EQ(c.color, colours[i]);
        EXPECT_FLOAT_EQ(c.transform.m00, 1.5f);
        EXPECT_FLOAT_EQ(c.transform.m11, 1.5f);
        EXPECT_FLOAT_EQ(c.transform.m20, at.X + 100.0f);
        // No frame has been run, so the block is still at its starting offset of 120, which is
        // also the top of the clip.
        EXPECT_FLOAT_EQ(c.transform.m21, at.Y + 120.0f);
        EXPECT_NEAR(c.clipLeft, at.X + 100.0f, 0.01f);
        EXPECT_NEAR(c.clipTop, at.Y + 120.0f, 0.01f);
        EXPECT_NEAR(c.clipRight - c.clipLeft, 650.0f, 0.01f);
        EXPECT_NEAR(c.clipBottom - c.clipTop, 305.0f, 0.01f);
    }
}

// The frame behind the rows is the window template's background, as the
// other dialogs of the menu have theirs, at the window's size.
TEST_F(CreditsTest, ItsWindowTemplatesBackgroundFramesIt)
{
    auto dialogs = DialogDeclarations();
    dialogs["credits"] = Window("credits", 848, 560,
                                "<label_widget id=\"hat\" label_template=\"plain\" abs_pos=\"true\" x=\"100\" "
                                "y=\"40\" width=\"650\" height=\"60\"/>" +
                                    Button("ok", 350, 470),
                                " window_template=\"framed\"");
    // WriteGui writes guitemplates.xml as well, so the templates with "framed" must be written
    // after it or they would be lost. Both files must be there before the window is made.
    WriteGui(dialogs);
    env.WriteFile("properties/guitemplates.xml",
                  "<?xml version=\"1.0\"?>\n<GUITemplates><label_template id=\"plain\" font=\"text\"/>"
                  "<button_template id=\"labelled\" label_template=\"plain\"/>"
                  "<window_template id=\"framed\" background=\"item_lantern\"/></GUITemplates>\n");
    const Credits credits = Make(FiftyRows());
    const vx::gui::CImageWidget* frame = nullptr;
    for (const auto& child : credits->GetChildren())
        if (const auto* image = dynamic_cast<const vx::gui::CImageWidget*>(child.get())) frame = image;
    ASSERT_NE(frame, nullptr) << "no frame behind the rows";
    EXPECT_NE(frame->GetImage().GetTexture(), nullptr);
    // The width is 848 and not the usual 850, which shows that the frame follows the declared
    // size.
    EXPECT_EQ(frame->GetSize(), vx::misc::FloatVector(848.0f, 560.0f));
    EXPECT_EQ(credits->GetPosition(), vx::misc::FloatVector((1920.0f - 848.0f) / 2.0f, (1080.0f - 560.0f) / 2.0f));
    EXPECT_NE(credits->FindChild(vx::misc::CInternedString("hat"), true), nullptr);
}

TEST_F(CreditsTest, WithoutItsOkTheWindowClosesAsItIsShown)
{
    auto dialogs = DialogDeclarations();
    // An empty body leaves out both widgets. The window must still be built, with one log line for
    // each.
    dialogs["credits"] = Window("credits", 850, 560, "");
    WriteGui(dialogs);
    const Credits credits = Make(FiftyRows());
    EXPECT_EQ(env.CountLog("window \"credits\" has no widget \"hat\": left out"), 1);
    EXPECT_EQ(env.CountLog("window \"credits\" has no widget \"ok\": left out"), 1);
    credits->OnShow();
    EXPECT_TRUE(credits->GetFlags() & vx::gui::CBaseWidget::kRemoved);
}

} // namespace
} // namespace game::test
