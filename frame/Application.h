#pragma once
// The one application object of the process and the spine of the engine. Its
// constructor reads "game.xml", builds the user folder and opens the log; Init
// brings up the display-mode list, the widget factory, the single-instance
// guard, the window class, the audio manager and the thread pool; the
// platform layer's message loop calls FrameUpdate and FrameRender once per
// pass; window messages arrive through OnWindowEvent; SetScreenMode switches
// between windowed and full-screen modes; RequestQuit and Shutdown end the run.
//
// The application owns the engine services it drives and hands them out as
// their own classes: the renderer (with its text renderer), the platform layer
// once attached, and the wiring of the process's time system, texture manager,
// cursor manager and the fonts' texture source. A subclass attaches the
// platform layer, sets the design size and the frame rate, calls the base Init
// and sets the screen mode; it needs nothing else to draw.
//
// The game derives its application from this class and reaches the frame only
// through the virtual hooks. Main thread only.
#include "core/math/Rect.h"
#include "frame/Services.h"
#include "frame/StandaloneApplicationWindows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::graphics {
class CCursorManager;
class CRenderer;
class CTextureManager;
class CTextureManagerFontSource;
} // namespace vx::graphics

namespace vx::core {

class CTimeSystem;

class CSettingsGroup;
class CDeclarationGroup;
class CWindowManager;
class CFrameStatistics;

// "Vellmora Framework Library 1.4.2:12288 (stable, branches)".
std::u16string FrameworkVersionString();

class CApplication {
public:
    enum State : std::int32_t { Running = 0, Loading = 1, LoadingDeactivated = 2, Loaded = 3, ShuttingDown = 4 };

    // Registers the object as CApplication::Instance. Never fails: missing
    // files and keys leave the defaults.
    CApplication();
    // Shutdown (once), then "app destroyed".
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The application of the process, or null.
    static CApplication* Instance();

    // ---- Hooks, in slot order ----
    // An override attaches the platform layer, sets the design size and frame
    // rate, and calls this.
    virtual bool Init();
    virtual void Shutdown();
    // Called by RequestQuit before the platform layer is told (the game saves here).
    virtual void OnQuit() {}
    virtual void ReservedHook() {}
    // The reaction to the message the platform layer is dispatching.
    virtual void OnWindowEvent();
    virtual void OnScreenModeChanged(bool fullscreen, bool is32Bit, int width, int height) {}
    virtual void OnScreenModeChanging(bool fullscreen, bool is32Bit, int width, int height) {}
    virtual void OnActivate(bool active) {}
    virtual void Draw(graphics::CRenderer& renderer);
    virtual void Update() {}
    virtual void DoLoad();

    // ---- Operations ----
    // Attaches the platform layer, which the application owns from then on.
    void SetSystemIntegration(std::unique_ptr<CStandaloneApplicationWindows> system);
    void Run();
    void RequestQuit();
    void FrameUpdate();
    void FrameRender();
    // A paint request (the window was exposed, shown or restored): the frame
    // is drawn again as the state stands, also while inactive, when nothing is
    // updated (no game time, no sound) and FrameRender draws nothing.
    void Repaint();
    // A width or height of 0 asks for full screen at the desktop size.
    bool SetScreenMode(bool fullscreen, bool is32Bit, int width, int height);
    void GetScreenModeSize(int& width, int& height) const;
    void SetMainWindow(const MainWindowPtr& window);
    MainWindowPtr GetMainWindow() const;
    // The window that receives input: the main window's innermost modal window.
    MainWindowPtr GetTopWindow() const;
    bool IsActive() const { return !m_Minimised && m_Active; }
    void SetFrameRate(unsigned fps);
    // Reproducible runs: each frame advances the time system by exactly `ms`,
    // without waiting for the frame timer or reading the wall clock, so a
    // replay meets the same frames on every run. 0 goes back to the paced
    // wall clock. The clock given back at Shutdown is the platform's.
    void SetFixedFrameStep(std::int32_t ms);
    std::int32_t GetFixedFrameStep() const { return m_FixedStepMs; }
    // Screenshots for replays: the whole back buffer of each listed frame
    // (frame 1 is the first FrameUpdate that runs) is written, as it is about
    // to be shown, to "<folder>/frame_<N>.ppm" (binary PPM). A frame that is
    // never drawn is skipped.
    void SetSnapshotFrames(std::vector<std::uint32_t> frames, std::u16string folder);
    std::uint32_t GetFrameNumber() const { return m_FrameNumber; }
    // Design units.
    void SetCursorClip(bool enable, int x, int y, int width, int height);
    void UpdateCursorClip();
    void RunLoading();
    void RequestShutdown() { m_ShutdownRequested = true; }
    bool IsShutDown() const { return m_ShutDown; }
    // The client size a windowed request becomes on this screen.
    misc::IntVector FitWindowedSize(int width, int height) const;

