/*
 * Builds a running game out of strings and records what happens in it. A test fills in scene
 * scripts and objects, Start turns them into a quest file and opens a window on it, and Frame then
 * moves the clock, the level, the views and the minigames on by one step. The test doubles write
 * their calls into one list shared by the whole process, so the order of calls between different
 * objects can be compared. That list and the list of probes outlive a window and a test, so SetUp
 * and Start empty them. Start has to come before any helper that reaches through the window.
 */
#pragma once
// The minigames as the game window meets them, on the real services: a game
// window whose view manager lets a test put a close-up on top, a level made
// from a quest.xml with minigame blocks, the test minigame "probe" (it notes
// every call in one trace and answers from its table), the real "hog", and
// the pictures, clips, particles, sounds, strings and font they use. Times
// come from the environment's clock, one Frame at a time.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game::minitest {

// A static local of an inline function is one object for the whole program, so the fixture and the
// test files that include it write to the same list. It comes back by reference because tests
// clear it between the steps they compare.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Compares whole entries, so "1.close" is not found in "11.close", and a call noted with extra
// words has to be asked for with those words.
inline bool Called(const std::string& call)
{
    for (const std::string& c : Calls())
        if (c == call) return true;
    return false;
}

// The test minigame: "<n>.<operation>" for each call (n counts the probes
// made since the test began); answers and saved state from its members.
class ProbeMinigame final : public CMinigame {
public:
    // The number is read before the constructor's body adds the probe, so with two probes in the
    // list the next one is 2 + 1 = 3. This keeps number equal to the list position plus one, which
    // Probe(n) relies on.
    ProbeMinigame() : number(static_cast<int>(Made().size()) + 1) { Made().push_back(this); }
    // The slot is set to null and not erased, since erasing would shift later probes and Probe(3)
    // would return another one. If the list was cleared before the probe died, no slot matches and
    // just the "deleted" note remains.
    ~ProbeMinigame() override
    {
        Note("deleted");
        for (ProbeMinigame*& p : Made())
            if (p == this) p = nullptr;
    }

    void Init() override { Note("init"); }
    void Solve() override
    {
        // With solveFinishes off the solve is noted but never reported through OnSolved, so a test
        // can see which minigame was asked to solve without the consequences of a finished one.
        Note("solve");
        if (solveFinishes) OnSolved(leaveOnSolve);
    }
    void OnClose() override { Note("close"); }
    void Update() override { Note("update"); }
    void Draw(vx::graphics::CRenderer&) override { Note("draw"); }
    // The comma operator writes the note first and then returns the prepared answer, so a refused
    // press is in the trace as well.
    bool OnPointerDown(const vx::misc::IntVector&) override { return Note("down"), takeDown; }
    bool OnPointerUp(const vx::misc::IntVector&) override { return Note("up"), takeUp; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return Note("move"), takeMove; }
    void OnActivate() override { Note("activate"); }
    void SetView(ka::CSceneView* view) override
    {
        // The base call has to stay: GetView is compared with the top view after activation, and
        // the note alone would leave the base without its view.
        Note("set_view");
        CMinigame::SetView(view);
    }
    // Writes four bytes and leaves no note. The section test counts on exactly this size for each
    // probe's state.
    void Save(ka::CSaveWriter& writer) const override { writer.WriteInt32(state); }
    bool Load(ka::CSaveReader& reader) override
    {
        Note("load");
        // The state is read before the answer is given, so a probe told to refuse has still moved
        // the reader on by four bytes and taken over the value.
        state = reader.ReadInt32();
        return loads;
    }
    void PrepareSave() override { Note("prepare_save"); }

    // Every probe made, in order; null once deleted.
    static std::vector<ProbeMinigame*>& Made()
    {
        static std::vector<ProbeMinigame*> made;
        return made;
    }

