#include "game/play/window/GameWindow.h"

#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/log/Log.h"
#include "frame/Application.h"
#include "game/play/FrameTime.h"
#include "game/play/GuiDeclaration.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/dialogs/GenericDialog.h"
#include "game/play/dialogs/WindowFader.h"
#include "game/play/hud/GameCursorController.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/story/TutorManager.h"
#include "game/play/views/Geometry.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/DebugKeys.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/MinigameBase.h"
#include "sound/AudioManager.h"

#include <cmath>

namespace game {

namespace {

constexpr const char* kChannel = "game";
constexpr std::int32_t kUnusableSaveMessage = 395;
constexpr std::int32_t kUnusableSaveTitle = 394;
constexpr std::int32_t kUnmovableSaveMessage = 399;
constexpr std::size_t kSavePathSize = 512;
// The back button's arrow is drawn with its corner this far up and left.
constexpr vx::misc::FloatVector kBackArrowOffset{32.0f, 32.0f};

CGameWindow* g_Instance = nullptr;
MainMenuMaker g_MainMenuMaker;

void Warn(const char* format, const char* value)
{
    vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, format, value);
}
void Warn(const char* text) { Warn("%s", text); }

// The "sound" group silent for the lifetime of the object: building or
// loading a level must not let its objects' sounds through.
class MutedSoundGroup {
public:
    MutedSoundGroup() : m_Volume(static_cast<int>(std::lround(Audio().GetGroupVolume(CGameWindow::kSoundGroup))))
    {
        Audio().SetGroupVolume(CGameWindow::kSoundGroup, 0.0f);
    }
    ~MutedSoundGroup() { Audio().SetGroupVolume(CGameWindow::kSoundGroup, static_cast<float>(m_Volume)); }
    MutedSoundGroup(const MutedSoundGroup&) = delete;
    MutedSoundGroup& operator=(const MutedSoundGroup&) = delete;

private:
    static vx::sound::CAudioManager& Audio() { return vx::sound::CAudioManager::Instance(); }
    int m_Volume;
};

template <class T>
std::unique_ptr<T> OrStandard(std::unique_ptr<T> part)
{
    return part ? std::move(part) : std::make_unique<T>();
}

bool IsExitCursor(int kind) { return kind == kCursorExitDown || kind == kCursorExitUp; }

} // namespace

void SetMainMenuMaker(MainMenuMaker maker) { g_MainMenuMaker = std::move(maker); }

CGameWindow::Parts::Parts() = default;
CGameWindow::Parts::Parts(Parts&&) noexcept = default;
CGameWindow::Parts& CGameWindow::Parts::operator=(Parts&&) noexcept = default;
CGameWindow::Parts::~Parts() = default;

CGameWindow::CGameWindow() : CGameWindow(Parts()) {}

CGameWindow::CGameWindow(Parts parts)
    : CBaseWindow(kWindowId),
      m_Cutscenes(OrStandard(std::move(parts.Cutscenes))),
      m_ScreenFade(this),
      m_Views(OrStandard(std::move(parts.Views))),
      m_Minigames(OrStandard(std::move(parts.Minigames))),
      m_Cursors(OrStandard(std::move(parts.Cursors))),
      m_Tutor(OrStandard(std::move(parts.Tutor))),
      m_Hud(OrStandard(std::move(parts.Hud))),
      m_SavedGame(OrStandard(std::move(parts.SavedGame)))
{
    g_Instance = this;
    LoadDeclaration();
    if (!m_ArrowsDoc.LoadXml(kArrowsFile))
        Warn("game window: %s is missing or malformed: every exit gets the top arrow", kArrowsFile);
    Layout();
    m_Cursors->SetMinigameManager(m_Minigames.get());
    m_Hud->Init(*m_Views);
    LoadArrowPictures();
}

CGameWindow::~CGameWindow()
{
    DeleteLevel();
    CMusicPlayer::Destroy();
    if (g_Instance == this) g_Instance = nullptr;
}

CGameWindow* CGameWindow::Instance() { return g_Instance; }

