/*
 * A pouring puzzle with four flasks: a press on a switch pours water between two of them, and
 * after some switches the amount in the right flask decides between success and starting over.
 * Init sorts the scene's objects by name into level images, switches and lamps. A press changes
 * the amounts at once but only sets up the visible part; Update then runs the timers that fade the
 * water, turn the switch back, refill the flasks or play the finale. IsBusy reads the same flags,
 * so a press is refused until they have run out.
 */
#include "game/minigames/OpenKolbi.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace game {

namespace {

using namespace kolbi;

constexpr int kAdditive = 3;
constexpr int kNormal = 2;

// The parts of the level images' names and where each flask's number
// stands, in the order of kolbi::Flask.
constexpr const char* kLevelParts[kFlasks] = {"water_l", "water_u", "water_d", "water_r"};
constexpr int kNumberX[kFlasks] = {272, 607, 616, 940};
constexpr int kNumberY[kFlasks] = {103, 702, 60, 108};
// Update's order of the flasks' timers and animations.
constexpr int kUpdateOrder[kFlasks] = {kDown, kLeft, kUp, kRight};

// The format needs exactly one %s, since the name is the only argument passed on.
void Warn(const char* format, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, name);
}

// Matches the part anywhere in the name, not just at its start, so an unrelated object whose name
// happens to contain it is picked up too.
bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

} // namespace

COpenKolbi::COpenKolbi() : m_PourSound(kPourSound), m_MoveSound(kMoveSound) {}

void COpenKolbi::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kPourSound);
    CheckSoundDeclared(kTypeName, kMoveSound);
    m_Finale.AddKey(kFadeStartSeconds, 1.0f, 0.5f);
    m_Finale.AddKey(kFadeEndSeconds, 0.0f, 0.5f);
    // Each flask's curve gets its two keys here once; Animate later overwrites keys 0 and 1 by
    // index and relies on both being there.
    for (Flask& flask : m_Flasks) {
        flask.Curve.AddKey(0.0f, 0.0f, 1.0f);
        flask.Curve.AddKey(kLevelSeconds, 1.0f, 1.0f);
    }
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (const auto& object : scene->GetObjects()) {
        const char* id = object->GetName().CStr();
        const bool image = object->GetType() == ka::SceneObjectType::Image;
        auto* asImage = image ? static_cast<ka::CImageObject*>(object.get()) : nullptr;
        // Scene order becomes level order. ImageOf takes index 0 as the fullest image, so the
        // scene has to list each flask's images from full down to nearly empty.
        for (int f = 0; f < kFlasks; ++f)
            if (image && Contains(id, kLevelParts[f])) m_Flasks[static_cast<std::size_t>(f)].Levels.push_back(asImage);
        // Switch images and "sw_" areas are paired purely by position in their two lists, so both
        // kinds must come in the same order in the scene.
        if (image && Contains(id, "switch")) m_Switches.push_back(asImage);
        if (object->GetType() == ka::SceneObjectType::Area && Contains(id, "sw_"))
            m_SwitchAreas.push_back(static_cast<ka::CAreaObject*>(object.get()));
        // The scene's order counts here as well: CheckTarget lights lamp 0 for a hit and lamp 1
        // for a miss, so "yes" has to come before "no".
        if (image && (std::strcmp(id, "yes") == 0 || std::strcmp(id, "no") == 0)) m_Lamps.push_back(asImage);
        if (image && Contains(id, "front2")) m_Front = asImage;
        if (image && Contains(id, "background2")) m_Background = asImage;
        if (image && Contains(id, "screens")) m_Screens = asImage;
    }
    // The typed lookups report what is missing; the flasks work without it.
    for (auto [found, name] :
         {std::pair{&m_Front, "front2"}, std::pair{&m_Background, "background2"}, std::pair{&m_Screens, "screens"}})
        if (!*found) scene->GetImage(name);
    if (m_Lamps.size() < 2) scene->GetImage(m_Lamps.empty() ? "yes" : "no");
    if (m_Switches.size() != m_SwitchAreas.size() || m_Switches.size() < kSwitches)
        Warn("kolbi: %s", "the switches' images and 'sw_' areas are not five pairs; only whole pairs are used");
    for (ka::CImageObject* shown : {m_Front, m_Background, m_Screens})
        if (shown) shown->SetFlags(0);
    for (ka::CImageObject* sw : m_Switches) sw->SetFlags(0);
    for (ka::CImageObject* lamp : m_Lamps) {
        lamp->SetFlags(0);
        lamp->SetAlpha(0.0f);
    }
    for (int f = 0; f < kFlasks; ++f) {
        Flask& flask = m_Flasks[static_cast<std::size_t>(f)];
        if (flask.Levels.empty()) Warn("kolbi: no level images '%s…', that flask shows no water", kLevelParts[f]);
        for (ka::CImageObject* level : flask.Levels) {
            level->SetFlags(0);
            level->SetAlpha(0.0f);
        }
        flask.Capacity = kCapacities[static_cast<std::size_t>(f)];
        flask.Amount = 0;
    }
    // Only the left flask starts with water. Its image 0, the fullest, is shown directly without a
    // fade, which suits a start amount that ImageOf also maps to 0.
    Flask& left = m_Flasks[kLeft];
    left.Amount = kStartAmounts[kLeft];
    if (!left.Levels.empty()) left.Levels[0]->SetAlpha(1.0f);
    m_Font = vx::core::CFontManager::Instance().FindFont(kFontName);
    if (!m_Font) Warn("kolbi: no font '%s', the amounts are not drawn", kFontName);
}

