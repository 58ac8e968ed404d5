#pragma once
// The shared harness of the close-up puzzles, on the real classes: a level
// "L" built from a small quest.xml (the main scene "hall", where the level
// starts, and the close-up "puzzle" holding the test's objects and one
// minigame block), the close-up opened by the view manager in its
// CMinisceneView, and the puzzle made by the block through the minigame
// registry with the game's registrations. The test declares the pictures
// (one colour, opaque unless told: the null device keeps their pixels for
// the image hit tests), sounds and particles the puzzle uses.
//
// Time moves in whole milliseconds of at most 100, as GetFrameDeltaMs hands
// it on; pointer events go to the minigame manager in design space (a
// helper turns scene points into design points through the close-up's
// view). Reports: the quads drawn (the null device's recorded draws with
// their blend factors, colours and extents, which show any clipping, since
// the renderer clips vertices itself), the sounds started, the message
// boxes. CRandom is seeded right before the puzzle's
// Init, for the shuffled puzzles.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/misc/Random.h"
#include "core/resources/Declaration.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/Geometry.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/RenderVertex.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/AudioManager.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::puzzletest {

// An image object of the close-up centred at (x, y).
inline std::string Image(const std::string& id, const std::string& picture, int x, int y, int w, int h, int flags = 0)
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"" + picture + "\" object_flags=\"" +
           std::to_string(flags) + "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"" + std::to_string(w) + " " + std::to_string(h) + "\"/>";
}

// An area object: the rectangle's four corners.
inline std::string Area(const std::string& id, int x, int y, int w, int h)
{
    const auto point = [](int px, int py) {
        return "<point offset=\"" + std::to_string(px) + " " + std::to_string(py) + "\"/>";
    };
    return "<area id=\"" + id + "\" guid=\"" + id + "\" offset=\"0 0\" size=\"0 0\">" + point(x, y) + point(x + w, y) +
           point(x + w, y + h) + point(x, y + h) + "</area>";
}

// One quad as the device drew it: the top-left and bottom-right vertices in
// back-buffer pixels, the colour of its first vertex and the blend factors.
struct DrawnQuad {
    float left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t diffuse = 0;
    std::uint32_t srcBlend = 0, destBlend = 0;
    const void* texture = nullptr;
    std::uint32_t Alpha() const { return diffuse >> 24; }
    // D3DBLEND_ONE as the destination factor: added onto what is there.
    bool IsAdditive() const { return destBlend == 2; }
};

class PuzzleTest : public ::testing::Test {
public:
    static constexpr const char* kCloseup = "puzzle";
    static constexpr int kMaxStepMs = 100;
    static constexpr int kSoundMs = 3000;

    void TearDown() override
    {
        window.reset();
        if (m_FontTextures) {
            vx::core::CFontManager::Instance().SetTextureSource(nullptr);
            vx::core::CFontManager::Shutdown();
        }
        CMusicPlayer::Destroy();
        CProfileManager::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        vx::misc::anim::CParticleTable::Instance().Release();
    }

    // ---- Content, before Start ----
    void AddPicture(const std::string& id, std::uint32_t w, std::uint32_t h, std::uint32_t argb = 0xFFFFFFFFu)
    {
        m_Pictures.push_back({id, w, h, argb});
    }
    void AddSound(const std::string& id) { m_Sounds.push_back(id); }
    // A font of that id on the demo's DejaVu Sans glyphs, for a puzzle that
    // writes text.
    void AddFont(const std::string& id) { m_Fonts.push_back(id); }
    // A burst of a few particles of the picture "spark".
    void AddParticles(const std::string& id) { m_Particles.push_back(id); }
    // A clip of one 10 by 10 "spark" image, 100 ms long.
    void AddClip(const std::string& id) { m_Clips.push_back(id); }
    // Another close-up of the level "L" with these objects, for a puzzle
    // that looks at a scene besides its own.
    void AddScene(const std::string& id, const std::string& objects) { m_OtherScenes.push_back({id, objects}); }

