// A window of 300 widgets (20 rows, each a container of 14 pictures that
// watch the pointer) on the null device. Two figures, each in microseconds
// per frame and as a ratio to its floor in the same run:
// - "update_draw_us": UpdateTree and Render of the window; "draw_ratio" to
//   drawing the same 280 pictures straight through the renderer.
// - "move_us": one mouse move in phase 0 and phase 1; "move_ratio" to a plain
//   loop that hit-tests the same 300 rectangles.
// The goal is under 1000 us for each. The edit and list figures follow below.
#include "bench/NullRendererHost.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"
#include "graphics/image/Image.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "gui/EditWidget.h"
#include "gui/ListWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/Window.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace vx;
using misc::FloatRect;
using misc::IntVector;

constexpr int kRows = 20;
constexpr int kPerRow = 14;

using Host = vx::bench::NullRendererHost;

// A picture that tracks hovering, as buttons do.
class Picture : public gui::CWidget {
public:
    explicit Picture(graphics::CTexture* texture) : CWidget("p", 0, kMouseMove | kMouseDown), m_Image(texture) {}
    bool OnMouseMove(const IntVector& p, int, bool phase) override
    {
        m_Over = HitTest(p);
        return false;
    }
    void Draw(graphics::CRenderer& renderer) override { m_Image.DrawInRect(renderer, FloatRect(0, 0, 40, 40)); }
    void Update() override { m_Image.SetColor(m_Over ? misc::Color(255, 255, 200) : misc::Color()); }

private:
    graphics::CImage m_Image;
    bool m_Over = false;
};

class Row : public gui::CWidget {
public:
    Row() : CWidget("row", 0, 0) {}
};

struct Scene {
    Host host;
    std::unique_ptr<graphics::CRenderer> renderer;
    std::unique_ptr<graphics::CTexture> texture;
    boost::intrusive_ptr<gui::CBaseWindow> window;
    std::vector<FloatRect> rects;

    bool Open()
    {
        renderer = host.OpenRenderer();
        if (!renderer || !renderer->BeginFrame()) return false;
        platform::d3d::NullBackend::Instance().Device()->SetRecording(false, false);
        graphics::CSurface* surface = graphics::CTextureManager::Instance().CreateSurface(64, 64);
        if (!surface) return false;
        texture = std::make_unique<graphics::CTexture>();
        texture->CreateFromSurface(surface);

        window = new gui::CBaseWindow("bench");
        window->SetSize(1920, 1080);
        for (int r = 0; r < kRows; ++r) {
            boost::intrusive_ptr<Row> row(new Row);
            row->SetPosition(20, 20.0f + 50.0f * r);
            row->SetSize(kPerRow * 50.0f, 40);
            rects.push_back({20, 20.0f + 50.0f * r, kPerRow * 50.0f, 40});
            for (int i = 0; i < kPerRow; ++i) {
                boost::intrusive_ptr<Picture> p(new Picture(texture.get()));
                p->SetPosition(50.0f * i, 0);
                p->SetSize(40, 40);
                row->AddChild(p);
                rects.push_back({20.0f + 50.0f * i, 20.0f + 50.0f * r, 40, 40});
            }
            window->AddChild(row);
        }
        return true;
    }
    void Close()
    {
        window.reset();
        texture.reset();
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        renderer.reset();
        host.CloseWindow();
    }
    void EndFrame()
    {
        renderer->EndFrame();
        renderer->BeginFrame();
    }
};

void BM_Gui_Window300(benchmark::State& s)
{
    Scene scene;
    if (!scene.Open()) {
        s.SkipWithError("no null device");
        scene.Close();
        return;
    }
    graphics::CImage image(scene.texture.get());
    using Clock = std::chrono::steady_clock;
    Clock::duration tree{}, floorDraw{}, move{}, floorMove{};
    int x = 0;
    for (auto _ : s) {
        const auto t0 = Clock::now();
        scene.window->UpdateTree();
        scene.window->Render(*scene.renderer);
        scene.EndFrame();
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < scene.rects.size(); ++i)
            if (i % (kPerRow + 1) != 0) image.DrawInRect(*scene.renderer, scene.rects[i]);
        scene.EndFrame();
        const auto t2 = Clock::now();
        x = (x + 37) % 800;
        const IntVector point(x, x / 2);
        scene.window->OnMouseMove(point, 0, false);
        scene.window->OnMouseMove(point, 0, true);
        const auto t3 = Clock::now();
        int hits = 0;
        for (const FloatRect& r : scene.rects) hits += r.Contains(point.X, point.Y);
        benchmark::DoNotOptimize(hits);
        const auto t4 = Clock::now();
        tree += t1 - t0;
        floorDraw += t2 - t1;
        move += t3 - t2;
        floorMove += t4 - t3;
    }
    const double n = static_cast<double>(s.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    s.counters["update_draw_us"] = us(tree);
    s.counters["draw_ratio"] = us(tree) / us(floorDraw);
    s.counters["move_us"] = us(move);
    s.counters["move_ratio"] = us(move) / us(floorMove);
    scene.Close();
}
BENCHMARK(BM_Gui_Window300)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Typing into a 2,000-character edit field with the letter font of the text
// benchmark's kind (advance 10): "key_us" is one typed letter (insert, history,
// caret placement); "budget_ratio" = key_us / 250 us, the budget of a key at
// 2,000 characters (at most 1 is the target). "layout_ratio" is the key
// against the floor of the work a key cannot avoid: inserting the letter and
// laying out and measuring the whole text once in the field's box.
// A 1,000-line list 1000 units high drawn into the null device:
// "list_draw_us" per Draw, against drawing the lines that show as plain texts
// ("list_ratio").
std::string BenchFontText()
{
    std::string body = R"(<?xml version="1.0" encoding="utf-8"?>
<Font Version="2" Padding="1 2 1 2" PixHeight="24" Baseline="8" Space="5" LineGap="2">)";
    for (int k = 0; k < 26; ++k) {
        const char code[2] = {static_cast<char>('a' + k), 0};
        body += "<Char Code=\"" + std::string(code) + "\" Width=\"10\" TopOffset=\"3\" Rect=\"" +
                std::to_string(9 * k) + " 0 " + std::to_string(9 * k + 8) + " 14\"/>";
    }
    return body + "</Font>";
}

