// Text layout: line breaking, alignment, justification, vertical placement,
// measuring and hit tests, with a font built in memory (no renderer needed).
#include "tests/graphics/device_fixture.h"
#include "tests/graphics/text_fixture.h"

#include "core/text/Utf.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::misc::IntRect;
using vx::misc::IntVector;
using vx::test::MemoryFont;

class TextLayoutTest : public ::testing::Test {
protected:
    vx::test::LogCapture log;
    MemoryFont letters{vx::test::LetterFontText()};
    CTextRender text;

    struct Line {
        std::u16string chars; // what the line consumed
        int width;
        bool operator==(const Line&) const = default;
        friend void PrintTo(const Line& l, std::ostream* os)
        {
            *os << '"' << vx::core::Utf16ToUtf8(l.chars) << "\" " << l.width;
        }
    };
    // The lines the breaker makes of a text in a box of that width.
    std::vector<Line> Break(const std::u16string& s, int width, std::uint32_t flags = kTextWrap)
    {
        CTextRender::LayoutState state;
        state.Font = &letters.font;
        state.Text = s.c_str();
        state.Length = static_cast<int>(s.size());
        state.Rect = IntRect(0, 0, width, 100);
        state.Flags = flags;
        std::vector<Line> lines;
        for (int pos = 0; pos < state.Length;) {
            int w = 0, consumed = 0, whitespace = 0;
            const int result = text.BreakLine(state, pos, state.Length, w, consumed, whitespace);
            if (consumed <= 0) break;
            lines.push_back({s.substr(pos, consumed), w});
            pos += consumed;
            if (result == 2) break;
        }
        return lines;
    }
    // Where a character lands, relative to the box.
    IntVector At(const std::u16string& s, int index, std::uint32_t flags, IntRect box = IntRect(0, 0, 300, 300),
                 const CFont* font = nullptr)
    {
        IntRect r;
        EXPECT_TRUE(text.GetCharRect(font ? font : &letters.font, s, box, flags, index, r))
            << vx::core::Utf16ToUtf8(s) << " " << index;
        return {r.X - box.X, r.Y - box.Y};
    }
};

