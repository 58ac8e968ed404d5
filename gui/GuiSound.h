#pragma once
// The sounds of windows and controls, started by a declared sound's id with
// every further setting of its sound type.
//
// The audio manager does not exist in the engine yet. Until it does, this is a
// stand-in that plays nothing: it only keeps the ids it was asked for, so that
// tests can see what would have played. An empty id asks for nothing.
#include "core/strings/HashedString.h"

#include <string>
#include <vector>

namespace vx::gui {

using SoundId = misc::THashedString<char, 88>;

void PlayGuiSound(const SoundId& id);

// The ids asked for since the start of the process, oldest first.
const std::vector<std::string>& GetGuiSoundRequests();
void ClearGuiSoundRequests();

} // namespace vx::gui
