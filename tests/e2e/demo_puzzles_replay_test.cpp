// The real vxgame on the demo, headless, seeded and on the fixed 16 ms frame
// step, with a prepared profile (normal difficulty, tutorials off) in a user
// folder of its own: a recording presses "Play" in the engine's controls,
// goes from the hall to the puzzle hall and solves its three close-ups (the
// lock by the note's code, the bricks by their four drags, the board by its
// three pairs), closing the first two after their finish effects. The game
// saved at the quit is then resumed in this process on the same data: the
// three puzzles' blocks are done and the lock shows its code.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/text/StringTable.h"
#include "frame/InputReplay.h"
#include "game/app/Version.h"
#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/window/GameWindow.h"
#include "platform/Process.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/e2e/GameRun.h"
#include "tests/game/minigames/bardachek_shown.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::core::InputRecord;
using vx::core::InputRecordType;
using vx::platform::CChildProcess;
using vx::test::GameHome;

struct Point {
    int x, y;
};

// The controls' "Play", the hall's door to the puzzle hall and
// the puzzle hall's three doors, as the demo places them.
constexpr Point kPlay{260 + 752 + 150, 190 + 680 + 28};
constexpr Point kPuzzleHallDoor{1830, 575};
constexpr Point kLockDoor{400, 480}, kBricksDoor{960, 480}, kPapersDoor{1520, 480};
// Beside a close-up's frame: the click that closes it.
constexpr Point kBesideCloseup{100, 500};
constexpr const char* kUid = "puzzles1";

// A close-up of 1200 by 900 at scale 1, as the close-up view lays it out.
Point InCloseup(int x, int y)
{
    using game::CMinisceneView;
    return {x + (CMinisceneView::kDesignWidth - 1200) / 2,
            y + (CMinisceneView::kDesignHeight - CMinisceneView::kBottomBand - 900) / 2 + CMinisceneView::kTopOffset};
}

class Recording {
public:
    void At(std::int32_t time) { m_Time = time; }
    void Click(Point p)
    {
        Add(InputRecordType::MouseMove, p, 40);
        Add(InputRecordType::MouseDown, p, 40);
        Add(InputRecordType::MouseUp, p, 120);
    }
    void Drag(Point from, Point to)
    {
        Add(InputRecordType::MouseMove, from, 80);
        Add(InputRecordType::MouseDown, from, 80);
        Add(InputRecordType::MouseMove, to, 80);
        Add(InputRecordType::MouseUp, to, 200);
    }
    std::int32_t Time() const { return m_Time; }
    std::string Bytes() const
    {
        const std::vector<unsigned char> bytes = vx::core::EncodeInputRecords(m_Records);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Add(InputRecordType type, Point p, std::int32_t then)
    {
        InputRecord r;
        r.time = m_Time;
        r.typeAndModifiers = static_cast<std::uint8_t>(type);
        r.data = static_cast<std::uint16_t>(p.x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16);
        m_Records.push_back(r);
        m_Time += then;
    }

    std::vector<InputRecord> m_Records;
    std::int32_t m_Time = 0;
};

// The whole play, in root-group milliseconds (16 per frame on the fixed step).
Recording SolveThePuzzleHall()
{
    Recording r;
    r.At(500);
    r.Click(kPlay);
    r.At(3000);
    r.Click(kPuzzleHallDoor);
    // The switch to the puzzle hall zooms and dips to black first.
    r.At(7000);
    r.Click(kLockDoor);
    // Each wheel turned up from 9 to its digit of the note.
    r.At(9000);
    int code = game::CBardachekMinigame::kTargetCode;
    for (int wheel = 4; wheel >= 1; --wheel, code /= 10)
        for (int i = 0; i < (code % 10 + 1) % 10; ++i) r.Click(InCloseup(100 + 200 * wheel, 330));
    // The finish effect shows for 4 s, then the block completes.
    r.At(r.Time() + 5500);
    r.Click(kBesideCloseup);

    r.At(r.Time() + 1500);
    r.Click(kBricksDoor);
    r.At(r.Time() + 2000);
    r.Drag(InCloseup(450, 450), InCloseup(450, 200));
    r.Drag(InCloseup(200, 450), InCloseup(700, 450));
    r.Drag(InCloseup(1025, 450), InCloseup(1225, 450));
    r.Drag(InCloseup(1000, 250), InCloseup(1000, 650));
    r.At(r.Time() + 5500);
    r.Click(kBesideCloseup);

    r.At(r.Time() + 1500);
    r.Click(kPapersDoor);
    r.At(r.Time() + 2000);
    for (Point p :
         {Point{250, 250}, Point{600, 650}, Point{600, 250}, Point{950, 650}, Point{950, 250}, Point{250, 650}})
        r.Click(InCloseup(p.x, p.y));
    return r;
}

// The puzzle close-up's minigame block in a running level.
const ka::scripts::CMinigameBlock* PuzzleBlock(ka::CQuestLevel& level, const char* scene)
{
    const ka::CScene* closeup = level.FindScene(scene);
    const auto* scripts = closeup ? dynamic_cast<const ka::CSceneScripts*>(closeup->GetScripts()) : nullptr;
    if (!scripts || scripts->GetBlockCount(ka::BlockKind::Minigame) != 1) return nullptr;
    return &static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0));
}