// Gives null when the scene has too few lamps, so callers test the result before using it.
ka::CImageObject* COpenKolbi::GetLamp(int i) const
{
    return i < static_cast<int>(m_Lamps.size()) ? m_Lamps[static_cast<std::size_t>(i)] : nullptr;
}

// Maps an amount to an index into Levels, where 0 is the fullest image and -1 means no water to
// show. With capacity 8 and 4 images each image covers 2 units: amount 8 gives share 4 and index
// 0, amount 3 gives share 1.5 and 2.5 cut to index 2, amount 1 is raised to share 1 and index 3.
// The clamp keeps the index between 0 and n - 1.
int COpenKolbi::ImageOf(int f, int amount) const
{
    const Flask& flask = m_Flasks[static_cast<std::size_t>(f)];
    const int n = static_cast<int>(flask.Levels.size());
    if (amount == 0 || n == 0) return -1;
    float share = static_cast<float>(amount) / (static_cast<float>(flask.Capacity) / static_cast<float>(n));
    share = std::fmin(std::fmax(share, 1.0f), static_cast<float>(n));
    return static_cast<int>(static_cast<float>(n) - share);
}

// Only sets the fade up; Update plays it. The flask's Timer is not touched and must already be 0,
// which holds once the previous fade has ended. A flask has room for one fade at a time.
void COpenKolbi::Animate(Flask& flask, int image, bool rising, float from, float to)
{
    flask.AnimatedImage = image;
    flask.Rising = rising;
    flask.Curve.SetKey(0, 0.0f, from);
    flask.Curve.SetKey(1, kLevelSeconds, to);
    flask.Animating = true;
}

// Expects flask.Amount to hold the new value already and the caller to pass the old one. When both
// amounts fall on the same image nothing fades, and only the drawn number changes.
void COpenKolbi::SetLevel(int f, int oldAmount)
{
    Flask& flask = m_Flasks[static_cast<std::size_t>(f)];
    if (flask.Amount == oldAmount) return;
    const int now = ImageOf(f, flask.Amount), before = ImageOf(f, oldAmount);
    if (now < 0 && before < 0) return;
    if (now >= 0 && before >= 0) {
        // Indices run against the water level: a smaller index is a fuller image, so before < now
        // means that water left the flask.
        if (before < now) {
            // The level fell: the lower image at once, the higher fades out.
            flask.Levels[static_cast<std::size_t>(now)]->SetAlpha(1.0f);
            Animate(flask, before, false, 1.0f, 0.0f);
        } else if (now < before) {
            // The level rose: the higher fades in over the lower, then the lower goes.
            flask.TargetImage = before;
            flask.HideAfter = true;
            Animate(flask, now, true, 0.0f, 1.0f);
        }
        return;
    }
    // One of the two levels is empty, so a single image fades and there is none to hide
    // afterwards. HideAfter may still be set from an earlier rise and would make Update hide an
    // outdated TargetImage.
    flask.HideAfter = false;
    if (now < 0)
        Animate(flask, before, false, 1.0f, 0.0f);
    else
        Animate(flask, now, true, 0.0f, 1.0f);
}

