// Paints the demo game's pictures: gradients and simple shapes in the sizes a
// 1920x1080 game uses. Deterministic, so the demo data is the same on every build.
// Usage: vx-demogen <output folder>, or vx-demogen --cursor-frames <output folder>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BallGearPictures.h"
#include "CakeWiresPictures.h"
#include "CloseupPictures.h"
#include "CrosswordPictures.h"
#include "CutscenePictures.h"
#include "DiaryPictures.h"
#include "DragonPictures.h"
#include "FlaskPictures.h"
#include "HintPictures.h"
#include "HudPictures.h"
#include "MenuButtonPictures.h"
#include "MoreGamesPicture.h"
#include "NightLightsPictures.h"
#include "PadlockPictures.h"
#include "PuzzlePictures.h"
#include "RingPuzzlePictures.h"
#include "RosaryPictures.h"
#include "SafePictures.h"
#include "ScenePictures.h"
#include "SplashPictures.h"
#include "SuitcasePictures.h"
#include "WindowSearchVinesPictures.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

class Canvas {
public:
    Canvas(int w, int h) : m_W(w), m_H(h), m_Pixels(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    int Width() const { return m_W; }
    int Height() const { return m_H; }
    Rgba& At(int x, int y) { return m_Pixels[static_cast<std::size_t>(y) * m_W + x]; }

    // Source-over blend of a colour with coverage.
    void Blend(int x, int y, Rgba c, float coverage)
    {
        if (x < 0 || y < 0 || x >= m_W || y >= m_H || coverage <= 0) return;
        const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        Rgba& d = At(x, y);
        const float outA = a + d.a * (1 - a);
        if (outA <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
    }

    void VerticalGradient(Rgba top, Rgba bottom)
    {
        for (int y = 0; y < m_H; ++y) {
            const float t = m_H > 1 ? static_cast<float>(y) / (m_H - 1) : 0;
            const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                         top.a + (bottom.a - top.a) * t};
            for (int x = 0; x < m_W; ++x) At(x, y) = c;
        }
    }

    void FillRect(int x0, int y0, int w, int h, Rgba c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Blend(x, y, c, 1);
    }

    // Anti-aliased disc; glow > 0 adds a soft halo of that radius.
    void Disc(float cx, float cy, float radius, Rgba c, float glow = 0)
    {
        const int x0 = static_cast<int>(cx - radius - glow - 2), x1 = static_cast<int>(cx + radius + glow + 2);
        const int y0 = static_cast<int>(cy - radius - glow - 2), y1 = static_cast<int>(cy + radius + glow + 2);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float cov = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
                if (glow > 0 && d > radius)
                    cov = std::max(cov, 0.6f * std::pow(std::max(0.0f, 1 - (d - radius) / glow), 2.0f));
                Blend(x, y, c, cov);
            }
    }

