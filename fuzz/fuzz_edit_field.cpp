// Fuzzes the edit field with sequences of typed characters, keys (with Shift
// and Ctrl), texts set and applied, selections, caret moves, length limits,
// clipboard contents, mouse presses and drags, focus and font changes. Texts
// are drawn from a small alphabet that holds surrogate pairs, lone halves and
// line feeds. After every step the caret and both selection ends must lie in
// the text, ordered, and never between the halves of a pair.
#include "core/settings/SettingsGroup.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"
#include "gui/EditWidget.h"
#include "gui/Window.h"
#include "platform/Window.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vx::gui::CEditWidget;

void Check(bool ok)
{
    // Aborting ends the process, so a broken rule counts as a crash of the input, and it still
    // fires in builds that define NDEBUG, where an assert would vanish.
    if (!ok) std::abort();
}

// Reads the input byte by byte; past its end every read gives 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_At >= m_Size; }
    // The position stops at the size, so reading on past the end is harmless; an input cut short
    // inside a step still completes that step with zero operands.
    std::uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
};

// The letters a to h, digits, a space, a line feed, punctuation, U+1F600 as
// its two halves, and a lone low half.
constexpr char16_t kUnits[] = {u'a', u'b', u'c',  u'd', u'e',   u'f',   u'g',   u'h',
                               u'1', u' ', u'\n', u'.', 0xD83D, 0xDE00, 0xDC01, u'-'};

// The first byte gives 0 to 23 draws, not units: a draw with the top bit set adds two units, so a
// text can reach 46. Other bytes pick from the table, where 12 and then 13 also happen to form a
// pair, while 12 followed by 0 leaves a lone high half before an 'a'.
std::u16string Text(Reader& in)
{
    std::u16string text;
    const int length = in.Byte() % 24;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.Byte();
        // Odd bytes bring a whole pair, so pairs are common.
        if (b & 0x80) {
            text += char16_t(0xD83D);
            text += char16_t(0xDE00);
        } else {
            text += kUnits[b % std::size(kUnits)];
        }
    }
    return text;
}

// Gives -16 to 239, so indices fall below zero and past the end of short texts as well as inside
// them. A byte of 16 gives 0, and an exhausted input gives -16.
int Index(Reader& in) { return static_cast<int>(in.Byte()) - 16; }

const vx::graphics::CFont* LetterFont()
{
    // These are static because callers receive a bare pointer to the font, which has to stay valid
    // after this function returns and across inputs.
    static std::vector<unsigned char> block;
    static vx::graphics::CFont font;
    static bool built = false;
    if (!built) {
        // Set before the attempt, so the build runs at most once per process. If it fails, the
        // font is still returned, just without data set here.
        built = true;
        std::string xml = R"(<?xml version="1.0"?><Font Version="2" PixHeight="24" Space="5" LineGap="2">)";
        // Each letter takes a cell 10 wide with a rect 8 wide: 'c' has k = 2 and gets "20 0 28
        // 12". The digit 1 follows at 80; '.' and '-' are given no Char, so texts also hold
        // characters this description doesn't declare.
        for (int k = 0; k < 8; ++k)
            xml += "<Char Code=\"" + std::string(1, char('a' + k)) + "\" Width=\"10\" Rect=\"" +
                   std::to_string(10 * k) + " 0 " + std::to_string(10 * k + 8) + " 12\"/>";
        xml += R"(<Char Code="1" Width="10" Rect="80 0 88 12"/></Font>)";
        if (vx::graphics::BuildFontData(xml.data(), xml.size(), 256, 128, block, "edit"))
            if (const vx::graphics::FontData* data = vx::graphics::CheckFontData(block.data(), block.size()))
                font.SetData(data);
    }
    return &font;
}

void CheckIndices(const CEditWidget& edit)
{
    const std::u16string& text = edit.GetText();
    const int length = static_cast<int>(text.size());
    // The range tests in splits come first, so the text is never indexed with a bad position. In
    // 'a', 0xD83D, 0xDE00 the places 0, 1 and 3 pass and 2 fails; a position beside a lone half
    // passes, since a split needs a high half directly before a low one.
    const auto inside = [&](int i) {
        const bool splits = i > 0 && i < length && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF &&
                            text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        return i >= 0 && i <= length && !splits;
    };
    Check(inside(edit.GetCaret()));
    Check(inside(edit.GetSelectionStart()));
    Check(inside(edit.GetSelectionEnd()));
    Check(edit.GetSelectionStart() <= edit.GetSelectionEnd());
}

