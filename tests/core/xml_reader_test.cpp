/*
 * Feeds short documents to ParseXml and checks which callbacks arrive, in what order, and with
 * which depth and text. Tests that only need the sequence compare the lines of an XmlRecorder;
 * TextProbe and TreeBuilder receive the callbacks themselves where the element record matters. A
 * document is accepted only with an XML declaration in front, which Doc supplies.
 */
#include "core/xml/XmlReader.h"
#include "xml_reader_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using vx::core::ParseXml;
using vx::core::XmlElement;
using vx::test::kXmlDecl;
using vx::test::kXmlDeclPlain;
using vx::test::XmlRecorder;

// The default declaration names no encoding, so the recorded lines carry no utf8 suffix.
std::string Doc(const std::string& body, const char* decl = kXmlDeclPlain) { return decl + body; }

TEST(XmlReader, WithoutDeclarationFailsBeforeAnyCallback)
{
    // The first text is a well-formed element and the last a declaration without its end; both
    // fail, and neither may report anything first.
    for (const char* text :
         {"<settings debug=\"2\"/>", "", "plain text without tags", "<?version 1.0?><a/>", "<?xml version=\"1.0\""}) {
        XmlRecorder r;
        EXPECT_FALSE(r.Parse(text)) << text;
        EXPECT_TRUE(r.events.empty()) << text;
    }
}

