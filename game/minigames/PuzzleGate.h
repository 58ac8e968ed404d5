#pragma once
// A puzzle that waits on an object of another scene of its level: the gate
// is shut while that object carries flag 64, which a script clears once the
// player has done what the puzzle needs first.
#include <cstdint>
#include <string>

namespace game {

class CPuzzleGate {
public:
    static constexpr std::uint16_t kShutFlag = 64;

    CPuzzleGate(const char* puzzle, const char* scene, const char* object)
        : m_Puzzle(puzzle), m_Scene(scene), m_Object(object)
    {}

    // The object in its scene, found through the game window's view manager.
    // A missing scene or object (or no game window) counts as open, with one
    // log line for this gate.
    bool IsOpen() const;

private:
    const char* m_Puzzle;
    const char* m_Scene;
    const char* m_Object;
    mutable bool m_Logged = false;
};

// The HUD's speech bubble shows the string-table text unless an aura is
// set; nothing without a game window.
void ShowPuzzleRemark(std::int32_t textId);

} // namespace game
