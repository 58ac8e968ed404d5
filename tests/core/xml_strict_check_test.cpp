// The content tools' strict XML check: every malformed construct an author
// meets is refused at its own line, with a reason; well-formed files pass.
#include "core/xml/XmlStrictCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::core::CheckXmlStrictly;
using vx::core::XmlProblem;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

TEST(XmlStrictCheck, AcceptsWellFormedDocuments)
{
    const char* good[] = {
        "<quest/>",
        "<quest a=\"1\" b='2'>\n  <!-- a comment -->\n  <x c=\"&amp;&lt;&#65;&#x42;\">t &gt; u</x>\n</quest>\n",
        "<a><![CDATA[ <raw> & ]]><?pi data?></a><!-- after -->",
        "<!DOCTYPE quest>\n<quest><b/></quest>",
    };
    for (const char* body : good) {
        SCOPED_TRACE(body);
        const std::string text = std::string(kDeclaration) + body;
        XmlProblem problem;
        EXPECT_TRUE(CheckXmlStrictly(text.data(), text.size(), problem)) << problem.line << ": " << problem.what;
    }
    const std::string bom = "\xEF\xBB\xBF" + std::string(kDeclaration) + "<a/>";
    XmlProblem problem;
    EXPECT_TRUE(CheckXmlStrictly(bom.data(), bom.size(), problem)) << problem.what;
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
    for (const auto& c : bad) {
        SCOPED_TRACE(c.body);
        const std::string text = std::string(kDeclaration) + c.body;
        XmlProblem problem;
        EXPECT_FALSE(CheckXmlStrictly(text.data(), text.size(), problem));
        EXPECT_EQ(problem.line, c.line) << problem.what;
        EXPECT_NE(problem.what.find(c.reason), std::string::npos) << problem.what;
    }
}

TEST(XmlStrictCheck, AWellFormedFileWithoutTheDeclarationIsRefusedForThat)
{
    const std::string text = "<quest>\n<a/>\n</quest>\n";
    XmlProblem problem;
    EXPECT_FALSE(CheckXmlStrictly(text.data(), text.size(), problem));
    EXPECT_EQ(problem.line, 1u);
    EXPECT_NE(problem.what.find("does not begin with the XML declaration"), std::string::npos) << problem.what;
}

} // namespace
