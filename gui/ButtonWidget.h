#pragma once
// The push button: four state pictures side by side in one image (normal,
// over, pressed, disabled) drawn as nine-slice backgrounds, an optional label,
// cross-fades between the pictures and label colours, optional pixel-exact
// hit testing through the picture's alpha, and sounds. It tells its parent
// "overed", "lost_over", and "pressed" when a press is released over it.
//
// It subscribes to moves and releases in phase 1, so it sees the pointer
// leave and a release outside. Main thread only.
#include "core/time/TimeSystem.h"
#include "graphics/image/Image.h"
#include "gui/GuiSound.h"
#include "gui/Widget.h"

namespace vx::gui {

class CImageWidget;
class CLabelWidget;

class CButtonWidget : public CWidget {
public:
    enum State { kNormal = 0, kOver = 1, kPressed = 2, kDisabledState = 3 };

    CButtonWidget(const graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label, std::string_view name,
                  std::int32_t layer, std::uint32_t eventMask);
    ~CButtonWidget() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseDoubleClick(const misc::IntVector& point, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    bool HitTest(const misc::IntVector& point) const override;
    void Update() override;
    // Plays the press sound and sends "pressed".
    virtual void FireChangeEvent();

    void SetText(std::u16string_view text);
    std::u16string GetText() const;
    void SetLabelColor(int state, const misc::Color& color);
    // A disabled button keeps receiving input and ignores it.
    void SetDisabled(bool disabled);
    int GetState() const { return m_State; }
    CLabelWidget* GetLabel() const { return m_Label.get(); }
    CImageWidget* GetStateImage(int state) const;
    void SetUseAlpha(bool useAlpha) { m_UseAlpha = useAlpha; }

private:
    // False without a texture; stateSize is one state picture's size.
    bool BuildStateImages(const graphics::CImage& image, misc::FloatVector& stateSize);
    void SetImages(int from, int to);
    void Play(const SoundId& id) const { PlayGuiSound(id); }
    void Tell(const char* event);

    int m_State = kNormal;
    boost::intrusive_ptr<CImageWidget> m_StateImages[4];
    boost::intrusive_ptr<CLabelWidget> m_Label;
    misc::Color m_LabelColors[4];
    float m_FadeTime = 0.0f;
    core::CTimerPtr m_FadeTimer;
    int m_FadeFrom = 0;
    int m_FadeTo = 1;
    SoundId m_SoundOnPress;
    SoundId m_SoundOnOver;
    SoundId m_SoundOnDisabledPress;
    std::int32_t m_TileStepX = 0;
    std::int32_t m_TileStepY = 0;
    bool m_UseAlpha = false;
    bool m_Snapping = false;
};

} // namespace vx::gui
