#pragma once
// The logo splash over the run's first main menu: "branch/logo1.jpg" to
// "branch/logo5.jpg" in turn, each fading in and out on black, then the last
// entry shows the logo clip on a white background, and a screen fade ends the
// splash. A click skips the current entry; a click once every entry is gone
// ends the splash at once. The menu removes a finished splash and fades in.
//
// A logo file that is missing, is not a picture the engine reads (the
// decoders' own checks and size limits), or is 2 pixels or less in either
// direction adds no entry; a missing clip leaves the white background alone.
#include "anim/Clip.h"
#include "core/misc/ICallBack.h"
#include "game/play/window/ScreenFade.h"
#include "graphics/image/Image.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/Texture.h"
#include "gui/ImageWidget.h"

#include <cstdint>
#include <list>

namespace game {

class CBranch final : public vx::gui::CWidget, public ICallBack {
public:
    static constexpr const char* kLogoFiles[] = {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg",
                                                 "branch/logo4.jpg", "branch/logo5.jpg"};
    static constexpr const char* kClipName = "clip_logo_clip2";
    static constexpr std::int32_t kLogoDisplayMs = 4000;
    static constexpr std::int32_t kLogoFadeMs = 1000;
    // The clip entry: long enough for the whole logo clip.
    static constexpr std::int32_t kLastDisplayMs = 8100;
    // The white behind the clip comes up over this time.
    static constexpr std::int32_t kWhiteFadeMs = 500;

    struct LogoEntry {
        std::int32_t displayMs = 1000;
        std::int32_t fadeMs = 200;
        // The decoded logo until the entry comes to the front: only the
        // logo on screen has a surface, the others wait off the start-up.
        const char* fileName = "";
        vx::misc::imagelib::CImageBuffer pixels;
        vx::graphics::CSurface* surface = nullptr;
        vx::graphics::CTexture texture;
        vx::graphics::CImage image;
    };

    CBranch();
    ~CBranch() override;

    bool IsFinished() const { return m_Finished; }

    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void SetParent(vx::gui::CBaseWidget* parent) override;
    bool OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseMove(const vx::misc::IntVector&, int, bool) override { return true; }
    bool OnMouseUp(const vx::misc::IntVector&, int, int, bool) override { return true; }
    bool OnMouseDoubleClick(const vx::misc::IntVector&, int, bool) override { return true; }
    // The end of the screen fade.
    void OnCallBack(std::uintptr_t) override;

    // ---- What tests look at ----
    const std::list<LogoEntry>& GetEntries() const { return m_Entries; }
    float GetElapsedMs() const { return m_ElapsedMs; }
    const vx::gui::CImageWidget& GetImageWidget() const { return *m_ImageWidget; }
    const vx::misc::anim::CClip& GetClip() const { return m_Clip; }
    const CScreenFade& GetScreenFade() const { return m_ScreenFade; }
    // The alpha of the white behind the clip at that elapsed time.
    static int WhiteAlpha(float elapsedMs);
    // The logo's alpha at that elapsed time of an entry.
    static int LogoAlpha(float elapsedMs, std::int32_t displayMs, std::int32_t fadeMs);

private:
    void AddLogo(const char* fileName);
    // The entry's surface, texture and image from its pixels; false when the
    // device gives no surface.
    static bool MakePicture(LogoEntry& entry);
    void NextLogo();
    void DropFront();
    // The image goes clear and the menu may take the splash away.
    void Finish();

    float m_ElapsedMs = 0.0f;
    CScreenFade m_ScreenFade;
    vx::misc::anim::CClip m_Clip;
    // A list: each image points at its entry's texture, which must not move.
    std::list<LogoEntry> m_Entries;
    boost::intrusive_ptr<vx::gui::CImageWidget> m_ImageWidget;
    bool m_Finished = false;
};

} // namespace game
