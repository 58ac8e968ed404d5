#pragma once
// The in-game interface layer over the views: panel, inventory, hand, hint
// and skip buttons, book and diary, speech bubble, menu button, with its
// stack of modes (1 scene, 2 minigame, 3 hidden-object scene, 4 diary).
// Stand-in: none of its controls exist, so nothing is hit, nothing takes
// input, nothing is drawn and the mode stays 1; its save section keeps its
// declared size. The hand, the bubble, the diary and the hint button are
// reached through it as the window's routing needs them.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>

namespace ka {
class CScene;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CHand;
class CViewManager;

// A namespace of its own: the real bubble (game/play/BubbleHelp.h) has the
// same name until the HUD owns it, and two classes of one name in the program
// would share one constructor (the real one's, on this one's few bytes).
namespace standin {
class CBubbleHelp {
public:
    virtual ~CBubbleHelp() = default;
    // A click is about to be routed: the bubble may close on it.
    virtual void OnSceneClick(const vx::misc::IntVector&) {}
    virtual void Hide() {}
    // The string-table text in the speech bubble; hold keeps it up.
    virtual void ShowText(std::int32_t, bool) {}
};
} // namespace standin
using standin::CBubbleHelp;

class CDiary {
public:
    virtual ~CDiary() = default;
    virtual void Close() {}
    // The level's scene "Diary" (null when it has none).
    virtual void SetScene(ka::CScene*) {}
};

class CHintButton {
public:
    virtual ~CHintButton() = default;
    // Ends the recharge at once.
    virtual void FinishRecharge() {}
};

class CHud {
public:
    enum Mode : int { kSceneMode = 1, kMinigameMode = 2, kHogMode = 3, kDiaryMode = 4 };
    static constexpr std::int32_t kSaveSize = 2337;

    CHud();
    virtual ~CHud();
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    virtual void Init(CViewManager& views);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // True: taken.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector& point);
    virtual bool OnPointerUp(const vx::misc::IntVector& point);
    // The menu button's press alone (a child window of the game window took it).
    virtual bool OnMenuButtonDown(const vx::misc::IntVector& point);
    virtual void OnShow();
    virtual int GetMode() const { return kSceneMode; }

    // ---- What the tutorial gate asks ----
    // The book button (the open-notes control).
    virtual bool IsBookHit(const vx::misc::IntVector&) const { return false; }
    virtual bool IsCloseNotesHit(const vx::misc::IntVector&) const { return false; }
    virtual bool IsHintButtonHit(const vx::misc::IntVector&) const { return false; }
    // The name of the inventory item under the point; empty when none.
    virtual ka::KeyString GetInventoryItemNameAt(const vx::misc::IntVector&) const { return {}; }

    // The panel's back button, design space.
    virtual vx::misc::FloatVector GetBackButtonPosition() const { return {}; }

    virtual CHand& GetHand() { return *m_Hand; }
    virtual CBubbleHelp& GetBubble() { return m_Bubble; }
    virtual CDiary& GetDiary() { return m_Diary; }
    virtual CHintButton& GetHintButton() { return m_HintButton; }
    std::int32_t GetSaveSize() const { return kSaveSize; }

private:
    std::unique_ptr<CHand> m_Hand;
    CBubbleHelp m_Bubble;
    CDiary m_Diary;
    CHintButton m_HintButton;
};

} // namespace game
