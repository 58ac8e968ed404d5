#pragma once
// One-operation completion callback used by the sound player, windows, dialogs
// and the music player. The argument is either a code chosen by the caller or
// the address of the object that reports, so it is pointer-sized.
#include <cstdint>

namespace game {

class ICallBack {
public:
    virtual void OnCallBack(std::uintptr_t argument) = 0;
    virtual ~ICallBack() = default;
};

} // namespace game
