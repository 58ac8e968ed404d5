#pragma once
// The host of one Flash movie: a windowless, transparent Flash control
// (platform/FlashControl.h) that draws its current frame into a texture
// surface whenever the texture is asked for with redraw, and a declared sound
// played beside the movie through the audio manager. The flash widget owns one
// host, draws its texture and updates it every frame; the application pauses
// and resumes every live movie with PauseAll when it loses or regains the
// foreground. The control never gets window messages or input from the host.
//
// Without a control (this system has none) every operation that needs it does
// nothing: no movie loads, there is no texture and the sound does not start.
//
// "flash.ocx" is loaded by the first host and freed when the last one goes.
// Main thread only.
#include "graphics/texture/Texture.h"
#include "platform/FlashControl.h"
#include "sound/SoundTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::graphics {

class CSurface;
class CFlash;

// The control's events. Only FSCommand carries something, and the game has
// no use for it.
class CFlashSink final : public platform::flash::IEventSink {
public:
    platform::flash::Result Invoke(std::int32_t dispatchId,
                                   const std::vector<platform::flash::EventArgument>& arguments) override;
    // The command of the last FSCommand event (for tests).
    const std::u16string& GetLastCommand() const { return m_Command; }

private:
    void OnCommand(const std::u16string& command, const std::u16string& arguments);

    std::u16string m_Command;
    std::u16string m_Arguments;
};

// The fixed answers of a windowless container without a window.
class CControlSite final : public platform::flash::ISite {
public:
    using Result = platform::flash::Result;
    Result GetWindow() override { return platform::flash::kFail; }
    Result CanInPlaceActivate() override { return platform::flash::kOk; }
    Result OnInPlaceActivate() override { return platform::flash::kOk; }
    Result OnUIActivate() override { return platform::flash::kOk; }
    Result RequestUIActivate() override { return platform::flash::kFalse; }
    Result CanWindowlessActivate() override { return platform::flash::kOk; }
    Result GetCapture() override { return platform::flash::kFalse; }
    Result SetCapture(bool) override { return platform::flash::kFalse; }
    Result GetFocus() override { return platform::flash::kOk; }
    Result SetFocus(bool) override { return platform::flash::kOk; }
    Result GetDC() override { return platform::flash::kInvalidArgument; }
    Result ReleaseDC() override { return platform::flash::kInvalidArgument; }
    Result InvalidateRect(const platform::flash::Rect*, bool) override { return platform::flash::kOk; }
    Result AdjustRect(platform::flash::Rect* rect) override
    {
        return rect ? platform::flash::kOk : platform::flash::kInvalidArgument;
    }
    Result OnDefWindowMessage() override { return platform::flash::kFalse; }
    Result SaveObject() override { return platform::flash::kOk; }
    Result GetContainer() override { return platform::flash::kNoInterface; }
    Result ShowObject() override { return platform::flash::kNotImplemented; }
};

class CFlash {
public:
    enum State : std::int32_t { kPaused = 0, kPlaying = 1, kStopped = 2 };

    CFlash(const std::u16string& moviePath, int width, int height, const char* soundName);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    // Stops the movie, loads the new one and plays it at once, with a new
    // texture of width x height. False without a control, with an empty path
    // or when the control refuses the movie.
    bool LoadMovie(const std::u16string& path, int width, int height, const char* soundName);
    // Only from stopped: starts the movie and its sound.
    void Play();
    // Counted: the movie plays again after as many resumes as pauses.
    void Pause();
    void Resume();
    void Stop();
    // Every frame: a movie that has ended by itself is stopped.
    void Update();
    // With redraw the control first draws its current frame into the surface.
    // Null while no movie has been loaded.
    CTexture* GetTexture(bool redraw);
    void GetSize(int& width, int& height) const
    {
        width = m_Width;
        height = m_Height;
    }
    // Every live host in creation order; a movie reads "pause_count" to know
    // whether the game is paused.
    static void PauseAll(bool pause);

    // ---- Offered, not used by the running game ----
    State GetState() const { return static_cast<State>(m_State); }
    void SetMuted(bool muted);
    // -1 without a control.
    int GetTotalFrames();
    int GetCurrentFrame();
    // 0 "Low", 1 "Medium", 2 "High"; other values are ignored.
    void SetQuality(int quality);
    void SetVariable(const std::u16string& name, const std::u16string& value);
    // Empty without a control.
    std::u16string GetVariable(const std::u16string& name);
    // The installed control's version / 65536 (a control of its own); 0 without one.
    static int GetFlashVersion();

    bool HasControl() const { return m_Control != nullptr; }
    int GetPauseCount() const { return m_PauseCount; }
    std::int32_t GetSoundHandle() const { return m_SoundHandle; }
    // The number of live hosts.
    static std::size_t GetLiveCount();

private:
    void ApplySoundVolume();
    void ReplaceTexture();
    void ReleaseTexture();

    std::unique_ptr<CControlSite> m_Site;
    std::unique_ptr<CFlashSink> m_Sink;
    std::unique_ptr<platform::flash::IControl> m_Control;
    std::uint32_t m_AdviseCookie = 0;
    std::int32_t m_State = kStopped;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::int32_t m_PauseCount = 0;
    std::unique_ptr<CTexture> m_Texture;
    CSurface* m_Surface = nullptr;
    std::vector<std::uint32_t> m_Pixels;
    sound::SoundId m_SoundName;
    std::int32_t m_SoundHandle = -1;
    float m_SoundVolume = 100.0f;
    bool m_Muted = false;
};

} // namespace vx::graphics