TEST(DemoPuzzlesReplay, TheRecordingSolvesTheThreeCloseupsAndTheSaveHasThemDone)
{
    GameHome home;
    home.WriteSettings(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                                   "current_profile_uid=\"") +
                       kUid + "\" />\n");
    home.dir.WriteFile(std::string("data/Vellmora Demo/Lanterns of Vellmora/saves/") + kUid + ".prf",
                       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"Solver\" uid=\"") +
                           kUid +
                           "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"1\" "
                           "flags=\"0\" tutorial=\"2\" />\n");
    const Recording recording = SolveThePuzzleHall();
    home.dir.WriteFile("replay", recording.Bytes());

    CChildProcess run;
    ASSERT_TRUE(run.Start({vx::test::kGame, game::kDemoControlsOption, game::kSeedOption, "1", game::kFixedStepOption,
                           "--replay", home.dir.Utf8("replay")},
                          home.Environment(vx::test::Headless())));
    ASSERT_TRUE(home.WaitForLog("game window: level \"demo_level\" at scene \"hall\"", 60000)) << home.Log();
    // The fixed step does not wait for the clock: the play's game time
    // passes as fast as the frames are made. Each puzzle says when it is
    // solved; a quit during the last one's finish effect completes its block
    // before the save.
    const bool played = home.WaitForLog("[game][1]: doska: solved", 300000);
    if (played) std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(run.Terminate());
    int code = -1;
    ASSERT_TRUE(run.Wait(60000, &code));
    EXPECT_EQ(code, 0);
    const std::string log = home.Log();
    ASSERT_TRUE(played) << log;
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    const std::size_t lock = log.find("[game][1]: bardachek: solved");
    const std::size_t bricks = log.find("[game][1]: blocks: solved");
    EXPECT_NE(lock, std::string::npos) << log;
    EXPECT_NE(bricks, std::string::npos) << log;
    EXPECT_LT(lock, bricks);
    const std::string saves = home.UserFolder() + "/saves/";
    ASSERT_TRUE(std::filesystem::exists(saves + kUid + ".save")) << log;

    // The saved game, resumed on the same data.
    vx::test::EngineEnvironment env;
    env.StartAudio("");
    game::demotest::LoadDemoData();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    vx::core::CStringTable::Instance().Load();
    game::RegisterGameMinigames();
    std::u16string saveFolder = std::filesystem::path(saves).u16string();
    saveFolder.pop_back();
    game::CProfileManager::Create(saveFolder);
    game::CProfileManager::Instance()->Load();
    {
        boost::intrusive_ptr<game::CGameWindow> window(new game::CGameWindow);
        ASSERT_TRUE(window->Init(nullptr));
        ka::CQuestLevel* level = window->GetLevel();
        ASSERT_NE(level, nullptr);
        for (const char* closeup : {"23_Bardachek", "bricks", "papers"}) {
            SCOPED_TRACE(closeup);
            const ka::scripts::CMinigameBlock* block = PuzzleBlock(*level, closeup);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(block->IsCompleted());
        }
        // The open lock shows its code again, though its puzzle saves no digits.
        const ka::CScene* lock = level->FindScene("23_Bardachek");
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(game::bardachektest::ShownCode(*lock), game::CBardachekMinigame::kTargetCode);
    }
    game::CMusicPlayer::Destroy();
    game::CProfileManager::Shutdown();
    vx::misc::anim::CClipTable::Instance().Release();
    vx::misc::anim::CParticleTable::Instance().Release();
}

} // namespace
