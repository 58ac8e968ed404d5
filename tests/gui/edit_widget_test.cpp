// The edit field: what may be typed, the length limit, the undo history,
// caret and selection keys, and the clipboard through the platform layer.
#include "gui_fixture.h"

#include "core/text/Utf.h"
#include "gui/EditWidget.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "platform/Window.h"
#include "platform/WindowTesting.h"
#include "tests/graphics/text_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vx;
using gui::CEditWidget;

constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The members are public because the case tables below hold lambdas that take an EditTest& and use
// Type, Key and edit through it. A test body is a method of a derived class, and C++ does not let
// it reach protected members through a reference to the base.
class EditTest : public ::testing::Test {
public:
    // The table tests also call this by hand at the start of each case. It replaces both pointers,
    // so a case starts with a new window and a new field and inherits no text, undo history or
    // length limit from the case before.
    void SetUp() override
    {
        window = new test::FakeWindow;
        edit = new CEditWidget(graphics::CImage(), graphics::CImage(), u"", nullptr, misc::Insets(), "e", 0, 0);
        window->AddChild(edit);
    }
    void TearDown() override
    {
        // The clipboard switch and the forbidden characters are static, shared by every edit
        // field. A new field does not reset them, so they are put back here or they would change
        // the tests that run later.
        CEditWidget::EnableClipboard(false);
        CEditWidget::SetForbiddenChars(nullptr);
    }
    // Sends one UTF-16 unit at a time and ignores the result of OnChar, so refused characters just
    // go missing from the text. Tests that care about a refusal call OnChar themselves.
    void Type(std::u16string_view text)
    {
        for (char16_t c : text) edit->OnChar(c, 0, 0, true);
    }
    // Returns what OnKeyDown returns: true when the field used the key, false for one it ignores,
    // such as Q without Ctrl or Ctrl+V while the clipboard is off.
    bool Key(int key, int modifiers = 0) { return edit->OnKeyDown(key, modifiers, 0, true); }
    // "text [start,end) caret"
    std::string State() const
    {
        // The selection and the caret are printed separately because they can differ: after
        // SetText(u"abc") on a new field this gives "abc [0,0) 3". The blank before the bracket is
        // added here and is not part of the text.
        return core::Utf16ToUtf8(edit->GetText()) + " [" + std::to_string(edit->GetSelectionStart()) + "," +
               std::to_string(edit->GetSelectionEnd()) + ") " + std::to_string(edit->GetCaret());
    }

    boost::intrusive_ptr<test::FakeWindow> window;
    boost::intrusive_ptr<CEditWidget> edit;
};

