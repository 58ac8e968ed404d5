/*
 * Owns the level's minigames and runs them from creation to deletion. The scene engine's registry
 * hands each new one to AddMinigame; Activate then lists those of the top view's scene, and only
 * listed ones get updates, pointer events and drawing. m_Active and the finish effect hold plain
 * pointers to minigames that m_Created owns, so they have to let go before an owner does. A solved
 * minigame starts the finish effect, which completes it, and a reap deletes it once its block is
 * completed. Save and Load carry the states of m_Created, matched by key.
 */
#include "game/play/minigame/MinigameManager.h"

#include "core/log/Log.h"
#include "game/play/FrameTime.h"
#include "game/play/minigame/ClickPunishment.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MiniFinishEffect.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/MinigameBlock.h"

#include <algorithm>
#include <string_view>

namespace game {

namespace {

constexpr const char* kFontName = "font_24";
constexpr std::uint32_t kTitleFlags = 72;
constexpr int kNormalDifficulty = 1;

CMinigameManager* g_Instance = nullptr;

void Log(vx::core::CLog::Level level, const char* format, const char* value)
{
    vx::core::CLog::Instance().Write("game", level, format, value);
}

void OnCreated(const vx::misc::CHashedString&, ka::CMinigameBase* minigame, void* context)
{
    static_cast<CMinigameManager*>(context)->AddMinigame(minigame);
}

ka::CSceneView* TopView()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? window->GetViewManager().GetTopView() : nullptr;
}

bool IsHog(const CMinigame* minigame) { return dynamic_cast<const CHog*>(minigame) != nullptr; }

// The block's flag read in place: Reap runs after every pointer event.
bool IsBlockCompleted(const CMinigame& minigame)
{
    // A minigame without a block never counts as completed, so ReapCompleted leaves it in place.
    const ka::scripts::CMinigameBlock* block = minigame.GetBlock();
    return block && block->IsCompleted();
}

// Whether a minigame block of the level whose completion was asked for has
// minigames whose saved keys begin as that one does.
bool IsCompletionAskedFor(const ka::CQuestLevel& level, const ka::KeyString& key)
{
    for (std::size_t i = 0; i < level.GetSceneCount(); ++i) {
        const auto* scripts = dynamic_cast<const ka::CSceneScripts*>(level.GetScene(i)->GetScripts());
        for (std::size_t b = 0; scripts && b < scripts->GetBlockCount(ka::BlockKind::Minigame); ++b) {
            const auto& block =
                static_cast<const ka::scripts::CMinigameBlock&>(scripts->GetBlock(ka::BlockKind::Minigame, b));
            const ka::KeyString base = CMinigame::GetBlockSaveKey(block);
            // A prefix test, since a minigame may add its own part to the key: a block's "a_b"
            // also answers for a saved "a_b_2".
            if (block.IsCompletionAsked() && std::string_view(key.CStr()).starts_with(base.CStr())) return true;
        }
    }
    return false;
}

} // namespace

CMinigameManager::CMinigameManager()
    : m_PanelRock(vx::graphics::CTextureManager::Instance().GetTexture("gui_panel_rock")),
      m_PanelText(vx::graphics::CTextureManager::Instance().GetTexture("gui_panel_text")),
      m_Font(vx::core::CFontManager::Instance().FindFont(kFontName))
{
    // AddMinigame never goes past this count, so the vector is not reallocated by an addition
    // while a loop over it runs game code.
    m_Created.reserve(kMaxCreated);
    g_Instance = this;
    ka::CMinigameRegistry::Instance().SetCreatedCallback(OnCreated, this);
}

CMinigameManager::~CMinigameManager()
{
    // The effect first: it points at a minigame.
    m_FinishEffect.reset();
    m_Active.Clear();
    m_Created.clear();
    m_Overflow.clear();
    // If a newer manager has taken over, the instance and the callback are its own, and clearing
    // them would cut it off.
    if (g_Instance == this) {
        g_Instance = nullptr;
        ka::CMinigameRegistry::Instance().SetCreatedCallback(nullptr, nullptr);
    }
}

CMinigameManager* CMinigameManager::Instance() { return g_Instance; }

