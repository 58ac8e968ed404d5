// Start-up on the demo data, as the program runs it from game.pack.
//
// Startup_Loaders: one start-up of the engine's loaders in the program's
// order: the pack, the string table, "game.xml" into the settings, the texture
// table with the texture information, the font declarations with the fonts,
// the sound, clip and particle tables.
// Reports the time of a start-up and each loader's share of it.
//
// Startup_BinaryVsXml: the loaders that have a binary image (strings,
// textures, fonts, sounds, clips, particles), from the demo's game.pack and
// from a pack of the same files without the ".bindump" images (so they build
// from XML; the clip and particle sources lie loose beside that pack, where
// their loaders read them), alternately in the same run. Reports XML time /
// binary time; binary images are to load at least 5 times faster.
//
// Startup_Vxgame: the real vxgame, headless, from exec until its first frame
// has been presented (the renderer logs "first frame presented" and flushes
// the log then), against exec to exit of "vxgame --version" (process start-up
// alone).
//
// Startup_GameInit: CGameApplication::Init in this process on the demo data
// and an empty user folder (headless, null device), each step's time and its
// share of the whole Init, against the engine's loaders alone (the StartUp of
// Startup_Loaders) in the same run.
//
// Startup_VxgameVsPlainSdl: exec to the first presented frame of vxgame
// against the same of the plain SDL2 program vx_plain_quad (one textured quad
// through SDL's renderer), alternately in the same run, both as real SDL
// windows with OpenGL on one X server of the benchmark's own (Xvfb, Mesa's
// software rasteriser), so each pays for the same window and context. Both
// open a 1920x1080 window: vxgame is given a windowed screen mode, since
// SDL's switch to full screen waits for a window manager that Xvfb lacks
// (about 200 ms that a desktop does not pay). Beside them, in turn, the
// trivial window (vx_plain_quad present: a window and a context that present
// nothing drawn), the baseline of the target: vxgame at most 1.1 times it
// ("ratio_present"); "ratio" against the plain quad, a looser baseline, is
// kept for comparison.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/log/Log.h"
#include "core/mt/ThreadPool.h"
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "core/resources/Declaration.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/StringTable.h"
#include "game/app/GameApplication.h"
#include "game/play/profiles/ProfileManager.h"
#include "graphics/D3DDevice.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/AlphaMasks.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"
#include "tests/support/Xvfb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vx::graphics;

