// The main menu: its labels and tilts, the splash of the run's first menu,
// the hidden sequence of the developer keys, Play with and without a chosen
// difficulty, a start that fails, a damaged saved game, the way back from a
// game, credits asked for by the game window, the quit question and a
// declaration that lacks widgets.
#include "core/files/Path.h"
#include "frame/Application.h"
#include "frame/WindowManager.h"
#include "game/app/ChoosemodeWindow.h"
#include "game/app/CreditsWindow.h"
#include "game/app/OptionsWindow.h"
#include "game/app/ProfilesWindow.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "graphics/cursor/CursorManager.h"
#include "gui/ButtonWidget.h"
#include "gui/LabelWidget.h"
#include "sound/AudioManager.h"
#include "sound/Sound.h"
#include "tests/game/app/menu_fixture.h"

#include <cmath>

namespace game::test {
namespace {

using Menu = boost::intrusive_ptr<CMainMenuWindow>;

class QuitProbe final : public vx::core::CApplication {
public:
    int quits = 0;
    void OnQuit() override { ++quits; }
};

class MainMenuTest : public MenuTest {
public:
    Menu MakeMenu() { return Menu(new CMainMenuWindow); }
    vx::gui::CBaseWidget* Widget(const Menu& menu, const char* id) const
    {
        return menu->FindChild(vx::misc::CInternedString(id), true).get();
    }
    void Press(const Menu& menu, const char* id)
    {
        vx::gui::CBaseWidget* button = Widget(menu, id);
        ASSERT_NE(button, nullptr) << id;
        menu->OnEvent("pressed", button);
    }
    // The dialog shown in a fader over the menu, or null.
    vx::gui::CBaseWindow* Dialog(const Menu& menu) const
    {
        const auto* fader = dynamic_cast<CWindowFader*>(menu->GetModalWindow().get());
        return fader ? fader->GetDialog().get() : nullptr;
    }
    // Letters as the platform sends them: the upper-case key code, with
    // shift for an upper-case letter; other characters as raw key codes.
    void Type(const Menu& menu, const std::string& keys)
    {
        for (char key : keys) {
            const bool lower = key >= 'a' && key <= 'z';
            const bool upper = key >= 'A' && key <= 'Z';
            menu->OnKeyDown(lower ? key - 'a' + 'A' : key, upper ? static_cast<int>(vx::platform::MK_SHIFT) : 0, 0,
                            false);
        }
    }
};

TEST_F(MainMenuTest, LabelsTakeTheirStringsAndTiltEveryFrame)
{
    const Menu menu = MakeMenu();
    const struct {
        const char* id;
        const char16_t* text;
    } labels[] = {{"play_label", u"Play"},
                  {"authors_label", u"Authors"},
                  {"options_label", u"Options"},
                  {"quit_label", u"Quit"},
                  {"moregames_label", u"More games"}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.id);
        auto* label = dynamic_cast<vx::gui::CLabelWidget*>(Widget(menu, l.id));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText().Expanded(), l.text);
    }
    auto* changePlayer = dynamic_cast<vx::gui::CButtonWidget*>(Widget(menu, "change_player_button"));
    ASSERT_NE(changePlayer, nullptr);
    EXPECT_EQ(changePlayer->GetText(), u"Change player");
    menu->OnShow();
    auto* welcome = dynamic_cast<vx::gui::CLabelWidget*>(Widget(menu, "welcome_label"));
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->GetText().Expanded(), u"Ada") << "the current player";

    const struct {
        const char* id;
        float angle;
    } tilts[] = {{"welcome_label", 0.24f},  {"change_player_button", 0.265f}, {"authors_label", -0.22f},
                 {"options_label", -0.1f},  {"quit_label", -0.45f},           {"play_label", -0.03f},
                 {"moregames_label", 0.02f}};
    for (int frame = 0; frame < 2; ++frame) {
        // Whatever set them in between, each frame tilts them again.
        for (const auto& t : tilts) Widget(menu, t.id)->SetTransform(vx::misc::FloatMatrix());
        Frame(*menu, 16);
        for (const auto& t : tilts) {
            SCOPED_TRACE(t.id);
            const vx::misc::FloatMatrix expected = vx::misc::FloatMatrix::MakeRotation(t.angle);
            EXPECT_EQ(Widget(menu, t.id)->GetTransform(), expected);
        }
    }
}

