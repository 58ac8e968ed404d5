/*
 * Lays out UTF-16 text in a rectangle and feeds the result to small modules that draw it, measure
 * it, locate a character or find the one under a point. Each operation has CheckArguments fill
 * m_State, points its modules at their outputs, rebuilds the module list and calls Walk. Walk
 * breaks the text into lines and gives the modules Begin, then BeginLine, LinePlaced and the
 * glyphs of each line, and finally End. A module that returns false stops the walk. State and
 * modules are members reused between calls and point at the caller's arguments, so their contents
 * count during one operation only.
 */
#include "graphics/text/TextRender.h"

#include "core/log/Log.h"
#include "core/math/Quad.h"
#include "core/text/Utf.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace vx::graphics {

using misc::Color;
using misc::FloatQuad;
using misc::FloatRect;
using misc::FloatVector;
using misc::IntRect;
using misc::IntVector;

namespace {

constexpr const char* kChannel = "graphics";

// Every bit from left alignment to justification, the vertical ones included.
constexpr std::uint32_t kAlignmentBits = 0xFE0;

// The line-feed glyph of a font that has none.
const FontGlyph kEmptyGlyph{};

// Font metrics and symbol gaps come from files; positions are summed wide and
// narrowed only where a module sees them.
int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Only an all-zero colour counts as not given; zero alpha with some red, green or blue still
// counts as present.
bool Present(const Color* c) { return c && c->ToArgb() != 0; }

} // namespace

// The no-break spaces U+00A0, U+2007 and U+202F are left out on purpose of wrapping: a line does
// not break at them and justification does not widen them.
bool IsTextWhitespace(char16_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x205F || c == 0x3000;
}

// ---- Module base ----

bool CTextRender::WalkModule::Begin(LayoutState&) { return true; }
// The default steps return true, which keeps the walk going, so a module overrides just the steps
// it needs.
bool CTextRender::WalkModule::BeginLine(LayoutState&, int, int) { return true; }
bool CTextRender::WalkModule::LinePlaced(LayoutState&, int, int, int, int) { return true; }
bool CTextRender::WalkModule::Glyph(LayoutState&, const GlyphInfo&) { return true; }
bool CTextRender::WalkModule::End(LayoutState&) { return true; }

// ---- Glyphs ----

bool CTextRender::WalkModuleNormalRender::Begin(LayoutState& state)
{
    // The module is reused, so quads from an earlier walk must not be drawn again.
    Quads.clear();
    // The renderer modulates by its current colour; the font's colour is ours to add.
    TextColor = *state.TextColor * state.Font->GetColor();
    SelectedColor = *state.SelectedColor * state.Font->GetColor();
    return true;
}

// Fills the line's background at once, while the glyphs wait for End; a later line's background
// therefore cannot cover glyphs already drawn.
bool CTextRender::WalkModuleNormalRender::LinePlaced(LayoutState& state, int, int y, int x, int width)
{
    if (Present(state.BackColor)) {
        Renderer->FillQuad(FloatQuad(static_cast<float>(state.Rect.X) + static_cast<float>(x),
                                     static_cast<float>(state.Rect.Y) + static_cast<float>(y),
                                     static_cast<float>(width), state.CellHeight),
                           *state.BackColor);
    }
    return true;
}

bool CTextRender::WalkModuleNormalRender::Glyph(LayoutState& state, const GlyphInfo& info)
{
    const FontGlyph& g = *info.Glyph;
    // Spaces and the empty line-feed glyph have no picture, and a null texture means the font
    // cannot be drawn; the walk goes on in both cases.
    if (!Texture || g.Width() <= 0 || g.Height() <= 0) return true;
    // The quad starts left of the pen position by the font's left padding. The sums are done in
    // float, so extreme positions do not overflow an int.
    const float left = static_cast<float>(state.Rect.X) + static_cast<float>(info.X) -
                       static_cast<float>(state.Font->GetPadding().Left);
    const float top = static_cast<float>(state.Rect.Y) + static_cast<float>(info.Y) + static_cast<float>(g.TopOffset());
    GlyphQuad q;
    q.Rect = FloatRect(left, top, static_cast<float>(g.Width()), static_cast<float>(g.Height()));
    q.Uv.left = g.Left();
    q.Uv.top = g.Top();
    q.Uv.right = g.Right();
    q.Uv.bottom = g.Bottom();
    // Settled here because the stored quad does not keep the character's index.
    q.Selected = state.IsSelected(info.Index);
    Quads.push_back(q);
    return true;
}

