/*
 * Runs the script commands for speech, the aura, diary pages and music, each wholly in its
 * constructor. They share one pattern: mark the command finished, fetch the game window or the
 * music player, and do nothing more when there is none. Speech, aura and diary work goes to the
 * window's HUD, sound work to the music player.
 */
#include "game/play/commands/TalkCommands.h"

#include "core/misc/Random.h"
#include "game/play/commands/CommandSupport.h"
#include "game/play/hud/Hud.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/window/GameWindow.h"
#include "scene/Scene.h"

#include <string>

namespace game {

using namespace commands;

CSayBubbleCommand::CSayBubbleCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    // Finished before anything else, so the early returns below still leave a finished command;
    // the inherited Update is empty and could not end it later.
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || node.GetParameterCount() != 3) return;
    window->GetHud().GetBubble().ShowTextAt(Number(node, 0), Number(node, 1), Number(node, 2));
}

CSayCommand::CSayCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || node.GetParameterCount() != 1) return;
    SayUnderAura(window->GetHud(), Number(node, 0));
}

CRndSayCommand::CRndSayCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window) return;
    // The remainder is the position of the parameter to say: 7 % 3 = 1 picks the second text.
    const std::int32_t pick = vx::core::CRandom::Instance().Next() % 3;
    SayUnderAura(window->GetHud(), Number(node, static_cast<std::size_t>(pick)));
}

CAuraCommand::CAuraCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    if (CGameWindow* window = WindowOf(*this)) window->GetHud().SetAura(Number(node, 0));
}

CAddPageCommand::CAddPageCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    if (CGameWindow* window = WindowOf(*this)) window->GetHud().AddDiaryPage(Number(node, 0), Number(node, 1) > 0);
}

CSetLoopSoundCommand::CSetLoopSoundCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    CMusicPlayer* music = CMusicPlayer::Instance();
    if (!music) return;
    // The script's third parameter goes first here; any number above 0 adds the sound.
    music->SetLoopSound(Number(node, 2) > 0, Text(node, 0).c_str(), Text(node, 1).c_str(), true, false);
}

CSetMusicCommand::CSetMusicCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    const std::string name = Text(node, 0);
    // Comes before the music player is fetched, so on hard the aura is hidden even when there is
    // no player. A scene without that object is left as it is.
    if (scene && name == kCakeMusic && CurrentDifficulty() == kDifficultyHard)
        if (ka::CSceneObject* aura = scene->FindObject(kCakeAura)) aura->AddFlags(ka::kObjectHidden);
    CMusicPlayer* music = CMusicPlayer::Instance();
    if (!music) return;
    music->SetMusic(name.c_str());
    music->RestartMusic();
}

} // namespace game