TEST_F(MainMenuTest, WithoutMoreGamesItsLabelAndButtonAreHiddenAndDisabled)
{
    const Menu menu = MakeMenu();
    EXPECT_FALSE(menu->HasMoreGames());
    for (const char* id : {"moregames_label", "more_games_button"}) {
        SCOPED_TRACE(id);
        constexpr std::uint32_t kOff = vx::gui::CBaseWidget::kHidden | vx::gui::CBaseWidget::kDisabled;
        EXPECT_EQ(Widget(menu, id)->GetFlags() & kOff, kOff);
    }
}

TEST_F(MainMenuTest, OnlyTheFirstMenuOfARunHasTheSplash)
{
    WriteLogos();
    const Menu first = MakeMenu();
    ASSERT_NE(first->GetSplash(), nullptr);
    EXPECT_EQ(first->GetSplash()->GetLayer(), -1);
    for (const auto& [fadeIn, credits] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(std::to_string(fadeIn) + " " + std::to_string(credits));
        const vx::gui::WindowPtr made = CMainMenuWindow::Make(fadeIn, credits);
        auto* later = dynamic_cast<CMainMenuWindow*>(made.get());
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->GetSplash(), nullptr);
        EXPECT_EQ(later->GetScreenFade().IsActive(), fadeIn);
        Frame(*later, 16);
        EXPECT_EQ(Dialog(Menu(later)) != nullptr, credits) << "the credits open on the next update";
        if (credits) {
            EXPECT_NE(dynamic_cast<CCreditsWindow*>(Dialog(Menu(later))), nullptr);
        }
    }
}

TEST_F(MainMenuTest, AFinishedSplashIsRemovedAndTheMenuFadesInFromBlack)
{
    WriteLogos();
    const Menu menu = MakeMenu();
    const boost::intrusive_ptr<CBranch> splash(menu->GetSplash());
    ASSERT_NE(splash, nullptr);
    // Clicks skip the three logos, and one more ends the splash.
    for (int click = 0; click < 4; ++click) {
        menu->OnMouseDown({960, 540}, 0, 0, false);
        menu->OnMouseUp({960, 540}, 0, 0, false);
    }
    EXPECT_TRUE(splash->IsFinished());
    EXPECT_FALSE(menu->GetScreenFade().IsActive());
    Frame(*menu, 16);
    EXPECT_EQ(menu->GetSplash(), nullptr);
    EXPECT_TRUE(menu->GetScreenFade().IsActive());
    EXPECT_FLOAT_EQ(menu->GetScreenFade().GetValue(), 1.0f - 3.0f * 0.016f) << "from black";
    Frames(*menu, 4, 100);
    EXPECT_FALSE(menu->GetScreenFade().IsActive());
    Frame(*menu, 16);
    EXPECT_EQ(splash->GetParent(), nullptr) << "out of the menu's children";
}

// The pointer rests on Play from the first frame: under the splash the button
// shows no hover and no hand, since the splash takes the press; once the menu
// shows, the hover and the press are the button's.
TEST_F(MainMenuTest, UnderTheSplashTheButtonsShowNoHoverAndAfterItTheHoveredOneTakesThePress)
{
    WriteLogos();
    const Menu menu = MakeMenu();
    auto* play = dynamic_cast<vx::gui::CButtonWidget*>(Widget(menu, "play_button"));
    ASSERT_NE(play, nullptr);
    vx::graphics::CCursorManager& cursors = vx::graphics::CCursorManager::Instance();
    const vx::misc::IntVector onPlay{960, 408};
    // Both phases, as the window manager sends them.
    const auto move = [&] {
        cursors.SetCursor(vx::graphics::kCursorPointer);
        menu->OnMouseMove(onPlay, 0, false);
        menu->OnMouseMove(onPlay, 0, true);
    };
    const auto click = [&] {
        for (bool phase : {false, true}) menu->OnMouseDown(onPlay, 0, 0, phase);
        for (bool phase : {false, true}) menu->OnMouseUp(onPlay, 0, 0, phase);
    };
    const boost::intrusive_ptr<CBranch> splash(menu->GetSplash());
    ASSERT_NE(splash, nullptr);
    for (std::size_t left = splash->GetEntries().size(); left > 0; --left) {
        SCOPED_TRACE(left);
        move();
        EXPECT_EQ(play->GetState(), vx::gui::CButtonWidget::kNormal);
        EXPECT_NE(cursors.GetCursor(), vx::graphics::kCursorHand);
        click();
        EXPECT_EQ(splash->GetEntries().size(), left - 1) << "the press skipped a logo";
        EXPECT_EQ(play->GetState(), vx::gui::CButtonWidget::kNormal);
        Frame(*menu, 16);
    }
    click();
    Frame(*menu, 16);
    ASSERT_EQ(menu->GetSplash(), nullptr);
    move();
    EXPECT_EQ(play->GetState(), vx::gui::CButtonWidget::kOver);
    EXPECT_EQ(cursors.GetCursor(), vx::graphics::kCursorHand);
    click();
    EXPECT_NE(dynamic_cast<CChoosemodeWindow*>(Dialog(menu)), nullptr) << "the press was Play's";
}

