/*
 * Pins down the behaviour of THashedString, a text buffer of fixed capacity that keeps its length
 * and a 16-bit hash in front of its characters. A stored hash of 0 means "not computed":
 * ComputeHash fills it in, GetHash works it out without storing it, and the edits tried here set
 * it back to 0. Later tests go through editing and searching, cutting at capacity minus one,
 * ordering and equality.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "core/strings/HashedString.h"

using namespace vx::misc;

using Name = THashedString<char, 88>;
using WideName = THashedString<char16_t, 256>;

// Eight bytes of header stand before the cells: 8 + 88 = 96, and 8 + 256 * 2 = 520 for two-byte
// characters. The odd capacity gives 8 + 22 = 30, so nothing is padded to a multiple of four.
// Records are read in place as raw bytes, which depends on this layout.
static_assert(sizeof(THashedString<char, 88>) == 96);
static_assert(sizeof(THashedString<char16_t, 256>) == 520);
static_assert(sizeof(THashedString<char16_t, 11>) == 30);

TEST(HashedStringHash, KnownValues)
{
    struct Case {
        const char* text;
        std::uint16_t hash;
    };
    // "ab\xD0N" sums to 0 and must be stored as 1: a computed hash is never 0.
    const Case cases[] = {{"abc", 0xB193}, {"ab", 0x6261}, {"", 1}, {"ab\xD0N", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Name s(c.text);
        EXPECT_EQ(s.Hash(), 0);
        EXPECT_EQ(s.GetHash(), c.hash);
        EXPECT_EQ(s.Hash(), 0) << "GetHash must not cache";
        EXPECT_EQ(s.ComputeHash(), c.hash);
        EXPECT_EQ(s.Hash(), c.hash);
    }
    // The same text hashes differently in the two widths: 0xB193 as char, 0x40AC as char16_t.
    WideName w(u"abc");
    EXPECT_EQ(w.ComputeHash(), 0x40AC);
}

TEST(HashedStringHash, EveryChangeClearsTheCachedHash)
{
    Name s("abc");
    // Each check below needs a non-zero hash first, or it would pass without the edit having
    // cleared anything.
    auto recompute = [&] {
        s.ComputeHash();
        ASSERT_NE(s.Hash(), 0);
    };
    recompute();
    s.Append("d");
    EXPECT_EQ(s.Hash(), 0);
    recompute();
    s.SetChar(0, 'z');
    EXPECT_EQ(s.Hash(), 0);
    recompute();
    s.Resize(2);
    EXPECT_EQ(s.Hash(), 0);
    recompute();
    s.Erase(0, 1);
    EXPECT_EQ(s.Hash(), 0);
    recompute();
    s.Assign("q");
    EXPECT_EQ(s.Hash(), 0);
    recompute();
    s.Clear();
    EXPECT_EQ(s.Hash(), 0);
    EXPECT_STREQ(s.CStr(), "");
}

TEST(HashedStringEdit, ResizeEraseFind)
{
    Name s("ab");
    s.ComputeHash();
    s.Resize(4, 'x');
    EXPECT_STREQ(s.CStr(), "abxx");
    EXPECT_EQ(s.Length(), 4u);
    EXPECT_EQ(s.Hash(), 0);
    s.Assign("ab");
    s.Resize(1);
    EXPECT_STREQ(s.CStr(), "a");
    s.Resize(3); // default fill is the zero character
    EXPECT_EQ(s.Length(), 3u);
    // Four bytes are compared: 'a', the two fill zeros and the terminator. As a C string this
    // would look like a plain "a".
    EXPECT_EQ(std::memcmp(s.CStr(), "a\0\0\0", 4), 0);

    s.Assign("abcde");
    // Erase takes a start and an end index, not a count: [1, 3) removes 'b' and 'c', and the empty
    // range [1, 1) changes nothing.
    s.Erase(1, 3);
    EXPECT_STREQ(s.CStr(), "ade");
    s.Erase(1, 1);
    EXPECT_STREQ(s.CStr(), "ade");
    s.Erase(1, 50); // the end is clamped to the length
    EXPECT_STREQ(s.CStr(), "a");

    s.Assign("abcb");
    EXPECT_EQ(s.Find("b", 2), 3);
    EXPECT_EQ(s.Find("b"), 1);
    EXPECT_EQ(s.Find("z"), -1);
    EXPECT_EQ(s.Find("cb"), 2);
    EXPECT_EQ(s.Find("abcbx"), -1);
    EXPECT_EQ(s.Find("b", 9), -1);
    EXPECT_EQ(s.Find(""), 0);

    WideName w(u"path/to/file");
    EXPECT_EQ(w.Find(u"/", 5), 7);
    w.Erase(4, 7);
    EXPECT_EQ(w.ToView(), u"path/file");
}

TEST(HashedStringEdit, AppendConcatAndRanges)
{
    Name s("tex");
    s.Append("_a");
    s += std::string_view("_b");
    EXPECT_STREQ(s.CStr(), "tex_a_b");
    s.AppendString(THashedString<char, 24>("!"));
    EXPECT_EQ(s, "tex_a_b!");

    THashedString<char, 24> group("ui");
    const THashedString<char, 88> joined = group.Concat(Name("/button"));
    EXPECT_STREQ(joined.CStr(), "ui/button");
    EXPECT_STREQ(group.ConcatText(".png").CStr(), "ui.png");

    // AssignRange takes a start and a count: three characters from index 2 give "cde", and a start
    // past the end gives an empty string.
    s.AssignRange("abcdef", 2, 3);
    EXPECT_STREQ(s.CStr(), "cde");
    s.AssignRange("abcdef", 4, 100); // stops at the text's terminator
    EXPECT_STREQ(s.CStr(), "ef");
    s.AssignRange("abc", 7, 2);
    EXPECT_TRUE(s.IsEmpty());
    s.Assign("a\0b", 3); // pointer and length keep embedded zeros
    EXPECT_EQ(s.Length(), 3u);
    s.Assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.IsEmpty());

    // Appending a string to itself.
    s.Assign("ab");
    // Copying until the source's terminator would fail here, since the first appended 'a' lands on
    // that terminator; the length has to be fixed before writing.
    s.AppendString(s);
    EXPECT_STREQ(s.CStr(), "abab");
}

// A small string followed by guard bytes: any write past its cells shows.
template <typename CharT>
struct Guarded {
    THashedString<CharT, 4> s;
    // Bytes need no alignment, so the guard starts right after the last cell of s.
    unsigned char guard[16];
    Guarded() { std::memset(guard, 0x5A, sizeof guard); }
    bool GuardIntact() const
    {
        for (unsigned char b : guard)
            if (b != 0x5A) return false;
        return true;
    }
};

TEST(HashedStringBounds, WritesStopAtCapacityMinusOne)
{
    // Four cells hold three characters and the terminator, so each result below has at most three.
    Guarded<char> g;
    g.s.Assign("abcdefgh");
    EXPECT_STREQ(g.s.CStr(), "abc");
    EXPECT_EQ(g.s.Length(), 3u);

    g.s.Assign("ab");
    g.s.Append("cdefgh");
    EXPECT_STREQ(g.s.CStr(), "abc");
    g.s.Append("x");
    EXPECT_STREQ(g.s.CStr(), "abc");
    g.s.AppendString(Name("0123456789"));
    EXPECT_STREQ(g.s.CStr(), "abc");

    g.s.Assign(std::string_view("0123456789"));
    EXPECT_STREQ(g.s.CStr(), "012");
    g.s.AssignRange("0123456789", 1, 8);
    EXPECT_STREQ(g.s.CStr(), "123");

    g.s.Assign("a");
    g.s.Resize(100, 'x');
    EXPECT_STREQ(g.s.CStr(), "axx");

    EXPECT_TRUE(g.s.SetChar(2, 'y'));
    EXPECT_FALSE(g.s.SetChar(3, 'z')); // the terminator's cell
    EXPECT_FALSE(g.s.SetChar(4000, 'z'));
    EXPECT_STREQ(g.s.CStr(), "axy");

    // A copy into a smaller capacity is cut and keeps no stale hash.
    Name longer("longname");
    longer.ComputeHash();
    g.s = longer;
    EXPECT_STREQ(g.s.CStr(), "lon");
    EXPECT_EQ(g.s.Hash(), 0);
    EXPECT_TRUE(g.GuardIntact());

    Guarded<char16_t> w;
    w.s.Assign(u"abcdef");
    w.s.Append(u"gh");
    w.s.Resize(9, u'x');
    EXPECT_EQ(w.s.ToView(), u"abc");
    EXPECT_TRUE(w.GuardIntact());
}

TEST(HashedStringBounds, ConcatIsCutAt87Characters)
{
    const Name a(std::string(80, 'a').c_str());
    const Name b(std::string(20, 'b').c_str());
    const THashedString<char, 88> joined = a.Concat(b);
    // The full text would be 100 characters; 87 fit beside the terminator, so seven of the 'b's
    // remain.
    EXPECT_EQ(joined.Length(), 87u);
    EXPECT_EQ(joined.ToView(), std::string(80, 'a') + std::string(7, 'b'));
    EXPECT_EQ(a.ConcatText(std::string(30, 'c').c_str()).Length(), 87u);
}

TEST(HashedStringCompare, OrderAndEquality)
{
    EXPECT_LT(Name("ab").Compare(Name("abc")), 0); // a prefix comes first
    EXPECT_GT(Name("abc").Compare("ab"), 0);
    EXPECT_EQ(Name("abc").Compare("abc"), 0);
    // As a signed char 0xE9 is -23 and would sort before 'z' (122); as an unsigned byte it is 233.
    EXPECT_GT(Name("\xE9").Compare("z"), 0); // bytes are unsigned
    EXPECT_GT(Name("\xE9").Compare(Name("z")), 0);
    // UTF-16 units compare by value, not by their little-endian bytes.
    EXPECT_GT(WideName(u"\u0100").Compare(WideName(u"\u00FF")), 0);
    // Compared bytewise, 00 01 would come before FF 00 and reverse this result.
    EXPECT_GT(WideName(u"\u0100").Compare(u"\u00FF"), 0);

    Name cached("sound_click");
    cached.ComputeHash();
    const Name plain("sound_click");
    // One side has a hash and the other stores 0, so that 0 must not count as a mismatch, and
    // comparing must not fill it in.
    EXPECT_TRUE(cached == plain);
    EXPECT_TRUE(plain == cached);
    EXPECT_EQ(plain.Hash(), 0);
    EXPECT_FALSE(cached == Name("sound_clack"));
    EXPECT_TRUE(cached != Name("sound_click2"));
    EXPECT_TRUE((cached == THashedString<char, 120>("sound_click")));
    EXPECT_TRUE(plain == "sound_click");
    EXPECT_TRUE(plain == std::string_view("sound_click"));
    EXPECT_FALSE(plain == "sound_clic");

    // Copies carry the cached hash.
    const Name copy = cached;
    EXPECT_EQ(copy.Hash(), cached.Hash());
    const THashedString<char, 120> wider = cached;
    EXPECT_EQ(wider.Hash(), cached.Hash());
}