    // The content, the level at "hall", then the close-up with the objects
    // and a block of that type opened in its view; Init runs right after
    // CRandom got the seed. The puzzle is active when this returns, unless
    // the type is not registered.
    void Start(const std::string& objects, const std::string& type, const char* size = "1200 900",
               std::uint32_t seed = 1, int blocks = 1)
    {
        WriteContent();
        env.WriteFile("properties/quest.xml", Quest(objects, type, size, blocks, blockArguments, m_OtherScenes));
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        RegisterGameMinigames();
        window = new CGameWindow();
        // The block makes its puzzle, and the puzzle's Init runs, in the
        // level's first script update.
        vx::core::CRandom::Instance().Seed(seed);
        ASSERT_TRUE(window->StartLevel("L", "hall"));
        Frame();
        window->GetViewManager().OpenScene(&Scene());
        // Until the close-up's fade-in is over: while it runs the scene under
        // it moves and the manager keeps pointer moves from the puzzles.
        for (int waited = 0;
             waited < 3000 && (Minigames().GetActiveCount() == 0 || (waitForFadeIn && CViewFader::GetCurrent()));
             waited += 16)
            Frame();
        m_SoundsStarted.clear();
    }

    // ---- Time ----
    // One frame of the game's time: the clock, the scripts, the views, the
    // minigames.
    void Frame(int ms = 16)
    {
        ASSERT_GE(ms, 0);
        ASSERT_LE(ms, kMaxStepMs) << "the game's frame time never exceeds 100 ms";
        env.Step(ms);
        window->GetLevel()->Update();
        window->GetViewManager().Update();
        Minigames().Update();
        NoteSounds();
    }
    void Run(int ms, int step = 16)
    {
        for (int t = 0; t < ms; t += step) Frame(std::min(step, ms - t));
    }

    // ---- Pointer, design space through the manager ----
    vx::misc::IntVector ToDesign(int sceneX, int sceneY) const
    {
        const ka::CSceneView* view = View();
        const vx::misc::FloatVector scene(static_cast<float>(sceneX), static_cast<float>(sceneY));
        return view ? vx::misc::IntVector(view->SceneToView(scene)) : vx::misc::IntVector(sceneX, sceneY);
    }
    bool Down(int sceneX, int sceneY) { return Noted(Minigames().OnPointerDown(ToDesign(sceneX, sceneY))); }
    bool Up(int sceneX, int sceneY) { return Noted(Minigames().OnPointerUp(ToDesign(sceneX, sceneY))); }
    bool Move(int sceneX, int sceneY) { return Noted(Minigames().OnPointerMove(ToDesign(sceneX, sceneY))); }
    bool Click(int sceneX, int sceneY)
    {
        const bool taken = Down(sceneX, sceneY);
        Up(sceneX, sceneY);
        return taken;
    }