constexpr const char* kDemoFolder = VX_DEMO_DIR;          // vxgame, game.xml, game.pack
constexpr const char* kDemoDataFolder = VX_DEMO_DATA_DIR; // the same content loose
constexpr double kRequiredRatio = 5.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A temporary folder of the benchmark's own, removed at the end.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(const char* tag)
    {
        std::error_code ec;
        path = fs::temp_directory_path(ec) /
               (std::string("vx_startup_bench_") + tag + "_" + std::to_string(std::random_device()()));
        fs::create_directories(path, ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// A program folder whose game.pack holds demo-data without its binary images.
const std::string& XmlPackFolder()
{
    static ScratchFolder folder("xml");
    static const std::string path = [] {
        std::vector<vx::core::PackFile> files, kept;
        if (!vx::core::CollectPackFiles(kDemoDataFolder, files)) return std::string();
        for (auto& f : files)
            if (!f.name.ends_with(".bindump")) kept.push_back(std::move(f));
        // The clip and particle tables build from loose sources only.
        for (const auto& f : kept)
            if (f.name.starts_with("clips/") || f.name == vx::misc::anim::kParticleXmlFile) {
                std::error_code ec;
                fs::create_directories((folder.path / f.name).parent_path(), ec);
                std::ofstream(folder.path / f.name, std::ios::binary) << f.data;
            }
        std::vector<unsigned char> image;
        if (!vx::core::BuildPack(std::move(kept), image)) return std::string();
        const std::string pack = (folder.path / "game.pack").string();
        if (!vx::platform::WriteFileAtomically(pack, image.data(), image.size())) return std::string();
        return folder.path.string();
    }();
    return path;
}

bool DemoBuilt() { return fs::exists(fs::path(kDemoFolder) / "game.pack"); }

// ---- The loaders in start-up order ----

enum Stage { kPack, kStrings, kSettings, kTextures, kFonts, kSounds, kClips, kParticles, kStages };
const char* const kStageNames[kStages] = {"pack",  "strings", "settings", "textures",
                                          "fonts", "sounds",  "clips",    "particles"};

// What a start-up made; destroyed after the clock stops.
struct Loaded {
    vx::core::CSettingsGroup settings;
    CTextureDeclarationTable table;
    std::unique_ptr<CTextureManager> textures;
    std::unique_ptr<CTextureManagerFontSource> fontSource;
    vx::core::CDeclarationGroup declarations;
    vx::core::CFontManager fonts;
    vx::sound::CSoundDeclarationTable sounds;

    ~Loaded()
    {
        vx::misc::anim::CParticleTable::Instance().Release();
        vx::misc::anim::CClipTable::Instance().Release();
        fonts.Reset();
        fontSource.reset();
        textures.reset();
        table.Release();
        vx::core::CStringTable::Instance().Unload();
    }
};

// True when every loader found its data, binary images used in place.
// The number of fonts the declarations name: every one of them must load.
std::size_t DeclaredFonts(const vx::core::CDeclarationGroup& declarations)
{
    std::size_t count = 0;
    for (const auto& group : declarations.GetGroups()) count += group.GetFonts().size();
    return count;
}

bool Check(const Loaded& l)
{
    const auto& strings = vx::core::CStringTable::Instance();
    if (strings.IsEmpty() || strings.OwnsImage()) return false;
    if (!l.settings.FindChild("settings", true)) return false;
    if (!l.table.GetData() || l.table.IsOwned() || l.textures->GetImageCount() == 0) return false;
    if (l.fonts.GetResources().empty() || l.fonts.GetResources().size() != DeclaredFonts(l.declarations)) return false;
    for (const auto& [id, font] : l.fonts.GetResources())
        if (!font.GetData() || !font.GetTexture()) return false;
    const auto& clips = vx::misc::anim::CClipTable::Instance();
    return l.sounds.GetCount() > 0 && clips.GetCount() > 0 && !clips.IsOwned() &&
           vx::misc::anim::CParticleTable::Instance().GetCount() > 0;
}

// One start-up; each stage's time added to times.
bool StartUp(Clock::duration (&times)[kStages])
{
    Clock::time_point t[kStages + 1];
    auto loaded = std::make_unique<Loaded>();
    t[kPack] = Clock::now();
    vx::core::CPackFileSystem::Init(kDemoFolder, "");
    t[kStrings] = Clock::now();
    vx::core::CStringTable::Instance().Load();
    t[kSettings] = Clock::now();
    loaded->settings.LoadXml("game.xml");
    t[kTextures] = Clock::now();
    loaded->table.LoadDefault();
    loaded->textures = std::make_unique<CTextureManager>();
    loaded->textures->SetLoadOnDemand(true);
    loaded->textures->BuildTextureInformation(loaded->table);
    t[kFonts] = Clock::now();
    loaded->declarations.LoadFile("properties/fonts.xml");
    loaded->fontSource = std::make_unique<CTextureManagerFontSource>(*loaded->textures);
    loaded->fonts.SetTextureSource(loaded->fontSource.get());
    loaded->fonts.LoadDeclarations(loaded->declarations);
    t[kSounds] = Clock::now();
    loaded->sounds.Load();
    t[kClips] = Clock::now();
    vx::misc::anim::CClipTable::Instance().Load();
    t[kParticles] = Clock::now();
    vx::misc::anim::CParticleTable::Instance().Load();
    t[kStages] = Clock::now();
    for (int s = 0; s < kStages; ++s) times[s] += t[s + 1] - t[s];
    return Check(*loaded);
}

void BM_Startup_Loaders(benchmark::State& state)
{
    if (!DemoBuilt()) return state.SkipWithError("no demo data: build the demo_data target");
    Clock::duration times[kStages] = {};
    bool ok = true;
    for (auto _ : state) ok = StartUp(times) && ok;
    Clock::duration total{};
    for (const auto& t : times) total += t;
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_us"] = Seconds(total) * 1e6 / n;
    for (int s = 0; s < kStages; ++s) {
        state.counters[std::string(kStageNames[s]) + "_us"] = Seconds(times[s]) * 1e6 / n;
        state.counters[std::string("share_") + kStageNames[s]] = Seconds(times[s]) / Seconds(total);
    }
    if (!ok) state.SkipWithError("a loader missed its data or did not use its binary image");
}
BENCHMARK(BM_Startup_Loaders)->Unit(benchmark::kMicrosecond);

// ---- Binary images against their XML sources ----

enum Loader { kStringTable, kTextureTable, kFontData, kSoundTable, kClipTable, kParticleTable, kLoaders };
const char* const kLoaderNames[kLoaders] = {"strings", "textures", "fonts", "sounds", "clips", "particles"};

// Times rounds loads of each loader on the current pack; false when one took
// the other path than binary says.
bool TimeLoaders(bool binary, int rounds, Clock::duration (&times)[kLoaders])
{
    bool ok = true;
    auto& strings = vx::core::CStringTable::Instance();
    for (int i = 0; i < rounds; ++i) {
        strings.Unload();
        const auto t0 = Clock::now();
        strings.Load();
        times[kStringTable] += Clock::now() - t0;
        ok = ok && !strings.IsEmpty() && strings.OwnsImage() != binary;
    }
    strings.Unload();

    CTextureDeclarationTable table;
    for (int i = 0; i < rounds; ++i) {
        table.Release();
        const auto t0 = Clock::now();
        table.LoadDefault();
        times[kTextureTable] += Clock::now() - t0;
        ok = ok && table.GetData() && table.IsOwned() != binary;
    }

    // The fonts need the texture handles; those are the same either way.
    {
        CTextureManager textures;
        textures.BuildTextureInformation(table);
        CTextureManagerFontSource source(textures);
        vx::core::CDeclarationGroup declarations;
        declarations.LoadFile("properties/fonts.xml");
        vx::core::CFontManager fonts;
        fonts.SetTextureSource(&source);
        for (int i = 0; i < rounds; ++i) {
            fonts.Reset();
            const auto t0 = Clock::now();
            fonts.LoadDeclarations(declarations);
            times[kFontData] += Clock::now() - t0;
            ok = ok && !fonts.GetResources().empty() && fonts.GetResources().size() == DeclaredFonts(declarations);
            for (const auto& group : declarations.GetGroups())
                for (const auto& d : group.GetFonts()) {
                    const auto* cached = fonts.FindCachedData(d.GetFile());
                    ok = ok && cached && (cached->owned == 0) == binary;
                }
        }
        fonts.Reset();
    }
    table.Release();

    for (int i = 0; i < rounds; ++i) {
        vx::sound::CSoundDeclarationTable sounds;
        const auto t0 = Clock::now();
        sounds.Load();
        times[kSoundTable] += Clock::now() - t0;
        ok = ok && sounds.GetCount() > 0;
    }
    auto& clips = vx::misc::anim::CClipTable::Instance();
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        clips.Load();
        times[kClipTable] += Clock::now() - t0;
        ok = ok && clips.GetCount() > 0 && clips.IsOwned() != binary;
    }
    clips.Release();
    auto& particles = vx::misc::anim::CParticleTable::Instance();
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        particles.Load();
        times[kParticleTable] += Clock::now() - t0;
        ok = ok && particles.GetCount() > 0;
    }
    particles.Release();
    return ok;
}

