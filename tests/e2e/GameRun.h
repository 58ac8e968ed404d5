#pragma once
// What the tests of the real executable share: where vxgame is, a home of its
// own for each run, and the environments of a headless run.
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <string>
#include <thread>

namespace vx::test {

inline constexpr const char* kGame = VX_DEMO_DIR "/vxgame";
inline constexpr const char* kSuppressions = VX_SOURCE_DIR "/tests/lsan.supp";

// A home of its own for each run: user data, runtime folder (the lock).
struct GameHome {
    using Clock = std::chrono::steady_clock;

    TempDir dir;
    std::string UserFolder() const { return dir.Utf8("data/Vellmora Demo/Lanterns of Vellmora"); }
    std::string LogPath() const { return UserFolder() + "/log.vxlog"; }
    std::string Log() const { return ReadFileBytes(LogPath()); }
    // A player's settings file in the user folder.
    void WriteSettings(const std::string& xml) const
    {
        dir.WriteFile("data/Vellmora Demo/Lanterns of Vellmora/saves/settings.xml", xml);
    }
    platform::CChildProcess::Environment Environment(platform::CChildProcess::Environment env) const
    {
        env.push_back({"XDG_DATA_HOME", dir.Utf8("data")});
        env.push_back({"HOME", dir.Utf8()});
        env.push_back({"XDG_RUNTIME_DIR", dir.Utf8()});
        return env;
    }
    // Waits until the log holds the text.
    bool WaitForLog(const std::string& text, int timeoutMs) const
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

inline platform::CChildProcess::Environment Headless()
{
    std::string lsan = "suppressions=" + std::string(kSuppressions);
    return {{"VX_PLATFORM", std::string("headless")}, {"LSAN_OPTIONS", lsan}};
}

} // namespace vx::test
