#include "core/Version.h"
#include "core/diag/CrashHandler.h"
#include "core/diag/MessageBox.h"
#include "core/files/Path.h"
#include "core/log/Log.h"
#include "core/misc/Random.h"
#include "core/text/Utf.h"
#include "frame/InputReplay.h"
#include "game/app/DemoStart.h"
#include "game/app/GameApplication.h"
#include "game/app/Version.h"
#include "graphics/Renderer.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "scene/Version.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {
constexpr const char* kChannel = "game";

// The arguments as one command line, as the system hands it to a program.
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

// What "--help" prints: the options the program reads.
constexpr const char* kHelpText =
    "Usage: vxgame [OPTION]...\n"
    "Runs the game; without a display (or with VX_PLATFORM=headless) it runs headless.\n"
    "\n"
    "  --help               print these options and exit\n"
    "  --version            show the version and exit\n"
    "  --replay [FILE]      play a recorded run from the first frame on (by default \"replay\"\n"
    "                       in the program folder)\n"
    "  --seed N             start the random numbers from N in place of the clock\n"
    "  --fixed-step         give every frame 16 ms of game time without waiting\n"
    "  --snapshot-frames N,M,...\n"
    "                       write the pictures of those frames to \"snapshots\" in the user\n"
    "                       folder\n"
    "  --report-frames N    log the count of presented frames every N frames\n"
    "  --demo-controls      start with the engine's controls over the demo scene in place\n"
    "                       of the main menu\n";

// "--replay [FILE]": the recording to play from the first frame on, by
// default "replay" in the program folder (what Ctrl+Alt+P loads). Empty
// without the option.
std::u16string ReplayFile(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || std::strcmp(argv[i], "--replay") != 0) continue;
        if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-') return vx::core::Utf8ToUtf16(argv[i + 1]);
        return vx::core::kReplayFileName;
    }
    return {};
}
// The value after the option, or null when the option is absent or last.
const char* OptionValue(int argc, char** argv, const char* option)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], option) == 0) return argv[i + 1];
    return nullptr;
}

bool HasOption(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// The whole value after the option as a number from 0 to 4294967295, or none.
std::optional<std::uint32_t> NumberOption(int argc, char** argv, const char* option)
{
    const char* text = OptionValue(argc, argv, option);
    if (!text) return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    return value;
}

// Reproducible runs for replays and the end-to-end tests: "--seed N" starts
// the engine's random numbers from N in place of the time of day, and
// "--fixed-step" (headless only) gives every frame 16 ms without waiting for
// the wall clock. Both say so in the log, so a log tells how its run was made.
void ApplyReproducibleRunOptions(vx::core::CApplication& app, int argc, char** argv)
{
    vx::core::CLog& log = vx::core::CLog::Instance();
    if (HasOption(argc, argv, kSeedOption)) {
        if (const std::optional<std::uint32_t> seed = NumberOption(argc, argv, kSeedOption)) {
            vx::core::CRandom::Instance().Seed(*seed);
            log.Write(kChannel, vx::core::CLog::Info, "random seed %u (%s)", *seed, kSeedOption);
        } else {
            log.Write(kChannel, vx::core::CLog::Warning, "%s wants a number from 0 to 4294967295: the clock seeds",
                      kSeedOption);
        }
    }
    if (HasOption(argc, argv, kFixedStepOption)) {
        app.SetFixedFrameStep(kFixedStepMs);
        log.Write(kChannel, vx::core::CLog::Info, "fixed frame step %d ms (%s)", kFixedStepMs, kFixedStepOption);
    }
    log.Flush();
}

// "--snapshot-frames N,M,...": those frames' pictures go to the user folder's
// "snapshots" (the screenshots of the replays). A list that is not all
// numbers takes none.
void ApplySnapshotOption(vx::core::CApplication& app, int argc, char** argv)
{
    if (!HasOption(argc, argv, kSnapshotFramesOption)) return;
    vx::core::CLog& log = vx::core::CLog::Instance();
    const char* text = OptionValue(argc, argv, kSnapshotFramesOption);
    std::vector<std::uint32_t> frames;
    bool valid = text && *text;
    for (const char* at = text; valid && *at;) {
        const char* end = std::strchr(at, ',');
        if (!end) end = at + std::strlen(at);
        std::uint32_t frame = 0;
        const auto parsed = std::from_chars(at, end, frame);
        valid = parsed.ec == std::errc() && parsed.ptr == end && frame > 0;
        frames.push_back(frame);
        at = *end ? end + 1 : end;
    }
    if (!valid) {
        log.Write(kChannel, vx::core::CLog::Warning, "%s wants frame numbers from 1 on, like 60,120: no snapshots",
                  kSnapshotFramesOption);
        return;
    }
    const std::u16string folder = vx::core::JoinPath(app.GetUserFolder(), u"snapshots");
    log.Write(kChannel, vx::core::CLog::Info, "snapshots of %zu frames into '%s' (%s)", frames.size(),
              vx::core::Utf16ToUtf8(folder).c_str(), kSnapshotFramesOption);
    app.SetSnapshotFrames(std::move(frames), folder);
}

// "--report-frames N": the presented frames counted into the log every N
// frames. Anything but a number from 1 on reports nothing.
void ApplyFrameReportOption(vx::core::CApplication& app, int argc, char** argv)
{
    if (!HasOption(argc, argv, kReportFramesOption)) return;
    vx::core::CLog& log = vx::core::CLog::Instance();
    const std::optional<std::uint32_t> frames = NumberOption(argc, argv, kReportFramesOption);
    if (!frames || *frames == 0) {
        log.Write(kChannel, vx::core::CLog::Warning, "%s wants a number of frames from 1 on: no frame reports",
                  kReportFramesOption);
        return;
    }
    app.GetRenderer().SetFrameReportInterval(*frames);
    log.Write(kChannel, vx::core::CLog::Info, "frame count every %u frames (%s)", *frames, kReportFramesOption);
}
} // namespace

int RunGame(int argc, char** argv)
{
    // A plain substring search, as the game always did: "a--versionb" asks too.
    if (CommandLine(argc, argv).find("--version") != std::string::npos) {
        const std::string text = std::string(kGameVersion) + "\n" + vx::kLibraryBanner + "\n" + ka::kEngineBanner;
        vx::diag::ShowMessageBox("Version", text.c_str());
        return 0;
    }
    if (HasOption(argc, argv, kHelpOption)) {
        std::fputs(kHelpText, stdout);
        return 0;
    }
    vx::diag::InstallCrashHandler();
    // Every relative data path is relative to the program folder.
    vx::platform::SetCurrentFolder(vx::platform::ExecutableFolder());

    const std::u16string replay = ReplayFile(argc, argv);
    CGameApplication app;
    // The constructor has opened the log and seeded from the clock.
    ApplyReproducibleRunOptions(app, argc, argv);
    SetDemoControlsAtStart(HasOption(argc, argv, kDemoControlsOption));
    if (app.Init()) {
        ApplySnapshotOption(app, argc, argv);
        ApplyFrameReportOption(app, argc, argv);
        if (!replay.empty() && vx::core::CInputPlayer::Instance().Load(replay.c_str()))
            vx::core::CInputPlayer::Instance().Start(app.GetTimeSystem().GetRootGroupTime());
        app.Run();
    }
    // Also after a failed Init (another copy runs): the platform layer is let go.
    app.Shutdown();
    return 0;
}

} // namespace game
