#pragma once
// Lays a wide string out in a rectangle with a bitmap font and walks the
// result line by line and character by character, handing every step to a
// list of walk modules. The same walk draws text (line backgrounds, a
// selection, underline, strike-through), finds a character's rectangle, finds
// the character under a point and measures text.
//
// One layout state and one instance of every module are reused by every call;
// the glyph list grows to the longest text drawn and is cleared, not freed.
// Main thread only.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "graphics/text/TextLayout.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vx::graphics {

class CRenderState;

// The whitespace class the layout breaks and justifies at: the C library's
// wide whitespace characters (ASCII controls 9 to 13, the space, and the
// Unicode separators that allow a break; no-break spaces are not among them).
bool IsTextWhitespace(char16_t c);

class CTextRender final : public ITextRenderer {
public:
    static constexpr int kMaxModules = 8;

    // The state of one walk.
    struct LayoutState {
        const CFont* Font = nullptr;
        const char16_t* Text = nullptr;
        int Length = 0; // UTF-16 units
        misc::IntRect Rect;
        std::uint32_t Flags = 0;
        const misc::Color* TextColor = nullptr;
        const misc::Color* BackColor = nullptr;
        const misc::Color* SelectedColor = nullptr;
        const misc::Color* SelectionBackColor = nullptr;
        int SelectionFirst = -1; // inclusive; -1 for none
        int SelectionLast = -1;
        float CellHeight = 0.0f; // pixel height plus top and bottom padding
        // Characters the walk met that the font has no glyph for, and the first.
        int MissingGlyphs = 0;
        char16_t FirstMissing = 0;

        bool IsSelected(int index) const { return index >= SelectionFirst && index <= SelectionLast && index >= 0; }
    };

    // What a module receives per character; x and y relative to the
    // rectangle's top-left.
    struct GlyphInfo {
        char16_t Code = 0;
        int Index = 0;
        int X = 0;
        int Y = 0;
        const FontGlyph* Glyph = nullptr;
    };

    // Each step answers true to go on, false to stop the walk.
    class WalkModule {
    public:
        virtual bool Begin(LayoutState& state);
        virtual bool BeginLine(LayoutState& state, int line, int y);
        virtual bool LinePlaced(LayoutState& state, int line, int y, int x, int width);
        virtual bool Glyph(LayoutState& state, const GlyphInfo& glyph);
        virtual bool End(LayoutState& state);

    protected:
        ~WalkModule() = default;
    };

    // Glyphs are collected during the walk and drawn at its end, above the
    // backgrounds, the selection and the lines.
    class WalkModuleNormalRender final : public WalkModule {
    public:
        bool Begin(LayoutState& state) override;
        bool LinePlaced(LayoutState& state, int line, int y, int x, int width) override;
        bool Glyph(LayoutState& state, const GlyphInfo& glyph) override;
        bool End(LayoutState& state) override;

        CRenderer* Renderer = nullptr;
        CRenderState* RenderState = nullptr;
        CTexture* Texture = nullptr; // null when the font's texture cannot be drawn
        // Text and selected-text colour, each already modulated by the font's.
        misc::Color TextColor;
        misc::Color SelectedColor;
        struct GlyphQuad {
            misc::FloatRect Rect;
            UvRect Uv;
            bool Selected;
        };
        std::vector<GlyphQuad> Quads;
    };

    class WalkModuleSelectionRender final : public WalkModule {
    public:
        bool Begin(LayoutState& state) override;
        bool LinePlaced(LayoutState& state, int line, int y, int x, int width) override;
        bool Glyph(LayoutState& state, const GlyphInfo& glyph) override;
        bool End(LayoutState& state) override;

        CRenderer* Renderer = nullptr;
        bool Open = false;
        misc::FloatRect Run;

    private:
        void Close(LayoutState& state);
    };

    class WalkModuleCharPosCalculator final : public WalkModule {
    public:
        bool Glyph(LayoutState& state, const GlyphInfo& glyph) override;

        misc::IntRect* Output = nullptr;
        int Wanted = 0;
    };

    class WalkModuleHitTester final : public WalkModule {
    public:
        bool Glyph(LayoutState& state, const GlyphInfo& glyph) override;

