#pragma once
// The pictures of the puzzle hall's cake and tangled wires, and where their
// parts stand in their close-ups (quest.xml places them there; the replays
// press them there).
//
// The cake: the table with the three tiers (candles on the top tier, snails,
// cream and the blue butterfly on the middle one, flowers and the pink
// butterfly on the bottom one) and the rose's stand on top, the recipe card
// that says so, each kind of decoration, the lid over the rose.
// The wires: the device with its six sockets, each wire hanging from its own
// socket in a fan (any two out of order cross, the home order does not),
// the plug shown in the hand, the crossing marker; the police station's
// front with its stairs and the sketch of the wires' colours in socket order.
#include "PuzzlePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace demogen {

namespace cake {

struct Spot {
    int x, y;
};
// The 18 decorations in the order of their names (candle1_1 .. candle5_1,
// flower1_1 .. flower4_1, snail1_1, snail2_1, cream1_1 .. cream5_1,
// butterfly1_1, butterfly2_1): two columns on each side of the cake.
inline Spot DecorationSpot(int i)
{
    static constexpr int kColumns[] = {90, 200, 1000, 1110};
    return {kColumns[i / 5], 130 + 150 * (i % 5)};
}
inline constexpr int kDecorationSize = 80;
// The drop areas (x, y, width, height).
struct Box {
    int x, y, w, h;
    Spot Centre() const { return {x + w / 2, y + h / 2}; }
};
inline constexpr Box kTopTier{460, 250, 280, 120}, kMiddleTier{380, 400, 440, 130}, kBottomTier{320, 560, 560, 130},
    kRoseStand{540, 150, 120, 80};
inline constexpr Spot kLid{600, 800};
inline constexpr Box kRecipe{450, 20, 300, 110};
// Where each placed decoration shows on its tier.
inline Spot FinalSpot(int i)
{
    if (i < 5) return {490 + 55 * i, 310};
    if (i < 9) return {370 + 90 * (i - 5), 625};
    if (i < 11) return {420 + 60 * (i - 9), 465};
    if (i < 16) return {540 + 45 * (i - 11), 465};
    return i == 16 ? Spot{780, 465} : Spot{800, 625};
}
inline constexpr Spot kRoseFinal{600, 190};

} // namespace cake

namespace wires {

// Socket n (1 to 6) along the top, 30 apart; its wire's lower end 210 apart.
inline constexpr int kTop = 120, kBottom = 820, kHalfWidth = 8;
inline int SocketX(int n) { return 525 + 30 * (n - 1); }
inline int EndX(int n) { return 75 + 210 * (n - 1); }
// The click area above each socket (x from the socket, y, width, height).
inline constexpr int kClickTop = 50, kClickWidth = 24, kClickHeight = 80;
// The wire image's box: around its line from the socket to its end.
inline int WireLeft(int n) { return std::min(SocketX(n), EndX(n)) - kHalfWidth; }
inline int WireWidth(int n) { return std::abs(EndX(n) - SocketX(n)) + 2 * kHalfWidth; }
// The police station's stairs, which open the device.
inline constexpr int kStairsX = 600, kStairsY = 520;

template <class Rgba>
Rgba WireColour(int n)
{
    static constexpr float kColours[6][3] = {{0.85f, 0.2f, 0.2f},  {0.95f, 0.6f, 0.15f}, {0.9f, 0.85f, 0.2f},
                                             {0.25f, 0.75f, 0.3f}, {0.2f, 0.45f, 0.9f},  {0.6f, 0.3f, 0.8f}};
    const float* c = kColours[n - 1];
    return Rgba{c[0], c[1], c[2], 1};
}

} // namespace wires

