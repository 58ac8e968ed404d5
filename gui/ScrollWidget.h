#pragma once
// The scroll bar: a track with a draggable thumb button between two arrow
// buttons, vertical or horizontal, holding a value between 0 and maximum less
// page size. Every SetValue tells the parent "value_changed". The arrows act
// on release; a click on the track moves one page towards the point.
// Main thread only.
#include "graphics/image/Image.h"
#include "gui/GuiSound.h"
#include "gui/Widget.h"

namespace vx::gui {

class CButtonWidget;
class CImageWidget;

class CScrollWidget : public CWidget {
public:
    CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb, const graphics::CImage& up,
                  const graphics::CImage& down, bool vertical, std::string_view name, std::int32_t layer,
                  std::uint32_t eventMask);
    ~CScrollWidget() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void FireChangeEvent();

    // Clamped into 0 .. maximum - page size; fires "value_changed" always.
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    // At least 1; the value is scaled along; no event.
    void SetMaximum(float maximum);
    float GetMaximum() const { return m_Maximum; }
    // 1 .. maximum; no event.
    void SetPageSize(float pageSize);
    float GetPageSize() const { return m_PageSize; }
    void SetButtonStep(float step) { m_ButtonStep = step; }
    void SetWheelFactor(float factor) { m_WheelFactor = factor; }
    bool IsVertical() const { return m_Vertical; }
    CButtonWidget* GetThumb() const { return m_Thumb.get(); }
    CButtonWidget* GetUpButton() const { return m_Up.get(); }
    CButtonWidget* GetDownButton() const { return m_Down.get(); }
    CImageWidget* GetTrack() const { return m_Track.get(); }

private:
    void Build(const graphics::CImage& track, const graphics::CImage& thumb, const graphics::CImage& up,
               const graphics::CImage& down);
    void Arrange();
    void UpdateThumbSize();
    void UpdateThumbPosition();
    float Along(const misc::FloatVector& v) const { return m_Vertical ? v.Y : v.X; }
    float Across(const misc::FloatVector& v) const { return m_Vertical ? v.X : v.Y; }
    float Along(const misc::IntVector& v) const { return static_cast<float>(m_Vertical ? v.Y : v.X); }
    misc::FloatVector Make(float along, float across) const
    {
        return m_Vertical ? misc::FloatVector(across, along) : misc::FloatVector(along, across);
    }
    float TrackLength() const;

    boost::intrusive_ptr<CButtonWidget> m_Thumb;
    boost::intrusive_ptr<CButtonWidget> m_Up;
    boost::intrusive_ptr<CButtonWidget> m_Down;
    boost::intrusive_ptr<CImageWidget> m_Track;
    float m_DragOffset = 0.0f;
    float m_Value = 0.0f;
    float m_Maximum = 1.0f;
    float m_PageSize = 1.0f;
    float m_ButtonStep = 1.0f;
    float m_WheelFactor = 1.0f;
    bool m_Vertical = true;
    SoundId m_DragSound;
    SoundId m_ButtonSound;
    SoundId m_SetValueSound;
};

} // namespace vx::gui