CMinigame* CMinigameManager::GetCreated(std::size_t index) const
{
    return index < m_Created.size() ? m_Created[index].get() : nullptr;
}

CMinigame* CMinigameManager::GetActive(std::size_t index) const
{
    return index < m_Active.size() ? m_Active[index] : nullptr;
}

bool CMinigameManager::ActiveList::Contains(const CMinigame* minigame) const
{
    return std::find(begin(), end(), minigame) != end();
}

void CMinigameManager::ActiveList::Append(CMinigame* minigame)
{
    // A full list drops the addition silently; Activate tests full() first, so that no minigame
    // gets OnActivate and is then left out.
    if (m_Count < kMaxActive) m_Items[m_Count++] = minigame;
}

void CMinigameManager::ActiveList::Remove(const CMinigame* minigame)
{
    std::size_t kept = 0;
    // Closes the gap and keeps the order, which matters because Skip takes the last entry: A, B, C
    // without B becomes A, C. An absent minigame changes nothing.
    for (std::size_t i = 0; i < m_Count; ++i)
        if (m_Items[i] != minigame) m_Items[kept++] = m_Items[i];
    m_Count = kept;
}

// ---- The minigames ----

void CMinigameManager::AddMinigame(ka::CMinigameBase* minigame)
{
    if (!minigame) return;
    auto* ours = dynamic_cast<CMinigame*>(minigame);
    if (ours && m_Created.size() < kMaxCreated) {
        m_Created.emplace_back(ours);
        return;
    }
    // Not lost: it goes with the others, but it never runs and is never saved.
    Log(vx::core::CLog::Warning,
        ours ? "minigames: more than 30 in the level: '%s' is kept apart, never activated or saved"
             : "minigames: '%s' is not a game minigame: kept apart, never activated or saved",
        minigame->GetMinigameName().CStr());
    m_Overflow.emplace_back(minigame);
}

void CMinigameManager::Activate()
{
    ka::CSceneView* view = TopView();
    const ka::CScene* scene = view ? view->GetScene() : nullptr;
    if (!scene) return;
    for (const std::unique_ptr<CMinigame>& owned : m_Created) {
        CMinigame* minigame = owned.get();
        if (minigame->GetScene() != scene) continue;
        if (m_Active.Contains(minigame) || m_Active.full()) return;
        // The hidden-object scene neither enters minigame mode nor fades the title panel in.
        if (!IsHog(minigame)) {
            if (CGameWindow* window = CGameWindow::Instance()) window->EnterMinigameMode();
            m_FadeDirection = 1;
        }
        // The view is set before OnActivate, so the minigame can use GetView there; it joins the
        // list only afterwards.
        minigame->SetView(view);
        m_Title = minigame->GetTitle();
        minigame->OnActivate();
        m_Active.Append(minigame);
    }
}

void CMinigameManager::LeaveMinigameMode()
{
    CGameWindow* window = CGameWindow::Instance();
    if (window && window->LeaveMinigameMode()) m_FadeDirection = -1;
}

void CMinigameManager::OnViewChanged()
{
    for (CMinigame* minigame : m_Active.Take()) {
        minigame->OnClose();
        if (!IsHog(minigame)) LeaveMinigameMode();
    }
    // Emptied before Activate, which stops at the first minigame of the scene it still finds
    // listed. One whose scene stays on top therefore gets OnClose and then OnActivate again.
    m_Active.Clear();
    Activate();
}

void CMinigameManager::Update()
{
    // The frame time only when something runs on it: most frames nothing fades.
    const auto seconds = [] { return static_cast<float>(GetFrameDeltaMs()) / 1000.0f; };
    if (m_FadeDirection != 0) {
        m_PanelAlpha =
            std::clamp(m_PanelAlpha + static_cast<float>(m_FadeDirection) * kPanelFadeSpeed * seconds(), 0.0f, 255.0f);
        // The exact comparison works because clamp returns the bound itself: at 250 a step of 10
        // gives 255 and the fade ends.
        if (m_PanelAlpha == 0.0f || m_PanelAlpha == 255.0f) m_FadeDirection = 0;
    }
    // A copy: an update may complete its minigame, never delete it (Reap does).
    for (CMinigame* minigame : m_Active.Take()) minigame->Update();
    Reap();
    if (m_FinishEffect) {
        m_FinishEffect->Update(seconds());
        // The effect only flags its end, so it is deleted here, after its own Update has returned.
        if (m_FinishEffect && m_FinishEffect->IsFinished()) m_FinishEffect.reset();
    }
}

