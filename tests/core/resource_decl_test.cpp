/*
 * Parses small XML texts into declaration groups and checks the groups and fonts that result,
 * including what remains of broken input. Parse puts the XML declaration in front of a body and
 * hands the text to a group, and Ids reduces a group to the ids of its own fonts for comparison.
 * Parsing again into the same group adds to what it holds. The last test reads through the pack
 * file system instead, which has to be initialised with the folder before LoadFile is called.
 */
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "tests/core/settings_log_capture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using vx::core::CDeclarationGroup;
using vx::core::FontDeclaration;

// The declaration line is required: ParseXmlText gives false for a text without it, as the bare
// text further down shows.
std::string Doc(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

// With a path, the fonts land in the child group of that name, which a later call with the same
// path uses again; without one they go straight into g. The text is gone when this returns, so
// what the tests read afterwards must not depend on it.
bool Parse(CDeclarationGroup& g, const std::string& body, const char* path = nullptr)
{
    const std::string text = Doc(body);
    return g.ParseXmlText(text.data(), text.size(), path);
}

// Lists the group's own fonts only; nested groups need a call of their own.
std::vector<std::string> Ids(const CDeclarationGroup& g)
{
    std::vector<std::string> ids;
    for (const auto& f : g.GetFonts()) ids.emplace_back(f.GetId().ToView());
    return ids;
}

TEST(ResourceDecl, GroupsAndFontsInDocumentOrder)
{
    CDeclarationGroup root;
    // FONT, ID and File are read like font, id and file. The outer element makes no group, so "ui"
    // and "top" sit directly in root.
    EXPECT_TRUE(Parse(root,
                      "<fonts>"
                      "<group id=\"ui\" flags=\"7\">"
                      "<font id=\"title\" image=\"fonts_title\" file=\"fonts\\title\\big.fnt\" color=\"-16777216\"/>"
                      "<FONT ID=\"small\" File=\"fonts/small.fnt\" size=\"12\"/>"
                      "</group>"
                      "<font id=\"top\" color=\"16711680\"/>"
                      "</fonts>"));
    ASSERT_EQ(root.GetGroups().size(), 1u);
    const CDeclarationGroup& ui = root.GetGroups().front();
    EXPECT_EQ(ui.GetName().ToView(), "ui");
    // The text says flags="7", yet the group reports 0: the attribute is not taken over.
    EXPECT_EQ(ui.GetFlags(), 0u);
    EXPECT_EQ(Ids(ui), (std::vector<std::string>{"title", "small"}));
    EXPECT_EQ(Ids(root), (std::vector<std::string>{"top"}));

    const FontDeclaration& title = ui.GetFonts().front();
    EXPECT_EQ(title.GetImage().ToView(), "fonts_title");
    EXPECT_EQ(title.GetFile(), "fonts/title/big.fnt");
    // -16777216 is 0xFF000000, and the channels run alpha, red, green, blue from the top byte:
    // 255, 0, 0, 0.
    EXPECT_EQ(title.GetColor(), vx::misc::Color(255, 0, 0, 0));
    EXPECT_EQ(title.GetGroup(), &ui);

    const FontDeclaration& small = ui.GetFonts().back();
    EXPECT_TRUE(small.GetImage().IsEmpty());
    EXPECT_EQ(small.GetColor(), vx::misc::Color()); // opaque white without "color"
    // 16711680 is 0x00FF0000, red 255 with alpha 0: a colour written without its top byte gets no
    // opacity added.
    EXPECT_EQ(root.GetFonts().front().GetColor(), vx::misc::Color(0, 255, 0, 0));

    EXPECT_EQ(root.FindGroup("ui", false), &ui);
    EXPECT_EQ(root.FindGroup("none", true), nullptr);
    EXPECT_EQ(&root.GetRoot(), &root);
    EXPECT_TRUE(title == title);
    EXPECT_FALSE(title == small);
}

TEST(ResourceDecl, DuplicateIdInOneTextKeepsTheFirst)
{
    vx::test::LogCapture log;
    CDeclarationGroup root;
    Parse(root, "<fonts><font id=\"title\" file=\"first.fnt\"/>"
                "<group id=\"g\"><font id=\"title\" file=\"second.fnt\"/><font id=\"other\"/></group>"
                "<font id=\"title\" file=\"third.fnt\"/></fonts>");
    // One warning for the repeat inside "g" and one for the repeat after it, so ids are tracked
    // over the whole text, not per group.
    EXPECT_EQ(log.Count("[resdecl][2]: Resource declaration \"title\" already loaded."), 2u);
    ASSERT_EQ(Ids(root), (std::vector<std::string>{"title"}));
    EXPECT_EQ(root.GetFonts().front().GetFile(), "first.fnt");
    EXPECT_EQ(Ids(*root.FindGroup("g", false)), (std::vector<std::string>{"other"}));

    // Another text may declare the id again.
    Parse(root, "<fonts><font id=\"title\" file=\"again.fnt\"/></fonts>");
    EXPECT_EQ(Ids(root), (std::vector<std::string>{"title", "title"}));
    EXPECT_EQ(log.CountContaining("already loaded"), 2u);
}

TEST(ResourceDecl, GroupPathCollectsIntoOneChild)
{
    CDeclarationGroup root;
    Parse(root, "<fonts><font id=\"a\"/><group id=\"inner\"><font id=\"deep\"/></group></fonts>", "menu");
    // The id on the outer element does not rename anything: the path decides, and "b" joins "a"
    // under "menu".
    Parse(root, "<fonts id=\"renamed\"><font id=\"b\"/></fonts>", "menu");
    ASSERT_EQ(root.GetGroups().size(), 1u);
    CDeclarationGroup* menu = root.FindGroup("menu", false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Ids(*menu), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(root.GetFonts().empty());
    // Searched below the direct children only when recursive.
    EXPECT_EQ(root.FindGroup("inner", false), nullptr);
    ASSERT_NE(root.FindGroup("inner", true), nullptr);
    EXPECT_EQ(Ids(*root.FindGroup("inner", true)), (std::vector<std::string>{"deep"}));
}

TEST(ResourceDecl, OddNestingAndBrokenTexts)
{
    vx::test::LogCapture log;
    CDeclarationGroup root;
    // Nothing inside a font or an unknown element declares anything.
    Parse(root, "<fonts><font id=\"outer\"><font id=\"inner\"/><group id=\"x\"/></font>"
                "<other><font id=\"hidden\"/><group id=\"y\"><font id=\"z\"/></group></other></fonts>");
    EXPECT_EQ(Ids(root), (std::vector<std::string>{"outer"}));
    EXPECT_TRUE(root.GetGroups().empty());

    // What came before a malformed or cut end stays; a cut start tag still counts
    // against the ids of the text.
    const std::string cuts[] = {
        "<fonts><font id=\"a\"/><font id=\"b\"/><font id=\"a\" file=\"x",
        "<fonts><font id=\"a\"/><font id=\"b\"/><font id=\"a\"",
        "<fonts><font id=\"a\"/><font id=\"b\"/></fonts></fonts>",
    };
    // If the cut tag of the first two texts were taken as a new font, the list would read a, b, a.
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(cut);
        CDeclarationGroup g;
        Parse(g, cut);
        EXPECT_EQ(Ids(g), (std::vector<std::string>{"a", "b"}));
    }
    // No declaration at all: nothing happens.
    CDeclarationGroup none;
    const std::string bare = "<fonts><font id=\"a\"/></fonts>";
    EXPECT_FALSE(none.ParseXmlText(bare.data(), bare.size()));
    // A null pointer is refused whatever length comes with it.
    EXPECT_FALSE(none.ParseXmlText(nullptr, 10));
    EXPECT_TRUE(none.GetFonts().empty());
    EXPECT_TRUE(none.GetGroups().empty());

    // Colours that are not 32-bit whole numbers keep opaque white.
    CDeclarationGroup colours;
    // The last value, 4278190080, is 0xFF000000 written unsigned. It is above the largest signed
    // 32-bit number but fits 32 bits, so it gives the same opaque black as -16777216, while
    // 99999999999 does not fit.
    Parse(colours, "<f><font id=\"1\" color=\"x\"/><font id=\"2\" color=\"99999999999\"/><font id=\"3\" color=\"\"/>"
                   "<font id=\"4\" color=\"4278190080\"/></f>");
    std::vector<vx::misc::Color> got;
    for (const auto& f : colours.GetFonts()) got.push_back(f.GetColor());
    EXPECT_EQ(got, (std::vector<vx::misc::Color>{{}, {}, {}, vx::misc::Color(255, 0, 0, 0)}));
}

TEST(ResourceDecl, LoadFileReadsThroughThePack)
{
    vx::test::TempDir dir;
    dir.WriteFile("properties/fonts.xml", Doc("<fonts><group id=\"ui\"><font id=\"title\"/></group></fonts>"));
    vx::core::CPackFileSystem::Init(dir.Utf8().c_str(), "");
    vx::test::LogCapture log;
    // Counted after Init and before the first load, so a line written by any of the loads would
    // show in the comparison at the end.
    const std::size_t before = log.Lines().size();

    CDeclarationGroup root;
    root.LoadFile("properties/fonts.xml");
    ASSERT_NE(root.FindGroup("ui", false), nullptr);
    EXPECT_EQ(Ids(*root.FindGroup("ui", false)), (std::vector<std::string>{"title"}));

    // A missing file is passed over without a word.
    root.LoadFile("properties/missing.xml", "extra");
    root.LoadFile(nullptr);
    // Still one group: the load that failed left no empty "extra" behind.
    EXPECT_EQ(root.GetGroups().size(), 1u);
    EXPECT_EQ(log.Lines().size(), before);
}

} // namespace
