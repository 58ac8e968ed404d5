/*
 * Supplies the default end of an effect's drawing and a black overlay for fades.
 */
#include "game/play/BaseEffect.h"

#include "graphics/Renderer.h"

#include <algorithm>

namespace game {

// Pops one state, so a subclass whose BeginDraw pushes none, or several, must override this.
void CBaseEffect::EndDraw(vx::graphics::CRenderer& renderer) { renderer.PopState(); }

void DrawBlackOver(vx::graphics::CRenderer& renderer, float strength)
{
    // Truncated: 0.5 gives 127, and strengths below 1/255 draw nothing.
    const int alpha = static_cast<int>(std::clamp(strength, 0.0f, 1.0f) * 255.0f);
    if (alpha == 0) return;
    const vx::misc::IntVector size = renderer.GetSourceSize();
    // Filled: an outline would leave the picture as it was.
    renderer.FillQuad(vx::misc::FloatQuad(0.0f, 0.0f, static_cast<float>(size.X), static_cast<float>(size.Y)),
                      vx::misc::Color(alpha, 0, 0, 0));
}

} // namespace game
