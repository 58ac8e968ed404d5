/*
 * Draws a nine-slice frame and then one borrowed widget clipped to the inner area. That content is
 * outside the widget tree, so Draw and Update pass the calls on to it themselves. A change of
 * size, content or stretch mode ends in RefreshFrame, which keeps the frame's rectangle equal to
 * the widget's.
 */
#include "gui/ImageBoxWidget.h"

#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/GuiXml.h"
#include "gui/WidgetFactory.h"

namespace vx::gui {

CImageBoxWidget::CImageBoxWidget(const char* frameImageName, std::string_view name, std::int32_t layer,
                                 std::uint32_t eventMask)
    : CImageBoxWidget(graphics::CImage::CImageFromName(frameImageName), name, layer, eventMask)
{}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& frame, std::string_view name, std::int32_t layer,
                                 std::uint32_t eventMask)
    : CWidget(name, layer, eventMask), m_Frame(frame)
{
    m_Frame.SetNineSlice(true);
    const misc::FloatRect& r = m_Frame.GetRect();
    SetSize(r.Width, r.Height);
}

void CImageBoxWidget::RefreshFrame() { m_Frame.SetRect({0.0f, 0.0f, m_Size.X, m_Size.Y}); }

void CImageBoxWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    RefreshFrame();
}

// The position is worked out once, from the sizes at this moment: content of 50 by 20 in a box of
// 200 by 100 goes to (75, 40). SetSize does not repeat it.
void CImageBoxWidget::SetContent(CWidget* content)
{
    m_Content = content;
    if (m_Content) {
        const misc::FloatVector own = m_Content->GetSize();
        m_Content->SetPosition(m_Size.X / 2.0f - own.X / 2.0f, m_Size.Y / 2.0f - own.Y / 2.0f);
    }
    RefreshFrame();
}

void CImageBoxWidget::SetStretchMode(int mode)
{
    // A value out of range is ignored and the former mode stays.
    if (mode >= 0 && mode < 5) m_StretchMode = mode;
    RefreshFrame();
}

bool CImageBoxWidget::OnMouseMove(const misc::IntVector&, int, bool) { return true; }

bool CImageBoxWidget::OnMouseDown(const misc::IntVector&, int, int, bool)
{
    if (m_Parent) m_Parent->OnEvent("on_mouse_down", this);
    return true;
}

bool CImageBoxWidget::OnMouseWheel(const misc::IntVector&, int, int, bool) { return true; }

void CImageBoxWidget::Draw(graphics::CRenderer& renderer)
{
    CBaseWidget::Draw(renderer);
    m_Frame.Draw(renderer);
    const WidgetInsets in = GetInsets();
    // Set after the frame is drawn, so the border itself is not cut. With insets of 10 on each
    // side, a box of 200 by 100 clips to (10, 10) with size 180 by 80.
    renderer.ClipToRect(misc::FloatQuad(in.Left, in.Top, m_Size.X - in.Right - in.Left, m_Size.Y - in.Bottom - in.Top));
    if (m_Content) m_Content->Render(renderer);
}

void CImageBoxWidget::Update()
{
    CWidget::Update();
    if (m_Content) m_Content->UpdateTree();
}

void CImageBoxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "imagebox_template", node);
    WidgetInsets insets;
    ReadInsetsChild(tmpl, "insets", insets.Left, insets.Top, insets.Right, insets.Bottom);
    SetInsets(insets);

    m_Frame.SetTextureByName(node.GetValue(core::SettingsKey("frame_image")).c_str(), true);
    m_Frame.SetNineSlice(true);
    // The order must match the StretchMode values, since the index is stored as the mode. An
    // unknown or missing word keeps the current one.
    static const char* const kModes[] = {"no", "fit", "width", "height", "fill"};
    const std::string& stretch = node.GetValue(core::SettingsKey("stretch"));
    for (int i = 0; i < 5; ++i)
        if (stretch == kModes[i]) m_StretchMode = i;

    float width = m_Size.X, height = m_Size.Y;
    // Each side that is still 0 is taken from the frame picture separately.
    if (width == 0.0f) width = m_Frame.GetRect().Width;
    if (height == 0.0f) height = m_Frame.GetRect().Height;
    SetSize(width, height);
    CWidget::Load(node, templates);
}

} // namespace vx::gui
