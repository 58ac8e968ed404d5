#pragma once
// The coloured button rows, registered as "lottery": four rows of five
// buttons (green, blue, red, yellow). A press lights its button's lamp and
// puts out the row's lamp lit before, so a row shows at most one lamp. The
// lit lamps of the four rows forming the wanted pattern solve the puzzle.
// Nothing is saved.
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ka {
class CScene;
class CSceneObject;
} // namespace ka

namespace game {

// One row: button i lights lamp i.
class CLotteryButtonGroup {
public:
    static constexpr std::size_t kButtons = 5;

    // The children of both groups, the first five of each. A row whose lamps
    // come back lit from a saved scene keeps the first lit one and hides the
    // others, so it never shows two.
    void Build(const ka::CScene& scene, const char* buttonGroup, const char* lampGroup);
    // True when a button is hit: its lamp lights, the row's previous one goes
    // out.
    bool Press(const vx::misc::IntVector& point);
    // The lit lamp's name, empty when none is lit.
    std::string GetLitName() const;
    std::size_t GetButtonCount() const { return m_Buttons.size(); }

private:
    std::vector<ka::CSceneObject*> m_Buttons;
    std::vector<ka::CSceneObject*> m_Lamps;
    ka::CSceneObject* m_Lit = nullptr;
};

class CLotteryMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "lottery";
    static constexpr const char* kClickSound = "09_train_mini_butt";
    static constexpr std::size_t kRows = 4;
    static constexpr const char* kButtonGroups[kRows] = {"ButtonGreen", "ButtonBlue", "ButtonRed", "ButtonYellow"};
    static constexpr const char* kLampGroups[kRows] = {"buttonLightGreen", "buttonLightBlue", "buttonLightRed",
                                                       "buttonLightYellow"};
    // The lamp each row must show, green to yellow.
    static constexpr const char* kWantedLamps[kRows] = {"lightGreen3", "lightBlue1", "lightRed5", "lightYellow2"};

    void Init() override;
    void Solve() override { OnSolved(false); }
    void Update() override {}
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    bool IsPatternMatched() const;
    std::size_t GetRowCount() const { return m_Rows.size(); }
    const CLotteryButtonGroup& GetRow(std::size_t i) const { return *m_Rows[i]; }

private:
    std::vector<std::unique_ptr<CLotteryButtonGroup>> m_Rows;
    std::unique_ptr<vx::sound::TSoundPlayer> m_Click;
    bool m_Solved = false;
};

} // namespace game
