/*
 * Keeps the scene views of the running game and routes opening, closing, input and drawing to
 * them. The first m_CloseupCount slots of m_Closeups are in use, the last of them on top. Opening
 * or closing adds an effect to m_Effects; Update steps the effects, and a closing fader calls back
 * into CloseCloseups when it ends. A new main scene waits in m_PendingScene until Update makes a
 * switcher for it, unless the main view is empty.
 */
#include "game/play/views/ViewManager.h"

#include "core/diag/MessageBox.h"
#include "core/misc/Random.h"
#include "core/text/Format.h"
#include "game/play/FrameTime.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

// The view manager whose scenes the refused-item callback comments on: the
// one that last prepared a scene.
CViewManager* g_Commenting = nullptr;

// The callback receives only the item, so the view manager has to come from g_Commenting.
void OnWrongItem(const vx::misc::CHashedString&)
{
    if (g_Commenting) g_Commenting->OnRefusedItem();
}

// The texts come from scripts and data: they are arguments, never the format.
void ShowError(const char* format, const char* name)
{
    vx::diag::ShowMessageBox("Error", vx::core::Format(format, name ? name : "").c_str());
}

constexpr const char* kSceneNotFound = "Scene not found: '%s'.";
constexpr const char* kCantCloseMain = "Can't close main scene: '%s'.";
constexpr const char* kEventsSuffix = "_events";

vx::misc::IntVector ToScene(const ka::CSceneView& view, const vx::misc::IntVector& point)
{
    return vx::misc::IntVector(view.ViewToScene(vx::misc::FloatVector(point)));
}

// The music's lines follow the main scene: its name, and its name + "_events".
void PointMusicAt(CMusicPlayer& music, const ka::CScene* scene)
{
    // A scene named "Hall" plays the lines "Hall" and "Hall_events".
    const std::string name = scene ? scene->GetName().CStr() : "";
    music.SetBack(name.c_str());
    music.SetEvents((name + kEventsSuffix).c_str());
    music.SetStopped(false);
    music.RestartMusic();
}

} // namespace

CViewManager::CViewManager()
{
    // The views are made once and reused. Each slot stays filled, so the code below dereferences
    // slots without a test.
    for (auto& slot : m_Closeups) slot = std::make_unique<CMinisceneView>();
    m_MainView.SetSize(kDesignWidth, kDesignHeight);
    m_Sparkles.Init();
}

// m_Effects is declared before the views and would be destroyed after them, hence the explicit
// clear.
CViewManager::~CViewManager()
{
    // The effects reach back into the views.
    m_Effects.clear();
    // If another view manager has installed itself since, the callback is its own and stays.
    if (g_Commenting == this) {
        g_Commenting = nullptr;
        ka::SetWrongItemCallback(nullptr);
    }
}

void CViewManager::SetLevel(ka::CQuestLevel* level, CGameWindow* window)
{
    // Nothing of the old level stays; its scenes are not closed, as the
    // level is about to go with its scripts.
    m_Effects.clear();
    for (int i = 0; i < m_CloseupCount; ++i) m_Closeups[static_cast<std::size_t>(i)]->SetScenePointer(nullptr);
    m_CloseupCount = 0;
    m_PendingScene = nullptr;
    m_MainView.SetScenePointer(nullptr);
    m_Sparkles.Stop();
    m_Sparkles.SetScene(nullptr);
    m_RefusedComment = false;
    // The diary lets go of the old level's "Diary" with the other views.
    CGameWindow* owner = window ? window : m_Window;
    // The owner is chosen before m_Window is overwritten, so a call with a null window still makes
    // the old window drop its diary scene.
    m_Level = level;
    m_Window = window;
    if (owner) owner->SetDiaryScene(m_Level ? m_Level->FindScene("Diary") : nullptr);
}

ka::CScene* CViewManager::FindScene(const char* name) const
{
    return m_Level && name ? m_Level->FindScene(name) : nullptr;
}

void CViewManager::InstallRefusedItemComment()
{
    g_Commenting = this;
    ka::SetWrongItemCallback(&OnWrongItem);
}

void CViewManager::Prepare(ka::CScene& scene)
{
    InstallRefusedItemComment();
    PrepareSceneObjects(scene, CurrentDifficulty());
}

