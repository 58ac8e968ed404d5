#include "core/Version.h"
#include "core/diag/CrashHandler.h"
#include "core/diag/MessageBox.h"
#include "core/text/Utf.h"
#include "frame/InputReplay.h"
#include "game/app/GameApplication.h"
#include "game/app/Version.h"
#include "platform/FileSystem.h"
#include "scene/Version.h"

#include <cstring>
#include <string>

namespace game {

namespace {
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
} // namespace

int RunGame(int argc, char** argv)
{
    // A plain substring search, as the game always did: "a--versionb" asks too.
    if (CommandLine(argc, argv).find("--version") != std::string::npos) {
        const std::string text = std::string(kGameVersion) + "\n" + vx::kLibraryBanner + "\n" + ka::kEngineBanner;
        vx::diag::ShowMessageBox("Version", text.c_str());
        return 0;
    }
    vx::diag::InstallCrashHandler();
    // Every relative data path is relative to the program folder.
    vx::platform::SetCurrentFolder(vx::platform::ExecutableFolder());

    const std::u16string replay = ReplayFile(argc, argv);
    CGameApplication app;
    if (app.Init()) {
        if (!replay.empty() && vx::core::CInputPlayer::Instance().Load(replay.c_str()))
            vx::core::CInputPlayer::Instance().Start(app.GetTimeSystem().GetRootGroupTime());
        app.Run();
    }
    // Also after a failed Init (another copy runs): the platform layer is let go.
    app.Shutdown();
    return 0;
}

} // namespace game
