// The SDL backend's translation of SDL input into window messages.
#include "platform/Window.h"
#include "platform/WindowTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::platform;
using Kind = SdlInputForTest::Kind;

// The translation remembers earlier input, such as the last press and the held modifiers, so each
// test starts from a reset.
struct SdlTranslation : ::testing::Test {
    void SetUp() override { ResetSdlTranslationForTest(); }

    // Cursor queries are dropped so that out[0] is the message a test asks about.
    std::vector<WindowMessage> Feed(SdlInputForTest in)
    {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : TranslateSdlInputForTest(in))
            if (m.message != WM_SETCURSOR) out.push_back(m);
        return out;
    }
    // Gives the first message's number, or 0 when the input produced none. The fixed default
    // position keeps distance out of the double-click tests, which vary only button and time.
    std::uint32_t Button(Kind kind, int sdlButton, std::uint32_t time, int x = 5, int y = 5)
    {
        SdlInputForTest in;
        in.kind = kind;
        in.sdlButton = sdlButton;
        in.time = time;
        in.x = x;
        in.y = y;
        const auto out = Feed(in);
        return out.empty() ? 0 : out[0].message;
    }
    std::vector<WindowMessage> Key(Kind kind, const char* name, bool repeat = false)
    {
        SdlInputForTest in;
        in.kind = kind;
        in.keyName = name;
        in.repeat = repeat;
        return Feed(in);
    }
};

TEST_F(SdlTranslation, SecondPressOfAPairIsTheButtonsDoubleClick)
{
    struct Row {
        Kind kind;
        int sdlButton;
        std::uint32_t time;
        std::uint32_t expected;
    };
    // The rows run in order on one shared state, so each result depends on the rows above it. The
    // left press at 200 follows the one at 100 and completes a pair; that uses the pair up, so the
    // press at 300 is plain again. The right and middle pairs have no release between their
    // presses and still count. SDL numbers the buttons 1 left, 2 middle, 3 right.
    const Row rows[] = {
        {Kind::ButtonDown, 1, 100, WM_LBUTTONDOWN},
        {Kind::ButtonUp, 1, 150, WM_LBUTTONUP},
        {Kind::ButtonDown, 1, 200, WM_LBUTTONDBLCLK},
        {Kind::ButtonUp, 1, 250, WM_LBUTTONUP},
        {Kind::ButtonDown, 1, 300, WM_LBUTTONDOWN}, // a third press is a press
        {Kind::ButtonDown, 3, 1000, WM_RBUTTONDOWN},
        {Kind::ButtonDown, 3, 1100, WM_RBUTTONDBLCLK},
        {Kind::ButtonUp, 3, 1150, WM_RBUTTONUP},
        {Kind::ButtonDown, 2, 2000, WM_MBUTTONDOWN},
        {Kind::ButtonDown, 2, 2100, WM_MBUTTONDBLCLK},
        {Kind::ButtonUp, 2, 2200, WM_MBUTTONUP},
        {Kind::ButtonDown, 4, 3000, 0}, // side buttons have no message
    };
    // The times are unique, so printing the time is enough to name the failing row.
    for (const Row& r : rows) EXPECT_EQ(Button(r.kind, r.sdlButton, r.time), r.expected) << r.time;
}