// Empties the flask and fades out the first image that is still visible, going by alpha instead of
// the amount. A flask already showing nothing starts no fade.
void COpenKolbi::DrainFlask(int f)
{
    Flask& flask = m_Flasks[static_cast<std::size_t>(f)];
    flask.Amount = 0;
    for (std::size_t i = 0; i < flask.Levels.size(); ++i) {
        if (flask.Levels[i]->GetAlpha() == 0.0f) continue;
        flask.HideAfter = false;
        Animate(flask, static_cast<int>(i), false, 1.0f, 0.0f);
        return;
    }
}

// Pour works on a copy of all four amounts, and only the two flasks named are written back. The
// old values are kept because SetLevel needs them to find the image to fade from.
void COpenKolbi::PourBetween(int a, int b)
{
    Amounts amounts{};
    for (int f = 0; f < kFlasks; ++f)
        amounts[static_cast<std::size_t>(f)] = m_Flasks[static_cast<std::size_t>(f)].Amount;
    const int oldA = amounts[static_cast<std::size_t>(a)], oldB = amounts[static_cast<std::size_t>(b)];
    Pour(amounts, a, b);
    m_Flasks[static_cast<std::size_t>(a)].Amount = amounts[static_cast<std::size_t>(a)];
    m_Flasks[static_cast<std::size_t>(b)].Amount = amounts[static_cast<std::size_t>(b)];
    SetLevel(a, oldA);
    SetLevel(b, oldB);
}

// An empty right flask is no verdict, and play goes on. Any other amount is final: the target
// starts the finale, everything else starts the wait for the reset, and both block further presses
// through IsBusy.
void COpenKolbi::CheckTarget()
{
    const int right = m_Flasks[kRight].Amount;
    if (right == 0) return;
    const bool hit = right == kTargetAmount;
    if (ka::CImageObject* lamp = GetLamp(hit ? 0 : 1)) lamp->SetAlpha(1.0f);
    if (hit)
        m_SuccessRunning = true;
    else
        m_ResetPending = true;
}

// A flask's Flag is raised only by the next Update after its fade is set up; until then
// m_SwitchTurned, set by the press itself, keeps the board busy.
bool COpenKolbi::IsBusy() const
{
    bool busy = m_SwitchTurned || m_ResetPending || m_SuccessRunning;
    for (const Flask& flask : m_Flasks) busy = busy || flask.Flag;
    return busy;
}

// Does no range check: i must be below the number of switch areas, which both pointer handlers
// ensure by looping over whole pairs.
bool COpenKolbi::HitsSwitch(int i, const vx::misc::IntVector& at) const
{
    return m_SwitchAreas[static_cast<std::size_t>(i)]->HitTest(at);
}

bool COpenKolbi::OnPointerDown(const vx::misc::IntVector& point)
{
    if (IsBusy()) return false;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    // The count is also limited by kSwitchPairs, because each switch looks up its two flasks
    // there; additional switches in the scene can be hovered but do nothing when pressed.
    const int count = static_cast<int>(std::min({m_Switches.size(), m_SwitchAreas.size(), kSwitchPairs.size()}));
    for (int i = 0; i < count; ++i) {
        if (!HitsSwitch(i, at)) continue;
        m_Switches[static_cast<std::size_t>(i)]->SetAngle(kTurnedAngle);
        m_PourSound.Play();
        m_SwitchTurned = true;
        const Switch& sw = kSwitchPairs[static_cast<std::size_t>(i)];
        // The pour must come before CheckTarget, which judges the amount the right flask has now.
        PourBetween(sw.a, sw.b);
        if (sw.checksTarget) CheckTarget();
    }
    return false;
}

bool COpenKolbi::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    const int count = static_cast<int>(std::min(m_Switches.size(), m_SwitchAreas.size()));
    for (int i = 0; i < count; ++i)
        if (HitsSwitch(i, at)) m_Hovered = i + 1;
    // m_Hovered is the switch's index plus one, with 0 for none. The last hovered switch is tested
    // again so that the highlight goes when the pointer leaves it.
    if (m_Hovered != 0 && !HitsSwitch(m_Hovered - 1, at)) m_Hovered = 0;
    return false;
}

