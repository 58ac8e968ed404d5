#pragma once
namespace game {

inline constexpr const char* kGameVersion = "1.0.0";

// The program's entry: "--version" shows the version box and "--help" prints
// the options, each returning 0 before anything else is prepared; otherwise
// the game runs.
int RunGame(int argc, char** argv);
inline constexpr const char* kHelpOption = "--help";

// Options of reproducible runs, both written to the log at start:
// "--seed N" seeds the engine's random numbers with N in place of the clock;
// "--fixed-step" makes every frame last kFixedStepMs of game time and starts
// the next frame at once.
inline constexpr const char* kSeedOption = "--seed";
inline constexpr const char* kFixedStepOption = "--fixed-step";
inline constexpr int kFixedStepMs = 16;
// "--snapshot-frames N,M,...": the pictures of those frames (the first frame
// is 1) as "snapshots/frame_<N>.ppm" in the user folder; under the fixed step
// frame N shows the game at N * kFixedStepMs.
inline constexpr const char* kSnapshotFramesOption = "--snapshot-frames";
// "--demo-controls": the run starts with the engine's controls over the demo
// scene in place of the main menu (the engine's end-to-end tests).
inline constexpr const char* kDemoControlsOption = "--demo-controls";
// "--report-frames N": every N presented frames the log gets "<count> frames
// presented" at once (the frame benchmarks pair it with the CPU time).
inline constexpr const char* kReportFramesOption = "--report-frames";

} // namespace game
