#pragma once
// A saved game that vxgame wrote, resumed in a game window of the test's own
// process on the same demo data, so a test can look at the level it holds.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "tests/e2e/GameRun.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vx::test {

// Loads the current profile's saved game of the home into a new game window
// and hands its level to look (null when the game did not resume); every
// service it started is shut down afterwards.
inline void WithResumedDemoLevel(const GameHome& home, const std::function<void(ka::CQuestLevel*)>& look)
{
    EngineEnvironment env;
    env.StartAudio("");
    ::game::demotest::LoadDemoData();
    ::game::RegisterGameMinigames();
    std::u16string saves = std::filesystem::path(home.SavesFolder()).u16string();
    saves.pop_back(); // the trailing "/"
    ::game::CProfileManager::Create(saves);
    ::game::CProfileManager::Instance()->Load();
    {
        boost::intrusive_ptr<::game::CGameWindow> window(new ::game::CGameWindow);
        look(window->Init(nullptr) ? window->GetLevel() : nullptr);
    }
    ::game::CMusicPlayer::Destroy();
    ::game::CProfileManager::Shutdown();
    misc::anim::CClipTable::Instance().Release();
    misc::anim::CParticleTable::Instance().Release();
}

} // namespace vx::test