    const int number;
    // By default a probe lets pointer events pass and accepts its saved state; a case switches on
    // just the answers it is about.
    bool takeDown = false, takeUp = false, takeMove = false, loads = true;
    bool solveFinishes = true, leaveOnSolve = false;
    std::int32_t state = 0;

private:
    // Can be const although it records, because the trace lives outside the object. This lets
    // const methods and the destructor use it too.
    void Note(const char* what) const { Calls().push_back(std::to_string(number) + "." + what); }
};

// The standard view manager with a plain view a test can put on top of its
// own close-ups (a hidden-object scene shown as a close-up's scene).
class TestViews final : public CViewManager {
public:
    // Changes what GetTopView answers and nothing more: neither the window nor the minigames are
    // told. A test that wants the minigames to react calls OnViewChanged on their manager
    // afterwards.
    void OpenCloseup(ka::CScene* scene)
    {
        closeup.SetSize(1920, 1080);
        closeup.SetScene(scene);
        top = &closeup;
    }
    // As silent as OpenCloseup. With top back at null, GetTopView answers with the standard view
    // manager's own top view again.
    void CloseTop()
    {
        closeup.SetScene(nullptr);
        top = nullptr;
    }
    ka::CSceneView* GetTopView() override { return top ? top : CViewManager::GetTopView(); }
    // The plain view lets go of the old level's scene too.
    void SetLevel(ka::CQuestLevel* level, CGameWindow* window) override
    {
        // Comes before the base call so that the plain view no longer points at a scene of the old
        // level while the levels are exchanged.
        CloseTop();
        CViewManager::SetLevel(level, window);
    }
    void OpenScene(ka::CScene* scene) override
    {
        // Noted before the base call, so this entry stands ahead of anything the opening itself
        // sets off. A null scene is written as "none".
        Calls().push_back("views.open " + std::string(scene ? scene->GetName().CStr() : "none"));
        CViewManager::OpenScene(scene);
    }

    ka::CSceneView closeup;
    ka::CSceneView* top = nullptr;
};

// A hand the test can fill.
class TestHand final : public CHand {
public:
    void Release() override
    {
        // The base is not called: the double just notes the release and forgets its object. Tests
        // read this entry to see that a solve empties the hand.
        Calls().push_back("hand.release");
        held = nullptr;
    }
    ka::CSceneObject* GetHeldObject() const override { return held; }
    // A plain pointer to an object of the level; the hand does not own it. Null means an empty
    // hand.
    ka::CSceneObject* held = nullptr;
};

class TestInventory final : public CInventory {
public:
    void AddItem(ka::CSceneObject* object, bool animate) override
    {
        Calls().push_back(std::string("inventory.add ") + (object ? object->GetName().CStr() : "null") +
                          (animate ? " animated" : ""));
    }
};

// Game code that asks the HUD for its hand or inventory gets the two doubles held here as members,
// so they live exactly as long as the HUD.
class TestHud final : public CHud {
public:
    CHand& GetHand() override { return hand; }
    CInventory& GetInventory() override { return inventory; }
    TestHand hand;
    TestInventory inventory;
};

// The window with its save requests noted; a test may look at the game
// at each of them.
class TestWindow final : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    // The order matters: the note comes first, then the test's look at the game, then the real
    // save, so onSave sees the state before the window's own save runs. With realSave off the
    // request is answered with true and the base is not called.
    bool SaveState() override
    {
        Calls().push_back("window.save_state");
        if (onSave) onSave();
        return !realSave || CGameWindow::SaveState();
    }
    std::function<void()> onSave;
    // The window's own image and save file.
    bool realSave = false;
};

// One text draw as the text renderer got it.
struct DrawnText {
    std::u16string text;
    vx::misc::IntRect rect;
    std::uint32_t flags = 0;
    vx::misc::Color color;
    // Holds the transform as it was at the moment of the draw, because the render state changes
    // again once the caller pops it.
    vx::misc::FloatMatrix transform;
};