// Draws all glyphs after the walk, on top of the backgrounds, selection and lines drawn so far.
// Clearing the vector keeps its memory for the next text.
bool CTextRender::WalkModuleNormalRender::End(LayoutState&)
{
    for (const GlyphQuad& q : Quads)
        Renderer->DrawTextureRect(Texture, q.Rect, q.Uv, q.Selected ? SelectedColor : TextColor);
    Quads.clear();
    return true;
}

// ---- Selection ----

void CTextRender::WalkModuleSelectionRender::Close(LayoutState& state)
{
    // A run is a stretch of selected glyphs on one line, drawn as a single rectangle when it ends.
    // Callers may close without checking, since nothing happens when no run is open.
    if (!Open) return;
    Open = false;
    Renderer->FillQuad(FloatQuad(Run), *state.SelectionBackColor);
}

bool CTextRender::WalkModuleSelectionRender::Begin(LayoutState&)
{
    Open = false;
    return true;
}

bool CTextRender::WalkModuleSelectionRender::LinePlaced(LayoutState& state, int, int, int, int)
{
    // A run does not cross lines: a selection over three lines gives three rectangles. Closing
    // here, before the new line's glyphs, keeps the old run on its own line.
    Close(state);
    return true;
}

bool CTextRender::WalkModuleSelectionRender::Glyph(LayoutState& state, const GlyphInfo& info)
{
    if (!state.IsSelected(info.Index)) {
        Close(state);
        return true;
    }
    const float left = static_cast<float>(state.Rect.X) + static_cast<float>(info.X);
    const float advance = static_cast<float>(info.Glyph->Advance());
    if (!Open) {
        Run = FloatRect(left, static_cast<float>(state.Rect.Y) + static_cast<float>(info.Y), advance, state.CellHeight);
        Open = true;
    } else {
        // Measured from the run's start to this glyph's right edge, so gaps, kerning and
        // justification between the glyphs are covered too. A run starting at 10 whose next glyph
        // sits at 20 with advance 6 becomes 16 wide.
        Run.Width = left + advance - Run.X;
    }
    return true;
}

bool CTextRender::WalkModuleSelectionRender::End(LayoutState& state)
{
    // The last run has no later line or unselected glyph to close it.
    Close(state);
    return true;
}

// ---- Character position and hit test ----

bool CTextRender::WalkModuleCharPosCalculator::Glyph(LayoutState& state, const GlyphInfo& info)
{
    *Output = IntRect(ClampInt(static_cast<long long>(state.Rect.X) + info.X),
                      ClampInt(static_cast<long long>(state.Rect.Y) + info.Y), info.Glyph->Advance(),
                      state.Font->GetPixelHeight());
    // The output is overwritten glyph by glyph until the wanted index is reached. If that
    // character has no glyph, the next one that has gives the answer, or the last one before it
    // when none follows. A negative index stops at the first glyph.
    return info.Index < Wanted;
}

