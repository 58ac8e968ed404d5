#pragma once
// The base of the game's short animations. The owner keeps its effects in a
// list, updates each once a frame with the frame time in seconds, lets each
// wrap the drawing of what it animates (BeginDraw, the owner's draw,
// EndDraw), draws it, and deletes it once it reports that it has finished.
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CBaseEffect {
public:
    CBaseEffect() = default;
    CBaseEffect(const CBaseEffect&) = delete;
    CBaseEffect& operator=(const CBaseEffect&) = delete;

    // Owners delete effects through the base.
    virtual ~CBaseEffect() = default;
    // Before the owner draws what the effect animates.
    virtual void BeginDraw(vx::graphics::CRenderer&) {}
    // After it: restores the state a subclass's BeginDraw pushed.
    virtual void EndDraw(vx::graphics::CRenderer& renderer);
    // The effect's own picture, over the animated content.
    virtual void Draw(vx::graphics::CRenderer&) {}
    virtual void Update(float seconds) = 0;
    // Completes the effect's main action at once.
    virtual void Finish() {}

    bool IsFinished() const { return m_Finished; }
    void SetFinished(bool finished) { m_Finished = finished; }

private:
    bool m_Finished = false;
};

// The design frame filled with black at that strength (0 clear, 1 black;
// limited to the range); nothing is drawn while clear.
void DrawBlackOver(vx::graphics::CRenderer& renderer, float strength);

} // namespace game