void CGameWindow::LoadDeclaration()
{
    if (!LoadWindowDeclaration(*this, kWindowId))
        Warn("game window: no window \"%s\" in the GUI declarations: it is built empty", kWindowId);
}

void CGameWindow::LoadArrowPictures()
{
    struct Picture {
        vx::graphics::CImage* image;
        const char* name;
    };
    const Picture pictures[] = {{&m_ArrowTop, "gui_top"},
                                {&m_ArrowBottom, "gui_bottom"},
                                {&m_ArrowLeft, "gui_left"},
                                {&m_ArrowRight, "gui_right"}};
    std::string missing;
    for (const Picture& p : pictures) {
        vx::graphics::CTexture* texture = vx::graphics::CTextureManager::Instance().GetTexture(p.name);
        p.image->SetTexture(texture);
        if (!texture) missing += std::string(missing.empty() ? "" : ", ") + p.name;
    }
    if (!missing.empty()) Warn("game window: no edge-arrow picture %s: those arrows are not drawn", missing.c_str());
}

// ---- The game ----

bool CGameWindow::Init(vx::gui::CBaseWindow* parent)
{
    CMusicPlayer::Create();
    bool unusable = false;
    if (LoadSaveFile(unusable)) {
        CMusicPlayer::Instance()->RestartMusic();
        return true;
    }
    if (!unusable) {
        CMusicPlayer::Instance()->RestartMusic();
        if (StartFirstLevel()) return true;
        vx::diag::ShowMessageBox("Error", "Cannot start the game.");
        CMusicPlayer::Destroy();
        return false;
    }
    // The file is kept aside as ".bad" (left in place, it would block every
    // later Play) and the player is told over the menu; the next Play starts
    // from the beginning.
    boost::intrusive_ptr<CGenericDialog> dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kOk);
    dialog->SetTitle(kUnusableSaveTitle);
    CSavedGame::KeepUnusable();
    const std::u16string path = CSavedGame::CurrentSavePath();
    if (path.empty() || vx::core::FileAccessW(path.c_str(), 0) != 0) {
        CMusicPlayer::Destroy();
        dialog->SetMessage(kUnusableSaveMessage);
        if (parent) parent->ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
        return false;
    }
    // It cannot be moved (a folder in its place, a folder without write
    // access): the game starts from the beginning now, and the player is told
    // so over it, not locked out at every Play.
    CMusicPlayer::Instance()->RestartMusic();
    if (!StartFirstLevel()) {
        vx::diag::ShowMessageBox("Error", "Cannot start the game.");
        CMusicPlayer::Destroy();
        return false;
    }
    dialog->SetMessage(kUnmovableSaveMessage);
    ShowModal(vx::gui::WindowPtr(new CWindowFader(dialog)));
    return true;
}

bool CGameWindow::StartFirstLevel()
{
    const ka::LevelRecord* first = ka::CQuestData::Instance().GetLevelRecord(0);
    return first && StartLevel(first->GetId().CStr());
}

bool CGameWindow::StartLevel(std::string_view levelId, const char* sceneName)
{
    CMusicPlayer::Create();
    CMusicPlayer::Instance()->SetMusic(kGameMusic);
    // The old level goes before the new one is built.
    DeleteLevel();
    m_Level = CreateLevel(levelId);
    if (!m_Level) return false;
    m_Views->SetLevel(m_Level.get(), this);
    ka::CScene* scene = sceneName && *sceneName ? m_Level->FindScene(sceneName) : m_Level->GetStartScene();
    if (!scene) return false;
    m_SaveImage.Allocate(GetSaveSize());
    m_SaveImageReady = false;
    vx::core::CLog& log = vx::core::CLog::Instance();
    log.Write(kChannel, vx::core::CLog::Info, "game window: level \"%s\" at scene \"%s\"", m_Level->GetName().CStr(),
              scene->GetName().CStr());
    // A level's start is where a reader of the log (or of a crash) looks first.
    log.Flush();
    m_Views->OpenScene(scene);
    CMusicPlayer::Instance()->RestartMusic();
    return true;
}