template <class Canvas, class Rgba>
bool PaintCakePictures(const std::filesystem::path& out)
{
    using namespace cake;
    const Rgba sponge{0.93f, 0.8f, 0.6f, 1}, icing{0.98f, 0.93f, 0.9f, 1}, ink{0.2f, 0.12f, 0.1f, 1};
    const Rgba candle{0.95f, 0.9f, 0.5f, 1}, flower{0.9f, 0.35f, 0.5f, 1}, snail{0.6f, 0.45f, 0.3f, 1},
        cream{1.0f, 0.98f, 0.92f, 1}, blue{0.3f, 0.5f, 0.95f, 1}, pink{0.95f, 0.55f, 0.8f, 1},
        rose{0.85f, 0.1f, 0.2f, 1};
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.45f, 0.3f, 0.2f, 1}, Rgba{0.3f, 0.2f, 0.12f, 1}, 14);
        c.Disc(600, 470, 360, Rgba{0.85f, 0.85f, 0.9f, 1});
        for (const Box& b : {kBottomTier, kMiddleTier, kTopTier}) {
            c.FillRect(b.x, b.y, b.w, b.h, sponge);
            c.FillRect(b.x, b.y, b.w, 14, icing);
        }
        c.FillRect(kRoseStand.x, kRoseStand.y + 50, kRoseStand.w, 30, icing);
        if (!c.Save(out / "puzzles/cake_back.png")) return false;
    }
    const auto save = [&](Canvas& c, const char* name) { return c.Save(out / (std::string("puzzles/") + name)); };
    // Each kind's picture in 80 by 80 units, drawn at (x, y) scaled by k: the
    // decorations themselves at 1, and the recipe card's copies of them small,
    // so what the card asks for is what the table offers.
    enum Kind { kCandle, kFlower, kSnail, kCream, kBlueButterfly, kPinkButterfly, kRose };
    const auto paint = [&](Canvas& c, Kind kind, float x, float y, float k) {
        const auto disc = [&](float cx, float cy, float r, Rgba colour) {
            c.Disc(x + cx * k, y + cy * k, r * k, colour);
        };
        const auto rect = [&](float rx, float ry, float w, float h, Rgba colour) {
            c.FillRect(static_cast<int>(std::lround(x + rx * k)), static_cast<int>(std::lround(y + ry * k)),
                       std::max(1, static_cast<int>(std::lround(w * k))),
                       std::max(1, static_cast<int>(std::lround(h * k))), colour);
        };
        switch (kind) {
        case kCandle:
            rect(32, 20, 16, 58, candle);
            disc(40, 12, 8, Rgba{1.0f, 0.6f, 0.1f, 1});
            break;
        case kFlower:
            for (int n = 0; n < 5; ++n)
                disc(40 + 20 * std::cos(n * 1.2566f), 40 + 20 * std::sin(n * 1.2566f), 14, flower);
            disc(40, 40, 10, Rgba{1.0f, 0.85f, 0.2f, 1});
            break;
        case kSnail:
            disc(44, 40, 24, snail);
            disc(44, 40, 12, Rgba{0.8f, 0.65f, 0.45f, 1});
            rect(8, 58, 64, 12, snail);
            break;
        case kCream:
            disc(40, 52, 26, cream);
            disc(40, 30, 16, cream);
            break;
        case kBlueButterfly:
        case kPinkButterfly:
            disc(26, 36, 20, kind == kBlueButterfly ? blue : pink);
            disc(54, 36, 20, kind == kBlueButterfly ? blue : pink);
            rect(37, 20, 6, 44, ink);
            break;
        case kRose:
            disc(40, 38, 26, rose);
            disc(40, 38, 12, Rgba{0.6f, 0.05f, 0.1f, 1});
            rect(37, 60, 6, 20, Rgba{0.2f, 0.6f, 0.2f, 1});
            break;
        }
    };
    const Rgba lidColour{0.75f, 0.8f, 0.85f, 1}, knob{0.5f, 0.55f, 0.6f, 1};
    {
        const std::pair<Kind, const char*> pictures[] = {{kCandle, "cake_candle.png"},
                                                         {kFlower, "cake_flower.png"},
                                                         {kSnail, "cake_snail.png"},
                                                         {kCream, "cake_cream.png"},
                                                         {kBlueButterfly, "cake_butterfly1.png"},
                                                         {kPinkButterfly, "cake_butterfly2.png"},
                                                         {kRose, "cake_rose.png"}};
        for (const auto& [kind, name] : pictures) {
            Canvas c(80, 80);
            paint(c, kind, 0, 0, 1);
            if (!save(c, name)) return false;
        }
    }
    {
        Canvas lid(160, 100);
        lid.Disc(80, 100, 78, lidColour);
        lid.Disc(80, 26, 10, knob);
        if (!save(lid, "cake_lid.png")) return false;
    }
    {
        // The recipe on the table's brown, so the cream shows as it does
        // there: the rose on top beside the lid it lies under, then each
        // tier's line with the kinds it takes above it.
        Canvas card(kRecipe.w, kRecipe.h);
        PaintPanel(card, Rgba{0.45f, 0.3f, 0.2f, 1}, Rgba{0.85f, 0.7f, 0.4f, 1}, 4);
        constexpr float k = 0.25f, icon = 80 * k;
        const auto at = [&](Kind kind, float cx, float top) { paint(card, kind, cx - icon / 2, top, k); };
        at(kRose, 150, 3);
        std::vector<std::pair<float, float>> dome;
        for (int n = 0; n <= 12; ++n)
            dome.push_back({185 + 11 * std::cos(3.14159265f * n / 12), 22 - 11 * std::sin(3.14159265f * n / 12)});
        card.Polygon(dome, lidColour);
        card.Disc(185, 11, 2, knob);
        card.FillRect(120, 24, 60, 3, icing);
        at(kCandle, 150, 27);
        card.FillRect(90, 49, 120, 3, icing);
        at(kSnail, 115, 53);
        at(kCream, 150, 53);
        at(kBlueButterfly, 185, 53);
        card.FillRect(60, 75, 180, 3, icing);
        at(kFlower, 130, 79);
        at(kPinkButterfly, 170, 79);
        card.FillRect(40, 101, 220, 3, icing);
        if (!save(card, "cake_recipe.png")) return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintWiresPictures(const std::filesystem::path& out)
{
    using namespace wires;
    {
        Canvas c(1200, 900);
        PaintPanel(c, Rgba{0.25f, 0.27f, 0.3f, 1}, Rgba{0.12f, 0.13f, 0.15f, 1}, 16);
        c.FillRect(480, kTop - 30, 240, 40, Rgba{0.1f, 0.1f, 0.12f, 1});
        for (int n = 1; n <= 6; ++n) c.Disc(static_cast<float>(SocketX(n)), kTop, 9, Rgba{0.7f, 0.7f, 0.72f, 1});
        if (!c.Save(out / "puzzles/provoda_back.png")) return false;
    }
    for (int n = 1; n <= 6; ++n) {
        const int w = WireWidth(n), h = kBottom - kTop, left = WireLeft(n);
        Canvas c(w, h);
        const float top = static_cast<float>(SocketX(n) - left), end = static_cast<float>(EndX(n) - left);
        c.Polygon({{top - 4, 0}, {top + 4, 0}, {end + 4, static_cast<float>(h)}, {end - 4, static_cast<float>(h)}},
                  WireColour<Rgba>(n));
        if (!c.Save(out / ("puzzles/provoda_wire_" + std::to_string(n) + ".png"))) return false;
    }
    {
        Canvas plug(40, 60), spark(16, 16);
        plug.FillRect(12, 0, 16, 40, Rgba{0.3f, 0.3f, 0.32f, 1});
        plug.FillRect(17, 40, 6, 20, Rgba{0.8f, 0.7f, 0.3f, 1});
        spark.Disc(8, 8, 4, Rgba{1.0f, 0.95f, 0.5f, 1}, 4);
        if (!plug.Save(out / "puzzles/provoda_plug.png") || !spark.Save(out / "puzzles/provoda_spark.png"))
            return false;
    }
    {
        Canvas wall(1200, 900), stairs(300, 240), sketch(240, 160);
        PaintPanel(wall, Rgba{0.35f, 0.35f, 0.42f, 1}, Rgba{0.18f, 0.18f, 0.22f, 1}, 12);
        for (int k = 0; k < 6; ++k)
            stairs.FillRect(20 * k, 40 * k, 300 - 40 * k, 40, Rgba{0.5f - 0.04f * k, 0.45f, 0.4f, 1});
        // The wires as they must hang: straight down from their sockets, in
        // their colours from left to right.
        PaintPanel(sketch, Rgba{0.95f, 0.93f, 0.85f, 1}, Rgba{0.5f, 0.45f, 0.35f, 1}, 4);
        for (int n = 1; n <= 6; ++n) sketch.FillRect(30 + 34 * (n - 1), 20, 10, 120, WireColour<Rgba>(n));
        if (!wall.Save(out / "puzzles/front_police_back.png") ||
            !stairs.Save(out / "puzzles/front_police_stairs.png") || !sketch.Save(out / "puzzles/provoda_sketch.png"))
            return false;
    }
    return true;
}

template <class Canvas, class Rgba>
bool PaintCakeWiresPictures(const std::filesystem::path& out)
{
    return PaintCakePictures<Canvas, Rgba>(out) && PaintWiresPictures<Canvas, Rgba>(out);
}

} // namespace demogen
