#pragma once
// The in-game interface layer over the views: the bottom panel with the
// inventory (or, in a hidden-object scene, its item list), the hint and
// skip buttons, the book button and the diary, the menu button, the speech
// line, the hand and the navigation arrows. It keeps the stack of interface
// modes (1 scene, 2 minigame, 3 hidden-object scene, 4 diary) that decides
// which parts draw and take the pointer, drives their update and drawing in
// a fixed order, keeps the label ids of inventory objects from
// "properties/quest_item.xml" and the aura set by the scripts, and writes
// and reads the HUD block of the saved game.
//
// The mode stack holds the bottom entry (scene mode, never popped) and at
// most four pushed modes; a fifth push and a pop of the bottom are refused
// with a log line.
//
// The HUD block: aura, inventory, hint button, diary, book button, back to
// back. Its declared size is 2337 (the saved game's header is checked
// against it); a full inventory with 50 diary pages writes 2340 bytes.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Button.h"
#include "game/play/hud/Diary.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/HudPanel.h"
#include "game/play/hud/Inventory.h"
#include "game/play/views/NavigationArrows.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace ka {
class CQuestLevel;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CViewManager;

class CHud {
public:
    enum Mode : int { kSceneMode = 1, kMinigameMode = 2, kHogMode = 3, kDiaryMode = 4 };
    static constexpr std::int32_t kSaveSize = 2337;
    static constexpr int kModeStackSize = 5;
    // The label id of an inventory object without one of its own.
    static constexpr std::int32_t kDefaultItemLabel = 11;
    static constexpr const char* kLabelsFile = "properties/quest_item.xml";
    static constexpr int kMenuButtonX = 5, kMenuButtonY = 978;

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
    // The window was shown: the inventory's rectangle from the panel again.
    virtual void OnShow();
    // Nothing when the mode is already on top; a full stack refuses it.
    virtual void PushMode(int mode);
    // The bottom entry (scene mode) stays.
    virtual void PopMode();
    virtual int GetMode() const { return m_Modes[m_ModeTop]; }
    int GetModeDepth() const { return m_ModeTop + 1; }
    int GetModeAt(int index) const { return m_Modes[index]; }

    void SetAura(std::int32_t aura) { m_Aura = aura; }
    std::int32_t GetAura() const { return m_Aura; }
    // The string-table id of the label of an inventory object by name.
    virtual std::int32_t GetQuestItemLabel(const char* objectName) const;
    // The label map from the file again; a missing or malformed file gives
    // one log line and an empty map.
    void LoadQuestItemLabels(const char* path = kLabelsFile);
    // "add_page": the diary adds the page and opens, or the book glows.
    void AddDiaryPage(std::int32_t pageNumber, bool open);
    void ShowBackHint() { m_Panel.ShowBackHint(); }
    bool ResetPanelLight() { return m_Panel.ResetLight(); }
    // The bottom panel's light stays off this frame.
    virtual void KeepPanelLightOff() { m_Panel.KeepLightOff(); }

    // ---- What the tutorial gate and the cursor ask ----
    // The menu button, which the gate never holds back.
    virtual bool IsMenuButtonHit(const vx::misc::IntVector& point) const;
    // The book button (the open-notes control).
    virtual bool IsBookHit(const vx::misc::IntVector& point) const;
    // True outside diary mode; in diary mode the diary's answer.
    virtual bool IsCloseNotesHit(const vx::misc::IntVector& point) const;
    virtual bool IsHintButtonHit(const vx::misc::IntVector& point) const;
    // The name of the inventory item under the point; empty when none.
    virtual ka::KeyString GetInventoryItemNameAt(const vx::misc::IntVector& point) const;
    bool IsPanelHit(const vx::misc::IntVector& point) const { return m_Panel.IsHit(point); }
    bool IsBackUnderPointer() const { return m_Panel.IsBackUnderPointer(); }
    // The panel's back control (the stone), design space.
    virtual vx::misc::FloatVector GetBackButtonPosition() const { return m_Panel.GetStonePosition(); }

    virtual CHand& GetHand() { return m_Hand; }
    virtual CInventory& GetInventory() { return m_Inventory; }
    virtual CBubbleHelp& GetBubble() { return m_Bubble; }
    virtual CDiary& GetDiary() { return m_Diary; }
    virtual CHintButton& GetHintButton() { return m_HintButton; }
    virtual CHintButton& GetSkipButton() { return m_SkipButton; }
    virtual CBookButton& GetBookButton() { return m_BookButton; }
    CHudPanel& GetPanel() { return m_Panel; }
    CNavigationArrows& GetNavigationArrows() { return m_Arrows; }
    IButton* GetMenuButton() { return m_MenuButton.get(); }
    std::int32_t GetSaveSize() const { return kSaveSize; }
    virtual void Save(ka::CSaveWriter& writer) const;
    // False refuses the saved game: the block is damaged.
    virtual bool Load(ka::CSaveReader& reader, ka::CQuestLevel& level);
    // Before the level goes: nothing of the HUD may point at its objects.
    virtual void ForgetLevelObjects();

    // The menu button's callback: the in-game menu in a fader over the game
    // window, or centred on another dialog that is open.
    static void OnMenuButton(CHud& hud, const ka::KeyString& name);

private:
    // In mode 2 the skip button stands in the hint button's place when the
    // running minigame allows it.
    CHintButton& ShownButton();

    std::int32_t m_Aura = 0;
    std::unordered_map<std::string, std::int32_t> m_Labels;
    vx::misc::anim::CClip m_PanelText;
    CHudPanel m_Panel;
    CBubbleHelp m_Bubble;
    CInventory m_Inventory;
    CDiary m_Diary;
    CHand m_Hand;
    CNavigationArrows m_Arrows;
    std::unique_ptr<CBaseButton<CHud>> m_MenuButton;
    CBookButton m_BookButton;
    CHintButton m_HintButton{CHintButton::kHint};
    CHintButton m_SkipButton{CHintButton::kSkip};
    int m_Modes[kModeStackSize] = {kSceneMode};
    int m_ModeTop = 0;
};

} // namespace game