void CGameWindow::SetLevel(std::unique_ptr<ka::CQuestLevel> level)
{
    DeleteLevel();
    m_Level = std::move(level);
    if (m_Level) m_Views->SetLevel(m_Level.get(), this);
}

void CGameWindow::AdoptLevel(std::unique_ptr<ka::CQuestLevel> level)
{
    m_Level = std::move(level);
    if (m_Level) m_Views->SetLevel(m_Level.get(), this);
    m_SaveImage.Allocate(GetSaveSize());
    m_SaveImageReady = false;
}

void CGameWindow::DeleteLevel()
{
    // Nothing may point into the level when it goes: the minigames are its
    // scenes' puzzles, the views show its scenes.
    m_Minigames->DeleteAll();
    m_Views->SetLevel(nullptr, this);
    // The hand and the inventory carry the level's objects.
    m_Hud->ForgetLevelObjects();
    m_Level.reset();
}

std::unique_ptr<ka::CQuestLevel> CGameWindow::CreateLevel(std::string_view levelId)
{
    const MutedSoundGroup muted;
    return ka::CQuestData::Instance().CreateLevel(levelId, this, this);
}

bool CGameWindow::LoadLevelState(ka::CQuestLevel& level, const void* block, std::int32_t size)
{
    const MutedSoundGroup muted;
    return level.LoadState(block, size);
}

void CGameWindow::RunLevelSequence()
{
    const ka::CQuestData& quest = ka::CQuestData::Instance();
    const std::size_t count = quest.GetLevelCount();
    for (std::size_t i = 0; i < count; ++i) {
        const ka::LevelRecord* record = quest.GetLevelRecord(i);
        if (!record) {
            Warn("game window: a level record is missing: back to the main menu");
            ReturnToMainMenu(true, false);
            return;
        }
        if (!record->GetId().Equals(m_Level->GetName())) continue;
        if (i + 1 == count) {
            EndGame();
            return;
        }
        const ka::LevelRecord* next = quest.GetLevelRecord(i + 1);
        if (!next || !StartLevel(next->GetId().CStr())) {
            vx::diag::ShowMessageBox("Error", "Error while initializing the next level.");
            ReturnToMainMenu(true, false);
            return;
        }
        m_LevelCompletePending = false;
        return;
    }
    // Left pending, every click would be refused for good.
    Warn("game window: the level \"%s\" is not among the levels: back to the main menu", m_Level->GetName().CStr());
    ReturnToMainMenu(true, false);
}

void CGameWindow::EndGame()
{
    if (CProfileManager* store = CProfileManager::Instance()) {
        if (const CProfile* profile = store->GetCurrentProfile()) {
            char16_t path[kSavePathSize] = {};
            // A write still in flight would bring the finished game back.
            CSavedGame::WaitForWrites();
            if (store->GetSaveFilePath(profile, path, kSavePathSize)) vx::core::RemoveFile(path);
            m_SaveImageReady = false;
        }
    }
    m_GameFinished = true;
    ReturnToMainMenu(true, true);
}

void CGameWindow::ReturnToMainMenu(bool fadeIn, bool showCredits)
{
    // A second way back (the end of the game during the menu's fade) would
    // make a second menu and lose the credits.
    if (m_ReturnedToMenu) return;
    m_ReturnedToMenu = true;
    if (!m_Level) m_Views->CloseCloseups(nullptr);
    SaveOnLeaving();
    m_Views->StopSceneMusic();
    // Before the menu is made: it starts its own music.
    vx::sound::CAudioManager::Instance().StopAll(0.0f);
    CMusicPlayer::Destroy();
    vx::gui::WindowPtr menu;
    if (g_MainMenuMaker)
        menu = g_MainMenuMaker(fadeIn, showCredits);
    else
        Warn("game window: no main menu is installed to return to");
    m_LevelCompletePending = true;
    DeleteLevel();
    AddFlags(kRemoved);
    if (menu) CSavedGame::TellUntoldDiskFull(*menu);
    if (vx::core::CApplication* app = vx::core::CApplication::Instance(); app && menu) app->SetMainWindow(menu);
}