    // Filled polygon by even-odd scanline with 4x vertical supersampling.
    void Polygon(const std::vector<std::pair<float, float>>& pts, Rgba c)
    {
        float minY = 1e9f, maxY = -1e9f;
        for (auto& p : pts) {
            minY = std::min(minY, p.second);
            maxY = std::max(maxY, p.second);
        }
        for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(m_H - 1, static_cast<int>(maxY)); ++y) {
            std::vector<float> cover(m_W, 0.0f);
            for (int s = 0; s < 4; ++s) {
                const float sy = y + (s + 0.5f) / 4;
                std::vector<float> xs;
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    auto a = pts[i], b = pts[(i + 1) % pts.size()];
                    if ((a.second <= sy) != (b.second <= sy))
                        xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
                }
                std::sort(xs.begin(), xs.end());
                for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                    for (int x = std::max(0, static_cast<int>(xs[i] + 0.5f));
                         x < std::min(m_W, static_cast<int>(xs[i + 1] + 0.5f)); ++x)
                        cover[x] += 0.25f;
            }
            for (int x = 0; x < m_W; ++x) Blend(x, y, c, cover[x]);
        }
    }

    bool Save(const std::filesystem::path& path) const
    {
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.string().c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, m_W, m_H, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(m_W) * 4);
        auto to8 = [](float v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        for (int y = 0; y < m_H; ++y) {
            for (int x = 0; x < m_W; ++x) {
                const Rgba& p = m_Pixels[static_cast<std::size_t>(y) * m_W + x];
                row[x * 4 + 0] = to8(p.r);
                row[x * 4 + 1] = to8(p.g);
                row[x * 4 + 2] = to8(p.b);
                row[x * 4 + 3] = to8(p.a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return std::fclose(f) == 0;
    }

private:
    int m_W, m_H;
    std::vector<Rgba> m_Pixels;
};

constexpr Rgba kWarm{1.0f, 0.78f, 0.35f, 1};

Canvas PaintHall()
{
    Canvas c(1920, 1080);
    c.VerticalGradient({0.10f, 0.12f, 0.30f, 1}, {0.55f, 0.35f, 0.45f, 1});
    c.Disc(1500, 220, 90, {1.0f, 0.95f, 0.8f, 1}, 120); // moon
    // Hills in three layers.
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<std::pair<float, float>> hill{{0, 1080}};
        for (int x = 0; x <= 1920; x += 40)
            hill.push_back({static_cast<float>(x), 620 + layer * 110 + 60 * std::sin(x * 0.004f + layer * 1.7f) +
                                                       25 * std::sin(x * 0.013f + layer)});
        hill.push_back({1920, 1080});
        const float shade = 0.10f + 0.07f * layer;
        c.Polygon(hill, {shade, shade * 1.3f, shade * 1.1f, 1});
    }
    // A house with lit windows and a row of lanterns.
    c.FillRect(700, 560, 420, 300, {0.20f, 0.14f, 0.12f, 1});
    c.Polygon({{670, 565}, {910, 400}, {1150, 565}}, {0.28f, 0.12f, 0.10f, 1});
    for (int i = 0; i < 3; ++i) c.FillRect(740 + i * 130, 620, 70, 90, kWarm);
    c.FillRect(870, 740, 80, 120, {0.12f, 0.08f, 0.06f, 1});
    for (int i = 0; i < 6; ++i) c.Disc(260.0f + i * 280, 880.0f + 30 * std::sin(i * 1.3f), 16, kWarm, 40);
    return c;
}

Canvas PaintFrame()
{
    // A nine-slice panel: 16-pixel border, rounded by shading, an opaque
    // middle (nothing below a dialog shows through it).
    Canvas c(96, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const int edge = std::min(std::min(x, y), std::min(95 - x, 95 - y));
            Rgba p = edge < 4    ? Rgba{0.85f, 0.70f, 0.40f, 1}
                     : edge < 16 ? Rgba{0.35f, 0.22f, 0.15f, 1}
                                 : Rgba{0.08f, 0.06f, 0.10f, 1};
            c.At(x, y) = p;
        }
    return c;
}

Canvas PaintButton()
{
    // Two frames side by side: normal and highlighted.
    Canvas c(512, 96);
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 256; ++x) {
                const float t = y / 95.0f;
                const float lift = frame ? 0.15f : 0.0f;
                const bool border = x < 3 || y < 3 || x > 252 || y > 92;
                c.At(frame * 256 + x, y) =
                    border ? Rgba{0.9f, 0.75f, 0.4f, 1}
                           : Rgba{0.30f + lift - 0.1f * t, 0.18f + lift - 0.05f * t, 0.12f + lift, 1};
            }
    return c;
}

// A bordered rectangle with a vertical shade: the controls' pictures.
void Panel(Canvas& c, int x0, int w, int h, Rgba fill, Rgba border, int borderWidth)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x < borderWidth || y < borderWidth || x >= w - borderWidth || y >= h - borderWidth;
            const float t = h > 1 ? y / float(h - 1) : 0.0f;
            c.At(x0 + x, y) = edge ? border : Rgba{fill.r - 0.08f * t, fill.g - 0.08f * t, fill.b - 0.08f * t, fill.a};
        }
}

