#pragma once
// A short fade of the whole design frame to or from black, owned as a member
// by the windows that fade (the game window among them). A fade lasts 0.35 s
// and always ends clear: the window its callback shows runs its own fade.
#include "core/misc/ICallBack.h"

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CScreenFade {
public:
    static constexpr float kDuration = 0.35f;

    // The callback is told 0 when a fade ends; it must outlive the fade.
    explicit CScreenFade(ICallBack* callback) : m_Callback(callback) {}

    // Direction 1 darkens from clear; any other value brightens from black.
    // Starting again before the end restarts the fade.
    void Start(int direction);
    void Update(float seconds);
    // Black over the design frame at the fade's strength (nothing while clear).
    void Draw(vx::graphics::CRenderer& renderer) const;
    bool IsActive() const { return m_Active; }
    float GetValue() const { return m_Value; }

private:
    float m_Elapsed = 0.0f;
    float m_Value = 0.0f;
    bool m_Active = false;
    int m_Direction = 0;
    ICallBack* m_Callback = nullptr;
};

} // namespace game
