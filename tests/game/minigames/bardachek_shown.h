#pragma once
// The code that the code wheel lock's scene itself shows, without its
// puzzle: each wheel shows the one digit image "d_w" that is not hidden.
#include "game/minigames/BardachekMinigame.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

#include <string>

namespace game::bardachektest {

// Wheel 1 first; -1 when a wheel shows no digit or more than one.
inline int ShownCode(const ka::CScene& scene)
{
    int code = 0;
    for (int wheel = 1; wheel <= CBardachekMinigame::kWheels; ++wheel) {
        int shown = -1;
        for (int d = 0; d <= 9; ++d) {
            const ka::CSceneObject* digit = scene.FindObject((std::to_string(d) + "_" + std::to_string(wheel)).c_str());
            if (!digit || !digit->IsActive()) continue;
            if (shown >= 0) return -1;
            shown = d;
        }
        if (shown < 0) return -1;
        code = code * 10 + shown;
    }
    return code;
}

} // namespace game::bardachektest
