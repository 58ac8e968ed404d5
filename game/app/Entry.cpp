#include "core/Version.h"
#include "core/diag/CrashHandler.h"
#include "core/diag/MessageBox.h"
#include "game/app/Version.h"
#include "platform/FileSystem.h"
#include "game/app/MinimalApplication.h"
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

    CMinimalApplication app;
    if (app.Init()) app.Run();
    app.Shutdown();
    return 0;
}

} // namespace game