        int BestDistance = 1000000;
        bool ExactOnly = false;
        bool* LeftHalf = nullptr;
        bool* UpperHalf = nullptr;
        int* Index = nullptr;
        misc::IntVector Point;
    };

    class WalkModuleTextSizeCalculator final : public WalkModule {
    public:
        bool LinePlaced(LayoutState& state, int line, int y, int x, int width) override;

        misc::IntVector* Output = nullptr;
    };

    class WalkModuleUnderlineRender final : public WalkModule {
    public:
        bool LinePlaced(LayoutState& state, int line, int y, int x, int width) override;

        CRenderer* Renderer = nullptr;
    };

    class WalkModuleStrikethroughRender final : public WalkModule {
    public:
        bool LinePlaced(LayoutState& state, int line, int y, int x, int width) override;

        CRenderer* Renderer = nullptr;
    };

    CTextRender() = default;
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // Draws the text. A colour counts as absent when its packed value is 0:
    // an absent background draws no line backgrounds, an absent selection
    // background no selection. False when the arguments are refused.
    bool RenderText(CRenderer& renderer, CRenderState& state, const CFont* font, const char16_t* text,
                    const misc::IntRect& rect, std::uint32_t flags, int length, const misc::Color& textColor,
                    const misc::Color& backColor, const misc::Color& selectedColor,
                    const misc::Color& selectionBackColor, int selectionFirst, int selectionLast) override;

    // The rectangle (position, advance, pixel height) of the character at
    // index. An empty text gives the rectangle's top-left with size 0; an
    // index at or beyond the length gives false.
    bool GetCharRect(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags,
                     int length, int index, misc::IntRect& out);
    bool GetCharRect(const CFont* font, std::u16string_view text, const misc::IntRect& rect, std::uint32_t flags,
                     int index, misc::IntRect& out);

    // The character under a point relative to the rectangle's top-left. Exact
    // only: a character whose box holds the point. Otherwise also the character
    // of the point's row whose centre is nearest. index is -1 when none; the
    // half flags tell which side of the character's centre the point lies on.
    bool HitTest(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags, int length,
                 const misc::IntVector& point, bool exactOnly, int& index, bool& leftHalf, bool& upperHalf);
    bool HitTest(const CFont* font, std::u16string_view text, const misc::IntRect& rect, std::uint32_t flags,
                 const misc::IntVector& point, bool exactOnly, int& index, bool& leftHalf, bool& upperHalf);

    // The widest line and the bottom of the last line; lines break at line
    // feeds only, whatever wrapping is asked for.
    bool MeasureText(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags,
                     int length, misc::IntVector& size);
    bool MeasureText(const CFont* font, std::u16string_view text, const misc::IntRect& rect, std::uint32_t flags,
                     misc::IntVector& size);

    // One line from start: its width, the characters it takes (a breaking
    // whitespace or line feed included) and its whitespace count. 1 when the
    // line ends at a line feed or a break, 2 at the end of the text.
    static int BreakLine(const LayoutState& state, int start, int end, int& width, int& consumed, int& whitespace);

    const LayoutState& GetState() const { return m_State; }

private:
    // The flags and length checked and normalised into the state; false
    // (logged) when they are refused.
    bool CheckArguments(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags,
                        int length);
    void Walk(bool glyphSteps);
    void ClearModules() { m_ModuleCount = 0; }
    void AddModule(WalkModule* module);
    void ReportMissingGlyphs();

    LayoutState m_State;
    WalkModuleNormalRender m_NormalRender;
    WalkModuleSelectionRender m_SelectionRender;
    WalkModuleCharPosCalculator m_CharPos;
    WalkModuleHitTester m_HitTester;
    WalkModuleTextSizeCalculator m_TextSize;
    WalkModuleUnderlineRender m_Underline;
    WalkModuleStrikethroughRender m_Strikethrough;
    WalkModule* m_Modules[kMaxModules] = {};
    int m_ModuleCount = 0;

    // Each bad input is logged once per text renderer, not once per frame.
    bool m_NoFontLogged = false;
    std::unordered_set<const void*> m_MissingGlyphFonts;  // by glyph block
    std::unordered_set<const void*> m_UndrawableTextures; // by texture, or block without one
};

} // namespace vx::graphics