void CViewManager::OnRefusedItem()
{
    // OnClick reads and clears this mark after the scene has handled the press. It is set even
    // when there is no window to show the text.
    m_RefusedComment = true;
    const std::int32_t text = DrawRefusalComment(vx::core::CRandom::Instance());
    if (m_Window) m_Window->ShowBubbleText(text);
}

bool CViewManager::HasViewSwitcher() const { return CViewSwitcher::GetCurrent() != nullptr; }

bool CViewManager::HasViewFader(const ka::CScene* scene, bool closingOnly) const
{
    for (const auto& effect : m_Effects) {
        const auto* fader = dynamic_cast<const CViewFader*>(effect.get());
        // A finished fader stays in m_Effects until a later walk erases it, so it is skipped here
        // and no longer blocks clicks or opening.
        if (!fader || fader->IsFinished() || (closingOnly && fader->IsOpening())) continue;
        if (!scene || fader->GetScene() == scene) return true;
    }
    return false;
}

void CViewManager::OpenScene(ka::CScene* scene)
{
    // Running sparkles go out even when the request is then ignored.
    m_Sparkles.Stop();
    if (!scene || HasViewSwitcher()) return;
    if (scene->HasFlag(kCloseupSceneFlag)) {
        if (HasViewFader(scene) || m_CloseupCount >= kMaxCloseups) return;
        CMinisceneView& view = *m_Closeups[static_cast<std::size_t>(m_CloseupCount)];
        // The scene goes into the view before the fader is made, because the fader copies the
        // scene and the rectangle from it.
        view.SetScene(scene);
        Prepare(*scene);
        m_Effects.push_back(std::make_unique<CViewFader>(view, *this, true));
        // Raised before the window is told, so that it finds the new close-up on top.
        ++m_CloseupCount;
        if (m_Window) m_Window->OnViewChanged();
        return;
    }
    // A second request before the next update replaces the first: only the last pending scene is
    // switched to.
    if (!m_MainView.GetScene())
        SwitchMainScene(scene);
    else
        m_PendingScene = scene;
}

bool CViewManager::OpenSceneByName(const char* name)
{
    ka::CScene* scene = FindScene(name);
    if (!scene) {
        ShowError(kSceneNotFound, name);
        return false;
    }
    OpenScene(scene);
    return true;
}

void CViewManager::SwitchMainScene(ka::CScene* scene)
{
    // With a switcher alive the new scene is shown but not yet opened; without one, as for a
    // level's first scene, the view takes it directly.
    if (HasViewSwitcher())
        m_MainView.CloseScene(scene);
    else
        m_MainView.SetScene(scene);
    if (m_Window) m_Window->OnViewChanged();
    if (ka::CScene* shown = m_MainView.GetScene()) Prepare(*shown);
    m_Sparkles.SetScene(m_MainView.GetScene());
    CMusicPlayer* music = CMusicPlayer::Instance();
    // Stopped music is left as it is; ResumeSceneMusic later points it at whatever main scene is
    // shown by then.
    if (music && !music->IsStopped()) PointMusicAt(*music, scene);
}

void CViewManager::CloseCloseup(ka::CScene* scene)
{
    if (!scene) return;
    if (!scene->HasFlag(kCloseupSceneFlag)) {
        ShowError(kCantCloseMain, scene->GetName().CStr());
        return;
    }
    // One closing fader per close-up: a second would remove it twice.
    if (HasViewFader(scene, true)) return;
    for (int i = 0; i < m_CloseupCount; ++i) {
        CMinisceneView& view = *m_Closeups[static_cast<std::size_t>(i)];
        if (view.GetScene() != scene) continue;
        // The close-up keeps its slot while it fades; the fader has it removed at the end.
        m_Effects.push_back(std::make_unique<CViewFader>(view, *this, false));
        return;
    }
}

bool CViewManager::CloseSceneByName(const char* name)
{
    ka::CScene* scene = FindScene(name);
    if (!scene) {
        ShowError(kSceneNotFound, name);
        return false;
    }
    CloseCloseup(scene);
    return true;
}

// The slot must be below the count. With views A B C D and slot 1, the rotation gives A C D B and
// the count drops to 3, so B is the next one to be reused.
void CViewManager::RemoveCloseup(int slot)
{
    auto first = m_Closeups.begin() + slot;
    // The window is told while the view still holds the scene.
    if (ka::CScene* scene = (*first)->GetScene(); scene && m_Window) m_Window->LeaveHandScene(*scene);
    (*first)->SetScene(nullptr);
    // The freed view goes to the end; the ones above move down.
    std::rotate(first, first + 1, m_Closeups.begin() + m_CloseupCount);
    --m_CloseupCount;
}

