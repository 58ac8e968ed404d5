#pragma once
// Fonts built in memory from a description text, and the font most text tests
// use: letters a to z of advance 10 (glyphs 8 by 12 at x = 10 * k of a 256 by
// 128 texture, top offset 3), a space of 5, padding left 1, top 2, right 1,
// bottom 2, pixel height 20 (cell height 24), line gap 2 (lines 22 apart),
// baseline 12.
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"
#include "graphics/text/TextRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

class MemoryFont {
public:
    explicit MemoryFont(const std::string& body, const char* name = "text", int surfaceWidth = 256,
                        int surfaceHeight = 128)
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body + "\n";
        EXPECT_TRUE(graphics::BuildFontData(xml.data(), xml.size(), surfaceWidth, surfaceHeight, m_Block, name));
        std::string reason;
        const graphics::FontData* data = graphics::CheckFontData(m_Block.data(), m_Block.size(), &reason);
        EXPECT_NE(data, nullptr) << reason;
        font.SetData(data);
        font.SetName(name);
    }
    MemoryFont(const MemoryFont&) = delete;
    MemoryFont& operator=(const MemoryFont&) = delete;

    graphics::CFont font;

private:
    std::vector<unsigned char> m_Block;
};

inline std::string LetterFontText()
{
    std::string body = R"(<Font Version="2" Padding="1 2 1 2" PixHeight="24" Baseline="8" Space="5" LineGap="2">)";
    for (int k = 0; k < 26; ++k) {
        const char code[2] = {static_cast<char>('a' + k), 0};
        body += "<Char Code=\"" + std::string(code) + "\" Width=\"10\" TopOffset=\"3\" Rect=\"" +
                std::to_string(10 * k) + " 0 " + std::to_string(10 * k + 8) + " 12\"/>";
    }
    return body + "</Font>";
}

// The kerning example: A and V of advances 10 and 12, symbol gap 1, and V
// moving 2 to the left after A.
inline const char* KerningFontText()
{
    return R"(<Font SymbolGap="1" Space="4" Version="2" PixHeight="16">
        <Char Code="A" Width="10" Rect="0 0 9 14"/><Char Code="V" Width="12" Rect="10 0 21 14"/>
        <Pair Chars="AV" Value="-2"/>
      </Font>)";
}

} // namespace vx::test
