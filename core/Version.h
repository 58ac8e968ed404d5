#pragma once
namespace vx {
// Banner of the engine library, shown by "--version".
inline constexpr const char* kLibraryBanner = "Vellmora Framework Library 1.4.2:12288 (stable, branches)";
} // namespace vx
