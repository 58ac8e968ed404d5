#pragma once
// An animation clip in the widget tree, drawn with its centre at the widget's
// centre. The clip starts again from its beginning every time the widget is
// attached to a parent. The widget's own children are neither updated nor
// drawn. Main thread only.
#include "anim/Clip.h"
#include "gui/Widget.h"

namespace vx::gui {

class CClipWidget : public CWidget {
public:
    CClipWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);

    void SetSize(float width, float height) override;
    // The clip's natural size.
    misc::FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;
    void SetParent(CBaseWidget* parent) override;

    misc::anim::CClip& GetClip() { return m_Clip; }

private:
    misc::anim::CClip m_Clip;
};

} // namespace vx::gui
