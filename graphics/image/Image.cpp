/*
 * Draws a texture, or a part of it, as a picture with its own rectangle, scale, colour, matrix and
 * flags. The public draw calls differ only in the rectangle and matrix they hand to DrawImpl,
 * which picks the texture part and calls the renderer. For an animated texture a timer holds the
 * playing time, and DrawImpl turns that time into a frame at each draw, so seeking and speed
 * changes act on the timer alone. Most state is put back by ResetAnimation, which reads m_Texture
 * and so must run after it is set.
 */
#include "graphics/image/Image.h"

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <cmath>
#include <cstdint>

namespace vx::graphics {

using misc::FloatMatrix;
using misc::FloatRect;

namespace {

constexpr const char* kChannel = "graphics";

CTexture* LookUp(const char* name)
{
    CTexture* texture = CTextureManager::Instance().GetTexture(name);
    // An empty name asks for no picture; any other that finds none is a content fault.
    if (!texture && name && *name)
        core::CLog::Instance().Write(kChannel, core::CLog::Warning, "image \"%s\" not found", name);
    return texture;
}

// size x fraction truncated toward zero; a damaged record's fraction gives
// no out-of-range value.
std::int32_t TruncatedPixels(double size, float fraction)
{
    // Examples: 256 x 0.1 is about 25.6 and gives 25, and -0.5 gives 0.
    const double value = std::trunc(size * static_cast<double>(fraction));
    // Only NaN differs from itself. It and the out-of-range values below are caught first because
    // converting them to an integer is undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace

CImage::CImage(CTexture* texture) : m_Texture(texture) { ResetAnimation(); }

CImage CImage::CImageFromName(const char* name) { return CImage(LookUp(name)); }

// The source rectangle is owned through a unique_ptr, so each image gets its own copy, while the
// texture pointer is shared. A new field has to be added both here and in operator=.
CImage::CImage(const CImage& other)
    : m_Timer(other.m_Timer),
      m_Texture(other.m_Texture),
      m_Rect(other.m_Rect),
      m_SourceRect(other.m_SourceRect ? std::make_unique<CShortRect>(*other.m_SourceRect) : nullptr),
      m_Matrix(other.m_Matrix),
      m_Scale(other.m_Scale),
      m_Color(other.m_Color),
      m_Flags(other.m_Flags)
{}

CImage& CImage::operator=(const CImage& other)
{
    if (this == &other) return *this;
    m_Timer = other.m_Timer;
    m_Texture = other.m_Texture;
    m_Rect = other.m_Rect;
    // Three cases: drop ours, overwrite ours in place, or allocate one, so an existing allocation
    // is reused.
    if (!other.m_SourceRect)
        m_SourceRect.reset();
    else if (m_SourceRect)
        *m_SourceRect = *other.m_SourceRect;
    else
        m_SourceRect = std::make_unique<CShortRect>(*other.m_SourceRect);
    m_Matrix = other.m_Matrix;
    m_Scale = other.m_Scale;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    return *this;
}

// Leaves the timer matching the texture: none for a still one, rewound to 0 at speed 1 for an
// animated one, or newly created. The source rectangle is not touched.
void CImage::ResetAnimation()
{
    if (!IsAnimated()) {
        m_Timer.Clear();
    } else if (m_Timer) {
        m_Timer->SetTime(0);
        m_Timer->SetSpeed(1.0f);
    } else {
        m_Timer.Reset(core::CTimeSystem::Instance().CreateTimer());
    }
    // Without a texture only the timer is dealt with; rectangle, matrix, scale, colour and flags
    // keep their values.
    if (!m_Texture) return;
    m_Matrix.SetIdentity();
    m_Scale = 1.0f;
    m_Color = misc::Color();
    // Zero width and height make SetRect take the texture's own size.
    SetRect(FloatRect(0.0f, 0.0f, 0.0f, 0.0f));
    m_Flags = 0;
}

// With reset false the rectangle, colour, matrix and flags carry over to the new texture, and the
// rectangle is not refitted to its size. A timer is added only if the new texture is animated and
// none exists yet.
void CImage::SetTexture(CTexture* texture, bool reset)
{
    m_Texture = texture;
    if (reset)
        ResetAnimation();
    else if (IsAnimated() && !m_Timer)
        m_Timer.Reset(core::CTimeSystem::Instance().CreateTimer());
}

void CImage::SetTextureByName(const char* name, bool reset) { SetTexture(LookUp(name), reset); }

void CImage::SetRect(const FloatRect& rect)
{
    m_Rect = rect;
    if (!m_Texture) return;
    // Each side is filled in separately: with a 64 x 48 texture, a rectangle of width 0 and height
    // 32 becomes 64 x 32.
    if (m_Rect.Width == 0.0f) m_Rect.Width = static_cast<float>(m_Texture->GetWidth());
    if (m_Rect.Height == 0.0f) m_Rect.Height = static_cast<float>(m_Texture->GetHeight());
}

void CImage::SetSourceRect(int x, int y, int width, int height)
{
    // DrawImpl prefers a source rectangle to the current frame, so setting one on an animated
    // image would hide its animation.
    if (IsAnimated()) return;
    // A -1 in either size is enough to go back to the texture's own part.
    if (width == -1 || height == -1) {
        m_SourceRect.reset();
        return;
    }
    const CShortRect r = CShortRect::FromIntRect(misc::IntRect(x, y, width, height));
    if (m_SourceRect)
        *m_SourceRect = r;
    else
        m_SourceRect = std::make_unique<CShortRect>(r);
}

CShortRect CImage::GetSourceRect() const
{
    if (m_SourceRect) return *m_SourceRect;
    if (!m_Texture || !m_Texture->GetSurface()) return {};
    const double w = m_Texture->GetSurface()->GetWidth();
    const double h = m_Texture->GetSurface()->GetHeight();
    const TexturePartRect part = m_Texture->GetFirstPartRect();
    // Width and height come from the difference of the fractions, not from truncated edges. On a
    // 512 x 256 surface, a part from 0.25 to 0.5 across and 0.5 to 0.75 down gives x 128, y 128,
    // width 128, height 64.
    return CShortRect::FromIntRect(misc::IntRect(TruncatedPixels(w, part.left), TruncatedPixels(h, part.top),
                                                 TruncatedPixels(w, part.right - part.left),
                                                 TruncatedPixels(h, part.bottom - part.top)));
}

// The texture's own size; m_Rect, m_Scale and the source rectangle play no part.
misc::IntVector CImage::GetSize() const
{
    if (!m_Texture) return {0, 0};
    return {m_Texture->GetWidth(), m_Texture->GetHeight()};
}

bool CImage::IsAnimated() const { return m_Texture && m_Texture->IsAnimated(); }

void CImage::SeekToFrame(int n)
{
    // The frame is stored as its time in the sequence, which DrawImpl maps back through
    // GetFrameAtTime.
    if (m_Timer && m_Texture) m_Timer->SetTime(m_Texture->GetSequenceTime(n));
}

void CImage::SetTime(std::int32_t ms)
{
    if (m_Timer) m_Timer->SetTime(ms);
}

void CImage::PauseAnimation(bool pause)
{
    if (m_Timer) m_Timer->Pause(pause);
}

void CImage::SetAnimationSpeed(int speed)
{
    if (m_Timer) m_Timer->SetSpeed(static_cast<float>(speed));
}

// Without a timer this reports 1, the same speed ResetAnimation gives a running one.
float CImage::GetAnimationSpeed() const { return m_Timer ? static_cast<float>(m_Timer->Speed) : 1.0f; }

void CImage::Draw(CRenderer& renderer) const { DrawImpl(renderer, m_Rect, m_Matrix); }

void CImage::DrawAt(CRenderer& renderer, float x, float y) const
{
    // Uses the texture's size, not that of m_Rect; m_Scale still applies in DrawImpl.
    DrawImpl(renderer, FloatRect(misc::FloatVector(x, y), GetSize()), m_Matrix);
}

void CImage::DrawInRect(CRenderer& renderer, const FloatRect& rect) const { DrawImpl(renderer, rect, m_Matrix); }

void CImage::DrawWithMatrix(CRenderer& renderer, const FloatMatrix& matrix) const
{
    DrawImpl(renderer, m_Rect, matrix);
}

void CImage::DrawInRectWithMatrix(CRenderer& renderer, const FloatRect& rect, const FloatMatrix& matrix) const
{
    DrawImpl(renderer, rect, matrix);
}

void CImage::DrawImpl(CRenderer& renderer, const FloatRect& rect, const FloatMatrix& matrix) const
{
    if (!m_Texture) return;
    // Only the size is scaled, so the top left corner stays put: 64 x 32 at (10, 20) with scale
    // 0.5 becomes 32 x 16 at (10, 20).
    FloatRect r(rect.X, rect.Y, rect.Width * m_Scale, rect.Height * m_Scale);
    // Both early returns come before PushTransform, so every push below meets its pop.
    if (r.Width == 0.0f || r.Height == 0.0f) return;
    renderer.PushTransform();
    renderer.MultiplyTransform(matrix);
    // Snapping comes after scaling but acts on the rectangle before the matrix, which may still
    // move it off whole pixels. Truncation goes toward zero, so -3.7 becomes -3.
    if (m_Flags & kPixelSnap)
        r = FloatRect(std::trunc(r.X), std::trunc(r.Y), std::trunc(r.Width), std::trunc(r.Height));
    const bool nineSlice = (m_Flags & kNineSlice) != 0;
    if (m_SourceRect) {
        if (nineSlice)
            renderer.DrawRegionNineSlice(m_Texture, r, *m_SourceRect, m_Color);
        else
            renderer.DrawRegion(m_Texture, r, *m_SourceRect, m_Color);
    } else {
        UvRect uv;
        if (m_Texture->IsAnimated()) {
            // An animated texture without a timer is drawn at time 0.
            const int time = m_Timer ? m_Timer->Total : 0;
            const int frame = m_Texture->GetFrameAtTime(time);
            // A negative frame number falls back to the first frame.
            uv = m_Texture->GetPartRect(frame < 0 ? 0 : frame);
        } else {
            uv = m_Texture->GetFirstPartRect();
        }
        if (nineSlice)
            renderer.DrawTextureNineSlice(m_Texture, r, uv, m_Color);
        else
            renderer.DrawTextureRect(m_Texture, r, uv, m_Color);
    }
    renderer.PopTransform();
}

} // namespace vx::graphics