TEST_F(SdlTranslation, KeysGetVirtualKeysAndScanCodes)
{
    // Letters and digits use their ASCII codes as virtual keys, and function keys count up from
    // VK_F1, so F5 is VK_F1 + 4. Keypad Enter shares VK_RETURN with the main key, and a left or
    // right modifier is reported under its general code.
    const std::pair<const char*, int> table[] = {
        {"A", 'A'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"F1", VK_F1},
        {"F5", VK_F1 + 4},
        {"F12", VK_F12},
        {"Left", VK_LEFT},
        {"Right", VK_RIGHT},
        {"Up", VK_UP},
        {"Down", VK_DOWN},
        {"Home", VK_HOME},
        {"End", VK_END},
        {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},
        {"Insert", VK_INSERT},
        {"Delete", VK_DELETE},
        {"Space", VK_SPACE},
        {"Backspace", VK_BACK},
        {"Return", VK_RETURN},
        {"Tab", VK_TAB},
        {"Escape", VK_ESCAPE},
        {"/", VK_OEM_2},
        {"-", VK_OEM_MINUS},
        {"=", VK_OEM_PLUS},
        {";", VK_OEM_1},
        {"Keypad 7", VK_NUMPAD0 + 7},
        {"Keypad Enter", VK_RETURN},
        {"Left Shift", VK_SHIFT},
        {"Right Ctrl", VK_CONTROL},
    };
    for (const auto& [name, vk] : table) {
        const auto down = Key(Kind::KeyDown, name);
        ASSERT_FALSE(down.empty()) << name;
        EXPECT_EQ(down[0].message, WM_KEYDOWN) << name;
        EXPECT_EQ(down[0].wParam, static_cast<std::uint32_t>(vk)) << name;
        // Releasing the key lets the next row start with nothing held; a modifier left down could
        // change how later keys are reported.
        Key(Kind::KeyUp, name);
    }
    const auto a = Key(Kind::KeyDown, "A");
    // Bits 16 to 23 of a key message's lParam hold the scan code.
    EXPECT_EQ((static_cast<std::uint32_t>(a[0].lParam) >> 16) & 0xFF, 0x1Eu) << "set-1 scan code of A";
    const auto repeat = Key(Kind::KeyDown, "A", true);
    // Bit 30 says the key was already down, which marks an automatic repeat.
    EXPECT_NE(static_cast<std::uint32_t>(repeat[0].lParam) & (1u << 30), 0u);
    const auto up = Key(Kind::KeyUp, "A");
    EXPECT_EQ(up[0].message, WM_KEYUP);
    // Bit 31 is set when the key is being released.
    EXPECT_NE(static_cast<std::uint32_t>(up[0].lParam) & (1u << 31), 0u);
    const auto right = Key(Kind::KeyDown, "Right");
    EXPECT_NE(static_cast<std::uint32_t>(right[0].lParam) & (1u << 24), 0u) << "arrows are extended keys";
    // A name with no virtual key yields no message at all, rather than a key message with code 0.
    EXPECT_TRUE(Key(Kind::KeyDown, "Unknown Key Name").empty());
}

TEST_F(SdlTranslation, AltMakesSystemKeysAndShiftAReachesItsCharacter)
{
    Key(Kind::KeyDown, "Left Alt");
    const auto altX = Key(Kind::KeyDown, "X");
    EXPECT_EQ(altX[0].message, WM_SYSKEYDOWN);
    // Bit 29 tells that Alt was held during the press.
    EXPECT_NE(static_cast<std::uint32_t>(altX[0].lParam) & (1u << 29), 0u);
    // Both keys go up before the second half; with Alt still held, the A below would be a system
    // key.
    Key(Kind::KeyUp, "X");
    Key(Kind::KeyUp, "Left Alt");

    Key(Kind::KeyDown, "Left Shift");
    const auto shiftA = Key(Kind::KeyDown, "A");
    // SDL reports typed text apart from the key press, so the test feeds the text event itself,
    // right after its key.
    SdlInputForTest text;
    text.kind = Kind::Text;
    text.text = "A";
    const auto chars = Feed(text);
    // The key press alone must give no WM_CHAR. The character comes from the text event, and
    // making it in both places would type it twice.
    ASSERT_EQ(shiftA.size(), 1u);
    EXPECT_EQ(shiftA[0].wParam, static_cast<std::uint32_t>('A'));
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, WM_CHAR);
    EXPECT_EQ(chars[0].wParam, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(chars[0].lParam, shiftA[0].lParam) << "a character carries its key's data";
}

TEST_F(SdlTranslation, TextBecomesUtf16UnitsAndTheWheelNotchesOf120)
{
    SdlInputForTest text;
    text.kind = Kind::Text;
    text.text = "\xC3\xA9\xF0\x9F\x98\x80"; // é and U+1F600
    const auto chars = Feed(text);
    // é fits in one UTF-16 unit, while U+1F600 needs two: 0x1F600 - 0x10000 = 0xF600, whose upper
    // ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, 0xE9u);
    EXPECT_EQ(chars[1].wParam, 0xD83Du);
    EXPECT_EQ(chars[2].wParam, 0xDE00u);

    const auto wheel = [&](float y, bool flipped) {
        SdlInputForTest in;
        in.kind = Kind::Wheel;
        in.wheelY = y;
        in.wheelFlipped = flipped;
        const auto out = Feed(in);
        // The wheel distance is a signed value in the high word: -240 travels as 0xFF10, and the
        // cast to 16 bits brings the sign back. No message also counts as 0.
        return out.empty() ? 0 : static_cast<int>(static_cast<std::int16_t>(HiWord(out[0].wParam)));
    };
    EXPECT_EQ(wheel(1.0f, false), 120);
    EXPECT_EQ(wheel(-2.0f, false), -240);
    // A flipped wheel reports the opposite direction, so the sign is turned round.
    EXPECT_EQ(wheel(1.0f, true), -120);
    // Half a notch is passed on as 60, neither rounded nor held back until a full notch.
    EXPECT_EQ(wheel(0.5f, false), 60);
    EXPECT_EQ(wheel(0.0f, false), 0);
}

} // namespace