void CViewManager::CloseCloseups(ka::CScene* scene)
{
    if (scene) {
        // Walks downwards because a removal shifts the higher slots, which have been checked
        // already.
        for (int i = m_CloseupCount - 1; i >= 0; --i)
            if (m_Closeups[static_cast<std::size_t>(i)]->GetScene() == scene) RemoveCloseup(i);
    } else {
        while (m_CloseupCount > 0) RemoveCloseup(m_CloseupCount - 1);
    }
    if (m_Window) m_Window->OnViewChanged();
}

CMinisceneView* CViewManager::GetCloseup(int i) const
{
    return i >= 0 && i < m_CloseupCount ? m_Closeups[static_cast<std::size_t>(i)].get() : nullptr;
}

// A close-up that is fading out still counts as the top here, unlike in GetTopOpenView.
ka::CSceneView* CViewManager::GetTopView()
{
    if (m_CloseupCount > 0) return m_Closeups[static_cast<std::size_t>(m_CloseupCount - 1)].get();
    return &m_MainView;
}

ka::CSceneView* CViewManager::GetTopOpenView()
{
    for (int i = m_CloseupCount - 1; i >= 0; --i) {
        CMinisceneView* view = m_Closeups[static_cast<std::size_t>(i)].get();
        if (!HasViewFader(view->GetScene(), true)) return view;
    }
    return &m_MainView;
}

bool CViewManager::CanClick() const { return !m_InputBlocked && m_Level && !m_Level->IsBusy(); }

CMinisceneView* CViewManager::ClosableCloseup()
{
    // A fader on any close-up blocks closing, so a quick second press cannot close the one below
    // as well.
    if (!CanClick() || HasViewFader() || m_CloseupCount == 0) return nullptr;
    CMinisceneView* closeup = m_Closeups[static_cast<std::size_t>(m_CloseupCount - 1)].get();
    return closeup->GetScene() ? closeup : nullptr;
}

bool CViewManager::OnCloseClick(const vx::misc::IntVector& point)
{
    CMinisceneView* closeup = ClosableCloseup();
    // The view takes the point in window coordinates, without the conversion that scene clicks
    // need.
    if (!closeup || !closeup->OnClick(point.X, point.Y)) return false;
    CloseCloseup(closeup->GetScene());
    return true;
}

bool CViewManager::CloseTopCloseup()
{
    CMinisceneView* closeup = ClosableCloseup();
    if (closeup) CloseCloseup(closeup->GetScene());
    return closeup != nullptr;
}

bool CViewManager::OnClick(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    if (!CanClick() || HasViewFader()) return false;
    ka::CSceneView* top = GetTopView();
    ka::CScene* scene = top->GetScene();
    if (!scene) return false;
    const vx::misc::IntVector at = ToScene(*top, point);
    // Cheat markers come first, then the closing of the close-up, and the scene's own objects
    // last. Only a press that gets that far is stored as the last click point.
    if (scene->ClickCheatMarkers(at)) return true;
    if (OnCloseClick(point)) return true;
    m_LastClickPoint = point;
    const bool taken = scene->OnClick(at, heldItem);
    // The mark is cleared at once so that it spoils one click only. The refusal overrides whatever
    // the scene returned.
    if (m_RefusedComment) {
        m_RefusedComment = false;
        return false;
    }
    return taken;
}

bool CViewManager::OnHover(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    // Blocked input does not stop hovering, only clicks; a busy level stops both.
    if (!m_Level || m_Level->IsBusy()) return false;
    // The close-up's own parts are asked before the scene inside it.
    if (m_CloseupCount > 0 && m_Closeups[static_cast<std::size_t>(m_CloseupCount - 1)]->OnHover(point.X, point.Y))
        return true;
    ka::CSceneView* top = GetTopView();
    ka::CScene* scene = top->GetScene();
    return scene && scene->UpdateCursorTarget(ToScene(*top, point), heldItem);
}