// Point is compared with positions relative to the rectangle's corner, as Rect's own position is
// not added here. A glyph that contains the point ends the walk; otherwise the nearest one in the
// same rows is kept unless ExactOnly is set.
bool CTextRender::WalkModuleHitTester::Glyph(LayoutState& state, const GlyphInfo& info)
{
    const long long x = info.X;
    const long long advance = info.Glyph->Advance();
    const double y = info.Y;
    const double cell = state.CellHeight;
    const long long px = Point.X;
    const double py = Point.Y;
    // Both edges belong to the cell, so a point on the border of two lines goes to the first one
    // walked.
    const bool inRows = py >= y && py <= y + cell;
    const bool inside = inRows && px >= x && px <= x + advance;
    const auto answer = [&] {
        *LeftHalf = px < x + advance / 2;
        *UpperHalf = py < y + cell / 2.0;
        *Index = info.Index;
    };
    if (inside) {
        answer();
        // Stopping makes this final, even if a nearer miss was noted before.
        return false;
    }
    if (ExactOnly || !inRows) return true;
    // The distance is horizontal, to the glyph's middle: for a glyph at 20 with advance 10, a
    // point at 40 is 15 away. The strict comparison below keeps the earlier glyph on a tie.
    const long long distance = std::llabs(px - (x + advance / 2));
    if (distance < BestDistance) {
        answer();
        // Fits an int, as it is smaller than the previous best, which HitTest starts at 1000000.
        BestDistance = static_cast<int>(distance);
    }
    return true;
}

// ---- Size, underline, strike-through ----

bool CTextRender::WalkModuleTextSizeCalculator::LinePlaced(LayoutState& state, int, int y, int, int width)
{
    // X keeps the widest line and Y the lowest line bottom. With a pixel height of 20, a line gap
    // of 4 and padding of 1 above and below, two lines give 24 + 22 = 46.
    Output->X = std::max(Output->X, width);
    const double bottom = static_cast<double>(y) + static_cast<double>(state.CellHeight);
    Output->Y = std::max(Output->Y, ClampInt(static_cast<long long>(std::trunc(bottom))));
    return true;
}

bool CTextRender::WalkModuleUnderlineRender::LinePlaced(LayoutState& state, int, int y, int x, int width)
{
    const float left = static_cast<float>(state.Rect.X) + static_cast<float>(x);
    // Eight pixels below the baseline, summed wide before the conversion to float. The line takes
    // the caller's text colour without the font's colour mixed in.
    const float y0 = static_cast<float>(static_cast<long long>(state.Rect.Y) + y + state.Font->GetBaseline() + 8);
    Renderer->DrawLine(FloatVector(left, y0), FloatVector(left + static_cast<float>(width), y0), *state.TextColor);
    return true;
}

bool CTextRender::WalkModuleStrikethroughRender::LinePlaced(LayoutState& state, int, int y, int x, int width)
{
    const int baseline = state.Font->GetBaseline();
    const float left = static_cast<float>(state.Rect.X) + static_cast<float>(x);
    const float y0 = static_cast<float>(static_cast<long long>(state.Rect.Y) + y + baseline + baseline / 3);
    Renderer->DrawLine(FloatVector(left, y0), FloatVector(left + static_cast<float>(width) + 30.0f, y0),
                       *state.TextColor);
    return true;
}

// ---- Layout ----

