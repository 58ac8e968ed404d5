// The demo's tutorial and diary in the real game window on the demo's
// game.pack, played by presses where a player presses: a new game adds the
// diary's first two pages, asks a new player about tutorials and, answered
// yes, starts "demo_intro", whose steps swallow every other click (the book, the diary's
// close, the door and its close-up's button, the hint, the lantern, the
// window, clock and chair in any order, the lantern's cell); the shelf adds
// the last two pages and opens the diary, which turns and closes.
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/Diary.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/MenuWindow.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "gui/WidgetFactory.h"
#include "scene/Scene.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/ClipTime.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::CGameWindow;
using vx::misc::IntVector;

// Screen places: main scenes fill the design frame; the diary's 1400 by 860
// scene stands at (260, 35).
constexpr IntVector kNoticeBoard{960, 820}, kShelf{325, 680}, kLantern{700, 640}, kDoor{1600, 600}, kBook{173, 1021},
    kHint{1835, 1025}, kWindow{425, 340}, kClock{1040, 450}, kChair{1390, 800}, kCell0{555, 1030},
    kDiaryClose{1620, 75}, kDiaryLeft{360, 830}, kDiaryRight{1560, 830}, kBookmark{1510, 125}, kOutside{100, 500};

class DemoTutorial : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        // The pages' texts are string ids, drawn in the diary's font.
        vx::core::CStringTable::Instance().Load();
        fontDeclarations.LoadFile("properties/fonts.xml");
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(fontDeclarations);
        game::RegisterGameCommands();
        game::RegisterGameMinigames();
        vx::gui::RegisterStandardWidgets();
        game::CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        game::CProfileManager& store = *game::CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
    }
    void Start(int difficulty)
    {
        game::CProfileManager::Instance()->SetDifficulty(difficulty);
        ASSERT_TRUE(Play());
    }
    // A new window over the menu's, which resumes the saved game when there is one.
    bool Play()
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        window = new CGameWindow;
        owner = new vx::gui::CBaseWindow("menu");
        if (!window->Init(owner.get())) return false;
        window->OnShow();
        Frames(3);
        return true;
    }
    std::filesystem::path SavePath() const { return vx::core::Utf16ToUtf8(game::CSavedGame::CurrentSavePath()); }
    void TearDown() override
    {
        window.reset();
        owner.reset();
        game::CMusicPlayer::Destroy();
        game::CProfileManager::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            env.Step(16);
            window->Update();
        }
    }
    void Settle()
    {
        const auto busy = [&] {
            const game::CViewManager& views = window->GetViewManager();
            return window->IsLevelBusy() || !views.GetEffects().empty() || views.GetPendingScene() ||
                   window->GetModalWindow();
        };
        for (int i = 0; i < 600 && busy(); ++i) Frames(1);
        ASSERT_FALSE(busy());
        Frames(2);
    }
    void Press(const IntVector& at)
    {
        window->OnMouseMove(at, 0, false);
        window->OnMouseDown(at, 0, 0, false);
        window->OnMouseUp(at, 0, 0, false);
        Frames(1);
    }
    game::CHud& Hud() { return window->GetHud(); }
    game::CDiary& Diary() { return Hud().GetDiary(); }
    game::CTutorManager& Tutor() { return window->GetTutorManager(); }
    ka::CSceneObject& HallObject(const char* name) { return *window->GetLevel()->FindScene("hall")->FindObject(name); }
    std::string CurrentStep()
    {
        const game::CTutorAction* step = Tutor().GetCurrentStep();
        return !step ? "none" : step->IsParallel() ? "parallel" : step->Object;
    }
    void AnswerTutorialQuestion(const char* button)
    {
        auto* fader = dynamic_cast<game::CWindowFader*>(window->GetModalWindow().get());
        ASSERT_NE(fader, nullptr) << "ask_tutorial asks";
        auto* dialog = dynamic_cast<game::CGenericDialog*>(fader->GetDialog().get());
        ASSERT_NE(dialog, nullptr);
        dialog->OnEvent("pressed", dialog->GetButton(button));
    }
    // Presses until the diary is closed again (it closes over a third of a second).
    void WaitForDiaryClosed()
    {
        for (int i = 0; i < 60 && Diary().GetState() != game::CDiary::kClosed; ++i) Frames(1);
        ASSERT_EQ(Diary().GetState(), game::CDiary::kClosed);
        EXPECT_EQ(Hud().GetMode(), game::CHud::kSceneMode);
    }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<CGameWindow> window;
    boost::intrusive_ptr<vx::gui::CBaseWindow> owner;
    vx::core::CDeclarationGroup fontDeclarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
};

