#pragma once
// The cut-scene player of the running game: videos with subtitles, a skip
// button, black fades and the zoom into the play area. Stand-in: no
// cut-scene plays, so it never takes input and draws nothing.
#include "core/math/Vector.h"

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CCutscenePlayer {
public:
    virtual ~CCutscenePlayer() = default;

    virtual void Play(const char* name);
    // The last cut-scene ended or was skipped.
    virtual bool IsDone() const { return true; }
    // Between the start and the end of a cut-scene: scene switches run at once.
    virtual bool IsBusy() const { return false; }
    // A video of the cut-scene plays.
    virtual bool IsPlaying() const { return false; }
    // The play area is being zoomed before or after a video.
    virtual bool IsZooming() const { return false; }
    // True: the press (or release) belongs to the cut-scene.
    virtual bool OnClick(const vx::misc::IntVector& point);
    virtual bool OnMouseMove(const vx::misc::IntVector& point);
    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // The zoom's transform and clip, inside a state the caller saved.
    virtual void BeginZoom(vx::graphics::CRenderer& renderer);
    // The zoom's fade colour over the play area.
    virtual void FadePlayArea(vx::graphics::CRenderer& renderer);
};

} // namespace game