Canvas PaintPushButton()
{
    // Four states side by side: normal, over, pressed, disabled.
    Canvas c(4 * 96, 40);
    const Rgba fills[4] = {
        {0.30f, 0.18f, 0.12f, 1}, {0.45f, 0.30f, 0.18f, 1}, {0.20f, 0.10f, 0.06f, 1}, {0.25f, 0.25f, 0.25f, 1}};
    for (int s = 0; s < 4; ++s) Panel(c, s * 96, 96, 40, fills[s], {0.9f, 0.75f, 0.4f, 1}, 3);
    return c;
}

// One bordered rectangle as a whole picture.
Canvas PanelPicture(int w, int h, Rgba fill, Rgba border, int borderWidth)
{
    Canvas c(w, h);
    Panel(c, 0, w, h, fill, border, borderWidth);
    return c;
}

// A round token with a soft rim: transparent outside its disc, so its alpha
// mask decides where a click finds it.
Canvas PaintToken(int size, Rgba colour)
{
    Canvas c(size, size);
    const float r = size * 0.5f;
    c.Disc(r, r, r - 3, {colour.r * 0.6f, colour.g * 0.6f, colour.b * 0.6f, 1});
    c.Disc(r, r, r - 7, colour);
    c.Disc(r * 0.8f, r * 0.8f, r * 0.25f, {1, 1, 0.9f, 0.6f});
    return c;
}

Canvas PaintCheck()
{
    Canvas c(28, 28);
    c.Polygon({{5, 14}, {9, 10}, {12, 14}, {21, 4}, {25, 8}, {12, 23}}, {1.0f, 0.85f, 0.3f, 1});
    return c;
}

// The pointer's outlined arrow, its tip at (tip, tip), k times its size.
void PointerShape(Canvas& c, float tip, float k)
{
    auto at = [tip, k](std::vector<std::pair<float, float>> pts) {
        for (auto& p : pts) p = {tip + p.first * k, tip + p.second * k};
        return pts;
    };
    c.Polygon(at({{0, 0}, {0, 23}, {6, 18}, {10.5f, 23.5f}, {13.5f, 21.5f}, {9.5f, 16}, {17, 16}}),
              {0.05f, 0.05f, 0.05f, 1});
    c.Polygon(
        at({{1.5f, 3.5f}, {1.5f, 19.5f}, {6.3f, 15.3f}, {11, 21.2f}, {11.8f, 20.6f}, {7.6f, 14.5f}, {13.4f, 14.5f}}),
        {1, 0.95f, 0.85f, 1});
}

// The pointer's hot spot is the picture's centre (the cursor manager draws
// the picture centred on the pointer), so the arrow's tip stands there.
Canvas PaintArrow()
{
    constexpr float kTip = 24; // the middle of a 48-pixel picture
    Canvas c(48, 48);
    PointerShape(c, kTip, 1);
    return c;
}

// The edit field's caret: a thin bar as tall as a line of the demo font.
Canvas PaintCaret()
{
    Canvas c(3, 36);
    c.FillRect(0, 0, 3, 36, {1.0f, 0.9f, 0.6f, 1});
    return c;
}

// Tab buttons, four states side by side: normal, over, pressed and the
// selected tab (the button of the shown panel is put into its disabled
// state), which takes the panel's colour so that it joins the panel.
Canvas PaintTab()
{
    Canvas c(4 * 96, 40);
    const Rgba border{0.9f, 0.75f, 0.4f, 1};
    const Rgba fills[4] = {
        {0.22f, 0.14f, 0.10f, 1}, {0.40f, 0.27f, 0.16f, 1}, {0.16f, 0.09f, 0.06f, 1}, {0.55f, 0.40f, 0.22f, 1}};
    for (int s = 0; s < 4; ++s) Panel(c, s * 96, 96, 40, fills[s], border, s == 3 ? 3 : 2);
    return c;
}

