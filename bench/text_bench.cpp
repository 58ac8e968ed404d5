// A 2,000-character paragraph broken into lines at line feeds, drawn through
// the renderer into the null device, and the same layout measured (measuring
// breaks lines at line feeds only, so both walk the very same lines). The
// baseline is the drawing itself: "measure_to_draw" = measuring time / drawing
// time over the same iterations (at most 0.5 is the goal); "draw_chars_per_ms"
// and "measure_chars_per_ms" are the throughputs.
#include "graphics/D3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontData.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"

#include "bench/NullRendererHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using vx::misc::Color;
using vx::misc::IntRect;
using vx::misc::IntVector;

// Builds a synthetic font and paragraph, then alternates a frame of drawing with a frame of
// measuring and turns the two summed times into counters. The scene opens the renderer, texture
// and font in dependency order and keeps a renderer frame open between calls, so drawing can start
// at once. Both passes use the same font, paragraph, box and repeat count, which is what makes
// their times comparable.
constexpr int kChars = 2000;
constexpr int kDrawsPerFrame = 8;

using Host = vx::bench::NullRendererHost;

// Letters a to z with advances 7 to 12, a space of 5, and kerning pairs on a
// few letters, so the searches do real work.
std::string FontText()
{
    std::string body = R"(<?xml version="1.0" encoding="utf-8"?>
<Font Version="2" Padding="1 2 1 2" PixHeight="24" Baseline="8" Space="5" LineGap="2" SymbolGap="1">)";
    // Glyph k takes columns 9k to 9k + 8, so z (k = 25) ends at 233, inside the 256-pixel texture.
    // Advances repeat every six letters: a is 7, f is 12, g is 7 again.
    for (int k = 0; k < 26; ++k) {
        const char code[2] = {static_cast<char>('a' + k), 0};
        body += "<Char Code=\"" + std::string(code) + "\" Width=\"" + std::to_string(7 + k % 6) +
                "\" TopOffset=\"3\" Rect=\"" + std::to_string(9 * k) + " 0 " + std::to_string(9 * k + 8) + " 14\"/>";
    }
    // Of these pairs the paragraph contains "yo", "ve" and "ro"; the others never match.
    for (const char* pair : {"av", "wa", "ty", "yo", "fe", "ve", "ro"})
        body += "<Pair Chars=\"" + std::string(pair) + "\" Value=\"-1\"/>";
    return body + "</Font>";
}

std::u16string Paragraph()
{
    static const char16_t* const words[] = {u"the",  u"quick", u"brown", u"fox",  u"jumps", u"over",
                                            u"lazy", u"dogs",  u"every", u"view", u"tray",  u"yonder"};
    // About 55 characters a line, which fits the 600-pixel box.
    std::u16string s;
    std::size_t lineStart = 0;
    for (int i = 0; s.size() < kChars; ++i) {
        if (!s.empty()) {
            // The length is tested before a word is added, so a line ends with the word that takes
            // it to 55 or more. The first line reaches 53 with "fox", takes "tray" and breaks at
            // 58.
            const bool full = s.size() - lineStart >= 55;
            s += full ? u'\n' : u' ';
            if (full) lineStart = s.size();
        }
        // 7 and 12 share no factor, so all twelve words appear before one repeats.
        s += words[(i * 7) % 12];
    }
    // The loop stops at or past kChars, so this only trims, perhaps inside a word, and keeps the
    // throughput count exact.
    s.resize(kChars);
    return s;
}

struct Scene {
    Host host;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CTextureManager> textures;
    std::unique_ptr<CTexture> texture;
    // A member because the font is given a pointer obtained from these bytes, which must outlive
    // Open().
    std::vector<unsigned char> block;
    CFont font;
    CTextRender text;
    std::u16string paragraph = Paragraph();
    const IntRect box{100, 50, 600, 1000};

    bool Open()
    {
        renderer = host.OpenRenderer(&text);
        if (!renderer || !renderer->BeginFrame()) return false;
        vx::platform::d3d::NullBackend::Instance().Device()->SetRecording(false, false);
        textures = std::make_unique<CTextureManager>();
        CSurface* surface = textures->CreateSurface(256, 64);
        if (!surface) return false;
        texture = std::make_unique<CTexture>();
        texture->CreateFromSurface(surface);
        const std::string xml = FontText();
        // The size must match the surface created above.
        if (!BuildFontData(xml.data(), xml.size(), 256, 64, block, "bench")) return false;
        const FontData* data = CheckFontData(block.data(), block.size());
        if (!data) return false;
        font.SetData(data);
        font.SetName("bench");
        font.SetTexture(texture.get());
        return true;
    }
    // Also runs after a failed Open(), when some pointers are still null. The texture goes before
    // the surfaces it was made from, and the renderer before its window.
    void Close()
    {
        texture.reset();
        if (textures) textures->ReleaseAllSurfaces();
        textures.reset();
        renderer.reset();
        host.CloseWindow();
    }

    void DrawFrame()
    {
        const Color none(0u);
        for (int i = 0; i < kDrawsPerFrame; ++i)
            renderer->DrawText(&font, paragraph, box, 0, 0, Color(), none, none, none, -1, -1);
        // Ending the frame is part of the drawing time; the new frame is left open for the next
        // call.
        renderer->EndFrame();
        renderer->BeginFrame();
    }
    void MeasureFrame()
    {
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            IntVector size;
            text.MeasureText(&font, paragraph, box, 0, size);
            benchmark::DoNotOptimize(size);
        }
    }
};

void BM_Text_DrawAndMeasureParagraph(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device");
        scene.Close();
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration drawn{}, measured{};
    for (auto _ : s) {
        const auto t0 = Clock::now();
        scene.DrawFrame();
        // One reading ends drawing and starts measuring, so no time falls between them.
        const auto t1 = Clock::now();
        scene.MeasureFrame();
        const auto t2 = Clock::now();
        drawn += t1 - t0;
        measured += t2 - t1;
    }
    // Each iteration handles 2000 * 8 = 16000 characters per pass.
    const double chars = static_cast<double>(kChars) * kDrawsPerFrame * static_cast<double>(s.iterations());
    const double drawMs = std::chrono::duration<double, std::milli>(drawn).count();
    const double measureMs = std::chrono::duration<double, std::milli>(measured).count();
    s.counters["draw_chars_per_ms"] = chars / drawMs;
    s.counters["measure_chars_per_ms"] = chars / measureMs;
    s.counters["measure_to_draw"] = measureMs / drawMs;
    scene.Close();
}
BENCHMARK(BM_Text_DrawAndMeasureParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
