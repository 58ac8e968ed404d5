#pragma once
// The code wheel lock, registered as "bardachek": four digit wheels, each
// turned by its "up" and "down" arrow areas with a short cross-fade between
// the old and the new digit's image. The four digits read as one decimal
// number (wheel 1 the thousands) solve the lock when they equal its code.
//
// The scene holds the digit images, named digit, one separator, wheel
// ("3_2": digit 3 of wheel 2), and the arrow areas ("1up", "4down"). The
// scene shows the 9 images; the puzzle draws the current digits over them.
// Nothing is saved: a restored lock starts at 9 9 9 9 again.
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace game {

class CBardachekWheel {
public:
    static constexpr int kDigits = 10;

    CBardachekWheel(int number, float fadeSeconds) : m_Number(number), m_FadeDuration(fadeSeconds) {}

    void Turn(int step);
    // Advances the cross-fade and sets the two images' alphas while it runs.
    void Update(float dt);
    // The previous digit while fading, then the current one; a digit the wheel
    // has no image for draws nothing.
    void Draw(vx::graphics::CRenderer& renderer) const;

    void SetImage(int digit, ka::CImageObject* image) { m_Images[static_cast<std::size_t>(digit)] = image; }
    ka::CImageObject* GetImage(int digit) const { return m_Images[static_cast<std::size_t>(digit)]; }
    int GetNumber() const { return m_Number; }
    int GetDigit() const { return m_Digit; }
    int GetPreviousDigit() const { return m_Previous; }
    float GetFadeElapsed() const { return m_FadeElapsed; }

private:
    int m_Number;
    int m_Digit = 9;
    int m_Previous = 0;
    float m_FadeElapsed = 1.0f;
    float m_FadeDuration;
    std::array<ka::CImageObject*, kDigits> m_Images{};
};

class CBardachekMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "bardachek";
    // The code that opens the lock, wheel 1 first; it has no 9, the digit
    // every wheel starts on.
    static constexpr int kTargetCode = 2614;
    static constexpr int kWheels = 4;
    static constexpr float kFadeSeconds = 0.3f;
    // Solving waits this long after creation, so a restored code cannot
    // open the lock in its first frame.
    static constexpr float kSolveDelaySeconds = 0.3f;
    static constexpr const char* kMoveSound = "06_cafe_combi_lock";

    CBardachekMinigame();
    ~CBardachekMinigame() override = default;

    void Init() override;
    // Only play opens the lock.
    void Solve() override {}
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }

    const CBardachekWheel& GetWheel(int number) const { return m_Wheels[static_cast<std::size_t>(number - 1)]; }
    // The four digits as one number.
    int GetCode() const;
    std::size_t GetArrowCount() const { return m_Arrows.size(); }
    // Seconds since creation, counted in Update.
    float GetElapsed() const { return m_Elapsed; }

private:
    // A digit image "d_w" goes to its wheel; a malformed name is logged and
    // left out.
    void AddDigitImage(ka::CImageObject& image);
    void AddArrow(ka::CAreaObject& area);

    std::vector<CBardachekWheel> m_Wheels;
    struct Arrow {
        ka::CAreaObject* Area;
        int Wheel;
        int Step;
    };
    std::vector<Arrow> m_Arrows;
    bool m_Solved = false;
    float m_Elapsed = 0.0f;
    vx::sound::TSoundPlayer m_MoveSound;
};

} // namespace game
