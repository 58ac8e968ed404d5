/*
 * Makes a complete clip usable wherever a CClipObject is expected. Placement, colour, flags and
 * updates go straight to the nested clip, while play control, seeking and muting are passed to the
 * base class as well. SetClip, directly or through LoadFromTrack, chooses which clip is nested;
 * the name asked for is kept beside it.
 */
#pragma once
// The clip-view object: a whole nested clip shown as one object of another,
// with its placement, colour, flags and play control forwarded to it.
#include "anim/Clip.h"
#include "anim/ClipObject.h"

namespace vx::misc::anim {

class CClipViewObject final : public CClipObject {
public:
    CClipViewObject() = default;
    explicit CClipViewObject(const char* clip);
    CClipViewObject(const CClipViewObject& other) = default;

    void Render(graphics::CRenderer& renderer) override;
    void Update() override { m_Clip.Update(); }
    const CHashedString& GetResourceName() const override { return m_ClipName; }
    FloatVector GetPosition() const override { return m_Clip.GetPosition(); }
    void SetPosition(const FloatVector& position) override { m_Clip.SetPosition(position); }
    // The nested clip's size from the top-left and bottom-right corners.
    void SetQuad(const FloatQuad& corners) override;
    FloatQuad GetQuad() const override;
    void ResetQuad() override;
    void SetRotation(float rotation) override { m_Clip.SetRotation(rotation); }
    float GetRotation() const override { return m_Clip.GetRotation(); }
    void SetColor(const Color& color) override { m_Clip.SetColor(color); }
    Color GetColor() const override { return m_Clip.GetColor(); }
    void SetAdditive(bool additive) override { m_Clip.SetAdditive(additive); }
    bool IsAdditive() const override { return m_Clip.IsAdditive(); }
    std::uint32_t GetFlags() const override { return m_Clip.GetFlags(); }
    void SetFlags(std::uint32_t flags) override { m_Clip.SetFlags(flags); }
    void AddFlags(std::uint32_t mask) override { m_Clip.AddFlags(mask); }
    void RemoveFlags(std::uint32_t mask) override { m_Clip.RemoveFlags(mask); }
    void ReloadResources() override { m_Clip.ReloadResources(); }
    void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper) override;
    const char* GetTypeName() const override { return "clip"; }
    // The copy goes member by member through the defaulted copy constructor, so how much a clone
    // shares with its source is decided by the copying of CClip and the base class.
    std::unique_ptr<CClipObject> Clone() const override { return std::make_unique<CClipViewObject>(*this); }
    void SetMuted(bool muted) override;
    void StopSounds() override;
    void SeekTo(std::int32_t time, bool apply, const CObjectTransform& transform) override;
    void SetTime(std::int32_t time, bool apply, const CObjectTransform& transform) override;
    void Play() override;
    void Pause() override;
    void Stop() override;

    // Loads the nested clip at its natural size, centred at (0, 0), playing.
    void SetClip(const CHashedString& name);
    // Play or seek calls made on this reference reach only the nested clip; the overrides above
    // also tell CClipObject.
    CClip& GetClip() { return m_Clip; }
    const CClip& GetClip() const { return m_Clip; }

private:
    // The name last given to SetClip, set before the load and kept whatever the load finds.
    // GetResourceName returns a reference to it, so the next SetClip changes what that reference
    // shows.
    ClipName m_ClipName;
    CClip m_Clip;
};

} // namespace vx::misc::anim