// The combo box's drop button, four states of 42x42 with a down arrow.
Canvas PaintDrop()
{
    Canvas c(4 * 42, 42);
    const Rgba fills[4] = {
        {0.30f, 0.18f, 0.12f, 1}, {0.45f, 0.30f, 0.18f, 1}, {0.20f, 0.10f, 0.06f, 1}, {0.25f, 0.25f, 0.25f, 1}};
    for (int s = 0; s < 4; ++s) {
        Panel(c, s * 42, 42, 42, fills[s], {0.9f, 0.75f, 0.4f, 1}, 3);
        const float x = s * 42.0f;
        c.Polygon({{x + 12, 16}, {x + 30, 16}, {x + 21, 27}}, {1.0f, 0.9f, 0.6f, 1});
    }
    return c;
}

// The speech bubble: a dark blue panel with a light border, drawn as nine
// slices; its text is white, and it stands apart from the panel's wood.
Canvas PaintBubble()
{
    Canvas c(96, 64);
    c.FillRect(2, 2, 92, 60, {0.9f, 0.75f, 0.4f, 1});
    c.FillRect(5, 5, 86, 54, {0.12f, 0.14f, 0.30f, 0.95f});
    return c;
}

// The bubble's tail, its tip in the lower-left corner.
Canvas PaintBubbleArrow()
{
    Canvas c(40, 48);
    c.Polygon({{0, 48}, {12, 0}, {40, 0}}, {0.9f, 0.75f, 0.4f, 1});
    c.Polygon({{4, 42}, {15, 0}, {36, 0}}, {0.12f, 0.14f, 0.30f, 0.95f});
    return c;
}

// The remark line's banner: a dark band whose lower edge fades out. Drawn
// 1.3 times its size about the screen's top middle, it spans the screen.
Canvas PaintReplicaBanner()
{
    Canvas c(1700, 100);
    c.VerticalGradient({0.05f, 0.04f, 0.08f, 0.85f}, {0.05f, 0.04f, 0.08f, 0.0f});
    return c;
}

// ---- Cursor frames, made into .cur and .ani files by vx-cursorwriter ----
// Each cursor's point (its hot spot, given in demo/CMakeLists.txt) stays put
// from frame to frame; only the rest of the picture moves.

using Points = std::vector<std::pair<float, float>>;

Points Transformed(Points pts, float scale, float angle, float cx, float cy, float dx = 0, float dy = 0)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (auto& p : pts) {
        const float x = (p.first - 0.5f) * scale, y = (p.second - 0.5f) * scale;
        p = {cx + x * c - y * s + dx, cy + x * s + y * c + dy};
    }
    return pts;
}

// An exit arrow of size x size pixels pointing along angle (0 up, then
// clockwise), its tip at the edge; frame f draws the body moved back from it.
Canvas PaintExitArrow(int size, float angle, int frame)
{
    Canvas c(size, size);
    const float half = size / 2.0f;
    const Points outer{{0.5f, 0.0f},   {0.95f, 0.45f}, {0.68f, 0.45f}, {0.68f, 0.97f},
                       {0.32f, 0.97f}, {0.32f, 0.45f}, {0.05f, 0.45f}};
    c.Polygon(Transformed(outer, size, angle, half, half), {0.10f, 0.06f, 0.04f, 1});
    const float back = 0.04f * size * frame;
    const float bx = -std::sin(angle) * back, by = std::cos(angle) * back;
    const Points inner{{0.5f, 0.1f}, {0.83f, 0.42f}, {0.6f, 0.42f}, {0.6f, 0.9f},
                       {0.4f, 0.9f}, {0.4f, 0.42f},  {0.17f, 0.42f}};
    c.Polygon(Transformed(inner, size, angle, half, half, bx, by), {1.0f, 0.85f, 0.4f, 1});
    return c;
}

// The classic pointer, its tip at (1, 1) in 32 pixels, (2, 2) in 64.
Canvas PaintPointer(int size)
{
    Canvas c(size, size);
    PointerShape(c, size / 32.0f, size / 26.0f);
    return c;
}

// A pointing finger over a palm, the fingertip at (10, 1); glow lights it.
Canvas PaintHand(float glow)
{
    Canvas c(32, 32);
    if (glow > 0) c.Disc(14, 20, 9, {1.0f, 0.9f, 0.5f, 0.35f * glow}, 5 * glow);
    c.FillRect(7, 1, 7, 17, {0.15f, 0.08f, 0.05f, 1});
    c.Disc(15, 21, 9, {0.15f, 0.08f, 0.05f, 1});
    c.FillRect(8, 2, 5, 16, {1.0f, 0.86f, 0.7f, 1});
    c.Disc(15, 21, 7.5f, {1.0f, 0.86f, 0.7f, 1});
    return c;
}

