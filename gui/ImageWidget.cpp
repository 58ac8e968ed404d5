/*
 * Places one picture inside the widget by the fit mode and draws it. The constructor, SetSize,
 * SetImage, SetImageByName and SetFitMode all end in ApplyFitMode, which writes the result into
 * the picture's own rectangle. Draw therefore does no layout.
 */
#include "gui/ImageWidget.h"

#include "core/settings/SettingsGroup.h"

#include <algorithm>

namespace vx::gui {

CImageWidget::CImageWidget(const char* imageName, std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CImageWidget(graphics::CImage::CImageFromName(imageName), name, layer, eventMask)
{}

CImageWidget::CImageWidget(const graphics::CImage& image, std::string_view name, std::int32_t layer,
                           std::uint32_t eventMask)
    : CWidget(name, layer, eventMask), m_Image(image)
{
    AddFlags(kDisabled);
    const misc::FloatRect& r = m_Image.GetRect();
    SetSize(r.Width, r.Height);
}

void CImageWidget::ApplyFitMode()
{
    const float W = m_Size.X, H = m_Size.Y;
    // The picture's current rectangle is the input here as well as the output below, so each call
    // starts from the size the last one left.
    const float w = m_Image.GetRect().Width, h = m_Image.GetRect().Height;
    int mode = m_FitMode;
    // Shrinking is settled first as one of two other modes: a picture of 100 by 50 is centred at
    // (50, 25) in 200 by 100, but fitted in 50 by 100.
    if (mode == kShrinkToFit) mode = (W < w || H < h) ? kFit : kCenter;
    // Avoids dividing by a zero width or height below.
    if (mode == kFit && (w == 0.0f || h == 0.0f)) mode = kCenter;
    switch (mode) {
    case kFit: {
        // The smaller ratio keeps the whole picture inside: 100 by 50 in 50 by 100 gives min(0.5,
        // 2) = 0.5, so 50 by 25 at (0, 37.5).
        const float s = std::min(W / w, H / h);
        m_Image.SetRect({(W - s * w) / 2.0f, (H - s * h) / 2.0f, s * w, s * h});
        break;
    }
    case kCenter: m_Image.SetRect({(W - w) / 2.0f, (H - h) / 2.0f, w, h}); break;
    default: m_Image.SetRect({0.0f, 0.0f, W, H}); break;
    }
}

void CImageWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    ApplyFitMode();
}

misc::FloatVector CImageWidget::GetPreferredSize() const
{
    // Only centring leaves the picture's size independent of the widget's.
    if (m_FitMode != kCenter) return {};
    return {m_Image.GetRect().Width, m_Image.GetRect().Height};
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_Image = image;
    ApplyFitMode();
}

void CImageWidget::SetImageByName(const char* name)
{
    m_Image.SetTextureByName(name, true);
    ApplyFitMode();
}

void CImageWidget::SetFitMode(int mode)
{
    m_FitMode = mode;
    ApplyFitMode();
}

void CImageWidget::Draw(graphics::CRenderer& renderer)
{
    m_Image.Draw(renderer);
    CBaseWidget::Draw(renderer);
}

void CImageWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    m_Image.SetTextureByName(node.GetValue(core::SettingsKey("image")).c_str(), true);
    float width = m_Size.X, height = m_Size.Y;
    if (width == 0.0f) width = m_Image.GetRect().Width;
    if (height == 0.0f) height = m_Image.GetRect().Height;
    SetSize(width, height);
}

} // namespace vx::gui
