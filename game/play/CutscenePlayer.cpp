/*
 * Placeholder answers for a player that runs no cut-scene: presses and moves are declined, so the
 * caller keeps them.
 */
#include "game/play/CutscenePlayer.h"

#include "game/play/StandIn.h"

namespace game {

namespace {
bool g_Said = false;
// Play and Update share this flag, so whichever runs first uses up the one message.
void Say() { SayOnce(g_Said, "CCutscenePlayer: stand-in, no cut-scene plays"); }
} // namespace

void CCutscenePlayer::Play(const char*) { Say(); }
bool CCutscenePlayer::OnClick(const vx::misc::IntVector&) { return false; }
bool CCutscenePlayer::OnMouseMove(const vx::misc::IntVector&) { return false; }
void CCutscenePlayer::Update() { Say(); }
void CCutscenePlayer::Draw(vx::graphics::CRenderer&) {}
void CCutscenePlayer::BeginZoom(vx::graphics::CRenderer&) {}
void CCutscenePlayer::FadePlayArea(vx::graphics::CRenderer&) {}

} // namespace game
