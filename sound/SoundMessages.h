#pragma once
// Message boxes of the sound code. A box is modal: shown by a thread that holds
// the source pool's locks (the worker's refill pass, the device-change handler
// holding every slot) it would stop the game's main thread at its next slot
// operation until the user answers. Such threads open a CMessageDeferral
// before they take the locks; the boxes raised meanwhile are shown when the
// outermost deferral ends, after the locks are released.
namespace vx::sound {

// Shows the box now, or queues it while this thread has a deferral open.
void ShowSoundMessage(const char* caption, const char* text);

class CMessageDeferral {
public:
    CMessageDeferral();
    ~CMessageDeferral();
    CMessageDeferral(const CMessageDeferral&) = delete;
    CMessageDeferral& operator=(const CMessageDeferral&) = delete;
};

} // namespace vx::sound
