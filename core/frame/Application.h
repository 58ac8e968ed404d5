#pragma once
// The one application object of the process and the spine of the engine. Its
// constructor reads "game.xml", builds the user folder and opens the log; Init
// brings up the display-mode list, the widget factory, the single-instance
// guard, the window class, the audio manager and the thread pool; the
// platform layer's message loop calls FrameUpdate and FrameRender once per
// pass; window messages arrive through OnWindowEvent; SetScreenMode switches
// between windowed and full-screen modes; RequestQuit and Shutdown end the run.
//
// The game derives its application from this class and reaches the frame only
// through the virtual hooks. Main thread only.
#include "core/frame/Services.h"
#include "core/frame/SystemIntegration.h"
#include "core/math/Rect.h"

#include <cstdint>
#include <string>

namespace vx::core {

class CSettingsGroup;
class CDeclarationGroup;
class CWindowManager;
class CFrameStatistics;
struct CStandInServices;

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
    virtual void Draw(IRenderer& renderer);
    virtual void Update() {}
    virtual void DoLoad();

    // ---- Operations ----
    void SetSystemIntegration(CSystemIntegration* system);
    void Run();
    void RequestQuit();
    void FrameUpdate();
    void FrameRender();
    // A width or height of 0 asks for full screen at the desktop size.
    bool SetScreenMode(bool fullscreen, bool is32Bit, int width, int height);
    void GetScreenModeSize(int& width, int& height) const;
    void SetMainWindow(const MainWindowPtr& window);
    MainWindowPtr GetMainWindow() const;
    // The window that receives input: the main window's innermost modal window.
    MainWindowPtr GetTopWindow() const;
    bool IsActive() const { return !m_Minimised && m_Active; }
    void SetFrameRate(unsigned fps);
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
    IRenderer* GetRenderer() const { return m_Services.renderer; }
    CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }
    CWindowManager* GetWindowManager() const { return m_WindowManager; }
    CFrameStatistics* GetFrameStatistics() const { return m_FrameStatistics; }
    const std::u16string& GetUserFolder() const { return m_UserFolder; }
    const std::u16string& GetCompany() const { return m_Company; }
    const std::u16string& GetProduct() const { return m_Product; }
    const std::u16string& GetFullVersion() const { return m_FullVersion; }
    std::int32_t GetVersion() const { return m_Version; }
    const std::u16string& GetWindowTitle() const { return m_WindowTitle; }
    std::int32_t GetDebugLevel() const { return m_DebugLevel; }
    ITimeService* GetTimeSystem() const { return m_Services.time; }
    std::int32_t GetState() const { return m_State; }
    bool IsMinimised() const { return m_Minimised; }
    bool IsMediaPaused() const { return m_MediaPaused; }

    // The services the frame drives; a service (or a test) puts its own in place.
    FrameServices& GetServices() { return m_Services; }

protected:
    bool ChangeScreenMode(bool fullscreen, bool is32Bit, int width, int height);
    void UpdateActivation();
    void DrawLetterbox();
    void PauseMedia(bool pause);

    std::int32_t m_State = Running;
    std::u16string m_Company;
    std::u16string m_Product;
    std::int32_t m_Version = 0;
    std::u16string m_FullVersion;
    std::u16string m_WindowTitle;
    CSettingsGroup* m_Settings = nullptr;
    CDeclarationGroup* m_Declarations = nullptr;
    CSystemIntegration* m_SystemIntegration = nullptr;
    CWindowManager* m_WindowManager = nullptr;
    bool m_Minimised = false;
    bool m_Active = true;
    bool m_EffectivelyActive = true;
    bool m_MediaPaused = false;
    std::int32_t m_DebugLevel = 0;
    misc::IntRect m_CursorClip;
    bool m_CursorClipEnabled = false;
    bool m_ShutDown = false;
    bool m_ShutdownRequested = false;
    std::u16string m_UserFolder;
    CFrameStatistics* m_FrameStatistics = nullptr;
    std::int32_t m_RequestedWidth = 1024;
    std::int32_t m_RequestedHeight = 768;
    FrameServices m_Services;
    // The services' stand-ins; freed with the application like its other parts.
    CStandInServices* m_StandIns = nullptr;
};

} // namespace vx::core
