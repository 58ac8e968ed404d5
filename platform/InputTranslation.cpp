// Raw input into Win32-style window messages, the same for SDL and for the
// input that tests inject.
#include "platform/WindowInternal.h"

#include <cstdlib>

namespace vx::platform::detail {

namespace {

// Letter virtual keys equal their upper-case ASCII codes, which Key relies on when it computes
// control characters.
bool IsLetter(int vk) { return vk >= 'A' && vk <= 'Z'; }

// The plain key that a sided one reports in its messages.
int PlainKey(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

// The left-hand side of a plain modifier injected without a side.
int SidedKey(int vk)
{
    switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return vk;
    }
}

// Rows are left, right and middle, as in m_Buttons. The table is indexed unchecked, so the caller
// must reject other buttons first, as MouseButton does.
std::uint32_t ButtonMessage(int button, int kind) // kind 0 down, 1 up, 2 double click
{
    static constexpr std::uint32_t table[3][3] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    return table[button][kind];
}

WindowMessage Make(WindowId w, std::uint32_t msg, std::uint32_t wp, std::int32_t lp, std::uint32_t time)
{
    WindowMessage m;
    m.window = w;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = time;
    return m;
}

} // namespace

// Unlike ReleaseAll, this also drops m_LastKeyLParam: everything returns to its freshly
// constructed state.
void InputTranslator::Reset() { *this = InputTranslator(); }

// Stores one key and recomputes the unsided key that depends on it. Passing VK_SHIFT itself would
// set only that entry, and the next change of either side would overwrite it; Key therefore maps
// to a side first.
void InputTranslator::SetKey(int vk, bool down)
{
    if (vk <= 0 || vk >= kVirtualKeyCount) return;
    m_Keys[static_cast<std::size_t>(vk)] = down;
    const int plain = PlainKey(vk);
    if (plain != vk) {
        // The plain key is held while either side is.
        bool any = false;
        // With both Shift keys held, releasing the left one leaves VK_SHIFT down because VK_RSHIFT
        // still is.
        if (plain == VK_SHIFT) any = m_Keys[VK_LSHIFT] || m_Keys[VK_RSHIFT];
        if (plain == VK_CONTROL) any = m_Keys[VK_LCONTROL] || m_Keys[VK_RCONTROL];
        if (plain == VK_MENU) any = m_Keys[VK_LMENU] || m_Keys[VK_RMENU];
        m_Keys[static_cast<std::size_t>(plain)] = any;
    }
}

bool InputTranslator::IsKeyDown(int vk) const
{
    if (vk <= 0 || vk >= kVirtualKeyCount) return false;
    return m_Keys[static_cast<std::size_t>(vk)];
}

// Reads the state at the moment of the call, so a caller must record a button or key change before
// asking for the flags that go with it.
std::uint32_t InputTranslator::MouseKeyFlags() const
{
    std::uint32_t flags = 0;
    if (m_Buttons[0]) flags |= MK_LBUTTON;
    if (m_Buttons[1]) flags |= MK_RBUTTON;
    if (m_Buttons[2]) flags |= MK_MBUTTON;
    if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Forgets held input without producing any up messages. The remembered press goes too, so the next
// click cannot complete a double click begun before.
void InputTranslator::ReleaseAll()
{
    m_Keys.fill(false);
    m_Buttons.fill(false);
    m_LastPress.valid = false;
}

void InputTranslator::MouseMove(WindowId window, int x, int y, std::uint32_t time, MessageList& out)
{
    // Windows asks the window for its cursor before every mouse message.
    out.push_back(Make(window, WM_SETCURSOR, window, MakeLParam(HTCLIENT, WM_MOUSEMOVE), time));
    out.push_back(Make(window, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(x, y), time));
}

void InputTranslator::MouseButton(WindowId window, int button, bool down, int x, int y, std::uint32_t time,
                                  MessageList& out)
{
    if (button < 0 || button > 2) return;
    if (!down) {
        // Cleared before the flags are read: a left release reports no MK_LBUTTON unless another
        // press sets it again.
        m_Buttons[static_cast<std::size_t>(button)] = false;
        out.push_back(Make(window, ButtonMessage(button, 1), MouseKeyFlags(), MakeLParam(x, y), time));
        return;
    }
    // The second press of the same button, soon and near enough, is a double
    // click; the press after it starts a new pair.
    bool isDouble = false;
    // Time and distance are measured from the first press, both limits inclusive. Another button's
    // press in between replaces the remembered one and so breaks the pair.
    if (m_LastPress.valid && m_LastPress.button == button && time - m_LastPress.time <= kDoubleClickTime &&
        std::abs(x - m_LastPress.x) <= kDoubleClickHalfSize && std::abs(y - m_LastPress.y) <= kDoubleClickHalfSize) {
        isDouble = true;
        // Three quick presses thus give down, double click, down, not two double clicks in a row.
        m_LastPress.valid = false;
    } else {
        m_LastPress = {true, button, x, y, time};
    }
    // Set before the flags are read, so the press message's wParam includes its own button.
    m_Buttons[static_cast<std::size_t>(button)] = true;
    const std::uint32_t msg = ButtonMessage(button, isDouble ? 2 : 0);
    out.push_back(Make(window, WM_SETCURSOR, window, MakeLParam(HTCLIENT, static_cast<std::int32_t>(msg)), time));
    out.push_back(Make(window, msg, MouseKeyFlags(), MakeLParam(x, y), time));
}

void InputTranslator::Wheel(WindowId window, int delta, Point screen, std::uint32_t time, MessageList& out)
{
    if (delta == 0) return;
    // The delta travels as a signed 16-bit value in the high word of wParam. Without the clamp
    // 40000 would wrap to -25536 and scroll the other way; -120 is stored as 0xFF88.
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    const std::uint32_t wp = MakeWParam(MouseKeyFlags(), static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)));
    // This message carries screen coordinates, hence the Point parameter in place of x and y.
    out.push_back(Make(window, WM_MOUSEWHEEL, wp, MakeLParam(screen.x, screen.y), time));
}

