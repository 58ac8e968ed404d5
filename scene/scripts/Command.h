#pragma once
// The contract of every script command, built-in or the game's: a command is
// made from a command node of the script image by its registered factory,
// does its immediate work in its constructor, and, when it has to wait, is
// updated once per frame by its owner (a block or a composite command) until
// it finishes itself. The owner deletes it as soon as it has finished; a
// command that finished in its constructor is never updated.
//
// A command copies what it needs from its node while it is constructed and
// keeps no pointer into it: a node may live in a temporary buffer that lasts
// only for the creating call. Only the composites walk their children in the
// image afterwards.
#include "scene/scripts/ScriptRecords.h"

#include <cstdint>
#include <string_view>

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka

namespace ka::scripts {

class CCommandBase {
public:
    // owner: whatever the level's scripts were created for (the game hands its
    // game window); the scene engine never looks at it.
    CCommandBase(CScene* scene, void* owner) : m_Scene(scene), m_Owner(owner) {}
    virtual ~CCommandBase() = default;
    CCommandBase(const CCommandBase&) = delete;
    CCommandBase& operator=(const CCommandBase&) = delete;

    // One frame of an unfinished command.
    virtual void Update() = 0;

    bool IsFinished() const { return m_Finished; }
    // Once finished, a command stays finished.
    void Finish() { m_Finished = true; }
    CScene* GetScene() const { return m_Scene; }
    void* GetOwner() const { return m_Owner; }

    // An object path relative to the command's scene: "object", "group.child"
    // (everything after the first "." is the child's name), "scene/object" or
    // "scene/group.child" (only the first "/" splits; the scene is another of
    // the same level). Names compare exactly; null when any part is missing.
    CSceneObject* FindObject(std::string_view path) const;

protected:
    // The milliseconds a waiting command advances by this frame: the time
    // system's frame length, uncapped, but never below 0 (the first frame's
    // delta can be negative, and a wait must never grow).
    static std::int32_t FrameStep();

private:
    bool m_Finished = false;
    CScene* m_Scene;
    void* m_Owner;
};

// Parameters by position, from 0.
std::string_view ParameterValue(const CommandNode& node, std::size_t index);
// A decimal number (integer or fraction) at the start of the text, as the
// commands read their numbers; 0, with a log line, when there is none.
double ParameterNumber(const CommandNode& node, std::size_t index);

} // namespace ka::scripts
