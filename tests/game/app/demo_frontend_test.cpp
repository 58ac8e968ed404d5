// The demo's front-end dialogs from game.pack: every declaration has the
// widgets its dialog looks for, the credits have 10 titles and 40 lines in
// their font, every message and question box's title and message fit in
// their labels, so do the texts the game draws in boxes of its own (the
// hidden-object list, the reward panel and its rewards' names, the tutorial's
// title and messages, the puzzles' titles, the inventory's item labels), and
// "pmg.xml" beside the program offers four web pages, each an
// https address, on its picture.
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/app/ChoosemodeWindow.h"
#include "game/app/CreditsWindow.h"
#include "game/app/MoreGames.h"
#include "game/app/OptionsWindow.h"
#include "game/app/ProfilesWindow.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/profiles/ProfileManager.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace game::test {
namespace {

class DemoFrontEndTest : public ::testing::Test {
public:
    void SetUp() override
    {
        vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
        vx::graphics::CTextureDeclarationTable& textures = vx::graphics::CTextureDeclarationTable::Instance();
        ASSERT_TRUE(textures.LoadDefault());
        vx::graphics::CTextureManager::Instance().BuildTextureInformation(textures);
        declarations.LoadFile("properties/fonts.xml");
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(declarations);
        vx::gui::RegisterStandardWidgets();
        vx::core::CStringTable::Instance().Load();
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"Ada"));
    }
    void TearDown() override
    {
        CProfileManager::Shutdown();
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
    }

    vx::test::EngineEnvironment env;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
};

TEST_F(DemoFrontEndTest, EveryDialogFindsAllItsWidgets)
{
    const vx::gui::WindowPtr dialogs[] = {
        vx::gui::WindowPtr(new CProfilesWindow),
        CEditProfileWindow::CreateRename(*CProfileManager::Instance()->GetCurrentProfile()),
        vx::gui::WindowPtr(new COptionsWindow),
        vx::gui::WindowPtr(new CChoosemodeWindow),
        vx::gui::WindowPtr(new CCreditsWindow),
    };
    EXPECT_EQ(env.CountLog("left out"), 0);
    EXPECT_EQ(env.CountLog("in the GUI declarations"), 0);
    auto* profiles = dynamic_cast<CProfilesWindow*>(dialogs[0].get());
    ASSERT_NE(profiles->GetList(), nullptr);
    EXPECT_EQ(profiles->GetList()->GetLineCount(), 1) << "the list has a font";
    EXPECT_EQ(vx::core::CStringTable::Instance().GetString(11), std::u16string(u"Player"));
}

TEST_F(DemoFrontEndTest, TheCreditsHaveTenTitlesAndFortyLinesInTheirFont)
{
    const boost::intrusive_ptr<CCreditsWindow> credits(new CCreditsWindow);
    ASSERT_EQ(credits->GetSections().size(), 10u);
    EXPECT_EQ(credits->GetLineCount(), 50);
    EXPECT_FLOAT_EQ(credits->GetWrapY(), -1755.0f);
    ASSERT_NE(credits->GetFont(), nullptr);
    for (const CCreditsWindow::Section& section : credits->GetSections()) {
        EXPECT_EQ(section.lines.size(), 4u);
        EXPECT_FALSE(section.title.empty());
        EXPECT_EQ(section.title.find(u"string"), std::u16string::npos) << "a string the table has";
    }
    auto* hat = dynamic_cast<vx::gui::CLabelWidget*>(credits->FindChild(vx::misc::CInternedString("hat"), true).get());
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->GetText().Expanded(), u"Credits");
}

// A long message wraps onto more lines: none runs out of its box.
TEST_F(DemoFrontEndTest, EveryBoxsTitleAndMessageFitInTheirLabels)
{
    const struct {
        const char* where;
        int mode;
        std::int32_t message, title;
    } boxes[] = {
        {"a profile name taken", CGenericDialog::kOk, 15, 14},
        {"a name of spaces alone", CGenericDialog::kOk, 21, 20},
        {"quit", CGenericDialog::kYesNo, 19, 325},
        {"delete a profile", CGenericDialog::kYesNo, 12, 13},
        {"an unusable saved game", CGenericDialog::kOk, 395, 394},
        {"the tutorial question", CGenericDialog::kYesNo, 55, 56},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.where);
        const CGenericDialog::Ptr dialog = CGenericDialog::CreateWithTitle(box.mode);
        dialog->SetMessage(box.message).SetTitle(box.title);
        for (const char* name : {"title_label", "message_label"}) {
            SCOPED_TRACE(name);
            const auto* label = dynamic_cast<const vx::gui::CLabelWidget*>(
                dialog->FindChild(vx::misc::CInternedString(name), true).get());
            ASSERT_NE(label, nullptr);
            ASSERT_NE(label->GetFont(), nullptr) << "the label has its font";
            ASSERT_FALSE(label->GetExpandedText().empty());
            const vx::misc::FloatVector text = label->GetPreferredSize(), room = label->GetSize();
            EXPECT_GT(text.X, 0.0f);
            EXPECT_LE(text.X, room.X);
            EXPECT_LE(text.Y, room.Y);
        }
    }
}

