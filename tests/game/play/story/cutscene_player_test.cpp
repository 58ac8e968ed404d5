// The cut-scene player in the game window on the real services, with a fake
// video whose play time runs on the time system (and one run of a real WebM
// file): the states and their timing, skipping, the zoom and the black cover,
// the strip and the subtitle clip, the scene music and the cursor lock, every
// way a cut-scene cannot play ending with the player idle, several videos in
// turn and the time a video takes to open.
#include "anim/ClipTable.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "core/time/TimeSystem.h"
#include "game/play/views/ViewFader.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "tests/game/play/window/window_fixture.h"
#include "video/Video.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace game::test {
namespace {

using vx::misc::IntVector;
using State = CCutscenePlayer::State;

// A video of a given length whose time runs on the time system's frame delta.
class FakeVideo final : public vx::graphics::CTimedVideo {
public:
    explicit FakeVideo(std::int64_t duration) : m_Duration(duration) {}
    struct Drawn {
        float x, y, w, h;
        int alpha; // of the render state
    };
    std::vector<Drawn>* draws = nullptr;

    void Close() override {}
    void Seek(std::uint32_t ms) override { m_Time = ms; }
    void DrawTinted(vx::graphics::CRenderer& renderer, float x, float y, float w, float h,
                    const vx::misc::Color&) override
    {
        if (draws) draws->push_back({x, y, w, h, renderer.GetColor().A});
    }
    void Update() override { StepPlayTime(); }
    std::int64_t GetDuration() const override { return m_Duration; }
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 48; }

private:
    std::int64_t m_Duration;
};

// The player with fake videos: each path opens as a video of its length
// (3 s unless told), a path in `broken` does not open.
class TestPlayer final : public CCutscenePlayer {
public:
    std::map<std::string, std::int64_t> lengths;
    std::set<std::string> broken;
    std::vector<std::string> opened;
    std::vector<bool> pausedAtOpen;
    std::vector<FakeVideo::Drawn> draws;
    bool fake = true;
    // Called while the file opens (a slow disk).
    std::function<void()> whileOpening;

protected:
    std::unique_ptr<vx::graphics::CVideo> OpenVideo(const char* path) override
    {
        if (!fake) return CCutscenePlayer::OpenVideo(path);
        opened.push_back(path);
        pausedAtOpen.push_back(vx::core::CTimeSystem::Instance().GetRootGroup()->IsPaused());
        if (whileOpening) whileOpening();
        if (broken.count(path)) return nullptr;
        const auto it = lengths.find(path);
        auto video = std::make_unique<FakeVideo>(it == lengths.end() ? 3000 : it->second);
        video->draws = &draws;
        return video;
    }
};

std::string Video(const std::string& path, const std::string& extra = "")
{
    return "<video path=\"" + path + "\" " + extra + "/>";
}

const std::string kCutscenes = "<?xml version=\"1.0\"?>\n<cutscenes>"
                               "<cutscene id=\"video01\" skip=\"20\">" +
                               Video("v/intro.webm", "sound=\"cut_sound\" subtitles=\"subs\" to_skip=\"true\"") +
                               "</cutscene>"
                               "<cutscene id=\"story\" skip=\"20\">" +
                               Video("v/story.webm", "sound=\"cut_sound\" subtitles=\"subs\" to_skip=\"true\"") +
                               "</cutscene>"
                               "<cutscene id=\"zoom\" skip=\"20\">" +
                               Video("v/zoom.webm", "to_skip=\"true\" from_loc=\"true\"") +
                               "</cutscene>"
                               "<cutscene id=\"fixed\" skip=\"20\">" +
                               Video("v/fixed.webm") +
                               "</cutscene>"
                               "<cutscene id=\"two\" skip=\"20\">" +
                               Video("v/one.webm", "to_skip=\"true\"") + "<pause/>" +
                               Video("v/two.webm", "to_skip=\"true\"") +
                               "</cutscene>"
                               "<cutscene id=\"empty\" skip=\"20\"><pause/></cutscene>"
                               "<cutscene id=\"broken\" skip=\"20\">" +
                               Video("v/missing.webm") +
                               "</cutscene>"
                               "<cutscene id=\"nine\" skip=\"20\">" +
                               [] {
                                   std::string out;
                                   for (int i = 1; i <= 9; ++i) out += Video("v/n" + std::to_string(i) + ".webm");
                                   return out;
                               }() +
                               "</cutscene>"
                               "<cutscene id=\"real\" skip=\"20\">" +
                               Video("v/real.webm", "to_skip=\"true\"") +
                               "</cutscene>"
                               "</cutscenes>\n";

