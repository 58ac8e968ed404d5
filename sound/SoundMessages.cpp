/*
 * Shows the sound code's message boxes, or queues them until the thread's outermost deferral ends.
 */
#include "sound/SoundMessages.h"

#include "core/diag/MessageBox.h"

#include <string>
#include <utility>
#include <vector>

namespace vx::sound {

namespace {
struct SDeferred {
    int depth = 0;
    std::vector<std::pair<std::string, std::string>> boxes;
};
// One per thread, so a deferral on the worker does not hold back the main thread's boxes.
thread_local SDeferred t_Deferred;
} // namespace

void ShowSoundMessage(const char* caption, const char* text)
{
    if (t_Deferred.depth > 0) {
        t_Deferred.boxes.emplace_back(caption ? caption : "", text ? text : "");
        return;
    }
    diag::ShowMessageBox(caption, text);
}

CMessageDeferral::CMessageDeferral() { ++t_Deferred.depth; }

CMessageDeferral::~CMessageDeferral()
{
    if (--t_Deferred.depth > 0) return;
    std::vector<std::pair<std::string, std::string>> boxes;
    // Emptied before showing, so the queue is ready for boxes raised meanwhile.
    boxes.swap(t_Deferred.boxes);
    for (const auto& [caption, text] : boxes) diag::ShowMessageBox(caption.c_str(), text.c_str());
}

} // namespace vx::sound
