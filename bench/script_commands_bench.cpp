// One frame of Update over 1,000 waiting commands (sleeps made by the command
// registry from a script image), against the same loop over 1,000 commands
// whose Update does nothing: "sleep_per_empty" is the cost of a waiting
// command over the virtual call that every command costs its owner, and
// "frame_us" the frame's microseconds.
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using ka::scripts::CCommandBase;

struct Idle final : CCommandBase {
    Idle() : CCommandBase(nullptr, nullptr) {}
    void Update() override {}
};

// The image of one auto-action block whose tree is a long sleep.
const ka::scripts::CommandNode& SleepNode()
{
    static const std::vector<unsigned char> image = [] {
        const std::string xml = "<?xml version=\"1.0\"?><quest><Structure><l id=\"L\"><scene id=\"s\" guid=\"S\"/></l>"
                                "</Structure><scene_content guid=\"S\"><scripts><auto_action_block guid=\"1\" id=\"a\">"
                                "<commands><sleep t=\"1000000000\"/></commands></auto_action_block></scripts>"
                                "</scene_content></quest>";
        std::vector<unsigned char> bytes;
        ka::BuildScriptImageFromXml(xml.data(), xml.size(), bytes);
        return bytes;
    }();
    const auto* level = reinterpret_cast<const ka::ScriptLevelRecord*>(image.data() + 4);
    const auto* block =
        static_cast<const ka::AutoActionBlockRecord*>(level->GetFirstScene()->GetFirstBlock(ka::BlockKind::AutoAction));
    return *block->GetTree();
}

void BM_ScriptCommands_UpdateWaiting(benchmark::State& state)
{
    constexpr int kCommands = 1000;
    std::vector<std::unique_ptr<CCommandBase>> sleeps, idle;
    for (int i = 0; i < kCommands; ++i) {
        sleeps.push_back(ka::CCommandRegistry::Instance().CreateCommand(SleepNode(), nullptr, nullptr));
        idle.push_back(std::make_unique<Idle>());
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration sleepTime{}, idleTime{};
    bool ok = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& command : sleeps) command->Update();
        auto t1 = Clock::now();
        for (auto& command : idle) command->Update();
        auto t2 = Clock::now();
        sleepTime += t1 - t0;
        idleTime += t2 - t1;
        ok = ok && !sleeps.back()->IsFinished();
    }
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    state.counters["frame_us"] = 1e6 * seconds(sleepTime) / static_cast<double>(state.iterations());
    state.counters["sleep_per_empty"] = seconds(sleepTime) / seconds(idleTime);
    if (!ok) state.SkipWithError("a sleep finished");
}
BENCHMARK(BM_ScriptCommands_UpdateWaiting)->Unit(benchmark::kMicrosecond);

} // namespace
