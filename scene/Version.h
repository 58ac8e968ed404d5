#pragma once
namespace ka {
// Banner of the scene-scripting engine, shown by "--version".
inline constexpr const char* kEngineBanner = "Vellmora Framework Brintel 2.1.2:12233 (stable, branches)";
} // namespace ka