class TextRecorder final : public vx::graphics::ITextRenderer {
public:
    // Reports success without drawing, so text adds no vertices to the frame and a test can count
    // those of the pictures alone. A null text is kept as an empty string.
    bool RenderText(vx::graphics::CRenderer&, vx::graphics::CRenderState& state, const vx::graphics::CFont*,
                    const char16_t* text, const vx::misc::IntRect& rect, std::uint32_t flags, int,
                    const vx::misc::Color& color, const vx::misc::Color&, const vx::misc::Color&,
                    const vx::misc::Color&, int, int) override
    {
        texts.push_back({text ? text : u"", rect, flags, color, state.GetTransform()});
        return true;
    }
    std::vector<DrawnText> texts;
};

// Scenes of level "L": "hall" (the start scene, 1920 by 1080), "box" (a
// close-up scene of 1200 by 900) and "room" (1920 by 1080), with these
// objects and scripts.
// Default initialisers: cases may name only the first scenes.
struct MiniScenes {
    std::string hallObjects{}, hallScripts{};
    std::string boxObjects{}, boxScripts{};
    std::string roomObjects{}, roomScripts{};
};

// The structure part declares the scenes and the content part fills them; the guids H, B and R tie
// the two together, so a change to one has to be made in both. The caller's strings go in
// unescaped and must be valid XML already.
inline std::string MinigameQuest(const MiniScenes& s)
{
    // The size is used twice: "1200 900" also gives the work area "0 0 1200 900", so the work area
    // covers the full scene.
    const auto scene = [](const char* id, const char* guid, int flags, const char* size) {
        return std::string("<scene id=\"") + id + "\" guid=\"" + guid + "\" flags=\"" + std::to_string(flags) +
               "\" size=\"" + size + "\" work_area=\"0 0 " + size + "\"/>";
    };
    const auto content = [](const char* guid, const std::string& objects, const std::string& scripts) {
        return std::string("<scene_content guid=\"") + guid + "\"><objects>" + objects + "</objects><scripts>" +
               scripts + "</scripts></scene_content>";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"L\">" +
           scene("hall", "H", 1, "1920 1080") + scene("box", "B", 2, "1200 900") + scene("room", "R", 0, "1920 1080") +
           "</level></Structure>" + content("H", s.hallObjects, s.hallScripts) +
           content("B", s.boxObjects, s.boxScripts) + content("R", s.roomObjects, s.roomScripts) + "</quest>\n";
}

// A minigame block with key/value arguments.
inline std::string MinigameBlock(const std::string& guid, const std::string& type,
                                 const std::vector<std::pair<std::string, std::string>>& arguments = {})
{
    // The guid serves as the id too, so another block can name this one as its input by the same
    // string. The arguments are a list of pairs and not a map, because their order and repeated
    // keys have to reach the file as given.
    std::string out = "<minigame_block guid=\"" + guid + "\" id=\"" + guid + "\" minigame=\"" + type + "\">";
    if (!arguments.empty()) {
        out += "<arguments>";
        for (const auto& [key, value] : arguments) out += "<a key=\"" + key + "\" value=\"" + value + "\"/>";
        out += "</arguments>";
    }
    return out + "</minigame_block>";
}

// An image object showing a picture, centred at (x, y).
inline std::string Image(const std::string& id, const std::string& picture, float x, float y, float w, float h,
                         const std::string& hint = "", int flags = 0)
{
    // Cuts the fraction off: 12.7 is written as 12. Positions and sizes should therefore be whole
    // numbers.
    const auto num = [](float v) { return std::to_string(static_cast<int>(v)); };
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"" + picture + "\" hint=\"" + hint +
           "\" object_flags=\"" + std::to_string(flags) + "\" color=\"#255 255 255 255\" offset=\"" + num(x) + " " +
           num(y) + "\" size=\"" + num(w) + " " + num(h) + "\"/>";
}

// A clip object of the clip "coin_clip" (one 40 by 40 picture), centred at (x, y).
inline std::string ClipObject(const std::string& id, float x, float y, const std::string& hint = "", int flags = 0)
{
    // The size is fixed at 40 by 40 to match the width and height that WriteAnimations gives the
    // clip.
    return "<clip id=\"" + id + "\" guid=\"" + id + "\" clip_id=\"coin_clip\" hint=\"" + hint + "\" object_flags=\"" +
           std::to_string(flags) + "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(static_cast<int>(x)) +
           " " + std::to_string(static_cast<int>(y)) + "\" size=\"40 40\" animation_flags=\"0\"/>";
}

// Runs one test from registration to clean-up. SetUp just registers the minigame types; the
// content and the window come with Start, so a test can set the content switches first. Start may
// be called again within a test for the next case of a table.
class MinigameTest : public ::testing::Test {
public:
    static constexpr int kSoundMs = 3000;

    void SetUp() override
    {
        // Both lists are static and still hold what the last test left; emptied, the first probe
        // of this test is number 1 again.
        Calls().clear();
        ProbeMinigame::Made().clear();
        ka::CMinigameRegistry::Instance().Register(
            "probe", [](const vx::misc::CHashedString&) -> ka::CMinigameBase* { return new ProbeMinigame; });
        RegisterGameMinigames();
    }
    void TearDown() override
    {
        // The window goes first because its minigames die with it and still use the services
        // released below. The singletons follow, since they would otherwise carry this test's
        // content into the next one.
        window.reset();
        CMusicPlayer::Destroy();
        CProfileManager::Shutdown();
        // The font manager outlives the fixture but was given a raw pointer to the fontTextures
        // member, which is destroyed after this method.
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
        vx::misc::anim::CClipTable::Instance().Release();
        vx::misc::anim::CParticleTable::Instance().Release();
        // A test may have handed the renderer a recorder that was local to its body, so the
        // pointer is taken back here.
        env.Renderer().SetTextRender(nullptr);
    }

    // Pictures, clips, particles, sounds, strings and the font.
    void WriteContent()
    {
        namespace fs = std::filesystem;
        fs::create_directories(env.Folder().Path() / "fonts");
        // Overwriting is allowed so that a font file already in the folder does not make the copy
        // throw.
        for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
            fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file,
                          fs::copy_options::overwrite_existing);
        const struct {
            const char* id;
            std::uint32_t w, h;
        } solid[] = {{"red", 10, 10},
                     {"gui_panel_rock", 40, 20},
                     {"gui_panel_text", 30, 10},
                     {"screens_hog_background", 800, 480},
                     {"screens_hog_button", 200, 60},
                     {"icons_test", 16, 16},
                     {"icons_key", 24, 24}};
        std::string surfaces = R"(<surface path="fonts/dejavu_sans_32.png"/><surface path="pics/mask.png"/>)";
        std::string images = R"(<image id="glyphs" path="fonts/dejavu_sans_32.png"/>)"
                             R"(<image id="mask" path="pics/mask.png"/>)";
        for (const auto& p : solid) {
            // With the switch off the button is neither written nor declared, so the picture is
            // absent altogether and not merely broken.
            if (!writeButton && std::string(p.id) == "screens_hog_button") continue;
            const std::string path = std::string("pics/") + p.id + ".png";
            env.WriteSolidPng(path, p.w, p.h, 0xFFFF0000u);
            surfaces += "<surface path=\"" + path + "\"/>";
            images += std::string("<image id=\"") + p.id + "\" path=\"" + path + "\"/>";
        }
        // Opaque on its left half only.
        std::vector<std::uint32_t> mask(20 * 20);
        // The remainder is the pixel's column: pixel 25 is in column 5 and opaque, pixel 35 in
        // column 15 with alpha 0. The green stays in both halves, so just the alpha tells them
        // apart.
        for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = (i % 20) < 10 ? 0xFF00FF00u : 0x0000FF00u;
        env.WritePng("pics/mask.png", 20, 20, mask);
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));

        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        ASSERT_TRUE(declarations.ParseXmlText(fonts.data(), fonts.size()));
        // Kept in a member because the font manager is given its bare pointer and the source has
        // to stay alive until TearDown.
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        if (writeFont) vx::core::CFontManager::Instance().LoadDeclarations(declarations);

        WriteAnimations();

        // The sound table reads its file names in lower case.
        std::string sounds;
        for (const char* id : {"effects_Ispy", "button_press", "mini_completed"}) {
            std::string file = std::string("sounds/") + id + ".ogg";
            // The cast to unsigned char is required, as tolower is undefined for negative values.
            // The file becomes "effects_ispy.ogg" while the sound's id keeps its capital letter.
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            env.WriteTone(file, kSoundMs / 1000.0);
            sounds += std::string("<sound id=\"") + id + "\" file=\"" + file +
                      "\" group_template=\"sound\" volume=\"100\" repeat=\"1\" max_concurrent_sound_play=\"-1\""
                      " concurrent_sound_play_delay=\"-1\"/>";
        }
        ASSERT_TRUE(env.StartAudio(sounds));

        env.WriteFile("properties/strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                      "<string id=\"0\">Zero</string><string id=\"11\">Reward</string>"
                      "<string id=\"12\">The dial</string><string id=\"50\">All found</string>"
                      "<string id=\"51\">Take</string><string id=\"100\">Coin</string>"
                      "<string id=\"101\">Candle</string><string id=\"102\">Feather</string>"
                      "<string id=\"103\">A very long name of a thing that never fits in a slot</string>"
                      "<string id=\"104\">Key</string><string id=\"105\">Gear</string>"
                      "</strings>\n");
        vx::core::CStringTable::Instance().Load();
    }

    // The clips and the particles; again after a switch changed.
    void WriteAnimations()
    {
        // Gives a picture that stands still: both key frames hold the same place and shape, at 0
        // and at the end time. With half = 5 the corners lie 5 to each side of the point (5, 5),
        // so the picture covers 0 to 10 both ways.
        const auto picture = [](const char* id, int half, int until) {
            const std::string h = std::to_string(half);
            return std::string("<image id=\"") + id + "\" vis=\"true\" i_id=\"red\"><kp t=\"0\" p=\"" + h + " " + h +
                   "\" py=\"-" + h + " -" + h + " " + h + " -" + h + " " + h + " " + h + " -" + h + " " + h +
                   "\" c=\"-1\"/><kp t=\"" + std::to_string(until) + "\" p=\"" + h + " " + h + "\" py=\"-" + h + " -" +
                   h + " " + h + " -" + h + " " + h + " " + h + " -" + h + " " + h + "\" c=\"-1\"/></image>";
        };
        std::string clips = "<?xml version=\"1.0\"?>\n<Clips>";
        // The switch takes out the three effect clips; "coin_clip" is written either way, because
        // clip objects name it.
        if (writeClips) {
            clips += "<Clip id=\"hog_strikethrough\" w=\"100\" h=\"10\">" + picture("line", 5, 200) + "</Clip>";
            clips += "<Clip id=\"clip_punishment\" w=\"10\" h=\"10\">" + picture("no", 5, 100) + "</Clip>";
            clips += "<Clip id=\"clip_minigame_ok\" w=\"10\" h=\"10\">" + picture("ok", 5, 100) + "</Clip>";
        }
        clips += "<Clip id=\"coin_clip\" w=\"40\" h=\"40\">" + picture("coin", 20, 100) + "</Clip></Clips>";
        env.WriteFile("properties/clips.xml", clips);
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());

        // One particle of a second, 20 by 20.
        std::string particles = "<?xml version=\"1.0\"?><particles>";
        if (writeParticles)
            particles += R"(<particle id="02_05_hint_activate01" flags="4096" emission="1" max_life_particles="4")"
                         R"( life_time_min="1000" life_time_max="1000" size="1 1 1 0 0" tex_id="red" var_color="0")"
                         R"( base_var_color="0" start_color="-1" mid_color="-1" end_color="-1"/>)";
        // The file is written even with the switch off, as an empty list, so a second call
        // replaces the particles of the first.
        env.WriteFile("properties/particle.xml", particles + "</particles>");
        vx::misc::anim::CParticleTable::Instance().Load();
    }

    // The content, then the window at the start scene "hall" of the quest,
    // the trace cleared.
    void Start(const MiniScenes& scenes)
    {
        // The old window goes first: its probes note their deletion as they die, and those notes
        // must be in the trace before it is cleared below. It also lets go of the old level before
        // the quest is loaded anew.
        window.reset();
        // Content is written once in a test, so a switch changed after the first Start has no
        // effect by itself. For clips and particles, WriteAnimations can be called again.
        if (!contentWritten) WriteContent();
        contentWritten = true;
        Calls().clear();
        ProbeMinigame::Made().clear();
        env.WriteFile("properties/quest.xml", MinigameQuest(scenes));
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        CGameWindow::Parts parts;
        // The window's parts own the view manager and the HUD; the raw pointers are kept beside
        // them for the tests and are valid as long as this window lives.
        parts.Views = std::unique_ptr<TestViews>(views = new TestViews);
        parts.Hud = std::unique_ptr<TestHud>(hud = new TestHud);
        window = new TestWindow(std::move(parts));
        ASSERT_TRUE(window->StartLevel("L", "hall"));
        // The blocks make their minigames as the scripts start.
        Frame();
        // Drops the notes of the start, such as "1.init". The list of probes is kept, so Probe(n)
        // finds the minigames just made.
        Calls().clear();
    }
    void UseDifficulty(int difficulty)
    {
        // The store lies in the test's own folder. A test that needs several difficulties shuts
        // the profile manager down between two calls.
        CProfileManager::Create(env.Folder().Path().u16string() + u"/saves");
        CProfileManager& store = *CProfileManager::Instance();
        store.SelectProfile(store.CreateProfile(u"tester"));
        store.SetDifficulty(difficulty);
    }

    // One frame: the clock, the scripts, the views, the minigames.
    void Frame(int ms = 16)
    {
        // The clock moves first so that the three updates see the same time. The level comes
        // before the minigames: a completion asked for earlier is carried out by the scripts and
        // its minigame deleted within the same frame.
        env.Step(ms);
        window->GetLevel()->Update();
        views->Update();
        Minigames().Update();
    }
    void Run(int ms, int step = 16)
    {
        // Rounds up to whole steps: Run(100) makes seven frames of 16 ms, 112 ms in all, while
        // Run(5000, 100) makes exactly fifty.
        for (int t = 0; t < ms; t += step) Frame(step);
    }

    CMinigameManager& Minigames() { return window->GetMinigameManager(); }
    // The result is dereferenced unchecked, so the name has to be one of the level's scenes; the
    // same goes for Object below.
    ka::CScene& Scene(const char* name) { return *window->GetLevel()->FindScene(name); }
    ka::CSceneObject& Object(const char* scene, const char* name) { return *Scene(scene).FindObject(name); }
    // Counts from 1 like the numbers in the trace. Null means that there is no such probe or that
    // it has been deleted.
    ProbeMinigame* Probe(std::size_t n)
    {
        return n >= 1 && n <= ProbeMinigame::Made().size() ? ProbeMinigame::Made()[n - 1] : nullptr;
    }

    // Content switches, set before Start writes it.
    bool writeButton = true, writeFont = true, writeClips = true, writeParticles = true;
    bool contentWritten = false;

    // Declared ahead of the other service members because members are destroyed in reverse order,
    // which makes the environment outlive the window and the font source.
    vx::test::EngineEnvironment env;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
    // Not owned. Both pointers are stale once the window is reset, until Start or the test sets
    // them again.
    TestViews* views = nullptr;
    TestHud* hud = nullptr;
    boost::intrusive_ptr<TestWindow> window;
};

} // namespace game::minitest
