#pragma once
// The ring of seven tokens as the tests lay it out: slot n on a circle of
// radius 300 about (600, 450), slot 1 at the top, its raise point 40 units
// further in, its token image (picture "token", 80 by 80) on the slot, its
// click area a square of 100, and the crossing areas of the pairs two apart
// halfway in, named either way round.
#include "core/math/Vector.h"
#include "tests/support/PuzzleFixture.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace game::luktest {

using game::puzzletest::Area;
using game::puzzletest::Image;
using vx::misc::IntVector;

constexpr float kPi = 3.14159265f;

// Slot n at that radius, in whole units.
inline IntVector OnRing(int n, float radius)
{
    const float a = 2.0f * kPi * static_cast<float>(n - 1) / 7.0f - kPi / 2.0f;
    return {static_cast<int>(std::lround(600.0f + radius * std::cos(a))),
            static_cast<int>(std::lround(450.0f + radius * std::sin(a)))};
}
inline IntVector SlotPoint(int n) { return OnRing(n, 300.0f); }
// The point that gives the raise: 40 units towards the centre, so a raised
// token stands 40 units further out.
inline IntVector RaisePoint(int n) { return OnRing(n, 260.0f); }

// A point area: a square of 20 about it, whose centre is the point.
inline std::string PointArea(const std::string& id, IntVector p) { return Area(id, p.X - 10, p.Y - 10, 20, 20); }

// The pairs two apart with their crossing areas, named either way round.
constexpr std::pair<int, int> kCrossings[] = {{1, 3}, {3, 5}, {5, 7}, {7, 2}, {2, 4}, {4, 6}, {6, 1}};

inline std::string Ring(const std::string& picture = "token")
{
    std::string out;
    for (int n = 1; n <= 7; ++n) {
        const std::string s = std::to_string(n);
        const IntVector p = SlotPoint(n);
        out += Image(s, picture, p.X, p.Y, 80, 80);
        out += PointArea("0" + s, p) + PointArea("_" + s, RaisePoint(n));
        out += Area("a" + s, p.X - 50, p.Y - 50, 100, 100);
    }
    for (const auto& [a, b] : kCrossings) {
        const IntVector pa = OnRing(a, 150.0f), pb = OnRing(b, 150.0f);
        out += PointArea(std::to_string(a) + std::to_string(b), {(pa.X + pb.X) / 2, (pa.Y + pb.Y) / 2});
    }
    return out;
}

// The ring for a test that only needs the objects to be there (picture
// "p").
inline const char* RingObjects()
{
    static const std::string objects = Ring("p");
    return objects.c_str();
}

// The solver of the tests and the replays: given the token on each slot (1 to
// 7, index 0 for slot 1), the pairs of slots to swap, in order, by a bubble
// sort along the chain 1 3 5 7 2 4 6 of slots two apart.
inline std::vector<std::pair<int, int>> PlanLukSwaps(std::array<int, 7> tokens)
{
    static constexpr int kChain[] = {1, 3, 5, 7, 2, 4, 6};
    const auto rank = [](int token) {
        for (int i = 0; i < 7; ++i)
            if (kChain[i] == token) return i;
        return 7;
    };
    std::vector<std::pair<int, int>> swaps;
    for (bool sorted = false; !sorted;) {
        sorted = true;
        for (int i = 0; i + 1 < 7; ++i) {
            int& a = tokens[static_cast<std::size_t>(kChain[i] - 1)];
            int& b = tokens[static_cast<std::size_t>(kChain[i + 1] - 1)];
            if (rank(a) <= rank(b)) continue;
            std::swap(a, b);
            swaps.emplace_back(kChain[i], kChain[i + 1]);
            sorted = false;
        }
    }
    return swaps;
}

} // namespace game::luktest
