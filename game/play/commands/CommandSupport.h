#pragma once
// What the game's script commands share: the game window they run for (the
// owner the level's scripts hand every command), parameters read by
// position, the three ways a command looks an object up, and the frame step
// of the waiting commands.
#include "scene/scripts/Command.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ka {
class CClipObject;
class CSceneObject;
} // namespace ka

namespace game {

class CGameWindow;
class CHud;

namespace commands {

// The game window a command runs for; null when the scripts were built
// without one (then every game command does nothing).
CGameWindow* WindowOf(const ka::scripts::CCommandBase& command);

// The parameter's value copied out of the node (commands keep no pointer into it).
std::string Text(const ka::scripts::CommandNode& node, std::size_t index);
// The value as a whole decimal number: text that is not a number reads as 0
// (with the scene engine's log line), a fraction is cut, and values beyond
// 32 bits are held at its ends.
std::int32_t Number(const ka::scripts::CommandNode& node, std::size_t index);
// The value of the first parameter of that name among the first `within`; empty when none.
std::string NamedText(const ka::scripts::CommandNode& node, std::string_view name, std::size_t within);

// Among the command's scene's own objects by name.
ka::CSceneObject* InScene(const ka::scripts::CCommandBase& command, const std::string& name);
// In the scene, else as "scene/object" of the command's level.
ka::CSceneObject* InSceneOrByPath(const ka::scripts::CCommandBase& command, const std::string& name);
// A clip object found in the scene or by path; null for any other kind.
ka::CClipObject* ClipInSceneOrByPath(const ka::scripts::CCommandBase& command, const std::string& name);

// The milliseconds a waiting game command advances by this frame: the game's
// frame time (at most 100 ms), never below 0, so a stall moves a wait by a
// tenth of a second and a negative first delta never lengthens it.
std::int32_t WaitStep();

// The aura rule of "say" and "rnd_say": shown when no aura is set or the text
// is the aura's; then the speech line shows it (not held).
void SayUnderAura(CHud& hud, std::int32_t textId);

} // namespace commands
} // namespace game
