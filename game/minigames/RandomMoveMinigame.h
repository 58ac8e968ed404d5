#pragma once
// The wandering close-up: every image and clip object of the scene drifts
// across the 1920 by 1080 design space, each on a curve from a random start
// to a random target that it reaches in one second of game time; there the
// target becomes the next start and a new target is drawn. It takes every
// pointer press and move, draws nothing of its own, cannot be solved and
// saves nothing. No type name is registered for it: nothing creates it in
// the game.
#include "core/math/Vector.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"

#include <vector>

namespace ka {
class CSceneObject;
} // namespace ka

namespace game {

class CRandomMoveMinigame : public CMinigame {
public:
    static constexpr float kWidth = 1920.0f;
    static constexpr float kHeight = 1080.0f;

    struct Wanderer {
        ka::CSceneObject* Object = nullptr;
        TSplineFunc<vx::misc::FloatVector> Path;
        // Seconds into the leg, 0 to 1.
        float Clock = 0.0f;
    };

    // Each wanderer gets a fresh start and target, so Init again restarts
    // them from the generator's next numbers.
    void Init() override;
    void Solve() override {}
    void Update() override;
    bool OnPointerDown(const vx::misc::IntVector&) override { return true; }
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    const std::vector<Wanderer>& GetWanderers() const { return m_Wanderers; }

private:
    static vx::misc::FloatVector RandomPoint();
    // The curve from start to a new random target.
    static void StartLeg(Wanderer& wanderer, const vx::misc::FloatVector& start);

    std::vector<Wanderer> m_Wanderers;
};

} // namespace game
