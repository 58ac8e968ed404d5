/*
 * Collects the ids of requested sounds in one list, in call order and with repeats, until
 * ClearGuiSoundRequests empties it.
 */
#include "gui/GuiSound.h"

namespace vx::gui {

namespace {
std::vector<std::string>& Requests()
{
    static std::vector<std::string> requests;
    return requests;
}
} // namespace

void PlayGuiSound(const SoundId& id)
{
    if (id.IsEmpty()) return;
    Requests().emplace_back(id.CStr());
}

const std::vector<std::string>& GetGuiSoundRequests() { return Requests(); }
void ClearGuiSoundRequests() { Requests().clear(); }

} // namespace vx::gui
