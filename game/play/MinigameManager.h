#pragma once
// The puzzles of the running level: created by the scripts' minigame blocks,
// activated with the scene on top, fed pointer input, drawn and saved.
// Stand-in: no minigame is kept, so none is active, none takes input and
// nothing is drawn; its save section keeps its declared size.
#include "core/math/Vector.h"

#include <cstdint>

namespace ka {
class CMinigameBase;
} // namespace ka
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CHog;

class CMinigameManager {
public:
    static constexpr std::int32_t kSaveSize = 7684;

    virtual ~CMinigameManager() = default;

    // On a level change: every minigame of the old level goes.
    virtual void DeleteAll();
    virtual void Update();
    // True: consumed. Only while the level's scripts are idle.
    virtual bool OnPointerDown(const vx::misc::IntVector& point);
    virtual bool OnPointerUp(const vx::misc::IntVector& point);
    virtual bool OnPointerMove(const vx::misc::IntVector& point);
    // After a press that went to the scene: something took it, or nothing did.
    virtual void OnClickHit();
    virtual void OnMissedClick(const vx::misc::IntVector& point);
    // The top view changed.
    virtual void OnViewChanged();
    virtual void DrawHogs(vx::graphics::CRenderer& renderer);
    virtual void DrawFinishEffectOnMainView(vx::graphics::CRenderer& renderer);
    // The active minigame when exactly one is active, else null.
    virtual ka::CMinigameBase* GetSingleActive() const;
    // The single active minigame when it is a hidden-object scene, else null.
    virtual CHog* GetActiveHog() const;
    std::int32_t GetSaveSize() const { return kSaveSize; }
};

} // namespace game
