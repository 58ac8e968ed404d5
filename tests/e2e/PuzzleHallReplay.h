#pragma once
// What the replays of the puzzle hall share: recorded presses in a close-up's
// scene units, the way from "Play" to the puzzle hall and into and out of a
// close-up, and which close-ups' puzzles a saved game has done, read back by
// resuming it in a game window of the test's own process on the same data.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/GameWindow.h"
#include "game/play/MinisceneView.h"
#include "game/play/MusicPlayer.h"
#include "game/play/ProfileManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "tests/e2e/GameRun.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vx::test::puzzlehall {

struct Point {
    int x, y;
};

// The hall's door to the puzzle hall; beside a close-up's frame, the click
// that closes it.
inline constexpr Point kPuzzleHallDoor{1830, 575}, kBesideCloseup{100, 500};

// A point of a 1200 by 900 close-up in design units, as the close-up view
// lays it out at scale 1.
inline Point InCloseup(int x, int y)
{
    using game::CMinisceneView;
    return {x + (CMinisceneView::kDesignWidth - 1200) / 2,
            y + (CMinisceneView::kDesignHeight - CMinisceneView::kBottomBand - 900) / 2 + CMinisceneView::kTopOffset};
}

// A press in the close-up at that time.
inline void Press(Recording& r, std::int32_t at, Point scene)
{
    const Point d = InCloseup(scene.x, scene.y);
    r.Click(at, d.x, d.y);
}

// From "Play" (at 1.5 s) to the puzzle hall, whose zoom and dip to black are
// over at the time returned.
inline std::int32_t ToPuzzleHall(Recording& r)
{
    r.Click(4000, kPuzzleHallDoor.x, kPuzzleHallDoor.y);
    return 8000;
}

// Into the close-up behind the door, its fade-in over by the time returned.
inline std::int32_t Enter(Recording& r, std::int32_t at, Point door)
{
    r.Click(at, door.x, door.y);
    return at + 2000;
}

// The finish effect runs for 4 s and the block completes; the click beside
// the frame closes the close-up. The time after.
inline std::int32_t CloseAfterFinish(Recording& r, std::int32_t solvedBy)
{
    r.Click(solvedBy + 5000, kBesideCloseup.x, kBesideCloseup.y);
    return solvedBy + 6500;
}

// A new game of the player with that uid played from the engine's controls
// through `between` up to the quit at quitAt, which saves: the run ends by
// itself, no minigame name goes unregistered and the saved game is there.
inline void PlayToSave(const GameHome& home, const char* uid, std::int32_t quitAt,
                       const std::function<void(Recording&)>& between)
{
    ASSERT_TRUE(RunRecording(home, PlayThenQuit(quitAt, between), {::game::kDemoControlsOption}, 120000)) << home.Log();
    const std::string log = home.Log();
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    ASSERT_TRUE(std::filesystem::exists(home.SavesFolder() + uid + ".save")) << log;
}

// Whether the minigame block of each close-up is done in the player's saved
// game in that saves folder.
inline std::vector<bool> BlocksDone(const std::string& savesFolder, const std::vector<const char*>& closeups)
{
    EngineEnvironment env;
    env.StartAudio("");
    game::demotest::LoadDemoData();
    game::RegisterGameMinigames();
    std::u16string saves = std::filesystem::path(savesFolder).u16string();
    if (!saves.empty() && saves.back() == u'/') saves.pop_back();
    game::CProfileManager::Create(saves);
    game::CProfileManager::Instance()->Load();
    std::vector<bool> done;
    {
        boost::intrusive_ptr<game::CGameWindow> window(new game::CGameWindow);
        ka::CQuestLevel* level = window->Init(nullptr) ? window->GetLevel() : nullptr;
        for (const char* name : closeups) {
            const ka::CScene* scene = level ? level->FindScene(name) : nullptr;
            const auto* scripts = scene ? dynamic_cast<const ka::CSceneScripts*>(scene->GetScripts()) : nullptr;
            done.push_back(
                scripts && scripts->GetBlockCount(ka::BlockKind::Minigame) == 1 &&
                static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, 0))
                    .IsCompleted());
        }
    }
    game::CMusicPlayer::Destroy();
    game::CProfileManager::Shutdown();
    misc::anim::CClipTable::Instance().Release();
    misc::anim::CParticleTable::Instance().Release();
    return done;
}

} // namespace vx::test::puzzlehall
