/*
 * Runs the real HUD inside a game window on content made for the test: pictures, fonts, clips,
 * particles, labels and a quest are written into the environment's folder and loaded into the
 * shared tables. A test sets the content switches first, calls Start, and then moves time on with
 * Frame or Run, which step the clock before the parts that read it. The view and window subclasses
 * can force a condition on top of the real answer, while the tutor's answers are the test's own.
 * Scenes opened through the views are noted in the shared Calls list, which Start empties at its
 * end. TearDown drops the window before it releases the tables and sources the window was built
 * on.
 */
#pragma once
// The HUD as the game window owns it, on the real services: a window with
// the real HUD over a level "L" (the scenes of the minigame tests), the
// panel's clips with a rock that runs rockMs, the menu button's pictures,
// the trail particles, icons, the label file and a "back" neighbour for the
// hall. The pointer the hand draws at is the test's.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/game/play/minigame/minigame_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game::hudtest {

using minitest::Calls;
using minitest::MiniScenes;

// The standard views, with a plain close-up view a test can put on top, a
// view switch a test can claim, and every scene opened noted.
class HudViews final : public CViewManager {
public:
    // Changes nothing but the answer of GetTopView: no fader runs and the base manager is not
    // told. Whoever has to react to the new top view must be notified by the test, as by
    // OnViewChanged of the minigame manager.
    void OpenCloseup(ka::CScene* scene)
    {
        closeup.SetSize(1920, 1080);
        closeup.SetScene(scene);
        top = &closeup;
    }
    // Harmless when no close-up is up. The scene is let go as well as the view, so the member view
    // does not keep a pointer into a level that may be replaced.
    void CloseTop()
    {
        closeup.SetScene(nullptr);
        top = nullptr;
    }
    ka::CSceneView* GetTopView() override { return top ? top : CViewManager::GetTopView(); }
    // The close-up is dropped before the base class takes the new level, because its scene belongs
    // to the old one.
    void SetLevel(ka::CQuestLevel* level, CGameWindow* window) override
    {
        CloseTop();
        CViewManager::SetLevel(level, window);
    }
    // Noted before the base class acts, so the list shows the request whatever comes of it. A null
    // scene is noted as "views.open none".
    void OpenScene(ka::CScene* scene) override
    {
        Calls().push_back("views.open " + std::string(scene ? scene->GetName().CStr() : "none"));
        CViewManager::OpenScene(scene);
    }
    // The flag can add a view switch but not hide a real one that is running.
    bool HasViewSwitcher() const override { return switching || CViewManager::HasViewSwitcher(); }

    ka::CSceneView closeup;
    // Either null or the address of closeup above; it owns nothing.
    ka::CSceneView* top = nullptr;
    bool switching = false;
};

// The real window with a flag that makes the level busy. With the flag clear the real answer
// stands, so busyness can be added but not taken away.
class HudWindow final : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    bool IsLevelBusy() const override { return busy || CGameWindow::IsLevelBusy(); }
    bool busy = false;
};

// A tutorial whose current step a test names.
class StepTutor final : public CTutorManager {
public:
    // Reads step at the moment of the call, so a test can change the step between two frames. The
    // step starts out empty in the tutor that Start makes.
    ka::KeyString GetCurrentObject() const override { return ka::KeyString(step.c_str()); }
    bool IsRunning() const override { return running; }
    std::string step;
    // Independent of step: naming a step does not make the tutorial run.
    bool running = false;
};

// A puzzle that only answers whether the hand may put its object back;
// registered as "doska" and "glass".
class PutBackProbe final : public CMinigame {
public:
    // One answer for both registered names and all instances, so a test can set it without
    // reaching the object the registry's function made. It outlives a test, which is why SetUp
    // puts it back to true.
    static bool& Answer()
    {
        static bool answer = true;
        return answer;
    }
    void Init() override {}
    void Solve() override {}
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Update() override {}
    bool OnPointerDown(const vx::misc::IntVector&) override { return false; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return false; }
    bool OnPutBack() override { return Answer(); }
};

// One point for the whole test program. SetUp does not reset it, so a test that depends on the
// hand's place assigns it first.
inline vx::misc::IntVector& TestPointer()
{
    static vx::misc::IntVector pointer;
    return pointer;
}

