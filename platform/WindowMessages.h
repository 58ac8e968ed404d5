/*
 * Holds the vocabulary of the window messages: the queued record, the numbers that fill it and the
 * helpers that pack two 16-bit halves into one 32-bit parameter. A producer writes a message
 * number and its parameters into a WindowMessage, mostly through MakeLParam and MakeWParam. A
 * consumer picks the meaning of the parameters by the message number and takes coordinates out
 * again with LParamX and LParamY, which bring back the sign that the packing cut off. Nothing here
 * keeps state, and the constants are inline, so the header can be included in many sources.
 */
#pragma once
// The window messages, virtual keys and window styles of the engine, with the
// numbers Win32 publishes for them: they reach the replay file and the log, so
// they keep their published values. The platform layer produces these records
// from SDL events (or from injected input on the headless backend).
#include <cstdint>

namespace vx::platform {

// 0 is no window.
using WindowId = std::uint32_t;

// One message taken from the queue.
struct WindowMessage {
    WindowId window = 0;
    std::uint32_t message = 0;
    // The meaning of both parameters depends on message. For WM_SIZE this is a SIZE_ value and
    // lParam holds the client width and height.
    std::uint32_t wParam = 0;
    // 32 bits on every build, unlike Win32's own LPARAM on 64-bit systems, so a pointer does not
    // fit in here.
    std::int32_t lParam = 0;
    std::uint32_t time = 0; // milliseconds of GetTickCountMs when the message was made
};

// ---- Messages ----
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_ENDSESSION = 0x0016;
inline constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr std::uint32_t WM_SETTINGCHANGE = 0x001A;
// WM_SETTINGCHANGE's wParam when the window frames' metrics changed.
inline constexpr std::uint32_t SPI_SETNONCLIENTMETRICS = 0x002A;
// The SDL backend sends wParam 1 when its window gains the focus and 0 when it loses it.
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr std::uint32_t WM_SETCURSOR = 0x0020;
inline constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
// wParam is the colour depth in bits, 32 or 16 from the SDL backend, and lParam packs the new
// width and height.
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_DEADCHAR = 0x0103;
// Win32 sends the SYS variants for keys pressed while Alt is held, and for F10.
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
// The button messages run in steps of three, in the order left, right, middle, each with down, up
// and double click: the right button's down is 0x0201 + 3 = 0x0204.
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
// In Win32 this takes the place of the second button-down of a double click; it does not come in
// addition to it.
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
// On Win32 the wheel distance is the signed high word of wParam, and lParam holds desktop
// coordinates where the other mouse messages hold client ones.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr std::uint32_t WM_DWMNCRENDERINGCHANGED = 0x031F;
inline constexpr std::uint32_t WM_DWMSENDICONICTHUMBNAIL = 0x0323;
// Messages registered by name are numbered from here.
inline constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;

// WM_SIZE wParam.
inline constexpr std::uint32_t SIZE_RESTORED = 0;
inline constexpr std::uint32_t SIZE_MINIMIZED = 1;
inline constexpr std::uint32_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam.
inline constexpr std::uint32_t SC_SIZE = 0xF000;
// Win32 uses the low four bits of a WM_SYSCOMMAND wParam itself, so there the value is masked with
// 0xFFF0 before it is compared with these.
inline constexpr std::uint32_t SC_MOVE = 0xF010;
inline constexpr std::uint32_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint32_t SC_CLOSE = 0xF060;
inline constexpr std::uint32_t SC_KEYMENU = 0xF100;
inline constexpr std::uint32_t SC_RESTORE = 0xF120;

// WM_ENDSESSION lParam: the application is asked to close.
inline constexpr std::uint32_t ENDSESSION_CLOSEAPP = 0x00000001;

// WM_SETCURSOR lParam low word: the pointer is over the client area.
inline constexpr std::uint32_t HTCLIENT = 1;

// Mouse message wParam.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;

// One notch of the wheel.
inline constexpr int WHEEL_DELTA = 120;

// ---- Virtual keys ----
inline constexpr int VK_BACK = 0x08;
// Letters and digits have no constants, because their key codes are the ASCII values of the
// capital letter or digit: 'A' is 0x41 and '0' is 0x30.
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
// The plain modifier codes stand for either side; the sided ones start at VK_LSHIFT.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The keypad digits follow each other, so 9 is 0x60 + 9 = 0x69, right before VK_MULTIPLY.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
// The function keys are consecutive up to VK_F24, so Fn is VK_F1 + n - 1: F12 is 0x70 + 11 = 0x7B.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;      // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;   // =+
inline constexpr int VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr int VK_OEM_MINUS = 0xBD;  // -_
inline constexpr int VK_OEM_PERIOD = 0xBE; // .>
inline constexpr int VK_OEM_2 = 0xBF;      // /?
inline constexpr int VK_OEM_3 = 0xC0;      // `~
inline constexpr int VK_OEM_4 = 0xDB;      // [{
inline constexpr int VK_OEM_5 = 0xDC;      // backslash |
inline constexpr int VK_OEM_6 = 0xDD;      // ]}
inline constexpr int VK_OEM_7 = 0xDE;      // '"
// Size of a table indexed by virtual key; valid indices are 0 to 255.
inline constexpr int kVirtualKeyCount = 256;

// ---- Window styles ----
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
// Two bits, so a test for a caption must compare the masked value with WS_CAPTION; a nonzero
// result may mean that just one of them is set.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing, being zero, and so cannot be tested for with a
// mask.
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline constexpr int HWND_TOP = 0;
inline constexpr int HWND_TOPMOST = -1;
inline constexpr int HWND_NOTOPMOST = -2;
// The SWP_NO flags switch parts of the call off: in Win32, flags of 0 mean move, resize, reorder
// and activate.
inline constexpr std::uint32_t SWP_NOSIZE = 0x0001;
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint32_t SWP_NOZORDER = 0x0004;
inline constexpr std::uint32_t SWP_NOACTIVATE = 0x0010;

// System cursors.
inline constexpr std::uint32_t IDC_ARROW = 32512;
inline constexpr std::uint32_t IDC_IBEAM = 32513;
inline constexpr std::uint32_t IDC_WAIT = 32514;
inline constexpr std::uint32_t IDC_CROSS = 32515;
inline constexpr std::uint32_t IDC_UPARROW = 32516;
inline constexpr std::uint32_t IDC_SIZENWSE = 32642;
inline constexpr std::uint32_t IDC_SIZENESW = 32643;
inline constexpr std::uint32_t IDC_SIZEWE = 32644;
inline constexpr std::uint32_t IDC_SIZENS = 32645;
inline constexpr std::uint32_t IDC_SIZEALL = 32646;
inline constexpr std::uint32_t IDC_NO = 32648;
inline constexpr std::uint32_t IDC_HAND = 32649;
inline constexpr std::uint32_t IDC_APPSTARTING = 32650;
inline constexpr std::uint32_t IDC_HELP = 32651;

// ---- Packing helpers ----
constexpr std::uint16_t LoWord(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFFu); }
constexpr std::uint16_t HiWord(std::uint32_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFFu); }
// Two signed 16-bit coordinates, as mouse messages carry them.
constexpr std::int32_t MakeLParam(std::int32_t low, std::int32_t high)
{
    // The casts to unsigned come first so that shifting a negative value is well defined.
    // MakeLParam(-5, 10) gives 0x000AFFFB. Only the low 16 bits of each value survive: 40000 comes
    // back from LParamX as -25536.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}
// The unsigned counterpart for wParam. With MK_LBUTTON as low and a wheel delta of -120 as high,
// the result is 0xFF880001.
constexpr std::uint32_t MakeWParam(std::uint32_t low, std::uint32_t high)
{
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
constexpr std::int32_t LParamX(std::int32_t lParam)
{
    // The step through int16_t extends the sign: the low word 0xFFFB becomes -5, where LoWord
    // alone would give 65531.
    return static_cast<std::int16_t>(LoWord(static_cast<std::uint32_t>(lParam)));
}
constexpr std::int32_t LParamY(std::int32_t lParam)
{
    // Same sign extension for the upper half: 0x000AFFFB gives 10.
    return static_cast<std::int16_t>(HiWord(static_cast<std::uint32_t>(lParam)));
}

} // namespace vx::platform
