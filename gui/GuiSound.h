#pragma once
// Internal: the sounds of windows and controls, started through the audio
// manager by a declared sound's id with every setting of its sound type. An
// empty id asks for nothing, and does not open the audio device.
#include "sound/AudioManager.h"

namespace vx::gui {

using sound::SoundId;

inline void PlayGuiSound(const SoundId& id)
{
    if (!id.IsEmpty()) sound::CAudioManager::Instance().PlaySound(id);
}

} // namespace vx::gui
