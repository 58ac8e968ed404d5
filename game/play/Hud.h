#pragma once
// The in-game interface layer over the views: panel, inventory, hand, hint
// and skip buttons, book and diary, speech bubble, menu button, with its
// stack of modes (1 scene, 2 minigame, 3 hidden-object scene, 4 diary).
// Stand-in: none of its controls exist, so nothing is hit and nothing takes
// input; it keeps the mode stack, and while a hidden-object scene is active
// it draws that scene's misclick clip and item list (at a fixed origin, in
// place of the inventory strip); its save section keeps its declared size.
// The hand, the inventory, the bubble, the diary and the hint button are
// reached through it as the window's routing and the minigames need them.
#include "core/math/Vector.h"
#include "game/play/Diary.h"
#include "game/play/HintButton.h"
#include "game/play/NavigationArrows.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>

namespace ka {
class CQuestLevel;
class CScene;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {
class CSceneObject;
} // namespace ka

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
    // The text in a bubble pointing at the scene point.
    virtual void ShowTextAt(std::int32_t, std::int32_t, std::int32_t) {}
};
} // namespace standin
using standin::CBubbleHelp;

class CInventory {
public:
    virtual ~CInventory() = default;
    // The object goes into the next free cell; `animate`: it flies there.
    virtual void AddItem(ka::CSceneObject*, bool /*animate*/) {}
    // False when no cell holds the object.
    virtual bool RemoveItem(ka::CSceneObject*) { return false; }
    virtual bool Contains(const ka::CSceneObject*) const { return false; }
};

class CHud {
public:
    enum Mode : int { kSceneMode = 1, kMinigameMode = 2, kHogMode = 3, kDiaryMode = 4 };
    static constexpr std::int32_t kSaveSize = 2337;
    static constexpr int kModeStackSize = 5;
    // The label id of an inventory object without one of its own.
    static constexpr std::int32_t kDefaultItemLabel = 11;
    // Where the stand-in draws a hidden-object scene's list.
    static constexpr float kListOriginX = 200.0f;
    static constexpr float kListOriginY = 980.0f;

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
    // Nothing when the mode is already on top or the stack is full.
    virtual void PushMode(int mode);
    // The bottom entry (scene mode) stays.
    virtual void PopMode();
    virtual int GetMode() const { return m_Modes[m_ModeTop]; }
    // The string-table id of the label of an inventory object by name.
    virtual std::int32_t GetQuestItemLabel(const char* /*objectName*/) const { return kDefaultItemLabel; }
    // The bottom panel's light stays off this frame.
    virtual void KeepPanelLightOff() {}
    // The bottom panel's light goes off; true when it was on.
    virtual bool ResetPanelLight() { return false; }
    // The aura number the speech follows (0: none).
    virtual void SetAura(std::int32_t aura) { m_Aura = aura; }
    virtual std::int32_t GetAura() const { return m_Aura; }
    // The diary page is added; open: the diary opens, else the book button glows.
    virtual void AddDiaryPage(std::int32_t /*page*/, bool /*open*/) {}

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
    virtual CInventory& GetInventory() { return m_Inventory; }
    virtual CBubbleHelp& GetBubble() { return m_Bubble; }
    virtual CDiary& GetDiary() { return m_Diary; }
    virtual CHintButton& GetHintButton() { return m_HintButton; }
    virtual CHintButton& GetSkipButton() { return m_SkipButton; }
    virtual CBookButton& GetBookButton() { return m_BookButton; }
    std::int32_t GetSaveSize() const { return kSaveSize; }
    // The HUD block of the saved game; the stand-in writes and reads nothing.
    virtual void Save(ka::CSaveWriter&) const {}
    virtual bool Load(ka::CSaveReader&, ka::CQuestLevel&) { return true; }

private:
    std::unique_ptr<CHand> m_Hand;
    int m_Modes[kModeStackSize] = {kSceneMode};
    int m_ModeTop = 0;
    std::int32_t m_Aura = 0;
    CInventory m_Inventory;
    CBubbleHelp m_Bubble;
    CDiary m_Diary;
    CBookButton m_BookButton;
    CHintButton m_HintButton{CHintButton::kHint};
    CHintButton m_SkipButton{CHintButton::kSkip};
    CNavigationArrows m_Arrows;
};

} // namespace game