// Turns one key change into a key message and, for a press of certain keys, a character message.
// The held state is updated first, since both the choice of message and the lParam depend on it.
// Ordinary typed characters come through Text instead.
void InputTranslator::Key(WindowId window, int virtualKey, int scanCode, bool extended, bool down, bool repeat,
                          std::uint32_t time, MessageList& out)
{
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount) return;
    // State is kept per side while messages carry the plain key: an injected VK_SHIFT is stored as
    // VK_LSHIFT and reported as VK_SHIFT.
    const int sided = SidedKey(virtualKey);
    const int plain = PlainKey(virtualKey);
    // Taken before SetKey because releasing Alt clears it: the release of Alt alone must still
    // count as made with Alt down and give WM_SYSKEYUP.
    const bool altBefore = IsKeyDown(VK_MENU);
    SetKey(sided, down);
    const bool alt = down ? IsKeyDown(VK_MENU) : altBefore;
    const bool ctrl = IsKeyDown(VK_CONTROL);
    // Alt without Ctrl makes system keys (Ctrl+Alt is AltGr and types); F10 is
    // always one.
    const bool system = (alt && !ctrl) || plain == VK_F10;

    // The lParam layout of Win32 key messages: repeat count 1 in the low word, scan code in bits
    // 16 to 23, then the flags. Releasing a key with scan code 0x1E and no Alt gives 0xC01E0001.
    std::uint32_t lp = 1u | (static_cast<std::uint32_t>(scanCode & 0xFF) << 16);
    if (extended) lp |= 1u << 24;
    if (alt) lp |= 1u << 29;
    // Bit 30 says the key was already down before this message, which holds for a repeat and for a
    // release.
    if (!down || repeat) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    const auto lParam = static_cast<std::int32_t>(lp);

    std::uint32_t msg;
    if (down)
        msg = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        msg = system ? WM_SYSKEYUP : WM_KEYUP;
    out.push_back(Make(window, msg, static_cast<std::uint32_t>(plain), lParam, time));
    if (!down) return;
    // Kept for Text, whose characters arrive without key data and take the lParam of the latest
    // press.
    m_LastKeyLParam = lParam;

    // The characters that TranslateMessage makes of keys without a text event.
    int ch = 0;
    // Zero means no character. Ctrl with a letter gives its control code, so Ctrl+A is 1 and
    // Ctrl+Z is 26; with Alt held as well it gives none, since AltGr combinations type through
    // Text.
    switch (plain) {
    case VK_BACK: ch = ctrl ? 0x7F : 0x08; break;
    case VK_TAB: ch = ctrl ? 0 : 0x09; break;
    case VK_RETURN: ch = ctrl ? 0x0A : 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default:
        if (ctrl && !alt && IsLetter(plain)) ch = plain - 'A' + 1;
        break;
    }
    if (ch) out.push_back(Make(window, system ? WM_SYSCHAR : WM_CHAR, static_cast<std::uint32_t>(ch), lParam, time));
}