TEST_F(DemoTutorial, ANewPlayersFirstGameAsksAndStartsTheHallsTutorialWhoseStepsSwallowOtherClicks)
{
    // No press: the new game itself asks, over a diary that has its first pages.
    Start(1);
    ka::CSceneObject& lantern = HallObject("lantern");
    game::CInventory& inventory = Hud().GetInventory();
    EXPECT_EQ(Diary().GetAddedPages(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Hud().GetBookButton().GetMode(), game::CBookButton::kNewPage) << "the book glows";
    // The book's glow and open clips run from their start.
    const game::CBookButton& book = Hud().GetBookButton();
    const std::int32_t glowAt = vx::test::ClipTime(book.GetGlow()), openAt = vx::test::ClipTime(book.GetOpenClip());
    EXPECT_GE(openAt, 0);
    Frames(3);
    EXPECT_GT(vx::test::ClipTime(book.GetGlow()), glowAt) << "frozen";
    EXPECT_GT(vx::test::ClipTime(book.GetOpenClip()), openAt) << "frozen";
    AnswerTutorialQuestion("yes_button");
    Settle();
    EXPECT_EQ(game::CProfileManager::Instance()->GetTutorialMode(), 1);
    ASSERT_TRUE(Tutor().IsRunning());
    EXPECT_EQ(Tutor().GetName(), "demo_intro");
    EXPECT_EQ(CurrentStep(), "open_notes");
    const auto* arrow = static_cast<game::CArrow*>(Tutor().FindEffect(game::CTutorManager::kArrowEffect, "book"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(Tutor().FindEffect(game::CTutorManager::kMessageEffect, "1150"), nullptr);
    // The arrow runs from its start.
    const std::int32_t arrowAt = vx::test::ClipTime(arrow->GetClip());
    EXPECT_GE(arrowAt, 0);
    Frames(3);
    EXPECT_GT(vx::test::ClipTime(arrow->GetClip()), arrowAt) << "frozen";

    // Off the step: the lantern stays where it is.
    Press(kLantern);
    Settle();
    EXPECT_FALSE(inventory.Contains(&lantern));
    EXPECT_FALSE(lantern.HasFlag(ka::kObjectHidden));

    // The book opens the diary, whose close is the next step; the message stays.
    Press(kBook);
    EXPECT_EQ(Hud().GetMode(), game::CHud::kDiaryMode);
    EXPECT_EQ(Hud().GetBookButton().GetMode(), game::CBookButton::kNormal);
    Frames(30);
    EXPECT_EQ(CurrentStep(), "close_notes");
    // The open diary's own message, in a window of its lines' height, hides
    // none of the pages' texts it asks the player to read.
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("font_24");
    ASSERT_NE(font, nullptr);
    auto* message = dynamic_cast<game::CTutorMessage*>(Tutor().FindEffect(game::CTutorManager::kMessageEffect, "1158"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->IsFadingOut());
    const int height = message->GetBoxHeight(env.Renderer());
    EXPECT_GE(height, game::CTutorMessage::kTextTop + game::CTutorMessage::kBottomMargin + 2 * font->GetPixelHeight())
        << "two lines";
    EXPECT_LE(height, game::CTutorMessage::kTextTop + game::CTutorMessage::kBottomMargin + 3 * 40) << "no empty rows";
    const vx::misc::IntRect box(message->GetRecord().X, message->GetRecord().Y, 520, height);
    for (int page = 0; page < 2; ++page)
        for (const game::CDiaryPage::Text& text : Diary().GetPage(page).Texts) {
            const vx::misc::IntRect shown(text.Rect.X + 260, text.Rect.Y + 35, text.Rect.Width, text.Rect.Height);
            EXPECT_TRUE(shown.X >= box.X + box.Width || shown.X + shown.Width <= box.X ||
                        shown.Y >= box.Y + box.Height || shown.Y + shown.Height <= box.Y)
                << "page " << page << " text at " << shown.X << "," << shown.Y << " " << shown.Width << "x"
                << shown.Height;
        }
    Press(kDiaryRight);
    Frames(30);
    EXPECT_EQ(Diary().GetState(), game::CDiary::kOpen) << "swallowed";
    Press(kDiaryClose);
    WaitForDiaryClosed();

    // The door opens its close-up, whose button ends the next step.
    Press(kDoor);
    Settle();
    ASSERT_EQ(window->GetViewManager().GetCloseupCount(), 1);
    EXPECT_EQ(CurrentStep(), "close_view");
    const auto* closeup = dynamic_cast<const game::CMinisceneView*>(window->GetViewManager().GetTopView());
    ASSERT_NE(closeup, nullptr);
    const vx::misc::IntRect close = closeup->GetCloseRect();
    Press({close.X + close.Width / 2, close.Y + close.Height / 2});
    Settle();
    EXPECT_EQ(window->GetViewManager().GetCloseupCount(), 0);
    EXPECT_EQ(CurrentStep(), "hint");

    Press(kHint);
    Settle();
    EXPECT_EQ(CurrentStep(), "lantern");
    Press(kLantern);
    Settle();
    EXPECT_TRUE(inventory.Contains(&lantern));
    ASSERT_EQ(CurrentStep(), "parallel");

    // Three clicks in any order, each fading its own arrow.
    const struct {
        IntVector at;
        const char* arrow;
    } clicks[] = {{kChair, "chair"}, {kWindow, "window"}, {kClock, "clock"}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.arrow);
        auto* arrow = dynamic_cast<game::CArrow*>(Tutor().FindEffect(game::CTutorManager::kArrowEffect, click.arrow));
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->IsFadingOut());
        window->OnMouseMove(click.at, 0, false);
        window->OnMouseDown(click.at, 0, 0, false);
        window->OnMouseUp(click.at, 0, 0, false);
        EXPECT_TRUE(arrow->IsFadingOut());
        Settle();
    }
    EXPECT_EQ(CurrentStep(), "panel_lantern");
    EXPECT_TRUE(Tutor().IsPanelStep());

    // The lantern's cell takes it into the hand and ends the tutorial.
    Press(kCell0);
    Frames(3);
    EXPECT_EQ(Hud().GetHand().GetHeldObject(), &lantern);
    EXPECT_FALSE(Tutor().IsRunning());
    EXPECT_EQ(Tutor().GetEffectCount(), 0u) << "arrows and message vanish at once";
    EXPECT_EQ(env.CountLog("Can't load clip"), 0);
}

// Whatever a step waits for, the in-game menu opens by its button and by
// Esc; a step waiting for what the player cannot reach (here the door,
// hidden since) ends the tutorial with a log line naming it, and clicks go
// through again.
TEST_F(DemoTutorial, ATutorialStepNeverLocksTheGame)
{
    // A player who wants tutorials: the new game starts the intro unasked.
    game::CProfileManager::Instance()->SetTutorialMode(1);
    Start(1);
    Settle();
    ASSERT_EQ(CurrentStep(), "open_notes");
    const auto menuShown = [&] {
        const auto* fader = dynamic_cast<game::CWindowFader*>(window->GetModalWindow().get());
        return fader && dynamic_cast<game::CMenuWindow*>(fader->GetDialog().get());
    };
    const auto& button = dynamic_cast<const game::CBaseButton<game::CHud>&>(*Hud().GetMenuButton());
    const IntVector menu = button.GetPosition() + button.GetSize() / 2;
    Press(menu);
    EXPECT_TRUE(menuShown()) << "the menu button";
    window->CloseModal();
    Frames(2);
    EXPECT_TRUE(window->OnKeyDown(CGameWindow::kKeyEscape, 0, 0, false));
    Frames(1);
    EXPECT_TRUE(menuShown()) << "Esc";
    window->CloseModal();
    Frames(2);
    EXPECT_EQ(CurrentStep(), "open_notes") << "the tutorial goes on";

    Press(kBook);
    Frames(30);
    Press(kDiaryClose);
    WaitForDiaryClosed();
    Settle();
    ASSERT_EQ(CurrentStep(), "door");
    HallObject("door").AddFlags(ka::kObjectHidden);
    Frames(30);
    EXPECT_TRUE(Tutor().IsRunning()) << "half a second";
    Frames(40);
    EXPECT_FALSE(Tutor().IsRunning());
    EXPECT_EQ(env.CountLog("tutorial: step 'open_door' waits for 'door' of tutorial 'demo_intro', which the player "
                           "cannot reach; the tutorial ends"),
              1);
    ka::CSceneObject& lantern = HallObject("lantern");
    Press(kLantern);
    Settle();
    EXPECT_TRUE(Hud().GetInventory().Contains(&lantern)) << "the click is the player's again";
}

TEST_F(DemoTutorial, TheShelfsPagesOpenTheDiaryWhichTurnsAndCloses)
{
    // A hard player is asked nothing, and the notice board starts no tutorial.
    Start(2);
    Settle();
    EXPECT_EQ(game::CProfileManager::Instance()->GetTutorialMode(), 2);
    Press(kNoticeBoard);
    Settle();
    EXPECT_FALSE(Tutor().IsRunning());
    Press(kShelf);
    Frames(30);
    ASSERT_EQ(Diary().GetAddedPages(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    ASSERT_EQ(Hud().GetMode(), game::CHud::kDiaryMode) << "the last page opens the diary";
    EXPECT_EQ(Hud().GetBookButton().GetMode(), game::CBookButton::kNormal);
    EXPECT_EQ(Diary().GetFirstShown(), 2);
    EXPECT_TRUE(Diary().GetPage(2).Visible);
    EXPECT_TRUE(Diary().GetPage(3).Visible);
    EXPECT_FALSE(Diary().GetPage(0).Visible);
    ASSERT_EQ(Diary().GetPage(2).Texts.size(), 1u);
    EXPECT_EQ(Diary().GetPage(2).Texts[0].Value, u"Lanterns burn longer in the cold.") << "a hint that is no string id";
    ASSERT_EQ(Diary().GetPage(0).Texts.size(), 1u);
    EXPECT_EQ(Diary().GetPage(0).Texts[0].Value, u"The lamplighter left the hall in a hurry.");
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("segoe_scriptbold_25");
    ASSERT_NE(font, nullptr) << "the demo declares the diary's font";
    EXPECT_EQ(font->GetLineGap(), -8) << "set by building the pages";

    Press(kDiaryLeft);
    EXPECT_EQ(Diary().GetFirstShown(), 0);
    EXPECT_TRUE(Diary().GetPage(0).Visible);
    EXPECT_FALSE(Diary().GetPage(2).Visible);
    Press(kBookmark);
    EXPECT_EQ(Diary().GetFirstShown(), 2) << "the bookmark turns to the newest pages";
    EXPECT_EQ(Diary().GetState(), game::CDiary::kOpen) << "and never closes";
    Press(kOutside);
    WaitForDiaryClosed();
}

std::string Int32s(std::initializer_list<std::int32_t> values)
{
    std::string bytes;
    for (std::int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return bytes;
}

// A saved game during the tutorial: a damaged tutorial block loads the game
// without a tutorial; a diary count above 50 refuses it, kept as ".bad".
TEST_F(DemoTutorial, ADamagedTutorialBlockLoadsNoTutorialAndTooManyPagesRefuseTheGame)
{
    game::CProfileManager::Instance()->SetTutorialMode(1);
    Start(1);
    Settle();
    Press(kBook);
    Frames(30);
    ASSERT_EQ(CurrentStep(), "close_notes");
    ASSERT_TRUE(window->SaveState());
    window->WriteSaveFile();
    window->FinishSaveWrites();
    std::ifstream in(SavePath(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto write = [&](const std::string& bytes) {
        std::ofstream(SavePath(), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };

    // As saved: the diary step opens the diary again.
    ASSERT_TRUE(Play());
    EXPECT_EQ(CurrentStep(), "close_notes");
    EXPECT_EQ(Hud().GetMode(), game::CHud::kDiaryMode);

    // The name's length beyond the block.
    const std::size_t name = saved.find(Int32s({1, 10}) + "demo_intro");
    ASSERT_NE(name, std::string::npos);
    std::string damaged = saved;
    damaged.replace(name + 4, 4, Int32s({1000}));
    write(damaged);
    const int before = env.CountLog("no tutorial runs");
    ASSERT_TRUE(Play()) << "the rest of the game loads";
    EXPECT_EQ(env.CountLog("no tutorial runs"), before + 1);
    EXPECT_FALSE(Tutor().IsRunning());
    EXPECT_EQ(Diary().GetAddedPages(), (std::vector<std::int32_t>{0, 1}));

    // The diary's count: two pages and the book's glow off, made 51.
    // The HUD's block follows the 212-byte header and the level's block.
    std::int32_t levelSize = 0;
    std::memcpy(&levelSize, saved.data() + 192, 4);
    const std::size_t diary = saved.find(Int32s({2, 0, 1, 0}), 212 + static_cast<std::size_t>(levelSize));
    ASSERT_NE(diary, std::string::npos);
    damaged = saved;
    damaged.replace(diary, 4, Int32s({51}));
    write(damaged);
    EXPECT_FALSE(Play());
    EXPECT_EQ(env.CountLog("the HUD refuses its block"), 1);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(std::filesystem::file_size(SavePath().string() + ".bad"), damaged.size()) << "kept aside";
}

} // namespace