TEST_F(EditTest, OnlyLettersDigitsAndSpacesAreTypedWithoutRegardToTheLocale)
{
    struct Case {
        char16_t c;
        bool accepted;
    };
    // Letters outside ASCII count as letters whatever their script, while the euro sign,
    // punctuation and a lone surrogate half are refused. The line feed is refused here only
    // because the field is still single-line.
    const Case cases[] = {{u'a', true},  {u'Z', true},   {u'7', true},   {u' ', true}, {u'.', false},
                          {u'-', false}, {u'\t', false}, {u'\n', false}, {u'é', true}, {u'Ж', true},
                          {u'中', true}, {u'€', false},  {0xD83D, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        edit->SetText(u"");
        EXPECT_EQ(edit->OnChar(c.c, 0, 0, true), c.accepted);
        EXPECT_EQ(edit->GetText().size(), c.accepted ? 1u : 0u);
    }
    edit->SetMultiLine(true);
    EXPECT_TRUE(edit->OnChar(u'\n', 0, 0, true)) << "a line feed in a multi-line field";
    // SetForbiddenChars takes a bare pointer, so the array is static and stays valid until
    // TearDown passes null.
    static const char16_t forbidden[] = u"q";
    CEditWidget::SetForbiddenChars(forbidden);
    EXPECT_FALSE(edit->OnChar(u'q', 0, 0, true));
}

TEST_F(EditTest, TheLengthLimitRefusesAFourthLetterButASelectionIsStillReplaced)
{
    edit->SetMaxChars(3);
    edit->SetText(u"abc");
    EXPECT_FALSE(edit->OnChar(u'a', 0, 0, true));
    EXPECT_EQ(State(), "abc [0,0) 3");
    // Replacing [1,3) first removes "bc", which leaves one character under the limit of 3, so the
    // new letter fits and the text becomes "aa" with the caret at 2.
    edit->SetSelection(1, 3);
    EXPECT_TRUE(edit->OnChar(u'a', 0, 0, true));
    EXPECT_EQ(State(), "aa [2,2) 2");
}

TEST_F(EditTest, TheHistoryHolds41StatesAndUndoesAndRedoes)
{
    for (int i = 0; i < 45; ++i) Type(u"x");
    EXPECT_EQ(edit->GetHistory().Size(), 41u);

    // A second field gives an empty history. It is stored in the fixture's pointer so that Type
    // and Key act on it from here on.
    edit = new CEditWidget(graphics::CImage(), graphics::CImage(), u"", nullptr, misc::Insets(), "e2", 0, 0);
    window->AddChild(edit);
    Type(u"a");
    // The first recorded state is the text after the first letter, not the empty text before it,
    // so there is nothing older than "a" to go back to.
    Key('Z', kCtrl);
    EXPECT_EQ(State().substr(0, 1), "a") << "one state: nothing to undo";
    Type(u"b");
    Key('Z', kCtrl);
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "a");

    Type(u"bc");
    // States: a, ab, abc; two undos give a, one letter makes ad.
    Key('Z', kCtrl);
    Key('Z', kCtrl);
    ASSERT_EQ(core::Utf16ToUtf8(edit->GetText()), "a");
    // Puts the caret after the "a", so the next letter is appended wherever undo left the caret.
    edit->SetCaret(1, false);
    Type(u"d");
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "ad");
    // Typing "d" dropped the undone states ab and abc, so redo finds nothing, while undo still
    // steps from ad to a.
    Key('Y', kCtrl);
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "ad") << "nothing to redo after a new edit";
    Key('Z', kCtrl);
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "a");
}

TEST_F(EditTest, CtrlBackspaceDeletesAWordAndShiftExtendsFromTheAnchor)
{
    edit->SetText(u"hello world");
    EXPECT_TRUE(Key(gui::kKeyBackspace, kCtrl));
    // The word goes together with the space before it: 11 characters become the 5 of "hello". The
    // blank before the bracket comes from State().
    EXPECT_EQ(State(), "hello [5,5) 5");
    edit->SetText(u"hello ");
    Key(gui::kKeyBackspace, kCtrl);
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "hello") << "only the space";

    edit->SetText(u"abcdefg");
    edit->SetCaret(2, true);
    // Makes the selection empty at the caret, which fixes the anchor at 2. Shift+Right then moves
    // only the other end, to 5, and Shift+Left brings that end back to 4.
    edit->SetSelection(2, 2);
    for (int i = 0; i < 3; ++i) Key(gui::kKeyRight, kShift);
    EXPECT_EQ(State(), "abcdefg [2,5) 5");
    Key(gui::kKeyLeft, kShift);
    EXPECT_EQ(State(), "abcdefg [2,4) 4");
    EXPECT_FALSE(Key('Q', 0)) << "a key the field has no use for";
}

TEST_F(EditTest, AfterBackspaceShiftExtendsFromTheCaretNotAnOldAnchor)
{
    edit->SetText(u"abcdef");
    ASSERT_EQ(State(), "abcdef [0,0) 6") << "SetText leaves the empty selection where it was";
    // Backspace removes "f" and leaves the caret at 5, which must become the new anchor:
    // Shift+Left then selects [4,5). An anchor still at the old 0 would give [0,4).
    Key(gui::kKeyBackspace);
    Key(gui::kKeyLeft, kShift);
    EXPECT_EQ(State(), "abcde [4,5) 4");
    Key(gui::kKeyDelete);
    Key(gui::kKeyEnd, kShift);
    EXPECT_EQ(State(), "abcd [4,4) 4") << "Delete removed the selection";
}

