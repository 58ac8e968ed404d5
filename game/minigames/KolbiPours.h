#pragma once
// The flasks' water without any scene: capacities, the five switches' pairs
// and the pour between two flasks, and the search over the pour states for
// the fewest switch presses that bring an amount into the right flask. The
// puzzle pours with it; its tests and the demo's clue use the search.
#include <array>
#include <cstddef>
#include <vector>

namespace game::kolbi {

// The flasks in the puzzle's order.
enum Flask : int { kLeft = 0, kUp = 1, kDown = 2, kRight = 3 };
inline constexpr int kFlasks = 4;
inline constexpr std::array<int, kFlasks> kCapacities = {18, 9, 4, 18};
inline constexpr std::array<int, kFlasks> kStartAmounts = {18, 0, 0, 0};

struct Switch {
    int a, b;
    // Whether the pour is judged: the right flask is one of its two.
    bool checksTarget;
};
inline constexpr int kSwitches = 5;
inline constexpr std::array<Switch, kSwitches> kSwitchPairs = {{
    {kLeft, kDown, false},
    {kDown, kRight, true},
    {kDown, kUp, false},
    {kRight, kUp, true},
    {kLeft, kUp, false},
}};

using Amounts = std::array<int, kFlasks>;

// Units move one at a time: a full flask pours into the other, else the
// fuller one does (on equal amounts b into a), until the giver is empty or
// the taker full. Two full or two empty flasks keep what they hold.
inline void Pour(Amounts& amounts, int a, int b)
{
    const auto full = [&](int f) { return amounts[f] >= kCapacities[f]; };
    if ((full(a) && full(b)) || (amounts[a] == 0 && amounts[b] == 0)) return;
    int from = 0, to = 0;
    if (full(a))
        from = a, to = b;
    else if (full(b))
        from = b, to = a;
    else if (amounts[a] > amounts[b])
        from = a, to = b;
    else
        from = b, to = a;
    while (!full(to) && amounts[from] > 0) {
        --amounts[from];
        ++amounts[to];
    }
}

// The fewest switch presses from the start after which the right flask holds
// the amount; empty when no play reaches it. A judged pour that leaves any
// other amount there resets the apparatus, so only the first amount ever
// poured into the right flask counts.
inline std::vector<int> ShortestSwitches(int target)
{
    struct Node {
        Amounts amounts;
        int parent, press;
    };
    std::vector<Node> nodes{{kStartAmounts, -1, -1}};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int s = 0; s < kSwitches; ++s) {
            Amounts next = nodes[i].amounts;
            Pour(next, kSwitchPairs[s].a, kSwitchPairs[s].b);
            if (next[kRight] != 0) {
                if (next[kRight] != target) continue;
                std::vector<int> presses{s};
                for (int n = static_cast<int>(i); nodes[n].parent >= 0; n = nodes[n].parent)
                    presses.insert(presses.begin(), nodes[n].press);
                return presses;
            }
            bool seen = false;
            for (const Node& node : nodes) seen = seen || node.amounts == next;
            if (!seen) nodes.push_back({next, static_cast<int>(i), s});
        }
    return {};
}

} // namespace game::kolbi
