/*
 * Builds a small program folder on disk and starts the services that read it, so that front-end
 * dialogs can be made as in the game. The free functions put GUI declarations together as XML
 * text, and DialogDeclarations collects them in a map that a test may change and pass to WriteGui.
 * SetUp works in order of need: files before the loaders that read them, textures before fonts,
 * strings and GUI before a dialog is made. Fonts, strings and profiles live in process-wide
 * instances, so TearDown detaches or shuts down what must not outlast the test.
 */
#pragma once
// The main menu's dialogs on the real services (null device, headless
// platform, OpenAL Soft's null backend, the real GUI and profile store): a
// program folder with the menu, the six dialogs' declarations and the
// more-games button, their strings, the options' test sound, the demo's
// font under the list's and the credits' ids, and a store with one current
// player in "saves".
#include "anim/ClipTable.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "frame/Application.h"
#include "game/app/MainMenuWindow.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/DebugKeys.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "gui/WidgetFactory.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/game/app/menu_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace game::test {

// The "labelled" template named here comes from the guitemplates.xml that WriteGui writes; a test
// that replaces that file has to declare it again. The id goes into the XML as it is, without
// escaping.
inline std::string Button(const char* id, int x, int y, int w = 150, int h = 50)
{
    return std::string("<button_widget id=\"") + id + "\" button_template=\"labelled\" abs_pos=\"true\" x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"/>";
}

inline std::string Box(const char* id, int x, int y)
{
    return std::string("<checkbox_widget id=\"") + id + "\" abs_pos=\"true\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"200\" height=\"40\"/>";
}

inline std::string Slider(const char* id, int y)
{
    return std::string("<slider_widget id=\"") + id + "\" abs_pos=\"true\" x=\"50\" y=\"" + std::to_string(y) +
           "\" width=\"300\" height=\"30\"/>";
}

inline std::string Label(const char* id, int y)
{
    return std::string("<label_widget id=\"") + id + "\" abs_pos=\"true\" x=\"20\" y=\"" + std::to_string(y) +
           "\" width=\"300\" height=\"30\"/>";
}

// `extra` is pasted right behind the closing quote of the height, so it must begin with a space,
// as in " moveable=\"false\"". `body` is raw XML and may be empty.
inline std::string Window(const char* id, int w, int h, const std::string& body, const char* extra = "")
{
    return std::string("<window id=\"") + id + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"" + extra + ">" + body + "</window>";
}

// The six dialogs as the tests declare them, by id.
inline std::map<std::string, std::string> DialogDeclarations()
{
    // The map is returned by value, so a test can replace one entry without touching the next
    // test's dialogs. The key serves only to find the entry: the id that counts is the one inside
    // the window's text.
    return {
        {"user_profiles",
         Window("user_profiles", 600, 500,
                "<list_widget id=\"profiles_list\" list_template=\"names\" list_height=\"10\" abs_pos=\"true\" "
                "x=\"20\" y=\"20\" width=\"400\" height=\"400\"/>" +
                    Button("new", 440, 20) + Button("rename", 440, 80) + Button("delete", 440, 140) +
                    Button("ok", 440, 400))},
        {"edit_profile",
         Window("edit_profile", 500, 200,
                "<edit_widget id=\"edit\" edit_template=\"field\" abs_pos=\"true\" x=\"20\" y=\"20\" width=\"400\" "
                "height=\"48\"/>" +
                    Button("ok", 50, 120) + Button("cancel", 250, 120))},
        {"options_window", Window("options_window", 700, 500,
                                  Slider("music_volume_slider", 50) + Slider("sound_volume_slider", 120) +
                                      Box("full_screen_checkbox", 50, 200) + Box("custom_cursor_checkbox", 50, 260) +
                                      Button("ok_button", 100, 400) + Button("cancel_button", 400, 400))},
        {"choosemode", Window("choosemode", 600, 400,
                              Label("title", 10) + Box("mode_normal", 50, 100) + Label("mode_normal_label", 150) +
                                  Box("mode_hard", 50, 200) + Label("mode_hard_label", 250) +
                                  Button("ok_button", 100, 320) + Button("cancel_button", 350, 320))},
        {"credits", Window("credits", 850, 560,
                           "<label_widget id=\"hat\" label_template=\"plain\" abs_pos=\"true\" x=\"100\" y=\"40\" "
                           "width=\"650\" height=\"60\"/>" +
                               Button("ok", 350, 470))},
        {"more_games_dialog",
         Window("more_games_dialog", 800, 600, Button("button_close", 700, 20, 60, 60), " moveable=\"false\"")},
    };
}

class FrontEndTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // This flag and the next live outside the fixture, so they are set for each test instead
        // of being inherited from whichever ran before.
        CMainMenuWindow::SetFirstMenu(false);
        DebugKeysEnabled = false;
        vx::gui::RegisterStandardWidgets();
        env.WriteTone("sounds/music.ogg", 2.0);
        env.WriteTone("sounds/flower.ogg", 0.5);
        // The tones are on disk by now, under the paths these declarations name. The result is
        // kept rather than asserted, so the set-up goes on without sound and a test can check
        // audioReady itself.
        audioReady = env.StartAudio(
            "<sound_group><sound id=\"gameplay_music_horror\" file=\"sounds/music.ogg\" group_template=\"music\" "
            "repeat=\"-1\"/></sound_group>"
            "<sound_group><sound id=\"02_garden_mini_pick_flower\" file=\"sounds/flower.ogg\" repeat=\"1\"/>"
            "</sound_group>");
        namespace fs = std::filesystem;
        // copy_file does not create folders, so this one has to exist first.
        fs::create_directories(env.Folder().Path() / "fonts");
        for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
            fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file,
                          fs::copy_options::overwrite_existing);
        // 8 by 8 pixels, hence the 64 equal values. The texture declarations below name this file,
        // as they do the font's picture copied above.
        env.WritePng("items/lantern.png", 8, 8, std::vector<std::uint32_t>(64, 0xFFFFCC66u));
        ASSERT_TRUE(env.LoadTextures("<surfaces><surface path=\"items/lantern.png\"/><surface "
                                     "path=\"fonts/dejavu_sans_32.png\"/></surfaces><group id=\"items\"><image "
                                     "id=\"item_lantern\" path=\"items/lantern.png\"/><image id=\"glyphs\" "
                                     "path=\"fonts/dejavu_sans_32.png\"/></group>"));
        // Both font ids share one picture and one glyph file, so a text measures the same in
        // either. The image "glyphs" is the one declared with the textures just loaded.
        const std::string fonts =
            R"(<?xml version="1.0"?><fonts><group id="ui">)"
            R"(<font id="text" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
            R"(<font id="arno_bold_italic_25" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
            R"(</group></fonts>)";
        ASSERT_TRUE(declarations.ParseXmlText(fonts.data(), fonts.size()));
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        // The manager is given a plain pointer while the fixture keeps ownership. The source is
        // set before the declarations are loaded, so that the fonts can find their pictures.
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(declarations);
        // There is no string 0 here, and tests that need its text ask the table for it. Ids 900 to
        // 902 are used by the credits alone.
        env.WriteFile("properties/strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><s id=\"1\">OK</s><s id=\"2\">Cancel</s>"
                      "<s id=\"11\">Player</s><s id=\"12\">Delete?</s><s id=\"13\">Delete player</s><s "
                      "id=\"14\">Name taken</s><s id=\"15\">Another player has it</s><s id=\"326\">Difficulty</s><s "
                      "id=\"327\">Normal</s><s id=\"328\">Hard</s><s id=\"348\">Credits</s><s id=\"900\">Story</s><s "
                      "id=\"901\">Ada</s><s id=\"902\">Bo</s></strings>\n");
        vx::core::CStringTable::Instance().Load();
        // Writes the usual dialogs. A test that wants others calls WriteGui again before it makes
        // its window, and the later files replace these.
        WriteGui(DialogDeclarations());
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        // Creating a profile and choosing it are separate steps; the dialogs that work on the
        // current profile need both.
        store.SelectProfile(store.CreateProfile(u"Ada"));
    }
    void TearDown() override
    {
        // gtest destroys the fixture after TearDown, and fontTextures with it, so the font manager
        // must let go of the pointer first.
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
        CProfileManager::Shutdown();
        UnlockGameCursor();
    }

    // gui.xml with the menu, the question templates, the more-games button
    // and the dialogs given.
    void WriteGui(const std::map<std::string, std::string>& dialogs) const
    {
        std::string all;
        // The menu's own more-games button is skipped because one is declared by itself below,
        // outside the window. The quotes in the search make it match the whole id and not a longer
        // one that contains it.
        for (const char* widget : kMenuWidgets)
            if (std::string(widget).find("\"more_games_button\"") == std::string::npos) all += widget;
        std::string body = "<window id=\"main_menu_window\" x=\"0\" y=\"0\" width=\"1920\" height=\"1080\">" + all +
                           "</window>" + QuestionTemplate() +
                           "<button_widget id=\"more_games_button\" "
                           "abs_pos=\"true\" x=\"1480\" y=\"900\" width=\"320\" height=\"72\"/>";
        // Only the declarations are written, in the order of their keys. The key itself is not
        // used.
        for (const auto& [id, declaration] : dialogs) body += declaration;
        env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI>" + body + "</GUI>\n");
        // Each call replaces the templates too, so a test with templates of its own writes them
        // after calling WriteGui.
        env.WriteFile("properties/guitemplates.xml",
                      "<?xml version=\"1.0\"?>\n<GUITemplates><label_template id=\"plain\" font=\"text\"/>"
                      "<button_template id=\"labelled\" label_template=\"plain\"/><list_template id=\"names\" "
                      "font=\"text\"/><edit_template id=\"field\" font=\"text\"/></GUITemplates>\n");
    }
    void LoadQuest() const { LoadOneLevelQuest(env); }
    void Frames(vx::gui::CBaseWidget& root, int frames, int ms)
    {
        // The clock moves before the update, so `frames` times `ms` is the time the widgets see:
        // 10 frames of 100 make one second.
        for (int i = 0; i < frames; ++i) {
            env.Step(ms);
            root.UpdateTree();
        }
    }
    // The dialog shown in a fader over the window, or null.
    static vx::gui::CBaseWindow* DialogOver(const vx::gui::CBaseWindow& window)
    {
        // A window without a modal one and a modal window that is not a fader both give null, as
        // dynamic_cast passes null through. The pointer returned is not owned: it is good only
        // while the fader holds its dialog.
        const auto* fader = dynamic_cast<CWindowFader*>(window.GetModalWindow().get());
        return fader ? fader->GetDialog().get() : nullptr;
    }
    // Every file of the saves folder with its bytes.
    std::map<std::string, std::string> SavedFiles() const
    {
        std::map<std::string, std::string> files;
        const std::filesystem::path saves = env.Folder().Path() / "saves";
        // Iterating over a folder that does not exist would throw, so it reads as no files at all.
        if (!std::filesystem::exists(saves)) return files;
        for (const auto& entry : std::filesystem::directory_iterator(saves)) {
            // Binary mode keeps line ends as they are, so two of these maps are equal only if the
            // files match byte for byte.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }

    // Members are destroyed in reverse order, so the environment, declared first, outlasts the
    // font source that draws on its textures.
    vx::test::EngineEnvironment env;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
    bool audioReady = false;
};

// An application that notes the screen-mode switches it is asked for.
class ScreenProbe final : public vx::core::CApplication {
public:
    std::vector<bool> fullscreen;
    std::function<void()> onSwitch;
    void OnScreenModeChanging(bool full, bool, int, int) override
    {
        // The switch is noted before the callback runs, so the callback already finds it at the
        // back of the list.
        fullscreen.push_back(full);
        // Calling an empty std::function throws, so a probe without a callback just records.
        if (onSwitch) onSwitch();
    }
};

} // namespace game::test
