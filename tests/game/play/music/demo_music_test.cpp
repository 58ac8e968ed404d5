// The demo's music: "properties/music.xml" names a background list after each
// main scene of the first level, every track is a declared sound, and on
// OpenAL Soft's wave backend the hall's 440 Hz gives way to the porch's
// 660 Hz once the switch's half-second fade has ended, and the hall's track
// repeats without a gap.
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "platform/Process.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"
#include "tests/game/play/music/music_fixture.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace game::test {
namespace {

bool LoadDemoSounds()
{
    vx::core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
    static vx::sound::CSoundDeclarationTable table; // the sound types point into it
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    if (!audio.IsAudioReady() || !table.Load()) return false;
    audio.LoadSoundTypes(table);
    return true;
}

TEST(DemoMusic, EveryListOfTheDemoNamesDeclaredSounds)
{
    ASSERT_TRUE(LoadDemoSounds());
    SetMusicTrackMaker(&FakeTrack::Make);
    CMusicPlayer::Create();
    const CMusicPlayer& music = *CMusicPlayer::Instance();
    for (const char* scene : {"hall", "porch"}) {
        SCOPED_TRACE(scene);
        ASSERT_NE(music.FindBackList(scene), nullptr);
        EXPECT_EQ(music.FindBackList(scene)->GetTrackCount(), 2u);
    }
    ASSERT_NE(music.FindEventsList("hall_events"), nullptr);
    ASSERT_NE(music.FindMusicList(CMusicPlayer::kDefaultMusic), nullptr);
    EXPECT_EQ(music.FindMusicList(CMusicPlayer::kDefaultMusic)->GetTrackCount(), 3u);
    EXPECT_NE(music.FindMusicList("gameplay_music_calm"), nullptr);
    std::set<std::string> ids;
    for (const FakeTrack* track : FakeTrack::Registry()) ids.insert(track->id);
    ids.insert("loop_wind");
    ids.insert("loop_drip");
    for (const std::string& id : ids)
        EXPECT_TRUE(vx::sound::CAudioManager::Instance().HasSoundType(vx::sound::SoundName(id.c_str()))) << id;
    CMusicPlayer::Destroy();
    SetMusicTrackMaker(nullptr);
}

// The real window on the demo's game.pack: entering the porch moves the line
// to the porch's list, and the saved game's music block names the game's music.
TEST(DemoMusic, ThePorchTakesOverFromTheHallAndTheSaveNamesTheGamesMusic)
{
    vx::test::EngineEnvironment env;
    env.StartAudio("");
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    // The demo's own sounds, so its tracks play.
    static vx::sound::CSoundDeclarationTable sounds; // the sound types point into it
    ASSERT_TRUE(sounds.Load());
    vx::sound::CAudioManager::Instance().LoadSoundTypes(sounds);
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    {
        const boost::intrusive_ptr<CGameWindow> window(new CGameWindow);
        ASSERT_TRUE(window->Init(nullptr));
        window->OnShow();
        // The application's frame: the window, then the music player.
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                env.Step(16);
                window->Update();
                CMusicPlayer::Instance()->Update(0.016f);
            }
        };
        frames(3);
        CMusicPlayer& music = *CMusicPlayer::Instance();
        EXPECT_EQ(music.GetBackName(), "hall");
        EXPECT_EQ(music.GetEventsName(), "hall_events");
        EXPECT_TRUE(music.GetLine()->IsPlaying()) << "the line runs from the level's start";
        ASSERT_NE(music.GetLine()->GetBackList(), nullptr);
        EXPECT_TRUE(music.GetLine()->GetBackList()->IsPlaying());
        ASSERT_NE(music.GetLine()->GetBackList()->GetCurrentTrack(), nullptr);
        EXPECT_TRUE(music.GetLine()->GetBackList()->GetCurrentTrack()->IsPlaying()) << "the hall sounds";
        ASSERT_TRUE(window->GetViewManager().OpenSceneByName("porch"));
        frames(90);
        EXPECT_EQ(music.GetBackName(), "porch");
        ASSERT_NE(music.GetLine()->GetBackList(), nullptr);
        EXPECT_TRUE(music.GetLine()->GetBackList()->IsPlaying()) << "the porch's list runs after the fade";
        EXPECT_EQ(music.GetEvents(), nullptr) << "the porch has no events: the hall's faded out";

        ka::CSaveWriter image;
        CSavedGame saves;
        ASSERT_TRUE(saves.Build(window->GetSavedParts(), image));
        // The blocks follow one another as they were written, each as long
        // as it wrote: the music's comes after the HUD's and the minigames',
        // so it is found by its name's record behind the level's block.
        ka::CSaveReader sizes(image.GetData() + CSavedGame::kSizesOffset, 20);
        const std::int32_t level = sizes.ReadInt32();
        const std::size_t after = static_cast<std::size_t>(CSavedGame::kHeaderSize + level);
        const ka::KeyString name(CMusicPlayer::kDefaultMusic);
        const auto* bytes = reinterpret_cast<const char*>(image.GetData());
        const std::string_view all(bytes, static_cast<std::size_t>(image.GetSize()));
        const std::size_t at = all.find(std::string_view(reinterpret_cast<const char*>(&name), sizeof name), after);
        ASSERT_NE(at, std::string_view::npos) << "the music block names the game's music";
        ka::CSaveReader block(image.GetData() + at, image.GetSize() - static_cast<std::int32_t>(at));
        EXPECT_STREQ(block.ReadName().CStr(), CMusicPlayer::kDefaultMusic);
        EXPECT_EQ(block.ReadInt32(), 0) << "no loop sounds";
    }
    CMusicPlayer::Destroy();
}