// The game's own boxes, each as wide as the game draws it, for a line of the
// in-game font: the list's columns 195 apart, the reward panel's title and
// button 300 wide, the tutorial's title 100 wide, a close-up's title 800 wide,
// an inventory item's label (its bubble, 30 wider than the text, centred on
// the last cell at x 1705, stays on the screen).
TEST_F(DemoFrontEndTest, TheGamesOwnTextsFitTheirBoxesOnOneLine)
{
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("font_24");
    ASSERT_NE(font, nullptr);
    const struct {
        const char* where;
        std::int32_t first, last;
        int width;
    } boxes[] = {
        {"the hidden-object list", 60, 65, 190},  {"the reward panel's title", 50, 50, 300},
        {"the reward button", 51, 51, 300},       {"the tutorial's title", 56, 56, 100},
        {"the puzzles' titles", 2000, 2023, 800}, {"an item without a label of its own", 11, 11, 400},
        {"the items' labels", 63, 65, 400},
    };
    vx::core::CStringTable& strings = vx::core::CStringTable::Instance();
    for (const auto& box : boxes)
        for (std::int32_t id = box.first; id <= box.last; ++id) {
            const char16_t* text = strings.GetString(id);
            SCOPED_TRACE(std::string(box.where) + ", string " + std::to_string(id));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::u16string(text).find(u"not found"), std::u16string::npos);
            EXPECT_LE(font->GetTextWidth(text), box.width);
        }

    // The name dialog's line under its field, in the dialogs' font.
    const vx::graphics::CFont* text = vx::core::CFontManager::Instance().FindFont("text");
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->GetTextWidth(strings.GetString(22)), 544) << "the name field's limit";

    // The reward panel names each reward above it, 1.3 times as large; two
    // rewards stand 100 apart, so their names, centred on them, must not meet.
    const int key = font->GetTextWidth(strings.GetString(63)), ribbon = font->GetTextWidth(strings.GetString(65));
    EXPECT_LT((key + ribbon) * 1.3f / 2.0f + 8.0f, 100.0f) << "the hidden-object room's key and ribbon";
}

// The tutorial's messages, wrapped at their spaces, fill at most their box of
// 360 by 240.
TEST_F(DemoFrontEndTest, TheTutorialsMessagesFitTheirBox)
{
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("font_24");
    ASSERT_NE(font, nullptr);
    for (std::int32_t id : {1150, 1151, 1152, 1153, 1154, 1155, 1156, 1158}) {
        SCOPED_TRACE("string " + std::to_string(id));
        const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
        ASSERT_NE(text, nullptr);
        const std::u16string message(text);
        ASSERT_EQ(message.find(u"not found"), std::u16string::npos);
        int lines = 1;
        std::u16string line;
        for (std::size_t at = 0; at <= message.size();) {
            const std::size_t space = std::min(message.find(u' ', at), message.size());
            const std::u16string word = message.substr(at, space - at);
            EXPECT_LE(font->GetTextWidth(word), 360) << "a word wider than the box";
            const std::u16string longer = line.empty() ? word : line + u" " + word;
            if (!line.empty() && font->GetTextWidth(longer) > 360) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        EXPECT_LE(lines * font->GetPixelHeight(), 240);
    }
}

TEST_F(DemoFrontEndTest, PmgXmlOffersFourHttpsPagesOnItsPicture)
{
    vx::gui::WindowPtr owner(new vx::gui::CBaseWindow("owner"));
    CMoreGamesLink link;
    ASSERT_TRUE(link.Load(*owner, VX_DEMO_DIR "/pmg.xml"));
    ASSERT_EQ(link.GetLinkCount(), 4);
    int web = 0;
    for (int i = 0; i < link.GetLinkCount(); ++i) {
        const std::u16string& address = link.GetLink(i).address;
        web += address.rfind(u"https://", 0) == 0;
        // Every link lies on the picture, drawn at (40, 38).
        const vx::misc::FloatRect& r = link.GetLink(i).rect;
        EXPECT_GE(r.X, CMoreGamesDialog::kImageX);
        EXPECT_GE(r.Y, CMoreGamesDialog::kImageY);
        EXPECT_LE(r.X + r.Width, CMoreGamesDialog::kImageX + static_cast<float>(link.GetImage().GetWidth()));
        EXPECT_LE(r.Y + r.Height, CMoreGamesDialog::kImageY + static_cast<float>(link.GetImage().GetHeight()));
    }
    EXPECT_EQ(web, 4);
    ASSERT_NE(link.GetButton(), nullptr);
    link.ShowDialog();
    auto* dialog = dynamic_cast<CMoreGamesDialog*>(owner->GetModalWindow().get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->GetCloseButton(), nullptr);
    EXPECT_EQ(dialog->GetAbsolutePosition(true),
              vx::misc::FloatVector((1920.0f - 800.0f) / 2.0f, (1080.0f - 560.0f) / 2.0f));
}

} // namespace
} // namespace game::test