void CGameWindow::BeginReturnToMainMenu() { m_ScreenFade.Start(1); }

void CGameWindow::OnCallBack(std::uintptr_t) { ReturnToMainMenu(true, false); }

bool CGameWindow::InitFromEditor(std::string_view levelId, const char* sceneName)
{
    m_EditorMode = true;
    if (StartLevel(levelId, sceneName)) return true;
    vx::diag::ShowMessageBox("Error", "Cannot init game from BrintelEditor.");
    return false;
}

bool CGameWindow::IsLevelBusy() const { return m_Level && m_Level->IsBusy(); }

// ---- What the parts call ----

void CGameWindow::OnViewChanged()
{
    m_Cursors->ChooseForView(m_Views->GetTopView());
    m_Minigames->OnViewChanged();
}

ka::KeyString CGameWindow::HeldPath() const
{
    const ka::CSceneObject* held = m_Hud->GetHand().GetHeldObject();
    return held ? held->GetPath() : ka::KeyString();
}

void CGameWindow::RefreshHoverCursor()
{
    m_Views->OnHover(vx::graphics::CCursorManager::Instance().GetMousePosition(), HeldPath());
    m_Cursors->ChooseForView(m_Views->GetTopView());
}

void CGameWindow::PlayCutscene(const char* name) { m_Cutscenes->Play(name); }

const vx::core::CSettingsGroup* CGameWindow::FindArrowsScene() const
{
    const ka::CSceneView* main = m_Views->GetMainView();
    const ka::CScene* scene = main ? main->GetScene() : nullptr;
    if (!scene) return nullptr;
    return m_ArrowsDoc
        .FindChildWithValue(vx::core::SettingsKey("scene"), vx::core::SettingsKey("id"), scene->GetName().CStr(), true)
        .get();
}

std::string CGameWindow::GetBackScene() const
{
    const vx::core::CSettingsGroup* scene = FindArrowsScene();
    return scene ? scene->GetValue(vx::core::SettingsKey("back")) : std::string();
}

std::string CGameWindow::GetSceneNeighbours(std::string& left, std::string& right, std::string& top,
                                            std::string& bottom) const
{
    const vx::core::CSettingsGroup* scene = FindArrowsScene();
    const auto value = [&](const char* key) {
        return scene ? scene->GetValue(vx::core::SettingsKey(key)) : std::string();
    };
    left = value("left");
    right = value("right");
    top = value("top");
    bottom = value("bottom");
    return value("hog");
}

// ---- Saving ----

bool CGameWindow::SaveState()
{
    if (m_GameFinished || m_EditorMode) return true;
    // A requested completion is no chain: a resume completes its block.
    if (!m_Level || m_Level->IsRunningChain() || m_LevelCompletePending) return false;
    if (!m_SavedGame->Build(GetSavedParts(), m_SaveImage)) return false;
    m_SaveImage.Rewind();
    m_SaveImageReady = true;
    return true;
}

vx::gui::CBaseWindow* CGameWindow::SaveNoticeWindow()
{
    // On the way back to the menu this window goes before the player sees
    // it: the menu tells a full disk instead.
    return m_ReturnedToMenu ? nullptr : this;
}

void CGameWindow::WriteSaveFile()
{
    if (!m_SaveImageReady || m_EditorMode) return;
    m_SavedGame->Write(m_SaveImage, SaveNoticeWindow());
}

void CGameWindow::FinishSaveWrites() { CSavedGame::FinishWrites(SaveNoticeWindow()); }

void CGameWindow::SaveOnLeaving()
{
    // On disk before the process ends or the menu reads the saves folder.
    if (!m_Level) {
        FinishSaveWrites();
        return;
    }
    // The restored game never starts inside a close-up.
    m_Views->CloseCloseups(nullptr);
    // A puzzle solved during its finish effect is saved solved.
    m_Minigames->EndFinishEffectNow();
    // While a chain runs the last image is the newest whole state.
    SaveState();
    WriteSaveFile();
    FinishSaveWrites();
}