    // What SetApplicationActive and SetApplicationMinimised do.
    void SetActive(bool active);
    void SetMinimised(bool minimised);

    // ---- Accessors ----
    CSettingsGroup* GetSettings() const { return m_Settings; }
    CDeclarationGroup* GetDeclarations() const { return m_Declarations; }
    graphics::CRenderer& GetRenderer() const { return *m_Renderer; }
    CStandaloneApplicationWindows* GetSystemIntegration() const { return m_SystemIntegration.get(); }
    CWindowManager* GetWindowManager() const { return m_WindowManager; }
    CFrameStatistics* GetFrameStatistics() const { return m_FrameStatistics; }
    const std::u16string& GetUserFolder() const { return m_UserFolder; }
    const std::u16string& GetCompany() const { return m_Company; }
    const std::u16string& GetProduct() const { return m_Product; }
    const std::u16string& GetFullVersion() const { return m_FullVersion; }
    std::int32_t GetVersion() const { return m_Version; }
    const std::u16string& GetWindowTitle() const { return m_WindowTitle; }
    std::int32_t GetDebugLevel() const { return m_DebugLevel; }
    CTimeSystem& GetTimeSystem() const;
    graphics::CTextureManager& GetTextureManager() const;
    graphics::CCursorManager& GetCursorManager() const;
    std::int32_t GetState() const { return m_State; }
    bool IsMinimised() const { return m_Minimised; }
    bool IsMediaPaused() const { return m_MediaPaused; }

    // The services the frame drives.
    FrameServices& GetServices() { return m_Services; }

protected:
    bool ChangeScreenMode(bool fullscreen, bool is32Bit, int width, int height);
    void UpdateActivation();
    void DrawLetterbox();
    void WriteDueSnapshot();
    void PauseMedia(bool pause);

    std::int32_t m_State = Running;
    std::u16string m_Company;
    std::u16string m_Product;
    std::int32_t m_Version = 0;
    std::u16string m_FullVersion;
    std::u16string m_WindowTitle;
    CSettingsGroup* m_Settings = nullptr;
    CDeclarationGroup* m_Declarations = nullptr;
    std::unique_ptr<CStandaloneApplicationWindows> m_SystemIntegration;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
    CWindowManager* m_WindowManager = nullptr;
    bool m_Minimised = false;
    bool m_Active = true;
    bool m_EffectivelyActive = true;
    // The time system's pause is counted and the system outlives the
    // application: only the pause taken here is given back, and at shutdown.
    bool m_TimePaused = false;
    bool m_MediaPaused = false;
    std::int32_t m_DebugLevel = 0;
    misc::IntRect m_CursorClip;
    bool m_CursorClipEnabled = false;
    bool m_ShutDown = false;
    bool m_ShutdownRequested = false;
    std::u16string m_UserFolder;
    bool m_OtherCopyAtStart = false;
    CFrameStatistics* m_FrameStatistics = nullptr;
    std::int32_t m_FixedStepMs = 0;
    double m_FixedClockMs = 0.0;
    std::uint32_t m_FrameNumber = 0;
    bool m_FrameDrawn = false;
    bool m_RepaintRequested = false;
    std::vector<std::uint32_t> m_SnapshotFrames; // sorted, the due one last
    std::u16string m_SnapshotFolder;
    std::int32_t m_RequestedWidth = 1024;
    std::int32_t m_RequestedHeight = 768;
    FrameServices m_Services;
    // The fonts take their pages from the texture manager through it.
    std::unique_ptr<graphics::CTextureManagerFontSource> m_FontTextures;

private:
    // What the renderer and the cursor manager ask of the application.
    class CHosts;
    std::unique_ptr<CHosts> m_Hosts;
};

} // namespace vx::core
