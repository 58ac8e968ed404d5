#include "game/play/BaseEffect.h"

#include "graphics/Renderer.h"

namespace game {

void CBaseEffect::EndDraw(vx::graphics::CRenderer& renderer) { renderer.PopState(); }

} // namespace game