TEST_F(MainMenuTest, TheHiddenSequenceSwitchesTheDeveloperKeysOnOnce)
{
    if (!audioReady) GTEST_SKIP() << "no OpenAL";
    const struct {
        const char* keys;
        bool enabled;
    } cases[] = {
        {"VXD", true},
        {"vxd", true},
        {"VxD", true},
        {"VX"
         "Q"
         "VXD",
         true},          // the wrong key clears what was typed
        {"VVXD", false}, // the second V is a mismatch and starts nothing
        {"VX", false},
        {"XVD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DebugKeysEnabled = false;
        const Menu menu = MakeMenu();
        const int sounds = vx::sound::CAudioManager::Instance().GetPlayingSoundCount();
        Type(menu, c.keys);
        EXPECT_EQ(DebugKeysEnabled, c.enabled);
        EXPECT_EQ(vx::sound::CAudioManager::Instance().GetPlayingSoundCount(), sounds + (c.enabled ? 1 : 0))
            << "\"aura_1\" once";
        EXPECT_TRUE(menu->GetTypedKeys().empty() || !c.enabled);
    }
    // F7 and F9 have the key codes of lower-case 'v' and 'x': no letters.
    DebugKeysEnabled = false;
    {
        const Menu menu = MakeMenu();
        for (int key : {0x76, 0x78, static_cast<int>('D')}) menu->OnKeyDown(key, 0, 0, false);
        EXPECT_FALSE(DebugKeysEnabled);
    }
    // Later menus of the run leave the switch on.
    DebugKeysEnabled = false;
    Type(MakeMenu(), "vxd");
    const Menu later = MakeMenu();
    Frame(*later, 16);
    EXPECT_TRUE(DebugKeysEnabled);
}

TEST_F(MainMenuTest, PlayClearsTheFirstFlagOnlyAndSavesTheProfiles)
{
    CProfileManager& store = *CProfileManager::Instance();
    CProfile* profile = store.GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetFlags(0x1 | 0x4 | 0x100);
    // No difficulty yet: the choice opens, and nothing starts.
    ASSERT_EQ(store.GetDifficulty(), 0);
    const Menu menu = MakeMenu();
    Press(menu, "play_button");
    EXPECT_FALSE(profile->HasFlag(0x1));
    EXPECT_TRUE(profile->HasFlag(0x4));
    EXPECT_TRUE(profile->HasFlag(0x100));
    EXPECT_NE(dynamic_cast<CChoosemodeWindow*>(Dialog(menu)), nullptr);
    // The store on disk holds the change.
    CProfileManager::Shutdown();
    CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
    CProfileManager::Instance()->Load();
    ASSERT_NE(CProfileManager::Instance()->GetCurrentProfile(), nullptr);
    EXPECT_FALSE(CProfileManager::Instance()->GetCurrentProfile()->HasFlag(0x1));
    EXPECT_TRUE(CProfileManager::Instance()->GetCurrentProfile()->HasFlag(0x4));
}

TEST_F(MainMenuTest, AChosenDifficultyStartsTheGameAndTheMenuLetsGo)
{
    LoadQuest();
    for (int difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        QuitProbe app;
        CProfileManager::Instance()->SetDifficulty(difficulty);
        const Menu menu = MakeMenu();
        const std::int32_t music = menu->GetMusic();
        Press(menu, "play_button");
        EXPECT_FALSE(menu->IsInputEnabled());
        EXPECT_NE(dynamic_cast<CGameWindow*>(app.GetWindowManager()->GetPendingMainWindow().get()), nullptr);
        if (audioReady) {
            ASSERT_NE(music, 0);
            EXPECT_TRUE(vx::sound::CAudioManager::Instance().IsSoundAlive(music)) << "fading out";
            Frames(*menu, 6, 100);
            EXPECT_FALSE(vx::sound::CAudioManager::Instance().IsSoundAlive(music)) << "over after 500 ms";
        }
        // With input off the menu does nothing more.
        Press(menu, "quit_button");
        EXPECT_EQ(menu->GetModalWindow(), nullptr);
        app.GetWindowManager()->SetPendingMainWindow({});
    }
}

TEST_F(MainMenuTest, AFailedStartKeepsTheMenuItsMusicAndItsInput)
{
    // No quest: the game cannot start.
    QuitProbe app;
    CProfileManager::Instance()->SetDifficulty(1);
    const Menu menu = MakeMenu();
    const std::int32_t music = menu->GetMusic();
    Press(menu, "play_button");
    EXPECT_TRUE(menu->IsInputEnabled());
    EXPECT_EQ(app.GetWindowManager()->GetPendingMainWindow(), nullptr);
    if (audioReady) {
        // Not fading out: a stop would ramp the volume down from the first frame.
        vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
        const float volume = audio.GetSoundVolume(music);
        Frames(*menu, 2, 100);
        EXPECT_TRUE(audio.IsSoundAlive(music));
        EXPECT_EQ(audio.GetSoundVolume(music), volume);
    }
}

TEST_F(MainMenuTest, TheWayBackFromAGamePlaysTheMenusMusicUnderTheNormalCursor)
{
    LoadQuest();
    QuitProbe app;
    CProfileManager::Instance()->SetDifficulty(1);
    SetMainMenuMaker(&CMainMenuWindow::Make);
    const Menu first = MakeMenu();
    Press(first, "play_button");
    const boost::intrusive_ptr<CGameWindow> game(
        dynamic_cast<CGameWindow*>(app.GetWindowManager()->GetPendingMainWindow().get()));
    ASSERT_NE(game, nullptr);
    // The way back begins while the level's scripts run.
    SetGameCursor(kCursorBusy);
    game->ReturnToMainMenu(false, false);
    SetMainMenuMaker({});
    const Menu menu(dynamic_cast<CMainMenuWindow*>(app.GetWindowManager()->GetPendingMainWindow().get()));
    ASSERT_NE(menu, nullptr);
    if (audioReady) {
        ASSERT_NE(menu->GetMusic(), 0);
        EXPECT_TRUE(vx::sound::CAudioManager::Instance().IsSoundAlive(menu->GetMusic())) << "not stopped with the game";
    }
    Frame(*menu, 16);
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    app.GetWindowManager()->SetPendingMainWindow({});
}

// The message about a damaged saved game stays up over the menu, even when
// Play went through a dialog that closes as the game starts.
TEST_F(MainMenuTest, TheDamagedSaveMessageStandsOverTheMenu)
{
    LoadQuest();
    QuitProbe app;
    CProfileManager& store = *CProfileManager::Instance();
    char16_t path[512] = {};
    ASSERT_TRUE(store.GetSaveFilePath(store.GetCurrentProfile(), path, 512));
    const Menu menu = MakeMenu();
    // The difficulty choice, closed by its own OK as it asks for the start.
    const vx::gui::WindowPtr choice(new vx::gui::CBaseWindow("choice"));
    menu->ShowModal(choice);
    env.WriteFile("saves/" + store.GetCurrentProfile()->GetUid() + ".save", "damaged");
    choice->AddFlags(vx::gui::CBaseWidget::kRemoved);
    menu->StartGame();
    Frames(*menu, 30, 16);
    auto* dialog = dynamic_cast<CGenericDialog*>(Dialog(menu));
    ASSERT_NE(dialog, nullptr) << "over the menu, after the choice has gone";
    EXPECT_EQ(dialog->GetMessageId(), 395);
    EXPECT_FALSE(vx::core::PathExists(path)) << "kept aside";
    EXPECT_EQ(app.GetWindowManager()->GetPendingMainWindow(), nullptr);
}

// A damaged save that cannot be kept aside never locks the player out: the
// game starts from the beginning, with a message that says so.
TEST_F(MainMenuTest, ADamagedSaveThatCannotBeKeptAsideStartsTheGameAgain)
{
    LoadQuest();
    CProfileManager& store = *CProfileManager::Instance();
    const std::string save = "saves/" + store.GetCurrentProfile()->GetUid() + ".save";
    env.WriteFile(save + "/in_the_way", "a folder in the saved game's place");
    store.SetDifficulty(1);
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        QuitProbe app;
        const Menu menu = MakeMenu();
        Press(menu, "play_button");
        const boost::intrusive_ptr<CGameWindow> game(
            dynamic_cast<CGameWindow*>(app.GetWindowManager()->GetPendingMainWindow().get()));
        ASSERT_NE(game, nullptr) << "the game starts";
        ASSERT_NE(game->GetLevel(), nullptr);
        const auto* fader = dynamic_cast<CWindowFader*>(game->GetModalWindow().get());
        ASSERT_NE(fader, nullptr);
        const auto* dialog = dynamic_cast<const CGenericDialog*>(fader->GetDialog().get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetMessageId(), 399) << "not the message that claims it was kept aside";
        app.GetWindowManager()->SetPendingMainWindow({});
    }
}

