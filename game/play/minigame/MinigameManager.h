#pragma once
// The puzzles of the running level. The minigame registry hands every
// minigame it creates to the one manager (its created-callback); the manager
// owns them, activates those of the top view's scene (at most five, in
// creation order), offers them pointer input, updates and draws them, fades
// the title panel of a running puzzle in and out, plays the completion
// effect of a solved one, deletes those whose block has completed and writes
// and reads the minigame section of the saved game.
//
// Ownership: the created list (30) owns its minigames; one created beyond
// that is kept apart, owned too, and is never activated or saved. The active
// list points into the created list. A finish effect belongs to its
// minigame: it goes when that minigame goes, so its end never completes a
// deleted one.
//
// The game window owns the manager; Instance is set from its construction to
// its destruction.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"
#include "scene/scripts/blocks/MinigameBlock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CMinigameBase;
class CQuestLevel;
class CScene;
} // namespace ka
namespace vx::graphics {
class CFont;
class CRenderer;
class CTexture;
} // namespace vx::graphics

namespace game {

class CHog;
class CMiniFinishEffect;
class CMinigame;

class CMinigameManager {
public:
    static constexpr std::size_t kMaxCreated = 30;
    static constexpr std::size_t kMaxActive = 5;
    // 4 + 30 x 256: what the save header declares for the section.
    static constexpr std::int32_t kSaveSize = 7684;
    // The panel fades over half a second.
    static constexpr float kPanelFadeSpeed = 510.0f;

    // Installs itself as the registry's created-callback and as Instance.
    CMinigameManager();
    // Every minigame and the finish effect go; the callback is removed.
    virtual ~CMinigameManager();
    CMinigameManager(const CMinigameManager&) = delete;
    CMinigameManager& operator=(const CMinigameManager&) = delete;

    static CMinigameManager* Instance();

    // ---- The minigames ----
    // The registry's created-callback: appended to the created list, or kept
    // apart (with a log line) beyond its 30.
    void AddMinigame(ka::CMinigameBase* minigame);
    // The created minigames of the top view's scene in creation order, until
    // one of them is already active or five are.
    void Activate();
    // The top view changed: every active minigame closes, then Activate.
    virtual void OnViewChanged();
    // Panel fade, the active minigames, Reap, the finish effect.
    virtual void Update();
    // Deletes the minigames whose block has completed, then asks for a save.
    // Blocks complete only in the scripts' update or a loaded state, so the
    // walk runs only when the blocks' completion count has moved.
    void Reap()
    {
        if (ka::scripts::CMinigameBlock::GetCompletionCount() != m_ReapedAt) ReapCompleted();
    }
    // On a level change: every minigame goes, with a finish effect of one.
    virtual void DeleteAll();

    // ---- Input (design-space pixels); true: consumed ----
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerUp(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector& point);
    // After a press that went to the scene: it took it, or nothing did.
    virtual void OnClickHit();
    virtual void OnMissedClick(const vx::misc::IntVector& point);

    // ---- Drawing ----
    // The active minigames of that scene that are not hidden-object scenes.
    void DrawInScene(vx::graphics::CRenderer& renderer, const ka::CScene* scene);
    virtual void DrawHogs(vx::graphics::CRenderer& renderer);
    void DrawFinishEffect(vx::graphics::CRenderer& renderer);
    // The same, only while no close-up is open.
    virtual void DrawFinishEffectOnMainView(vx::graphics::CRenderer& renderer);
    // The title panel, in the caller's transform.
    void DrawPanel(vx::graphics::CRenderer& renderer);

    // ---- Queries ----
    // Solves the minigame activated last; false (nothing done) when none is
    // active or it is solved already.
    bool Skip();
    bool IsFinishEffectRunning() const { return m_FinishEffect != nullptr; }
    // The active minigame when exactly one is, else null.
    virtual ka::CMinigameBase* GetSingleActive() const;
    // The single active minigame when it is a hidden-object scene, else null.
    virtual CHog* GetActiveHog() const;
    bool IsActiveScene(const ka::CScene* scene) const;
    // A piece of an unsolved active minigame of the scene lies under the
    // design point.
    bool IsPieceAt(const ka::CScene* scene, const vx::misc::IntVector& point) const;
    bool HasMinigameInScene(const char* sceneName) const;

