#pragma once
// A nine-slice frame that can hold one content widget, drawn clipped to the
// frame's inner area (the widget's insets). The box swallows every mouse move,
// press and wheel over it, so input never reaches the content; a press goes
// to the parent as "on_mouse_down". The content is not owned and is not a
// child: the caller keeps it alive while it is set. Main thread only.
#include "graphics/image/Image.h"
#include "gui/Widget.h"

namespace vx::gui {

class CImageBoxWidget : public CWidget {
public:
    enum StretchMode { kStretchNo = 0, kStretchFit = 1, kStretchWidth = 2, kStretchHeight = 3, kStretchFill = 4 };

    // The frame by texture name or from a picture; the box takes its size.
    CImageBoxWidget(const char* frameImageName, std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    CImageBoxWidget(const graphics::CImage& frame, std::string_view name, std::int32_t layer, std::uint32_t eventMask);

    void SetSize(float width, float height) override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;

    // Centred in the box; null empties it.
    void SetContent(CWidget* content);
    CWidget* GetContent() const { return m_Content; }
    // Values from 0 to 4 are stored; nothing draws by the mode yet.
    void SetStretchMode(int mode);
    int GetStretchMode() const { return m_StretchMode; }
    const graphics::CImage& GetFrame() const { return m_Frame; }

private:
    void RefreshFrame();

    graphics::CImage m_Frame;
    CWidget* m_Content = nullptr;
    int m_StretchMode = kStretchFit;
};

} // namespace vx::gui
