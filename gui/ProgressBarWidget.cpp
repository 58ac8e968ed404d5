/*
 * Shows a fill level by clipping: the setters store a size, an image pair or a value and then go
 * through UpdateProgress, which narrows the progress widget but not its picture. Load runs the
 * same setters from settings, and needs the progress image in place before it can settle the size.
 */
#include "gui/ProgressBarWidget.h"

#include "core/settings/SettingsGroup.h"

#include <algorithm>
#include <cmath>

namespace vx::gui {

CProgressBarWidget::CProgressBarWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask),
      m_Frame(new CImageWidget("", "", 0, 0)),
      m_ProgressImage(new CImageWidget("", "", 0, 0))
{
    AddChild(m_Frame);
    AddChild(m_ProgressImage);
    m_ProgressImage->AddFlags(kClip);
}

void CProgressBarWidget::UpdateProgress()
{
    // At 200 wide and a progress of 0.25 the widget is 50 wide while its image stays laid out over
    // 200, so the picture is cut off, not squeezed.
    m_ProgressImage->SetSize(m_Size.X * m_Progress, m_Size.Y);
    m_ProgressImage->GetImage().SetRect({0.0f, 0.0f, m_Size.X, m_Size.Y});
}

void CProgressBarWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    m_Frame->SetSize(width, height);
    UpdateProgress();
}

void CProgressBarWidget::SetImages(const graphics::CImage& frame, const graphics::CImage& progress)
{
    m_Frame->SetImage(frame);
    m_Frame->GetImage().SetNineSlice(true);
    m_ProgressImage->SetImage(progress);
    m_ProgressImage->GetImage().SetNineSlice(true);
    UpdateProgress();
}

void CProgressBarWidget::SetProgress(float progress)
{
    // NaN counts as no progress.
    m_Progress = progress >= 0.0f ? std::min(progress, 1.0f) : 0.0f;
    UpdateProgress();
}

void CProgressBarWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    SetImages(graphics::CImage::CImageFromName(node.GetValue(core::SettingsKey("frame")).c_str()),
              graphics::CImage::CImageFromName(node.GetValue(core::SettingsKey("progress")).c_str()));
    CWidget::Load(node, templates);
    // Read after the base Load, which may have set m_Size; a side still near zero takes the
    // progress image's own size.
    const misc::IntVector texture = m_ProgressImage->GetImage().GetSize();
    float width = m_Size.X, height = m_Size.Y;
    if (std::fabs(width) < 0.001f) width = static_cast<float>(texture.X);
    if (std::fabs(height) < 0.001f) height = static_cast<float>(texture.Y);
    SetSize(width, height);
}

} // namespace vx::gui
