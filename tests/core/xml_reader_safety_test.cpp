// Hostile and damaged XML: every case must end in a clean false, never a read
// outside the text or the element stack (this suite runs under AddressSanitizer;
// texts are parsed from heap copies of exactly their size).
#include "core/log/Log.h"
#include "core/xml/XmlReader.h"
#include "xml_reader_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vx::core::kXmlMaxOpenElements;
using vx::test::kXmlDeclPlain;
using vx::test::XmlRecorder;

std::string Nested(int levels, const std::string& innermost = "")
{
    std::string s = kXmlDeclPlain;
    for (int i = 0; i < levels; ++i) s += "<e>";
    s += innermost;
    for (int i = 0; i < levels; ++i) s += "</e>";
    return s;
}

TEST(XmlReaderSafety, SixtyThreeOpenElementsAreTheLimit)
{
    {
        XmlRecorder r;
        EXPECT_TRUE(r.Parse(Nested(kXmlMaxOpenElements)));
        EXPECT_EQ(r.maxDepth, kXmlMaxOpenElements - 1);
        EXPECT_EQ(r.events.back(), "end e@0");
    }
    {
        // An empty element inside the 63rd uses the last record without opening it.
        XmlRecorder r;
        EXPECT_TRUE(r.Parse(Nested(kXmlMaxOpenElements, "<leaf/>")));
        EXPECT_EQ(r.maxDepth, kXmlMaxOpenElements);
    }
    for (int levels : {kXmlMaxOpenElements + 1, 200, 5000}) {
        XmlRecorder r;
        EXPECT_FALSE(r.Parse(Nested(levels))) << levels;
        EXPECT_EQ(r.maxDepth, kXmlMaxOpenElements) << levels;
        for (const std::string& e : r.events) EXPECT_EQ(e.rfind("end", 0), std::string::npos) << levels;
    }
}

TEST(XmlReaderSafety, ClosingTagWithoutOpenElementStops)
{
    struct Case {
        const char* body;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"</a>", {}},
        {"</>", {}},
        {"<a/></a><b/>", {"start a@0", "done a@0", "end a@0"}},
        {"<a></a></a><b/>", {"start a@0", "done a@0", "text a@0 []", "end a@0"}},
        {"<a><b></b></a></b></a>",
         {"start a@0", "done a@0", "start b@1", "done b@1", "text b@1 []", "end b@1", "end a@0"}},
    };
    for (const Case& c : cases) {
        XmlRecorder r;
        EXPECT_FALSE(r.Parse(std::string(kXmlDeclPlain) + c.body)) << c.body;
        EXPECT_EQ(r.events, c.events) << c.body;
    }
}

// Every proper prefix of a document is a truncated file: each must give false
// without reading past its end; the whole document (and trailing space) is fine.
TEST(XmlReaderSafety, EveryTruncationOfADocumentFailsCleanly)
{
    const std::string body = "<!DOCTYPE gui [ <!ENTITY e \"v\"> ]>\n"
                             "<gui version='2'>\n"
                             "  <!-- a comment with <markup/> -->\n"
                             "  <?editor hint=\"x\"?>\n"
                             "  <window name=\"main\" title=\"&lt;Main&gt; &amp; &#65;&#x42;\" x = '10'>\n"
                             "    <label text=\"\xC3\xA9t\xC3\xA9\">Caf\xC3\xA9 &amp; b&#x41;r</label>\n"
                             "    <data><![CDATA[ <raw> & ]]></data>\n"
                             "    <empty/>\n"
                             "  </window>\n"
                             "</gui>";
    const std::string doc = std::string(vx::test::kXmlDecl) + body;
    for (std::size_t n = 0; n < doc.size(); ++n) {
        XmlRecorder r;
        EXPECT_FALSE(r.Parse(std::string_view(doc).substr(0, n))) << "prefix of " << n << " bytes";
    }
    XmlRecorder full;
    EXPECT_TRUE(full.Parse(doc));
    EXPECT_EQ(full.events.back(), "end gui@0");
    XmlRecorder trailing;
    EXPECT_TRUE(trailing.Parse(doc + "\n\n"));
}

TEST(XmlReaderSafety, MalformedTagsStopTheParse)
{
    for (const char* body : {
             "<a b>text</a>", // attribute without a value
             "<a b=c/>",      // unquoted value
             "<a b=\"1\" c></a>",
             "<>", // element without a name
             "< />",
             "<a/ >",   // "/" not followed by ">"
             "<a <b/>", // "<" inside a tag
             "<a k=\"unterminated/>",
             "<a k='x\"/>", // quotes do not pair up
             "<a>text",     // root never closed
             "<a><b></b>",
             "<!-- unterminated",
             "<a><![CDATA[ unterminated </a>",
             "<?pi unterminated",
             "<!DOCTYPE x [ <!ENTITY y \"z\"> ",
             "<a></a",
             "", // declaration only: no element
             "  \n<!-- only a comment -->\n",
         }) {
        XmlRecorder r;
        EXPECT_FALSE(r.Parse(std::string(kXmlDeclPlain) + body)) << body;
    }
}

TEST(XmlReaderSafety, StoppedParseWritesALogLine)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "xml_reader_log";
    fs::create_directories(dir);
    const fs::path file = dir / "log.vxlog";
    ASSERT_TRUE(vx::core::CLog::Instance().Open(file.u16string().c_str()));
    XmlRecorder stray, deep, cut;
    EXPECT_FALSE(stray.Parse(std::string(kXmlDeclPlain) + "<a/></a>"));
    EXPECT_FALSE(deep.Parse(Nested(kXmlMaxOpenElements + 1)));
    EXPECT_FALSE(cut.Parse(std::string(kXmlDeclPlain) + "<a k=\"v"));
    vx::core::CLog::Instance().Close();

    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string log = ss.str();
    EXPECT_THAT(log, HasSubstr("closing tag without an open element"));
    EXPECT_THAT(log, HasSubstr("more than 63 nested elements"));
    EXPECT_THAT(log, HasSubstr("unterminated attribute value"));
    fs::remove_all(dir);
}

} // namespace