// Each case leaves a selection beyond the end of a shorter text and then edits
// through a path that deletes the selection.
TEST_F(EditTest, ASelectionLeftBeyondAShorterTextIsBroughtBackBeforeTheNextEdit)
{
    // shrink leaves the field with a text shorter than its selection, edit then changes it, and
    // expected is the State() after both.
    struct Case {
        const char* what;
        std::function<void(EditTest&)> shrink;
        std::function<void(EditTest&)> edit;
        const char* expected;
    };
    const auto typed = [](EditTest& t) { t.Type(u"x"); };
    const auto key = [](int k, int m = 0) { return [k, m](EditTest& t) { t.Key(k, m); }; };
    // Typing records a, ab, abc and abcd, and Shift+Left selects [3,4). Two undos return to "ab",
    // whose length of 2 lies before the start of that selection.
    const auto undoTwice = [](EditTest& t) {
        t.Type(u"abcd");
        t.Key(gui::kKeyLeft, kShift);
        t.Key('Z', kCtrl);
        t.Key('Z', kCtrl);
    };
    const auto setShorter = [](EditTest& t) {
        t.edit->SetText(u"abcdef");
        t.edit->SetSelection(3, 6);
        t.edit->SetText(u"ab");
    };
    // With "ab" left, the selection is pulled back to the empty [2,2). Delete then has nothing to
    // remove, Backspace takes the "b", and cut with an empty selection takes the whole text.
    const Case cases[] = {
        {"undo, then a typed letter", undoTwice, typed, "abx [3,3) 3"},
        {"undo, then Backspace", undoTwice, key(gui::kKeyBackspace), "a [1,1) 1"},
        {"SetText, then Backspace", setShorter, key(gui::kKeyBackspace), "a [1,1) 1"},
        {"SetText, then Delete", setShorter, key(gui::kKeyDelete), "ab [2,2) 2"},
        {"SetText, then a typed letter", setShorter, typed, "abx [3,3) 3"},
        {"SetText, then paste", setShorter, key('V', kCtrl), "abzz [4,4) 4"},
        {"SetText, then cut", setShorter, key('X', kCtrl), " [0,0) 0"},
        {"SetText, then copy", setShorter, key('C', kCtrl), "ab [2,2) 2"},
        {"a caret set after the selection, then a typed letter",
         [](EditTest& t) {
             // The caret lies outside the selection. Typing removes the "b" in [1,2), which shifts
             // the caret from 4 to 3, and the "x" goes in there, at the end of "acd".
             t.edit->SetText(u"abcd");
             t.edit->SetSelection(1, 2);
             t.edit->SetCaret(4, true);
         },
         typed, "acdx [4,4) 4"},
        {"redo to a shorter text",
         [](EditTest& t) {
             // Undo restores "abc", [1,3) is selected, and redo returns to "ab", which trims the
             // selection to [1,2). The typed "x" therefore replaces the "b".
             t.Type(u"abc");
             t.Key(gui::kKeyBackspace);
             t.Key('Z', kCtrl);
             t.edit->SetSelection(1, 3);
             t.Key('Y', kCtrl);
         },
         typed, "ax [2,2) 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CEditWidget::EnableClipboard(true);
        // The clipboard lives outside the field and cut writes to it, so it is filled again for
        // each case.
        platform::SetClipboardText(u"zz");
        c.shrink(*this);
        const int length = static_cast<int>(edit->GetText().size());
        EXPECT_LE(edit->GetSelectionEnd(), length) << "inside the text at once";
        EXPECT_LE(edit->GetCaret(), length);
        c.edit(*this);
        EXPECT_EQ(State(), c.expected);
    }
}

// U+1F600 is the pair D83D DE00; "a" + it + "b" has the units a, hi, lo, b.
TEST_F(EditTest, ASurrogatePairIsOneCharacter)
{
    const std::u16string smile = u"\U0001F600";
    const std::u16string text = u"a" + smile + u"b";
    struct Case {
        const char* what;
        std::function<void(EditTest&)> act;
        std::u16string text;
        int selStart, selEnd, caret;
    };
    // Sets the selection as well as the caret, because SetCaret(caret, true) leaves the selection
    // where it was, as the case with a caret set inside the pair shows.
    const auto at = [](int caret, std::function<void(EditTest&)> then) {
        return [caret, then](EditTest& t) {
            t.edit->SetCaret(caret, true);
            t.edit->SetSelection(caret, caret);
            then(t);
        };
    };
    const auto key = [](int k, int m = 0) { return [k, m](EditTest& t) { t.Key(k, m); }; };
    // Positions count UTF-16 units, so 2 lies between the halves of the pair. A caret or a
    // selection start there moves down to 1, and a selection end moves up to 3, so the pair is
    // never split.
    const Case cases[] = {
        {"Backspace after the pair", at(3, key(gui::kKeyBackspace)), u"ab", 1, 1, 1},
        {"Delete before the pair", at(1, key(gui::kKeyDelete)), u"ab", 1, 1, 1},
        {"Left over the pair", at(3, key(gui::kKeyLeft)), text, 1, 1, 1},
        {"Right over the pair", at(1, key(gui::kKeyRight)), text, 3, 3, 3},
        {"Shift+Left selects the pair", at(3, key(gui::kKeyLeft, kShift)), text, 1, 3, 1},
        {"a caret set inside goes before the pair", [](EditTest& t) { t.edit->SetCaret(2, true); }, text, 0, 0, 1},
        {"a selection end inside takes the pair", [](EditTest& t) { t.edit->SetSelection(0, 2); }, text, 0, 3, 0},
        {"a selection start inside takes the pair", [](EditTest& t) { t.edit->SetSelection(2, 4); }, text, 1, 4, 4},
        {"the limit counts the pair once",
         [](EditTest& t) {
             t.edit->SetMaxChars(2);
             t.edit->ApplyText(std::u16string(t.edit->GetText()));
         },
         u"a" + smile, 0, 0, 0},
        {"the limit does not cut the pair",
         [smile](EditTest& t) {
             t.edit->SetMaxChars(1);
             t.edit->SetText(smile + u"b");
         },
         smile, 0, 0, 2},
        {"typing stops at the limit in characters",
         [](EditTest& t) {
             // The text holds three characters in four units. A limit of 4 leaves room for one
             // more, so "c" goes in and "d" is refused.
             t.edit->SetMaxChars(4);
             t.Type(u"cd");
         },
         u"c" + text, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        edit->SetText(text);
        // SetText leaves the caret at the end; this brings it to 0, which is why the typing case
        // inserts its "c" before the text.
        edit->SetSelection(0, 0);
        c.act(*this);
        EXPECT_EQ(edit->GetText(), c.text);
        EXPECT_EQ(edit->GetSelectionStart(), c.selStart);
        EXPECT_EQ(edit->GetSelectionEnd(), c.selEnd);
        EXPECT_EQ(edit->GetCaret(), c.caret);
    }
    EXPECT_EQ(gui::CountTextChars(text), 3u);
    EXPECT_EQ(gui::CountTextChars(u"\xD83D"), 1u) << "a lone half counts as one";
}

TEST_F(EditTest, TheClipboardIsUsedOnlyWhenEnabledAndPastedTextIsFilteredLikeTypedText)
{
    platform::SetClipboardText(u"zz");
    edit->SetText(u"ab");
    EXPECT_FALSE(Key('V', kCtrl)) << "the game's state: no clipboard";
    EXPECT_EQ(core::Utf16ToUtf8(edit->GetText()), "ab");

    CEditWidget::EnableClipboard(true);
    edit->SetMaxChars(6);
    // The filter must run before the length is counted. The 7 raw units exceed the room for 4
    // beside "ab", but the letters x, y, z and w fill it exactly.
    platform::SetClipboardText(u"x.y\nz-w");
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(State(), "abxyzw [6,6) 6") << "punctuation and the line feed dropped, cut to 6";
    Key('A', kCtrl);
    EXPECT_TRUE(Key('X', kCtrl));
    EXPECT_EQ(State(), " [0,0) 0");
    std::u16string clip;
    ASSERT_TRUE(platform::GetClipboardText(clip));
    EXPECT_EQ(clip, u"abxyzw");

    // The key still counts as used when the clipboard holds no text; the field simply stays empty.
    platform::headless::SetClipboardNonText();
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(edit->GetText(), u"") << "nothing that is not text";
}

TEST_F(EditTest, FocusShowsTheCaretAndLosingItEmptiesTheSelection)
{
    edit->SetText(u"abc");
    window->SetFocus(edit.get());
    EXPECT_FALSE(edit->GetCursorImage()->GetFlags() & gui::CBaseWidget::kHidden);
    edit->SetSelection(0, 3);
    window->SetFocus(nullptr);
    EXPECT_TRUE(edit->GetCursorImage()->GetFlags() & gui::CBaseWidget::kHidden);
    EXPECT_EQ(State(), "abc [3,3) 3");
    // SetSelection adds no event to this list, and losing the focus reports only lost_focus
    // although it also empties the selection, at the caret.
    EXPECT_EQ(window->events, (std::vector<std::string>{"text_changed", "got_focus", "lost_focus"}));
}

TEST_F(EditTest, ScrollBarsReportToTheParentAndTheTextSizesThem)
{
    test::MemoryFont font(test::LetterFontText());
    // The field names the edit template "e", whose vertical bar names the scroll template "s".
    // Load is given both elements so that it can build the bar from them.
    auto templates = test::ParseElement(R"(<t><scroll_template id="s"/><edit_template id="e">
        <vertical_scroll scroll_template="s"/></edit_template></t>)");
    auto node = test::ParseElement(R"(<edit_widget id="f" edit_template="e" multiline="true" vert_scroll="true"
        width="200" height="50"/>)");
    boost::intrusive_ptr<CEditWidget> field(
        new CEditWidget(graphics::CImage(), graphics::CImage(), u"", nullptr, misc::Insets(), "f", 0, 0));
    field->Load(*node, *templates);
    field->SetFont(&font.font);
    window->AddChild(field);
    ASSERT_NE(field->GetVerticalScroll(), nullptr);
    // Drops the events recorded so far, so that the front of the list is the first one caused by
    // the new text.
    window->events.clear();
    field->SetText(u"a\nb\nc\nd\ne");
    // Five lines 22 apart in a text area 50 high.
    EXPECT_GT(field->GetVerticalScroll()->GetMaximum(), 50);
    EXPECT_EQ(field->GetVerticalScroll()->GetPageSize(), field->GetTextArea().Height);
    // Index 9 is the end of the text: five letters and four line feeds.
    field->SetCaret(9, true);
    EXPECT_GT(field->GetVerticalScroll()->GetValue(), 0) << "the caret at the end is brought into view";
    ASSERT_GE(window->events.size(), 2u);
    EXPECT_EQ(window->events.front(), "value_changed") << "the bar's event passes through the field";
    EXPECT_NE(std::find(window->events.begin(), window->events.end(), "text_changed"), window->events.end());
}

TEST_F(EditTest, WithAFontTheCaretFollowsTheLettersAndDownOnTheLastLineGoesToTheEnd)
{
    test::MemoryFont font(test::LetterFontText());
    edit->SetFont(&font.font);
    edit->SetSize(300, 30);
    edit->SetText(u"abcd");
    edit->SetCaret(2, true);
    // The result is a gap between letters, not a letter: 3 is the place after "c" and 2 the place
    // before it, so a click goes to the nearer side.
    EXPECT_EQ(edit->CharIndexAtPoint(25, 10), 3) << "the right half of the third letter";
    EXPECT_EQ(edit->CharIndexAtPoint(21, 10), 2) << "its left half";
    edit->SetSelection(2, 2);
    Key(gui::kKeyDown);
    EXPECT_EQ(edit->GetCaret(), 4);
}

} // namespace
