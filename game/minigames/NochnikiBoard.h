#pragma once
// The night-lights board without any scene: the tiles' start colours, what
// each side faces, and the search for the arrangements of those colours in
// which every side between two tiles matches. The puzzle, its tests and the
// demo's generator share it (the generator takes the lamps' colours and the
// solving swaps from it), so it stands on the standard library alone.
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace game::nochniki {

inline constexpr int kTiles = 16;
inline constexpr int kColumns = 4;
inline constexpr int kColours = 5;
inline constexpr int kNoColour = -1;

// Sides in the order of the picked colours.
enum Side : int { kDown = 0, kLeft = 1, kUp = 2, kRight = 3 };
inline constexpr int kSides = 4;

// The colours g, p, r, y and b, in the order of a side's images.
inline constexpr char kColourLetters[kColours] = {'g', 'p', 'r', 'y', 'b'};

// The start layout, set at every Init: per tile the colour of its down,
// left, up and right side. Tiles 1 and 3 are alike.
inline constexpr std::array<std::array<int, kSides>, kTiles> kStartColours = {{
    {0, 4, 2, 3},
    {2, 0, 1, 4},
    {3, 1, 2, 0},
    {2, 0, 1, 4},
    {2, 1, 0, 3},
    {2, 0, 4, 1},
    {0, 2, 3, 4},
    {3, 1, 4, 2},
    {3, 2, 4, 1},
    {1, 4, 2, 0},
    {2, 0, 3, 1},
    {0, 3, 2, 4},
    {4, 0, 3, 2},
    {4, 3, 2, 0},
    {2, 0, 1, 3},
    {1, 3, 2, 0},
}};

inline constexpr int Opposite(int side) { return (side + 2) % kSides; }

// The neighbouring tile across a side, -1 at the board's edge.
inline constexpr int Neighbour(int tile, int side)
{
    const int row = tile / kColumns, column = tile % kColumns;
    switch (side) {
    case kLeft: return column > 0 ? tile - 1 : -1;
    case kRight: return column < kColumns - 1 ? tile + 1 : -1;
    case kUp: return row > 0 ? tile - kColumns : -1;
    default: return row < kColumns - 1 ? tile + kColumns : -1;
    }
}

// The lamp a border side faces, -1 for an inner side. The lamps run around
// the board against the clock from the top of the left edge: left edge
// 0 to 3, bottom 4 to 7, right edge upwards 8 to 11, top leftwards 12 to 15.
inline constexpr int FacingLamp(int tile, int side)
{
    const int row = tile / kColumns, column = tile % kColumns;
    if (side == kLeft && column == 0) return row;
    if (side == kDown && row == kColumns - 1) return 4 + column;
    if (side == kRight && column == kColumns - 1) return 8 + (kColumns - 1 - row);
    if (side == kUp && row == 0) return 12 + (kColumns - 1 - column);
    return -1;
}

// arrangement[position] = the start tile whose colours lie there.
using Arrangement = std::array<int, kTiles>;
using Colours = std::array<std::array<int, kSides>, kTiles>;

inline Colours ColoursOf(const Arrangement& arrangement)
{
    Colours out{};
    for (int p = 0; p < kTiles; ++p) out[p] = kStartColours[arrangement[p]];
    return out;
}

// Every arrangement of the start colours that matches all 24 inner sides,
// found by placing tiles in row-major order against their left and upper
// neighbours.
inline std::vector<Arrangement> FindLitArrangements()
{
    std::vector<Arrangement> found;
    Arrangement current{};
    std::array<bool, kTiles> used{};
    const auto place = [&](const auto& self, int position) -> void {
        if (position == kTiles) {
            found.push_back(current);
            return;
        }
        for (int tile = 0; tile < kTiles; ++tile) {
            if (used[tile]) continue;
            const auto& c = kStartColours[tile];
            const int left = Neighbour(position, kLeft), up = Neighbour(position, kUp);
            if (left >= 0 && kStartColours[current[left]][kRight] != c[kLeft]) continue;
            if (up >= 0 && kStartColours[current[up]][kDown] != c[kUp]) continue;
            used[tile] = true;
            current[position] = tile;
            self(self, position + 1);
            used[tile] = false;
        }
    };
    place(place, 0);
    return found;
}

// The fewest swaps (picked position, target position) that turn the start
// layout into the arrangement: one per tile of each cycle but the last.
inline std::vector<std::pair<int, int>> SwapsTo(const Arrangement& arrangement)
{
    std::vector<std::pair<int, int>> swaps;
    Arrangement now{};
    for (int p = 0; p < kTiles; ++p) now[p] = p;
    for (int p = 0; p < kTiles; ++p) {
        if (now[p] == arrangement[p]) continue;
        int q = p + 1;
        while (now[q] != arrangement[p]) ++q;
        swaps.emplace_back(p, q);
        std::swap(now[p], now[q]);
    }
    return swaps;
}

// The lit arrangement that the fewest swaps reach.
inline Arrangement NearestLitArrangement()
{
    const std::vector<Arrangement> all = FindLitArrangements();
    Arrangement best{};
    std::size_t fewest = kTiles + 1;
    for (const Arrangement& a : all)
        if (const std::size_t n = SwapsTo(a).size(); n < fewest) {
            fewest = n;
            best = a;
        }
    return best;
}

// The colour each lamp needs so that the arrangement lights its border too.
inline std::array<int, kTiles> LampColours(const Arrangement& arrangement)
{
    std::array<int, kTiles> lamps{};
    const Colours colours = ColoursOf(arrangement);
    for (int t = 0; t < kTiles; ++t)
        for (int s = 0; s < kSides; ++s)
            if (const int lamp = FacingLamp(t, s); lamp >= 0) lamps[lamp] = colours[t][s];
    return lamps;
}

} // namespace game::nochniki