bool CGameWindow::LoadSaveFile(bool& unusable)
{
    unusable = false;
    switch (m_SavedGame->Load(GetSavedParts())) {
    case CSavedGame::LoadResult::Loaded: return true;
    case CSavedGame::LoadResult::Unusable: unusable = true; return false;
    case CSavedGame::LoadResult::None: break;
    }
    return false;
}

CSavedGame::Game CGameWindow::GetSavedParts() { return {*this, GetViewManager(), *m_Hud, *m_Minigames, *m_Tutor}; }

std::int32_t CGameWindow::GetSaveSize() const
{
    const std::int32_t level = m_Level ? m_Level->GetStateSize() : 0;
    return kSaveHeaderSize + level + m_Hud->GetSaveSize() + m_Minigames->GetSaveSize() + m_Tutor->GetStateSize() +
           CMusicPlayer::kSaveSize;
}

// ---- Edge arrows ----

void CGameWindow::BuildEdgeArrows(int kind)
{
    m_EdgeArrowsWanted = -1;
    m_EdgeArrows.clear();
    ka::CSceneView* view = m_Views->GetTopView();
    ka::CScene* scene = view ? view->GetScene() : nullptr;
    if (!scene) return;
    ka::CSceneObject* exits[kMaxEdgeExits] = {};
    const std::int32_t count = scene->GetExitObjects(exits, kMaxEdgeExits);
    ka::CSceneObject* under = nullptr;
    scene->GetCursorTarget(under);
    // The arrows document is read once and names its scenes by name, so a
    // main scene's name gives the same neighbours for the window's life: look
    // them up again only under another name.
    EdgeNeighbours& n = m_EdgeNeighbours;
    const ka::CScene* main = m_Views->GetMainView() ? m_Views->GetMainView()->GetScene() : nullptr;
    const std::string_view mainName = main ? std::string_view(main->GetName().CStr()) : std::string_view();
    if (!n.Read || n.Scene != mainName) {
        n.Hog = GetSceneNeighbours(n.Left, n.Right, n.Top, n.Bottom);
        n.Scene = mainName;
        n.Read = true;
    }
    const std::string &left = n.Left, &right = n.Right, &top = n.Top, &bottom = n.Bottom, &hog = n.Hog;
    for (std::int32_t i = 0; i < count && i < kMaxEdgeExits; ++i) {
        const ka::CSceneObject* exit = exits[i];
        if (!exit || exit == under) continue;
        const std::string_view name = exit->GetName().CStr();
        if (name == "back_area") {
            if (kind == kArrowBottom) continue;
            m_EdgeArrows.push_back({kArrowBottom, m_Hud->GetBackButtonPosition() - kBackArrowOffset});
            continue;
        }
        const auto is = [&](const std::string& neighbour) { return !neighbour.empty() && name == neighbour; };
        if (is(hog)) continue;
        int arrow = kArrowTop;
        if (is(left))
            arrow = kArrowLeft;
        else if (is(right))
            arrow = kArrowRight;
        else if (is(top))
            arrow = kArrowTop;
        else if (is(bottom))
            arrow = kArrowBottom;
        m_EdgeArrows.push_back({arrow, exit->GetPosition()});
    }
}

const vx::graphics::CImage* CGameWindow::ArrowImage(int kind) const
{
    switch (kind) {
    case kArrowBottom: return &m_ArrowBottom;
    case kArrowTop: return &m_ArrowTop;
    case kArrowLeft: return &m_ArrowLeft;
    case kArrowRight: return &m_ArrowRight;
    default: return nullptr;
    }
}

const std::vector<EdgeArrow>& CGameWindow::GetEdgeArrows() const
{
    // A requested build is the window's own state catching up; the window
    // itself is never const.
    if (m_EdgeArrowsWanted >= 0) const_cast<CGameWindow*>(this)->BuildEdgeArrows(m_EdgeArrowsWanted);
    return m_EdgeArrows;
}

