/*
 * Forwards crash report calls to the platform layer, converting between the UTF-16 paths used here
 * and its native ones.
 */
#include "core/diag/CrashHandler.h"

#include "core/files/Path.h"
#include "platform/Crash.h"

namespace vx::diag {

void InstallCrashHandler() { platform::InstallCrashSignalHandlers(); }

void SetCrashDumpFolder(const char16_t* userFolder)
{
    // Null becomes an empty string, so both forms clear the folder.
    platform::SetCrashReportFolder(userFolder ? core::ToNativePath(userFolder) : std::string());
}

std::u16string GetCrashDumpPath() { return core::FromNativePath(platform::CrashReportPath()); }

bool WriteMiniDump(const char16_t* path, int signal, const void* faultAddress)
{
    if (!path || !*path) return false;
    return platform::WriteCrashReport(core::ToNativePath(path).c_str(), signal, faultAddress);
}

} // namespace vx::diag
