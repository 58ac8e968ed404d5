#pragma once
namespace game {

inline constexpr const char* kGameVersion = "1.0.0";

// The program's entry: "--version" shows the version box and returns 0 before
// anything else is prepared; otherwise the game runs.
int RunGame(int argc, char** argv);

} // namespace game
