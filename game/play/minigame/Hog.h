#pragma once
// A hidden-object scene: the minigame registered as "hog". It lists the
// objects to find in the HUD's panel (in place of the inventory), finds them
// on clicks, opens the reward panel when all are found and, after the
// reward, completes and returns to the previous scene. Its arguments:
// "index" (which objects: "hog<index>_..."), "leave_area" (the hint target
// once all are found), "prev_scene" and the rewards "item1", "item2".
#include "game/play/minigame/HogItemManager.h"
#include "game/play/minigame/Minigame.h"

namespace ka {
class CScene;
class CSceneObject;
class CSceneView;
} // namespace ka
namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace game {

class CHog : public CMinigame {
public:
    static constexpr const char* kTypeName = "hog";

    CHog() = default;
    ~CHog() override = default;

    void Init() override;
    // Null while the lookup is locked; otherwise a random open item's first
    // open object, or the leave object once all are found.
    ka::CSceneObject* GetHintObject(const char* itemPath) override;
    // The skip button never solves a hidden-object scene.
    void Solve() override {}
    void Update() override;
    // Nothing once closing.
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    // Stores the view and enters the hidden-object mode of the HUD.
    void SetView(ka::CSceneView* view) override;
    void Save(ka::CSaveWriter& writer) const override;
    bool Load(ka::CSaveReader& reader) override;
    // The base key with the index appended.
    ka::KeyString GetSaveKey() const override;

    CHogItemManager& GetItemManager() { return m_Items; }
    const CHogItemManager& GetItemManager() const { return m_Items; }
    // The list, from the inventory's draw; nothing once closing.
    void DrawList(vx::graphics::CRenderer& renderer);
    void DropHeldObject() { m_Items.DropHeldObject(); }
    // The end: the HUD mode goes (when asked) and the previous scene opens.
    // Without one the player stays in the scene, whose back strip leads away.
    void Leave(bool popMode);
    // The reward panel at once, whatever the items' state (developer key).
    virtual void ShowRewardPanel() { m_Items.ShowRewardPanel(); }
    void SetHintLookupLock(bool locked) { m_HintLookupLock = locked; }
    const vx::graphics::CFont* GetFont() const { return m_Font; }
    std::int32_t GetIndex() const { return m_Index; }
    ka::CScene* GetPreviousScene() const { return m_PreviousScene; }
    ka::CSceneObject* GetLeaveObject() const { return m_LeaveObject; }

private:
    bool m_HintLookupLock = false;
    CHogItemManager m_Items;
    ka::CScene* m_PreviousScene = nullptr;
    ka::CSceneObject* m_LeaveObject = nullptr;
    std::int32_t m_Index = 0;
    const vx::graphics::CFont* m_Font = nullptr;
};

} // namespace game