void BM_Startup_BinaryVsXml(benchmark::State& state)
{
    if (!DemoBuilt()) return state.SkipWithError("no demo data: build the demo_data target");
    const std::string& xmlFolder = XmlPackFolder();
    if (xmlFolder.empty()) return state.SkipWithError("cannot write the XML pack");
    constexpr int kRounds = 20;
    Clock::duration binary[kLoaders] = {}, xml[kLoaders] = {};
    bool ok = true;
    for (auto _ : state) {
        vx::core::CPackFileSystem::Init(kDemoFolder, "");
        ok = TimeLoaders(true, kRounds, binary) && ok;
        vx::core::CPackFileSystem::Init(xmlFolder.c_str(), "");
        ok = TimeLoaders(false, kRounds, xml) && ok;
    }
    const double loads = static_cast<double>(state.iterations()) * kRounds;
    double least = 0.0;
    for (int l = 0; l < kLoaders; ++l) {
        const double ratio = Seconds(xml[l]) / Seconds(binary[l]);
        state.counters[std::string(kLoaderNames[l]) + "_xml_per_binary"] = ratio;
        state.counters[std::string(kLoaderNames[l]) + "_binary_us"] = Seconds(binary[l]) * 1e6 / loads;
        state.counters[std::string(kLoaderNames[l]) + "_xml_us"] = Seconds(xml[l]) * 1e6 / loads;
        least = l == 0 ? ratio : std::min(least, ratio);
    }
    state.counters["least_ratio"] = least;
    state.counters["meets_5x"] = least >= kRequiredRatio ? 1.0 : 0.0;
    if (!ok) state.SkipWithError("a loader took the wrong path (binary image or XML)");
}
BENCHMARK(BM_Startup_BinaryVsXml)->Unit(benchmark::kMillisecond);

