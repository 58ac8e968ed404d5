// The content tools' strict XML check: every malformed construct an author
// meets is refused at its own line, with a reason, and so is everything the
// game's reader would read differently from XML; the rest passes.
#include "core/xml/XmlStrictCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::core::CheckXmlStrictly;
using vx::core::XmlProblem;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Passes when the check returns false, reports exactly this line and gives a message that contains
// the reason. Because the reason is matched as a substring, a row can quote just the telling part
// and leave the rest of the wording free.
void ExpectRefused(const std::string& text, std::uint32_t line, const char* reason)
{
    SCOPED_TRACE(text);
    XmlProblem problem;
    // The size goes along with the pointer, so texts with zero bytes inside, such as the UTF-16
    // rows further down, are checked whole.
    EXPECT_FALSE(CheckXmlStrictly(text.data(), text.size(), problem));
    EXPECT_EQ(problem.line, line) << problem.what;
    EXPECT_NE(problem.what.find(reason), std::string::npos) << problem.what;
}

TEST(XmlStrictCheck, AcceptsWellFormedDocumentsOfTheSubset)
{
    // Several rows are the accepted neighbours of constructs refused below: &#10; in a value
    // passes where a raw line end does not, a raw UTF-8 letter passes where &#233; does not, and
    // CR LF passes between elements and attributes but not inside the text of an element.
    const char* good[] = {
        "<quest/>",
        "<quest a=\"1\" b='2'>\n  <!-- a comment -->\n  <x c=\"&amp;&lt;&#65;&#x42;&#10;\">t &gt; u</x>\n</quest>\n",
        "<a>\n<?pi data?>\n<b/><!-- c --></a><!-- after --><?after?>",
        "<!DOCTYPE quest>\n<quest><b/></quest>",
        "<!DOCTYPE quest SYSTEM \"quest.dtd\"><quest/>",
        "<s id=\"1\">Caf\xC3\xA9 \xE2\x82\xAC &#9;x</s>",
        "<a>\r\n<b x=\"1\"\r\n   y=\"2\"/>\r\n</a>\r\n",
    };
    for (const char* body : good) {
        SCOPED_TRACE(body);
        const std::string text = std::string(kDeclaration) + body;
        XmlProblem problem;
        EXPECT_TRUE(CheckXmlStrictly(text.data(), text.size(), problem)) << problem.line << ": " << problem.what;
    }
    // These two are whole files, because what they vary is the start: a UTF-8 byte order mark
    // before the declaration, then single quotes, no encoding, a space before the closing mark and
    // no line end after it.
    for (const std::string& text : {"\xEF\xBB\xBF" + std::string(kDeclaration) + "<a/>",
                                    std::string("<?xml version='1.0' standalone='yes' ?><a/>")}) {
        XmlProblem problem;
        EXPECT_TRUE(CheckXmlStrictly(text.data(), text.size(), problem)) << problem.what;
    }
}

TEST(XmlStrictCheck, RefusesTheFirstMalformedConstructAtItsLine)
{
    const struct {
        const char* body; // after the declaration, which is line 1
        std::uint32_t line;
        const char* reason;
    } bad[] = {
        {"<quest>\n<image id=lamp color=\"1 1 1 1\"/>\n</quest>", 3, "is not quoted"},
        {"<quest>\n<a>\n</b>\n</quest>", 4, "does not match <a> of line 3"},
        {"<quest>\n<say text=\"Tom & Jerry\"/>\n</quest>", 3, "begins no entity"},
        {"<quest>\nfish & chips\n</quest>", 3, "begins no entity"},
        {"<quest>\n<a x=\"1\"x=\"2\"/>\n</quest>", 3, "no space before"},
        {"<quest>\n<a x=\"1\" x=\"2\"/>\n</quest>", 3, "given twice"},
        {"<quest>\n<a x=\"1 < 2\"/>\n</quest>", 3, "\"<\" inside the value"},
        {"<quest>\n<a>\n", 3, "<a> is never closed"},
        {"<quest/>\n<second/>", 3, "a second root element"},
        {"<quest/>\n</quest>", 3, "after the root element"},
        {"<quest>\n<!-- a -- b -->\n</quest>", 3, "\"--\" inside a comment"},
        {"<quest>\n< a/>\n</quest>", 3, "begins no tag"},
        {"", 2, "holds no element"},
    };
    for (const auto& c : bad) ExpectRefused(std::string(kDeclaration) + c.body, c.line, c.reason);
}

