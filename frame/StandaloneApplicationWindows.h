#pragma once
// The platform layer of the application: the main window of class
// "VXMainWindow" on the windowing of platform/Window.h, its message loop and
// window procedure, and the single-instance guard named after the product
// (product + "MutexVX"; a second copy wakes the first with the message
// "Notify" + product, which restores and raises its window).
#include "frame/SystemIntegration.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <array>
#include <cstdint>

namespace vx::core {

inline constexpr const char* kMainWindowClass = "VXMainWindow";

class CStandaloneApplicationWindows : public CSystemIntegration {
public:
    // Window styles of the two modes.
    static constexpr std::uint32_t kFullscreenStyle = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_SYSMENU;
    static constexpr std::uint32_t kWindowedStyle = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CAPTION |
                                                    platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
    static constexpr std::uint32_t kResizableStyle =
        platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_OVERLAPPEDWINDOW;
    static constexpr int kMaxNesting = 256;

    // Registers the object as the process's platform object (the window
    // procedure's way back) and reads the desktop mode.
    explicit CStandaloneApplicationWindows(bool resizable);
    ~CStandaloneApplicationWindows() override;
    CStandaloneApplicationWindows(const CStandaloneApplicationWindows&) = delete;
    CStandaloneApplicationWindows& operator=(const CStandaloneApplicationWindows&) = delete;

    static CStandaloneApplicationWindows* Instance();

    bool Init() override;
    void Run() override { MessageLoop(); }
    void RequestQuit() override { m_QuitRequested = true; }
    void Shutdown() override;
    bool CheckSingleInstance() override;
    void RunNestedLoop() override { MessageLoop(); }
    void ExitNestedLoop() override { m_ExitNestedLoop = true; }
    bool SetScreenMode(bool fullscreen, bool is32Bit, int width, int height) override;
    bool GetDesktopSize(int& width, int& height) override;
    WindowEvent& GetCurrentEvent() override;
    void DefaultProcessEvent() override;
    void GetClientRect(misc::IntRect& out) override;
    void ClientToWindowSize(misc::IntRect& inOut) override;
    void GetWorkArea(misc::IntRect& out) override;
    void ScreenToClient(misc::IntVector& inOut) override;
    void ClientToScreen(misc::IntVector& inOut) override;
    void SetCursorPosition(const misc::IntVector& screenPoint) override;
    void GetCursorPosition(misc::IntVector& screenPoint) override;
    void SetCursor(const CCursorDescription& cursor, bool showNow) override;
    CCursorDescription GetCursor() const override { return m_Cursor; }
    void ShowCursor(bool show) override;
    bool IsCursorShown() const override { return m_CursorShown; }
    std::uint32_t GetLastMessageTime() const override { return m_LastMessageTime; }
    bool IsKeyDown(int virtualKey) const override;
    void SetMouseCapture(bool capture) override;
    void ClipCursor(const misc::IntRect* screenRect) override;
    void PostEvent(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;

    // The loop behind Run and RunNestedLoop: every waiting message, then one
    // frame, until a quit (or ExitNestedLoop).
    virtual void MessageLoop();
    // Posts the notify message when a second copy knocked since the last call
    // (the message loop calls it once per pass).
    void PollInstanceWakeUp();
    // One message through the window procedure; the result it answers.
    std::int32_t WindowProc(const platform::WindowMessage& message);

    // A resizable window may be resized and maximised by the player.
    bool IsResizable() const { return m_Resizable; }

    platform::WindowId GetWindowHandle() const { return m_Window; }
    const void* GetInstanceHandle() const { return nullptr; }
    std::uint32_t GetNotifyMessage() const { return m_NotifyMessage; }
    bool IsQuitRequested() const { return m_QuitRequested; }
    int GetEventDepth() const { return m_EventDepth; }

private:
    std::uint32_t WindowedStyle() const { return m_Resizable ? kResizableStyle : kWindowedStyle; }
    // The windowed style's frame around an empty client, as the platform knows it now.
    platform::Rect WindowFrame() const;
    // The window procedure's reactions to a message of the main window.
    void HandleMainWindowMessage(WindowEvent& ev);
    void BringToFront();

    platform::WindowId m_Window = 0;
    bool m_QuitRequested = false;
    bool m_ExitNestedLoop = false;
    std::uint32_t m_NotifyMessage = 0;
    platform::CInstanceLock m_InstanceLock;
    int m_DesktopWidth = 0;
    int m_DesktopHeight = 0;
    CCursorDescription m_Cursor;
    bool m_CursorShown = true;
    bool m_Resizable = false;
    // The frame the window was last centred with (AdjustWindowRect of an
    // empty client): a window centred before its frame was known is centred
    // again with it.
    platform::Rect m_CentredFrame{};
    bool m_ClassRegistered = false;
    std::array<WindowEvent, kMaxNesting> m_Events{};
    int m_EventDepth = 0;
    WindowEvent m_OverflowEvent;
    std::uint32_t m_LastMessageTime = 0;
};

} // namespace vx::core
