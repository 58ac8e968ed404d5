#include "game/play/MinisceneView.h"

namespace game {

bool CMinisceneView::IsCloseClick(int, int) const { return false; }
bool CMinisceneView::IsCloseButtonHit(int, int) const { return false; }

} // namespace game