// Both plain pointers to the minigame go before its owner does. Erasing moves later entries down
// by one, which a caller looping by index has to allow for.
void CMinigameManager::DeleteMinigame(std::size_t index)
{
    CMinigame* minigame = m_Created[index].get();
    m_Active.Remove(minigame);
    if (m_FinishEffect && m_FinishEffect->GetMinigame() == minigame) m_FinishEffect.reset();
    m_Created.erase(m_Created.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMinigameManager::ReapCompleted()
{
    // Read before the scan, so that a completion made during it still counts as new.
    m_ReapedAt = ka::scripts::CMinigameBlock::GetCompletionCount();
    // The index stays put after a deletion: with A, B, C and B done, C moves to index 1 and is
    // looked at next.
    for (std::size_t i = 0; i < m_Created.size();) {
        CMinigame* minigame = m_Created[i].get();
        if (!IsBlockCompleted(*minigame)) {
            ++i;
            continue;
        }
        m_Active.Remove(minigame);
        // Has to come before the deletion, since IsHog reads the live object.
        if (!IsHog(minigame)) LeaveMinigameMode();
        DeleteMinigame(i);
        ka::CSceneView* view = TopView();
        ka::CScene* scene = view ? view->GetScene() : nullptr;
        // Both saves are asked for after the deletion, when m_Created no longer holds the finished
        // minigame.
        if (scene && scene->GetLevel()) scene->GetLevel()->RequestSave();
        if (CGameWindow* window = CGameWindow::Instance()) window->SaveState();
    }
}

void CMinigameManager::DeleteAll()
{
    m_Active.Clear();
    if (m_FinishEffect) {
        const CMinigame* owner = m_FinishEffect->GetMinigame();
        const bool ours = std::any_of(m_Created.begin(), m_Created.end(),
                                      [owner](const std::unique_ptr<CMinigame>& m) { return m.get() == owner; });
        if (ours) m_FinishEffect.reset();
    }
    m_Created.clear();
    m_Overflow.clear();
}

// ---- Input ----

template <typename Offer>
bool CMinigameManager::Route(Offer offer)
{
    // Offers the event in list order until one minigame takes it. The loop runs on a copy, and
    // reaping waits until it is over, so the reap deletes no minigame whose handler is still
    // running.
    bool taken = false;
    for (CMinigame* minigame : m_Active.Take()) {
        if (offer(*minigame)) {
            taken = true;
            break;
        }
    }
    Reap();
    return taken;
}

bool CMinigameManager::OnPointerDown(const vx::misc::IntVector& point)
{
    // Answering true marks the press as consumed, so nothing is acted on while the puzzle's
    // completion is pending.
    if (m_FinishEffect) return true;
    return Route([&point](CMinigame& m) { return m.OnPointerDown(point); });
}

bool CMinigameManager::OnPointerUp(const vx::misc::IntVector& point)
{
    if (m_FinishEffect) return true;
    return Route([&point](CMinigame& m) { return m.OnPointerUp(point); });
}

bool CMinigameManager::OnPointerMove(const vx::misc::IntVector& point)
{
    // A close-up opening or closing: the scene under it is on the move.
    if (m_FinishEffect || CViewFader::GetCurrent()) return true;
    return Route([&point](CMinigame& m) { return m.OnPointerMove(point); });
}

void CMinigameManager::OnMissedClick(const vx::misc::IntVector& point)
{
    const CGameWindow* window = CGameWindow::Instance();
    // A click with an object in hand is not punished. This is read once up front, because
    // DropHeldObject below may change the hand; without a window the hand counts as empty.
    const bool emptyHand = !window || window->GetHeldObject() == nullptr;
    const CProfileManager* profiles = CProfileManager::Instance();
    const int difficulty = profiles ? profiles->GetDifficulty() : kNormalDifficulty;
    for (CMinigame* minigame : m_Active.Take()) {
        auto* hog = dynamic_cast<CHog*>(minigame);
        if (!hog) continue;
        if (emptyHand && difficulty != kNormalDifficulty) hog->GetItemManager().GetClickPunishment().OnMissClick(point);
        hog->DropHeldObject();
    }
}

void CMinigameManager::OnClickHit()
{
    for (CMinigame* minigame : m_Active) {
        if (auto* hog = dynamic_cast<CHog*>(minigame)) hog->GetItemManager().GetClickPunishment().Reset();
    }
}

// ---- Drawing ----

void CMinigameManager::DrawInScene(vx::graphics::CRenderer& renderer, const ka::CScene* scene)
{
    for (CMinigame* minigame : m_Active.Take()) {
        // Hidden-object scenes are left to DrawHogs, so no minigame is drawn by both passes.
        if (!IsHog(minigame) && minigame->GetScene() == scene) minigame->Draw(renderer);
    }
}

void CMinigameManager::DrawHogs(vx::graphics::CRenderer& renderer)
{
    for (CMinigame* minigame : m_Active.Take()) {
        if (IsHog(minigame)) minigame->Draw(renderer);
    }
}

void CMinigameManager::DrawFinishEffect(vx::graphics::CRenderer& renderer)
{
    if (m_FinishEffect) m_FinishEffect->Draw(renderer);
}

void CMinigameManager::DrawFinishEffectOnMainView(vx::graphics::CRenderer& renderer)
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return;
    CViewManager& views = window->GetViewManager();
    // Equal views mean no close-up is open, the same test the effect makes when it places itself.
    if (views.GetTopView() == views.GetMainView()) DrawFinishEffect(renderer);
}

void CMinigameManager::DrawPanel(vx::graphics::CRenderer& renderer)
{
    const int alpha = static_cast<int>(m_PanelAlpha);
    renderer.PushColor();
    renderer.SetColor(vx::misc::Color(alpha, 255, 255, 255));
    // The render colour carries the alpha.
    renderer.DrawFrameAt(m_PanelRock, -200.0f, -100.0f, 0, vx::misc::Color());
    renderer.DrawFrameAt(m_PanelText, -132.0f, -47.0f, 0, vx::misc::Color());
    renderer.PushState();
    // A point (x, y) lands at (1.3x + 50, 1.3y - 50), so the title box's corner (0, 25) is drawn
    // at (50, -17.5).
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeScale(1.3f, 1.3f) *
                               vx::misc::FloatMatrix::MakeTranslation(50.0f, -50.0f));
    // A font not found at construction is looked up again at each draw until it turns up.
    if (!m_Font) m_Font = vx::core::CFontManager::Instance().FindFont(kFontName);
    DrawTextBox(renderer, m_Font, m_Title, vx::misc::IntRect(0, 25, 800, 300), kTitleFlags,
                vx::misc::Color(alpha, 255, 225, 160));
    renderer.PopState();
    renderer.PopColor();
}

