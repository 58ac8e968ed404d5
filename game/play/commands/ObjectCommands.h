#pragma once
// The game's commands on scene objects and on what the player carries:
// inventory and hand, flags and layers, hidden-object marks and the clip
// that a chain waits for. Each reads its parameters by position and does
// its work in its constructor; only "terminate_clip" and
// "uncatch_from_hand" wait.
#include "scene/scripts/Command.h"

#include <cstdint>

namespace vx::misc::anim {
class CClipObject;
} // namespace vx::misc::anim
namespace ka {
class CClipObject;
} // namespace ka

namespace game {

using ka::scripts::CCommandBase;
using ka::scripts::CommandNode;

// Object flags the game's commands set besides the scene engine's.
enum GameObjectFlags : std::uint16_t {
    kObjectHogTarget = 32, // found through a hidden-object scene's list
    kObjectUsedUp = 64,    // carried away by "carry" without coming from the inventory
};

// A command that finishes in its constructor.
class CInstantCommand : public CCommandBase {
public:
    using CCommandBase::CCommandBase;
    void Update() override {}
};

// "take" object: into the inventory with the take animation; hidden only
// when the inventory took it (a full one refuses it, and the object stays).
class CTakeCommand final : public CInstantCommand {
public:
    CTakeCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "remove" path: out of the inventory.
class CRemoveCommand final : public CInstantCommand {
public:
    CRemoveCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_visible" clip layer visible: the clip's "_object<layer>" sub-objects
// and the layer's flag bit, for layers 1 to 8.
class CSetVisibleCommand final : public CInstantCommand {
public:
    CSetVisibleCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "terminate_clip" clip index: waits for the sub-object's run to end, then
// stops the clip object.
class CTerminateClipCommand final : public CCommandBase {
public:
    CTerminateClipCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    void Update() override;

private:
    ka::CClipObject* m_ClipObject = nullptr;
    vx::misc::anim::CClipObject* m_SubObject = nullptr;
    float m_Elapsed = 0.0f;
    float m_Remaining = 0.0f;
};

// "hog_activate" object: enabled and a hidden-object target.
class CSetHogActivateCommand final : public CInstantCommand {
public:
    CSetHogActivateCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "hog_complete" object: enabled, found, and found in the active
// hidden-object scene's list.
class CSetHogCompleteCommand final : public CInstantCommand {
public:
    CSetHogCompleteCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "check_hog_effect": the refused-item comment, and the hard player's hidden
// "hog_effect" clips here and in the main view's scene.
class CCheckHogEffect final : public CInstantCommand {
public:
    CCheckHogEffect(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "catch" object: straight into the hand, not into the inventory.
class CCatchCommand final : public CInstantCommand {
public:
    CCatchCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "put_back": the hand lets go; an object the inventory lacks shows again.
class CPutBackCommand final : public CInstantCommand {
public:
    CPutBackCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_disable" object n: every object of that name in the scene, disabled
// for 1, enabled otherwise.
class CSetDisableCommand final : public CInstantCommand {
public:
    CSetDisableCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "carry": the hand's object is used up.
class CCarryCommand final : public CInstantCommand {
public:
    CCarryCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_flags" flags object: the flags word replaced, with its log line.
class CSetFlagsCommand final : public CInstantCommand {
public:
    CSetFlagsCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "add_flags" flags object: the bits set.
class CAddFlagsCommand final : public CInstantCommand {
public:
    CAddFlagsCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "uncatch_from_hand": nothing, for one frame.
class CUncatchFromHandCommand final : public CCommandBase {
public:
    using CCommandBase::CCommandBase;
    CUncatchFromHandCommand(const CommandNode&, ka::CScene* scene, void* owner) : CCommandBase(scene, owner) {}
    void Update() override { Finish(); }
};

} // namespace game