class CutsceneTest : public GameWindowTest {
public:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(env.Folder().Path() / "fonts");
        for (const char* file : {"dejavu_sans_32.png", "dejavu_sans_32.xml"})
            fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts" / file, env.Folder().Path() / "fonts" / file,
                          fs::copy_options::overwrite_existing);
        env.WriteSolidPng("pics/red.png", 10, 10, 0xFFFF0000u);
        env.WriteSolidPng("pics/strip.png", 1920, 68, 0xFF202020u);
        env.WriteSolidPng("pics/button.png", 120, 40, 0xFF806040u);
        ASSERT_TRUE(env.LoadTextures(
            R"(<surfaces><surface path="fonts/dejavu_sans_32.png"/><surface path="pics/red.png"/>)"
            R"(<surface path="pics/strip.png"/><surface path="pics/button.png"/></surfaces><group id="g">)"
            R"(<image id="glyphs" path="fonts/dejavu_sans_32.png"/><image id="red" path="pics/red.png"/>)"
            R"(<image id="gui_video_sub" path="pics/strip.png"/><image id="gui_video_button" path="pics/button.png"/>)"
            R"(</group>)"));
        // "subs": its picture moves from x 0 to 100 over a second.
        env.WriteFile("properties/clips.xml",
                      "<?xml version=\"1.0\"?>\n<Clips><Clip id=\"subs\" w=\"100\" h=\"10\"><image id=\"line\" "
                      "vis=\"true\" at=\"1\" i_id=\"red\"><kp t=\"0\" p=\"0 5\" py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\" "
                      "itpl=\"true\"/><kp t=\"1000\" p=\"100 5\" py=\"-5 -5 5 -5 5 5 -5 5\" c=\"-1\"/></image>"
                      "</Clip></Clips>");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        env.WriteFile("properties/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                                "<string id=\"20\">Skip</string></strings>\n");
        vx::core::CStringTable::Instance().Load();
        env.WriteFile(CCutscenePlayer::kFile, kCutscenes);
        env.WriteTone("sounds/cut.ogg", 5.0);
        ASSERT_TRUE(env.StartAudio("<sound id=\"cut_sound\" file=\"sounds/cut.ogg\" group_template=\"sound\" "
                                   "volume=\"100\" repeat=\"1\"/>"));
    }
    void TearDown() override
    {
        window.reset();
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
        vx::misc::anim::CClipTable::Instance().Release();
        GameWindowTest::TearDown();
    }
    void LoadFont()
    {
        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        declarations = std::make_unique<vx::core::CDeclarationGroup>();
        ASSERT_TRUE(declarations->ParseXmlText(fonts.data(), fonts.size()));
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(*declarations);
    }
    // The window on a level with the real views and HUD, the test's player.
    void StartWithPlayer(bool font = true)
    {
        if (font) LoadFont();
        LoadQuest(ThreeLevels());
        CGameWindow::Parts parts;
        parts.Cutscenes = std::unique_ptr<TestPlayer>(player = new TestPlayer);
        window = new TestWindow(std::move(parts));
        ASSERT_TRUE(window->Init(nullptr));
        ASSERT_NE(CMusicPlayer::Instance(), nullptr);
    }
    // Frames of `ms` until the state differs; the time it took.
    int RunUntilChange(int ms = 20, int limit = 20000)
    {
        const State from = player->GetState();
        int spent = 0;
        while (player->GetState() == from && spent < limit) {
            Frame(ms);
            spent += ms;
        }
        return spent;
    }
    // The states a cut-scene goes through with the time each took.
    std::vector<std::pair<State, int>> RunToEnd(int ms = 20)
    {
        std::vector<std::pair<State, int>> out;
        while (player->IsBusy() && out.size() < 60) {
            const State s = player->GetState();
            out.push_back({s, RunUntilChange(ms)});
        }
        out.push_back({player->GetState(), 0});
        return out;
    }
    bool MusicStopped() const { return CMusicPlayer::Instance() && CMusicPlayer::Instance()->IsStopped(); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const auto& box : env.MessageBoxes()) out.push_back(box.caption + " / " + box.text);
        return out;
    }

    TestPlayer* player = nullptr;
    std::unique_ptr<vx::core::CDeclarationGroup> declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
};

