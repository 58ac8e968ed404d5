/*
 * Runs a lock of numbered wheels whose pictures and arrows are found in the scene by their names.
 * Init sorts the scene's objects: images that start with a digit go to the wheels, areas named
 * "up" or "down" become arrows. A pointer press turns the wheel of each arrow it hits and notes
 * when the digits form the target code. Update runs the fades and reports the solved puzzle, so a
 * press itself never ends the game.
 */
#include "game/minigames/BardachekMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleCommon.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <cctype>
#include <cstring>

namespace game {

namespace {

// The leading decimal digits of a text; -1 when it starts with none.
int LeadingNumber(const char* text)
{
    // The cast matters: isdigit is undefined for a negative char, which a byte above 127 may be.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return -1;
    int value = 0;
    // Stopping at 1000 prevents overflow and still leaves a number too large for any digit or
    // wheel: "12345" gives 1234.
    for (; std::isdigit(static_cast<unsigned char>(*text)) && value < 1000; ++text) value = value * 10 + (*text - '0');
    return value;
}

void Skip(const char* name, const char* why)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "bardachek: '%s' left out: %s", name, why);
}

} // namespace

// ---- A wheel ----

void CBardachekWheel::Turn(int step)
{
    m_Previous = m_Digit;
    m_FadeElapsed = 0.0f;
    // Adding kDigits keeps the sum from going negative: from 0 a step of -1 gives 9, and from 9 a
    // step of 1 gives 20 % 10 = 0.
    m_Digit = (m_Digit + step + kDigits) % kDigits;
}

void CBardachekWheel::Update(float dt)
{
    m_FadeElapsed += dt;
    if (!(m_FadeElapsed <= m_FadeDuration)) return;
    // The two pictures cross over: halfway through the fade both have an alpha of 0.5.
    const float t = m_FadeElapsed / m_FadeDuration;
    if (ka::CImageObject* previous = GetImage(m_Previous)) previous->SetAlpha(1.0f - t);
    if (ka::CImageObject* current = GetImage(m_Digit)) current->SetAlpha(t);
}

void CBardachekWheel::Draw(vx::graphics::CRenderer& renderer) const
{
    // The old digit is drawn only during the fade, and first, so the new one lies on top.
    if (m_FadeElapsed < m_FadeDuration)
        if (ka::CImageObject* previous = GetImage(m_Previous)) previous->Render(renderer);
    if (ka::CImageObject* current = GetImage(m_Digit)) current->Render(renderer);
}

// ---- The lock ----

CBardachekMinigame::CBardachekMinigame() : m_MoveSound(kMoveSound)
{
    // Wheel n sits at index n - 1, which AddDigitImage and OnPointerDown rely on.
    for (int n = 1; n <= kWheels; ++n) m_Wheels.emplace_back(n, kFadeSeconds);
}

void CBardachekMinigame::Init()
{
    // Kept alive until Init returns, so it covers the sound check as well.
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kMoveSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (const auto& object : scene->GetObjects()) {
        const char* name = object->GetName().CStr();
        // The type is checked before each static_cast below. An empty name starts with its
        // terminator, which is not a digit, and falls through.
        if (object->GetType() == ka::SceneObjectType::Image && std::isdigit(static_cast<unsigned char>(name[0])))
            AddDigitImage(static_cast<ka::CImageObject&>(*object));
        else if (object->GetType() == ka::SceneObjectType::Area &&
                 (std::strstr(name, "up") || std::strstr(name, "down")))
            AddArrow(static_cast<ka::CAreaObject&>(*object));
    }
}

void CBardachekMinigame::AddDigitImage(ka::CImageObject& image)
{
    // Digit, one separator, wheel: the wheel's number starts at the third
    // character, which a shorter name does not have.
    const char* name = image.GetName().CStr();
    if (std::strlen(name) < 3) return Skip(name, "the name is too short for a digit and a wheel");
    const int digit = LeadingNumber(name);
    // Only the upper bound is needed: Init passes on names that start with a digit, so -1 cannot
    // occur.
    if (digit >= CBardachekWheel::kDigits) return Skip(name, "the digit is not 0 to 9");
    const int wheel = LeadingNumber(name + 2);
    if (wheel < 1 || wheel > kWheels) return Skip(name, "the wheel is not 1 to 4");
    // An image named "7_3" becomes digit 7 of the wheel at index 2.
    m_Wheels[static_cast<std::size_t>(wheel - 1)].SetImage(digit, &image);
}

void CBardachekMinigame::AddArrow(ka::CAreaObject& area)
{
    const char* name = area.GetName().CStr();
    const int wheel = LeadingNumber(name);
    if (wheel < 1 || wheel > kWheels) return Skip(name, "the arrow's wheel is not 1 to 4");
    // A name such as "2up" turns wheel 2 forward; any name without "up" turns its wheel back.
    m_Arrows.push_back({&area, wheel, std::strstr(name, "up") ? 1 : -1});
}

// The first wheel is the highest place: 1, 2, 3, 4 give 1234, while 0, 0, 4, 2 give 42.
int CBardachekMinigame::GetCode() const
{
    int code = 0;
    for (const CBardachekWheel& wheel : m_Wheels) code = code * 10 + wheel.GetDigit();
    return code;
}

bool CBardachekMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    bool hit = false;
    // The loop does not stop at the first hit, so overlapping arrows each turn their wheel, and
    // the code is compared after every single turn.
    for (const Arrow& arrow : m_Arrows) {
        if (!arrow.Area->HitTest(at)) continue;
        hit = true;
        m_Wheels[static_cast<std::size_t>(arrow.Wheel - 1)].Turn(arrow.Step);
        m_MoveSound.Play();
        if (GetCode() == kTargetCode) m_Solved = true;
    }
    return hit;
}

void CBardachekMinigame::Update()
{
    const float dt = FrameSeconds();
    m_Elapsed += dt;
    for (CBardachekWheel& wheel : m_Wheels) wheel.Update(dt);
    if (!(m_Elapsed > kSolveDelaySeconds) || !m_Solved) return;
    // Cleared first, so the next frame does not solve the puzzle a second time.
    m_Solved = false;
    for (CBardachekWheel& wheel : m_Wheels)
        if (ka::CImageObject* nine = wheel.GetImage(9)) nine->SetAlpha(0.0f);
    SolvePuzzle(*this, kTypeName);
}

void CBardachekMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const CBardachekWheel& wheel : m_Wheels) wheel.Draw(renderer);
}

} // namespace game
