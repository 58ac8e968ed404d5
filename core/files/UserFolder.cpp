#include "core/files/UserFolder.h"

#include "core/files/Path.h"
#include "platform/FileSystem.h"

namespace vx::core {

std::u16string GetAppDataFolder() { return FromNativePath(platform::AppDataFolder()); }
std::u16string GetProgramFolder() { return FromNativePath(platform::ExecutableFolder()); }
std::u16string GetTemporaryFolder() { return FromNativePath(platform::TemporaryFolder()); }

bool BuildUserFolder(std::u16string_view company, std::u16string_view product, std::u16string& folder)
{
    folder.clear();
    // The names come from game data; one with a separator or ".." would place
    // the user's files outside the application-data folder.
    if ((!company.empty() && !IsPlainName(company)) || (!product.empty() && !IsPlainName(product))) return false;
    if (company.empty() && product.empty()) return false;
    const std::u16string appData = GetAppDataFolder();
    if (appData.empty()) return false;
    const std::u16string companyFolder = JoinPath(appData, company);
    if (companyFolder.empty()) return false; // too long
    const std::u16string path = JoinPath(companyFolder, product);
    if (path.empty()) return false;
    folder = path;
    if (PathExists(folder.c_str())) return platform::IsFolder(ToNativePath(folder));
    return CreateFolderPath(folder.c_str());
}

} // namespace vx::core