// ---- Queries ----

bool CMinigameManager::Skip()
{
    // Only the last active minigame can be skipped, and one already solved is refused, so Solve is
    // not run on it again.
    if (m_Active.empty() || m_Active.back()->IsSolved()) return false;
    m_Active.back()->Solve();
    return true;
}

ka::CMinigameBase* CMinigameManager::GetSingleActive() const { return m_Active.size() == 1 ? m_Active[0] : nullptr; }

CHog* CMinigameManager::GetActiveHog() const
{
    return m_Active.size() == 1 ? dynamic_cast<CHog*>(m_Active[0]) : nullptr;
}

bool CMinigameManager::IsActiveScene(const ka::CScene* scene) const
{
    return scene && std::any_of(m_Active.begin(), m_Active.end(),
                                [scene](const CMinigame* m) { return m->GetScene() == scene; });
}

bool CMinigameManager::IsPieceAt(const ka::CScene* scene, const vx::misc::IntVector& point) const
{
    // No piece is reported during the finish effect, when presses are swallowed, nor on a solved
    // puzzle.
    return scene && !m_FinishEffect && std::any_of(m_Active.begin(), m_Active.end(), [&](CMinigame* m) {
               return m->GetScene() == scene && !m->IsSolved() && m->IsPieceAt(point);
           });
}