// A six-pointed star turning about the middle (16, 16).
Canvas PaintSix(int frame)
{
    Canvas c(32, 32);
    const float turn = frame * 3.14159265f / 12;
    for (int t = 0; t < 2; ++t) {
        Points tri;
        for (int i = 0; i < 3; ++i) {
            const float a = turn + t * 3.14159265f / 3 + i * 2 * 3.14159265f / 3;
            tri.push_back({16 + 14 * std::sin(a), 16 - 14 * std::cos(a)});
        }
        c.Polygon(tri, {1.0f, 0.8f - 0.1f * t, 0.3f, 1});
    }
    c.Disc(16, 16, 2, {0.3f, 0.15f, 0.05f, 1});
    return c;
}

// A magnifying glass, the lens's middle at (12, 12), with a glint going round.
Canvas PaintLupa(int frame)
{
    Canvas c(32, 32);
    c.Polygon({{17, 19}, {19, 17}, {30, 28}, {28, 30}}, {0.35f, 0.2f, 0.1f, 1});
    c.Disc(12, 12, 10, {0.15f, 0.1f, 0.08f, 1});
    c.Disc(12, 12, 7.5f, {0.7f, 0.85f, 1.0f, 0.6f});
    const float a = frame * 3.14159265f / 2;
    c.Disc(12 + 4 * std::sin(a), 12 - 4 * std::cos(a), 1.8f, {1, 1, 1, 0.9f});
    return c;
}

// Busy: eight dots in a ring, the lit one going round the middle (16, 16).
Canvas PaintBlocked(int frame)
{
    Canvas c(32, 32);
    for (int i = 0; i < 8; ++i) {
        const float a = i * 3.14159265f / 4;
        const bool lit = i / 2 == frame;
        c.Disc(16 + 11 * std::sin(a), 16 - 11 * std::cos(a), lit ? 3.5f : 2.5f,
               lit ? Rgba{1.0f, 0.85f, 0.4f, 1} : Rgba{0.5f, 0.4f, 0.3f, 0.8f});
    }
    return c;
}

bool PaintCursorFrames(const std::filesystem::path& out)
{
    std::vector<std::pair<std::string, Canvas>> frames;
    frames.emplace_back("down_arrow.png", PaintExitArrow(32, 3.14159265f, 0));
    frames.emplace_back("pointer_32.png", PaintPointer(32));
    frames.emplace_back("pointer_64.png", PaintPointer(64));
    frames.emplace_back("active.png", PaintHand(0));
    const struct {
        const char* name;
        float angle;
    } exits[] = {{"top", 0}, {"right", 1.5707963f}, {"bottom", 3.14159265f}, {"left", 4.712389f}};
    for (int f = 0; f < 4; ++f) {
        const std::string n = "_" + std::to_string(f) + ".png";
        frames.emplace_back("six" + n, PaintSix(f));
        frames.emplace_back("hand" + n, PaintHand(f / 3.0f));
        frames.emplace_back("lupa" + n, PaintLupa(f));
        frames.emplace_back("blocked" + n, PaintBlocked(f));
        for (const auto& e : exits) frames.emplace_back(e.name + n, PaintExitArrow(64, e.angle, f));
    }
    for (const auto& [name, canvas] : frames)
        if (!canvas.Save(out / name)) {
            std::fprintf(stderr, "vx-demogen: cannot write %s\n", (out / name).string().c_str());
            return false;
        }
    return true;
}

