#include "game/play/Hud.h"

#include "game/play/Hand.h"
#include "game/play/StandIn.h"

namespace game {

namespace {
bool g_Said = false;
void Say() { SayOnce(g_Said, "CHud: stand-in, no interface is shown over the views"); }
} // namespace

CHud::CHud() : m_Hand(std::make_unique<CHand>()) {}
CHud::~CHud() = default;

void CHud::Init(CViewManager&) { Say(); }
void CHud::Update() {}
void CHud::Draw(vx::graphics::CRenderer&) {}
bool CHud::OnPointerDown(const vx::misc::IntVector&) { return false; }
bool CHud::OnPointerMove(const vx::misc::IntVector&) { return false; }
bool CHud::OnPointerUp(const vx::misc::IntVector&) { return false; }
bool CHud::OnMenuButtonDown(const vx::misc::IntVector&) { return false; }
void CHud::OnShow() {}

} // namespace game