// ---- The real program ----

const std::string& GameBinary()
{
    static const std::string path = (fs::path(kDemoFolder) / "vxgame").string();
    return path;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

vx::platform::CChildProcess::Environment HeadlessHome(const fs::path& home)
{
    return {{"VX_PLATFORM", std::string("headless")},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"HOME", home.string()},
            {"XDG_RUNTIME_DIR", home.string()}};
}

// exec until "first frame presented" is in the log; negative when it never came.
double TimeToStartUp()
{
    ScratchFolder home("home");
    const fs::path log = home.path / "data/Vellmora Demo/Lanterns of Vellmora/log.vxlog";
    vx::platform::CChildProcess game;
    const auto t0 = Clock::now();
    if (!game.Start({GameBinary()}, HeadlessHome(home.path))) return -1.0;
    double elapsed = -1.0;
    const auto deadline = t0 + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        if (ReadWhole(log).find("first frame presented") != std::string::npos) {
            elapsed = Seconds(Clock::now() - t0);
            break;
        }
        if (!game.IsRunning()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    game.Terminate();
    if (!game.Wait(30000)) game.Kill();
    return elapsed;
}

// exec until "vxgame --version" has ended; negative when it failed.
double TimeVersionRun()
{
    ScratchFolder home("version");
    vx::platform::CChildProcess game;
    const auto t0 = Clock::now();
    if (!game.Start({GameBinary(), "--version"}, HeadlessHome(home.path))) return -1.0;
    // Polled finely: Wait's own polling step would be most of the figure.
    const auto deadline = t0 + std::chrono::seconds(30);
    while (game.IsRunning() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(250));
    const double elapsed = Seconds(Clock::now() - t0);
    int code = -1;
    if (!game.Wait(1000, &code) || code != 0) return -1.0;
    return elapsed;
}

void BM_Startup_Vxgame(benchmark::State& state)
{
    if (!fs::exists(GameBinary())) return state.SkipWithError("vxgame not found beside the demo data");
    double startup = 0.0, version = 0.0;
    bool ok = true;
    for (auto _ : state) {
        const double s = TimeToStartUp();
        const double v = TimeVersionRun();
        ok = ok && s > 0.0 && v > 0.0;
        startup += s;
        version += v;
        state.SetIterationTime(s > 0.0 ? s : 0.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["exec_to_first_frame_ms"] = startup * 1e3 / n;
    state.counters["version_run_ms"] = version * 1e3 / n;
    state.counters["first_frame_per_version_run"] = startup / version;
    if (!ok) state.SkipWithError("vxgame did not start up (or --version failed)");
}
BENCHMARK(BM_Startup_Vxgame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// ---- The game's own start-up ----

using InitStep = game::CGameApplication::InitStep;
constexpr int kInitSteps = static_cast<int>(InitStep::Count);

class TimedApplication final : public game::CGameApplication {
public:
    Clock::duration (&times)[kInitSteps];
    Clock::time_point last = Clock::now();
    explicit TimedApplication(Clock::duration (&t)[kInitSteps]) : times(t) {}
    ~TimedApplication() override { Shutdown(); }

protected:
    void OnInitStep(InitStep step) override
    {
        const Clock::time_point now = Clock::now();
        times[static_cast<int>(step)] += now - last;
        last = now;
    }
};

// What a start-up of the game made, ended so that the next one starts afresh
// and later benchmarks build their own.
void EndGameServices()
{
    vx::mt::CThreadPool::Destroy();
    game::CProfileManager::Shutdown();
    vx::sound::CAudioManager::Reset();
    ka::CScriptManager::Shutdown();
    ka::CQuestData::Shutdown();
    vx::graphics::CCursorManager::Shutdown();
    vx::core::CFontManager::Shutdown();
    CTextureManager::Shutdown();
    vx::graphics::CD3DDevice::Instance().Release(false);
    CTextureDeclarationTable::Shutdown();
    vx::graphics::CAlphaMaskTable::Shutdown();
    vx::misc::anim::CParticleTable::Instance().Release();
    vx::misc::anim::CClipTable::Instance().Release();
    vx::core::CStringTable::Instance().Unload();
    vx::core::CLog::Shutdown();
}

// Sets a variable for the scope and puts the old value back.
struct ScopedVariable {
    std::string name, old;
    bool had;
    ScopedVariable(const char* n, const std::string& value) : name(n), old(vx::platform::GetEnvironment(n))
    {
        had = !old.empty();
        vx::platform::SetEnvironmentVariable(n, value.c_str());
    }
    ~ScopedVariable() { vx::platform::SetEnvironmentVariable(name.c_str(), had ? old.c_str() : nullptr); }
};

void BM_Startup_GameInit(benchmark::State& state)
{
    if (!DemoBuilt()) return state.SkipWithError("no demo data: build the demo_data target");
    vx::platform::ForceBackend(vx::platform::Backend::Headless);
    Clock::duration steps[kInitSteps] = {}, loaders[kStages] = {};
    Clock::duration init{};
    bool ok = true;
    // Start from nothing, as a new process does: a texture manager that an
    // earlier benchmark left built keeps its old table (BuildTextureInformation
    // builds once), which points into the pack mapping Init replaces.
    EndGameServices();
    for (auto _ : state) {
        {
            ScratchFolder home("game_init");
            const ScopedVariable data("XDG_DATA_HOME", (home.path / "data").string());
            const ScopedVariable runtime("XDG_RUNTIME_DIR", home.path.string());
            vx::core::CPackFileSystem::Init(kDemoFolder, "");
            TimedApplication app(steps);
            const auto t0 = Clock::now();
            app.last = t0;
            ok = app.Init() && ok;
            init += Clock::now() - t0;
            ok = ok && game::CProfileManager::Instance() && game::CProfileManager::Instance()->GetProfileCount() == 1;
        }
        EndGameServices();
        ok = StartUp(loaders) && ok;
    }
    Clock::duration loaderTotal{};
    for (const auto& t : loaders) loaderTotal += t;
    const double n = static_cast<double>(state.iterations());
    state.counters["init_us"] = Seconds(init) * 1e6 / n;
    state.counters["loaders_alone_us"] = Seconds(loaderTotal) * 1e6 / n;
    state.counters["init_per_loaders"] = Seconds(init) / Seconds(loaderTotal);
    for (int s = 0; s < kInitSteps; ++s) {
        std::string name = game::CGameApplication::StepName(static_cast<InitStep>(s));
        for (char& c : name)
            if (c == ' ') c = '_';
        state.counters[name + "_us"] = Seconds(steps[s]) * 1e6 / n;
        state.counters["share_" + name] = Seconds(steps[s]) / Seconds(init);
    }
    if (!ok) state.SkipWithError("the game did not start up or a loader missed its data");
}
BENCHMARK(BM_Startup_GameInit)->Iterations(3)->Unit(benchmark::kMillisecond);

// exec until the program says "first frame presented" (in its log, or on its
// standard output); negative when it never did.
double TimeToFirstFrame(const std::vector<std::string>& argv, const vx::platform::CChildProcess::Environment& env,
                        const fs::path& log)
{
    vx::platform::CChildProcess child;
    const auto t0 = Clock::now();
    if (!child.Start(argv, env, log.empty())) return -1.0;
    double elapsed = -1.0;
    const auto deadline = t0 + std::chrono::seconds(30);
    std::string line;
    while (Clock::now() < deadline && elapsed < 0.0) {
        if (log.empty()) {
            if (!child.ReadLine(line, 1000)) {
                if (!child.IsRunning()) break;
                continue;
            }
            if (line.find("first frame presented") != std::string::npos) elapsed = Seconds(Clock::now() - t0);
        } else {
            if (ReadWhole(log).find("first frame presented") != std::string::npos) elapsed = Seconds(Clock::now() - t0);
            if (!child.IsRunning()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }
    child.Terminate();
    if (!child.Wait(30000)) child.Kill();
    return elapsed;
}

void BM_Startup_VxgameVsPlainSdl(benchmark::State& state)
{
    if (!fs::exists(GameBinary())) return state.SkipWithError("vxgame not found beside the demo data");
    if (!fs::exists(VX_PLAIN_QUAD)) return state.SkipWithError("vx_plain_quad is not built");
    vx::test::XvfbServer server;
    if (!server.Start(1920, 1080)) return state.SkipWithError("Xvfb did not start");
    double game = 0.0, plain = 0.0, present = 0.0;
    bool ok = true;
    for (auto _ : state) {
        ScratchFolder home("vs_plain");
        const fs::path saves = home.path / "data/Vellmora Demo/Lanterns of Vellmora/saves";
        std::error_code ec;
        fs::create_directories(saves, ec);
        std::ofstream(saves / "settings.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<GameSettings screen_mode=\"0\"/>\n";
        const vx::platform::CChildProcess::Environment env = {{"DISPLAY", server.Display()},
                                                              {"VX_PLATFORM", std::nullopt},
                                                              {"SDL_VIDEODRIVER", std::nullopt},
                                                              {"WAYLAND_DISPLAY", std::nullopt},
                                                              {"ALSOFT_DRIVERS", std::string("null")},
                                                              {"XDG_DATA_HOME", (home.path / "data").string()},
                                                              {"HOME", home.path.string()},
                                                              {"XDG_RUNTIME_DIR", home.path.string()}};
        const double g =
            TimeToFirstFrame({GameBinary()}, env, home.path / "data/Vellmora Demo/Lanterns of Vellmora/log.vxlog");
        const double q = TimeToFirstFrame({VX_PLAIN_QUAD, "1920", "1080"}, env, {});
        const double t = TimeToFirstFrame({VX_PLAIN_QUAD, "1920", "1080", "present"}, env, {});
        ok = ok && g > 0.0 && q > 0.0 && t > 0.0;
        game += g;
        plain += q;
        present += t;
        state.SetIterationTime(g > 0.0 ? g : 0.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vxgame_first_frame_ms"] = game * 1e3 / n;
    state.counters["plain_sdl_first_frame_ms"] = plain * 1e3 / n;
    state.counters["ratio"] = plain > 0.0 ? game / plain : 0.0;
    state.counters["present_only_first_frame_ms"] = present * 1e3 / n;
    state.counters["ratio_present"] = present > 0.0 ? game / present : 0.0;
    state.counters["meets_1_1x_present"] = present > 0.0 && game / present <= 1.1 ? 1.0 : 0.0;
    if (!ok) state.SkipWithError("a program did not present its first frame");
}
BENCHMARK(BM_Startup_VxgameVsPlainSdl)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
