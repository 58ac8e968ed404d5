#pragma once
// What a scene asks of its script set: click dispatch, the items its active
// action blocks expect, the opened and closed events, the cursor target and
// the developer overlay. The scene script sets of the scripting issues
// implement it; until they exist a scene has no script set (clicks are not
// taken, the cursor targets nothing), and tests attach small scripted ones.
// Every operation answers "nothing" unless overridden.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <vector>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace ka {

class CScene;
class CSceneObject;

class ISceneScripts {
public:
    virtual ~ISceneScripts() = default;

    // True when a block takes the click on the object; heldItem is the path
    // of the item in the hand, empty for an empty hand.
    virtual bool DispatchClick(CSceneObject& object, const vx::misc::CHashedString& heldItem) { return false; }
    // The paths of the items that the active action blocks on the object
    // expect, one per block, in block order.
    virtual void GetExpectedItems(const CSceneObject& object, std::vector<KeyString>& out) const {}
    // An object picked up by a click is back in the scene: the done blocks
    // on it that wanted an empty hand take that click again.
    virtual void ReopenPickUp(const CSceneObject& object) {}
    // The scene entered (true) or left (false) a view.
    virtual void SendSceneEvent(bool open) {}

    // True when the point lies on an overlay marker (the cursor target is then
    // left as it was); otherwise the cursor target is recomputed and false.
    virtual bool UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
    {
        return false;
    }
    // The cursor kind of the last update (0 to 5) and its object.
    virtual std::int32_t GetCursorTarget(CSceneObject*& object) const
    {
        object = nullptr;
        return 0;
    }
    virtual CScene* GetCursorTargetScene() const { return nullptr; }

    // The scene navigator's answers: the object a hint points at for the held
    // item (in this scene only, or the exit toward the nearest scene where the
    // hint applies), that scene and its distance in scene-block hops, and the
    // scenes and objects of the scene's exits and close-ups (each fills at
    // most max entries and returns how many).
    virtual CSceneObject* FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly)
    {
        return nullptr;
    }
    virtual CScene* FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops) { return nullptr; }
    virtual std::int32_t GetExitScenes(CScene** out, std::int32_t max) { return 0; }
    virtual std::int32_t GetExitObjects(CSceneObject** out, std::int32_t max) { return 0; }
    virtual std::int32_t GetCloseupObjects(CSceneObject** out, std::int32_t max) { return 0; }

    virtual void SetOverlayVisible(bool visible) {}
    virtual void DrawOverlay(vx::graphics::CRenderer& renderer) {}
    // True when a marker under the point ran its block.
    virtual bool ClickOverlay(const vx::misc::IntVector& point) { return false; }
};

} // namespace ka