// Each of these the game's reader reads otherwise than XML does (or XML does
// not read at all), so a tool must not build from it.
TEST(XmlStrictCheck, RefusesWhatTheReaderWouldReadDifferently)
{
    // Most rows put the offending construct after a first line end, so a check that reported the
    // start of the text would fail them. Near misses sit beside forms accepted above: &#65;
    // passes, but &#065; with its leading zero is refused.
    const struct {
        std::string text; // the whole file
        std::uint32_t line;
        const char* reason;
    } bad[] = {
        {"<a>\n<item loop-time=\"5\"/></a>", 2, "\"loop-time\" holds a character the game does not read in names"},
        {"<a>\n<my.item name=\"lamp\"/></a>", 2, "\"my.item\" holds a character"},
        {"<a>\n<x:y/></a>", 2, "\"x:y\" holds a character"},
        {"<a>\n<caf\xC3\xA9/></a>", 2, "holds a character the game does not read in names"},
        {"<a>\n<b/></a:b>", 2, "\"a:b\" holds a character"},
        {"<a>\n<_1 2x=\"\"/></a>", 2, "begins with '2'"},
        {"<a>\n<b x=\"&#233;\"/></a>", 2, "\"&#233;\" is not one the game reads"},
        {"<a>\n<b x=\"&#xe9;\"/></a>", 2, "\"&#xe9;\" is not one the game reads"},
        {"<a>\n<b x=\"&#065;\"/></a>", 2, "\"&#065;\" is not one the game reads"},
        {"<a>\n&#1;</a>", 2, "\"&#1;\" names a control character"},
        {"<a>\n<b x=\"&#0;\"/></a>", 2, "\"&#0;\" names a control character"},
        {"<a>\n\x01</a>", 2, "a control character (byte 0x01)"},
        {"<a>\nCaf\xE9</a>", 2, "bytes that are not UTF-8 (byte 0xE9)"},
        {"<a>\n\xED\xA0\x80</a>", 2, "not UTF-8"},
        {"<a>\n]]></a>", 2, "\"]]>\" in a text"},
        {"<a>\n<![CDATA[x]]></a>", 2, "a CDATA section, which the game skips"},
        {"<a/>\n<?xml version=\"1.0\"?>", 2, "a second XML declaration"},
        {"\n<![CDATA[]]><a/>", 2, "a CDATA section outside the root element"},
        {"<a>\n<b>one\r\ntwo</b></a>", 2, "a carriage return in the text of <b>"},
        {"<a>\n<b x=\"one\ttwo\"/></a>", 2, "a tab inside the value of the attribute \"x\""},
        {"<a>\n<b x=\"one\ntwo\"/></a>", 2, "a line end inside the value of the attribute \"x\""},
        {"<a>\ntext<b/></a>", 2, "text beside the elements inside <a>"},
        {"<a>\n<b>x<!-- c -->y</b></a>", 2, "a comment or instruction inside the text of <b>"},
        {"<a>\n<!DOCTYPE a></a>", 2, "begins no comment"},
        {"\n<!DOCTYPE a SYSTEM \"a[1].dtd\"><a/>", 2, "a DOCTYPE whose SYSTEM identifier is not quoted, or holds"},
    };
    for (const auto& c : bad) ExpectRefused(std::string(kDeclaration) + c.text, c.line + 1, c.reason);
}

// Pins the nesting limit from both sides, with documents that are otherwise well formed, so depth
// is the one reason left to refuse.
TEST(XmlStrictCheck, NestingTheReaderCannotHoldIsRefusedForThat)
{
    std::string deep = kDeclaration;
    for (int i = 0; i < 63; ++i) deep += "<e>";
    // The leaf is the 64th element on its path but closes itself, so it does not count towards the
    // limit: 63 open elements around it still pass.
    std::string inner = deep + "<leaf/>";
    for (int i = 0; i < 63; ++i) inner += "</e>";
    XmlProblem problem;
    EXPECT_TRUE(CheckXmlStrictly(inner.data(), inner.size(), problem)) << problem.what;
    // The accepted document was copied from this string before, so it is unaffected. One more
    // start tag makes 64 open elements, one over the limit.
    deep += "<e>";
    // All 64 are closed again; otherwise the text would also be wrong for an element never closed.
    for (int i = 0; i < 64; ++i) deep += "</e>";
    ExpectRefused(deep, 2, "more than 63 elements inside one another");
}

TEST(XmlStrictCheck, TheDeclarationAndTheEncodingAreToldApart)
{
    // The UTF-16 rows need an explicit length, since a plain literal would stop at its first zero
    // byte. The first two start with a byte order mark, little and big endian; the last has none
    // and must be recognised by its zero bytes alone.
    const struct {
        std::string text;
        const char* reason;
    } bad[] = {
        {"<quest>\n<a/>\n</quest>\n", "the file does not begin with the XML declaration"},
        {"<?xml ?><![CDATA[]]>", "the XML declaration has no version"},
        {"<?xml encoding=\"utf-8\"?><a/>", "the XML declaration has no version"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "the game reads UTF-8 only, save as UTF-8"},
        {"<?xml version=\"1.0\" encoding?><a/>", "the XML declaration's encoding has no quoted value"},
        {"<?xml version=1.0?><a/>", "the XML declaration's version has no quoted value"},
        {"<?xml version=\"1.0\"?>x", "text outside the root element"},
        {"", "the file is empty"},
        {" \n", "the file is empty"},
        {std::string("\xFF\xFE<\0?\0x\0m\0l\0", 10), "UTF-16 is not supported: save as UTF-8"},
        {std::string("\xFE\xFF\0<\0?", 6), "UTF-16 is not supported: save as UTF-8"},
        {std::string("<\0?\0x\0", 6), "UTF-16 is not supported: save as UTF-8"},
    };
    for (const auto& c : bad) ExpectRefused(c.text, 1, c.reason);
}

} // namespace
