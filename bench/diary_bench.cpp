// The diary's page building and the navigation arrows' load, on a quest of
// their own in a temporary pack folder.
//
// BM_Diary_SetSceneGrowsLinearly: CDiary::SetScene on a "Diary" scene of 300
// objects ("us_large"), against one of 30 objects in the same run
// ("us_small"); "ratio" = large / small, at most 12 (the pages are built in
// one pass over the objects).
//
// BM_NavigationArrows_LoadReadsItsFile: CNavigationArrows::Load of a file of
// 8 levels of 40 scenes with 4 arrows each, checked against a level of 40
// scenes, against the settings loader alone on the same file
// ("load_per_settings", at most 1.2).
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsGroup.h"
#include "game/play/hud/Diary.h"
#include "game/play/views/NavigationArrows.h"
#include "platform/FileSystem.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Shared by QuestText, ArrowsText and the check on GetSetCount: the level's scenes and the scenes
// with arrows must stay the same s0 to s39.
constexpr int kSceneCount = 40;

// The four points are the corners in order round the rectangle, from the top left: x 40, y 760, w
// 120, h 70 gives 40 760, 160 760, 160 830 and 40 830. Strings go into the XML unescaped, so ids
// and hints must hold no quotes or markup.
std::string Area(const std::string& id, int x, int y, int w, int h, const std::string& hint = "")
{
    const auto point = [](int px, int py) {
        return "<point offset=\"" + std::to_string(px) + " " + std::to_string(py) + "\"/>";
    };
    return "<area id=\"" + id + "\" guid=\"" + id + "\"" + (hint.empty() ? "" : " hint=\"" + hint + "\"") +
           " offset=\"0 0\" size=\"0 0\">" + point(x, y) + point(x + w, y) + point(x + w, y + h) + point(x, y + h) +
           "</area>";
}

std::string Image(const std::string& id, int x, int y)
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"none\" color=\"#255 255 255 255\" offset=\"" +
           std::to_string(x) + " " + std::to_string(y) + "\" size=\"100 100\"/>";
}

// A book of the named objects plus pages of a picture and a text each, in
// objects in all.
std::string DiaryObjects(int objects)
{
    // Nine objects stand here, five areas and four images, which is why the loop below starts at
    // 9. A count under 9 would still give all nine.
    std::string text = Area("left", 40, 30, 650, 800) + Area("right", 710, 30, 650, 800) +
                       Area("go_left", 40, 760, 120, 70) + Area("go_right", 1240, 760, 120, 70) +
                       Area("diary_area", 0, 0, 1400, 860) + Image("bookmark", 1250, 90) + Image("button", 1360, 40) +
                       Image("left_arrow", 100, 795) + Image("right_arrow", 1300, 795);
    for (int i = 9; i < objects; ++i) {
        // Two neighbours share a page: 9 and 10 fall on page 1, 11 and 12 on page 2. After page 50
        // the numbers start again, so 109 is on page 1 once more; with 30 objects the last one,
        // 29, is alone on page 11.
        const int page = (i - 9) / 2 % 50 + 1;
        // The object's number keeps names unique where pages repeat, as in page1_9 and page1_109.
        const std::string name = "page" + std::to_string(page) + "_" + std::to_string(i);
        // The middles of the "left" and "right" areas: 40 + 650 / 2 = 365 for odd pages, 710 + 650
        // / 2 = 1035 for even ones.
        const int x = page % 2 == 1 ? 365 : 1035;
        // Odd numbers become texts 560 wide, centred on x (85 to 645 on a left page), each with a
        // hint of its own, 1009 for object 9.
        text += i % 2 == 0 ? Image(name, x, 250) : Area(name, x - 280, 450, 560, 290, std::to_string(1000 + i));
    }
    return text;
}

std::string QuestText()
{
    std::string structure = "<level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\" size=\"1920 1080\"/>"
                            "<scene id=\"small\" guid=\"S\" flags=\"2\" size=\"1400 860\"/>"
                            "<scene id=\"large\" guid=\"B\" flags=\"2\" size=\"1400 860\"/>";
    for (int i = 0; i < kSceneCount; ++i)
        structure += "<scene id=\"s" + std::to_string(i) + "\" guid=\"G" + std::to_string(i) +
                     "\" flags=\"0\" size=\"1920 1080\"/>";
    // Contents are tied to their scenes by guid, not by id: "S" is the small scene, "B" the large
    // one. The other scenes get no content.
    const std::string content = "<scene_content guid=\"S\"><objects>" + DiaryObjects(30) +
                                "</objects></scene_content><scene_content guid=\"B\"><objects>" + DiaryObjects(300) +
                                "</objects></scene_content>";
    return "<?xml version=\"1.0\"?><quest><Structure>" + structure + "</level></Structure>" + content + "</quest>";
}

