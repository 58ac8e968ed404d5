#pragma once
// The image object of a clip: one declared texture, possibly animated, on a
// free quadrilateral with a colour, flips and optional additive blending.
// Changes below 0.1 units (position, corners) or 0.001 radians are ignored, so
// interpolation steps that do not move the picture do not rebuild its quad.
#include "anim/ClipObject.h"

namespace vx::graphics {
class CTexture;
} // namespace vx::graphics

namespace vx::misc::anim {

class CImageObject final : public CClipObject {
public:
    explicit CImageObject(const char* texture = nullptr);
    CImageObject(const CImageObject& other) = default;

    void Render(graphics::CRenderer& renderer) override;
    // Advances an animated texture by the last frame, whatever the play state.
    void Update() override;
    const CHashedString& GetResourceName() const override;
    FloatVector GetPosition() const override { return m_Box.Position; }
    void SetPosition(const FloatVector& position) override;
    void SetQuad(const FloatQuad& corners) override;
    FloatQuad GetQuad() const override { return m_Box.Corners; }
    // The texture's natural size, centred; nothing without a texture.
    void ResetQuad() override;
    void SetRotation(float rotation) override;
    float GetRotation() const override { return m_Box.Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditive(bool additive) override { m_Additive = additive; }
    bool IsAdditive() const override { return m_Additive; }
    std::uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(std::uint32_t flags) override;
    OrientedBox GetOrientedBox() const override { return m_Box; }
    void LoadFromTrack(const ClipTrack& track, LoadPathHelper& helper) override;
    const char* GetTypeName() const override { return "image"; }
    std::unique_ptr<CClipObject> Clone() const override { return std::make_unique<CImageObject>(*this); }
    // Restarts an animated texture.
    void Play() override;

    void SetTexture(const char* name);
    graphics::CTexture* GetTexture() const { return m_Texture; }
    std::int32_t GetFrameTime() const { return m_FrameTime; }
    // The corners as drawn: the world quad with the flips applied.
    const FloatQuad& GetDrawnQuad();

private:
    graphics::CTexture* m_Texture = nullptr;
    OrientedBox m_Box;
    Color m_Color;
    std::int32_t m_FrameTime = 0;
    FloatQuad m_Quad;
    std::uint8_t m_Flags = 0;
    bool m_Additive = false;
    bool m_Dirty = false;
};

} // namespace vx::misc::anim
