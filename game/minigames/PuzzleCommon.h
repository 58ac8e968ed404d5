#pragma once
// What the close-up puzzles share: the pointer in their scene, the frame
// time in seconds, and the start-up checks of the declarations they play.
#include "core/math/Vector.h"

namespace game {

class CMinigame;

// The design-space point in the minigame's scene through its view, truncated
// to whole units; the point itself while the minigame has no view.
vx::misc::IntVector ToScenePoint(const CMinigame& minigame, const vx::misc::IntVector& point);
// GetFrameDeltaMs in seconds.
float FrameSeconds();
// One log line, naming the puzzle, when the sound table lacks the sound or
// the particle table the declaration; the puzzle plays on without it.
// False when it is missing.
bool CheckSoundDeclared(const char* puzzle, const char* sound);
bool CheckParticlesDeclared(const char* puzzle, const char* particles);
// "<puzzle>: solved" in the log (written through at once), then
// CMinigame::OnSolved (leaving the close-up only when told): a run's log tells which
// puzzles were played to the end. Nothing once the puzzle is solved; a skip
// (Solve) calls OnSolved itself and writes no such line.
void SolvePuzzle(CMinigame& minigame, const char* puzzle, bool leaveCloseup = false);

} // namespace game
