/*
 * Wraps one clip as a widget: Load finds it by name and takes over its natural size, SetSize
 * passes the widget's size down to it, and Update and Draw forward to it.
 */
#include "gui/ClipWidget.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"

namespace vx::gui {

CClipWidget::CClipWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask)
{}

void CClipWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    m_Clip.SetSize(m_Size);
}

misc::FloatVector CClipWidget::GetPreferredSize() const { return m_Clip.GetNaturalSize(); }

void CClipWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const std::string& name = node.GetValue(core::SettingsKey("clip"));
    // An empty name is accepted silently; a name that fails to load only logs a warning, and
    // loading goes on.
    if (!name.empty() && !m_Clip.Load(name.c_str(), true))
        core::CLog::Instance().Write("gui", core::CLog::Warning, "clip \"%s\" of a clip widget is not declared",
                                     name.c_str());
    const misc::FloatVector size = GetPreferredSize();
    SetSize(size.X, size.Y);
    CWidget::Load(node, templates);
}

void CClipWidget::SetParent(CBaseWidget* parent)
{
    m_Clip.Stop();
    m_Clip.Play();
    CWidget::SetParent(parent);
}

void CClipWidget::Update() { m_Clip.Update(); }

void CClipWidget::Draw(graphics::CRenderer& renderer)
{
    const misc::FloatVector& shown = m_Clip.GetSize();
    // Moves the origin to the middle: a clip size of 200 by 100 shifts it by 100 and 50.
    renderer.MultiplyTransform(misc::FloatMatrix::MakeTranslation(shown.X / 2.0f, shown.Y / 2.0f));
    m_Clip.Render(renderer);
}

} // namespace vx::gui
