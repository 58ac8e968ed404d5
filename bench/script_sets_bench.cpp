// The level script sets.
//
// "BM_ScriptSets_Build": building the script set of a level of 2,000 blocks
// with its wiring (every block asked about every other), against a level of
// 200 blocks in the same run: "build_2000_per_200" (100 for a purely
// quadratic wiring, 10 for a linear one), and "build_2000_ms".
//
// "BM_ScriptSets_Update": one frame of Update over a level with every block
// kind present (100 of each, 900 blocks; the auto-action blocks run long
// sleeps, the others wait or idle), against the same number of empty virtual
// calls: "frame_us" and "update_per_empty_call".
#include "scene/QuestLevel.h"
#include "scene/quest/QuestImage.h"
#include "scene/quest/QuestRecords.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/ScriptImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Guid(int i) { return "b" + std::to_string(i); }

std::string Inputs(const char* tag, int from, int to)
{
    std::string out = std::string("<") + tag + ">";
    for (int i = from; i < to; ++i)
        if (i >= 0) out += "<i guid=\"" + Guid(i) + "\"/>";
    return out + "</" + tag + ">";
}

// Block i of kind k (the kinds in turn), waiting on the two blocks before it.
std::string Block(int kind, int i)
{
    const std::string head = " guid=\"" + Guid(i) + "\" id=\"" + Guid(i) + "\"";
    switch (kind) {
    case 0:
        return "<action_block" + head + " object=\"o\" active_object=\"hall/key\"><correct_commands><hide t=\"o\"/>" +
               "</correct_commands>" + Inputs("condition_inputs", i - 2, i) + "</action_block>";
    case 1:
        return "<environment_block" + head + " object=\"o\">" + Inputs("unblock_inputs", i - 1, i) +
               "<commands active_object=\"\"><hide t=\"o\"/></commands></environment_block>";
    case 2: return "<auto_action_block" + head + "><commands><sleep t=\"100000000\"/></commands></auto_action_block>";
    case 3:
        return "<scene_block" + head + " object=\"o\" scene=\"hall\">" + Inputs("unblock_inputs", i - 1, i) +
               "</scene_block>";
    case 4:
        return "<minigame_block" + head + " minigame=\"none\">" + Inputs("unblock_inputs", i - 1, i) +
               "</minigame_block>";
    case 5:
        return "<scene_event_block" + head + " event=\"open\"><commands><hide t=\"o\"/></commands>" +
               Inputs("unblock_inputs", i - 1, i) + "</scene_event_block>";
    case 6:
        return "<group" + head + ">" + Inputs("unblock_inputs", i - 2, i) + "<column><m guid=\"" + Guid(i + 1) +
               "\"/></column></group>";
    case 7:
        return "<cycle" + head + ">" + Inputs("unblock_inputs", i - 1, i) + "<column><m guid=\"" + Guid(i + 2) +
               "\"/></column></cycle>";
    default: return "<or_block" + head + ">" + Inputs("inputs", i - 2, i) + "</or_block>";
    }
}

std::string LevelXml(int blocks, bool everyKind)
{
    std::string scripts;
    for (int i = 0; i < blocks; ++i) scripts += Block(everyKind ? i % 9 : 0, i);
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\"/>"
           "</level></Structure><scene_content guid=\"H\"><objects><area id=\"o\"><point offset=\"0 0\"/>"
           "<point offset=\"10 0\"/><point offset=\"0 10\"/></area></objects><scripts>" +
           scripts + "</scripts></scene_content></quest>";
}

// A level's quest and script images and the built level (without scripts).
struct Fixture {
    std::vector<unsigned char> quest, script;
    std::unique_ptr<ka::CQuestLevel> level;

    Fixture(int blocks, bool everyKind)
    {
        const std::string xml = LevelXml(blocks, everyKind);
        ka::BuildQuestImageFromXml(xml.data(), xml.size(), quest);
        ka::BuildScriptImageFromXml(xml.data(), xml.size(), script);
        level = std::make_unique<ka::CQuestLevel>();
        level->Build(reinterpret_cast<const ka::LevelRecord*>(quest.data() + 4), nullptr);
    }
    const ka::ScriptLevelRecord& Section() const
    {
        return *reinterpret_cast<const ka::ScriptLevelRecord*>(script.data() + 4);
    }
    std::unique_ptr<ka::CLevelScripts> Make() const
    {
        return std::make_unique<ka::CLevelScripts>(Section(), *level, nullptr);
    }
};

void BM_ScriptSets_Build(benchmark::State& state)
{
    const Fixture small(200, false), large(2000, false);
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int k = 0; k < 10; ++k) benchmark::DoNotOptimize(small.Make());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(large.Make());
        auto t2 = Clock::now();
        smallTime += (t1 - t0) / 10;
        largeTime += t2 - t1;
    }
    state.counters["build_2000_per_200"] = Seconds(largeTime) / Seconds(smallTime);
    state.counters["build_2000_ms"] = 1e3 * Seconds(largeTime) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScriptSets_Build)->Unit(benchmark::kMillisecond);

struct Empty {
    virtual ~Empty() = default;
    virtual void Update() {}
};
struct EmptyImpl final : Empty {
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_ScriptSets_Update(benchmark::State& state)
{
    const Fixture fixture(900, true);
    auto scripts = fixture.Make();
    scripts->Start();
    std::vector<std::unique_ptr<Empty>> empty;
    for (int i = 0; i < 900; ++i) empty.push_back(std::make_unique<EmptyImpl>());
    Clock::duration updateTime{}, emptyTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        scripts->Update();
        auto t1 = Clock::now();
        for (auto& e : empty) e->Update();
        auto t2 = Clock::now();
        updateTime += t1 - t0;
        emptyTime += t2 - t1;
    }
    state.counters["frame_us"] = 1e6 * Seconds(updateTime) / static_cast<double>(state.iterations());
    state.counters["update_per_empty_call"] = Seconds(updateTime) / Seconds(emptyTime);
    if (!scripts->IsBusy()) state.SkipWithError("the sleeps should still run");
}
BENCHMARK(BM_ScriptSets_Update)->Unit(benchmark::kMicrosecond);

} // namespace
