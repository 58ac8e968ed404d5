#pragma once
// A scene object that draws one texture image (a still picture or a frame
// sequence) at a centre, size and angle, tinted and optionally mirrored, and
// takes clicks only on its opaque pixels: through the alpha masks when they
// are loaded, otherwise through the texture's pixels (read back from the
// device the first time).
#include "core/math/Color.h"
#include "scene/SceneObject.h"

namespace vx::graphics {
class CTexture;
} // namespace vx::graphics

namespace ka {

class CImageObject final : public CPlacedSceneObject {
public:
    enum MirrorFlags : std::uint8_t { kMirrorHorizontal = 1, kMirrorVertical = 2 };

    explicit CImageObject(CScene* scene) : CPlacedSceneObject(scene) {}

    // BindRecord, placement and colour from the payload, the texture of its
    // image name (none when the texture table does not declare it).
    void LoadFromRecord(const ObjectRecord* record);

    // Advances a frame sequence by the frame delta of the scene's time group.
    void Update() override;
    bool HitTest(const vx::misc::IntVector& point) const override;
    SceneObjectType GetType() const override { return SceneObjectType::Image; }
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CImageObject>(*this); }
    void Draw(vx::graphics::CRenderer& renderer) override;

    vx::graphics::CTexture* GetImage() const { return m_Image; }
    // The declared length of the frame sequence in ms; 0 without an image.
    std::int32_t GetAnimationDuration() const;
    std::int32_t GetAnimationTime() const { return m_AnimationTime; }
    void Rewind() { m_AnimationTime = 0; }
    void SetColor(const vx::misc::Color& color) { m_Color = color; }
    const vx::misc::Color& GetColor() const { return m_Color; }
    std::uint8_t GetMirrorFlags() const { return m_Mirror; }

private:
    vx::graphics::CTexture* m_Image = nullptr;
    vx::misc::Color m_Color;
    std::uint8_t m_Mirror = 0;
    std::int32_t m_AnimationTime = 0;
};

// Below half a degree an angle draws and hit-tests as none.
inline constexpr float kNoRotation = 0.008726389f;
inline bool IsRotated(float angle) { return angle != 0.0f && !(angle < kNoRotation && angle > -kNoRotation); }

// The point relative to a drawn rectangle's top-left corner in the picture's
// own pixels: p less the centre, turned back by the angle, shifted by half the
// drawn size and scaled from the drawn to the natural size when the two
// differ. False when the drawn size is zero or the result is not a number.
bool ToPicturePixels(const vx::misc::FloatVector& p, const vx::misc::FloatVector& centre, float angle,
                     const vx::misc::FloatVector& drawn, const vx::misc::IntVector& natural,
                     vx::misc::FloatVector& out);
// Inside 0 <= x < width, 0 <= y < height (false for NaN).
bool InsidePicture(const vx::misc::FloatVector& v, const vx::misc::IntVector& natural);
// The pixel test of a texture frame at a point in its pixels: the alpha mask
// when the mask table is loaded, else the alpha byte of the pixel, reading the
// pixels back from the device once when the texture has no copy yet.
bool HitTestPixel(vx::graphics::CTexture& texture, int frame, const vx::misc::IntVector& pixel);

} // namespace ka
