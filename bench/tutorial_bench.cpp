// Reading a tutorial at its start: CTutorManager::StartTutor on a file of 8
// tutorials of 12 steps each (arrows, messages, clicks), against the settings
// loader alone on the same file ("start_per_settings", at most 1.2).
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsGroup.h"
#include "game/play/story/TutorManager.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Times starting a tutorial from a generated file and parsing that same file with the settings
// loader, one after the other in each iteration. TutorialText supplies the XML, which goes into a
// temporary folder; the current folder and the pack file system are pointed there before the first
// read. Afterwards the last start is checked and the surroundings are put back.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class OnTutor final : public game::CTutorManager {
protected:
    int GetTutorialMode() const override { return 1; }
};

std::string TutorialText()
{
    std::string text = "<?xml version=\"1.0\"?>\n<tutorials>";
    for (int t = 0; t < 8; ++t) {
        text += "<tutor id=\"t" + std::to_string(t) + "\">";
        for (int s = 0; s < 12; ++s) {
            const std::string n = std::to_string(s);
            // Steps 3, 7 and 11 are parallel ones with two clicks and two arrows; the other nine
            // carry one arrow and one message. Step 5, for example, has the id s5, object5 and the
            // closeup c5.
            if (s % 4 == 3) {
                text += "<step parallel=\"true\"><click id=\"a\" object=\"one\"/><click id=\"b\" object=\"two\"/>"
                        "<arrow id=\"a\" angle=\"90\" x=\"10\" y=\"20\"/><arrow id=\"b\" x=\"30\" y=\"40\"/></step>";
            } else {
                text += "<step id=\"s" + n + "\" object=\"object" + n + "\" hand=\"\" closeup=\"c" + n +
                        "\"><arrow id=\"" + n + "\" angle=\"45\" x=\"100\" y=\"200\"/><message id=\"" + n +
                        "\" label=\"2\" x=\"300\" y=\"400\"/></step>";
            }
        }
        text += "</tutor>";
    }
    return text + "</tutorials>";
}

void BM_Tutorial_StartReadsItsFile(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vx_tutorial_bench";
    std::filesystem::create_directories(folder / "properties");
    std::ofstream(folder / game::CTutorManager::kFile) << TutorialText();
    // The current folder belongs to the whole process, so it is kept here and restored at the end.
    const std::string before = vx::platform::CurrentFolder();
    vx::platform::SetCurrentFolder(folder.string());
    vx::core::CPackFileSystem::Init(folder.string().c_str(), "");

    OnTutor tutor;
    Clock::duration startTime{}, loadTime{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        // This is the last of the eight tutorials, so the other seven stand before it in the file.
        tutor.StartTutor("t7");
        const Clock::time_point b = Clock::now();
        // Each iteration parses into a new group, which is destroyed after c is read, so freeing
        // it is not counted.
        vx::core::CSettingsGroup document;
        benchmark::DoNotOptimize(document.LoadXml(game::CTutorManager::kFile));
        const Clock::time_point c = Clock::now();
        startTime += b - a;
        loadTime += c - b;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_us"] = 1e6 * Seconds(startTime) / n;
    state.counters["start_per_settings"] = Seconds(startTime) / Seconds(loadTime);
    // A start that read nothing could be quick and make the ratio meaningless, so the steps are
    // counted.
    if (tutor.GetSteps().size() != 12) state.SkipWithError("the tutorial did not read its 12 steps");
    vx::core::CPackFileSystem::Shutdown();
    vx::platform::SetCurrentFolder(before);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Tutorial_StartReadsItsFile)->Unit(benchmark::kMicrosecond);

} // namespace