    // ---- Reports ----
    // The quads of one frame of the close-up's puzzle alone, drawn in the
    // view's place as the close-up draws it.
    std::vector<DrawnQuad> DrawPuzzle()
    {
        env.BeginFrame();
        vx::graphics::CRenderer& renderer = env.Renderer();
        renderer.PushTransform();
        renderer.MultiplyTransform(SceneTransform());
        Minigames().DrawInScene(renderer, &Scene());
        renderer.PopTransform();
        return Quads();
    }
    // Scene to design space as the close-up's view maps it (a scale, then
    // the view's corner).
    vx::misc::FloatMatrix SceneTransform() const
    {
        const ka::CSceneView* view = View();
        if (!view) return vx::misc::FloatMatrix();
        const vx::misc::FloatVector origin = view->SceneToView({0.0f, 0.0f});
        const vx::misc::FloatVector unit = view->SceneToView({1000.0f, 1000.0f}) - origin;
        return vx::misc::FloatMatrix::MakeScale(unit.X / 1000.0f, unit.Y / 1000.0f) *
               vx::misc::FloatMatrix::MakeTranslation(origin.X, origin.Y);
    }
    // The quads drawn over a scene rectangle (x, y, width, height) within a
    // pixel (the device's half-pixel shift), in order.
    static std::vector<DrawnQuad> QuadsOver(const std::vector<DrawnQuad>& quads, const vx::misc::FloatMatrix& scene,
                                            float x, float y, float w, float h)
    {
        const vx::misc::FloatVector a = TransformPoint({x, y}, scene);
        const vx::misc::FloatVector b = TransformPoint({x + w, y + h}, scene);
        const auto near = [](float p, float q) { return p - q < 1.0f && q - p < 1.0f; };
        std::vector<DrawnQuad> out;
        for (const DrawnQuad& q : quads)
            if (near(q.left, a.X) && near(q.top, a.Y) && near(q.right, b.X) && near(q.bottom, b.Y)) out.push_back(q);
        return out;
    }
    // The quads of the whole game window's views.
    std::vector<DrawnQuad> DrawViews()
    {
        env.BeginFrame();
        window->GetViewManager().Draw(env.Renderer());
        return Quads();
    }
    // The names of the sounds started since Start, in order.
    const std::vector<std::string>& SoundsStarted()
    {
        NoteSounds();
        return m_SoundsStarted;
    }
    int CountStarted(const std::string& sound)
    {
        const auto& started = SoundsStarted();
        return static_cast<int>(std::count(started.begin(), started.end(), sound));
    }
    std::vector<vx::platform::RecordedMessageBox> MessageBoxes() const { return env.MessageBoxes(); }

    // ---- The game ----
    CMinigameManager& Minigames() { return window->GetMinigameManager(); }
    ka::CScene& Scene() { return *window->GetLevel()->FindScene(kCloseup); }
    ka::CSceneObject& Object(const char* name) { return *Scene().FindObject(name); }
    // The close-up's view while it is open.
    const CMinisceneView* View() const
    {
        CViewManager& views = window->GetViewManager();
        for (int i = 0; i < views.GetCloseupCount(); ++i)
            if (CMinisceneView* view = views.GetCloseup(i); view && view->GetScene() == &SceneConst()) return view;
        return nullptr;
    }
    // The one created minigame of the close-up, null when none.
    CMinigame* Puzzle() const
    {
        CMinigameManager& minigames = window->GetMinigameManager();
        for (std::size_t i = 0; i < minigames.GetCreatedCount(); ++i)
            if (minigames.GetCreated(i)->GetScene() == &SceneConst()) return minigames.GetCreated(i);
        return nullptr;
    }
    template <class T>
    T* PuzzleAs() const
    {
        return dynamic_cast<T*>(Puzzle());
    }
    // The block's flags: 1 completed.
    bool BlockCompleted() const { return m_Block && m_Block->IsCompleted(); }

    vx::test::EngineEnvironment env;
    boost::intrusive_ptr<CGameWindow> window;
    // Set before Start: the block's "<arguments>" element; whether Start
    // waits for the close-up's fade-in (a puzzle that counts its time from
    // creation may want the frames before it).
    std::string blockArguments;
    bool waitForFadeIn = true;

protected:
    // Remembers the block once the puzzle exists, so its completion can be
    // read after the puzzle is gone.
    void NoteBlock()
    {
        if (CMinigame* puzzle = Puzzle()) m_Block = puzzle->GetBlock();
    }

private:
    struct Picture {
        std::string id;
        std::uint32_t w, h, argb;
    };

    const ka::CScene& SceneConst() const { return *window->GetLevel()->FindScene(kCloseup); }

    bool Noted(bool result)
    {
        NoteSounds();
        return result;
    }

    struct OtherScene {
        std::string id, objects;
    };

