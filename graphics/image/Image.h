#pragma once
// A drawable picture: a texture handle together with where and how to draw
// it (destination rectangle in design units, an optional pixel source
// rectangle, a transform, a scale, a colour, nine-slice and pixel-snap flags)
// and, for an animated texture, a timer of its own in the time system's root
// group whose time picks the frame shown. Widgets, cursors and game objects
// keep one per picture. Main thread only.
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "core/time/TimeSystem.h"
#include "graphics/ShortRect.h"

#include <cstdint>
#include <memory>

namespace vx::graphics {

class CRenderer;
class CTexture;

class CImage {
public:
    enum Flags : std::uint32_t { kNineSlice = 1, kPixelSnap = 2 };

    // No texture: draws nothing.
    CImage() = default;
    // The handle is not owned (as a rule one of the texture manager's).
    explicit CImage(CTexture* texture);
    // The texture manager's handle of that image; an unknown name is logged
    // and leaves the image without texture.
    static CImage CImageFromName(const char* name);

    // A copy gets a clone of the timer and a source rectangle of its own.
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    CImage(CImage&& other) noexcept = default;
    CImage& operator=(CImage&& other) noexcept = default;
    ~CImage() = default;

    // Timer: none for a static texture; back to time 0 and speed 1 (made when
    // missing) for an animated one. With a texture, transform, scale, colour,
    // rectangle (0, 0, texture size) and flags go back to their defaults.
    void ResetAnimation();
    // Without reset only an animated texture without a timer gets one.
    void SetTexture(CTexture* texture, bool reset = true);
    void SetTextureByName(const char* name, bool reset = true);
    CTexture* GetTexture() const { return m_Texture; }

    // A width or height of 0 takes the texture's (with a texture).
    void SetRect(const misc::FloatRect& rect);
    const misc::FloatRect& GetRect() const { return m_Rect; }
    // Pixels of the surface, narrowed to 16 bits; a width or height of -1
    // removes it. Ignored while the texture is animated (frames pick their part).
    void SetSourceRect(int x, int y, int width, int height);
    bool HasSourceRect() const { return m_SourceRect != nullptr; }
    // The source rectangle, or the texture's first part in surface pixels.
    CShortRect GetSourceRect() const;
    // The texture's width and height, (0, 0) without one.
    misc::IntVector GetSize() const;
    bool IsAnimated() const;

    void SetMatrix(const misc::FloatMatrix& matrix) { m_Matrix = matrix; }
    const misc::FloatMatrix& GetMatrix() const { return m_Matrix; }
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    void SetColor(const misc::Color& color) { m_Color = color; }
    const misc::Color& GetColor() const { return m_Color; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }
    std::uint32_t GetFlags() const { return m_Flags; }
    void SetNineSlice(bool on) { m_Flags = on ? (m_Flags | kNineSlice) : (m_Flags & ~std::uint32_t(kNineSlice)); }
    void SetPixelSnap(bool on) { m_Flags = on ? (m_Flags | kPixelSnap) : (m_Flags & ~std::uint32_t(kPixelSnap)); }

    // ---- Animation control (nothing without a timer) ----
    // The time at which frame n of the sequence starts.
    void SeekToFrame(int n);
    // The time (ms) of the frame animation.
    void SetTime(std::int32_t ms);
    void PauseAnimation(bool pause);
    void SetAnimationSpeed(int speed);
    // 1.0 without a timer.
    float GetAnimationSpeed() const;
    core::CTimer* GetTimer() const { return m_Timer.Get(); }

    // ---- Drawing ----
    // Own rectangle and transform.
    void Draw(CRenderer& renderer) const;
    // At (x, y) in the texture's size.
    void DrawAt(CRenderer& renderer, float x, float y) const;
    void DrawInRect(CRenderer& renderer, const misc::FloatRect& rect) const;
    void DrawWithMatrix(CRenderer& renderer, const misc::FloatMatrix& matrix) const;
    void DrawInRectWithMatrix(CRenderer& renderer, const misc::FloatRect& rect, const misc::FloatMatrix& matrix) const;

private:
    void DrawImpl(CRenderer& renderer, const misc::FloatRect& rect, const misc::FloatMatrix& matrix) const;

    core::CTimerPtr m_Timer;
    CTexture* m_Texture = nullptr;
    misc::FloatRect m_Rect;
    std::unique_ptr<CShortRect> m_SourceRect;
    misc::FloatMatrix m_Matrix;
    float m_Scale = 1.0f;
    misc::Color m_Color;
    std::uint32_t m_Flags = 0;
};

} // namespace vx::graphics
