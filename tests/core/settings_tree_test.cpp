/*
 * Exercises the settings tree: parsing XML into groups, finding children and values, converting
 * texts to numbers, colours and vectors, copying, and loading from disk or through the pack. Load
 * parses into an untagged root, so the document's outer element is a child of the root, not the
 * root itself. For a missing group the Find functions give null and the Get functions the shared
 * empty group, which lets calls be chained. Readers that fill a caller's variable leave it alone
 * when there is nothing usable, where GetValueAs gives zero.
 */
#include "core/files/Path.h"
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsGroup.h"
#include "tests/core/settings_log_capture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace {

using vx::core::CSettingsGroup;
using vx::core::CSettingsGroupPtr;

std::string Doc(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

// A failed check here does not stop the test; the caller then gets whatever the root holds.
CSettingsGroupPtr Load(const std::string& body)
{
    auto root = boost::make_shared<CSettingsGroup>();
    EXPECT_TRUE(root->ParseXmlText(Doc(body)));
    return root;
}

// Direct children only, in the order the group keeps them.
std::vector<std::string> Tags(const CSettingsGroup& g)
{
    std::vector<std::string> tags;
    for (const auto& c : g.GetChildren()) tags.emplace_back(c->GetName().ToView());
    return tags;
}

TEST(SettingsTree, SettingsRootReadsDebug)
{
    auto root = Load("<settings debug=\"2\" company=\"Acme\"><window title=\"x\"/></settings>");
    const CSettingsGroupPtr settings = root->FindChild("settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetParent(), root.get());
    // Starts at a number the text does not hold, so a 2 can only come from the read.
    int debug = -1;
    EXPECT_TRUE(settings->ReadInt("debug", debug));
    EXPECT_EQ(debug, 2);
    EXPECT_EQ(settings->GetValue("company"), "Acme");
    // Tags are case-sensitive.
    EXPECT_FALSE(root->FindChild("Settings"));
    // The same failed lookup as above, answered with the shared empty group in place of null.
    EXPECT_EQ(root->GetChild("Settings"), CSettingsGroup::EmptyGroup());
    // Not recursive unless asked.
    EXPECT_FALSE(root->FindChild("window"));
    EXPECT_TRUE(root->FindChild("window", true));
}

TEST(SettingsTree, NamedObjectJoinsTheEnclosingGroupUnderItsName)
{
    // The first name holds an entity, so it lives in the reader's replacement
    // buffer, which the children's own entity values overwrite and grow.
    auto root = Load("<window>"
                     "<named_object name=\"ok&amp;go\">"
                     "<button caption=\"&lt;a much longer caption that grows the buffer&gt;\"/>"
                     "<label caption=\"&quot;q&quot;\"/>"
                     "</named_object>"
                     "<named_object name=\"ok_button\"><button caption=\"OK\"/></named_object>"
                     "<image/>"
                     "</window>");
    const CSettingsGroupPtr window = root->GetChild("window");
    // A named_object makes no group of its own: its children become children of the window, in the
    // order of the text and ahead of the plain image that follows.
    EXPECT_EQ(Tags(*window), (std::vector<std::string>{"button", "label", "button", "image"}));
    EXPECT_EQ(window->CountChildren(), 4u);
    EXPECT_EQ(window->CountChildren("button"), 2u);

    const CSettingsGroupPtr ok = window->GetNamedChild("ok_button");
    EXPECT_EQ(ok->GetValue("caption"), "OK");
    EXPECT_EQ(ok->GetParent(), window.get());

    // One entry for each named child, not for each name: "ok&go" holds a button and a label,
    // "ok_button" one button, which makes three.
    ASSERT_EQ(window->GetNamedChildren().size(), 3u);
    EXPECT_EQ(window->GetNamedChildren()[0].name.ToView(), "ok&go");
    EXPECT_EQ(window->GetNamedChildren()[1].name.ToView(), "ok&go");
    // Of several children under one name the first is given, here the button; the label is reached
    // through the list itself.
    EXPECT_EQ(window->GetNamedChild("ok&go")->GetValue("caption"), "<a much longer caption that grows the buffer>");
    EXPECT_EQ(window->GetNamedChildren()[1].group->GetValue("caption"), "\"q\"");

    // Found from further up only when recursive.
    EXPECT_FALSE(root->FindNamedChild("ok_button"));
    EXPECT_EQ(root->FindNamedChild("ok_button", true), ok);
    EXPECT_EQ(window->GetNamedChild("missing"), CSettingsGroup::EmptyGroup());
}

TEST(SettingsTree, NamedObjectWithoutEnclosingElementIsRefused)
{
    struct Case {
        const char* body;
        std::vector<std::string> rootTags;  // root's children afterwards
        std::vector<std::string> innerTags; // children of the first child
    };
    // In the first text no element encloses the object, so "a" and "b" are lost with it. In the
    // second, "i" sits directly in another object: it is refused together with "b" and "c", but
    // reading goes on behind it, and "d" and "e" still join "w".
    const Case cases[] = {
        {"<named_object name=\"x\"><a/><b/></named_object>", {}, {}},
        {"<w><named_object name=\"o\"><named_object name=\"i\"><b><c/></b></named_object><d/></named_object><e/></w>",
         {"w"},
         {"d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Opened anew for each case, so the single line expected below is this case's own.
        vx::test::LogCapture log;
        auto root = boost::make_shared<CSettingsGroup>();
        root->ParseXmlText(Doc(c.body));
        EXPECT_EQ(Tags(*root), c.rootTags);
        // The first case leaves the root without a child to look into.
        if (!c.rootTags.empty()) {
            EXPECT_EQ(Tags(*root->GetFirstChild()), c.innerTags);
        }
        EXPECT_EQ(log.CountContaining("[core][2]: CSettings: \"named_object\" at depth"), 1u);
    }
}

TEST(SettingsTree, AttributesSortedForLookupAndKeptInDocumentOrder)
{
    auto root = Load("<cmd z=\"1\" a=\"2\" m=\"3\" a=\"4\"/>");
    const CSettingsGroupPtr cmd = root->GetChild("cmd");
    // Repeated keys are kept, so "a" counts twice.
    ASSERT_EQ(cmd->GetValueCount(), 4u);
    std::vector<std::string> sorted;
    for (std::size_t i = 0; i < cmd->GetValueCount(); ++i) sorted.emplace_back(cmd->GetValueName(i).CStr());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "a", "m", "z"}));
    // The valid indexes are 0 to 3; one past them gives an empty name.
    EXPECT_TRUE(cmd->GetValueName(4).IsEmpty());

    std::vector<std::string> inOrder;
    for (const auto& a : cmd->GetAttributesInDocumentOrder())
        inOrder.push_back(std::string(a.key.ToView()) + "=" + a.value.Text());
    EXPECT_EQ(inOrder, (std::vector<std::string>{"z=1", "a=2", "m=3", "a=4"}));
    // This index follows the order of the text, while the index of GetValueName follows the sorted
    // keys.
    ASSERT_NE(cmd->GetAttributeAt(2), nullptr);
    EXPECT_EQ(cmd->GetAttributeAt(2)->value.Text(), "3");
    EXPECT_EQ(cmd->GetAttributeAt(4), nullptr);

    // Every key is found by halving; of two equal keys, the first.
    EXPECT_EQ(cmd->GetValue("z"), "1");
    EXPECT_EQ(cmd->GetValue("m"), "3");
    // The sorting has to leave equal keys in document order, a=2 before a=4, for this to hold.
    EXPECT_EQ(cmd->GetValue("a"), "2");
    EXPECT_FALSE(cmd->HasValue("b"));
    EXPECT_FALSE(cmd->HasValue("A"));

    // Added later, an attribute goes to its sorted place.
    cmd->AddValue("b", "5");
    // Sorted, the keys are now a, a, b, m, z, which puts the new one at index 2; in document order
    // it simply goes to the end.
    EXPECT_EQ(std::string(cmd->GetValueName(2).CStr()), "b");
    EXPECT_EQ(cmd->GetValue("b"), "5");
    EXPECT_EQ(cmd->GetAttributesInDocumentOrder().back().key.ToView(), "b");
}

TEST(SettingsTree, NumberReadersKeepOrZeroOnMalformedText)
{
    struct Case {
        const char* value; // null: the key is absent
        bool read;         // what ReadInt gives
        int readResult;    // the variable after ReadInt, starting from 77
        int got;           // GetValueAs<int>
    };
    // A text is a number only if all of it is: no leading blank, no trailing letters, no second
    // sign. An empty text that is present reads as 0, unlike an absent key. The smallest int is
    // written as -2147483647 - 1 because 2147483648 by itself does not fit an int.
    const Case cases[] = {
        {"12", true, 12, 12},         {"-5", true, -5, -5},
        {"+7", true, 7, 7},           {"", true, 0, 0},
        {"abc", false, 77, 0},        {"12abc", false, 77, 0},
        {" 5", false, 77, 0},         {"1.5", false, 77, 0},
        {"3000000000", false, 77, 0}, {"-2147483648", true, -2147483647 - 1, -2147483647 - 1},
        {"+-1", false, 77, 0},        {"-", false, 77, 0},
        {nullptr, false, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        CSettingsGroup g("g");
        // Null adds no key while the empty text does add one, which keeps those two cases apart.
        if (c.value) g.AddValue("n", c.value);
        int v = 77;
        EXPECT_EQ(g.ReadInt("n", v), c.read);
        EXPECT_EQ(v, c.readResult);
        // Set back, so that the second reader's result cannot be a leftover of the first.
        v = 77;
        EXPECT_EQ(g.ReadValue<int>("n", v), c.read);
        EXPECT_EQ(v, c.readResult);
        EXPECT_EQ(g.GetValueAs<int>("n"), c.got);
    }

    struct FloatCase {
        const char* value;
        float readResult; // starting from 7.5
        float got;
    };
    // A comma is no decimal point, and 1e99 is beyond the largest float, about 3.4e38; both leave
    // the variable at 7.5.
    const FloatCase floats[] = {
        {"2.5", 2.5f, 2.5f}, {"-0.25", -0.25f, -0.25f}, {"1e3", 1000.0f, 1000.0f},
        {"+3", 3.0f, 3.0f},  {"", 0.0f, 0.0f},          {"x", 7.5f, 0.0f},
        {"2,5", 7.5f, 0.0f}, {"1e99", 7.5f, 0.0f},      {nullptr, 7.5f, 0.0f},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        CSettingsGroup g("g");
        if (c.value) g.AddValue("f", c.value);
        float v = 7.5f;
        g.ReadFloat("f", v);
        // Compared exactly, which works because the expected numbers all have exact binary forms.
        EXPECT_EQ(v, c.readResult);
        EXPECT_EQ(g.GetFloatValue("f"), c.got);
    }
}

TEST(SettingsTree, BooleansColoursVectorsAndTexts)
{
    auto root = Load("<settings yes=\"true\" cap=\"True\" one=\"1\" black=\"-16777216\" hash=\"#128 1 2 3\" "
                     "pos=\"3 4.5\" name=\"caf\xC3\xA9\"/>");
    const CSettingsGroupPtr s = root->GetChild("settings");

    // A missing boolean keeps the caller's default ("all_on_demand" is true unless set).
    bool onDemand = true;
    EXPECT_FALSE(s->ReadValue<bool>("all_on_demand", onDemand));
    EXPECT_TRUE(onDemand);
    bool b = false;
    EXPECT_TRUE(s->ReadValue<bool>("yes", b));
    EXPECT_TRUE(b);
    // b is true from the read before, so the false that follows was written by this call: "True"
    // is read as false, not refused.
    EXPECT_TRUE(s->ReadValue<bool>("cap", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(s->GetValueAs<bool>("yes"));
    EXPECT_FALSE(s->GetValueAs<bool>("cap"));
    EXPECT_FALSE(s->GetValueAs<bool>("one"));
    EXPECT_FALSE(s->GetValueAs<bool>("missing"));

    EXPECT_EQ(s->GetColorValue("black"), vx::misc::Color(255, 0, 0, 0));
    // Behind the # stand four decimal numbers, alpha first.
    EXPECT_EQ(s->GetColorValue("hash"), vx::misc::Color(128, 1, 2, 3));
    // A missing colour is transparent black, unlike a default Color, which is opaque white.
    EXPECT_EQ(s->GetColorValue("missing"), vx::misc::Color(0, 0, 0, 0));
    vx::misc::Color kept(1, 2, 3, 4);
    EXPECT_FALSE(s->ReadColor("missing", kept));
    EXPECT_EQ(kept, vx::misc::Color(1, 2, 3, 4));

    EXPECT_EQ(s->GetVectorValue("pos"), vx::misc::FloatVector(3.0f, 4.5f));
    EXPECT_EQ(s->GetVectorValue("missing"), vx::misc::FloatVector(0.0f, 0.0f));

    EXPECT_EQ(s->ReadString("name"), "caf\xC3\xA9");
    EXPECT_EQ(s->ReadString("missing"), "");
    // The UTF-8 bytes C3 A9 become the single UTF-16 unit 00E9.
    EXPECT_EQ(s->ReadWString("name"), u"caf\u00E9");
    std::u16string w = u"keep";
    EXPECT_FALSE(s->ReadValue<std::u16string>("missing", w));
    EXPECT_EQ(w, u"keep");
}

TEST(SettingsTree, SiblingsRecursionOrderAndTheSharedEmptyGroup)
{
    auto root =
        Load("<r><a><x id=\"1\"><x id=\"deep\"/></x></a><x id=\"2\" k=\"v\"/><y k=\"v\"/><x k=\"v\" id=\"3\"/></r>");
    const CSettingsGroupPtr r = root->GetChild("r");
    // Depth first: a child before its own children, and those before the next sibling.
    EXPECT_EQ(r->GetChild("x", true)->GetValue("id"), "1");
    // Without recursion the x inside "a" is passed over, so the first direct x is found.
    EXPECT_EQ(r->GetChild("x")->GetValue("id"), "2");
    EXPECT_EQ(r->GetChildWithValue("x", "k", "v")->GetValue("id"), "2");
    // The x with id 1 has the right tag but another value, so the search has to go on into its
    // children.
    EXPECT_EQ(r->GetChildWithValue("x", "id", "deep", true)->GetValue("id"), "deep");
    EXPECT_FALSE(r->FindChildWithValue("x", "id", "deep"));
    EXPECT_FALSE(r->FindChildWithValue("x", "k", "V"));

    CSettingsGroupPtr c = r->GetFirstChild();
    std::vector<std::string> walked;
    // The list ends with the shared empty group, whose next sibling is the empty group again, so a
    // loop that waited for null would not end.
    for (; c != CSettingsGroup::EmptyGroup(); c = c->GetNextSibling()) walked.emplace_back(c->GetName().ToView());
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "x", "y", "x"}));
    EXPECT_FALSE(r->GetChildren().back()->FindNextSibling());

    // A group without a tag has no sibling, even inside a parent.
    auto untagged = boost::make_shared<CSettingsGroup>();
    r->AddChild(untagged);
    // Gives the untagged group a neighbour, so that the missing sibling can only be due to the
    // missing tag.
    r->AddChild(boost::make_shared<CSettingsGroup>("z"));
    EXPECT_FALSE(untagged->FindNextSibling());

    // Chains of lookups on missing groups end in empty values.
    const CSettingsGroupPtr& empty = CSettingsGroup::EmptyGroup();
    // Each step lands on the empty group and can be called on again, so a chain needs no null
    // checks.
    const CSettingsGroupPtr none = r->GetChild("none")->GetChild("deeper")->GetNextSibling();
    EXPECT_EQ(none, empty);
    EXPECT_EQ(none->GetValue("k"), "");
    EXPECT_EQ(none->GetValueAs<int>("k"), 0);
    EXPECT_EQ(none->CountChildren(), 0u);
    EXPECT_EQ(none->GetFirstChild(), empty);
    EXPECT_TRUE(none->GetValueName(0).IsEmpty());

    // The shared empty group stays empty whatever a caller tries.
    vx::test::LogCapture log;
    // The pointer is const but the group behind it is not, so these calls compile and have to be
    // refused at run time; a value let in here would turn up in every failed lookup. Three calls
    // give three log lines.
    empty->AddValue("k", "v");
    empty->AddChild(boost::make_shared<CSettingsGroup>("child"));
    EXPECT_FALSE(empty->ParseXmlText(Doc("<a b=\"c\"/>")));
    EXPECT_EQ(empty->GetValueCount(), 0u);
    EXPECT_EQ(empty->CountChildren(), 0u);
    EXPECT_EQ(log.CountContaining("refused on the shared empty group"), 3u);
}

TEST(SettingsTree, CopyIsDeepAndKeepsNamesAndValues)
{
    auto source = Load("<w a=\"1\" b=\"2\"><named_object name=\"ok\"><button t=\"OK\"/></named_object><label/></w>");
    CSettingsGroup copy;
    // The target takes over the tag, the attributes, the children and their names, not just the
    // contents below.
    source->GetChild("w")->CopyTo(copy);
    source.reset(); // the copy owns everything it needs
    EXPECT_EQ(copy.GetName().ToView(), "w");
    EXPECT_EQ(copy.GetValue("a"), "1");
    EXPECT_EQ(std::string(copy.GetValueName(1).CStr()), "b");
    EXPECT_EQ(Tags(copy), (std::vector<std::string>{"button", "label"}));
    EXPECT_EQ(copy.GetNamedChild("ok")->GetValue("t"), "OK");
    // The parent has to be the copy itself; a pointer to the group copied from would dangle by
    // now.
    EXPECT_EQ(copy.GetNamedChild("ok")->GetParent(), &copy);

    // The pointer held here keeps the group alive after the copy lets go of it, so its cleared
    // parent can still be read.
    CSettingsGroupPtr label = copy.GetChild("label");
    copy.RemoveChild(label.get());
    EXPECT_EQ(label->GetParent(), nullptr);
    EXPECT_EQ(Tags(copy), (std::vector<std::string>{"button"}));
    CSettingsGroupPtr button = copy.GetNamedChild("ok");
    copy.RemoveChild(button.get());
    // Removing a child also has to take it off the list of names, or this lookup would still find
    // it.
    EXPECT_FALSE(copy.FindNamedChild("ok"));
    copy.RemoveChild(button.get()); // not a child any more: nothing happens
    EXPECT_EQ(copy.CountChildren(), 0u);
}

TEST(SettingsTree, LoadingFilesFromDiskAndFromThePack)
{
    vx::test::TempDir dir;
    dir.WriteFile("game.xml", Doc("<settings debug=\"2\"/>"));
    dir.WriteFile("saves/profile.xml", Doc("<Profile name=\"Ann\"/>"));
    dir.WriteFile("empty.xml", "");
    // Well formed apart from the missing XML declaration, which is enough to have it refused.
    dir.WriteFile("nodecl.xml", "<settings debug=\"1\"/>");
    // Stops in the middle of an attribute name, with the second window's tag still open.
    dir.WriteFile("cut.xml", Doc("<settings><window title=\"a\"/><window tit"));
    vx::test::LogCapture log;

    CSettingsGroup root;
    // A wide path is read from the disk; the narrow paths further down go through the pack. The
    // log shows the wide path in UTF-8.
    EXPECT_TRUE(root.LoadXml(dir.Wide("game.xml").c_str()));
    EXPECT_EQ(root.GetChild("settings")->GetValueAs<int>("debug"), 2);
    EXPECT_EQ(log.Count("[core][0]: CSettings::LoadXml loading " + dir.Utf8("game.xml")), 1u);

    // A relative path is taken from the current folder.
    ASSERT_TRUE(vx::core::SetCurrentFolder(dir.Wide().c_str()));
    EXPECT_TRUE(root.LoadXml(u"saves/profile.xml"));
    EXPECT_EQ(root.GetChild("Profile")->GetValue("name"), "Ann");

    for (const char* name : {"missing.xml", "empty.xml", "nodecl.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(root.LoadXml(dir.Wide(name).c_str()));
        EXPECT_EQ(log.Count("[core][3]: CSettings::LoadXml failed on file " + dir.Utf8(name)), 1u);
    }
    // Loads add up in one root: settings and Profile are both there, and the three failed files
    // added nothing.
    EXPECT_EQ(root.CountChildren(), 2u);

    // A truncated file: the groups read until then stay, and both the reader
    // and the loader say so.
    CSettingsGroup cut;
    EXPECT_FALSE(cut.LoadXml(dir.Wide("cut.xml").c_str()));
    // The second window counts although its tag was cut short, so a false result does not mean
    // that the group is empty.
    EXPECT_EQ(cut.GetChild("settings")->CountChildren("window"), 2u);
    EXPECT_EQ(cut.GetChild("settings")->GetFirstChild()->GetValue("title"), "a");
    EXPECT_EQ(log.CountContaining("[core][3]: XML parse of \"" + dir.Utf8("cut.xml") + "\" stopped at line"), 1u);
    EXPECT_EQ(log.Count("[core][3]: CSettings::LoadXml failed on file " + dir.Utf8("cut.xml")), 1u);

    // Content files come through the pack (loose files of its folder here).
    vx::core::CPackFileSystem::Init(dir.Utf8().c_str(), "");
    CSettingsGroup content;
    EXPECT_TRUE(content.LoadXml("game.xml"));
    EXPECT_EQ(content.GetChild("settings")->GetValueAs<int>("debug"), 2);
    EXPECT_EQ(log.Count("[core][0]: CSettings::LoadXml loading game.xml"), 1u);
    EXPECT_FALSE(content.LoadXml("properties/missing.xml"));
    EXPECT_EQ(log.Count("[core][3]: CSettings::LoadXml failed on file properties/missing.xml"), 1u);

    // A loose content file, which no tool checked, gets its first spot the
    // reader takes otherwise than XML named with its line; it is read on.
    dir.WriteFile("properties/odd.xml", "<?xml version=\"1.0\"?>\n<items>\n<item loop-time=\"5\"/>\n</items>\n");
    CSettingsGroup odd;
    EXPECT_TRUE(odd.LoadXml("properties/odd.xml"));
    // The reader ends the name at the hyphen, so the value is found under "loop".
    EXPECT_EQ(odd.GetChild("items")->GetChild("item")->GetValue("loop"), "5") << "read as the reader reads it";
    EXPECT_EQ(log.CountContaining("\"properties/odd.xml\" line 3: an attribute name \"loop-time\" holds a character "
                                  "the game does not read in names"),
              1u);
    EXPECT_EQ(log.CountContaining("stopped at line 2: unterminated tag; the rest of the file is skipped"), 1u);
}

TEST(SettingsTree, FileListsLoadTheFirstPatternThatMatches)
{
    vx::test::TempDir dir;
    dir.WriteFile("gui/b.xml", Doc("<gui><window id=\"b\"/><other/></gui>"));
    dir.WriteFile("gui/a.xml", Doc("<gui><window id=\"a\"/></gui>"));
    dir.WriteFile("alt/c.xml", Doc("<gui><window id=\"c\"/></gui>"));
    ASSERT_TRUE(vx::core::SetCurrentFolder(dir.Wide().c_str()));
    vx::core::CPackFileSystem::Init(dir.Utf8().c_str(), "");

    CSettingsGroup list;
    EXPECT_EQ(CSettingsGroup::LoadXmlFileList(list, u"none/*.xml", u"gui/*.xml"), 2u);
    ASSERT_EQ(list.CountChildren("gui"), 2u);
    // b.xml was written first, yet a.xml comes first in the list.
    EXPECT_EQ(list.GetFirstChild()->GetChild("window")->GetValue("id"), "a"); // byte order of names

    CSettingsGroup merged;
    // The last argument decides between the patterns: with false the windows come from alt
    // although gui has files too, with true, as below, from gui. They are gathered directly under
    // a new group "windows", without the gui elements that held them.
    EXPECT_TRUE(CSettingsGroup::LoadMergedXmlFileList(merged, u"gui/*.xml", u"alt/*.xml", "windows", "window", false));
    const CSettingsGroupPtr windows = merged.GetChild("windows");
    ASSERT_EQ(windows->CountChildren(), 1u);
    EXPECT_EQ(windows->GetFirstChild()->GetValue("id"), "c");

    CSettingsGroup mergedA;
    CSettingsGroup::LoadMergedXmlFileList(mergedA, u"gui/*.xml", u"alt/*.xml", "windows", "window", true);
    // Two windows can only be those of a.xml and b.xml, since alt has just one.
    EXPECT_EQ(mergedA.GetChild("windows")->CountChildren("window"), 2u);
}

} // namespace
