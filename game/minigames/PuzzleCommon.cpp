/*
 * Gives the puzzles their pointer conversion, frame time, declaration checks and one shared way to
 * report a win. The two checks only warn and return false, so a caller may ignore the result and
 * carry on. SolvePuzzle relies on the minigame's own solved state, which makes a repeated call
 * harmless.
 */
#include "game/minigames/PuzzleCommon.h"

#include "anim/ParticleTable.h"
#include "core/log/Log.h"
#include "game/play/FrameTime.h"
#include "game/play/minigame/Minigame.h"
#include "scene/SceneView.h"
#include "sound/AudioManager.h"

namespace game {

vx::misc::IntVector ToScenePoint(const CMinigame& minigame, const vx::misc::IntVector& point)
{
    const ka::CSceneView* view = minigame.GetView();
    return view ? vx::misc::IntVector(view->ViewToScene(vx::misc::FloatVector(point))) : point;
}

// A frame of 16 ms gives 0.016; the cast comes before the division, so the fraction survives.
float FrameSeconds() { return static_cast<float>(GetFrameDeltaMs()) / 1000.0f; }

bool CheckSoundDeclared(const char* puzzle, const char* sound)
{
    if (vx::sound::CAudioManager::Instance().HasSoundType(sound)) return true;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "%s: no sound '%s', it stays silent", puzzle,
                                     sound);
    return false;
}

bool CheckParticlesDeclared(const char* puzzle, const char* particles)
{
    if (vx::misc::anim::CParticleTable::Instance().Find(particles)) return true;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "%s: no particles '%s', none are shown", puzzle,
                                     particles);
    return false;
}

void SolvePuzzle(CMinigame& minigame, const char* puzzle, bool leaveCloseup)
{
    // A skip may have solved it while its winning moves still ran.
    if (minigame.IsSolved()) return;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "%s: solved", puzzle);
    // On disk at once: whoever watches a run learns of it when it happens.
    vx::core::CLog::Instance().Flush();
    // Called last, so the log line is already written whatever OnSolved sets off.
    minigame.OnSolved(leaveCloseup);
}

} // namespace game