// Frames of about 20 ms of real time, as the wave backend renders.
void RunMusic(CMusicPlayer& music, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point last = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::time_point now = Clock::now();
        vx::core::CTimeSystem::Instance().Update();
        vx::sound::CAudioManager::Instance().Update();
        music.Update(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

// The demo's music in the hall, as a scene switch starts it.
CMusicPlayer& StartHall()
{
    CMusicPlayer::Create();
    CMusicPlayer& music = *CMusicPlayer::Instance();
    music.SetMusic(CMusicPlayer::kDefaultMusic);
    music.SetBack("hall");
    music.SetEvents("hall_events");
    music.SetStopped(false);
    music.RestartMusic();
    return music;
}

// Closes the device, so the wave file is complete.
void EndMusic()
{
    CMusicPlayer::Destroy();
    vx::sound::CAudioManager::Reset();
}

// Runs the named case again in a process of its own on OpenAL Soft's wave
// backend (which reads its configuration once per process), the child mode
// told by VX_MUSIC_WAVE_FILE; the wave file it wrote is read back.
vx::test::WaveData PlayInChild(const vx::test::TempDir& home, const std::string& wavePath, const char* testCase)
{
    const auto conf = home.WriteFile("alsoft.conf", vx::test::WaveBackendConfig(wavePath));
    vx::platform::CChildProcess child;
    EXPECT_TRUE(child.Start(
        {vx::platform::CurrentExecutablePath(), std::string("--gtest_filter=DemoMusic.") + testCase},
        {{"ALSOFT_CONF", conf.string()}, {"ALSOFT_DRIVERS", std::string("wave")}, {"VX_MUSIC_WAVE_FILE", wavePath}}));
    int code = -1;
    EXPECT_TRUE(child.Wait(120000, &code));
    EXPECT_EQ(code, 0);
    return vx::test::ReadWave(wavePath);
}

// Child mode: plays and writes the second of the switch beside the wave file.
void PlayHallThenPorch(const std::string& wavePath)
{
    ASSERT_TRUE(LoadDemoSounds());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point opened = Clock::now();
    CMusicPlayer& music = StartHall();
    RunMusic(music, 1.5);
    const double switched = std::chrono::duration<double>(Clock::now() - opened).count();
    music.SetBack("porch");
    music.SetEvents("porch_events");
    music.RestartMusic();
    RunMusic(music, 2.0);
    EndMusic();
    std::ofstream(wavePath + ".switch") << switched;
}

TEST(DemoMusic, TheHallsToneGivesWayToThePorchsAfterTheFade)
{
    if (const char* wavePath = std::getenv("VX_MUSIC_WAVE_FILE")) {
        PlayHallThenPorch(wavePath);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(std::string(VX_DEMO_DATA_DIR) + "/properties/music.xml"));
    vx::test::TempDir home;
    const std::string wavePath = home.Utf8("out.wav");
    const vx::test::WaveData wave = PlayInChild(home, wavePath, "TheHallsToneGivesWayToThePorchsAfterTheFade");
    double switched = 0.0;
    std::ifstream(wavePath + ".switch") >> switched;
    ASSERT_GT(switched, 1.0);
    ASSERT_EQ(wave.channels, 2);
    constexpr std::size_t kWindow = 2205; // 50 ms
    auto level = [&](double at, double hz) {
        return vx::test::ToneLevel(wave, static_cast<std::size_t>(at * 44100.0), kWindow, hz);
    };
    // Before the switch the hall alone, after the fade the porch alone. The
    // child's clock and the device's start differ a little: a margin is left.
    for (double at = 0.4; at < switched - 0.1; at += 0.1) {
        SCOPED_TRACE(at);
        EXPECT_GT(level(at, 440.0), 0.02);
        EXPECT_LT(level(at, 660.0), 0.005);
    }
    for (double at = switched + 0.75; at < switched + 1.8; at += 0.1) {
        SCOPED_TRACE(at);
        EXPECT_GT(level(at, 660.0), 0.02);
        EXPECT_LT(level(at, 440.0), 0.005);
    }
}

// The hall's background is one track of 4 s that the list plays over and
// over: across the track's end the sound goes on without a run of silence.
TEST(DemoMusic, TheHallsFourSecondTrackRepeatsWithoutAGap)
{
    if (std::getenv("VX_MUSIC_WAVE_FILE")) {
        ASSERT_TRUE(LoadDemoSounds());
        RunMusic(StartHall(), 5.0);
        EndMusic();
        return;
    }
    vx::test::TempDir home;
    const vx::test::WaveData wave =
        PlayInChild(home, home.Utf8("out.wav"), "TheHallsFourSecondTrackRepeatsWithoutAGap");
    ASSERT_EQ(wave.channels, 2);
    const std::size_t frames = wave.samples.size() / 2;
    std::size_t first = 0;
    while (first < frames && std::abs(wave.samples[2 * first]) < 1000) ++first;
    const std::size_t last = first + static_cast<std::size_t>(4.6 * 44100.0);
    ASSERT_LT(last, frames) << "the run reaches past the track's end";
    std::size_t zeros = 0, longest = 0;
    for (std::size_t frame = first; frame < last; ++frame) {
        zeros = wave.samples[2 * frame] == 0 && wave.samples[2 * frame + 1] == 0 ? zeros + 1 : 0;
        longest = std::max(longest, zeros);
    }
    // A sine is exactly 0 for a frame at most; a new start after the end
    // leaves a run of silence (ten frames and more, a frame of the game's
    // late: hundreds).
    EXPECT_LT(longest, 4u) << "frames of silence in a row";
}

} // namespace
} // namespace game::test
