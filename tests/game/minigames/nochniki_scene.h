#pragma once
// A night-lights board for the puzzle harness: sixteen groups authored on
// the top-left cell (circle at 300, 200, 100 by 100; each side's images 40
// from it) and sixteen lamps, coloured by default as the nearest lit
// arrangement needs.
#include "game/minigames/NochnikiBoard.h"
#include "tests/support/PuzzleFixture.h"

#include <array>
#include <string>

namespace game::puzzletest {

inline constexpr int kNochnikiCircleX = 300, kNochnikiCircleY = 200, kNochnikiCircle = 100, kNochnikiReach = 40;

struct NochnikiBoardSpec {
    std::array<int, nochniki::kTiles> lamps = nochniki::LampColours(nochniki::NearestLitArrangement());
    // A tile group left out, or its circle, or its last glow of a side (-1: none).
    int withoutGroup = -1;
    int withoutCircle = -1;
    int withoutGlow = -1;
    // A lamp whose name carries no colour (-1: none).
    int lampWithoutColour = -1;
};

inline std::string NochnikiBoard(const NochnikiBoardSpec& spec = {})
{
    using namespace nochniki;
    // d, l, u, r as nochniki::Side, with their offsets from the circle.
    const char letters[kSides] = {'d', 'l', 'u', 'r'};
    const int dx[kSides] = {0, -kNochnikiReach, 0, kNochnikiReach};
    const int dy[kSides] = {kNochnikiReach, 0, -kNochnikiReach, 0};
    std::string out;
    for (int t = 0; t < kTiles; ++t) {
        if (t == spec.withoutGroup) continue;
        const std::string n = std::to_string(t + 1);
        out += "<group id=\"gr" + n + "\" guid=\"gr" + n + "\" offset=\"0 0\" size=\"0 0\">";
        for (const char* kind : {"off_", "light_"})
            for (int s = 0; s < kSides; ++s)
                for (int k = 0; k < kColours; ++k) {
                    if (t == spec.withoutGlow && kind[0] == 'l' && s == kSides - 1 && k == kColours - 1) continue;
                    const std::string id = std::string(kind) + letters[s] + "_" + kColourLetters[k] + "_" + n;
                    const bool across = s == kLeft || s == kRight;
                    out += Image(id, kind[0] == 'o' ? "side" : "glow", kNochnikiCircleX + dx[s],
                                 kNochnikiCircleY + dy[s], across ? 20 : 60, across ? 60 : 20);
                }
        if (t != spec.withoutCircle)
            out += Image("circle_" + n, "circle", kNochnikiCircleX, kNochnikiCircleY, kNochnikiCircle, kNochnikiCircle);
        out += "</group>";
    }
    for (int lamp = 0; lamp < kTiles; ++lamp) {
        std::string id = "light_" + std::to_string(lamp + 1);
        if (lamp != spec.lampWithoutColour) id += std::string("_") + kColourLetters[spec.lamps[lamp]];
        out += Image(id, "lamp", 100 + 10 * lamp, 800, 8, 8);
    }
    return out;
}

} // namespace game::puzzletest
