// The scene engine's data images built from quest.xml against their bindumps
// used in place, in the same run.
//
// Quest data of a large quest (10 levels x 40 scenes x 100 objects):
// building the image from quest.xml against taking the mapped bindump of the
// same data, in the same run. The bindump is used in place (only the chain of
// level records is followed), so its cost is flat: "bindump_large_per_small"
// (against 10 levels of 2 objects) stays near 1 while "xml_per_bindump" is
// the whole parse and build. Each pack set-up maps the archive afresh, so the
// bindump is loaded 2,000 times per set-up to spread the first touch of its
// pages.
// "xml_heap_peak_MB" is the heap in use at the end of the parse and of the
// build, whichever is higher (glibc's mallinfo2); "bindump_heap_MB" the same
// for the bindump load. "level_check_us" is the one-time check of a level's
// 4,000 records before the level is first handed out, "all_levels_check_us"
// that of all ten levels, and "checked_xml_per_bindump" the ratio of both
// paths with every level checked on each (an image built from XML is checked
// at its first use as well): the figure a game that plays every level sees.
//
// Script data of a 5,000-block quest (10 levels x 25 scenes x 20 blocks of
// every kind, each with guid lists and a command tree of 3 commands):
// "BM_ScriptData_Ratios" gives the same figures for the script image.
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "scene/quest/QuestData.h"
#include "scene/quest/QuestImage.h"
#include "scene/scripts/ScriptImage.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