void CViewManager::WalkEffects(float seconds)
{
    // By index: an effect's update may add effects (and a reallocation moves
    // only the owners, not the effects).
    for (std::size_t i = 0; i < m_Effects.size(); ++i) {
        // An effect is erased on a walk after it finished, not inside its own Update. The walk
        // ends there because the erase shifts the rest, which are updated again next time.
        if (m_Effects[i]->IsFinished()) {
            m_Effects.erase(m_Effects.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        m_Effects[i]->Update(seconds);
    }
}

void CViewManager::Update()
{
    // A frame of 250 ms counts as 0.1 s, so a long stall does not skip an animation, and a
    // negative time counts as 0.
    const float seconds = std::clamp(static_cast<float>(GetFrameDeltaMs()) / 1000.0f, 0.0f, kMaxStep);
    if (m_PendingScene) {
        auto switcher = std::make_unique<CViewSwitcher>(m_PendingScene, *this);
        // Moving the owner into the list leaves the switcher where it is, so this reference stays
        // good.
        CViewSwitcher& started = *switcher;
        m_Effects.push_back(std::move(switcher));
        m_PendingScene = nullptr;
        // A cut-scene covers the change: no animation.
        if (m_Window && m_Window->IsCutsceneBusy()) {
            // Both halves of the switch run right here. Being marked finished, the switcher is
            // then erased by WalkEffects without an update.
            started.Finish();
            started.RunAfterSwitch();
            started.SetFinished(true);
        }
    }
    m_Sparkles.Update(seconds, CurrentDifficulty());
    WalkEffects(seconds);
    // Asked for after the effects have run, since they may have removed the top close-up. Only the
    // top view is updated; those beneath it stand still.
    GetTopView()->Update();
}

void CViewManager::Draw(vx::graphics::CRenderer& renderer)
{
    // During a switch the main view is drawn between the switcher's BeginDraw and EndDraw, and the
    // minigames in the scene are left out.
    bool mainDrawn = false;
    for (const auto& effect : m_Effects) {
        if (!dynamic_cast<CViewSwitcher*>(effect.get())) continue;
        effect->BeginDraw(renderer);
        m_MainView.Draw(renderer);
        effect->EndDraw(renderer);
        mainDrawn = true;
    }
    if (!mainDrawn) {
        m_MainView.Draw(renderer);
        if (m_Window) m_Window->DrawMinigamesInScene(renderer, m_MainView.GetScene());
    }
    m_Sparkles.Draw(renderer);
    for (int i = 0; i < m_CloseupCount; ++i) {
        CMinisceneView& view = *m_Closeups[static_cast<std::size_t>(i)];
        if (!view.GetScene()) continue;
        std::vector<CViewFader*> faders;
        // Only the top close-up is drawn through its faders; a lower one appears at full size
        // until it is removed.
        if (i == m_CloseupCount - 1) {
            for (const auto& effect : m_Effects) {
                auto* fader = dynamic_cast<CViewFader*>(effect.get());
                if (fader && fader->GetScene() == view.GetScene()) faders.push_back(fader);
            }
        }
        for (CViewFader* fader : faders) fader->BeginDraw(renderer);
        view.Draw(renderer);
        // Ended in reverse order, as each BeginDraw pushed its renderer state on top of the one
        // before.
        for (auto it = faders.rbegin(); it != faders.rend(); ++it) (*it)->EndDraw(renderer);
        if (!view.IsFrameless()) view.DrawFrame(renderer);
    }
    // Effects draw their own part last, over all the views.
    for (const auto& effect : m_Effects) effect->Draw(renderer);
}

void CViewManager::OnShow()
{
    m_MainView.SetSize(kDesignWidth, kDesignHeight);
    for (int i = 0; i < m_CloseupCount; ++i) m_Closeups[static_cast<std::size_t>(i)]->ResetScale();
}

void CViewManager::StopSceneMusic()
{
    CMusicPlayer* music = CMusicPlayer::Instance();
    if (music && !music->IsStopped()) music->SetStopped(true);
}

void CViewManager::ResumeSceneMusic()
{
    CMusicPlayer* music = CMusicPlayer::Instance();
    // Does nothing while music is playing, so the lines are not restarted needlessly.
    if (!music || !music->IsStopped()) return;
    music->SetMusic(music->GetMusicName().c_str());
    // The main scene may have changed during the silence, so the lines are named afresh; this also
    // clears the stopped state.
    PointMusicAt(*music, m_MainView.GetScene());
}

} // namespace game
