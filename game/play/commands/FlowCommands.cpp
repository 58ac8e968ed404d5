#include "game/play/commands/FlowCommands.h"

#include "core/log/Log.h"
#include "game/play/commands/CommandSupport.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include <string>

namespace game {

using namespace commands;

namespace {

enum TutorialMode : int { kTutorialNotAsked = 0, kTutorialOn = 1, kTutorialOff = 2 };

void SetTutorialMode(int mode)
{
    if (CProfileManager* store = CProfileManager::Instance()) store->SetTutorialMode(mode);
}

int TutorialModeNow()
{
    const CProfileManager* store = CProfileManager::Instance();
    return store ? store->GetTutorialMode() : kTutorialOff;
}

// The skip button may skip the named scene's minigame unless the object under
// the pointer was used up by "carry". Decided for every puzzle opened: with
// the pointer already off the object, an earlier puzzle's "no" would stay.
void EnableSkipFor(CGameWindow& window, const std::string& sceneName)
{
    ka::CSceneView* top = window.GetViewManager().GetTopView();
    const ka::CScene* topScene = top ? top->GetScene() : nullptr;
    ka::CSceneObject* under = nullptr;
    if (topScene) topScene->GetCursorTarget(under);
    if (!window.GetMinigameManager().HasMinigameInScene(sceneName.c_str())) return;
    const bool usedUp = under && under->HasFlag(kObjectUsedUp);
    window.GetHud().GetSkipButton().SetEnabledForMinigame(!usedUp, sceneName.c_str());
}

// An exit whose "open_scene" names the back neighbour does nothing when
// clicked (that way is the back strip's), so its author hears of it once.
void ReportBackExit(CGameWindow& window, const ka::CScene* scene, const std::string& target)
{
    ka::CSceneObject* under = nullptr;
    if (scene) scene->GetCursorTarget(under);
    std::string exit = scene ? scene->GetName().CStr() : "";
    exit += '/';
    exit += under ? under->GetName().CStr() : "?";
    if (!window.FirstReportOfBackExit(exit)) return;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                     "quest.xml: the exit \"%s\" opens \"%s\", the main scene's \"back\" neighbour in "
                                     "properties/arrows.xml; that way is the back strip's, so the click does nothing",
                                     exit.c_str(), target.c_str());
}

} // namespace

COpenSceneCommand::COpenSceneCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CCommandBase(scene, owner)
{
    CGameWindow* window = WindowOf(*this);
    if (!window) {
        Finish();
        return;
    }
    const std::string name = NamedText(node, "scene", 2);
    const bool instantly = NamedText(node, "instantly", 2) == "true";
    CHud& hud = window->GetHud();
    if (hud.GetHand().GetHeldObject() && hud.GetAura() != 0) {
        Finish();
        return;
    }
    EnableSkipFor(*window, name);

    CViewManager& views = window->GetViewManager();
    m_Target = views.FindScene(name.c_str());
    const bool opens = instantly || !m_Target || name != window->GetBackScene();
    if (opens)
        views.OpenSceneByName(name.c_str());
    else
        ReportBackExit(*window, GetScene(), name);
    m_Waiting = opens && m_Target && !m_Target->HasFlag(CViewManager::kCloseupSceneFlag) &&
                !window->GetCutscenePlayer().IsBusy();
    if (!m_Waiting) Finish();
}

void COpenSceneCommand::Update()
{
    CViewManager& views = WindowOf(*this)->GetViewManager();
    const CViewSwitcher* switcher = CViewSwitcher::GetCurrent();
    // Switched; or no switch is on its way (the scene showed at once, or a
    // running switch made the view manager ignore the open): nothing to wait for.
    if ((switcher && switcher->IsSwitched()) || (!switcher && !views.GetPendingScene())) Finish();
}

CCloseMinisceneCommand::CCloseMinisceneCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || node.GetParameterCount() != 1) return;
    window->GetViewManager().CloseSceneByName(Text(node, 0).c_str());
}

CCompleteLevelCommand::CCompleteLevelCommand(const CommandNode&, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    if (CGameWindow* window = WindowOf(*this)) window->RequestLevelComplete();
}

CEndGameCommand::CEndGameCommand(const CommandNode&, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    if (CGameWindow* window = WindowOf(*this)) window->RequestEndOfGame();
}

CCutSceneCommand::CCutSceneCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    CGameWindow* window = WindowOf(*this);
    if (!window) {
        Finish();
        return;
    }
    window->PlayCutscene(Text(node, 0).c_str());
}

void CCutSceneCommand::Update()
{
    if (WindowOf(*this)->GetCutscenePlayer().IsDone()) Finish();
}

CBlockCommand::CBlockCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CCommandBase(scene, owner), m_Duration(Number(node, 0))
{
    CGameWindow* window = WindowOf(*this);
    if (!window) {
        Finish();
        return;
    }
    window->GetViewManager().SetInputBlocked(true);
}

CBlockCommand::~CBlockCommand()
{
    if (!IsFinished()) WindowOf(*this)->GetViewManager().SetInputBlocked(false);
}

void CBlockCommand::Update()
{
    m_Elapsed += WaitStep();
    // Widened: elapsed may pass any 32-bit duration without wrapping.
    if (static_cast<std::int64_t>(m_Elapsed) <= m_Duration) return;
    WindowOf(*this)->GetViewManager().SetInputBlocked(false);
    Finish();
}

CUpdateMinigameCommand::CUpdateMinigameCommand(const CommandNode&, ka::CScene* scene, void* owner)
    : CCommandBase(scene, owner)
{
    if (!WindowOf(*this)) Finish();
}

void CUpdateMinigameCommand::Update()
{
    m_Elapsed += static_cast<float>(WaitStep()) / 1000.0f;
    if (m_Elapsed <= kDelaySeconds) return;
    WindowOf(*this)->GetMinigameManager().Activate();
    Finish();
}

CTutorCommand::CTutorCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window) return;
    window->GetTutorManager().StartTutor(Text(node, 0).c_str());
    // The level's save request is the window's SaveState: the image is rebuilt once.
    if (ka::CQuestLevel* level = window->GetLevel()) level->RequestSave();
}

CAskTutorCommand::CAskTutorCommand(const CommandNode&, ka::CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    CGameWindow* window = WindowOf(*this);
    // Without a profile there is nobody to ask, and no answer to keep: a
    // question no answer can end would hold the chain for good.
    if (!window || !CProfileManager::Instance() || !CProfileManager::Instance()->GetCurrentProfile()) {
        Finish();
        return;
    }
    if (CurrentDifficulty() == kDifficultyHard) {
        SetTutorialMode(kTutorialOff);
        Finish();
        return;
    }
    // A player is asked once: the answer stays in the profile, and a new
    // game's opening question must not stop a player who gave it already.
    if (TutorialModeNow() != kTutorialNotAsked) {
        Finish();
        return;
    }
    // The answers reach the profile, not this command: the chain may be gone
    // (a level change) before the player answers.
    auto dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
    dialog->SetMessage(kMessageText).SetTitle(kTitleText);
    dialog->SetOnAccept([](CGenericDialog&, void*) { SetTutorialMode(kTutorialOn); });
    dialog->SetOnDecline([](CGenericDialog&, void*) { SetTutorialMode(kTutorialOff); });
    window->ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
}

void CAskTutorCommand::Update()
{
    if (TutorialModeNow() != kTutorialNotAsked) Finish();
}

} // namespace game