void CGameWindow::DrawEdgeArrows(vx::graphics::CRenderer& renderer)
{
    if (!IsExitCursor(GetGameCursor())) return;
    if (const CProfileManager* store = CProfileManager::Instance(); store && !store->GetCustomCursors()) return;
    const vx::misc::FloatVector aspect = renderer.GetAspectK();
    if (aspect.X == 0.0f || aspect.Y == 0.0f) return;
    for (const EdgeArrow& arrow : GetEdgeArrows()) {
        const vx::graphics::CImage* image = ArrowImage(arrow.Kind);
        if (!image || !image->GetTexture()) continue;
        const vx::misc::FloatVector p = arrow.Position;
        // The arrow keeps its pixel size whatever the window's aspect scale.
        renderer.PushState();
        renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-p.X, -p.Y) *
                                   vx::misc::FloatMatrix::MakeScale(1.0f / aspect.X, 1.0f / aspect.Y) *
                                   vx::misc::FloatMatrix::MakeTranslation(p.X, p.Y));
        image->DrawAt(renderer, p.X, p.Y);
        renderer.PopState();
    }
}

// ---- Frame ----

void CGameWindow::Update()
{
    const std::int32_t dt = GetFrameDeltaMs();
    m_ScreenFade.Update(static_cast<float>(dt) / 1000.0f);
    m_EdgeArrowClock += dt;
    for (vx::graphics::CImage* image : {&m_ArrowTop, &m_ArrowBottom, &m_ArrowLeft, &m_ArrowRight})
        image->SetTime(m_EdgeArrowClock);
    // Gone: the way back to the main menu has begun (the fade's end may have
    // started it just now).
    if (!m_Level) return;
    if (m_LevelCompletePending) {
        RunLevelSequence();
        if (!m_Level) return;
    }
    m_Level->Update();
    if (!m_Level) return;
    m_Views->Update();
    m_Tutor->Update();
    m_Hud->Update();
    m_Minigames->Update();
    m_Cutscenes->Update();
    m_AutosaveCountdown -= GetFrameDeltaMs();
    // The saved game's file is written off the main thread; a failure is
    // told here, in the first frame after it.
    CSavedGame::TellWritten(SaveNoticeWindow());
    const bool busy = IsLevelBusy();
    if (busy) {
        SetGameCursor(GetModalWindow() ? kCursorDefault : kCursorBusy);
    } else {
        // A countdown that ran out while busy writes in the first idle frame.
        if (m_AutosaveCountdown <= 0) {
            WriteSaveFile();
            m_AutosaveCountdown = kAutosaveMs;
        }
        if (m_LevelWasBusy) RefreshHoverCursor();
    }
    m_LevelWasBusy = busy;
    UpdateGameCursor();
    CBaseWindow::Update();
    if (m_EndOfGameRequested) EndGame();
}

void CGameWindow::DrawBlack(vx::graphics::CRenderer& renderer) const
{
    const vx::misc::IntVector size = renderer.GetSourceSize();
    renderer.FillQuad(
        vx::misc::FloatQuad(vx::misc::FloatRect(0.0f, 0.0f, static_cast<float>(size.X), static_cast<float>(size.Y))),
        vx::misc::Color(0xFF000000u));
}

void CGameWindow::Draw(vx::graphics::CRenderer& renderer)
{
    // The views, minigames and HUD belonged to the level.
    if (!m_Level) {
        DrawBlack(renderer);
        return;
    }
    const bool zoom = m_Cutscenes->IsZooming();
    if (zoom) {
        renderer.PushState();
        m_Cutscenes->BeginZoom(renderer);
    }
    renderer.PushState();
    m_Views->Draw(renderer);
    renderer.PopState();
    if (zoom) m_Cutscenes->FadePlayArea(renderer);
    m_Minigames->DrawFinishEffectOnMainView(renderer);
    m_Hud->Draw(renderer);
    if (!m_Views->HasViewSwitcher()) m_Tutor->Draw(renderer);
    m_Minigames->DrawHogs(renderer);
    if (zoom) renderer.PopState();
    DrawEdgeArrows(renderer);
    m_Cutscenes->Draw(renderer);
    CBaseWindow::Draw(renderer);
    m_ScreenFade.Draw(renderer);
}

