#pragma once
// The safe's keypad, registered as "safe": ten digit keys, a clear key and a
// backspace key. Each digit lights its key; half a second after the fourth
// the code is judged: the right one opens the safe, a wrong one brings a
// remark and clears the keypad. While the chemist's code area is still shut
// every press only brings a remark. Only play opens it: Solve does nothing.
//
// Key d is made of the area "<d>area", the lit image "<d>light" and the
// normal image "<d>norm"; clear and backspace of "R…" and "B…". Nothing is
// saved: a loaded game shows an empty keypad.
#include "game/minigames/PuzzleGate.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

class CSafeCodeMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "safe";
    // The safe's code, typed 0 7 1 8; the chemist's prescription in the
    // demo gives it.
    static constexpr int kCode = 718;
    static constexpr int kDigits = 4;
    static constexpr float kJudgeDelaySeconds = 0.5f;
    static constexpr const char* kClickSound = "17_mart_level_2_seyf_click";
    static constexpr const char* kGateScene = "17_Apteka";
    static constexpr const char* kGateObject = "code_area";
    static constexpr int kLockedText = 505;
    static constexpr int kWrongText = 573;

    struct Key {
        ka::CAreaObject* Area = nullptr;
        ka::CImageObject* Lit = nullptr;
        ka::CImageObject* Normal = nullptr;
        int Digit = 0;
    };

    CSafeCodeMinigame();
    ~CSafeCodeMinigame() override = default;

    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override {}
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    int GetEnteredValue() const { return m_Entered; }
    int GetDigitCount() const { return m_DigitCount; }
    std::size_t GetDigitKeyCount() const { return m_DigitKeys.size(); }
    std::size_t GetPressedCount() const { return m_Pressed.size(); }
    bool HasClearKey() const { return m_Clear.Area != nullptr; }
    bool HasBackspaceKey() const { return m_Backspace.Area != nullptr; }

private:
    void ClearKeys();
    void RemoveLastDigit();
    void AddDigit(int digit) { m_Entered = m_Entered * 10 + digit; }
    bool IsCodeRight() const;

    int m_Entered = 0;
    int m_DigitCount = 0;
    float m_Timer = 0.0f;
    std::vector<Key> m_DigitKeys;
    std::vector<const Key*> m_Pressed;
    Key m_Clear;
    Key m_Backspace;
    CPuzzleGate m_Gate;
    vx::sound::TSoundPlayer m_Click;
};

} // namespace game