TEST_F(TextLayoutTest, LinesBreakOnlyBeyondTheWidth)
{
    struct Case {
        const char16_t* text;
        int width;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {u"aaa bbb", 70, {{u"aaa bbb", 65}}},
        // Exactly as wide as the box: it fits.
        {u"aaa bbb", 65, {{u"aaa bbb", 65}}},
        {u"aaa bbb", 64, {{u"aaa ", 30}, {u"bbb", 30}}},
        // The space that overflows is the break: taken, not measured.
        {u"aaa bbb", 30, {{u"aaa ", 30}, {u"bbb", 30}}},
        {u"aa bb cc", 55, {{u"aa bb ", 45}, {u"cc", 20}}},
        // A word wider than the box breaks after the character that overflows.
        {u"abcdef", 25, {{u"abc", 30}, {u"def", 30}}},
        {u"ab", 10, {{u"ab", 20}}},
        // A first character wider than the box is a line of its own.
        {u"ab", 5, {{u"a", 10}, {u"b", 10}}},
        {u"ab\ncd", 100, {{u"ab\n", 20}, {u"cd", 20}}},
        {u"\n\n", 100, {{u"\n", 0}, {u"\n", 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Break(c.text, c.width), c.lines) << vx::core::Utf16ToUtf8(c.text) << " in " << c.width;
    // Without the wrap flag only line feeds break.
    EXPECT_EQ(Break(u"aaa bbb", 10, 0), (std::vector<Line>{{u"aaa bbb", 65}}));

    // The walk places the characters on those lines.
    EXPECT_EQ(At(u"aaa bbb", 4, kTextWrap, IntRect(0, 0, 65, 100)), IntVector(35, 0));
    EXPECT_EQ(At(u"aaa bbb", 4, kTextWrap, IntRect(0, 0, 64, 100)), IntVector(0, 22));
    EXPECT_EQ(At(u"abcdef", 3, kTextWrap, IntRect(0, 0, 25, 100)), IntVector(0, 22));
}

TEST_F(TextLayoutTest, AlignmentAndJustification)
{
    const IntRect box(0, 0, 80, 300);
    // "aa bb cc" (70 wide, three whitespace with the break) is stretched to 80;
    // the last line is not.
    const std::u16string para = u"aa bb cc dd";
    const std::uint32_t justify = kTextWrap | kTextJustify;
    EXPECT_EQ(At(para, 3, justify, box), IntVector(30, 0));
    EXPECT_EQ(At(para, 6, justify, box), IntVector(60, 0));
    EXPECT_EQ(At(para, 10, justify, box), IntVector(10, 22));
    EXPECT_EQ(At(para, 3, kTextWrap, box), IntVector(25, 0));

    // Two whitespace or fewer: not stretched; wider than the box: a gap of 0.
    EXPECT_EQ(At(u"aa bb", 3, kTextJustify, box), IntVector(25, 0));
    EXPECT_EQ(At(u"aa bb cc", 6, kTextJustify, IntRect(0, 0, 50, 300)), IntVector(50, 0));

    struct Case {
        std::uint32_t flags;
        int width;
        int x;
    };
    const Case cases[] = {
        {kTextAlignCenter, 100, 35}, {kTextAlignRight, 100, 70}, {kTextAlignLeft, 100, 0}, {0, 100, 0},
        {kTextAlignCenter, 20, 0},   {kTextAlignRight, 20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(u"abc", 0, c.flags, IntRect(7, 9, c.width, 50)).X, c.x) << c.flags << " " << c.width;
}

TEST_F(TextLayoutTest, VerticalPlacementCountsATrailingLineFeedAsALine)
{
    struct Case {
        const char16_t* text;
        std::uint32_t flags;
        int height;
        int y;
    };
    const Case cases[] = {
        {u"abc\n", kTextAlignMiddle, 100, 28}, // two lines of 22: (100 - 44) / 2
        {u"abc", kTextAlignMiddle, 100, 39},   {u"abc\n", kTextAlignBottom, 100, 56},
        {u"abc", kTextAlignBottom, 100, 78},   {u"abc\n", kTextAlignMiddle, 10, 0}, // taller than the box: from the top
        {u"abc", kTextAlignTop, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.text, 0, c.flags, IntRect(5, 5, 300, c.height)).Y, c.y) << vx::core::Utf16ToUtf8(c.text);
}

TEST_F(TextLayoutTest, MeasureGivesWidestLineAndLastBottomWhateverTheWrapping)
{
    const std::u16string s = u"ab\ncde";
    struct Case {
        std::uint32_t flags;
        int width;
    };
    const Case cases[] = {
        {0, 300},
        {kTextWrap, 5},
        {kTextWrapMode4, 5},
        {kTextWrapMode2, 5},
        // Measuring clears alignment, even alignment that would be refused.
        {kTextAlignCenter | kTextAlignRight | kTextAlignMiddle, 300},
        {kTextJustify | kTextAlignBottom | kTextUnderline, 300},
    };
    for (const Case& c : cases) {
        IntVector size(-1, -1);
        ASSERT_TRUE(text.MeasureText(&letters.font, s, IntRect(0, 0, c.width, 500), c.flags, size)) << c.flags;
        EXPECT_EQ(size, IntVector(30, 22 + 24)) << c.flags;
    }
    IntVector size(-1, -1);
    EXPECT_TRUE(text.MeasureText(&letters.font, u"", IntRect(0, 0, 300, 300), 0, size));
    EXPECT_EQ(size, IntVector(0, 0));
    // A count past the terminator stops at it.
    EXPECT_TRUE(text.MeasureText(&letters.font, u"ab", IntRect(0, 0, 300, 300), 0, 50, size));
    EXPECT_EQ(size, IntVector(20, 24));
    EXPECT_TRUE(text.MeasureText(&letters.font, u"abcd", IntRect(0, 0, 300, 300), 0, 3, size));
    EXPECT_EQ(size, IntVector(30, 24));
}

TEST_F(TextLayoutTest, KerningMovesTheSecondCharacter)
{
    MemoryFont av(vx::test::KerningFontText(), "av");
    IntVector size;
    ASSERT_TRUE(text.MeasureText(&av.font, u"AV", IntRect(0, 0, 300, 300), 0, size));
    EXPECT_EQ(size, IntVector(22, 16)); // 10 + 1, then 12 + 1 - 2
    EXPECT_EQ(At(u"AV", 1, 0, IntRect(0, 0, 300, 300), &av.font).X, 9);
    // A space between them breaks the pair: 11 + 5 + 13.
    ASSERT_TRUE(text.MeasureText(&av.font, u"A V", IntRect(0, 0, 300, 300), 0, size));
    EXPECT_EQ(size.X, 29);
    EXPECT_EQ(size.X, av.font.GetTextWidth(u"A V"));
    EXPECT_EQ(At(u"A V", 2, 0, IntRect(0, 0, 300, 300), &av.font).X, 16);
}

TEST_F(TextLayoutTest, CharRect)
{
    const IntRect box(100, 200, 300, 300);
    IntRect r(1, 1, 1, 1);
    EXPECT_TRUE(text.GetCharRect(&letters.font, u"", box, 0, 0, r));
    EXPECT_EQ(r, IntRect(100, 200, 0, 0));

    struct Case {
        const char16_t* text;
        int index;
        bool found;
        IntRect rect;
    };
    const Case cases[] = {
        {u"abc", 1, true, {110, 200, 10, 20}}, // advance wide, pixel height tall
        {u"abc", 3, false, {}},
        {u"ab\ncd", 2, true, {120, 200, 0, 20}}, // the line feed, at the end of its line
        {u"ab\ncd", 3, true, {100, 222, 10, 20}},
        {u"a\u4E00b", 1, true, {110, 200, 10, 20}}, // no glyph: the next character's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text.GetCharRect(&letters.font, c.text, box, 0, c.index, r), c.found) << c.index;
        if (c.found) {
            EXPECT_EQ(r, c.rect) << vx::core::Utf16ToUtf8(c.text) << " " << c.index;
        }
    }
}

TEST_F(TextLayoutTest, HitTests)
{
    // "ab" on the row 0..24, the line feed at x 20, "cd" on the row 22..46.
    const std::u16string s = u"ab\ncd";
    struct Case {
        int x, y;
        bool exact;
        int index;
        bool left, upper;
    };
    const Case cases[] = {
        {15, 5, true, 1, false, true},      {12, 20, true, 1, true, false},
        {10, 0, true, 0, false, true}, // edges belong to the box; the first box wins
        {50, 5, true, -1, false, false},    {3, 30, true, 3, true, true},
        {50, 5, false, 2, false, true},     // nearest on the row: the line feed
        {-20, 30, false, 3, true, true},    // left of the second line
        {50, 100, false, -1, false, false}, // below every row
        {15, 5, false, 1, false, true},     // inside a box stops at once
    };
    for (const Case& c : cases) {
        int index = 99;
        bool left = true, upper = true;
        ASSERT_TRUE(text.HitTest(&letters.font, s, IntRect(40, 60, 300, 300), 0, IntVector(c.x, c.y), c.exact, index,
                                 left, upper));
        EXPECT_EQ(index, c.index) << c.x << "," << c.y << " exact " << c.exact;
        if (c.index >= 0) {
            EXPECT_EQ(left, c.left) << c.x << "," << c.y;
            EXPECT_EQ(upper, c.upper) << c.x << "," << c.y;
        }
    }
}

TEST_F(TextLayoutTest, RefusedArguments)
{
    struct Case {
        std::uint32_t flags;
        const char* line;
    };
    const Case cases[] = {
        {kTextAlignCenter | kTextAlignRight, "Invalid horizontal text alignment"},
        {kTextAlignLeft | kTextJustify, "Invalid horizontal text alignment"},
        {kTextAlignTop | kTextAlignBottom, "Invalid vertical text alignment"},
        {kTextWrap | kTextWrapMode4, "Invalid text wrapping flags"},
        {kTextWrap | kTextWrapMode2, "Invalid text wrapping flags"},
    };
    for (const Case& c : cases) {
        const int before = log.Count(c.line);
        IntRect r;
        EXPECT_FALSE(text.GetCharRect(&letters.font, u"abc", IntRect(0, 0, 100, 100), c.flags, 0, r)) << c.flags;
        int index = 0;
        bool left = false, upper = false;
        EXPECT_FALSE(text.HitTest(&letters.font, u"abc", IntRect(0, 0, 100, 100), c.flags, IntVector(1, 1), false,
                                  index, left, upper));
        EXPECT_EQ(index, -1);
        EXPECT_EQ(log.Count(c.line), before + 2) << c.line;
    }

    IntVector size(5, 5);
    EXPECT_FALSE(text.MeasureText(&letters.font, static_cast<const char16_t*>(nullptr), IntRect(), 0, 0, size));
    EXPECT_EQ(size, IntVector(0, 0));
    EXPECT_EQ(log.Count("CTextRender::RenderText - invalid string pointer"), 1);

    // A missing font is refused by every operation, logged once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(text.MeasureText(nullptr, u"abc", IntRect(0, 0, 100, 100), 0, size));
        IntRect r;
        EXPECT_FALSE(text.GetCharRect(nullptr, u"abc", IntRect(0, 0, 100, 100), 0, 0, r));
    }
    EXPECT_EQ(log.Count("CTextRender::RenderText - no font"), 1);

    // A font without glyphs lays out nothing and never fails.
    const CFont empty;
    EXPECT_TRUE(text.MeasureText(&empty, u"abc\ndef", IntRect(0, 0, 100, 100), 0, size));
    EXPECT_EQ(size, IntVector(0, 0));
}

} // namespace
