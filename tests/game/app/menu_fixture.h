#pragma once
// The main menu and the logo splash on the real services (null device,
// headless platform, OpenAL Soft's null backend, the real GUI): a program
// folder with the menu's declaration, its strings, sounds, the splash's logo
// files and clip, and a profile store with one current player. The process's
// first-menu switch and the developer keys start as in a new run.
#include "anim/ClipTable.h"
#include "core/text/StringTable.h"
#include "game/app/Branch.h"
#include "game/app/MainMenuWindow.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/DebugKeys.h"
#include "game/play/window/GameWindow.h"
#include "gui/WidgetFactory.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {

// Every widget the menu looks for, buttons under their labels.
inline const char* const kMenuWidgets[] = {
    "<image_widget id=\"menu_background\" image=\"item_lantern\" abs_pos=\"true\" x=\"0\" y=\"0\" width=\"1920\" "
    "height=\"1080\"/>",
    "<label_widget id=\"welcome_label\" abs_pos=\"true\" x=\"100\" y=\"60\" width=\"600\" height=\"48\"/>",
    "<button_widget id=\"change_player_button\" button_template=\"labelled\" abs_pos=\"true\" x=\"100\" y=\"140\" "
    "width=\"300\" height=\"60\"/>",
    "<button_widget id=\"play_button\" abs_pos=\"true\" x=\"760\" y=\"360\" width=\"400\" height=\"96\"/>",
    "<label_widget id=\"play_label\" abs_pos=\"true\" x=\"760\" y=\"360\" width=\"400\" height=\"96\"/>",
    "<button_widget id=\"options_button\" abs_pos=\"true\" x=\"760\" y=\"490\" width=\"400\" height=\"80\"/>",
    "<label_widget id=\"options_label\" abs_pos=\"true\" x=\"760\" y=\"490\" width=\"400\" height=\"80\"/>",
    "<button_widget id=\"authors_button\" abs_pos=\"true\" x=\"760\" y=\"600\" width=\"400\" height=\"80\"/>",
    "<label_widget id=\"authors_label\" abs_pos=\"true\" x=\"760\" y=\"600\" width=\"400\" height=\"80\"/>",
    "<button_widget id=\"quit_button\" abs_pos=\"true\" x=\"760\" y=\"710\" width=\"400\" height=\"80\"/>",
    "<label_widget id=\"quit_label\" abs_pos=\"true\" x=\"760\" y=\"710\" width=\"400\" height=\"80\"/>",
    "<button_widget id=\"more_games_button\" abs_pos=\"true\" x=\"1480\" y=\"900\" width=\"320\" height=\"72\"/>",
    "<label_widget id=\"moregames_label\" abs_pos=\"true\" x=\"1480\" y=\"900\" width=\"320\" height=\"72\"/>",
};

// A yes/no template the quit question is made from.
inline std::string QuestionTemplate()
{
    const auto button = [](const char* name, int x) {
        return std::string("<button_widget id=\"") + name + "\" abs_pos=\"true\" x=\"" + std::to_string(x) +
               "\" y=\"300\" width=\"150\" height=\"50\"/>";
    };
    return std::string("<window id=\"generic_dialog_with_title\" width=\"600\" height=\"400\">") +
           button("ok_button", 225) + button("cancel_button", 350) + button("yes_button", 100) +
           button("no_button", 350) + "<label_widget id=\"title_label\"/><label_widget id=\"message_label\"/></window>";
}

// A JPEG of that size, grey with a gradient.
inline std::string JpegBytes(std::uint32_t width, std::uint32_t height)
{
    const std::vector<std::uint8_t> samples = vx::test::MakePhotoLike(width, height, 3);
    const std::vector<std::uint8_t> jpeg = vx::test::EncodeJpeg(width, height, 3, samples.data());
    return std::string(jpeg.begin(), jpeg.end());
}

// A quest of one level in the program folder, loaded with its scripts.
inline void LoadOneLevelQuest(const vx::test::EngineEnvironment& env)
{
    env.WriteFile("properties/quest.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"one\"><scene id=\"a\" "
                  "guid=\"1\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/></level></Structure>"
                  "<scene_content guid=\"1\"><objects/></scene_content></quest>\n");
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
}

class MenuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        CMainMenuWindow::SetFirstMenu(true);
        DebugKeysEnabled = false;
        vx::gui::RegisterStandardWidgets();
        env.WriteTone("sounds/music.ogg", 2.0);
        env.WriteTone("sounds/aura.ogg", 0.5);
        audioReady = env.StartAudio(
            "<sound_group><sound id=\"aura_1\" file=\"sounds/aura.ogg\" repeat=\"1\"/></sound_group>"
            "<sound_group><sound id=\"gameplay_music_horror\" file=\"sounds/music.ogg\" group_template=\"music\" "
            "repeat=\"-1\"/></sound_group>");
        env.WritePng("items/lantern.png", 8, 8, std::vector<std::uint32_t>(64, 0xFFFFCC66u));
        ASSERT_TRUE(env.LoadTextures("<surfaces><surface path=\"items/lantern.png\"/></surfaces>"
                                     "<group id=\"items\"><image id=\"item_lantern\" path=\"items/lantern.png\"/>"
                                     "</group>"));
        env.WriteFile("clips/logo.xml",
                      "<?xml version=\"1.0\"?>\n<Clip id=\"clip_logo_clip2\" w=\"200\" h=\"100\"><image id=\"emblem\" "
                      "vis=\"true\" i_id=\"item_lantern\" p=\"100 50\" py=\"-8 -8 8 -8 8 8 -8 8\" c=\"-1\"><kp t=\"0\" "
                      "p=\"100 50\" py=\"-8 -8 8 -8 8 8 -8 8\" c=\"-1\"/></image></Clip>\n");
        vx::misc::anim::CClipTable::Instance().Load();
        env.WriteFile("properties/strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><s id=\"5\">Change player</s><s "
                      "id=\"16\">Play</s><s id=\"17\">Options</s><s id=\"18\">Quit</s><s id=\"19\">Quit now?</s><s "
                      "id=\"25\">Authors</s><s id=\"325\">Quit</s><s id=\"1066\">More games</s></strings>\n");
        vx::core::CStringTable::Instance().Load();
        WriteMenu(AllWidgets());
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"Ada"));
    }
    void TearDown() override
    {
        CMainMenuWindow::SetFirstMenu(true);
        DebugKeysEnabled = false;
    }

    static std::string AllWidgets()
    {
        std::string all;
        for (const char* widget : kMenuWidgets) all += widget;
        return all;
    }
    void WriteMenu(const std::string& widgets) const
    {
        env.WriteFile("properties/gui.xml", "<?xml version=\"1.0\"?>\n<GUI><window id=\"main_menu_window\" x=\"0\" "
                                            "y=\"0\" width=\"1920\" height=\"1080\">" +
                                                widgets + "</window>" + QuestionTemplate() + "</GUI>\n");
        // A button with a label of its own shows a text.
        env.WriteFile("properties/guitemplates.xml", "<?xml version=\"1.0\"?>\n<GUITemplates><label_template "
                                                     "id=\"plain\"/><button_template id=\"labelled\" "
                                                     "label_template=\"plain\"/></GUITemplates>\n");
    }
    // The four logos of the demo: logo2 is 2 by 2, there is no logo5.
    void WriteLogos() const
    {
        env.WriteFile("branch/logo1.jpg", JpegBytes(64, 32));
        env.WriteFile("branch/logo2.jpg", JpegBytes(2, 2));
        env.WriteFile("branch/logo3.jpg", JpegBytes(48, 48));
        env.WriteFile("branch/logo4.jpg", JpegBytes(32, 16));
    }
    // A quest of one level, so that a game can start.
    void LoadQuest() const { LoadOneLevelQuest(env); }
    // One frame of `ms` for the widget tree.
    void Frame(vx::gui::CBaseWidget& root, int ms)
    {
        env.Step(ms);
        root.UpdateTree();
    }
    void Frames(vx::gui::CBaseWidget& root, int frames, int ms)
    {
        for (int i = 0; i < frames; ++i) Frame(root, ms);
    }

    vx::test::EngineEnvironment env;
    bool audioReady = false;
};

} // namespace game::test