std::string QuestText(int levels, int scenes, int objects)
{
    std::string structure, content;
    int guid = 0;
    auto next = [&guid] { return "g" + std::to_string(++guid); };
    for (int l = 0; l < levels; ++l) {
        structure += "<level id=\"level_" + std::to_string(l) + "\">";
        for (int s = 0; s < scenes; ++s) {
            const std::string id = next();
            structure += "<scene id=\"scene_" + std::to_string(l) + "_" + std::to_string(s) + "\" guid=\"" + id +
                         "\" flags=\"" + (s == 0 ? "1" : "0") + "\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>";
            content += "<scene_content guid=\"" + id + "\"><objects>";
            for (int o = 0; o < objects; ++o) {
                const std::string common = " id=\"object_" + std::to_string(o) + "\" guid=\"" + next() +
                                           "\" object_flags=\"" + std::to_string(o % 3 * 8) + "\"" +
                                           (o % 4 == 0 ? " hint=\"look near the window\"" : "");
                const std::string place = " color=\"#255 255 255 255\" offset=\"" + std::to_string(o * 10) +
                                          " 300.5\" size=\"128 96\" angle=\"0.1\"";
                switch (o % 20) {
                case 0:
                    content += "<video" + common + place + " video_id=\"videos/v.webm\" animation_flags=\"3\"/>";
                    break;
                case 1:
                case 2:
                    content += "<area" + common +
                               " offset=\"0 0\"><point offset=\"0 0\"/><point offset=\"90 0\"/>"
                               "<point offset=\"90 90\"/><point offset=\"0 90\"/></area>";
                    break;
                case 3:
                    content += "<group" + common + "><image id=\"a\"" + place + " image_id=\"pic_a\"/><image id=\"b\"" +
                               place + " image_id=\"pic_b\"/></group>";
                    break;
                case 4:
                case 5:
                case 6: content += "<clip" + common + place + " clip_id=\"clip_" + std::to_string(o) + "\"/>"; break;
                default:
                    content += "<image" + common + place + " image_id=\"picture_" + std::to_string(o) + "\"/>";
                    break;
                }
            }
            content += "</objects></scene_content>";
        }
        structure += "</level>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure>" + structure + "</Structure>" + content +
           "</quest>\n";
}

std::string ScriptText(int levels, int scenes, int blocks)
{
    static const char* const kinds[] = {
        "<action_block object=\"door\" active_object=\"hall/key\"><condition_inputs><i guid=\"c1\"/></condition_inputs>"
        "<unblock_inputs><i guid=\"u1\"/></unblock_inputs><correct_commands>%T</correct_commands></action_block>",
        "<environment_block object=\"lamp\"><block_inputs><i guid=\"b1\"/></block_inputs><commands "
        "active_object=\"\">%T"
        "</commands></environment_block>",
        "<auto_action_block><commands>%T</commands><unblock_inputs><i "
        "guid=\"u2\"/></unblock_inputs></auto_action_block>",
        "<scene_block object=\"exit\" scene=\"cellar\"><postopen_commands>%T</postopen_commands></scene_block>",
        "<minigame_block minigame=\"Lock\"><arguments><a key=\"k\" value=\"v\"/></arguments><commands>%T</commands>"
        "</minigame_block>",
        "<scene_event_block event=\"open\"><commands>%T</commands></scene_event_block>",
        "<group><unblock_inputs><i guid=\"u3\"/></unblock_inputs><column><i guid=\"m1\"/><i "
        "guid=\"m2\"/></column></group>",
        "<cycle><loop_blocks><i guid=\"l1\"/></loop_blocks><column><i guid=\"m3\"/></column></cycle>",
        "<or_block><inputs><i guid=\"o1\"/><i guid=\"o2\"/></inputs></or_block>",
    };
    const std::string tree = "<sequence><hide target=\"door\" fade=\"500\"/><sleep duration=\"200\"/>"
                             "<play_sound sound=\"creak\"/></sequence>";
    std::string structure, content;
    int guid = 0;
    for (int l = 0; l < levels; ++l) {
        structure += "<level id=\"level_" + std::to_string(l) + "\">";
        for (int s = 0; s < scenes; ++s) {
            const std::string id = "s" + std::to_string(++guid);
            structure += "<scene id=\"" + id + "\" guid=\"" + id + "\"/>";
            content += "<scene_content guid=\"" + id + "\"><scripts><lane><column>";
            for (int b = 0; b < blocks; ++b) {
                std::string block = kinds[b % 9];
                const std::size_t t = block.find("%T");
                if (t != std::string::npos) block.replace(t, 2, tree);
                const std::size_t space = block.find_first_of(" >");
                block.insert(space, " guid=\"b" + std::to_string(++guid) + "\" id=\"block_" + std::to_string(b) + "\"");
                content += block;
            }
            content += "</column></lane></scripts></scene_content>";
        }
        structure += "</level>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure>" + structure + "</Structure>" + content +
           "</quest>\n";
}

using BuildImage = bool (*)(const vx::core::CSettingsGroup&, std::vector<unsigned char>&, std::string*);

// Two program folders of one quest: quest.xml loose, and its bindump (built
// by `build`) in game.pack.
struct QuestFolders {
    std::filesystem::path xml, pack;
    std::size_t imageSize = 0;

    QuestFolders(const std::string& text, const char* bindump, BuildImage build)
    {
        std::error_code ec;
        const auto root = std::filesystem::temp_directory_path(ec) /
                          ("vx_scene_data_bench_" + std::to_string(std::random_device()()));
        xml = root / "xml";
        pack = root / "pack";
        std::filesystem::create_directories(xml / "properties", ec);
        std::filesystem::create_directories(pack, ec);
        vx::platform::WriteFileAtomically((xml / "properties/quest.xml").string(), text.data(), text.size());
        vx::core::CSettingsGroup container;
        container.ParseXmlText(text.data(), text.size());
        std::vector<unsigned char> image;
        build(container, image, nullptr);
        imageSize = image.size();
        std::vector<unsigned char> archive;
        vx::core::BuildPack({{bindump, std::string(image.begin(), image.end())}}, archive);
        vx::platform::WriteFileAtomically((pack / "game.pack").string(), archive.data(), archive.size());
    }
    ~QuestFolders()
    {
        std::error_code ec;
        std::filesystem::remove_all(xml.parent_path(), ec);
    }
    void UseXml() const { vx::core::CPackFileSystem::Init(xml.string().c_str(), ""); }
    void UsePack() const { vx::core::CPackFileSystem::Init(pack.string().c_str(), ""); }
};

const QuestFolders& Large()
{
    static QuestFolders f(QuestText(10, 40, 100), ka::kQuestBinaryFile, ka::BuildQuestImage);
    return f;
}
const QuestFolders& Small()
{
    // The same levels, nearly empty: the bindump's cost follows the number of
    // levels only, never the size of the data.
    static QuestFolders f(QuestText(10, 1, 2), ka::kQuestBinaryFile, ka::BuildQuestImage);
    return f;
}

double HeapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_QuestData_BuildFromXml(benchmark::State& state)
{
    Large().UseXml();
    auto& quest = ka::CQuestData::Instance();
    for (auto _ : state) {
        quest.Load();
        benchmark::DoNotOptimize(quest.GetLevelCount());
    }
    if (!quest.IsBuilt() || quest.GetLevelCount() != 10) state.SkipWithError("quest.xml was not built");
    quest.Release();
}
BENCHMARK(BM_QuestData_BuildFromXml)->Unit(benchmark::kMillisecond);

void BM_QuestData_LoadBindump(benchmark::State& state)
{
    Large().UsePack();
    auto& quest = ka::CQuestData::Instance();
    for (auto _ : state) {
        quest.Load();
        benchmark::DoNotOptimize(quest.GetLevelCount());
    }
    if (quest.IsBuilt() || quest.GetLevelCount() != 10) state.SkipWithError("quest.bindump was not used");
    quest.Release();
}
BENCHMARK(BM_QuestData_LoadBindump)->Unit(benchmark::kMicrosecond);

// Every figure against the bindump load of the same run, for the data holder
// whose images have `levels` levels.
template <typename Holder>
void RunRatios(benchmark::State& state, Holder& holder, const QuestFolders& large, const QuestFolders& small,
               BuildImage build, std::size_t levels)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration xmlTime{}, bindumpLarge{}, bindumpSmall{}, check{}, checkAll{};
    double xmlPeak = 0, bindumpHeap = 0;
    constexpr int kLoads = 2000;
    bool ok = true;
    for (auto _ : state) {
        // The XML path in its two phases, to sample the heap between them.
        large.UseXml();
        holder.Release();
        const double before = HeapMB();
        auto t0 = Clock::now();
        {
            vx::core::CSettingsGroup container;
            std::uint32_t size = 0;
            auto& pack = vx::core::CPackFileSystem::Instance();
            const void* text = pack.Read(ka::kQuestXmlFile, &size);
            container.ParseXmlText(static_cast<const char*>(text), size);
            pack.Release(text);
            const double parsed = HeapMB();
            std::vector<unsigned char> image;
            ok = build(container, image, nullptr) && image.size() == large.imageSize && ok;
            const double built = HeapMB();
            xmlPeak = std::max({xmlPeak, parsed - before, built - before});
        }
        auto t1 = Clock::now();
        xmlTime += t1 - t0;

        large.UsePack();
        const double packed = HeapMB();
        t0 = Clock::now();
        for (int i = 0; i < kLoads; ++i) holder.Load();
        t1 = Clock::now();
        bindumpLarge += t1 - t0;
        bindumpHeap = std::max(bindumpHeap, HeapMB() - packed);
        ok = ok && !holder.IsBuilt() && holder.GetLevelCount() == levels;
        t0 = Clock::now();
        ok = ok && holder.GetLevelRecord(0) != nullptr;
        check += Clock::now() - t0;
        // A fresh load, then every level's first use, which checks it.
        holder.Load();
        t0 = Clock::now();
        for (std::size_t l = 0; l < levels; ++l) ok = ok && holder.GetLevelRecord(l) != nullptr;
        checkAll += Clock::now() - t0;

        small.UsePack();
        t0 = Clock::now();
        for (int i = 0; i < kLoads; ++i) holder.Load();
        bindumpSmall += Clock::now() - t0;
        ok = ok && !holder.IsBuilt() && holder.GetLevelCount() == levels;
    }
    holder.Release();
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double iterations = static_cast<double>(state.iterations());
    state.counters["xml_build_ms"] = 1e3 * seconds(xmlTime) / iterations;
    state.counters["bindump_load_us"] = 1e6 * seconds(bindumpLarge) / (iterations * kLoads);
    state.counters["xml_per_bindump"] = seconds(xmlTime) * kLoads / seconds(bindumpLarge);
    state.counters["bindump_large_per_small"] = seconds(bindumpLarge) / seconds(bindumpSmall);
    state.counters["level_check_us"] = 1e6 * seconds(check) / iterations;
    // Both paths check every level at its first use: counted on each side.
    const double checksPerLoad = seconds(checkAll) / iterations;
    const double loadSeconds = seconds(bindumpLarge) / (iterations * kLoads);
    state.counters["all_levels_check_us"] = 1e6 * checksPerLoad;
    state.counters["checked_xml_per_bindump"] =
        (seconds(xmlTime) / iterations + checksPerLoad) / (loadSeconds + checksPerLoad);
    state.counters["xml_heap_peak_MB"] = xmlPeak;
    state.counters["bindump_heap_MB"] = bindumpHeap;
    state.counters["image_MB"] = static_cast<double>(large.imageSize) / (1024.0 * 1024.0);
    if (!ok) state.SkipWithError("an image was not built or not used in place");
}

void BM_QuestData_Ratios(benchmark::State& state)
{
    RunRatios(state, ka::CQuestData::Instance(), Large(), Small(), ka::BuildQuestImage, 10);
}
BENCHMARK(BM_QuestData_Ratios)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScriptData_Ratios(benchmark::State& state)
{
    static const QuestFolders large(ScriptText(10, 25, 20), ka::kScriptBinaryFile, ka::BuildScriptImage);
    static const QuestFolders small(ScriptText(10, 1, 1), ka::kScriptBinaryFile, ka::BuildScriptImage);
    RunRatios(state, ka::CScriptManager::Instance(), large, small, ka::BuildScriptImage, 10);
}
BENCHMARK(BM_ScriptData_Ratios)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
