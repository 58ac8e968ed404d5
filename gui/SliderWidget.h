#pragma once
// Two input widgets of the options screens. The slider: a thumb dragged or
// placed along a horizontal track, a value from 0 to 1, "value_changed" on
// every change by the pointer. The check box: a box, a check that fades in
// and out over the check time, an optional gray (undecided) state, a label,
// sounds; "check_changed", "overed" and "lost_over". Main thread only.
#include "core/text/StringTable.h"
#include "core/time/TimeSystem.h"
#include "graphics/image/Image.h"
#include "gui/GuiSound.h"
#include "gui/Widget.h"

namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace vx::gui {

class CImageWidget;
class CLabelWidget;

class CSliderWidget : public CWidget {
public:
    CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb, std::string_view name,
                  std::int32_t layer, std::uint32_t eventMask);
    ~CSliderWidget() override;

    // The height is the preferred one, whatever is asked.
    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void FireChangeEvent();

    // Clamped to 0 .. 1.
    void SetValue(float value, bool notify);
    float GetValue() const { return m_Value; }
    CImageWidget* GetThumb() const { return m_Thumb.get(); }
    CImageWidget* GetTrack() const { return m_Track.get(); }

private:
    void Attach(const graphics::CImage& track, const graphics::CImage& thumb);
    void PlaceThumb();
    void FollowPointer(int x);

    float m_Value = 0.0f;
    boost::intrusive_ptr<CImageWidget> m_Thumb;
    boost::intrusive_ptr<CImageWidget> m_Track;
    bool m_Dragging = false;
    SoundId m_Sound;
};

class CCheckboxWidget : public CWidget {
public:
    enum CheckState { kUnchecked = 0, kChecked = 1, kGray = 2 };

    CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, const graphics::CFont* font,
                    std::u16string_view text, std::string_view name, std::int32_t layer, std::uint32_t eventMask);
    ~CCheckboxWidget() override;

    misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Update() override;
    virtual void FireChangeEvent();

    void SetChecked(bool checked, bool notify);
    void SetGray();
    bool IsChecked() const { return m_CheckState == kChecked; }
    int GetCheckState() const { return m_CheckState; }
    // 1: box left of the text; 0: text left of the box.
    void SetBoxSide(int side);
    void SetIndent(float indent);
    void SetText(std::u16string_view text);
    void SetCheckTime(float ms);
    CImageWidget* GetBox() const { return m_Box.get(); }
    CImageWidget* GetCheck() const { return m_Check.get(); }
    CLabelWidget* GetLabel() const { return m_Label.get(); }

private:
    void Arrange();

    int m_Hovered = 0;
    int m_CheckState = kUnchecked;
    boost::intrusive_ptr<CImageWidget> m_Box;
    boost::intrusive_ptr<CImageWidget> m_Check;
    boost::intrusive_ptr<CImageWidget> m_GrayBox;
    boost::intrusive_ptr<CImageWidget> m_GrayCheck;
    boost::intrusive_ptr<CLabelWidget> m_Label;
    int m_BoxSide = 1;
    float m_Indent = 0.0f;
    SoundId m_SoundOnCheck;
    SoundId m_SoundOnCheckTrue;
    SoundId m_SoundOnCheckFalse;
    core::CTimerPtr m_CheckTimer;
    std::int32_t m_CheckTime = 0;
};

} // namespace vx::gui