void CGameWindow::OnShow()
{
    m_Views->OnShow();
    m_Hud->OnShow();
}

// ---- Input ----

bool CGameWindow::OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (CBaseWindow::OnMouseDown(point, button, modifiers, phase)) {
        m_Hud->OnMenuButtonDown(point);
        return true;
    }
    if (phase) return false;
    if (button == 1) m_Hud->GetHand().PutBack(m_Minigames->GetSingleActive() == nullptr);
    return button == 0 && RouteClick(point);
}

bool CGameWindow::OnMouseDoubleClick(const vx::misc::IntVector& point, int modifiers, bool phase)
{
    if (CBaseWindow::OnMouseDoubleClick(point, modifiers, phase)) return true;
    return !phase && RouteClick(point);
}

bool CGameWindow::OnMouseUp(const vx::misc::IntVector& point, int button, int modifiers, bool phase)
{
    if (m_ScreenFade.IsActive() || m_LevelCompletePending) return false;
    if (m_Cutscenes->OnClick(point)) return true;
    if (!phase) {
        m_Hud->OnPointerUp(point);
        if (!IsLevelBusy()) m_Minigames->OnPointerUp(point);
    }
    return CBaseWindow::OnMouseUp(point, button, modifiers, phase);
}

bool CGameWindow::OnMouseMove(const vx::misc::IntVector& point, int modifiers, bool phase)
{
    if (CBaseWindow::OnMouseMove(point, modifiers, phase)) return true;
    if (m_Cutscenes->IsPlaying()) {
        m_Cutscenes->OnMouseMove(point);
        return true;
    }
    if (phase || m_LevelCompletePending || m_ScreenFade.IsActive()) return false;
    if (!IsLevelBusy()) {
        m_Minigames->OnPointerMove(point);
        m_Views->OnHover(point, HeldPath());
        m_Cursors->ChooseForView(m_Views->GetTopView());
    }
    return m_Hud->OnPointerMove(point);
}

bool CGameWindow::RouteClick(const vx::misc::IntVector& point)
{
    if (m_ScreenFade.IsActive() || m_LevelCompletePending) return false;
    if (m_Cutscenes->OnClick(point)) return true;
    const Gate gate = m_Tutor->IsRunning() ? GateClick(point) : Gate::Pass;
    if (gate == Gate::Swallow) return true;
    if (!m_Hud->OnPointerDown(point) && !IsLevelBusy()) {
        // The close-up's own way out comes before its puzzle, which may take
        // every press.
        const bool closed = m_Views->OnCloseClick(point);
        if (closed || !m_Minigames->OnPointerDown(point)) {
            const bool taken = closed || m_Views->OnClick(point, HeldPath());
            // Not Hide: a refusal comment this very click showed stays up.
            m_Hud->GetBubble().OnSceneClick();
            if (taken) {
                m_Minigames->OnClickHit();
                if (!IsLevelBusy()) RefreshHoverCursor();
            } else {
                m_Minigames->OnMissedClick(point);
            }
        }
    }
    // The tutorial's progress is kept at once.
    if (gate == Gate::Step && m_Level) {
        m_Level->RequestSave();
        SaveState();
    }
    return false;
}

CGameWindow::Gate CGameWindow::OfferStep(const std::string& step, const char* hand)
{
    return m_Tutor->CheckStep(step.c_str(), hand) ? Gate::Step : Gate::Swallow;
}