constexpr int kKeys[] = {vx::gui::kKeyLeft,
                         vx::gui::kKeyRight,
                         vx::gui::kKeyUp,
                         vx::gui::kKeyDown,
                         vx::gui::kKeyHome,
                         vx::gui::kKeyEnd,
                         vx::gui::kKeyPageUp,
                         vx::gui::kKeyPageDown,
                         vx::gui::kKeyDelete,
                         vx::gui::kKeyBackspace,
                         vx::gui::kKeyEnter,
                         'C',
                         'V',
                         'X',
                         'A',
                         'Z',
                         'Y',
                         'Q'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    // The first byte fixes the field for the whole run: bit 1 multi-line, 2 horizontal scroll, 4
    // vertical scroll, 8 the letter font. A value of 5 gives a multi-line field with a vertical
    // scroll only.
    const std::uint8_t shape = in.Byte();
    // A field loaded from a declaration, with or without scroll bars.
    auto templates = boost::make_shared<vx::core::CSettingsGroup>();
    templates->ParseXmlText(
        R"(<?xml version="1.0"?><t><scroll_template id="s"/><edit_template id="e"><insets left="3" top="2"/>
        <horizontal_scroll scroll_template="s"/><vertical_scroll scroll_template="s"/></edit_template></t>)");
    auto node = boost::make_shared<vx::core::CSettingsGroup>();
    const std::string declaration =
        std::string("<?xml version=\"1.0\"?><edit_widget edit_template=\"e\" width=\"120\" height=\"60\"") +
        ((shape & 1) ? " multiline=\"true\"" : "") + ((shape & 2) ? " horz_scroll=\"true\"" : "") +
        ((shape & 4) ? " vert_scroll=\"true\"" : "") + "/>";
    node->ParseXmlText(declaration);
    boost::intrusive_ptr<vx::gui::CBaseWindow> window(new vx::gui::CBaseWindow("w"));
    window->SetSize(400, 300);
    boost::intrusive_ptr<CEditWidget> edit(
        new CEditWidget(vx::graphics::CImage(), vx::graphics::CImage(), u"", nullptr, vx::misc::Insets(), "e", 0, 0));
    edit->Load(*node->FindFirstChild(), *templates->FindFirstChild());
    if (shape & 8) edit->SetFont(LetterFont());
    window->AddChild(edit);
    // Keys are handed to the window below, not to the field, so which widget has the focus matters
    // to them; case 11 may take it away or give it back.
    window->SetFocus(edit.get());

    // Each step consumes at least its operation byte, so the loop ends with the input, or after
    // 4096 steps to bound the time of a long one.
    for (int step = 0; step < 4096 && !in.AtEnd(); ++step) {
        const std::uint8_t op = in.Byte();
        // The remainder picks the action while higher bits of the same byte serve as its flags.
        // Both 6 and 19 select case 6, but only 19 (0x13) has 0x10 set.
        switch (op % 13) {
        case 0: edit->OnChar(kUnits[in.Byte() % std::size(kUnits)], 0, 0, false); break;
        case 1: edit->OnChar(static_cast<char16_t>(in.Byte() | in.Byte() << 8), 0, 0, false); break;
        case 2: {
            const int key = kKeys[in.Byte() % std::size(kKeys)];
            window->OnKeyDown(key, in.Byte() & 3, 0, false);
            break;
        }
        case 3: edit->SetText(Text(in)); break;
        case 4: edit->ApplyText(Text(in)); break;
        case 5: {
            // Read in its own statement because the order in which call arguments are evaluated is
            // unspecified; this way the same input always gives the same selection.
            const int a = Index(in);
            edit->SetSelection(a, Index(in));
            break;
        }
        case 6: edit->SetCaret(Index(in), (op & 0x10) != 0); break;
        case 7: edit->SetMaxChars(in.Byte() % 8); break;
        case 8: edit->SetMultiLine((op & 0x10) != 0); break;
        case 9:
            CEditWidget::EnableClipboard((op & 0x10) != 0);
            vx::platform::SetClipboardText(Text(in));
            break;
        case 10: {
            const vx::misc::IntVector p(in.Byte(), in.Byte() % 64);
            // Bit 0x20 is tested first and means a press, with 0x40 then choosing its button;
            // without it, 0x40 means a move and neither means a release. So 36 (0x24) presses
            // button 0, 75 (0x4B) moves and 10 releases. Presses and releases need not match up.
            const bool phase = (op & 0x10) != 0;
            if (op & 0x20)
                window->OnMouseDown(p, 0, op & 0x40 ? 1 : 0, phase);
            else if (op & 0x40)
                window->OnMouseMove(p, 0, phase);
            else
                window->OnMouseUp(p, 0, 0, phase);
            break;
        }
        case 11: window->SetFocus((op & 0x10) ? edit.get() : nullptr); break;
        default: edit->SetFont((op & 0x10) ? LetterFont() : nullptr); break;
        }
        CheckIndices(*edit);
    }
    window->UpdateTree();
    // The switch is static and outlives this window, so it is turned off here to keep case 9 from
    // carrying over into the next input.
    CEditWidget::EnableClipboard(false);
    return 0;
}