std::vector<State> States(const std::vector<std::pair<State, int>>& run)
{
    std::vector<State> out;
    for (const auto& [s, ms] : run) out.push_back(s);
    return out;
}

// Each timed state lasts its second, within a frame.
void ExpectSeconds(const std::vector<std::pair<State, int>>& run)
{
    for (const auto& [s, ms] : run) {
        if (s == State::kFadeIn || s == State::kVideoIn || s == State::kVideoOut || s == State::kFadeOut) {
            EXPECT_GE(ms, 1000) << "state " << s;
            EXPECT_LE(ms, 1040) << "state " << s;
        }
    }
}

TEST_F(CutsceneTest, TheStatesRunTheirSecondsAndVideo01StartsPlaying)
{
    StartWithPlayer();
    EXPECT_FALSE(player->IsBusy());
    player->Play("story");
    EXPECT_EQ(player->GetState(), State::kFadeIn);
    EXPECT_TRUE(player->IsBusy());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsCover());
    EXPECT_FALSE(player->IsZooming());
    EXPECT_EQ(player->opened, std::vector<std::string>{"v/story.webm"});
    EXPECT_NE(player->GetSoundHandle(), 0) << "its sound plays";
    // The 3 s video plays from the start: its last second is state 6's.
    const auto run = RunToEnd();
    using S = State;
    EXPECT_EQ(States(run),
              (std::vector<State>{S::kFadeIn, S::kVideoIn, S::kPlaying, S::kVideoOut, S::kFadeOut, S::kFinished}));
    ExpectSeconds(run);
    EXPECT_NEAR(run[2].second, 1000, 40);
    EXPECT_FALSE(player->IsBusy());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsDone());
    EXPECT_EQ(player->GetSoundHandle(), 0);

    player->Play("video01");
    EXPECT_EQ(player->GetState(), State::kPlaying) << "no fade in";
    EXPECT_FALSE(player->IsDone()) << "cleared when a cut-scene starts";
    EXPECT_EQ(States(RunToEnd()), (std::vector<State>{S::kPlaying, S::kVideoOut, S::kFadeOut, S::kFinished}));
}

TEST_F(CutsceneTest, OnlyAPlayingSkippableVideoIsSkippedInsideTheSkipRectangle)
{
    StartWithPlayer();
    player->Play("story");
    const vx::misc::IntRect r = player->GetSkipRect();
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("font_24");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(r, vx::misc::IntRect(1750, 50, font->GetTextWidth(u"Skip"), font->GetPixelHeight()));
    const IntVector inside{r.X + 2, r.Y + 2}, outside{r.X - 2, r.Y + 2};
    RunUntilChange();
    ASSERT_EQ(player->GetState(), State::kVideoIn);
    EXPECT_TRUE(player->OnClick(inside)) << "the click is taken";
    EXPECT_EQ(player->GetState(), State::kVideoIn) << "fading in: no skip";
    RunUntilChange();
    ASSERT_EQ(player->GetState(), State::kPlaying);
    player->OnClick(outside);
    EXPECT_EQ(player->GetState(), State::kPlaying);
    EXPECT_FALSE(player->IsDone());
    player->OnClick(inside);
    EXPECT_EQ(player->GetState(), State::kVideoOut);
    EXPECT_TRUE(player->IsDone()) << "\"show_film\" goes on now";
    EXPECT_FLOAT_EQ(player->GetElapsed(), 0.0f);

    // A video without to_skip is not skipped; a modal window gets the click.
    player->Play("fixed");
    RunUntilChange();
    RunUntilChange();
    ASSERT_EQ(player->GetState(), State::kPlaying);
    player->OnClick(inside);
    EXPECT_EQ(player->GetState(), State::kPlaying);
    window->ShowModal(vx::gui::WindowPtr(new vx::gui::CBaseWindow("dialog")));
    EXPECT_FALSE(player->OnClick(inside));
    window->CloseModal();
    player->Stop();
    EXPECT_FALSE(player->OnClick(inside)) << "nothing plays";
}

