#include "core/Version.h"
#include "core/diag/CrashHandler.h"
#include "core/diag/MessageBox.h"
#include "core/text/Utf.h"
#include "frame/InputReplay.h"
#include "game/app/MinimalApplication.h"
#include "game/app/Version.h"
#include "platform/FileSystem.h"
#include "scene/Version.h"

#include <cstring>
#include <string>

namespace game {

namespace {
bool HasArgument(int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strstr(argv[i], wanted)) return true;
    return false;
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
    if (HasArgument(argc, argv, "--version")) {
        const std::string text = std::string(kGameVersion) + "\n" + vx::kLibraryBanner + "\n" + ka::kEngineBanner;
        vx::diag::ShowMessageBox("Version", text.c_str());
        return 0;
    }
    vx::diag::InstallCrashHandler();
    // Every relative data path is relative to the program folder.
    vx::platform::SetCurrentFolder(vx::platform::ExecutableFolder());

    const std::u16string replay = ReplayFile(argc, argv);
    CMinimalApplication app;
    if (app.Init()) {
        if (!replay.empty() && vx::core::CInputPlayer::Instance().Load(replay.c_str()))
            vx::core::CInputPlayer::Instance().Start(app.GetTimeSystem().GetRootGroupTime());
        app.Run();
    }
    app.Shutdown();
    return 0;
}

} // namespace game