std::string ArrowsText()
{
    std::string text = "<?xml version=\"1.0\"?>\n<navigation>";
    // Counts down so that level "L", the one the benchmark loads, comes last in the file, behind
    // the seven others.
    for (int level = 7; level >= 0; --level) {
        text += "<level id=\"" + (level == 0 ? std::string("L") : "other" + std::to_string(level)) + "\">";
        for (int s = 0; s < kSceneCount; ++s) {
            text += "<scene id=\"s" + std::to_string(s) + "\">";
            for (int a = 0; a < 4; ++a)
                text += "<arrow crossscene_id=\"s" + std::to_string((s + a + 1) % kSceneCount) + "\" pos=\"" +
                        std::to_string(100 + 400 * a) + " 540\" angle=\"" + std::to_string(90 * a) + "\"/>";
            text += "</scene>";
        }
        text += "</level>";
    }
    return text + "</navigation>";
}

// Stands in for a real save: it reports success and stores nothing.
class Saver final : public ka::CSavableState {
public:
    bool SaveState() override { return true; }
};

// The pack folder with the quest and the arrows file, its data and level.
struct Setup {
    std::filesystem::path folder;
    std::string before;
    Saver saver;
    // Null when the level could not be created; both benchmarks test it before they measure.
    std::unique_ptr<ka::CQuestLevel> level;

    // The order matters: both files are written before the pack system starts and the data loads,
    // and the level is created last, from the loaded quest. File errors are not reported here.
    Setup()
    {
        std::error_code ec;
        folder =
            std::filesystem::temp_directory_path(ec) / ("vx_diary_bench_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder / "properties", ec);
        for (const auto& [name, text] :
             {std::pair{"properties/quest.xml", QuestText()}, std::pair{game::CNavigationArrows::kFile, ArrowsText()}})
            vx::platform::WriteFileAtomically((folder / name).string(), text.data(), text.size());
        // Taken before the switch, so the destructor can put the process back where it was.
        before = vx::platform::CurrentFolder();
        vx::platform::SetCurrentFolder(folder.string());
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        level = ka::CQuestLevel::Create("L", &saver);
    }
    ~Setup()
    {
        // Taken down in reverse: the level goes while the script manager and quest data still
        // exist, and the current folder is restored before the temporary one is deleted.
        level.reset();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::core::CPackFileSystem::Shutdown();
        vx::platform::SetCurrentFolder(before);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_Diary_SetSceneGrowsLinearly(benchmark::State& state)
{
    Setup setup;
    ka::CScene* small = setup.level ? setup.level->FindScene("small") : nullptr;
    ka::CScene* large = setup.level ? setup.level->FindScene("large") : nullptr;
    if (!small || !large) {
        state.SkipWithError("the level or its diary scenes did not load");
        return;
    }
    // Declared after setup, so it is destroyed before the level whose scenes it was given.
    game::CDiary diary;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        // The two scenes alternate, so no call gets the scene set just before, and both sums are
        // gathered under the same machine conditions.
        diary.SetScene(small);
        const Clock::time_point b = Clock::now();
        diary.SetScene(large);
        const Clock::time_point c = Clock::now();
        smallTime += b - a;
        largeTime += c - b;
    }
    // Looks at the large scene, the last one set in the loop, so it must come before the scene is
    // cleared.
    if (diary.GetPage(0).Texts.empty()) state.SkipWithError("the large scene built no page texts");
    diary.SetScene(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["us_small"] = 1e6 * Seconds(smallTime) / n;
    state.counters["us_large"] = 1e6 * Seconds(largeTime) / n;
    // Ten times the objects should cost about ten times as much; work growing with the square
    // would come near 100.
    state.counters["ratio"] = Seconds(largeTime) / Seconds(smallTime);
}
BENCHMARK(BM_Diary_SetSceneGrowsLinearly)->Unit(benchmark::kMicrosecond);

void BM_NavigationArrows_LoadReadsItsFile(benchmark::State& state)
{
    Setup setup;
    if (!setup.level) {
        state.SkipWithError("the level did not load");
        return;
    }
    game::CNavigationArrows arrows;
    Clock::duration loadTime{}, settingsTime{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        arrows.Load(*setup.level);
        const Clock::time_point b = Clock::now();
        {
            // Parsed and let go, as the load does.
            vx::core::CSettingsGroup document;
            // DoNotOptimize keeps the otherwise unused result, and with it the parse, from being
            // dropped.
            benchmark::DoNotOptimize(document.LoadXml(game::CNavigationArrows::kFile));
        }
        // Read after the block closes, so freeing the document counts in settingsTime.
        const Clock::time_point c = Clock::now();
        loadTime += b - a;
        settingsTime += c - b;
    }
    // Expects 40 sets, not the file's 320: the scenes of the other seven levels must not be kept.
    if (arrows.GetSetCount() != kSceneCount) state.SkipWithError("the level's scenes were not all read");
    const double n = static_cast<double>(state.iterations());
    state.counters["load_us"] = 1e6 * Seconds(loadTime) / n;
    // The iteration count cancels out: a 6 ms load against a 5 ms parse gives 1.2.
    state.counters["load_per_settings"] = Seconds(loadTime) / Seconds(settingsTime);
}
BENCHMARK(BM_NavigationArrows_LoadReadsItsFile)->Unit(benchmark::kMicrosecond);

} // namespace
