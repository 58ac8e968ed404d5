/*
 * Keeps a list of scene objects moving along random one-second curves. Init collects them and
 * starts the first legs; Update advances each clock, swaps in a new leg when one ends and places
 * the object on its curve.
 */
#include "game/minigames/RandomMoveMinigame.h"

#include "game/minigames/PuzzleCommon.h"
#include "game/play/RandomFloat.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

namespace game {

void CRandomMoveMinigame::Init()
{
    m_Wanderers.clear();
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (const auto& object : scene->GetObjects()) {
        const ka::SceneObjectType type = object->GetType();
        if (type != ka::SceneObjectType::Image && type != ka::SceneObjectType::Clip) continue;
        Wanderer& wanderer = m_Wanderers.emplace_back();
        wanderer.Object = object.get();
        const vx::misc::FloatVector start = RandomPoint();
        StartLeg(wanderer, start);
        // Placed at once, so the object does not show at its scene position before the first
        // Update.
        wanderer.Object->SetPosition(start.X, start.Y);
    }
}

void CRandomMoveMinigame::Update()
{
    const float seconds = FrameSeconds();
    for (Wanderer& wanderer : m_Wanderers) {
        wanderer.Clock += seconds;
        // The old end point is read before StartLeg clears the path, so the legs join without a
        // jump. Time past the end is dropped: a clock of 1.02 restarts at 0.
        if (wanderer.Clock >= 1.0f) StartLeg(wanderer, wanderer.Path.Evaluate(1.0f));
        const vx::misc::FloatVector at = wanderer.Path.Evaluate(wanderer.Clock);
        wanderer.Object->SetPosition(at.X, at.Y);
    }
}

vx::misc::FloatVector CRandomMoveMinigame::RandomPoint()
{
    const float x = RandomFloat(0.0f, kWidth);
    return {x, RandomFloat(0.0f, kHeight)};
}

void CRandomMoveMinigame::StartLeg(Wanderer& wanderer, const vx::misc::FloatVector& start)
{
    wanderer.Path.Clear();
    wanderer.Path.AddKey(0.0f, start);
    wanderer.Path.AddKey(1.0f, RandomPoint());
    wanderer.Clock = 0.0f;
}

} // namespace game
