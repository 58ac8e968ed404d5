#pragma once
// The text field: one or several lines of UTF-16 text in one font, with a
// caret picture, a selection, keyboard editing, mouse selection, an undo and
// redo history of 40 steps, optional clipboard use (through the platform
// layer) and optional scroll bars. It tells its parent "got_focus",
// "lost_focus" and "text_changed".
//
// Only letters, digits, the space and (in a multi-line field) the line feed
// are typed in; the letter and digit test is a fixed table of UTF-16 units,
// so it does not depend on the process locale. Pasted text goes through the
// same test. Main thread only.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "graphics/image/Image.h"
#include "gui/Widget.h"

#include <deque>
#include <string>
#include <string_view>

namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace vx::gui {

class CImageWidget;
class CScrollWidget;

// Engine key codes the field acts on.
enum EditKey : int {
    kKeyLeft = 10000,
    kKeyRight = 10001,
    kKeyUp = 10002,
    kKeyDown = 10003,
    kKeyHome = 10004,
    kKeyEnd = 10005,
    kKeyPageUp = 10006,
    kKeyPageDown = 10007,
    kKeyDelete = 10009,
    kKeyBackspace = 10011,
    kKeyEnter = 10012,
};

// Letters and digits by a fixed table of UTF-16 units (no locale).
bool IsTextLetterOrDigit(char16_t c);
// Punctuation and symbols by a fixed table of UTF-16 units (no locale).
bool IsTextPunctuation(char16_t c);
// Characters as the field counts them (its length limit, caret moves,
// deletion): a surrogate pair is one character, any other unit one.
std::size_t CountTextChars(std::u16string_view text);
// Cuts the text to at most count characters, never between a pair's halves.
void CutTextToChars(std::u16string& text, std::size_t count);

// The undo and redo list: at most depth + 1 states.
class CEditHistory {
public:
    explicit CEditHistory(std::size_t depth) : m_Depth(depth) {}
    void Push(const std::u16string& text);
    bool CanUndo() const { return !m_States.empty() && m_Cursor >= 2; }
    const std::u16string& Undo();
    bool CanRedo() const { return !m_States.empty() && m_Cursor < m_States.size(); }
    const std::u16string& Redo();
    std::size_t Size() const { return m_States.size(); }

private:
    std::deque<std::u16string> m_States;
    // Entries up to and including the current one.
    std::size_t m_Cursor = 0;
    std::size_t m_Depth;
};

class CEditWidget : public CWidget {
public:
    static constexpr int kHistoryDepth = 40;
    // A paste into a field without a length limit takes at most this much.
    static constexpr std::size_t kMaxPaste = 32768;

    CEditWidget(const graphics::CImage& backImage, const graphics::CImage& cursorImage, std::u16string_view text,
                const graphics::CFont* font, const misc::Insets& insets, std::string_view name, std::int32_t layer,
                std::uint32_t eventMask);
    ~CEditWidget() override;

    void OnEvent(const char* name, CBaseWidget* sender) override;
    bool OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase) override;
    bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase) override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    void SetFocused(bool focused) override;
    virtual void FireChangeEvent();

    // Cut to the limit, recorded in the history, caret at the end. After
    // every change of the text (these two, undo, redo, loading) the caret and
    // the selection lie inside it and never between the halves of a pair.
    void SetText(std::u16string_view text);
    // As SetText, keeping the caret's index.
    void ApplyText(std::u16string_view text);
    const std::u16string& GetText() const { return m_Text; }
    // In characters (CountTextChars); the text is cut at its next change.
    void SetMaxChars(unsigned maxChars) { m_MaxChars = maxChars; }
    // Clamped and ordered; an end inside a pair takes the whole pair.
    void SetSelection(int a, int b);
    int GetSelectionStart() const { return m_SelStart; }
    int GetSelectionEnd() const { return m_SelEnd; }
    void SetCaret(int index, bool ensureVisible);
    int GetCaret() const { return m_Caret; }
    void SetColorAt(int index, const misc::Color& color);
    void SetJustification(int justification);
    void SetFont(const graphics::CFont* font) { m_Font = font; }
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const { return m_MultiLine; }
    const CEditHistory& GetHistory() const { return m_History; }
    CImageWidget* GetCursorImage() const { return m_CursorImage.get(); }
    CScrollWidget* GetHorizontalScroll() const { return m_HorizontalScroll.get(); }
    CScrollWidget* GetVerticalScroll() const { return m_VerticalScroll.get(); }
    // The character index under a point of the widget's coordinates.
    int CharIndexAtPoint(int x, int y) const;
    misc::IntRect GetTextArea() const;

    static void EnableClipboard(bool enabled);
    static bool IsClipboardEnabled();
    // The string is kept, not copied; null forbids nothing.
    static void SetForbiddenChars(const char16_t* chars);
    // Whether a one-line field takes the character whatever its font: a
    // letter, a digit or a space, and not forbidden.
    static bool TakesChar(char16_t c);

private:
    bool Accepts(char16_t c) const;
    std::uint32_t Flags() const { return static_cast<std::uint32_t>(m_Horizontal | m_Vertical); }
    void TextChanged();
    void SizeToBackground();
    void SetupParts();
    // The rectangle of the character the caret stands after (step 4 of placing it).
    bool ReferenceRect(misc::IntRect& rect) const;
    // Shift: from the anchor to the caret; otherwise empty at the caret.
    void Extend(bool shift, int anchor);
    int LineStart() const;
    int LineEnd() const;
    void DeleteSelection();
    void Paste();
    bool AtMaxChars() const { return m_MaxChars != 0 && CountTextChars(m_Text) >= m_MaxChars; }
    void OrderSelection(int a, int b);
    void KeepSelectionInText();

    CEditHistory m_History{kHistoryDepth};
    const graphics::CFont* m_Font = nullptr;
    std::u16string m_Text;
    int m_Horizontal = 0x20;
    int m_Vertical = 0x200;
    WidgetInsets m_TextInsets;
    unsigned m_MaxChars = 0;
    misc::Color m_Colors[3] = {misc::Color(255, 255, 255, 255), misc::Color(255, 64, 64, 64),
                               misc::Color(255, 192, 192, 192)};
    boost::intrusive_ptr<CImageWidget> m_BackImage;
    boost::intrusive_ptr<CImageWidget> m_CursorImage;
    boost::intrusive_ptr<CScrollWidget> m_HorizontalScroll;
    boost::intrusive_ptr<CScrollWidget> m_VerticalScroll;
    bool m_MultiLine = false;
    int m_Caret = 0;
    int m_SelStart = 0;
    int m_SelEnd = 0;
    bool m_Selecting = false;
};

} // namespace vx::gui