    // ---- The finish effect ----
    // Replaces a running one.
    void StartFinishEffect(CMinigame* minigame, bool leaveCloseup);
    // Before the save on quit or on the way back to the main menu: a running
    // effect ends at once and asks for its block's completion. The block is
    // left requested, not completed: its completion starts a command chain,
    // and a save cannot be made while one runs; a resume completes it
    // without making the puzzle again.
    void EndFinishEffectNow();

    // ---- The saved game ----
    void PrepareSave();
    // The count, then every created minigame's key and state; not those
    // whose completion was asked for (done, and never made on a resume).
    void Save(ka::CSaveWriter& writer) const;
    // The k-th saved entry of a key goes to the k-th created minigame with
    // that key. An entry of the level's puzzle whose completion was asked
    // for, which no resume makes, is passed over as holding only its key.
    // False for a count beyond 30, any other entry no minigame matches, a
    // refused state or a failed stream.
    bool Load(ka::CSaveReader& reader, const ka::CQuestLevel* level = nullptr);
    std::int32_t GetSaveSize() const { return kSaveSize; }

    // ---- State, for the parts that ask and for tests ----
    std::size_t GetCreatedCount() const { return m_Created.size(); }
    CMinigame* GetCreated(std::size_t index) const;
    std::size_t GetActiveCount() const { return m_Active.size(); }
    CMinigame* GetActive(std::size_t index) const;
    std::size_t GetOverflowCount() const { return m_Overflow.size(); }
    float GetPanelAlpha() const { return m_PanelAlpha; }
    int GetFadeDirection() const { return m_FadeDirection; }
    const std::u16string& GetTitle() const { return m_Title; }
    CMiniFinishEffect* GetFinishEffect() const { return m_FinishEffect.get(); }

private:
    // The active list as a fixed array: walks take a snapshot on the stack, so
    // a minigame may change the list under them without an allocation.
    class ActiveList {
    public:
        // The count is copied on its own: read back from a copy of the whole
        // list it stalled on the copy's store, which cost more than the five
        // calls the copy guards.
        struct Snapshot {
            std::array<CMinigame*, kMaxActive> items;
            std::size_t count;
            CMinigame* const* begin() const { return items.data(); }
            CMinigame* const* end() const { return items.data() + count; }
        };
        Snapshot Take() const { return Snapshot{m_Items, m_Count}; }
        CMinigame* const* begin() const { return m_Items.data(); }
        CMinigame* const* end() const { return m_Items.data() + m_Count; }
        std::size_t size() const { return m_Count; }
        bool empty() const { return m_Count == 0; }
        bool full() const { return m_Count == kMaxActive; }
        CMinigame* operator[](std::size_t i) const { return m_Items[i]; }
        CMinigame* back() const { return m_Items[m_Count - 1]; }
        bool Contains(const CMinigame* minigame) const;
        void Append(CMinigame* minigame);
        void Remove(const CMinigame* minigame);
        void Clear() { m_Count = 0; }

    private:
        std::array<CMinigame*, kMaxActive> m_Items{};
        std::size_t m_Count = 0;
    };

    void ReapCompleted();
    void DeleteMinigame(std::size_t createdIndex);
    void LeaveMinigameMode();
    // Offers the point to the active minigames; then Reap.
    template <typename Offer>
    bool Route(Offer offer);

    std::unique_ptr<CMiniFinishEffect> m_FinishEffect;
    float m_PanelAlpha = 0.0f;
    int m_FadeDirection = 0;
    vx::graphics::CTexture* m_PanelRock = nullptr;
    vx::graphics::CTexture* m_PanelText = nullptr;
    std::u16string m_Title;
    const vx::graphics::CFont* m_Font = nullptr;
    std::vector<std::unique_ptr<CMinigame>> m_Created;
    ActiveList m_Active;
    std::vector<std::unique_ptr<ka::CMinigameBase>> m_Overflow;
    std::uint64_t m_ReapedAt = ~std::uint64_t{0};
};

} // namespace game
