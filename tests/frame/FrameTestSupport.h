#pragma once
// Shared pieces of the application-frame tests: a private program folder
// (game.xml, strings) and user folder, a scripted Flash movie, and a test
// application on the headless platform with
// the real renderer on the null device.
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "frame/Application.h"
#include "frame/StandaloneApplicationWindows.h"
#include "frame/WindowManager.h"
#include "graphics/Renderer.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "tests/gui/flash_fake_control.h"
#include "tests/support/TempDir.h"
#include "video/Flash.h"

#include <memory>
#include <string>
#include <vector>

namespace vx::test {

// What the fakes saw, in order.
struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    std::size_t Count(const std::string& call) const
    {
        std::size_t n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    void Clear() { calls.clear(); }
};

// A live Flash movie on a scripted control: the frame pauses it with every
// other movie, and the movie counts the pauses in its "pause_count".
struct FakeFlash {
    FakeFlashProvider provider;
    graphics::CFlash movie{u"/movie.swf", 0, 0, ""};
    std::u16string PauseCount() { return provider.Script().variables[u"pause_count"]; }
};

// A call log and a scripted Flash movie; everything else the application runs
// is real, on the null device, the headless platform and OpenAL Soft's null
// backend.
struct FakeServices {
    CallLog log;
    FakeFlash flash;

    // The movie is live in the process: nothing to put into the services.
    void InstallInto(core::CApplication&) {}
};

// A main window that records its calls.
class RecordingWindow : public gui::CBaseWindow {
public:
    explicit RecordingWindow(CallLog& log) : CBaseWindow("recording"), m_Log(log) {}
    void OnShow() override { m_Log.Add("window.show"); }
    bool OnHide() override
    {
        m_Log.Add("window.hide");
        return true;
    }
    void Update() override { m_Log.Add("window.update"); }
    void Draw(graphics::CRenderer&) override { m_Log.Add("window.render"); }
    bool OnMouseMove(const misc::IntVector& p, int m, bool phase) override { return Put("move", p, m, phase); }
    bool OnMouseDown(const misc::IntVector& p, int b, int m, bool phase) override
    {
        return Put("down" + std::to_string(b), p, m, phase);
    }
    bool OnMouseUp(const misc::IntVector& p, int b, int m, bool phase) override
    {
        return Put("up" + std::to_string(b), p, m, phase);
    }
    bool OnMouseDoubleClick(const misc::IntVector& p, int m, bool phase) override { return Put("dbl", p, m, phase); }
    bool OnMouseWheel(const misc::IntVector& p, int n, int m, bool phase) override
    {
        return Put("wheel" + std::to_string(n), p, m, phase);
    }
    bool OnChar(char16_t c, int m, std::uint32_t, bool phase) override { return Key("char", c, m, phase); }
    bool OnKeyDown(int c, int m, std::uint32_t, bool phase) override { return Key("keydown", c, m, phase); }
    bool OnKeyUp(int c, int m, std::uint32_t, bool phase) override { return Key("keyup", c, m, phase); }

    // Phase-0 events only, as "kind x,y mods".
    std::vector<std::string> input;
    int phase1 = 0;

private:
    bool Put(const std::string& kind, const misc::IntVector& p, int m, bool phase)
    {
        if (phase) {
            ++phase1;
            return false;
        }
        input.push_back(kind + " " + std::to_string(p.X) + "," + std::to_string(p.Y) + " " + std::to_string(m));
        return false;
    }
    bool Key(const std::string& kind, int c, int m, bool phase)
    {
        if (phase) {
            ++phase1;
            return false;
        }
        input.push_back(kind + " " + std::to_string(c) + " " + std::to_string(m));
        return false;
    }
    CallLog& m_Log;
};

// A program folder with game.xml (and strings), a user folder and a runtime
// folder of its own; the pack is set up on the program folder.
class FrameEnvironment {
public:
    FrameEnvironment()
    {
        platform::SetEnvironmentVariable("XDG_DATA_HOME", dir.Utf8("data").c_str());
        platform::SetEnvironmentVariable("HOME", dir.Utf8().c_str());
        platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", dir.Utf8().c_str());
        dir.MakeFolder("data");
        dir.MakeFolder("program");
    }

    void WriteGameXml(const std::string& settingsAttributes)
    {
        dir.WriteFile("program/game.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameSettings>\n  <settings " +
                                              settingsAttributes + "/>\n</GameSettings>\n");
    }
    void WriteFile(const std::string& relative, const std::string& content)
    {
        dir.WriteFile("program/" + relative, content);
    }
    // After the files are written, before the application is made.
    void UsePack() { core::CPackFileSystem::Init(dir.Utf8("program").c_str(), ""); }

    std::string UserFolder(const std::string& company, const std::string& product) const
    {
        std::string f = dir.Utf8("data");
        if (!company.empty()) f += "/" + company;
        if (!product.empty()) f += "/" + product;
        return f;
    }

    TempDir dir;
};

// The engine's frame on the headless platform with its own platform object.
class TestApplication : public core::CApplication {
public:
    TestApplication() { SetSystemIntegration(std::make_unique<core::CStandaloneApplicationWindows>(false)); }
    ~TestApplication() override { Shutdown(); }

    void Update() override { hooks.push_back("update"); }
    void OnActivate(bool active) override { hooks.push_back(active ? "activate" : "deactivate"); }
    void OnQuit() override { hooks.push_back("quit"); }
    void OnScreenModeChanged(bool fs, bool is32, int w, int h) override
    {
        hooks.push_back("changed " + std::to_string(fs) + " " + std::to_string(w) + "x" + std::to_string(h));
    }

    core::CStandaloneApplicationWindows& Platform() { return *GetSystemIntegration(); }
    // Dispatches every waiting message (no frame).
    void Pump()
    {
        platform::WindowMessage m;
        while (!Platform().IsQuitRequested() && platform::PeekWindowMessage(m)) Platform().WindowProc(m);
    }
    // Dispatches a made-up message to the main window.
    std::int32_t Send(std::uint32_t message, std::uint32_t wParam = 0, std::int32_t lParam = 0)
    {
        platform::WindowMessage m;
        m.window = Platform().GetWindowHandle();
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        return Platform().WindowProc(m);
    }
    // The root time group's pause count: how deep the application has paused time.
    int TimePauseDepth() { return GetTimeSystem().GetRootGroup()->GetPauseCount(); }

    std::vector<std::string> hooks;
};

// The whole log file (flushed first), or empty.
inline std::string ReadLogFile(const std::string& path)
{
    core::CLog::Instance().Flush();
    return ReadFileBytes(path);
}

} // namespace vx::test
