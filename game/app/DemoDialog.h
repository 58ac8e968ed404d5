#pragma once
// The demo's controls window ("demo_controls" of "properties/gui.xml" with the
// templates of "properties/guitemplates.xml"), shown over the demo scene until
// the main menu exists. Its buttons ring a bell, start the lantern clip and
// play the hall video in the image box "screen" (in the window itself when the
// declaration has none); the slider sets the music group's volume and the check
// box pauses the music; "play" starts the game. Every reaction writes one "demo:" line on "app", so a
// replayed run can be followed in the log.
#include "anim/Clip.h"
#include "gui/Window.h"

#include <cstdint>
#include <functional>

namespace vx::gui {
class CCheckboxWidget;
class CComboBoxWidget;
class CEditWidget;
class CListWidget;
class CSliderWidget;
} // namespace vx::gui

namespace game {

class CVideoWidget;

class CDemoDialog final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "demo_controls";
    static constexpr const char* kBellSound = "demo_bell";
    static constexpr const char* kMusicGroup = "music";
    static constexpr const char* kClip = "lantern_show";
    static constexpr const char* kVideo = "videos/hall.ogv";
    // Window units: where the video (inside the image box's frame) and the
    // clip are shown.
    static constexpr float kVideoX = 760, kVideoY = 100, kVideoWidth = 560, kVideoHeight = 315;
    static constexpr float kClipX = 740, kClipY = 430;

    // Loads the declaration; a missing file or window is logged and leaves
    // the window empty. `music` is the handle of the playing music (0: none).
    explicit CDemoDialog(std::int32_t music);
    ~CDemoDialog() override;

    // What the button "play" does.
    void SetOnPlay(std::function<void()> play) { m_OnPlay = std::move(play); }

    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;

    const vx::misc::anim::CClip& GetClip() const { return m_Clip; }
    CVideoWidget* GetVideo() const { return m_Video.get(); }

private:
    // The child of that id when it is of that class; null otherwise.
    template <class T>
    boost::intrusive_ptr<T> Find(const char* id) const
    {
        return boost::dynamic_pointer_cast<T>(FindChild(id, false));
    }

    vx::gui::WidgetPtr m_Ring, m_Light, m_Show, m_Play;
    std::function<void()> m_OnPlay;
    boost::intrusive_ptr<vx::gui::CSliderWidget> m_Volume;
    boost::intrusive_ptr<vx::gui::CCheckboxWidget> m_MusicOn;
    boost::intrusive_ptr<vx::gui::CEditWidget> m_Name;
    boost::intrusive_ptr<vx::gui::CListWidget> m_Places;
    boost::intrusive_ptr<vx::gui::CComboBoxWidget> m_Speed;
    vx::misc::anim::CClip m_Clip;
    boost::intrusive_ptr<CVideoWidget> m_Video;
    std::int32_t m_Music = 0;
    bool m_ClipStarted = false;
};

} // namespace game