bool CMinigameManager::HasMinigameInScene(const char* sceneName) const
{
    if (!sceneName) return false;
    const ka::KeyString name(sceneName);
    // Searches m_Created, so a minigame counts even while its scene is not on top; those in
    // m_Overflow do not.
    return std::any_of(m_Created.begin(), m_Created.end(), [&name](const std::unique_ptr<CMinigame>& m) {
        const ka::CScene* scene = m->GetScene();
        return scene && scene->GetName() == name;
    });
}

// ---- The finish effect ----

void CMinigameManager::StartFinishEffect(CMinigame* minigame, bool leaveCloseup)
{
    if (!minigame) return;
    m_FinishEffect = std::make_unique<CMiniFinishEffect>(*minigame, leaveCloseup);
}

void CMinigameManager::EndFinishEffectNow()
{
    if (!m_FinishEffect) return;
    // Finish is called directly: the 4 s wait is cut short, and the close-up is not closed from
    // here.
    m_FinishEffect->Finish();
    m_FinishEffect.reset();
}

// ---- The saved game ----

void CMinigameManager::PrepareSave()
{
    for (const std::unique_ptr<CMinigame>& minigame : m_Created) minigame->PrepareSave();
}

void CMinigameManager::Save(ka::CSaveWriter& writer) const
{
    // A puzzle whose completion was asked for is done: a resume completes
    // its block and makes no puzzle to read a state.
    const auto saved = [](const std::unique_ptr<CMinigame>& minigame) {
        // A minigame without a block is saved, since no block can record it as done.
        const ka::scripts::CMinigameBlock* block = minigame->GetBlock();
        return !block || !block->IsCompletionAsked();
    };
    // The count uses the same test as the loop; a difference would make Load read the wrong number
    // of entries.
    writer.WriteInt32(static_cast<std::int32_t>(std::count_if(m_Created.begin(), m_Created.end(), saved)));
    for (const std::unique_ptr<CMinigame>& minigame : m_Created) {
        if (!saved(minigame)) continue;
        writer.WriteName(minigame->GetSaveKey());
        minigame->Save(writer);
    }
}

bool CMinigameManager::Load(ka::CSaveReader& reader, const ka::CQuestLevel* level)
{
    const std::int32_t count = reader.ReadInt32();
    // Save never writes more than kMaxCreated entries, so a count outside 0 to that limit is
    // refused before any minigame is touched.
    if (reader.Failed() || count < 0 || count > static_cast<std::int32_t>(kMaxCreated)) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "minigames: the saved section holds %d entries", count);
        return false;
    }
    std::vector<bool> taken(m_Created.size(), false);
    for (std::int32_t entry = 0; entry < count; ++entry) {
        const ka::KeyString key = reader.ReadName();
        if (reader.Failed()) {
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "minigames: the saved section is cut short");
            return false;
        }
        // One entry each, in the order Save wrote them: two minigames of one
        // key read their own state, never the same one.
        std::size_t match = m_Created.size();
        // Takes the first free minigame of that key: with two alike at 0 and 1, the first entry
        // goes to index 0 and the second to index 1. A match equal to the size means none.
        for (std::size_t i = 0; i < m_Created.size() && match == m_Created.size(); ++i) {
            if (!taken[i] && m_Created[i]->GetSaveKey() == key) match = i;
        }
        if (match == m_Created.size()) {
            // Saved before its completion ran (earlier builds wrote such
            // entries, with the puzzle's state, empty for nearly all).
            if (level && IsCompletionAskedFor(*level, key)) {
                Log(vx::core::CLog::Info, "minigames: the saved entry '%s' is of a puzzle done, none was made",
                    key.CStr());
                continue;
            }
            Log(vx::core::CLog::Warning, "minigames: no minigame for the saved entry '%s'", key.CStr());
            return false;
        }
        taken[match] = true;
        // The reader is tested too, for a state that ran out of data though the minigame reported
        // success. Entries read earlier have already been applied when this returns false.
        if (!m_Created[match]->Load(reader) || reader.Failed()) {
            Log(vx::core::CLog::Warning, "minigames: the saved state of '%s' is refused", key.CStr());
            return false;
        }
    }
    // Minigames the save has no entry for are no error; Load leaves them as they are.
    return true;
}

} // namespace game