TEST_F(CutsceneTest, TheZoomScalesThePlayAreaAndFadesTheRestWithWhite)
{
    StartWithPlayer();
    player->Play("zoom");
    EXPECT_FALSE(player->IsCover());
    EXPECT_TRUE(player->IsZooming());
    vx::graphics::CRenderer& r = env.Renderer();
    const auto check = [&](float k) {
        const float scale = (1920.0f - 388.0f * k) / 1920.0f;
        EXPECT_NEAR(player->GetZoomScale(), scale, 1e-5f);
        r.PushState();
        player->BeginZoom(r);
        const vx::misc::FloatMatrix expected = ZoomAbout({960.0f, 540.0f}, scale);
        const vx::misc::FloatMatrix& m = r.GetTransform();
        for (auto f : {&vx::misc::FloatMatrix::m00, &vx::misc::FloatMatrix::m11, &vx::misc::FloatMatrix::m20,
                       &vx::misc::FloatMatrix::m21})
            EXPECT_NEAR(m.*f, expected.*f, 1e-3f);
        player->FadePlayArea(r);
        EXPECT_EQ(r.GetColor().A, static_cast<int>((1.0f - k) * 255.0f));
        EXPECT_EQ(r.GetColor().R, 255);
        r.PopState();
    };
    for (int i = 0; i < 25; ++i) Frame(20); // 0.5 s into the fade in
    SCOPED_TRACE("state 1");
    check(player->GetElapsed());
    RunUntilChange();
    RunUntilChange();
    ASSERT_EQ(player->GetState(), State::kPlaying);
    EXPECT_NEAR(player->GetZoomScale(), 0.798f, 5e-4f);
    check(1.0f);
    player->OnClick({1760, 60});
    RunUntilChange();
    for (int i = 0; i < 10; ++i) Frame(20);
    ASSERT_EQ(player->GetState(), State::kFadeOut);
    check(1.0f - player->GetElapsed());
    RunToEnd();
    EXPECT_FALSE(player->IsZooming());
}

TEST_F(CutsceneTest, TheBlackCoverFadesInAndOutAndIsOpaqueAroundTheVideo)
{
    StartWithPlayer();
    player->Play("story");
    const auto coverAlpha = [&] {
        env.BeginFrame();
        player->Draw(env.Renderer());
        const auto v = env.Vertices();
        EXPECT_FALSE(v.empty());
        return v.empty() ? -1 : static_cast<int>(v[0].Diffuse >> 24);
    };
    for (int i = 0; i < 20; ++i) Frame(20);
    EXPECT_EQ(coverAlpha(), static_cast<int>(player->GetElapsed() * 255.0f)) << "state 1";
    EXPECT_TRUE(player->draws.empty()) << "no video in state 1";
    RunUntilChange();
    for (State s : {State::kVideoIn, State::kPlaying, State::kVideoOut}) {
        SCOPED_TRACE(s);
        for (int i = 0; i < 15; ++i) Frame(20);
        ASSERT_EQ(player->GetState(), s);
        player->draws.clear();
        EXPECT_EQ(coverAlpha(), 255);
        ASSERT_EQ(player->draws.size(), 1u);
        const FakeVideo::Drawn d = player->draws[0];
        EXPECT_EQ(d.x, 0.0f);
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(d.w, 1920.0f);
        EXPECT_EQ(d.h, 1080.0f);
        const int alpha = s == State::kVideoIn    ? static_cast<int>(player->GetElapsed() * 255.0f)
                          : s == State::kVideoOut ? static_cast<int>((1.0f - player->GetElapsed()) * 255.0f)
                                                  : 255;
        EXPECT_EQ(d.alpha, alpha) << "the video's fade";
        RunUntilChange();
    }
    for (int i = 0; i < 15; ++i) Frame(20);
    ASSERT_EQ(player->GetState(), State::kFadeOut);
    EXPECT_EQ(coverAlpha(), static_cast<int>((1.0f - player->GetElapsed()) * 255.0f)) << "state 4";
}

TEST_F(CutsceneTest, TheStripAndTheSubtitleClipFollowTheVideo)
{
    StartWithPlayer();
    player->Play("video01");
    for (int i = 0; i < 25; ++i) Frame(20); // the video is at 500 ms
    const vx::graphics::CVideo* video = player->GetVideo();
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->GetTime(), 500u);

    // The clip as the player places it, at the video's time, drawn by hand.
    vx::misc::anim::CClip reference;
    ASSERT_TRUE(reference.Load("subs", true));
    reference.SetPosition({960.0f, 540.0f});
    reference.Play();
    reference.Pause();
    reference.SetTime(500);
    env.BeginFrame();
    reference.Render(env.Renderer());
    const auto expected = env.Vertices();
    ASSERT_FALSE(expected.empty());

    env.BeginFrame();
    player->Draw(env.Renderer());
    const auto v = env.Vertices();
    // The black cover, the strip, the clip, the button; the label's glyphs after.
    ASSERT_GE(v.size(), 6u + expected.size());
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1.0f; };
    bool strip = false;
    for (const auto& x : v) strip = strip || (near(x.X, 0.0f) && near(x.Y, 1012.0f));
    EXPECT_TRUE(strip) << "the strip's corner at (0, 1012)";
    bool clip = false;
    for (std::size_t i = 0; i + expected.size() <= v.size() && !clip; ++i) {
        bool all = true;
        for (std::size_t j = 0; j < expected.size() && all; ++j)
            all = near(v[i + j].X, expected[j].X) && near(v[i + j].Y, expected[j].Y + 35.0f);
        clip = all;
    }
    EXPECT_TRUE(clip) << "the clip at the video's time, 35 lower";
}

