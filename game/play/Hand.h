#pragma once
// The hand: the scene object the player carries with the pointer. Stand-in:
// the hand stays empty, so there is never anything to put back.
namespace ka {
class CSceneObject;
} // namespace ka

namespace game {

class CHand {
public:
    virtual ~CHand() = default;

    // The carried object goes back where it came from; `noSingleMinigame`:
    // no single minigame is active to deal with it first.
    virtual void PutBack(bool noSingleMinigame);
    // Empties the hand; the object stays where it is.
    virtual void Release() {}
    // Null while the hand is empty.
    virtual ka::CSceneObject* GetHeldObject() const { return nullptr; }
};

} // namespace game
