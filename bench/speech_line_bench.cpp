// The speech line's ShowText of a 512-character remark (the most the line
// holds) against one GetCharRect layout of the same text in the line's box,
// in the same run: "show_to_layout" = ShowText's time / one layout's time
// (at most 2.2 is the goal; a remark this long does not fit three lines at
// 1400 pixels, so ShowText lays it out twice, at 1400 and at 900). The font
// is the demo's "font_24"; two remarks alternate, since showing the text
// already shown does nothing.
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/text/StringTable.h"
#include "game/play/hud/BubbleHelp.h"
#include "graphics/font/FontManager.h"
#include "graphics/font/FontTexture.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using vx::misc::IntRect;

constexpr int kChars = game::CBubbleHelp::kMaxChars;

// Words of the demo font's letters, cut to 512 characters.
std::string Remark(int seed)
{
    static const char* const words[] = {"the",  "lantern", "flickers", "over", "an",    "old",
                                        "door", "nobody",  "opened",   "in",   "years", "since"};
    std::string s;
    for (int i = 0; s.size() < static_cast<std::size_t>(kChars); ++i) {
        if (!s.empty()) s += ' ';
        s += words[(i * 5 + seed) % 12];
    }
    s.resize(kChars);
    return s;
}

// The glyph picture is never drawn here: any texture with a size will do.
class BenchFontTextures final : public vx::graphics::IFontTextureSource {
public:
    vx::graphics::CTexture* GetTexture(const char*) override { return &texture; }
    bool GetSurfaceSize(const vx::graphics::CTexture*, int& width, int& height) override
    {
        width = 1024;
        height = 1024;
        return true;
    }
    vx::graphics::CTexture texture;
};

struct Services {
    fs::path folder;
    BenchFontTextures textures;
    std::unique_ptr<vx::core::CDeclarationGroup> declarations;

    bool Open()
    {
        std::error_code error;
        folder = fs::temp_directory_path() /
                 ("vx_speech_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder / "properties", error);
        fs::create_directories(folder / "fonts", error);
        fs::copy_file(fs::path(VX_DEMO_DATA_DIR) / "fonts/dejavu_sans_32.xml", folder / "fonts/dejavu_sans_32.xml",
                      error);
        if (error) return false;
        std::ofstream(folder / "properties/strings.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><string id=\"1\">" << Remark(0)
            << "</string><string id=\"2\">" << Remark(1) << "</string></strings>\n";
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        vx::core::CStringTable::Instance().Load();
        const std::string fonts = R"(<?xml version="1.0"?><fonts><group id="ui">)"
                                  R"(<font id="font_24" image="glyphs" file="fonts/dejavu_sans_32.xml" color="-1"/>)"
                                  R"(</group></fonts>)";
        declarations = std::make_unique<vx::core::CDeclarationGroup>();
        if (!declarations->ParseXmlText(fonts.data(), fonts.size())) return false;
        vx::core::CFontManager::Instance().SetTextureSource(&textures);
        vx::core::CFontManager::Instance().LoadDeclarations(*declarations);
        return vx::core::CFontManager::Instance().FindFont("font_24") != nullptr;
    }
    void Close()
    {
        vx::core::CFontManager::Shutdown();
        declarations.reset();
        vx::core::CStringTable::Shutdown();
        vx::core::CPackFileSystem::Shutdown();
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

void BM_SpeechLine_ShowText512AgainstOneLayout(benchmark::State& s)
{
    Services services;
    if (!services.Open()) {
        s.SkipWithError("no font_24");
        services.Close();
        return;
    }
    vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont("font_24");
    const std::u16string text = vx::core::CStringTable::Instance().GetString(1);
    game::CBubbleHelp bubble;
    vx::graphics::CTextRender layout;
    using Clock = std::chrono::steady_clock;
    Clock::duration shown{}, laidOut{};
    int id = 1;
    for (auto _ : s) {
        const auto t0 = Clock::now();
        id = 3 - id;
        bubble.ShowText(id, false);
        benchmark::DoNotOptimize(bubble.GetTextRect());
        const auto t1 = Clock::now();
        IntRect last;
        layout.GetCharRect(font, text, IntRect(0, 0, game::CBubbleHelp::kLineWidth, 0), game::CBubbleHelp::kLineFlags,
                           static_cast<int>(text.size()) - 1, last);
        benchmark::DoNotOptimize(last);
        const auto t2 = Clock::now();
        shown += t1 - t0;
        laidOut += t2 - t1;
    }
    const double showUs = std::chrono::duration<double, std::micro>(shown).count();
    const double layoutUs = std::chrono::duration<double, std::micro>(laidOut).count();
    const double n = static_cast<double>(s.iterations());
    s.counters["show_us"] = showUs / n;
    s.counters["layout_us"] = layoutUs / n;
    s.counters["show_to_layout"] = showUs / layoutUs;
    s.counters["text_height"] = bubble.GetTextRect().Height;
    s.counters["text_width"] = bubble.GetTextRect().Width;
    services.Close();
}
BENCHMARK(BM_SpeechLine_ShowText512AgainstOneLayout)->Unit(benchmark::kMicrosecond);

} // namespace
