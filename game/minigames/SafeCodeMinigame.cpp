/*
 * Collects keypad presses in OnPointerDown and judges them later in Update, once m_Timer has
 * passed the delay since the latest digit. m_Entered, m_DigitCount and m_Pressed describe the same
 * typed row, so entering, backspacing and clearing change all three together. Init must fill
 * m_DigitKeys before the first press and the vector must not change afterwards, because m_Pressed
 * points into it. Draw reads m_Pressed to lay a glow over the keys in the row.
 */
#include "game/minigames/SafeCodeMinigame.h"

#include "core/math/Color.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <string>

namespace game {

namespace {

constexpr int kAdditive = 3;
constexpr std::uint16_t kHidden = ka::kObjectHidden;

// The three objects of a key through the scene's typed lookups, which report
// a missing one; a key lacking any of them is not made.
bool FindKey(const ka::CScene& scene, const std::string& prefix, CSafeCodeMinigame::Key& key)
{
    const std::string area = prefix + "area", lit = prefix + "light", normal = prefix + "norm";
    key.Area = scene.GetArea(area.c_str());
    key.Lit = scene.GetImage(lit.c_str());
    key.Normal = scene.GetImage(normal.c_str());
    // A failed lookup hands back the level's placeholder: only real objects
    // make a key.
    const bool found = scene.FindObject(area.c_str()) == key.Area && scene.FindObject(lit.c_str()) == key.Lit &&
                       scene.FindObject(normal.c_str()) == key.Normal;
    // A key found in part is emptied again, so a null Area is enough to tell OnPointerDown that
    // the clear or backspace key is absent.
    if (!found) key = CSafeCodeMinigame::Key();
    return found;
}

} // namespace

CSafeCodeMinigame::CSafeCodeMinigame() : m_Gate(kTypeName, kGateScene, kGateObject), m_Click(kClickSound) {}

void CSafeCodeMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kClickSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (int d = 0; d <= 9; ++d) {
        Key key;
        if (!FindKey(*scene, std::to_string(d), key)) continue;
        key.Digit = ParseLeadingInt(key.Area->GetName().CStr());
        key.Normal->ClearFlags(kHidden);
        key.Lit->AddFlags(kHidden);
        m_DigitKeys.push_back(key);
    }
    FindKey(*scene, "R", m_Clear);
    FindKey(*scene, "B", m_Backspace);
}

void CSafeCodeMinigame::ClearKeys()
{
    for (const Key& key : m_DigitKeys) key.Lit->AddFlags(kHidden);
    m_Pressed.clear();
    m_Entered = 0;
    m_DigitCount = 0;
}

void CSafeCodeMinigame::RemoveLastDigit()
{
    if (m_Pressed.empty()) return;
    m_Pressed.back()->Lit->AddFlags(kHidden);
    m_Pressed.pop_back();
    // Integer division drops the digit typed last: 71 / 10 gives 7. A leading zero leaves no trace
    // in the value, as 0 7 1 8 builds 0, 7, 71, 718, so m_DigitCount has to be kept beside it.
    m_Entered /= 10;
    --m_DigitCount;
}

bool CSafeCodeMinigame::IsCodeRight() const
{
    if (m_Entered == kCode) return true;
    ShowPuzzleRemark(kWrongText);
    return false;
}

bool CSafeCodeMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (!m_Gate.IsOpen()) {
        ShowPuzzleRemark(kLockedText);
        return false;
    }
    if (m_Clear.Area && m_Clear.Area->HitTest(at)) {
        ClearKeys();
        m_Click.Play();
        return true;
    }
    if (m_Backspace.Area && m_Backspace.Area->HitTest(at)) {
        RemoveLastDigit();
        m_Click.Play();
        return true;
    }
    // A full row takes no more digits. The clear and backspace keys are tested above this line, so
    // they still work during the delay and can call off the judging.
    if (m_DigitCount >= kDigits) return false;
    for (const Key& key : m_DigitKeys) {
        if (!key.Area->HitTest(at)) continue;
        key.Lit->ClearFlags(kHidden);
        m_Click.Play();
        ++m_DigitCount;
        AddDigit(key.Digit);
        m_Pressed.push_back(&key);
        m_Timer = 0.0f;
        return true;
    }
    return false;
}

void CSafeCodeMinigame::Update()
{
    m_Timer += FrameSeconds();
    if (m_DigitCount != kDigits || !(m_Timer > kJudgeDelaySeconds)) return;
    if (IsCodeRight()) {
        // The lit keys stay lit over the finish effect.
        m_DigitCount = 0;
        SolvePuzzle(*this, kTypeName);
    } else {
        ClearKeys();
    }
}

void CSafeCodeMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    // A digit typed twice stands in the list twice, so its glow is added twice.
    for (const Key* key : m_Pressed) {
        renderer.PushBlendMode();
        renderer.PushColor();
        vx::misc::Color glow;
        glow.A = 64;
        renderer.SetColor(glow);
        renderer.SetBlendMode(kAdditive);
        key->Lit->Render(renderer);
        renderer.PopColor();
        renderer.PopBlendMode();
    }
}

} // namespace game
