#pragma once
// The hand: the scene object the player carries with the pointer, an
// inventory object picked from the strip or a scene object picked up by a
// script or a puzzle. It is drawn at the pointer (as an icon, or as the
// object's own clip at its natural size in window pixels); a right click
// puts it back. Carry uses the held object up: out of the inventory, hidden
// in its scene, the hand empty. A loaded returning object (a save of an
// older build) is handed back the next frame the scripts are idle: into the
// inventory, or shown in its scene again when it came from there.
//
// Flags of the carried object: 2 hidden in its scene while carried or kept
// in the inventory, 64 set by Carry on an object that came from the scene.
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <cstdint>

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka
namespace vx::graphics {
class CRenderer;
class CTexture;
} // namespace vx::graphics
namespace vx::misc::anim {
class CClip;
} // namespace vx::misc::anim

namespace game {

class CInventory;

class CHand {
public:
    static constexpr std::uint16_t kCarriedFromScene = 64;
    // The pointer in the window's client pixels; false when there is none.
    using PointerSource = bool (*)(vx::misc::IntVector& client);

    virtual ~CHand() = default;

    void SetInventory(CInventory* inventory) { m_Inventory = inventory; }
    // Each take releases an object already held, without putting it back.
    virtual void TakeWithIcon(ka::CSceneObject* object, vx::graphics::CTexture* icon);
    virtual void TakeWithClip(ka::CSceneObject* object, vx::misc::anim::CClip* clip);
    // A clip object is carried as its clip, an image object as its inventory icon.
    virtual void TakeWithVisual(ka::CSceneObject* object, ka::CSceneObject* visual);
    virtual void TakeFromInventory(ka::CSceneObject* object) { TakeWithVisual(object, object); }
    // Empties the hand; the object stays where it is.
    virtual void Release();
    // The held object is used up: out of the inventory, the hand empty.
    virtual void DiscardHeld();
    // The carried object goes back where it came from; `animate`: it flies
    // there (the game window passes whether no single minigame is active).
    virtual void PutBack(bool animate);
    // The script command "carry": the held object is used up, whatever the
    // tutorial or puzzle; one that came from the scene gets flag 64.
    virtual void Carry();
    // A puzzle's piece stays in its close-up: when the close-up of the scene
    // goes, a held object of that scene that the inventory lacks goes back to
    // its place (the scene's puzzle first puts back what it deals with itself).
    virtual void LeaveScene(const ka::CScene& scene);
    // The level goes: the hand lets go of its objects without touching them.
    virtual void Forget();
    // After a load: the object the hand hands back at the next idle frame.
    virtual void SetReturningObject(ka::CSceneObject* object) { m_Returning = object; }

    // Null while the hand is empty.
    virtual ka::CSceneObject* GetHeldObject() const { return m_Held; }
    ka::KeyString GetHeldObjectPath() const;
    ka::CSceneObject* GetReturningObject() const { return m_Returning; }
    bool IsEmpty() const { return m_Held == nullptr; }
    vx::graphics::CTexture* GetIcon() const { return m_Icon; }
    vx::misc::anim::CClip* GetClipVisual() const { return m_Clip; }
    // Where the hand last drew (shared by the whole game).
    static vx::misc::FloatVector GetPosition() { return s_Position; }

    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);

    // Tests give the pointer; null restores the system's.
    static void SetPointerSource(PointerSource source);
    // A scene object is back in its scene (not in the inventory): the click
    // that picked it up takes it again.
    static void ReturnToScene(const ka::CSceneObject& object);
    // "icons_<name>", else "icons_test".
    static vx::graphics::CTexture* FindIcon(const ka::CSceneObject& object);

private:
    void Empty();

    ka::CSceneObject* m_Returning = nullptr;
    ka::CSceneObject* m_Held = nullptr;
    vx::misc::anim::CClip* m_Clip = nullptr;
    vx::graphics::CTexture* m_Icon = nullptr;
    CInventory* m_Inventory = nullptr;
    static vx::misc::FloatVector s_Position;
};

} // namespace game