// The game window's edge arrows, 64x64: a bright chevron pointing out of the
// screen edge (dx, dy), with a dark rim so it reads on any scene.
Canvas PaintEdgeArrow(int dx, int dy)
{
    Canvas c(64, 64);
    // Pointing up, then turned: (x, y) -> the direction's frame.
    const auto at = [&](float x, float y) -> std::pair<float, float> {
        const float u = x - 32, v = y - 32;
        if (dy < 0) return {32 + u, 32 + v};
        if (dy > 0) return {32 - u, 32 - v};
        if (dx < 0) return {32 + v, 32 - u};
        return {32 - v, 32 + u};
    };
    // An upward arrow: the tip, the head's right corner, the shaft, the head's left corner.
    const float points[7][2] = {{32, 6}, {58, 40}, {44, 40}, {44, 58}, {20, 58}, {20, 40}, {6, 40}};
    const auto shape = [&](float grow) {
        std::vector<std::pair<float, float>> out;
        for (const auto& p : points) {
            // Grown away from the arrow's middle, so the rim shows around it.
            const float x = p[0] + (p[0] < 32 ? -grow : p[0] > 32 ? grow : 0);
            const float y = p[1] + (p[1] < 32 ? -grow : grow);
            out.push_back(at(x, y));
        }
        return out;
    };
    c.Polygon(shape(3), {0.15f, 0.08f, 0.04f, 0.9f});
    c.Polygon(shape(0), {1.0f, 0.88f, 0.5f, 1});
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--cursor-frames") return PaintCursorFrames(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx-demogen <output folder> | --cursor-frames <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    struct Picture {
        const char* name;
        Canvas (*paint)();
    };
    const Picture pictures[] = {
        {"scenes/hall.png", PaintHall},
        {"ui/frame.png", PaintFrame},
        {"ui/button.png", PaintButton},
        {"cursors/arrow.png", PaintArrow},
        {"ui/push.png", PaintPushButton},
        {"ui/track.png",
         [] {
             return PanelPicture(64, 12, {0.15f, 0.1f, 0.08f, 1}, {0.6f, 0.5f, 0.3f, 1}, 2);
         }},
        {"ui/thumb.png",
         [] {
             return PanelPicture(20, 32, {0.95f, 0.8f, 0.45f, 1}, {0.4f, 0.25f, 0.1f, 1}, 2);
         }},
        {"ui/box.png",
         [] {
             return PanelPicture(28, 28, {0.12f, 0.08f, 0.06f, 1}, {0.9f, 0.75f, 0.4f, 1}, 3);
         }},
        {"ui/check.png", PaintCheck},
        {"ui/field.png",
         [] {
             return PanelPicture(48, 32, {0.05f, 0.04f, 0.06f, 0.9f}, {0.6f, 0.5f, 0.3f, 1}, 2);
         }},
        {"ui/caret.png", PaintCaret},
        {"ui/tab.png", PaintTab},
        {"ui/drop.png", PaintDrop},
        {"ui/arrow_top.png", [] { return PaintEdgeArrow(0, -1); }},
        {"ui/arrow_bottom.png", [] { return PaintEdgeArrow(0, 1); }},
        {"ui/arrow_left.png", [] { return PaintEdgeArrow(-1, 0); }},
        {"ui/arrow_right.png", [] { return PaintEdgeArrow(1, 0); }},
        // The combo box's field, as tall as its drop button and a line of text.
        {"ui/combo.png",
         [] {
             return PanelPicture(48, 42, {0.05f, 0.04f, 0.06f, 0.9f}, {0.6f, 0.5f, 0.3f, 1}, 2);
         }},
        // The open list of a combo box covers what lies below it: opaque.
        {"ui/menu.png",
         [] {
             return PanelPicture(48, 48, {0.12f, 0.08f, 0.07f, 1}, {0.9f, 0.75f, 0.4f, 1}, 2);
         }},
        // The in-game menu's panel: opaque, so the game under the menu (and
        // the object in the hand) stays hidden behind it.
        {"ui/ingame_menu.png",
         [] {
             return PanelPicture(480, 440, {0.12f, 0.08f, 0.06f, 1}, {0.9f, 0.75f, 0.4f, 1}, 3);
         }},
        // A table's selected row: its cells' backgrounds lit.
        {"ui/selected.png",
         [] {
             return PanelPicture(48, 32, {0.50f, 0.36f, 0.18f, 1}, {0.95f, 0.8f, 0.45f, 1}, 2);
         }},
        // The hidden-object scene: the list's strip and rock, the reward
        // panel and its button, icons and a round coin to find.
        // The list's strip reaches past its last column's names, short of
        // the hint button. Its upper 31 rows stay clear: a puzzle's title
        // line stands on it under the close-up's frame. Opaque and down to
        // the screen's bottom edge: it stands in for the inventory, whose
        // cells would show through it.
        {"ui/panel_text.png",
         [] {
             Canvas c(1380, 150);
             Canvas band = PanelPicture(1380, 119, {0.10f, 0.07f, 0.05f, 1}, {0.7f, 0.55f, 0.3f, 1}, 3);
             for (int y = 0; y < 119; ++y)
                 for (int x = 0; x < 1380; ++x) c.At(x, 31 + y) = band.At(x, y);
             return c;
         }},
        // The reward panel as wide as what it lays out (the title, the two
        // rewards and the button stand about 285 pixels from its left edge)
        // and as high: its content is centred in it.
        {"screens/hog_background.png",
         [] {
             return PanelPicture(570, 450, {0.16f, 0.11f, 0.08f, 0.95f}, {0.9f, 0.75f, 0.4f, 1}, 6);
         }},
        // The reward button, as wide as its text's box and as tall as its line.
        {"screens/hog_button.png",
         [] {
             return PanelPicture(300, 90, {0.55f, 0.38f, 0.16f, 1}, {0.95f, 0.8f, 0.45f, 1}, 3);
         }},
        {"icons/test.png",
         [] {
             return PaintToken(64, {0.6f, 0.6f, 0.65f, 1});
         }},
        {"hog/coin.png",
         [] {
             return PaintToken(64, {0.9f, 0.7f, 0.2f, 1});
         }},
        {"windows/bubblehelp.png", PaintBubble},
        {"windows/bubblehelp_arrow.png", PaintBubbleArrow},
        {"windows/window_replica.png", PaintReplicaBanner},
    };
    if (!demogen::PaintSplashPictures(out)) return 1;
    for (const auto& p : pictures) {
        if (!p.paint().Save(out / p.name)) {
            std::fprintf(stderr, "vx-demogen: cannot write %s\n", (out / p.name).string().c_str());
            return 1;
        }
    }
    if (!demogen::PaintCloseupPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintMenuButtonPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintMainMenuPlanks<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintMoreGamesPicture<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintHintPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintHudPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintScenePictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintItemPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintFrameViewPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintCutscenePictures<Canvas, Rgba>(out)) return 1;
    // The hall's note shows the lock's code, CBardachekMinigame::kTargetCode.
    if (!demogen::PaintPuzzlePictures<Canvas, Rgba>(out, 2614)) return 1;
    // The chemist's prescription shows the safe's code, CSafeCodeMinigame::kCode.
    if (!demogen::PaintSafePictures<Canvas, Rgba>(out, 718)) return 1;
    if (!demogen::PaintRosaryPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintCakeWiresPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintNightLightsPictures<Canvas, Rgba>(out)) return 1;
    // The flasks' note shows COpenKolbi::kTargetAmount.
    if (!demogen::PaintFlaskPictures<Canvas, Rgba>(out, 5)) return 1;
    if (!demogen::PaintRingPuzzlePictures<Canvas, Rgba>(out)) return 1;
    // The padlock's note shows CLock2Minigame::kFlipOrder.
    if (!demogen::PaintPadlockPictures<Canvas, Rgba>(out, "RLLRLR")) return 1;
    // The suitcase's tag shows CLockMinigame::kCombination.
    if (!demogen::PaintSuitcasePictures<Canvas, Rgba>(out, 3805)) return 1;
    if (!demogen::PaintWindowSearchVinesPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintCrosswordPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintDragonPictures<Canvas, Rgba>(out)) return 1;
    // The ball ring's plaque shows ballring::kSolution.
    if (!demogen::PaintBallGearPictures<Canvas, Rgba>(out)) return 1;
    if (!demogen::PaintDiaryPictures<Canvas, Rgba>(out)) return 1;
    return 0;
}
