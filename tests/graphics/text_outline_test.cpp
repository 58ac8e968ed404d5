/*
 * Draws one outlined text through a CRenderer whose text renderer is replaced by a recorder, so
 * the test needs no glyphs. DrawTextAtOutlined reaches the recorder's RenderText once per copy,
 * and the stored boxes and colours are read back in call order, which is the drawing order.
 */
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"

#include <gtest/gtest.h>

#include <vector>

using vx::graphics::CRenderer;
using vx::misc::Color;
using vx::misc::IntRect;

namespace {

// The boxes and colours of the texts handed to the text renderer.
class BoxRecorder : public vx::graphics::ITextRenderer {
public:
    struct Text {
        IntRect box;
        Color color, back;
    };
    bool RenderText(CRenderer&, vx::graphics::CRenderState&, const vx::graphics::CFont*, const char16_t*,
                    const IntRect& r, std::uint32_t, int, const Color& tc, const Color& bg, const Color&, const Color&,
                    int, int) override
    {
        texts.push_back({r, tc, bg});
        return true;
    }
    std::vector<Text> texts;
};

} // namespace

TEST(TextOutline, EightOutlineCopiesThenTheText)
{
    CRenderer renderer;
    BoxRecorder recorder;
    renderer.SetTextRender(&recorder);
    vx::graphics::CFont font;
    const Color white(255, 255, 255), black(0, 0, 0);
    // The two -1 sizes reach the recorder as a box 1000 wide and 1000 high.
    ASSERT_TRUE(renderer.DrawTextAtOutlined(&font, u"id", 100, 200, -1, -1, white, black));
    ASSERT_EQ(recorder.texts.size(), 9u);
    std::vector<std::pair<int, int>> offsets;
    for (std::size_t i = 0; i < 8; ++i) {
        const BoxRecorder::Text& t = recorder.texts[i];
        EXPECT_EQ(t.color, black);
        EXPECT_EQ(t.back.ToArgb(), 0u);
        EXPECT_EQ(t.box.Width, 1000);
        // Stored relative to the text's corner: a box at (99, 199) becomes (-1, -1).
        offsets.push_back({t.box.X - 100, t.box.Y - 200});
    }
    EXPECT_EQ(offsets,
              (std::vector<std::pair<int, int>>{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(recorder.texts[8].box, IntRect(100, 200, 1000, 1000)); // the text itself comes last, on top
    EXPECT_EQ(recorder.texts[8].color, white);

    // Cleared so that the nine entries above can't be mistaken for drawing done by the two refused
    // calls.
    recorder.texts.clear();
    EXPECT_FALSE(renderer.DrawTextAtOutlined(nullptr, u"id", 0, 0, -1, -1, white, black));
    EXPECT_FALSE(renderer.DrawTextAtOutlined(&font, u"", 0, 0, -1, -1, white, black));
    EXPECT_TRUE(recorder.texts.empty());
}