TEST(XmlReader, DeclarationNamingUtf8SetsTheFlagForEveryCallback)
{
    struct Case {
        const char* decl;
        bool utf8;
    };
    // The encoding name is matched without regard to case. A declaration without an encoding
    // leaves the flag false.
    for (const Case& c :
         {Case{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
          Case{"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
          Case{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false}, Case{"<?xml version=\"1.0\"?>", false}}) {
        XmlRecorder r;
        ASSERT_TRUE(r.Parse(std::string(c.decl) + "<a k=\"v\">t</a>")) << c.decl;
        // Only the attribute and text callbacks are given the flag, so the start, done and end
        // lines have no suffix.
        const std::string flag = c.utf8 ? " utf8" : "";
        EXPECT_THAT(r.events,
                    ElementsAre("start a@0", "attr a@0 k=v" + flag, "done a@0", "text a@0 [t]" + flag, "end a@0"))
            << c.decl;
    }
}

TEST(XmlReader, ReportsElementsInDocumentOrderWithDepths)
{
    XmlRecorder r;
    ASSERT_TRUE(r.Parse(Doc("<gui>\n  <window name=\"main\" x=\"1\">\n    <button id=\"ok\"/>\n"
                            "    <label>Hi</label>\n  </window>\n</gui>\n")));
    // "done" marks the end of an element's attributes and comes before its children. The
    // self-closing button gets an end without a text event, and the line breaks and indentation
    // between tags are not reported.
    EXPECT_THAT(r.events, ElementsAre("start gui@0", "done gui@0", "start window@1", "attr window@1 name=main",
                                      "attr window@1 x=1", "done window@1", "start button@2", "attr button@2 id=ok",
                                      "done button@2", "end button@2", "start label@2", "done label@2",
                                      "text label@2 [Hi]", "end label@2", "end window@1", "end gui@0"));
}

TEST(XmlReader, AttributeEntitiesAreReplaced)
{
    struct Case {
        const char* raw;
        const char* value;
    };
    // Anything that is not a complete, known reference stays as written. Decimal references of one
    // or two digits are replaced: &#9; gives a tab and &#65; gives A.
    const Case cases[] = {
        {"&lt;b&gt; &amp; &#65;&#x42;", "<b> & AB"},
        {"&quot;&apos;", "\"'"},
        {"a&#9;b", "a\tb"},
        {"&#x4a;", "J"},      // lower-case hexadecimal digits are read too
        {"&#233;", "&#233;"}, // three digits: not a reference, kept as written
        {"&unknown; & x", "&unknown; & x"},
        {"x&lt", "x&lt"}, // cut-off entity at the end of the value
        {"&#", "&#"},
        {"&#x;", "&#x;"},
        {"&#65", "&#65"},
    };
    for (const Case& c : cases) {
        XmlRecorder r;
        ASSERT_TRUE(r.Parse(Doc(std::string("<a v=\"") + c.raw + "\"/>"))) << c.raw;
        // Start, attribute, done and end make four events. The assertion stops the test before
        // events[1] is read from a list that is too short.
        ASSERT_EQ(r.events.size(), 4u);
        EXPECT_EQ(r.events[1], std::string("attr a@0 v=") + c.value) << c.raw;
    }
}

TEST(XmlReader, Utf8CharactersPassThroughUnchanged)
{
    XmlRecorder r;
    // Characters of two, three and four bytes stand next to entities, so shortening the entity
    // must not disturb the bytes around it.
    ASSERT_TRUE(r.Parse(Doc("<a v=\"\xC3\xA9&amp;\xE2\x82\xAC\">\xF0\x9F\x98\x80&lt;</a>", kXmlDecl)));
    EXPECT_THAT(r.events, ElementsAre("start a@0", "attr a@0 v=\xC3\xA9&\xE2\x82\xAC utf8", "done a@0",
                                      "text a@0 [\xF0\x9F\x98\x80<] utf8", "end a@0"));
}

// The text callback sees the replaced text (zero-terminated); afterwards the
// record holds the raw span again.
struct TextProbe {
    std::string seen;
    std::size_t seenLength = 0;
    bool terminated = false;
    std::string afterwards;
    static void Text(void* u, XmlElement* s, int d, bool)
    {
        auto& p = *static_cast<TextProbe*>(u);
        p.seen.assign(s[d].text, s[d].textLength);
        p.seenLength = s[d].textLength;
        // Reads one place past the counted length, where the text callback is promised a
        // terminating zero.
        p.terminated = s[d].text[s[d].textLength] == '\0';
    }
    // Runs after Text for the same element, so it sees the record once the raw span is back.
    static void End(void* u, XmlElement* s, int d)
    {
        static_cast<TextProbe*>(u)->afterwards = std::string(s[d].Text());
    }
};

TEST(XmlReader, ElementTextHasEntitiesReplacedAndRawSpanRestored)
{
    const std::string doc = Doc("<a>a &amp; b</a>");
    TextProbe p;
    // The end callback comes before the text callback in the argument list, although text is
    // reported first.
    ASSERT_TRUE(ParseXml(doc.data(), doc.size(), &p, nullptr, nullptr, nullptr, TextProbe::End, TextProbe::Text));
    EXPECT_EQ(p.seen, "a & b");
    // The nine raw characters "a &amp; b" shrink to five.
    EXPECT_EQ(p.seenLength, 5u);
    EXPECT_TRUE(p.terminated);
    EXPECT_EQ(p.afterwards, "a &amp; b");
}

TEST(XmlReader, TextIsReportedOnlyForElementsWithoutChildrenOrComments)
{
    struct Case {
        const char* body;
        std::vector<std::string> events;
    };
    // One child or comment suppresses the text of the whole element, including what stood before
    // it, such as the x in the first case. An empty <a></a> still reports an empty text, which
    // <a/> does not.
    const Case cases[] = {
        {"<a>x<b/>y</a>", {"start a@0", "done a@0", "start b@1", "done b@1", "end b@1", "end a@0"}},
        {"<a><!-- only a comment --></a>", {"start a@0", "done a@0", "end a@0"}},
        {"<a>x<!-- c -->y</a>", {"start a@0", "done a@0", "end a@0"}},
        {"<a> spaced text \n</a>", {"start a@0", "done a@0", "text a@0 [ spaced text \n]", "end a@0"}},
        {"<a></a>", {"start a@0", "done a@0", "text a@0 []", "end a@0"}},
        {"<a><b>in</b>after</a>",
         {"start a@0", "done a@0", "start b@1", "done b@1", "text b@1 [in]", "end b@1", "end a@0"}},
    };
    for (const Case& c : cases) {
        XmlRecorder r;
        ASSERT_TRUE(r.Parse(Doc(c.body))) << c.body;
        EXPECT_EQ(r.events, c.events) << c.body;
    }
}

TEST(XmlReader, AttributeSpellingsReadAlike)
{
    const std::vector<std::string> expected = {"start a@0", "attr a@0 k=v", "attr a@0 q=it's", "done a@0", "end a@0"};
    for (const char* body :
         {"<a k=\"v\" q=\"it's\"/>", "<a k = 'v'\n\tq='it&apos;s' />", "<a\r\nk='v' q=\"it's\"></a>"}) {
        XmlRecorder r;
        ASSERT_TRUE(r.Parse(Doc(body))) << body;
        std::vector<std::string> events = r.events;
        // The third spelling ends with </a> and so adds an empty text event. Removing it lets one
        // expected list serve all three.
        std::erase_if(events, [](const std::string& e) { return e.rfind("text", 0) == 0; });
        EXPECT_EQ(events, expected) << body;
    }
}

TEST(XmlReader, MarkupOutsideTheSubsetIsSkipped)
{
    XmlRecorder r;
    ASSERT_TRUE(r.Parse(Doc("<!DOCTYPE gui [ <!ENTITY x \"<y>\"> ]>\n<?editor layout=\"1\"?>\n"
                            "<!-- <fake/> -->\n<a><![CDATA[<not_an_element/>]]></a>\n")));
    // Neither the quoted <y>, the commented <fake/> nor the tag inside CDATA starts an element,
    // and a CDATA section leaves its element without a text event.
    EXPECT_THAT(r.events, ElementsAre("start a@0", "done a@0", "end a@0"));
}

TEST(XmlReader, NamesStopAtCharactersOutsideLettersDigitsAndUnderscore)
{
    XmlRecorder r;
    ASSERT_TRUE(r.Parse(Doc("<Widget_2 size_x=\"3\"/>")));
    EXPECT_THAT(r.events,
                ElementsAre("start Widget_2@0", "attr Widget_2@0 size_x=3", "done Widget_2@0", "end Widget_2@0"));
}

// Callbacks keep their own state in the record's words and read their ancestors.
struct TreeBuilder {
    std::vector<std::string> paths;
    static void Start(void* u, XmlElement* s, int d)
    {
        auto& t = *static_cast<TreeBuilder*>(u);
        EXPECT_EQ(s[d].user[0], 0u) << "words start zeroed";
        EXPECT_EQ(s[d].user[1], 0u);
        EXPECT_EQ(s[d].user[2], 0u);
        // The parent's record is still in place one level up, and its first word holds the index
        // of the parent's path.
        std::string path = d > 0 ? t.paths[s[d - 1].user[0]] + "/" : "";
        path += std::string(s[d].Name());
        t.paths.push_back(path);
        s[d].user[0] = t.paths.size() - 1;
        // Leaves non-zero values behind, so that a later element using the same record fails the
        // checks above unless the words are cleared. In the test below, c follows b at depth 2.
        s[d].user[1] = s[d].user[2] = 7;
    }
};

TEST(XmlReader, CallbackWordsHoldPerElementStateAndStartZeroed)
{
    const std::string doc = Doc("<r><a><b/><c/></a><d/></r>");
    TreeBuilder t;
    ASSERT_TRUE(ParseXml(doc.data(), doc.size(), &t, TreeBuilder::Start, nullptr, nullptr, nullptr, nullptr));
    EXPECT_THAT(t.paths, ElementsAre("r", "r/a", "r/a/b", "r/a/c", "r/d"));
}

TEST(XmlReader, AllCallbacksMayBeAbsent)
{
    // Has an entity in both the attribute value and the text, so each kind of callback would have
    // something to report.
    const std::string doc = Doc("<a k=\"&amp;\">t&lt;</a>");
    EXPECT_TRUE(ParseXml(doc.data(), doc.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(XmlReader, SeveralTopLevelElementsAndTrailingTextAreAccepted)
{
    XmlRecorder r;
    ASSERT_TRUE(r.Parse(Doc("<a/>\n<b/>\ntrailing words\n")));
    // Words after the last element are skipped without an event and do not make the parse fail.
    EXPECT_THAT(r.events, ElementsAre("start a@0", "done a@0", "end a@0", "start b@0", "done b@0", "end b@0"));
}

} // namespace
