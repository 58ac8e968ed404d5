/*
 * Implements a text field whose caret and selection are indexes in UTF-16 units, with helpers that
 * sort characters and count a surrogate pair as one. Edits made by keys, typed characters and
 * pastes end in ApplyText, which cuts the text to the limit, records it in the history, clamps
 * selection and caret, and tells the parent. Caret placement, hit tests and drawing all use
 * GetTextArea and Flags(), so a scroll bar's value shifts them together. SetCaret leaves the
 * selection alone, so the arrow keys and the mouse read the selection's fixed end first, then move
 * the caret, then set the selection. The clipboard switch and the forbidden characters are shared
 * by all edit widgets.
 */
#include "gui/EditWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/Font.h"
#include "graphics/text/TextRender.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"
#include "platform/Window.h"

#include <algorithm>
#include <iterator>

namespace vx::gui {

using misc::Color;
using misc::FloatVector;
using misc::IntRect;
using misc::IntVector;

namespace {

constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr char16_t kLineFeed = 10;

// Off until EnableClipboard(true). While it is off, Ctrl+C, Ctrl+V and Ctrl+X return false from
// OnKeyDown and Delete copies nothing.
bool g_ClipboardEnabled = false;
// Zero-terminated list, or null when nothing is forbidden. SetForbiddenChars keeps only the
// pointer, so the caller's array must outlive its use here.
const char16_t* g_ForbiddenChars = nullptr;

bool IsForbidden(char16_t c)
{
    if (g_ForbiddenChars)
        for (const char16_t* f = g_ForbiddenChars; *f; ++f)
            if (*f == c) return true;
    return false;
}

struct Range {
    char16_t first, last;
};

// Binary search that needs the ranges sorted and free of overlap. It finds the first range whose
// last is not below c, then checks that the range has begun: 0x0375 lands on {0x0376, 0x037D},
// whose first is greater, so the answer is false.
bool InRanges(char16_t c, const Range* ranges, std::size_t count)
{
    const Range* end = ranges + count;
    const Range* it = std::lower_bound(ranges, end, c, [](const Range& r, char16_t v) { return r.last < v; });
    return it != end && it->first <= c;
}

// Letters and digits of the scripts a player may type, sorted.
constexpr Range kLetters[] = {
    {u'0', u'9'},     {u'A', u'Z'},     {u'a', u'z'},     {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02C1}, {0x0370, 0x0374}, {0x0376, 0x037D}, {0x037F, 0x037F},
    {0x0386, 0x0386}, {0x0388, 0x03FF}, {0x0400, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0561, 0x0587},
    {0x05D0, 0x05EA}, {0x0620, 0x064A}, {0x0660, 0x0669}, {0x0E01, 0x0E30}, {0x0E50, 0x0E59}, {0x1E00, 0x1FBC},
    {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3105, 0x312F}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
    {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// Punctuation and symbols, sorted.
constexpr Range kPunctuation[] = {
    {u'!', u'/'},     {u':', u'@'},     {u'[', u'`'},     {u'{', u'~'},     {0x00A1, 0x00A9}, {0x00AB, 0x00B4},
    {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x037E, 0x037E}, {0x0387, 0x0387},
    {0x055A, 0x055F}, {0x0589, 0x058A}, {0x05BE, 0x05BE}, {0x060C, 0x060D}, {0x061B, 0x061F}, {0x2010, 0x2027},
    {0x2030, 0x205E}, {0x20A0, 0x20BF}, {0x2100, 0x214F}, {0x2190, 0x23FF}, {0x3001, 0x3003}, {0x3008, 0x3011},
    {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
};

// Measures text through the renderer that CLabelWidget supplies. Measuring must get the same font,
// area and flags as DrawText in Draw, or the caret would stand away from the glyphs.
graphics::CTextRender& Text() { return CLabelWidget::MeasuringTextRender(); }

// Marks where a word ends for Ctrl+Delete and Ctrl+Backspace.
bool IsPunctuationOrSpace(char16_t c) { return c == u' ' || IsTextPunctuation(c); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the index stands between the two halves of a surrogate pair.
bool SplitsPair(std::u16string_view text, int index)
{
    return index > 0 && index < static_cast<int>(text.size()) && IsHighSurrogate(text[index - 1]) &&
           IsLowSurrogate(text[index]);
}

// The index one character after or before index: a pair is one character.
int NextChar(std::u16string_view text, int index) { return SplitsPair(text, index + 1) ? index + 2 : index + 1; }
// Neither function checks the ends of the text: at index 0 this gives -1, and NextChar at the end
// gives size + 1. SetCaret clamps both; other callers test the index first.
int PreviousChar(std::u16string_view text, int index) { return SplitsPair(text, index - 1) ? index - 2 : index - 1; }

} // namespace

// Steps through the text with NextChar, so "a", a surrogate pair and "b" count as 3 although the
// string holds 4 units. Half a pair standing alone counts as one character.
std::size_t CountTextChars(std::u16string_view text)
{
    std::size_t count = 0;
    for (int i = 0; i < static_cast<int>(text.size()); i = NextChar(text, i)) ++count;
    return count;
}

// Finds the cut by stepping whole characters, so a pair is never halved. With "a", a pair and "b",
// a count of 2 moves end from 0 to 1 to 3 and keeps 3 units. Text no longer than the count stays
// as it is.
void CutTextToChars(std::u16string& text, std::size_t count)
{
    int end = 0;
    for (std::size_t n = 0; n < count && end < static_cast<int>(text.size()); ++n) end = NextChar(text, end);
    if (end < static_cast<int>(text.size())) text.resize(static_cast<std::size_t>(end));
}

bool IsTextLetterOrDigit(char16_t c) { return InRanges(c, kLetters, std::size(kLetters)); }
bool IsTextPunctuation(char16_t c) { return InRanges(c, kPunctuation, std::size(kPunctuation)); }

// ---- CEditHistory ----

void CEditHistory::Push(const std::u16string& text)
{
    // Text equal to the current state is not stored again. Undo and redo rely on this: ApplyText
    // pushes the string they have just returned, and going on from here would drop the states kept
    // for redo.
    if (!m_States.empty() && m_Cursor >= 1 && m_States[m_Cursor - 1] == text) return;
    // A new text after an undo discards the undone states. m_Cursor counts the states up to and
    // including the current one, so those past it are the redo states.
    m_States.resize(m_Cursor);
    // The test runs before the new state is added, so up to m_Depth + 1 states stay: the current
    // one and m_Depth earlier ones. With a depth of 2, a fourth text drops the first. The cursor
    // moves down with the removed front.
    if (m_States.size() > m_Depth) {
        m_States.pop_front();
        --m_Cursor;
    }
    m_States.push_back(text);
    m_Cursor = m_States.size();
}

// Needs a state before the current one, that is m_Cursor of at least 2, so ask CanUndo first. With
// three states and the cursor at 3, it moves to 2 and returns the second state, and Redo then
// returns the third. The reference points into the history, so callers copy it before a Push can
// change the container.
const std::u16string& CEditHistory::Undo()
{
    --m_Cursor;
    return m_States[m_Cursor - 1];
}

// Needs a state past the cursor, so ask CanRedo first. The cursor ends just after the returned
// state, which makes that state the current one for the next Push.
const std::u16string& CEditHistory::Redo() { return m_States[m_Cursor++]; }

// ---- CEditWidget ----

void CEditWidget::EnableClipboard(bool enabled) { g_ClipboardEnabled = enabled; }
bool CEditWidget::IsClipboardEnabled() { return g_ClipboardEnabled; }
void CEditWidget::SetForbiddenChars(const char16_t* chars) { g_ForbiddenChars = chars; }

// Mouse move and mouse up are added to whatever mask the caller gives, because selecting by
// dragging depends on both. The cursor image starts hidden and SetFocused shows it.
CEditWidget::CEditWidget(const graphics::CImage& backImage, const graphics::CImage& cursorImage,
                         std::u16string_view text, const graphics::CFont* font, const misc::Insets& insets,
                         std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask | kMouseMove | kMouseUp),
      m_Font(font),
      m_Text(text),
      m_TextInsets{float(insets.Left), float(insets.Right), float(insets.Top), float(insets.Bottom)}
{
    m_BackImage = new CImageWidget(backImage, "", 0, 0);
    m_CursorImage = new CImageWidget(cursorImage, "", 0, 0);
    SetupParts();
    SetCaret(0, true);
    m_CursorImage->AddFlags(kHidden);
}

CEditWidget::~CEditWidget() = default;

// Only ever grows the widget, to the largest of the back image, the present size and the text with
// its insets. An image 100 wide, a present width of 80 and text of 120 with insets of 6 and 6 give
// 132. The qualified SetSize call goes straight to the base version, not through an override.
void CEditWidget::SizeToBackground()
{
    float width = std::max(m_BackImage->GetSize().X, m_Size.X);
    float height = std::max(m_BackImage->GetSize().Y, m_Size.Y);
    if (m_Font) {
        width =
            std::max(width, static_cast<float>(m_Font->GetTextWidth(m_Text)) + m_TextInsets.Left + m_TextInsets.Right);
        height =
            std::max(height, static_cast<float>(m_Font->GetPixelHeight()) + m_TextInsets.Top + m_TextInsets.Bottom);
    }
    CBaseWidget::SetSize(width, height);
}

// Sizing comes first because the back image is then stretched to m_Size. Load calls this again
// after replacing both images, so font, text and insets must already be set.
void CEditWidget::SetupParts()
{
    SizeToBackground();
    m_BackImage->GetImage().SetFlags(m_BackImage->GetImage().GetFlags() | graphics::CImage::kNineSlice |
                                     graphics::CImage::kPixelSnap);
    m_BackImage->SetAnchor(CWidget::kAnchorAll);
    m_BackImage->SetSize(m_Size.X, m_Size.Y);
    AddChild(m_BackImage);
    AddChild(m_CursorImage);
}

// The origin moves with the scroll bars, while the size stays that of the visible part. With a
// left inset of 5 and a scroll value of 30 the area starts at X = -25; a widget 200 wide with
// insets of 5 and 5 and a vertical bar of 16 has an area 174 wide.
IntRect CEditWidget::GetTextArea() const
{
    const float hValue = m_HorizontalScroll ? m_HorizontalScroll->GetValue() : 0.0f;
    const float vValue = m_VerticalScroll ? m_VerticalScroll->GetValue() : 0.0f;
    const float vWidth = m_VerticalScroll ? m_VerticalScroll->GetSize().X : 0.0f;
    const float hHeight = m_HorizontalScroll ? m_HorizontalScroll->GetSize().Y : 0.0f;
    return IntRect(m_TextInsets.Left - hValue, m_TextInsets.Top - vValue,
                   m_Size.X - m_TextInsets.Left - m_TextInsets.Right - vWidth,
                   m_Size.Y - m_TextInsets.Top - m_TextInsets.Bottom - hHeight);
}

void CEditWidget::FireChangeEvent()
{
    if (m_Parent) m_Parent->OnEvent("text_changed", this);
}

// The parent hears of the change before the scroll bars get their new range, so a handler still
// sees the old range.
void CEditWidget::TextChanged()
{
    FireChangeEvent();
    if (!m_HorizontalScroll && !m_VerticalScroll) return;
    IntVector size;
    if (m_Font) Text().MeasureText(m_Font, m_Text, GetTextArea(), Flags(), size);
    const IntRect area = GetTextArea();
    if (m_HorizontalScroll) {
        // The value is read before the range changes and set again afterwards, so the bar can
        // check the old position against the new maximum and page.
        const float value = m_HorizontalScroll->GetValue();
        m_HorizontalScroll->SetMaximum(static_cast<float>(size.X));
        m_HorizontalScroll->SetPageSize(static_cast<float>(area.Width));
        m_HorizontalScroll->SetValue(value);
    }
    if (m_VerticalScroll) {
        const float value = m_VerticalScroll->GetValue();
        m_VerticalScroll->SetMaximum(static_cast<float>(size.Y));
        m_VerticalScroll->SetPageSize(static_cast<float>(area.Height));
        m_VerticalScroll->SetValue(value);
    }
}

// Replaces the text from code. Unlike typing and pasting, it does not run Accepts over the
// characters, so the text may hold punctuation or surrogate pairs. The caret goes to the end.
void CEditWidget::SetText(std::u16string_view text)
{
    m_Text.assign(text);
    if (m_MaxChars != 0) CutTextToChars(m_Text, m_MaxChars);
    m_History.Push(m_Text);
    KeepSelectionInText();
    SetCaret(static_cast<int>(m_Text.size()), true);
    TextChanged();
}

// Common last step of the edits made in the widget. It keeps m_Caret, clamped to the new text, so
// a caller that needs another place sets m_Caret before or calls SetCaret after. The limit cuts
// from the end: with a limit of 5, "abXYcd" becomes "abXYc".
void CEditWidget::ApplyText(std::u16string_view text)
{
    m_Text.assign(text);
    if (m_MaxChars != 0) CutTextToChars(m_Text, m_MaxChars);
    m_History.Push(m_Text);
    KeepSelectionInText();
    SetCaret(m_Caret, true);
    TextChanged();
}

void CEditWidget::KeepSelectionInText() { OrderSelection(m_SelStart, m_SelEnd); }

// Takes the two ends in either order and clamps them, so 0 <= m_SelStart <= m_SelEnd <= length
// holds afterwards. Ends 9 and 2 in a text of 5 give 2 to 5.
void CEditWidget::OrderSelection(int a, int b)
{
    const int length = static_cast<int>(m_Text.size());
    m_SelStart = std::clamp(std::min(a, b), 0, length);
    m_SelEnd = std::clamp(std::max(a, b), 0, length);
    // A selection that cuts a pair takes the whole pair.
    if (SplitsPair(m_Text, m_SelStart)) --m_SelStart;
    if (SplitsPair(m_Text, m_SelEnd)) ++m_SelEnd;
}

void CEditWidget::SetSelection(int a, int b)
{
    OrderSelection(a, b);
    // The caret has to stand at one end of the selection, because the other end is taken as the
    // fixed one when Shift or a drag extends it.
    if (m_Caret != m_SelStart && m_Caret != m_SelEnd) SetCaret(m_SelEnd, true);
}

// Index 0 is the text, 1 the selected text and 2 the selection behind it, in the order Load reads
// them and Draw passes them. Other indexes are ignored.
void CEditWidget::SetColorAt(int index, const Color& color)
{
    if (index >= 0 && index < 3) m_Colors[index] = color;
}

// Takes -1 for left, 0 for center and 1 for right, with the same values Load sets for those words.
// Another number leaves the setting unchanged.
void CEditWidget::SetJustification(int justification)
{
    if (justification == -1)
        m_Horizontal = 0x20;
    else if (justification == 0)
        m_Horizontal = 0x40;
    else if (justification == 1)
        m_Horizontal = 0x80;
}

void CEditWidget::SetMultiLine(bool multiLine)
{
    m_MultiLine = multiLine;
    m_Vertical = multiLine ? 0x100 : 0x200;
}

// Gets the rectangle of the character the caret is placed against, normally the one before it. The
// text must not be empty and m_Caret must lie within it; callers deal with empty text themselves.
bool CEditWidget::ReferenceRect(IntRect& rect) const
{
    const int length = static_cast<int>(m_Text.size());
    std::u16string text = m_Text;
    int reference = m_Caret > 0 ? m_Caret - 1 : 0;
    // After a line feed the caret belongs at the start of the next line, so the character at the
    // caret is measured instead. At the end of the text there is none, so a line feed is added to
    // the copy: "ab" and a line feed with the caret at 3 becomes 4 units, and index 3 is measured
    // on the second line.
    if (m_Caret > 0 && text[m_Caret - 1] == kLineFeed) {
        reference = m_Caret;
        if (m_Caret == length) text += kLineFeed;
    }
    return Text().GetCharRect(m_Font, text, GetTextArea(), Flags(), reference, rect);
}

// Clamps the caret, moves it out of the middle of a surrogate pair, and centers the cursor image
// on the spot. The index is stored even without a font; only the placing on screen is skipped
// then.
void CEditWidget::SetCaret(int index, bool ensureVisible)
{
    m_Caret = std::clamp(index, 0, static_cast<int>(m_Text.size()));
    if (SplitsPair(m_Text, m_Caret)) --m_Caret;
    if (!m_Font) {
        m_CursorImage->SetPosition(0.0f, 0.0f);
        return;
    }
    const FloatVector cursor = m_CursorImage->GetSize();
    IntRect r;
    // Empty text has no character to measure, so a single space gives the start position and line
    // height.
    if (m_Text.empty()) {
        Text().GetCharRect(m_Font, u" ", GetTextArea(), Flags(), 0, r);
        m_CursorImage->SetPosition(float(r.X) - cursor.X / 2, float(r.Y + r.Height / 2) - cursor.Y / 2);
        return;
    }
    if (!ReferenceRect(r)) return;
    // Scrolls by just the amount the character sticks out. With a bar at 50, a left edge at -12
    // asks for 38; a right edge at 130 in an area 100 wide asks for 80. Caret 0 returns the bar to
    // its start.
    if (ensureVisible) {
        const IntRect area = GetTextArea();
        if (CScrollWidget* bar = m_HorizontalScroll.get()) {
            if (m_Caret == 0)
                bar->SetValue(0.0f);
            else if (r.X < 0)
                bar->SetValue(bar->GetValue() + float(r.X));
            else if (r.X + r.Width > area.Width)
                bar->SetValue(bar->GetValue() + float(r.X + r.Width - area.Width));
        }
        if (CScrollWidget* bar = m_VerticalScroll.get()) {
            if (m_Caret == 0)
                bar->SetValue(0.0f);
            else if (r.Y < 0)
                bar->SetValue(bar->GetValue() + float(r.Y));
            else if (r.Y + r.Height > area.Height)
                bar->SetValue(bar->GetValue() + float(r.Y + r.Height - area.Height));
        }
        // Scrolling has moved the text area, so the rectangle from before is out of date and must
        // be measured again.
        if (!ReferenceRect(r)) return;
    }
    // The caret stands at the right edge of the character before it. At index 0 or after a line
    // feed, the measured character is the one that follows, so its left edge is used.
    const bool afterChar = m_Caret > 0 && m_Text[m_Caret - 1] != kLineFeed;
    const int x = afterChar ? r.X + r.Width : r.X;
    m_CursorImage->SetPosition(float(x) - cursor.X / 2, float(r.Y + r.Height / 2) - cursor.Y / 2);
}

// Turns a point in the widget into a caret index. The insets are taken off and the scroll values
// added, so the point counts from the start of the text, not of its visible part. A result below 0
// gives 0, and one past the last character gives the length.
int CEditWidget::CharIndexAtPoint(int x, int y) const
{
    if (!m_Font) return 0;
    const int hValue = m_HorizontalScroll ? misc::TruncateToInt(m_HorizontalScroll->GetValue()) : 0;
    const int vValue = m_VerticalScroll ? misc::TruncateToInt(m_VerticalScroll->GetValue()) : 0;
    const IntVector point(x - misc::TruncateToInt(m_TextInsets.Left) + hValue,
                          y - misc::TruncateToInt(m_TextInsets.Top) + vValue);
    int index = -1;
    bool left = false, upper = false;
    Text().HitTest(m_Font, m_Text, GetTextArea(), Flags(), point, false, index, left, upper);
    if (index < 0 || index >= static_cast<int>(m_Text.size())) return index < 0 ? 0 : static_cast<int>(m_Text.size());
    // The left half of a character puts the caret before it, the right half after it. A line feed
    // in a multi-line field gives the index before it in both cases, or a click past the end of a
    // line would move the caret to the next one.
    if (left) return index;
    if (m_MultiLine && m_Text[index] == kLineFeed) return index;
    return index + 1;
}

bool CEditWidget::TakesChar(char16_t c) { return (IsTextLetterOrDigit(c) || c == u' ') && !IsForbidden(c); }

// Decides for typed and pasted characters alike. A line feed needs a multi-line field, other
// characters must pass TakesChar, and with a font set a glyph must exist too. Surrogate halves lie
// outside the letter ranges, so they do not pass TakesChar.
bool CEditWidget::Accepts(char16_t c) const
{
    if (c == kLineFeed ? (!m_MultiLine || IsForbidden(c)) : !TakesChar(c)) return false;
    if (m_Font && !m_Font->FindGlyph(c)) return false;
    return true;
}

// Changes m_Text directly, without history or event, so callers follow it with ApplyText. That way
// replacing a selection by typing is a single undo step.
void CEditWidget::DeleteSelection()
{
    KeepSelectionInText();
    // The caret keeps its character: one set apart from the selection (SetCaret
    // leaves the selection alone) moves back by what goes when it stands after it.
    const int length = m_SelEnd - m_SelStart;
    // With a selection of 1 to 3, a caret at 5 moves to 3, one at 2 moves to 1, and one at 0 or 1
    // stays.
    if (m_Caret > m_SelEnd)
        m_Caret -= length;
    else if (m_Caret > m_SelStart)
        m_Caret = m_SelStart;
    m_Text.erase(static_cast<std::size_t>(m_SelStart), static_cast<std::size_t>(m_SelEnd - m_SelStart));
    m_SelStart = m_SelEnd = m_Caret;
}

bool CEditWidget::OnChar(char16_t c, int modifiers, std::uint32_t keyData, bool phase)
{
    if (!Accepts(c)) return false;
    if (m_SelStart != m_SelEnd) {
        DeleteSelection();
        if (AtMaxChars()) {
            // The removal stands even though the character does not fit.
            ApplyText(std::u16string(m_Text));
            return false;
        }
    }
    if (AtMaxChars()) return false;
    const int at = m_Caret;
    std::u16string text = m_Text;
    text.insert(text.begin() + at, c);
    // Set before ApplyText so that a parent handling "text_changed" finds no old selection. The
    // caret itself moves after ApplyText, when the scroll bars already have the range of the
    // longer text.
    m_SelStart = m_SelEnd = at + 1;
    ApplyText(text);
    SetCaret(at + 1, true);
    return true;
}

// Call it after moving the caret, with the selection's fixed end read before the move. Without
// Shift the selection collapses to the caret.
void CEditWidget::Extend(bool shift, int anchor)
{
    if (shift) {
        m_SelStart = std::min(anchor, m_Caret);
        m_SelEnd = std::max(anchor, m_Caret);
    } else {
        m_SelStart = m_SelEnd = m_Caret;
    }
}

int CEditWidget::LineStart() const
{
    for (int i = m_Caret - 1; i >= 1; --i)
        if (m_Text[i] == kLineFeed) return i + 1;
    return 0;
}

// The search starts at the caret, so a caret already in front of a line feed stays there. On the
// last line the result is the text length.
int CEditWidget::LineEnd() const
{
    const std::size_t next = m_Text.find(kLineFeed, static_cast<std::size_t>(m_Caret));
    return next == std::u16string::npos ? static_cast<int>(m_Text.size()) : static_cast<int>(next);
}

void CEditWidget::Paste()
{
    std::u16string clip;
    if (!platform::GetClipboardText(clip)) return;
    // Pasted text passes the test typed text does, and a field without a
    // limit takes a bounded amount.
    std::u16string accepted;
    for (char16_t c : clip) {
        if (accepted.size() >= kMaxPaste) break;
        if (Accepts(c)) accepted += c;
    }
    // A full field refuses the paste only when nothing is selected; otherwise removing the
    // selection makes room.
    if (m_SelStart == m_SelEnd) {
        if (AtMaxChars()) return;
    } else {
        DeleteSelection();
    }
    std::u16string text = m_Text;
    const int at = m_Caret;
    text.insert(static_cast<std::size_t>(at), accepted);
    m_SelStart = m_SelEnd = at;
    ApplyText(text);
    SetCaret(at + static_cast<int>(accepted.size()), true);
    // The caret is read back instead of computed, because the limit may have cut the text and
    // SetCaret then clamped the index.
    m_SelStart = m_SelEnd = m_Caret;
}

bool CEditWidget::OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase)
{
    const bool shift = (modifiers & kShift) != 0;
    const bool ctrl = (modifiers & kCtrl) != 0;
    const int length = static_cast<int>(m_Text.size());
    const bool empty = m_SelStart == m_SelEnd;
    // The fixed end of the selection is the one the caret is not on. It must be read before
    // SetCaret, as it depends on where the caret stands.
    const auto anchor = [this] { return m_Caret == m_SelStart ? m_SelEnd : m_SelStart; };
    // SetCaret can leave an empty selection behind at an old index. It is brought to the caret
    // first, or Shift with an arrow would extend from that old place.
    const auto collapse = [this, empty] {
        if (empty) m_SelStart = m_SelEnd = m_Caret;
    };
    switch (key) {
    case kKeyLeft:
    case kKeyRight: {
        collapse();
        const int from = anchor();
        SetCaret(key == kKeyRight ? NextChar(m_Text, m_Caret) : PreviousChar(m_Text, m_Caret), true);
        Extend(shift, from);
        return true;
    }
    case kKeyUp:
    case kKeyDown: {
        collapse();
        const int from = anchor();
        IntRect r;
        if (m_Font && !m_Text.empty() && ReferenceRect(r)) {
            // The hit test aims at the middle of the neighboring line. With a pixel height of 16,
            // a gap of 4 and the character at Y = 40, Down tests 40 + 16 + 4 + 8 = 68 and Up tests
            // 40 - 4 - 8 = 28. Down on the last line, found by the last character having the same
            // Y, goes to the end of the text.
            const int pixel = m_Font->GetPixelHeight();
            const int gap = m_Font->GetLineGap();
            IntRect last;
            if (key == kKeyDown && Text().GetCharRect(m_Font, m_Text, GetTextArea(), Flags(), length - 1, last) &&
                last.Y == r.Y)
                SetCaret(length, true);
            else if (key == kKeyDown)
                SetCaret(CharIndexAtPoint(r.X + r.Width / 2, r.Y + pixel + gap + pixel / 2), true);
            else
                SetCaret(CharIndexAtPoint(r.X + r.Width / 2, r.Y - gap - pixel / 2), true);
        }
        Extend(shift, from);
        return true;
    }
    case kKeyHome:
    case kKeyEnd:
    case kKeyPageUp:
    case kKeyPageDown: {
        const int from = anchor();
        if (key == kKeyHome && length)
            SetCaret(LineStart(), true);
        else if (key == kKeyEnd && length)
            SetCaret(LineEnd(), true);
        else if (key == kKeyPageUp)
            SetCaret(0, true);
        else if (key == kKeyPageDown)
            SetCaret(length, true);
        Extend(shift, from);
        return true;
    }
    case kKeyDelete:
    case kKeyBackspace: {
        if (!empty) {
            // Delete also puts the selected text on the clipboard when that is enabled; Backspace
            // does not.
            if (key == kKeyDelete && g_ClipboardEnabled)
                platform::SetClipboardText(m_Text.substr(m_SelStart, m_SelEnd - m_SelStart));
            DeleteSelection();
            ApplyText(std::u16string(m_Text));
            return true;
        }
        std::u16string text = m_Text;
        int caret = m_Caret;
        if (key == kKeyDelete && caret < length) {
            int end = NextChar(text, caret);
            // Ctrl removes up to the next space or punctuation mark, which stays. The search
            // begins after the caret's own character, so at least one goes: "ab cd" with the caret
            // at 0 leaves " cd".
            if (ctrl) {
                end = length;
                for (int i = caret + 1; i < length; ++i)
                    if (IsPunctuationOrSpace(text[i])) {
                        end = i;
                        break;
                    }
            }
            text.erase(static_cast<std::size_t>(caret), static_cast<std::size_t>(end - caret));
        } else if (key == kKeyBackspace && caret > 0) {
            int from = PreviousChar(text, caret);
            // Backward, the space or mark that stops the search is removed too: "ab cd" with the
            // caret at 5 leaves "ab".
            if (ctrl) {
                from = caret - 1;
                while (from > 0 && !IsPunctuationOrSpace(text[from])) --from;
            }
            text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(caret - from));
            caret = from;
        } else {
            return true;
        }
        // ApplyText keeps m_Caret, so the new place has to be stored before the call.
        m_Caret = caret;
        // The empty selection follows the caret, so a later Shift key extends from here.
        m_SelStart = m_SelEnd = caret;
        ApplyText(text);
        return true;
    }
    case kKeyEnter:
        if (m_MultiLine)
            OnChar(kLineFeed, modifiers, keyData, phase);
        else if (m_Parent)
            m_Parent->SetFocus(this);
        return true;
    default: break;
    }
    if (!ctrl) return false;
    switch (key) {
    case 'C':
        if (!g_ClipboardEnabled) return false;
        // With nothing selected, the whole text is copied. Ctrl+X follows the same rule and then
        // empties the field.
        platform::SetClipboardText(empty ? m_Text : m_Text.substr(m_SelStart, m_SelEnd - m_SelStart));
        return true;
    case 'V':
        if (!g_ClipboardEnabled) return false;
        Paste();
        return true;
    case 'X':
        if (!g_ClipboardEnabled) return false;
        if (empty) {
            platform::SetClipboardText(m_Text);
            m_Caret = m_SelStart = m_SelEnd = 0;
            ApplyText(u"");
        } else {
            platform::SetClipboardText(m_Text.substr(m_SelStart, m_SelEnd - m_SelStart));
            DeleteSelection();
            ApplyText(std::u16string(m_Text));
        }
        return true;
    case 'A':
        if (length) {
            m_SelStart = 0;
            m_SelEnd = length;
            // The caret goes to the end, so the fixed end is 0 and Shift+Left then shortens the
            // selection from the right.
            SetCaret(length, true);
        }
        return true;
    case 'Z':
        // The string is copied because Undo returns a reference into the history, which ApplyText
        // passes on to Push. Redo below does the same.
        if (m_History.CanUndo()) ApplyText(std::u16string(m_History.Undo()));
        return true;
    case 'Y':
        if (m_History.CanRedo()) ApplyText(std::u16string(m_History.Redo()));
        return true;
    default: return false;
    }
}

bool CEditWidget::OnMouseDown(const IntVector& point, int button, int modifiers, bool phase)
{
    // The base class goes first; a press it handles neither moves the caret nor starts a
    // selection.
    if (CBaseWidget::OnMouseDown(point, button, modifiers, phase)) return true;
    if (!m_Focused && m_Parent) m_Parent->SetFocus(this);
    m_Selecting = true;
    if (m_SelStart == m_SelEnd) m_SelStart = m_SelEnd = m_Caret;
    const int from = m_Caret == m_SelStart ? m_SelEnd : m_SelStart;
    SetCaret(CharIndexAtPoint(point.X, point.Y), true);
    Extend((modifiers & kShift) != 0, from);
    return true;
}

bool CEditWidget::OnMouseMove(const IntVector& point, int modifiers, bool phase)
{
    if (CBaseWidget::OnMouseMove(point, modifiers, phase)) return true;
    if (!phase) graphics::CCursorManager::Instance().SetCursor(graphics::kCursorText);
    // The fixed end is worked out again on each move. After a press at 3, dragging to 7 selects 3
    // to 7, going back to 1 selects 1 to 3, and going to 5 selects 3 to 5. The move still returns
    // false.
    if (m_Selecting) {
        const int from = m_Caret == m_SelStart ? m_SelEnd : m_SelStart;
        SetCaret(CharIndexAtPoint(point.X, point.Y), true);
        Extend(true, from);
    }
    return false;
}

bool CEditWidget::OnMouseUp(const IntVector& point, int button, int modifiers, bool phase)
{
    if (CBaseWidget::OnMouseUp(point, button, modifiers, phase)) return true;
    m_Selecting = false;
    return false;
}

void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    if (focused) {
        m_CursorImage->ClearFlags(kHidden);
    } else {
        // Losing focus also ends a drag and drops the selection, so later mouse moves cannot
        // extend it. The parent is told last, when this state is already in place.
        m_CursorImage->AddFlags(kHidden);
        m_Selecting = false;
        m_SelStart = m_SelEnd = m_Caret;
    }
    if (m_Parent) m_Parent->OnEvent(focused ? "got_focus" : "lost_focus", this);
}

void CEditWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    // A bar has moved the text under the caret, so the cursor image is placed anew. Passing false
    // matters: making the caret visible would scroll straight back and undo the user's scrolling.
    if (EventIs(name, "value_changed") && sender &&
        (sender == m_HorizontalScroll.get() || sender == m_VerticalScroll.get()))
        SetCaret(m_Caret, false);
}

void CEditWidget::Draw(graphics::CRenderer& renderer)
{
    // Without a font nothing is drawn, not even the background or the child widgets.
    if (!m_Font) return;
    renderer.ClipToRect(misc::FloatQuad(0.0f, 0.0f, m_Size.X, m_Size.Y));
    CBaseWidget::Draw(renderer);
    const float vWidth = m_VerticalScroll ? m_VerticalScroll->GetSize().X : 0.0f;
    const float hHeight = m_HorizontalScroll ? m_HorizontalScroll->GetSize().Y : 0.0f;
    // The text gets a tighter clip than the children, so scrolled text does not run over the
    // insets or the scroll bars.
    renderer.ClipToRect(misc::FloatQuad(m_TextInsets.Left, m_TextInsets.Top,
                                        m_Size.X - m_TextInsets.Left - m_TextInsets.Right - vWidth,
                                        m_Size.Y - m_TextInsets.Top - m_TextInsets.Bottom - hHeight));
    const Color none(0, 0, 0, 0);
    // The selection shows only while the field has focus. DrawText gets the last selected index,
    // not the one after it: a selection of 2 to 5 is passed as 2 and 4, and -1 for both means
    // none.
    const bool selection = m_Focused && m_SelStart != m_SelEnd;
    renderer.DrawText(m_Font, m_Text, GetTextArea(), Flags(), 0, m_Colors[0], none, selection ? m_Colors[1] : none,
                      selection ? m_Colors[2] : none, selection ? m_SelStart : -1, selection ? m_SelEnd - 1 : -1);
}

void CEditWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "edit_template", node);
    m_Font = FindTemplateFont(tmpl, "font");
    m_Text = core::AnsiToWide(node.GetValue(core::SettingsKey("text")));
    int maxChars = static_cast<int>(m_MaxChars);
    // Zero and negative numbers both mean no limit, since the text is only cut when m_MaxChars is
    // not 0.
    if (ReadIntKey(node, "max_chars", maxChars)) m_MaxChars = maxChars > 0 ? static_cast<unsigned>(maxChars) : 0u;
    bool multiLine = m_MultiLine;
    ReadBoolKey(node, "multiline", multiLine);
    SetMultiLine(multiLine);
    const std::string& j = tmpl.GetValue(core::SettingsKey("justification"));
    if (j == "left")
        m_Horizontal = 0x20;
    else if (j == "right")
        m_Horizontal = 0x80;
    else if (j == "center")
        m_Horizontal = 0x40;
    const char* colors[3] = {"color_text", "color_selected_text", "color_selection"};
    for (int i = 0; i < 3; ++i) {
        m_Colors[i] = Color(0, 0, 0, 0);
        ReadColorKey(tmpl, colors[i], m_Colors[i]);
    }
    if (const core::CSettingsGroupPtr insets = tmpl.FindChild(core::SettingsKey("insets"))) {
        ReadFloatKey(*insets, "left", m_TextInsets.Left);
        ReadFloatKey(*insets, "top", m_TextInsets.Top);
        ReadFloatKey(*insets, "right", m_TextInsets.Right);
        ReadFloatKey(*insets, "bottom", m_TextInsets.Bottom);
    }

    // The images from the constructor or an earlier Load leave the child list before their
    // replacements are added, or both sets would be children.
    RemoveChild(m_BackImage);
    RemoveChild(m_CursorImage);
    DropRemovedChildren();
    m_BackImage = new CImageWidget(tmpl.GetValue(core::SettingsKey("back_image")).c_str(), "", 0, 0);
    m_CursorImage = new CImageWidget(tmpl.GetValue(core::SettingsKey("cursor_image")).c_str(), "", 0, 0);
    SetupParts();

    const graphics::CImage none;
    const auto makeBar = [&](const char* group) {
        boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget(none, none, none, none, true, "", 0, 0));
        bar->Load(*tmpl.GetChild(core::SettingsKey(group)), templates);
        bar->SetValue(0.0f);
        bar->SetButtonStep(20.0f);
        return bar;
    };
    if (node.GetValueAs<bool>(core::SettingsKey("horz_scroll"))) {
        m_HorizontalScroll = makeBar("horizontal_scroll");
        m_HorizontalScroll->SetAnchor(kAnchorLeft | kAnchorRight | kAnchorBottom);
    }
    if (node.GetValueAs<bool>(core::SettingsKey("vert_scroll"))) {
        m_VerticalScroll = makeBar("vertical_scroll");
        m_VerticalScroll->SetAnchor(kAnchorRight | kAnchorTop | kAnchorBottom);
    }
    // Both bars must be loaded before either is placed, because each is shortened by the other's
    // thickness. In a 200 by 100 field with bars 16 wide and 12 high, the horizontal one sits at
    // (0, 88) with size 184 by 12, and the vertical one at (184, 0) with size 16 by 88.
    const float vWidth = m_VerticalScroll ? m_VerticalScroll->GetSize().X : 0.0f;
    const float hHeight = m_HorizontalScroll ? m_HorizontalScroll->GetSize().Y : 0.0f;
    if (m_HorizontalScroll) {
        m_HorizontalScroll->SetPosition(0.0f, m_Size.Y - hHeight);
        m_HorizontalScroll->SetSize(m_Size.X - vWidth, hHeight);
        AddChild(m_HorizontalScroll);
    }
    if (m_VerticalScroll) {
        m_VerticalScroll->SetPosition(m_Size.X - vWidth, 0.0f);
        m_VerticalScroll->SetSize(vWidth, m_Size.Y - hHeight);
        AddChild(m_VerticalScroll);
    }
    KeepSelectionInText();
    SetCaret(static_cast<int>(m_Text.size()), true);
    // The cursor image is a new one, so it has to be hidden again; SetFocused clears the flag.
    m_CursorImage->AddFlags(kHidden);
}

} // namespace vx::gui
