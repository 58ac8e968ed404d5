#pragma once
// A progress image over a frame image, revealed from the left in proportion
// to a value from 0 to 1: the progress image is laid out over the whole bar
// and its widget, which clips to its bounds, is only progress x width wide.
// Main thread only.
#include "gui/ImageWidget.h"

namespace vx::gui {

class CProgressBarWidget : public CWidget {
public:
    CProgressBarWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);

    void SetSize(float width, float height) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
    // Clamped to 0..1.
    void SetProgress(float progress);
    float GetProgress() const { return m_Progress; }
    CImageWidget* GetFrameImage() const { return m_Frame.get(); }
    CImageWidget* GetProgressImage() const { return m_ProgressImage.get(); }

private:
    void UpdateProgress();

    boost::intrusive_ptr<CImageWidget> m_Frame;
    boost::intrusive_ptr<CImageWidget> m_ProgressImage;
    float m_Progress = 0.0f;
};

} // namespace vx::gui