TEST_F(MainMenuTest, QuitAsksAndOnlyYesQuits)
{
    QuitProbe app;
    const Menu menu = MakeMenu();
    for (const char* answer : {"no_button", "yes_button"}) {
        SCOPED_TRACE(answer);
        Press(menu, "quit_button");
        auto* dialog = dynamic_cast<CGenericDialog*>(Dialog(menu));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetMode(), CGenericDialog::kYesNo);
        EXPECT_EQ(dialog->GetMessageId(), 19);
        EXPECT_EQ(dialog->GetTitleId(), 325);
        Frames(*menu, 14, 25);
        ASSERT_TRUE(dialog->IsUsable());
        dialog->OnEvent("pressed", dialog->GetButton(answer));
        EXPECT_EQ(app.quits, std::string(answer) == "yes_button" ? 1 : 0);
        Frames(*menu, 14, 25);
        EXPECT_EQ(menu->GetModalWindow(), nullptr) << "the question closed";
    }
}

TEST_F(MainMenuTest, TheOtherButtonsOpenTheirDialogsInAFader)
{
    const Menu menu = MakeMenu();
    const struct {
        const char* button;
        bool (*is)(vx::gui::CBaseWindow*);
    } cases[] = {
        {"change_player_button", [](vx::gui::CBaseWindow* w) { return dynamic_cast<CProfilesWindow*>(w) != nullptr; }},
        {"authors_button", [](vx::gui::CBaseWindow* w) { return dynamic_cast<CCreditsWindow*>(w) != nullptr; }},
        {"options_button", [](vx::gui::CBaseWindow* w) { return dynamic_cast<COptionsWindow*>(w) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Press(menu, c.button);
        EXPECT_TRUE(c.is(Dialog(menu)));
        menu->CloseModal();
    }
    // The more-games button opens nothing while there are no games.
    Press(menu, "more_games_button");
    EXPECT_EQ(menu->GetModalWindow(), nullptr);
}

TEST_F(MainMenuTest, WidgetsMissingFromTheDeclarationAreLeftOutWithALineEach)
{
    WriteLogos();
    // Only the play pair and the background are declared.
    WriteMenu(std::string(kMenuWidgets[0]) + kMenuWidgets[3] + kMenuWidgets[4]);
    const int before = env.CountLog("main menu: \"main_menu_window\" has no widget");
    const Menu menu = MakeMenu();
    // The more-games button is the offer's own, not asked of the declaration.
    EXPECT_EQ(env.CountLog("main menu: \"main_menu_window\" has no widget"), before + 6);
    EXPECT_EQ(env.CountLog("has no widget \"more_games_button\""), 0);
    EXPECT_EQ(env.CountLog("has no widget \"quit_label\""), 1);
    Frames(*menu, 3, 16);
    menu->OnShow();
    env.BeginFrame();
    menu->Render(env.Renderer());
    // With no declaration at all, an empty menu is built.
    env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI/>\n");
    const Menu empty = MakeMenu();
    Frames(*empty, 2, 16);
    EXPECT_EQ(env.CountLog("main menu: no window \"main_menu_window\""), 1);
}

} // namespace
} // namespace game::test