bool CTextRender::CheckArguments(const CFont* font, const char16_t* text, const IntRect& rect, std::uint32_t flags,
                                 int length)
{
    auto& log = core::CLog::Instance();
    if (!text) {
        log.Write(kChannel, core::CLog::Error, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    if (!font) {
        // Logged once per renderer object, so text drawn every frame without a font does not flood
        // the log.
        if (!m_NoFontLogged) log.Write(kChannel, core::CLog::Error, "CTextRender::RenderText - no font");
        m_NoFontLogged = true;
        return false;
    }
    // Measuring drops the alignment before the checks, so conflicting alignment flags do not make
    // a measurement fail.
    if (flags & kTextMeasure) flags &= ~kAlignmentBits;
    const std::uint32_t horizontal = flags & kTextHorizontalMask;
    const std::uint32_t vertical = flags & kTextVerticalMask;
    // More than one bit set means two alignments at once; justification counts as a horizontal
    // one.
    if (std::popcount(horizontal) > 1) {
        log.Write(kChannel, core::CLog::Warning, "Invalid horizontal text alignment");
        return false;
    }
    if (std::popcount(vertical) > 1) {
        log.Write(kChannel, core::CLog::Warning, "Invalid vertical text alignment");
        return false;
    }
    if (!horizontal) flags |= kTextAlignLeft;
    if (!vertical) flags |= kTextAlignTop;
    // Tests the wrapping flags as the caller gave them. A measurement with kTextWrap alone passes
    // and loses the wrapping below; one that adds a caller mode is refused.
    if ((flags & kTextWrap) && (flags & (kTextWrapMode2 | kTextWrapMode4))) {
        log.Write(kChannel, core::CLog::Warning, "Invalid text wrapping flags");
        return false;
    }
    if (flags & kTextMeasure) flags = (flags & ~kTextWrap) | kTextWrapMode2;

    // A length never reaches past the terminator: a caller's count that is
    // too large must not read beyond the string.
    int n = 0;
    // Zero or a negative length means up to the terminator, so an explicit length of 0 does not
    // stand for empty text.
    if (length <= 0) {
        n = static_cast<int>(std::min<std::size_t>(core::Utf16Length(text), INT_MAX));
    } else {
        while (n < length && text[n]) ++n;
    }

    // Starts from a fresh state, so colours and selection of an earlier operation do not leak in;
    // RenderText sets its own afterwards.
    m_State = LayoutState{};
    m_State.Font = font;
    m_State.Text = text;
    m_State.Length = n;
    m_State.Rect = rect;
    m_State.Flags = flags;
    return true;
}

void CTextRender::AddModule(WalkModule* module)
{
    // Modules run in the order they are added, which decides what is drawn over what. One beyond
    // kMaxModules is silently left out.
    if (m_ModuleCount < kMaxModules) m_Modules[m_ModuleCount++] = module;
}

// Measures one line from start and returns 1 when it breaks before the end of the text, 2 when it
// reaches it. With a width of 45 and glyphs 10 wide, "ab cd" passes the limit at d and goes back
// to the space: consumed is 3 and width 20. Walk repeats the same sums when placing glyphs, so a
// change here has to be made there too.
int CTextRender::BreakLine(const LayoutState& state, int start, int end, int& width, int& consumed, int& whitespace)
{
    const CFont& font = *state.Font;
    const long long gap = font.GetSymbolGap();
    const bool wrap = (state.Flags & kTextWrap) != 0;
    const long long limit = state.Rect.Width;
    long long w = 0;
    char16_t previous = 0;
    whitespace = 0;
    // The last whitespace after the line's first character, and the width in
    // front of it: where a break goes back to, without measuring again.
    int lastSpace = -1;
    long long widthBeforeSpace = 0;
    for (int i = start; i < end; ++i) {
        const char16_t c = state.Text[i];
        if (c == u'\n') {
            consumed = i - start + 1;
            // The line's end counts as one whitespace, here and at the end of the text; Walk takes
            // that one off again when it justifies.
            ++whitespace;
            width = ClampInt(w);
            return 1;
        }
        const bool space = IsTextWhitespace(c);
        // Whitespace that opens the line is no break point, as going back to it would leave a line
        // of no width.
        if (space && i > start) {
            lastSpace = i;
            widthBeforeSpace = w;
        }
        if (const FontGlyph* g = font.FindGlyph(c)) {
            // The symbol gap follows each glyph, the last included. A character without a glyph
            // adds no width.
            w += font.GetKerning(g, previous) + g->Advance() + gap;
            if (space) ++whitespace;
            // Only text wider than the box breaks: a line exactly as wide fits.
            if (wrap && w > limit) {
                // A breaking whitespace is taken but not measured; any other
                // break character stays on the line (so a first character wider
                // than the box still makes a line of its own).
                if (lastSpace >= 0) {
                    consumed = lastSpace - start + 1;
                    width = ClampInt(widthBeforeSpace);
                } else {
                    consumed = i - start + 1;
                    width = space ? 0 : ClampInt(w);
                }
                return 1;
            }
        }
        // Also set for characters without a glyph, as in Walk, so that kerning comes out the same
        // in both.
        previous = c;
    }
    // Can be 0 when start equals end; Walk's loops test for it.
    consumed = end - start;
    ++whitespace;
    width = ClampInt(w);
    return 2;
}

// With glyphSteps false the modules get the line steps only, and missing glyphs are not counted.
void CTextRender::Walk(bool glyphSteps)
{
    LayoutState& s = m_State;
    const CFont& font = *s.Font;
    const misc::Insets& padding = font.GetPadding();
    // The cell includes the font's padding, while lines advance by pixel height and line gap, so
    // neighbouring cells may overlap.
    s.CellHeight = static_cast<float>(static_cast<long long>(font.GetPixelHeight()) + padding.Top + padding.Bottom);
    s.MissingGlyphs = 0;
    s.FirstMissing = 0;

    // The first false cuts off the remaining modules of that step and all later steps except End.
    bool go = true;
    const auto each = [&](auto&& step) {
        for (int m = 0; m < m_ModuleCount && go; ++m)
            if (!step(*m_Modules[m])) go = false;
    };
    each([&](WalkModule& m) { return m.Begin(s); });

    const long long lineStep = static_cast<long long>(font.GetPixelHeight()) + font.GetLineGap();
    long long y = 0;
    // Middle and bottom alignment need the number of lines before the first is placed, so the text
    // is broken once just to count them. Text ending in a line feed counts an empty last line
    // here, which the placing loop below does not visit.
    if (go && (s.Flags & (kTextAlignMiddle | kTextAlignBottom))) {
        long long lines = 0;
        int width = 0, consumed = 0, whitespace = 0;
        for (int pos = 0;;) {
            const int result = BreakLine(s, pos, s.Length, width, consumed, whitespace);
            ++lines;
            pos += consumed;
            if (result == 2 || consumed <= 0) break;
        }
        const long long textHeight = lineStep * lines;
        // Three lines of 24 in a height of 100 start at 14 for middle and at 28 for bottom.
        y = (s.Flags & kTextAlignMiddle) ? (s.Rect.Height - textHeight) / 2 : s.Rect.Height - textHeight;
        // Text taller than the rectangle starts at its top and runs out at the bottom.
        if (y < 0) y = 0;
    }

    const long long gap = font.GetSymbolGap();
    const bool justify = (s.Flags & kTextJustify) != 0;
    int line = 0;
    // Empty text has no lines, so the modules get just Begin and End.
    for (int pos = 0; go && pos < s.Length; ++line) {
        const int lineY = ClampInt(y);
        each([&](WalkModule& m) { return m.BeginLine(s, line, lineY); });
        if (!go) break;
        int width = 0, consumed = 0, whitespace = 0;
        BreakLine(s, pos, s.Length, width, consumed, whitespace);
        if (consumed <= 0) break;
        long long justifyGap = 0;
        if (justify && whitespace > 2)
            justifyGap = std::max<long long>(0, (s.Rect.Width - static_cast<long long>(width)) / (whitespace - 1));
        long long x = 0;
        if (s.Flags & kTextAlignCenter)
            x = (s.Rect.Width - static_cast<long long>(width)) / 2;
        else if (s.Flags & kTextAlignRight)
            x = s.Rect.Width - static_cast<long long>(width);
        // A line wider than the rectangle starts at its left edge instead of outside it.
        if (x < 0) x = 0;
        // Comes before the line's glyphs, so that backgrounds lie beneath them and the selection
        // closes its previous run.
        each([&](WalkModule& m) { return m.LinePlaced(s, line, lineY, ClampInt(x), width); });

        if (glyphSteps) {
            char16_t previous = 0;
            for (int i = pos; go && i < pos + consumed; ++i) {
                const char16_t c = s.Text[i];
                GlyphInfo info;
                info.Code = c;
                info.Index = i;
                info.Y = lineY;
                // The line feed reaches the modules too, so that its index has a position and can
                // be hit. It sits at the end of the line and does not move x.
                if (c == u'\n') {
                    const FontGlyph* g = font.FindGlyph(u'\n');
                    info.Glyph = g ? g : &kEmptyGlyph;
                    info.X = ClampInt(x);
                    each([&](WalkModule& m) { return m.Glyph(s, info); });
                } else if (const FontGlyph* g = font.FindGlyph(c)) {
                    // Kerning shifts this glyph itself, so it is added before the position is
                    // taken; the advance, symbol gap and justification apply to what follows.
                    x += font.GetKerning(g, previous);
                    info.Glyph = g;
                    info.X = ClampInt(x);
                    each([&](WalkModule& m) { return m.Glyph(s, info); });
                    x += g->Advance() + gap;
                    if (justify && IsTextWhitespace(c)) x += justifyGap;
                } else if (s.MissingGlyphs++ == 0) {
                    // Such a character reaches no module and takes no room. Only the first is
                    // kept, for the log.
                    s.FirstMissing = c;
                }
                previous = c;
            }
        }
        pos += consumed;
        y += lineStep;
    }

    // End runs for every module whether the walk finished or was stopped.
    for (int m = 0; m < m_ModuleCount; ++m) m_Modules[m]->End(s);
}

void CTextRender::ReportMissingGlyphs()
{
    if (m_State.MissingGlyphs <= 0) return;
    // The insert fails for a font already reported, which limits the warning to one per font data.
    if (!m_MissingGlyphFonts.insert(m_State.Font->GetData()).second) return;
    core::CLog::Instance().Write(kChannel, core::CLog::Warning,
                                 "Font '%s' has no glyph for character U+%04X; such characters are not drawn",
                                 m_State.Font->GetName().CStr(), static_cast<unsigned>(m_State.FirstMissing));
}

// ---- Operations ----

bool CTextRender::RenderText(CRenderer& renderer, CRenderState&, const CFont* font, const char16_t* text,
                             const IntRect& rect, std::uint32_t flags, int length, const Color& textColor,
                             const Color& backColor, const Color& selectedColor, const Color& selectionBackColor,
                             int selectionFirst, int selectionLast)
{
    // The renderer's own operations read its render state (the one passed here).
    if (!CheckArguments(font, text, rect, flags, length)) return false;
    // The state keeps the addresses of the arguments, which is enough because the walk ends before
    // this function returns.
    m_State.TextColor = &textColor;
    m_State.BackColor = &backColor;
    m_State.SelectedColor = &selectedColor;
    m_State.SelectionBackColor = &selectionBackColor;
    m_State.SelectionFirst = selectionFirst;
    m_State.SelectionLast = selectionLast;

    // Glyphs need the font texture's device texture (its surface loads here on
    // first use); without one, backgrounds, selection and lines still draw.
    CTexture* texture = font->GetTexture();
    CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface || !surface->GetD3DTexture()) {
        // The warning is given once per texture, or once per font data when there is no texture at
        // all.
        const void* key = texture ? static_cast<const void*>(texture) : static_cast<const void*>(font->GetData());
        if (m_UndrawableTextures.insert(key).second) {
            core::CLog::Instance().Write(kChannel, core::CLog::Warning,
                                         "Font '%s' has no texture to draw with; its glyphs are not drawn",
                                         font->GetName().CStr());
        }
        // A null texture makes the glyph step skip its quads while the other drawing goes on.
        texture = nullptr;
    }

    ClearModules();
    // The selection has to be added before the glyph module: at End its last rectangle is then
    // filled first and the glyphs are drawn over it.
    if (Present(&selectionBackColor)) {
        m_SelectionRender.Renderer = &renderer;
        AddModule(&m_SelectionRender);
    }
    m_NormalRender.Renderer = &renderer;
    m_NormalRender.Texture = texture;
    // One quad per character is the most there can be, so the vector does not grow during the
    // walk.
    m_NormalRender.Quads.reserve(static_cast<std::size_t>(m_State.Length));
    AddModule(&m_NormalRender);
    // Added after the glyph module, whose LinePlaced fills the background, so the line is drawn
    // over that background.
    if (m_State.Flags & kTextUnderline) {
        m_Underline.Renderer = &renderer;
        AddModule(&m_Underline);
    }
    if (m_State.Flags & kTextStrikethrough) {
        m_Strikethrough.Renderer = &renderer;
        AddModule(&m_Strikethrough);
    }
    Walk(true);
    ReportMissingGlyphs();
    return true;
}

bool CTextRender::GetCharRect(const CFont* font, const char16_t* text, const IntRect& rect, std::uint32_t flags,
                              int length, int index, IntRect& out)
{
    out = IntRect();
    if (!CheckArguments(font, text, rect, flags, length)) return false;
    // Empty text still has a place, for instance for a caret: the rectangle's corner, with no
    // size.
    if (m_State.Length == 0) {
        out = IntRect(rect.X, rect.Y, 0, 0);
        return true;
    }
    if (index >= m_State.Length) return false;
    m_CharPos.Output = &out;
    m_CharPos.Wanted = index;
    ClearModules();
    AddModule(&m_CharPos);
    Walk(true);
    // A result still equal to the default rectangle is taken to mean that no character had a
    // glyph.
    return !(out == IntRect());
}

// The return value tells whether the arguments were valid, not whether something was hit; index
// stays -1 when nothing was.
bool CTextRender::HitTest(const CFont* font, const char16_t* text, const IntRect& rect, std::uint32_t flags, int length,
                          const IntVector& point, bool exactOnly, int& index, bool& leftHalf, bool& upperHalf)
{
    index = -1;
    leftHalf = false;
    upperHalf = false;
    if (!CheckArguments(font, text, rect, flags, length)) return false;
    // Set anew for each call, as the module is reused. It is also the reach of the search: a glyph
    // whose middle is this far away or farther is not taken as nearest.
    m_HitTester.BestDistance = 1000000;
    m_HitTester.ExactOnly = exactOnly;
    m_HitTester.Index = &index;
    m_HitTester.LeftHalf = &leftHalf;
    m_HitTester.UpperHalf = &upperHalf;
    m_HitTester.Point = point;
    ClearModules();
    AddModule(&m_HitTester);
    Walk(true);
    return true;
}

// The rectangle does not affect the size, because kTextMeasure switches wrapping and alignment
// off; lines end at line feeds alone.
bool CTextRender::MeasureText(const CFont* font, const char16_t* text, const IntRect& rect, std::uint32_t flags,
                              int length, IntVector& size)
{
    size = IntVector();
    if (!CheckArguments(font, text, rect, flags | kTextMeasure, length)) return false;
    m_TextSize.Output = &size;
    ClearModules();
    AddModule(&m_TextSize);
    // The size needs only the lines, not their characters.
    Walk(false);
    return true;
}

namespace {
// A view's characters as the pointer operations take them: an empty view
// must not be read up to a terminator it may not have.
const char16_t* ViewText(std::u16string_view text) { return text.empty() ? u"" : text.data(); }
// An empty view gives 0, which CheckArguments reads as "up to the terminator"; it works because
// ViewText supplies an empty terminated string for that case.
int ViewLength(std::u16string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)); }
} // namespace

// A zero character inside the view ends the text there, as the pointer version stops at the first
// one. The same holds for the other two view overloads.
bool CTextRender::GetCharRect(const CFont* font, std::u16string_view text, const IntRect& rect, std::uint32_t flags,
                              int index, IntRect& out)
{
    return GetCharRect(font, ViewText(text), rect, flags, ViewLength(text), index, out);
}

bool CTextRender::HitTest(const CFont* font, std::u16string_view text, const IntRect& rect, std::uint32_t flags,
                          const IntVector& point, bool exactOnly, int& index, bool& leftHalf, bool& upperHalf)
{
    return HitTest(font, ViewText(text), rect, flags, ViewLength(text), point, exactOnly, index, leftHalf, upperHalf);
}

bool CTextRender::MeasureText(const CFont* font, std::u16string_view text, const IntRect& rect, std::uint32_t flags,
                              IntVector& size)
{
    return MeasureText(font, ViewText(text), rect, flags, ViewLength(text), size);
}

} // namespace vx::graphics