TEST_F(CutsceneTest, TheMusicStopsAndComesBackAndTheCursorStaysLocked)
{
    StartWithPlayer();
    ASSERT_FALSE(MusicStopped());
    SetGameCursor(kCursorExitUp);
    player->Play("story");
    EXPECT_TRUE(MusicStopped());
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    RunUntilChange();
    RunUntilChange();
    ASSERT_EQ(player->GetState(), State::kPlaying);
    const vx::misc::IntRect r = player->GetSkipRect();
    EXPECT_TRUE(player->OnMouseMove({r.X + 1, r.Y + 1}));
    EXPECT_TRUE(player->IsSkipHovered());
    EXPECT_EQ(GetGameCursor(), kCursorDefault) << "the skip button's cursor does not pass the lock";
    SetGameCursor(kCursorExitLeft);
    EXPECT_EQ(GetGameCursor(), kCursorDefault);
    EXPECT_TRUE(player->OnMouseMove({10, 500}));
    EXPECT_FALSE(player->IsSkipHovered());
    player->OnClick({r.X + 1, r.Y + 1});
    EXPECT_TRUE(MusicStopped()) << "until the scripts waiting for the film had their update";
    Frame(20);
    // Back while the picture fades out, so no silence follows the film.
    ASSERT_EQ(player->GetState(), State::kVideoOut);
    EXPECT_FALSE(MusicStopped());
    while (player->GetState() != State::kFinished) Frame(20);
    EXPECT_FALSE(MusicStopped());
    EXPECT_FALSE(GetGameCursorState().Locked);
    SetGameCursor(kCursorExitLeft);
    EXPECT_EQ(GetGameCursor(), kCursorExitLeft);
    EXPECT_FALSE(player->OnMouseMove({10, 500})) << "nothing plays";
}