void COpenKolbi::Update()
{
    const float dt = FrameSeconds();
    if (m_ResetPending) m_ResetTimer += dt;
    if (m_SuccessRunning) m_SuccessTimer += dt;
    if (m_SwitchTurned) m_SwitchTimer += dt;
    // A flask's timer advances only once Flag is up, and the loop at the end of Update raises it
    // after this point. The first frame of a fade is therefore evaluated at time 0.
    for (int f : kUpdateOrder)
        if (m_Flasks[static_cast<std::size_t>(f)].Flag) m_Flasks[static_cast<std::size_t>(f)].Timer += dt;

    // The reset after a miss. It starts new fades on the flasks, so kResetSeconds has to outlast
    // kLevelSeconds; a fade still running would pass its advanced Timer on to the new one.
    if (m_ResetTimer >= kResetSeconds) {
        m_PourSound.Play();
        if (ka::CImageObject* lamp = GetLamp(1)) lamp->SetAlpha(0.0f);
        for (int f : {kUp, kDown, kRight}) DrainFlask(f);
        // The left flask's level before the refill, so its old image goes.
        const int before = m_Flasks[kLeft].Amount;
        m_Flasks[kLeft].Amount = kCapacities[kLeft];
        SetLevel(kLeft, before);
        m_ResetTimer = 0.0f;
        m_ResetPending = false;
    }
    if (m_SuccessTimer >= kFadeStartSeconds) {
        if (m_SuccessTimer <= kFadeEndSeconds) {
            if (m_MoveSoundPending) m_MoveSound.Play();
            m_MoveSoundPending = false;
            const float alpha = m_Finale.Evaluate(m_SuccessTimer);
            for (const auto& object : GetScene()->GetObjects()) {
                const vx::misc::CHashedString& name = object->GetName();
                // The two named objects stay as the picture left behind. Objects at alpha 0 are
                // skipped because the fade starts near 1 and would make unused water levels and
                // the unlit lamp appear.
                if (std::strcmp(name.CStr(), "background") == 0 || std::strcmp(name.CStr(), "ballon_azot") == 0 ||
                    object->GetAlpha() == 0.0f)
                    continue;
                object->SetAlpha(alpha);
            }
        }
        if (m_SuccessTimer >= kFadeEndSeconds) {
            m_SuccessTimer = 0.0f;
            m_SuccessRunning = false;
            m_Finished = true;
            SolvePuzzle(*this, kTypeName);
        }
    }
    if (m_SwitchTimer >= kSwitchSeconds) {
        for (ka::CImageObject* sw : m_Switches) sw->SetAngle(0.0f);
        m_SwitchTurned = false;
        m_SwitchTimer = 0.0f;
    }
    for (int f : kUpdateOrder) {
        Flask& flask = m_Flasks[static_cast<std::size_t>(f)];
        if (!flask.Animating) continue;
        flask.Flag = true;
        flask.Levels[static_cast<std::size_t>(flask.AnimatedImage)]->SetAlpha(flask.Curve.Evaluate(flask.Timer));
        if (flask.Timer < kLevelSeconds) continue;
        // The lower image is hidden only now that the fuller one is opaque, so the water never
        // thins out during a rise.
        if (flask.Rising && flask.HideAfter) flask.Levels[static_cast<std::size_t>(flask.TargetImage)]->SetAlpha(0.0f);
        flask.Animating = false;
        flask.Flag = false;
        flask.Timer = 0.0f;
    }
}

void COpenKolbi::Draw(vx::graphics::CRenderer& renderer)
{
    // The hovered switch is rendered a second time over itself with kAdditive; PushState and
    // PopState enclose that blend mode.
    if (m_Hovered != 0 && m_Hovered <= static_cast<int>(m_Switches.size())) {
        renderer.PushState();
        renderer.SetBlendMode(kAdditive);
        m_Switches[static_cast<std::size_t>(m_Hovered - 1)]->Render(renderer);
        renderer.PopState();
    }
    renderer.SetBlendMode(kNormal);
    // The numbers go during the finale. m_SuccessTimer returns to 0 at its end, so m_Finished is
    // needed to keep them from coming back.
    if (m_Finished || m_SuccessTimer >= kNumbersGoneSeconds || !m_Font) return;
    const vx::misc::Color black(0xFF000000u);
    const vx::misc::Color none(0u);
    for (int f = 0; f < kFlasks; ++f) {
        // Widening char by char is enough here, as std::to_string yields only ASCII characters for
        // an int.
        const std::u16string text = [](int n) {
            std::u16string digits;
            const std::string s = std::to_string(n);
            for (char c : s) digits += static_cast<char16_t>(c);
            return digits;
        }(m_Flasks[static_cast<std::size_t>(f)].Amount);
        renderer.DrawTextPtr(m_Font, text.c_str(), vx::misc::IntRect(kNumberX[f], kNumberY[f], 0, 0), 0, 0, black, none,
                             none, none, 0, 0);
    }
}

} // namespace game
