/*
 * Ramps the strength of a black overlay up or down over time and calls back once when the time is
 * up.
 */
#include "game/play/window/ScreenFade.h"

#include "game/play/BaseEffect.h"

namespace game {

void CScreenFade::Start(int direction)
{
    m_Direction = direction;
    m_Active = true;
    m_Elapsed = 0.0f;
    m_Value = direction == 1 ? 0.0f : 1.0f;
}

void CScreenFade::Update(float seconds)
{
    if (!m_Active) return;
    m_Elapsed += seconds;
    if (m_Elapsed < kDuration) {
        m_Value += 3.0f * seconds * (m_Direction == 1 ? 1.0f : -1.0f);
        return;
    }
    // The fade's state is settled before the callback, so a Start made inside it is not
    // overwritten.
    m_Active = false;
    m_Value = 0.0f;
    if (m_Callback) m_Callback->OnCallBack(0);
}

void CScreenFade::Draw(vx::graphics::CRenderer& renderer) const { DrawBlackOver(renderer, m_Value); }

} // namespace game
