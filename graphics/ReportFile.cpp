/*
 * Turns a folder, base name and extension into a newly created file by trying names in turn until
 * an exclusive open succeeds. The path stays empty whenever null is returned.
 */
#include "graphics/ReportFile.h"

#include "core/text/Utf.h"
#include "platform/FileSystem.h"

namespace vx::graphics {

std::FILE* CreateReportFile(const std::u16string& folder, const std::string& baseName, const char* extension,
                            std::string& path)
{
    path.clear();
    if (folder.empty() || baseName.empty()) return nullptr;
    std::string dir = core::Utf16ToUtf8(folder);
    if (platform::AccessTest(dir, 2) != 0) return nullptr;
    if (dir.back() != '/') dir += '/';
    const std::string ext = extension ? extension : "";
    for (int n = 1; n < 100; ++n) {
        std::string candidate = dir + baseName;
        // With "log" and ".txt" the tries run log.txt, log_2.txt and so on to log_99.txt.
        if (n > 1) candidate += "_" + std::to_string(n);
        candidate += ext;
        // "x": the name must be free, whatever holds it (a link included).
        if (std::FILE* f = platform::OpenFile(candidate, "wx")) {
            path = candidate;
            return f;
        }
    }
    return nullptr;
}

} // namespace vx::graphics