CGameWindow::Gate CGameWindow::GateClick(const vx::misc::IntVector& point)
{
    // The way to the in-game menu stays open whatever the step waits for.
    if (m_Hud->IsMenuButtonHit(point)) return Gate::Pass;
    m_Hud->GetBubble().OnSceneClick();
    const ka::KeyString current = m_Tutor->GetCurrentObject();
    const std::string_view expected = current.CStr();
    if (m_Hud->IsBookHit(point)) return OfferStep("open_notes", "");
    if (expected == "close_notes" && m_Hud->IsCloseNotesHit(point)) {
        if (m_Hud->GetMode() != CHud::kDiaryMode) {
            // Outside the diary the step is told, but the click goes nowhere.
            m_Tutor->CheckStep("close_notes", "");
            return Gate::Swallow;
        }
        const Gate gate = OfferStep("close_notes", "");
        if (gate == Gate::Step) m_Hud->GetDiary().Close();
        return gate;
    }
    if (expected == "close_view") {
        const auto* closeup = dynamic_cast<const CMinisceneView*>(m_Views->GetTopView());
        if (closeup && closeup->IsCloseClick(point.X, point.Y)) return OfferStep("close_view", "");
    }
    if (m_Hud->IsHintButtonHit(point)) return OfferStep("hint", "");
    const ka::KeyString item = m_Hud->GetInventoryItemNameAt(point);
    if (!item.IsEmpty()) return OfferStep(std::string("panel_") + item.CStr(), "");
    const ka::CSceneObject* target = FindTutorialTarget(point);
    const ka::CSceneObject* held = m_Hud->GetHand().GetHeldObject();
    return OfferStep(target ? target->GetName().CStr() : "", held ? held->GetName().CStr() : "");
}

ka::CSceneObject* CGameWindow::FindTutorialTarget(const vx::misc::IntVector& point) const
{
    ka::CSceneView* view = m_Views->GetTopView();
    ka::CScene* scene = view ? view->GetScene() : nullptr;
    if (!scene) return nullptr;
    const vx::misc::IntVector at(view->ViewToScene(vx::misc::FloatVector(point)));
    // Clip objects count where their clip's pictures are, not their whole box.
    const auto hit = [&](const ka::CSceneObject& object) {
        if (object.GetType() != ka::SceneObjectType::Clip) return object.HitTest(at);
        const vx::misc::anim::CClip& clip = static_cast<const ka::CClipObject&>(object).GetClip();
        return ClipHitTest(clip, TransformPoint(vx::misc::FloatVector(at), clip.GetRenderMatrix().Inverse()));
    };
    ka::CSceneObject* under = nullptr;
    scene->GetCursorTarget(under);
    if (under && (under->GetType() != ka::SceneObjectType::Clip || hit(*under))) return under;
    for (const std::unique_ptr<ka::CSceneObject>& object : scene->GetObjects()) {
        if (!object->HasFlag(ka::kObjectHidden) && hit(*object)) return object.get();
    }
    return nullptr;
}

bool CGameWindow::OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase)
{
    if (CBaseWindow::OnKeyDown(key, modifiers, keyData, phase)) return true;
    // Esc leaves the top close-up as its close button does; with none to
    // leave, or while a tutorial keeps the close-ups, it opens the in-game
    // menu as the menu button does.
    if (key == kKeyEscape) {
        if (!m_Level || m_Cutscenes->IsPlaying() || m_ScreenFade.IsActive() || m_LevelCompletePending) return false;
        const bool free = !m_Tutor->IsRunning();
        // The diary lies over everything else: it closes first, as a press
        // outside it does, and the close-up under it stays.
        if (free && m_Hud->GetMode() == CHud::kDiaryMode) {
            m_Hud->GetDiary().Close();
            return true;
        }
        if (free && !IsLevelBusy() && m_Views->CloseTopCloseup()) return true;
        CHud::OnMenuButton(*m_Hud, ka::KeyString("menu"));
        return true;
    }
    if (key == kKeyDeveloperOverlay) {
        m_DeveloperOverlayShown = !m_DeveloperOverlayShown;
        if (m_Level) m_Level->SetCheatOverlayVisible(m_DeveloperOverlayShown);
        return true;
    }
    if (key == kKeyDeveloperFinish && DebugKeysEnabled) {
        if (CHog* hog = m_Minigames->GetActiveHog())
            hog->ShowRewardPanel();
        else if (ka::CMinigameBase* single = m_Minigames->GetSingleActive())
            single->Complete();
        else
            m_Hud->GetHintButton().FinishRecharge();
        return true;
    }
    return false;
}

} // namespace game