struct TextScene : Scene {
    std::vector<unsigned char> block;
    graphics::CFont font;
    graphics::CTextRender text;

    bool OpenText()
    {
        if (!Open()) return false;
        renderer->SetTextRender(&text);
        const std::string xml = BenchFontText();
        if (!graphics::BuildFontData(xml.data(), xml.size(), 256, 64, block, "bench")) return false;
        const graphics::FontData* data = graphics::CheckFontData(block.data(), block.size());
        if (!data) return false;
        font.SetData(data);
        font.SetTexture(texture.get());
        return true;
    }
};

void BM_Gui_EditTyping(benchmark::State& s)
{
    TextScene scene;
    if (!scene.OpenText()) {
        s.SkipWithError("no null device");
        scene.Close();
        return;
    }
    boost::intrusive_ptr<gui::CEditWidget> edit(new gui::CEditWidget(
        graphics::CImage(), graphics::CImage(), std::u16string(2000, u'a'), &scene.font, misc::Insets(), "e", 0, 0));
    edit->SetMultiLine(true);
    edit->SetSize(600, 800);
    edit->SetText(std::u16string(2000, u'a'));
    std::u16string floor(2000, u'a');
    using Clock = std::chrono::steady_clock;
    Clock::duration typed{}, plain{};
    int i = 0;
    for (auto _ : s) {
        // Stay near 2,000 characters: every 64 keys the field starts again.
        if (++i % 64 == 0) {
            s.PauseTiming();
            edit->SetText(std::u16string(2000, u'a'));
            edit->SetCaret(1000, true);
            floor.assign(2000, u'a');
            s.ResumeTiming();
        }
        const auto t0 = Clock::now();
        edit->OnChar(u'b', 0, 0, true);
        const auto t1 = Clock::now();
        floor.insert(floor.begin() + 1000, u'b');
        IntVector size;
        scene.text.MeasureText(&scene.font, floor, misc::IntRect(0, 0, 600, 800), 0, size);
        benchmark::DoNotOptimize(size);
        const auto t2 = Clock::now();
        typed += t1 - t0;
        plain += t2 - t1;
    }
    const double n = static_cast<double>(s.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    s.counters["key_us"] = us(typed);
    s.counters["budget_ratio"] = us(typed) / 250.0;
    s.counters["layout_us"] = us(plain);
    s.counters["layout_ratio"] = us(typed) / us(plain);
    edit.reset();
    scene.Close();
}
BENCHMARK(BM_Gui_EditTyping)->Unit(benchmark::kMicrosecond);

void BM_Gui_ListDraw(benchmark::State& s)
{
    TextScene scene;
    if (!scene.OpenText()) {
        s.SkipWithError("no null device");
        scene.Close();
        return;
    }
    boost::intrusive_ptr<gui::CListWidget> list(
        new gui::CListWidget(graphics::CImage(scene.texture.get()), nullptr, &scene.font, "l", 0, 0));
    std::vector<std::u16string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back(u"line " + std::u16string(static_cast<std::size_t>(i % 20 + 3), u'a' + i % 26));
        list->AddLine(lines.back());
    }
    list->SetSize(600, 1000);
    list->SetSelectedLine(500, false);
    using Clock = std::chrono::steady_clock;
    Clock::duration drawn{}, floor{};
    const misc::Color none(0, 0, 0, 0);
    for (auto _ : s) {
        const auto t0 = Clock::now();
        list->Render(*scene.renderer);
        scene.EndFrame();
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i * 24 < 1000; ++i)
            scene.renderer->DrawText(&scene.font, lines[i], misc::IntRect(0, int(i) * 24, 600, 24), 0, 0, misc::Color(),
                                     none, none, none, -1, -1);
        scene.EndFrame();
        const auto t2 = Clock::now();
        drawn += t1 - t0;
        floor += t2 - t1;
    }
    const double n = static_cast<double>(s.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    s.counters["list_draw_us"] = us(drawn);
    s.counters["list_ratio"] = us(drawn) / us(floor);
    list.reset();
    scene.Close();
}
BENCHMARK(BM_Gui_ListDraw)->Unit(benchmark::kMicrosecond);

} // namespace