    static std::string Quest(const std::string& objects, const std::string& type, const char* size, int blocks,
                             const std::string& arguments, const std::vector<OtherScene>& others)
    {
        std::string otherStructure, otherContent;
        for (std::size_t i = 0; i < others.size(); ++i) {
            const std::string guid = "S" + std::to_string(i + 1);
            otherStructure += "<scene id=\"" + others[i].id + "\" guid=\"" + guid +
                              "\" flags=\"2\" size=\"1200 900\" work_area=\"0 0 1200 900\"/>";
            otherContent += "<scene_content guid=\"" + guid + "\"><objects>" + others[i].objects +
                            "</objects><scripts></scripts></scene_content>";
        }
        std::string scripts;
        for (int i = 1; i <= blocks; ++i)
            scripts += "<minigame_block guid=\"m" + std::to_string(i) + "\" id=\"m" + std::to_string(i) +
                       "\" minigame=\"" + type + "\">" + arguments + "</minigame_block>";
        return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"L\">") +
               "<scene id=\"hall\" guid=\"H\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>" +
               "<scene id=\"" + kCloseup + "\" guid=\"P\" flags=\"2\" size=\"" + size + "\" work_area=\"0 0 " + size +
               "\"/>" + otherStructure + "</level></Structure>" + otherContent +
               "<scene_content guid=\"H\"><objects></objects><scripts></scripts></scene_content>" +
               "<scene_content guid=\"P\"><objects>" + objects + "</objects><scripts>" + scripts +
               "</scripts></scene_content></quest>\n";
    }

    void WriteContent()
    {
        std::string surfaces, images;
        if (!m_Fonts.empty()) {
            namespace fs = std::filesystem;
            fs::create_directories(env.Folder().Path() / "fonts");
            for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
                fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file,
                              fs::copy_options::overwrite_existing);
            surfaces += "<surface path=\"fonts/dejavu_sans_32.png\"/>";
            images += "<image id=\"puzzle_glyphs\" path=\"fonts/dejavu_sans_32.png\"/>";
        }
        std::vector<Picture> pictures = m_Pictures;
        pictures.push_back({"spark", 4, 4, 0xFFFFFFFFu});
        for (const Picture& p : pictures) {
            const std::string path = "pics/" + p.id + ".png";
            env.WriteSolidPng(path, p.w, p.h, p.argb);
            surfaces += "<surface path=\"" + path + "\"/>";
            images += "<image id=\"" + p.id + "\" path=\"" + path + "\"/>";
        }
        ASSERT_TRUE(env.LoadTextures("<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>"));
        if (!m_Fonts.empty()) {
            std::string fonts = "<?xml version=\"1.0\"?><fonts><group id=\"ui\">";
            for (const std::string& id : m_Fonts)
                fonts +=
                    "<font id=\"" + id + "\" image=\"puzzle_glyphs\" file=\"fonts/dejavu_sans_32.xml\" color=\"-1\"/>";
            fonts += "</group></fonts>";
            ASSERT_TRUE(m_FontDeclarations.ParseXmlText(fonts.data(), fonts.size()));
            m_FontTextures =
                std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
            vx::core::CFontManager::Instance().SetTextureSource(m_FontTextures.get());
            vx::core::CFontManager::Instance().LoadDeclarations(m_FontDeclarations);
        }

        // The finish effect's clip and sound come with every puzzle.
        std::string clips;
        std::vector<std::string> clipIds = m_Clips;
        clipIds.push_back("clip_minigame_ok");
        clipIds.push_back("clip_hint_bum"); // the hint button's marker, or the HUD shows a box
        for (const std::string& id : clipIds)
            clips += "<Clip id=\"" + id +
                     "\" w=\"10\" h=\"10\"><image id=\"ok\" vis=\"true\" i_id=\"spark\"><kp t=\"0\" p=\"5 5\" "
                     "py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\"/><kp t=\"100\" p=\"5 5\" py=\"-5 -5 5 -5 5 5 -5 5\" "
                     "c=\"-1\"/></image></Clip>";
        env.WriteFile("properties/clips.xml", "<?xml version=\"1.0\"?>\n<Clips>" + clips + "</Clips>");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        std::string particles = "<?xml version=\"1.0\"?><particles>";
        for (const std::string& id : m_Particles)
            particles += "<particle id=\"" + id +
                         "\" flags=\"4096\" emission=\"1\" max_life_particles=\"4\" life_time_min=\"1000\""
                         " life_time_max=\"1000\" size=\"1 1 1 0 0\" tex_id=\"spark\" var_color=\"0\""
                         " base_var_color=\"0\" start_color=\"-1\" mid_color=\"-1\" end_color=\"-1\"/>";
        env.WriteFile("properties/particle.xml", particles + "</particles>");
        vx::misc::anim::CParticleTable::Instance().Load();

        // Each sound type gets a volume of its own, by which a started sound
        // is told from the others.
        std::vector<std::string> sounds = m_Sounds;
        sounds.push_back("mini_completed");
        std::string body;
        m_SoundByVolume.clear();
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            std::string file = "sounds/" + sounds[i] + ".ogg";
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            env.WriteTone(file, kSoundMs / 1000.0);
            const int volume = 90 - static_cast<int>(i);
            m_SoundByVolume[volume] = sounds[i];
            body += "<sound id=\"" + sounds[i] + "\" file=\"" + file + "\" group_template=\"sound\" volume=\"" +
                    std::to_string(volume) +
                    "\" repeat=\"1\" max_concurrent_sound_play=\"-1\" concurrent_sound_play_delay=\"-1\"/>";
        }
        ASSERT_TRUE(env.StartAudio(body));
    }

    // Handles count up from 1: every live handle past the last one seen is a
    // new sound.
    void NoteSounds()
    {
        NoteBlock();
        const vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
        for (std::int32_t h = m_NextHandle; h < m_NextHandle + 256; ++h) {
            if (!audio.IsSoundAlive(h)) continue;
            const auto it = m_SoundByVolume.find(static_cast<int>(audio.GetSoundTypeVolume(h) + 0.5f));
            m_SoundsStarted.push_back(it != m_SoundByVolume.end() ? it->second : "?");
            m_NextHandle = h + 1;
        }
    }

    std::vector<DrawnQuad> Quads()
    {
        std::vector<DrawnQuad> quads;
        for (const auto& d : env.Draws()) {
            if (d.type != vx::platform::d3d::D3DPT_TRIANGLELIST || d.primitiveCount < 2) continue;
            const std::size_t count = d.vertices.size() / sizeof(vx::graphics::RenderVertex);
            const std::size_t perQuad = count / (d.primitiveCount / 2);
            if (perQuad == 0) continue;
            for (std::size_t q = 0; q + perQuad <= count; q += perQuad) {
                DrawnQuad quad;
                quad.left = quad.top = 1e9f;
                quad.right = quad.bottom = -1e9f;
                for (std::size_t v = q; v < q + perQuad; ++v) {
                    vx::graphics::RenderVertex vertex;
                    std::memcpy(&vertex, d.vertices.data() + v * sizeof vertex, sizeof vertex);
                    if (v == q) quad.diffuse = vertex.Diffuse;
                    quad.left = std::min(quad.left, vertex.X);
                    quad.top = std::min(quad.top, vertex.Y);
                    quad.right = std::max(quad.right, vertex.X);
                    quad.bottom = std::max(quad.bottom, vertex.Y);
                }
                quad.srcBlend = d.srcBlend;
                quad.destBlend = d.destBlend;
                quad.texture = d.textures[0];
                quads.push_back(quad);
            }
        }
        return quads;
    }

    std::vector<Picture> m_Pictures;
    std::vector<std::string> m_Sounds;
    std::vector<std::string> m_Fonts;
    vx::core::CDeclarationGroup m_FontDeclarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> m_FontTextures;
    std::vector<std::string> m_Particles;
    std::vector<std::string> m_Clips;
    std::vector<OtherScene> m_OtherScenes;
    std::map<int, std::string> m_SoundByVolume;
    std::vector<std::string> m_SoundsStarted;
    std::int32_t m_NextHandle = 1;
    ka::scripts::CMinigameBlock* m_Block = nullptr;
};

} // namespace game::puzzletest