// Every way a cut-scene cannot play shows its message and leaves the player
// idle with done set, the cursor free and the music playing.
TEST_F(CutsceneTest, ACutsceneThatCannotPlayEndsAfterItsMessage)
{
    struct Case {
        const char* why;
        const char* name;
        std::string file; // empty: none
        bool font;
        std::vector<std::string> boxes;
        int fadeMs; // the fade-out that follows, 0 for none
    };
    const Case cases[] = {
        {"no such name",
         "nowhere",
         kCutscenes,
         true,
         {"Error / Can't find 'nowhere' cutscene in properties/cutscenes.xml."},
         0},
        {"no file", "story", "", true, {"Error / Can't find 'story' cutscene in properties/cutscenes.xml."}, 0},
        {"a malformed file",
         "story",
         "<cutscenes><cutscene id=\"story\"",
         true,
         {"Error / Can't find 'story' cutscene in properties/cutscenes.xml."},
         0},
        {"no videos",
         "empty",
         kCutscenes,
         true,
         {"Error / Cutscene 'empty' contains no video definitions. See properties\\cutscenes.xml."},
         0},
        {"a video that does not open",
         "broken",
         kCutscenes,
         true,
         {"Error / Can't load video 'v/missing.webm'."},
         2000},
        {"no font", "story", kCutscenes, false, {"Error / Font 'font_24' is not found."}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        window.reset();
        CMusicPlayer::Destroy();
        vx::core::CFontManager::Shutdown();
        std::filesystem::remove(env.Folder().Path() / CCutscenePlayer::kFile);
        if (!c.file.empty()) env.WriteFile(CCutscenePlayer::kFile, c.file);
        StartWithPlayer(c.font);
        player->broken = {"v/missing.webm"};
        env.ClearMessageBoxes();
        SetGameCursor(kCursorExitUp);
        player->Play(c.name);
        EXPECT_EQ(Boxes(), c.boxes);
        if (c.fadeMs >= 0) {
            EXPECT_TRUE(player->IsDone()) << "\"show_film\" goes on";
        }
        if (c.fadeMs > 0) {
            EXPECT_EQ(player->GetState(), State::kVideoOut) << "it counts as ended at once";
            EXPECT_NEAR(RunUntilChange() + RunUntilChange(), c.fadeMs, 60);
        } else if (c.fadeMs < 0) {
            RunToEnd(); // without a label it plays on
        }
        EXPECT_FALSE(player->IsBusy());
        EXPECT_TRUE(player->IsDone());
        EXPECT_FALSE(GetGameCursorState().Locked);
        EXPECT_FALSE(MusicStopped());
        player->Play(c.name);
        EXPECT_EQ(Boxes().size(), c.boxes.size() + (c.font ? 1 : 0)) << "the font is looked up once";
        player->Stop();
    }
}

TEST_F(CutsceneTest, VideosPlayOneAfterTheOtherEachWithItsWholeSequence)
{
    StartWithPlayer();
    player->Play("two");
    ASSERT_EQ(player->GetEntries().size(), 2u);
    using S = State;
    const auto run = RunToEnd();
    EXPECT_EQ(States(run),
              (std::vector<State>{S::kFadeIn, S::kVideoIn, S::kPlaying, S::kVideoOut, S::kFadeOut, S::kFadeIn,
                                  S::kVideoIn, S::kPlaying, S::kVideoOut, S::kFadeOut, S::kFinished}));
    ExpectSeconds(run);
    EXPECT_EQ(player->opened, (std::vector<std::string>{"v/one.webm", "v/two.webm"}));
    EXPECT_FALSE(MusicStopped());

    // The second video is skipped as the first was.
    player->Play("two");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        while (player->GetState() != S::kPlaying && player->IsBusy()) Frame(20);
        EXPECT_EQ(player->GetIndex(), i);
        player->OnClick({1751, 51});
        EXPECT_EQ(player->GetState(), S::kVideoOut);
        Frame(20);
        EXPECT_EQ(MusicStopped(), i == 0) << "stopped until the last video ends";
    }
    RunToEnd();
    EXPECT_FALSE(player->IsBusy());
}

TEST_F(CutsceneTest, TheFirstSevenOfMoreVideosPlayAndTheRestAreNamedOnce)
{
    StartWithPlayer();
    player->Play("nine");
    ASSERT_EQ(player->GetEntries().size(), 7u);
    EXPECT_EQ(player->GetEntries()[6].Path, "v/n7.webm");
    EXPECT_EQ(env.CountLog("cut-scene 'nine' plays its first 7 videos; left out: v/n8.webm, v/n9.webm"), 1);
    RunToEnd();
    EXPECT_EQ(player->opened.size(), 7u);
}

TEST_F(CutsceneTest, TheTimeAVideoTakesToOpenIsNoGameTime)
{
    StartWithPlayer();
    double clock = env.Clock();
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    time.SetClock([&clock] { return clock; });
    player->whileOpening = [&clock] { clock += 2000.0; };
    const int before = time.GetRootGroupTime();
    player->Play("story");
    EXPECT_EQ(player->pausedAtOpen, std::vector<bool>{true});
    EXPECT_FALSE(time.GetRootGroup()->IsPaused());
    clock += 16.0;
    time.Update();
    window->Update();
    EXPECT_EQ(time.GetRootGroupTime() - before, 16);
    EXPECT_NEAR(player->GetElapsed(), 0.016f, 1e-5f) << "the frame after the open is a frame long";
}

TEST_F(CutsceneTest, ARealWebmPlaysThroughOnTheRealDecoder)
{
    env.WriteVideo("v/real.webm", 10, 40, 64, 48); // 400 ms
    StartWithPlayer();
    player->fake = false;
    player->Play("real");
    const vx::graphics::CVideo* video = player->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetDuration(), 400);
    EXPECT_EQ(video->GetWidth(), 64);
    // The video ends under the fade in; its end shows as state 6 begins.
    RunUntilChange();
    RunUntilChange();
    EXPECT_EQ(player->GetState(), State::kVideoOut);
    EXPECT_TRUE(player->IsDone());
    env.BeginFrame();
    player->Draw(env.Renderer());
    RunToEnd();
    EXPECT_FALSE(player->IsBusy());
    EXPECT_EQ(player->GetVideo(), nullptr);
}

} // namespace
} // namespace game::test
