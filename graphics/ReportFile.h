#pragma once
// A developer report's file: made new in a folder with an exclusive create, so
// a report never writes through a link someone left in its place and never
// replaces an earlier report.
#include <cstdio>
#include <string>

namespace vx::graphics {

// Creates baseName + extension in the folder, or, when that name is taken,
// baseName + "_2" + extension ... "_99". Null when the folder is empty or no
// name could be created; path receives the UTF-8 path of the file made.
std::FILE* CreateReportFile(const std::u16string& folder, const std::string& baseName, const char* extension,
                            std::string& path);

} // namespace vx::graphics
