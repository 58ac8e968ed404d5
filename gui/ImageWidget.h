#pragma once
// A widget that shows one picture, stretched, fitted, shrunk to fit or
// centred in its rectangle. It is disabled from construction: it takes no
// input, which passes to the widgets under it. Main thread only.
#include "graphics/image/Image.h"
#include "gui/Widget.h"

namespace vx::gui {

class CImageWidget : public CWidget {
public:
    enum FitMode { kStretch = 0, kFit = 1, kShrinkToFit = 2, kCenter = 3 };

    // The picture by texture name (empty: none); the widget takes its size.
    CImageWidget(const char* imageName, std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    CImageWidget(const graphics::CImage& image, std::string_view name, std::int32_t layer, std::uint32_t eventMask);

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;

    void SetImage(const graphics::CImage& image);
    void SetImageByName(const char* name);
    void SetFitMode(int mode);
    int GetFitMode() const { return m_FitMode; }
    // For direct changes; apply the fit mode again (SetFitMode) after changing
    // the rectangle.
    graphics::CImage& GetImage() { return m_Image; }
    const graphics::CImage& GetImage() const { return m_Image; }

private:
    void ApplyFitMode();

    graphics::CImage m_Image;
    int m_FitMode = kStretch;
};

} // namespace vx::gui
