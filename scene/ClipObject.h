#pragma once
// A scene object that plays an animation clip. It takes clicks on the clip's
// rectangle, or, when its record asks for precise hits, only on the opaque
// pixels of the clip's image objects, searched through nested clips.
//
// A clip is prepared once, before its first update, draw, precise hit test or
// state load: it goes to time 0 and, when it is marked playing, its one-shot
// parts jump to their end (looping parts go on), all muted and with the
// sounds of those key points stopped, so a scene restored from a saved game
// does not replay what already happened.
#include "anim/Clip.h"
#include "scene/SceneObject.h"

namespace ka {

class CClipObject final : public CSceneObject {
public:
    enum StateFlags : std::uint8_t { kPrecise = 1, kPlaying = 2, kPrepared = 4 };
    // The playing mark in the saved flags word.
    static constexpr std::int32_t kSavedPlayingBit = 0x40000000;

    explicit CClipObject(CScene* scene) : CSceneObject(scene) {}

    // BindRecord; the clip of the payload's name (placement reset), then its
    // colour, centre, size, rotation and mirroring; precise and playing from
    // use_alpha and animation. A clip the table lacks leaves it empty (logged).
    void LoadFromRecord(const ObjectRecord* record);

    void Update() override;
    bool HitTest(const vx::misc::IntVector& point) const override;
    SceneObjectType GetType() const override { return SceneObjectType::Clip; }
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CClipObject>(*this); }
    void SetPosition(float x, float y) override { m_Clip.SetPosition({x, y}); }
    vx::misc::FloatVector GetPosition() const override { return m_Clip.GetPosition(); }
    vx::misc::FloatVector GetSize() const override { return m_Clip.GetSize(); }
    void SetSize(float width, float height) override { m_Clip.SetSize({width, height}); }
    float GetAngle() const override { return m_Clip.GetRotation(); }
    void SetAngle(float angle) override { m_Clip.SetRotation(angle); }
    // Guid, then the flags word with bit 30 for the playing mark.
    void SaveState(CSaveWriter& writer) const override;
    bool LoadState(CSaveReader& reader) override;
    void Draw(vx::graphics::CRenderer& renderer) override;

    // Marks it playing and plays the clip from its beginning.
    void Restart();
    // Clears the mark; the clip goes back to time 0 and holds there.
    void Stop();
    // The longest duration among the clip's one-shot objects; -1 when none.
    std::int32_t GetOnceDuration() const;
    vx::misc::anim::CClip& GetClip() { return m_Clip; }
    const vx::misc::anim::CClip& GetClip() const { return m_Clip; }
    bool IsPlaying() const { return (m_State & kPlaying) != 0; }
    bool IsPrecise() const { return (m_State & kPrecise) != 0; }
    bool IsPrepared() const { return (m_State & kPrepared) != 0; }

private:
    void Prepare();
    void PrepareOnce() const
    {
        if (!IsPrepared()) const_cast<CClipObject*>(this)->Prepare();
    }

    vx::misc::anim::CClip m_Clip;
    std::uint8_t m_State = 0;
};

// The precise test: true when a visible image object of the clip, or of a
// clip nested in it through a clip-view object, has an opaque pixel at the
// point (in the clip's natural coordinates).
bool HitTestClip(const vx::misc::anim::CClip& clip, const vx::misc::FloatVector& point);

} // namespace ka
