/*
 * Lets tests drive CD3DDevice on the null backend and read what it logs. SetUp selects the
 * backend, restores it and makes an 800 by 600 window; TearDown releases the device before the
 * window it was created for. Null() asks the backend for the device, while Device() asks the
 * layer.
 */
#pragma once
// The null device behind CD3DDevice on a virtual window, with the log written
// into a temporary folder so tests can read its lines.
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "graphics/D3DDevice.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

namespace d3d = vx::platform::d3d;

class LogCapture {
public:
    LogCapture() { core::CLog::Instance().Open(core::Utf8ToUtf16(m_Dir.Utf8("log.vxlog")).c_str()); }
    // Runs before m_Dir is destroyed, so the log is closed while its folder still exists.
    ~LogCapture() { core::CLog::Instance().Close(); }

    std::vector<std::string> Lines() const
    {
        // Lines still buffered would otherwise be missing from the file read next.
        core::CLog::Instance().Flush();
        std::ifstream in(m_Dir.Path() / "log.vxlog");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Lines that contain text.
    int Count(const std::string& text) const
    {
        // Counts lines, not occurrences: text found twice in one line adds one.
        int n = 0;
        for (const std::string& l : Lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    TempDir m_Dir;
};

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d::SetDeviceBackend(d3d::DeviceBackend::Null);
        d3d::NullBackend::Instance().Restore();
        m_Window = platform::CreateVirtualWindow(800, 600);
    }
    void TearDown() override
    {
        graphics::CD3DDevice::Instance().Release(false);
        platform::DestroyNativeWindow(m_Window);
    }

    bool CreateDevice(int width = 0, int height = 0, bool fullscreen = false)
    {
        return graphics::CD3DDevice::Instance().CreateOrReset(m_Window, width, height, fullscreen);
    }
    d3d::NullDevice* Null() const { return d3d::NullBackend::Instance().Device(); }
    d3d::IDirect3DDevice9* Device() const { return graphics::CD3DDevice::Instance().GetDevice(); }

    platform::NativeWindow* m_Window = nullptr;
    // As a member it outlives TearDown, so messages from the device's release are still captured.
    LogCapture m_Log;
};

} // namespace vx::test
