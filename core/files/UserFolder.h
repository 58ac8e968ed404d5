#pragma once
// The folders the program knows by role: the per-user application-data folder,
// the program folder, the temporary folder, and the user folder built from the
// company and product names (it holds the log, crash dumps and "saves").
#include <string>
#include <string_view>

namespace vx::core {

// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be found.
std::u16string GetAppDataFolder();
// The folder of the running executable.
std::u16string GetProgramFolder();
// The system's folder of temporary files.
std::u16string GetTemporaryFolder();

// JoinPath (JoinPath (application-data folder, company), product), created with
// every missing parent when it does not exist. folder receives the path (empty
// when it cannot be built: no application-data folder, a path too long, or a
// company or product that is not a plain name, or neither a company nor a
// product: the application-data folder itself is never the user folder, since
// the program's files would lie loose among every other program's). An empty
// company or product adds no level. True when the folder exists afterwards.
bool BuildUserFolder(std::u16string_view company, std::u16string_view product, std::u16string& folder);

} // namespace vx::core