class HudTest : public ::testing::Test {
public:
    // Puts back the state that outlives a single test, then registers the puzzle types. The
    // registration has to come before Start, which loads the scripts that may ask for a type by
    // name.
    void SetUp() override
    {
        Calls().clear();
        PutBackProbe::Answer() = true;
        ka::CMinigameRegistry::Instance().Register(
            "probe", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new minitest::ProbeMinigame; });
        for (const char* name : {"doska", "glass"})
            ka::CMinigameRegistry::Instance().Register(
                name, [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new PutBackProbe; });
        // The function captures nothing and reads the program-wide point, so assigning to
        // TestPointer() is enough to move what the hand sees.
        CHand::SetPointerSource([](vx::misc::IntVector& p) {
            p = TestPointer();
            return true;
        });
    }
    // The window goes first, while the clips, particles, fonts and pointer source its HUD uses are
    // still in place. The services that outlive the test are cleared after it.
    void TearDown() override
    {
        window.reset();
        CHand::SetPointerSource(nullptr);
        CMusicPlayer::Destroy();
        // The font manager was handed a bare pointer to fontTextures, which is destroyed with the
        // fixture after this method; clearing it here leaves nothing dangling.
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
        vx::misc::anim::CClipTable::Instance().Release();
        vx::misc::anim::CParticleTable::Instance().Release();
    }

    // Writes each file and loads its table, images before the fonts that name them. Start calls
    // this once per test, so a later change to a content switch has no effect on the files by
    // itself.
    void WriteContent()
    {
        namespace fs = std::filesystem;
        // The folder must exist before the copy, since copy_file does not create directories.
        fs::create_directories(env.Folder().Path() / "fonts");
        for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
            fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file,
                          fs::copy_options::overwrite_existing);
        struct Picture {
            const char* id;
            std::uint32_t w, h;
        };
        // The id doubles as the file name under "pics/" and as the image id that clips and
        // particles refer to. The pictures share one solid colour, so a test has to tell them
        // apart by texture, not by pixel.
        std::vector<Picture> pictures = {{"red", 10, 10},
                                         {"rock_copy", 400, 60},
                                         {"icons_test", 16, 16},
                                         {"icons_key", 24, 24},
                                         {"icons_coin", 30, 30},
                                         {"gui_buttons_menu_off", 40, 40},
                                         {"gui_buttons_menu_on", 40, 40},
                                         {"gui_buttons_menu_over", 40, 40}};
        // The font's glyph sheet is declared by hand because it is copied, not painted by the loop
        // below.
        std::string surfaces = R"(<surface path="fonts/dejavu_sans_32.png"/>)";
        std::string images = R"(<image id="glyphs" path="fonts/dejavu_sans_32.png"/>)";
        // A picture takes two declarations: a surface for the file, and an image that ties the id
        // to the same path.
        for (const Picture& p : pictures) {
            const std::string path = std::string("pics/") + p.id + ".png";
            env.WriteSolidPng(path, p.w, p.h, 0xFFFF0000u);
            surfaces += "<surface path=\"" + path + "\"/>";
            images += std::string("<image id=\"") + p.id + "\" path=\"" + path + "\"/>";
        }
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));
        // The image name "glyphs" must match the id declared above, or the font has no picture to
        // draw from.
        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        ASSERT_TRUE(declarations.ParseXmlText(fonts.data(), fonts.size()));
        // Kept in a member because the manager holds on to the plain pointer given to it on the
        // next line.
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(declarations);
        WriteClips();
        env.WriteFile("properties/particle.xml",
                      R"(<?xml version="1.0"?><particles>)"
                      R"(<particle id="trail_pick_object" flags="4096" emission="20" max_life_particles="8")"
                      R"( life_time_min="500" life_time_max="500" size="4 4 4 0 0" tex_id="red" var_color="0")"
                      R"( base_var_color="0" start_color="-1" mid_color="-1" end_color="-1"/>)"
                      R"(<particle id="trail_pick_object1" flags="4096" emission="20" max_life_particles="8")"
                      R"( life_time_min="500" life_time_max="500" size="4 4 4 0 0" tex_id="red" var_color="0")"
                      R"( base_var_color="0" start_color="-1" mid_color="-1" end_color="-1"/>)"
                      "</particles>");
        vx::misc::anim::CParticleTable::Instance().Load();
        // Labels 104 and 105 are the ones the default item file gives to key and coin, and 11 is
        // the label of an item without an entry.
        env.WriteFile("properties/strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><string id=\"11\">Thing</string>"
                      "<string id=\"104\">Key</string><string id=\"105\">Coin</string>"
                      "<string id=\"396\">Not here.</string><string id=\"397\">No use.</string>"
                      "<string id=\"398\">Nothing happens.</string></strings>\n");
        vx::core::CStringTable::Instance().Load();
        env.WriteFile(CHud::kLabelsFile, labels);
        // The hall alone has a way back; a scene not listed here, such as the room, gives an empty
        // back scene.
        env.WriteFile(CGameWindow::kArrowsFile,
                      R"(<?xml version="1.0"?><arrows><scene id="hall" back="room"/></arrows>)");
    }

    // A picture object of a clip: "red" shown w by h at (x, y) from t = 0 to
    // `until`, moving to (x2, y2) when `until` is given a second point.
    static std::string Object(const char* id, const char* image, float x, float y, float w, float h, int until,
                              float x2, float y2)
    {
        // Drops the fraction, so an odd width or height loses half a unit on each side: 5 gives
        // corners at -2 and 2.
        const auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
        // The four corners relative to the object's centre. For 400 by 60 this gives "-200 -30 200
        // -30 200 30 -200 30".
        const std::string poly = "-" + n(w / 2) + " -" + n(h / 2) + " " + n(w / 2) + " -" + n(h / 2) + " " + n(w / 2) +
                                 " " + n(h / 2) + " -" + n(w / 2) + " " + n(h / 2);
        // Two key points, at 0 and at `until`. With the same position in both, the object stands
        // still but the clip still lasts `until` ms.
        return std::string("<image id=\"") + id + "\" vis=\"true\" i_id=\"" + image + "\"><kp t=\"0\" p=\"" + n(x) +
               " " + n(y) + "\" py=\"" + poly + "\" c=\"-1\" itpl=\"true\"/><kp t=\"" + std::to_string(until) +
               "\" p=\"" + n(x2) + " " + n(y2) + "\" py=\"" + poly + "\" c=\"-1\"/></image>";
    }
    // Builds the clips from the switches as they are now and reloads the table, so a test may call
    // it again after changing them. It should drop its window first, because that window's HUD was
    // set up from the old clips.
    void WriteClips()
    {
        const auto screen = [](const char* id, const std::string& objects) {
            return std::string("<Clip id=\"") + id + "\" w=\"1920\" h=\"1080\">" + objects + "</Clip>";
        };
        std::string base;
        // The rock rises 40 units in rockMs, from y 1040 to y 1000; the length of this run sets
        // the pace of the panel's light.
        if (writeRock) base += Object("rock", "red", 960, 1040, 100, 40, rockMs, 960, 1000);
        // A still object of 400 by 60, the size the tests expect of the inventory rectangle. Its
        // area, x 760 to 1160 and y 970 to 1030, is where tests press to hit the panel.
        if (writeRockCopy) base += Object("rock copy 1", "rock_copy", 960, 1000, 400, 60, 100, 960, 1000);
        std::string clips = "<?xml version=\"1.0\"?>\n<Clips>";
        clips += "<Clip id=\"coin_clip\" w=\"40\" h=\"40\">" + Object("coin", "red", 20, 20, 40, 40, 100, 20, 20) +
                 "</Clip>";
        clips += screen("panel_base", base);
        // The hint marker and the back strip are placed from this object, so moving it shifts the
        // numbers in the panel tests.
        clips += screen("clip_rock_light_idle",
                        writeStone ? Object("stone", "red", 1500, 1030, 20, 20, 100, 1500, 1030) : "");
        clips += screen("panel_sides", Object("side", "red", 50, 1030, 100, 100, 100, 50, 1030));
        // Tiny pictures at (5, 5), well away from the points the tests press, so these clips exist
        // without catching a press.
        for (const char* id : {"clip_particles_up", "clip_shoting_particles", "panel_text"})
            clips += screen(id, Object("bit", "red", 5, 5, 2, 2, 100, 5, 5));
        clips += "<Clip id=\"clip_hint_bum\" w=\"10\" h=\"10\">" + Object("mark", "red", 5, 5, 10, 10, 100, 5, 5) +
                 "</Clip>";
        // A hidden-object scene's punishment, in a picture of its own.
        clips += "<Clip id=\"clip_punishment\" w=\"30\" h=\"30\">" +
                 Object("no", "icons_coin", 15, 15, 30, 30, 100, 15, 15) + "</Clip>";
        for (const char* id : extraClips) clips += screen(id, Object("run", "red", 5, 5, 2, 2, 1000, 50, 5));
        env.WriteFile("properties/clips.xml", clips + "</Clips>");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
    }

    // The content, then the window at the hall, with the real HUD.
    void Start(const MiniScenes& scenes = {})
    {
        // A second Start in one test is allowed: the old window goes before the quest data its
        // level came from is replaced.
        window.reset();
        if (!contentWritten) WriteContent();
        contentWritten = true;
        // Written at each Start, unlike the rest of the content, because the scenes may differ
        // from one call to the next.
        env.WriteFile("properties/quest.xml", minitest::MinigameQuest(scenes));
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        CGameWindow::Parts parts;
        // The plain pointers are kept before ownership moves into the parts. They change with each
        // Start, so a test must not hold on to an earlier one.
        parts.Views = std::unique_ptr<HudViews>(views = new HudViews);
        parts.Tutor = std::unique_ptr<StepTutor>(tutor = new StepTutor);
        // Without a maker the part stays unset and the window uses its own HUD.
        if (makeHud) parts.Hud = makeHud();
        window = new HudWindow(std::move(parts));
        ASSERT_TRUE(window->StartLevel("L", "hall"));
        Frame();
        // Drops what the start itself noted, so a test finds just the calls it caused.
        Calls().clear();
    }
    // One frame: the clock, the scripts, the views, the minigames, the HUD.
    void Frame(int ms = 16)
    {
        // The parts are updated one by one, not through the window, so nothing else the window may
        // do in a frame happens here. The clock is stepped first, so all of them see the new time.
        env.Step(ms);
        window->GetLevel()->Update();
        views->Update();
        window->GetMinigameManager().Update();
        Hud().Update();
    }
    void Run(int ms, int step = 16)
    {
        // Rounds up to whole frames: Run(1100) makes 69 frames of 16 ms, 1104 ms in all, while
        // Run(1100, 50) makes exactly 22.
        for (int t = 0; t < ms; t += step) Frame(step);
    }

    // The close-up "box" opens over the hall and its fader ends.
    void ShowBox()
    {
        views->OpenScene(&Scene("box"));
        // 400 ms pass with just the views updated. The HUD and the scripts are not run meanwhile
        // and meet that time at their next update.
        for (int i = 0; i < 8; ++i) {
            env.Step(50);
            views->Update();
        }
        window->GetMinigameManager().Update();
    }
    CHud& Hud() { return window->GetHud(); }
    CHudPanel& Panel() { return Hud().GetPanel(); }
    CInventory& Inventory() { return Hud().GetInventory(); }
    CHand& Hand() { return Hud().GetHand(); }
    // The lookup is dereferenced unchecked, so the name must exist in the started level; Object
    // below has the same rule.
    ka::CScene& Scene(const char* name) { return *window->GetLevel()->FindScene(name); }
    ka::CSceneObject& Object(const char* scene, const char* name) { return *Scene(scene).FindObject(name); }

    // Content switches, set before Start writes it.
    int rockMs = 1000;
    // Each switch leaves out one object the panel needs. They reach the clips when WriteClips
    // runs.
    bool writeRock = true, writeRockCopy = true, writeStone = true;
    // Clips of one second each, set before Start.
    std::vector<const char*> extraClips;
    std::string labels = R"(<?xml version="1.0"?><items><item id="key" label="104"/><item id="coin" label="105"/>)"
                         R"(</items>)";
    // Called at every Start, so it has to return a new HUD each time.
    std::function<std::unique_ptr<CHud>()> makeHud;
    // Set by the first Start. After that a test that changes a switch has to write the affected
    // file itself.
    bool contentWritten = false;

    // Declared ahead of the members that rely on it, so it is destroyed after them.
    vx::test::EngineEnvironment env;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
    // Borrowed, like tutor: the window owns both through its parts, and they are valid from Start
    // until the window is reset.
    HudViews* views = nullptr;
    StepTutor* tutor = nullptr;
    boost::intrusive_ptr<HudWindow> window;
};

// Hall objects for the inventory: image objects "key", "coin" and "gem" and
// a clip object "lamp", each hidden flag clear.
inline MiniScenes ItemScenes()
{
    MiniScenes s;
    // In a saved inventory these go by scene and name, so the key is stored as "hall/key".
    s.hallObjects = minitest::Image("key", "red", 300, 300, 40, 40) + minitest::Image("coin", "red", 500, 300, 40, 40) +
                    minitest::Image("gem", "red", 700, 300, 40, 40, "staged") + minitest::ClipObject("lamp", 900, 300);
    return s;
}

// ItemScenes, and image objects "o0" to "o<count - 1>" in the hall.
inline MiniScenes ManyItemScenes(int count)
{
    // The added objects stand one unit apart and overlap, which does no harm as tests fetch them
    // by name. A count of 20 gives "o0" at x 50 to "o19" at x 69.
    MiniScenes s = ItemScenes();
    for (int i = 0; i < count; ++i)
        s.hallObjects += minitest::Image("o" + std::to_string(i), "red", 50.0f + i, 600, 10, 10);
    return s;
}

} // namespace game::hudtest
