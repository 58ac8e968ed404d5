// The demo's cut-scenes in the real game window on game.pack: each of the
// three plays its WebM videos through the real decoder with its sound, its
// subtitle clip and the skip label's string, in its transition, and ends with
// the player idle and nothing shown in a message box.
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/story/CutscenePlayer.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <fstream>
#include <sstream>

namespace {

using State = game::CCutscenePlayer::State;

// Drives a real game window frame by frame through the cut-scenes listed in one table and checks
// the player right after Play, at each new video and at the end. SetUp builds the surroundings
// first (audio, demo data, strings, commands, minigames, sounds, fonts) and the window last;
// TearDown starts with the window. The string, audio, font and clip managers are process-wide
// instances, so what a test leaves in them outlives its fixture.
class DemoCutscenes : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.StartAudio("");
        game::demotest::LoadDemoData();
        // A fatal assertion inside a called function returns from that function alone, so this
        // check is what stops SetUp when loading the demo data failed.
        ASSERT_FALSE(HasFatalFailure());
        vx::core::CStringTable::Instance().Load();
        // The hall's opening chain runs the game's keywords.
        game::RegisterGameCommands();
        game::RegisterGameMinigames();
        ASSERT_TRUE(sounds.Load());
        vx::sound::CAudioManager::Instance().LoadSoundTypes(sounds);
        std::ifstream file(VX_SOURCE_DIR "/demo/properties/fonts.xml");
        std::stringstream text;
        text << file.rdbuf();
        const std::string fonts = text.str();
        ASSERT_TRUE(declarations.ParseXmlText(fonts.data(), fonts.size()));
        fontTextures =
            std::make_unique<vx::graphics::CTextureManagerFontSource>(vx::graphics::CTextureManager::Instance());
        // The manager gets a raw pointer while the fixture keeps ownership; TearDown sets it back
        // to null before the member is destroyed, or the manager would keep a dangling pointer.
        vx::core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        vx::core::CFontManager::Instance().LoadDeclarations(declarations);
        window = new game::CGameWindow;
        ASSERT_TRUE(window->Init(nullptr));
    }
    void TearDown() override
    {
        window.reset();
        game::CMusicPlayer::Destroy();
        vx::core::CFontManager::Instance().SetTextureSource(nullptr);
        vx::misc::anim::CClipTable::Instance().Release();
    }

    vx::test::EngineEnvironment env;
    vx::sound::CSoundDeclarationTable sounds;
    vx::core::CDeclarationGroup declarations;
    std::unique_ptr<vx::graphics::CTextureManagerFontSource> fontTextures;
    boost::intrusive_ptr<game::CGameWindow> window;
};

TEST_F(DemoCutscenes, EachPlaysItsVideosThroughAndEnds)
{
    const struct {
        const char* name;
        std::size_t videos;
        bool cover;
        // The state straight after Play, before a frame has passed: video01 plays at once, the
        // other three begin with their fade-in.
        State first;
    } cases[] = {
        {"video01", 1, true, State::kPlaying},
        {"porch_memory", 1, false, State::kFadeIn},
        {"to_manor", 1, true, State::kFadeIn},
        {"ending", 2, true, State::kFadeIn},
    };
    game::CCutscenePlayer& player = window->GetCutscenePlayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.ClearMessageBoxes();
        player.Play(c.name);
        for (const auto& box : env.MessageBoxes()) ADD_FAILURE() << box.caption << " / " << box.text;
        ASSERT_EQ(player.GetEntries().size(), c.videos);
        EXPECT_EQ(player.IsCover(), c.cover);
        EXPECT_EQ(player.GetState(), c.first);
        EXPECT_GT(player.GetSkipRect().Width, 0) << "the label \"Skip\" in font_24";
        std::size_t started = 0;
        int lastIndex = -1;
        // Each pass is 50 ms, so the bound allows 600 passes; a scene that hangs then fails the
        // kFinished check below instead of blocking the run.
        for (int ms = 0; player.IsBusy() && ms < 30000; ms += 50) {
            // Starting from -1 makes index 0 count as a change. A new index is counted only once
            // the player is playing, so the checks on video, sound and subtitles do not run during
            // a fade-in; "ending" has to count two.
            if (player.GetIndex() != lastIndex && player.IsPlaying()) {
                lastIndex = player.GetIndex();
                ++started;
                EXPECT_NE(player.GetVideo(), nullptr) << "it opens";
                EXPECT_NE(player.GetSoundHandle(), 0) << "its sound plays";
                EXPECT_GT(player.GetSubtitles().GetObjectCount(), 0u) << "its subtitles are loaded";
            }
            env.Step(50);
            window->Update();
            env.BeginFrame();
            window->Draw(env.Renderer());
        }
        EXPECT_EQ(started, c.videos);
        EXPECT_EQ(player.GetState(), State::kFinished);
        EXPECT_TRUE(player.IsDone());
        for (const auto& box : env.MessageBoxes()) ADD_FAILURE() << box.caption << " / " << box.text;
    }
}

} // namespace