// Sends one message per UTF-16 unit, so a character beyond U+FFFF arrives as two, high surrogate
// first. Call it after Key for the same press, or the characters carry an older key's lParam.
void InputTranslator::Text(WindowId window, const std::u16string& text, std::uint32_t time, MessageList& out)
{
    // The same rule as in Key, without F10: Alt alone makes system characters, while AltGr text
    // stays WM_CHAR.
    const bool system = IsKeyDown(VK_MENU) && !IsKeyDown(VK_CONTROL);
    for (char16_t unit : text) out.push_back(Make(window, system ? WM_SYSCHAR : WM_CHAR, unit, m_LastKeyLParam, time));
}

// Returns 0, not extended, for a usage without an entry, such as 100. The extended pointer may be
// null.
int Set1ScanCode(int hid, bool* extended)
{
    // USB HID usage 4 (A) to 99 (keypad period) in PC set 1.
    static constexpr unsigned char kMain[] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, // A-P
        0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                                     // Q-Z
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                                     // 1-0
        0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, // Enter-.
        0x35, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,             // / caps F1-F12
        0x37, 0x46, 0x45, 0x52, 0x47, 0x49, 0x53, 0x4F, 0x51, 0x4D, 0x4B, 0x50, 0x48,                   // PrtSc-Up
        0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, // NumLock-KP0
        0x53,                                                                                           // KP .
    };
    static_assert(sizeof(kMain) == 96);
    // The flag tells apart keys that share a code: usages 40 and 88, the two Enter keys, both give
    // 0x1C, and only 88 is extended.
    bool ext = false;
    int code = 0;
    if (hid >= 4 && hid <= 99) {
        code = kMain[hid - 4];
        // PrintScreen, Insert ... Up arrow, keypad divide and enter carry E0.
        ext = (hid >= 70 && hid <= 82 && hid != 71 && hid != 72) || hid == 84 || hid == 88;
    } else {
        // The modifiers lie far above the table's range. Left and right Ctrl share 0x1D and differ
        // by the flag, while the two Shift keys have codes of their own.
        switch (hid) {
        case 101:
            code = 0x5D;
            ext = true;
            break;                    // application
        case 224: code = 0x1D; break; // left Ctrl
        case 225: code = 0x2A; break; // left Shift
        case 226: code = 0x38; break; // left Alt
        case 227:
            code = 0x5B;
            ext = true;
            break; // left GUI
        case 228:
            code = 0x1D;
            ext = true;
            break;                    // right Ctrl
        case 229: code = 0x36; break; // right Shift
        case 230:
            code = 0x38;
            ext = true;
            break; // right Alt
        case 231:
            code = 0x5C;
            ext = true;
            break; // right GUI
        default: break;
        }
    }
    if (extended) *extended = ext;
    return code;
}

// Never fails: malformed input becomes U+FFFD and decoding goes on. The bounds checks come before
// each look ahead, so a sequence cut off at the end of the text is not read past.
std::u16string Utf8To16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        const unsigned char c = byte(i);
        // The defaults stand when no branch matches: a stray or truncated lead byte yields one
        // U+FFFD and consumes a single byte, so the loop always advances.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (byte(i + 1) & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
            len = 2;
            // Overlong forms are refused: C0 80 would decode to 0 and becomes one U+FFFD for both
            // bytes.
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (byte(i + 1) & 0xC0) == 0x80 && (byte(i + 2) & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
            len = 3;
            // Besides overlong forms this refuses encoded surrogates, which would otherwise put
            // unpaired halves into the UTF-16 text.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (byte(i + 1) & 0xC0) == 0x80 && (byte(i + 2) & 0xC0) == 0x80 &&
                   (byte(i + 3) & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
                 (byte(i + 3) & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// The reverse of Utf8To16 for well-formed text; an unpaired surrogate becomes U+FFFD, so the
// result is valid UTF-8.
std::string Utf16To8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a pair: 0xD83D and 0xDE00 give 0x1F600. The extra increment skips the low
            // half, which would otherwise be taken for an unpaired one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // Picks the shortest form that holds the value: U+20AC takes three bytes, E2 82 AC.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace vx::platform::detail
