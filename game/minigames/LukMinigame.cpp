/*
 * Moves numbered tokens round a ring by trading pairs until each stands on the slot of its own
 * name. Init builds the tokens and shuffles them with the same CLukSwap that play uses, run to its
 * end in fixed steps. In play a press selects a token or starts a swap, Update advances that swap
 * and tests for the solution when it ends, and Draw lays glows over the scene's own pictures. A
 * running swap holds raw pointers to two tokens and blocks input, so selection and slots stay
 * fixed until it is done.
 */
#include "game/minigames/LukMinigame.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "game/minigames/PuzzleAngles.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/FrameTime.h"
#include "game/play/RandomFloat.h"
#include "graphics/Renderer.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "sound/AudioManager.h"
#include "sound/SoundPlayer.h"

#include <cmath>
#include <cstdlib>

namespace game {

namespace {

constexpr int kAdditive = 3;
constexpr float kFullTurn = 2.0f * 3.14159f;

// With the sound type's own settings.
void PlayOnce(const char* sound) { vx::sound::CAudioManager::Instance().PlaySound(sound); }

} // namespace

// ---- A token ----

CLukToken::CLukToken(ka::CImageObject& image, const ka::CAreaObject& ring, const ka::CAreaObject& raise,
                     ka::CAreaObject& click)
    : m_Image(&image),
      m_Click(&click),
      m_Name(image.GetName().CStr()),
      m_Slot(m_Name),
      m_HomeOffset(image.GetPosition() - ring.GetPosition()),
      m_FullSize(image.GetSize())
{
    // The path starts where the image stands and ends shifted by ring minus raise. With the ring
    // point at (100, 50) and the raise point at (100, 60), the end lies at the image's position
    // plus (0, -10).
    const vx::misc::FloatVector at = image.GetPosition();
    m_LiftPath.AddKey(0.0f, at, 0.5f);
    m_LiftPath.AddKey(kLiftSeconds, at + (ring.GetPosition() - raise.GetPosition()), 0.5f);
}

int CLukToken::GetSlotNumber() const { return ParseLeadingInt(m_Slot.c_str()); }

void CLukToken::Lift(float dt)
{
    m_LiftTime += dt;
    // The time runs on outside the range while the image keeps its last point, so callers may step
    // past either end.
    if (m_LiftTime < 0.0f || m_LiftTime > kLiftSeconds) return;
    const vx::misc::FloatVector at = m_LiftPath.Evaluate(m_LiftTime);
    m_Image->SetPosition(at.X, at.Y);
}

void CLukToken::Place(const vx::misc::FloatVector& point, float angle)
{
    m_Angle = angle;
    // The offset from ring point to image turns with the token, so the picture keeps its place
    // relative to the ring point at any angle.
    const vx::misc::FloatVector at = point + Turned(m_HomeOffset, angle);
    m_Image->SetPosition(at.X, at.Y);
    m_Image->SetAngle(angle);
}

void CLukToken::SetScale(float factor)
{
    // Computed from the stored full size, not the present one, so calls in successive frames do
    // not multiply up.
    m_Image->SetSize(m_FullSize.X * factor, m_FullSize.Y * factor);
    m_Scaled = factor != 1.0f;
}

void CLukToken::SetSlot(const std::string& name)
{
    m_Slot = name;
    // Place last set this angle on the image; the next swap starts its turn from it, so a token
    // carries its turn from swap to swap.
    m_Angle = m_Image->GetAngle();
}

bool CLukToken::HitTest(const vx::misc::IntVector& point) const { return m_Click->HitTest(point); }

// ---- A swap ----

CLukSwap::CLukSwap(const ka::CScene& scene, CLukToken& a, CLukToken& b, bool silent)
    : m_A(&a), m_B(&b), m_Silent(silent)
{
    if (!silent) PlayOnce(CLukMinigame::kPickSound);
    const std::string& sa = a.GetSlot();
    const std::string& sb = b.GetSlot();
    const vx::misc::FloatVector a0 = scene.GetArea(("0" + sa).c_str())->GetPosition();
    const vx::misc::FloatVector aRaise = scene.GetArea(("_" + sa).c_str())->GetPosition();
    const vx::misc::FloatVector b0 = scene.GetArea(("0" + sb).c_str())->GetPosition();
    const vx::misc::FloatVector bRaise = scene.GetArea(("_" + sb).c_str())->GetPosition();
    // The crossing area may be named in either order: slots 2 and 4 share "24" or "42".
    ka::CAreaObject* crossing = nullptr;
    if (!scene.FindArea((sa + sb).c_str(), crossing)) scene.FindArea((sb + sa).c_str(), crossing);
    const vx::misc::FloatVector x = crossing->GetPosition();

    // Slots on top of each other give no direction, and so no turn.
    float theta = 0.0f;
    const bool turns = AngleBetween(a0 - aRaise, b0 - bRaise, theta);
    // The pair turns through the rest of the circle, not the angle between the slots: an angle of
    // 1.8 gives a turn of about 6.28 - 1.8 = 4.48.
    const float phi = turns ? kFullTurn - theta : 0.0f;
    // Slot 7 counts as lying before slot 2, and slot 6 before slot 1.
    const int na = a.GetSlotNumber(), nb = b.GetSlotNumber();
    // These are the two pairs that span the ring's seam, where comparing numbers would give the
    // opposite sign. From 5 to 3 the sign is +1, and from 2 to 7 it is +1 as well, although 2 is
    // smaller.
    if ((na == 2 && nb == 7) || (na == 1 && nb == 6))
        m_Sign = 1.0f;
    else if ((na == 7 && nb == 2) || (na == 6 && nb == 1))
        m_Sign = -1.0f;
    else
        m_Sign = na > nb ? 1.0f : -1.0f;
    m_Turn = m_Sign * phi;

    const float sA = a.GetAngle(), sB = b.GetAngle();
    // The turn is uneven: 15 % by 0.4 s, then 70 % between 0.4 and 0.6 s, around the moment of
    // crossing, and the last 15 % by 1 s. The tokens turn by equal amounts in opposite directions.
    constexpr float kTimes[] = {0.0f, 0.4f, 0.6f, 1.0f};
    constexpr float kShares[] = {0.0f, 0.15f, 0.85f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        m_TurnA.AddKey(kTimes[i], sA + kShares[i] * m_Turn, 0.5f);
        m_TurnB.AddKey(kTimes[i], sB - kShares[i] * m_Turn, 0.5f);
    }
    // Both paths reach the crossing point at 0.5 s and end where the other began.
    m_PathA.AddKey(0.0f, a0, 0.5f);
    m_PathA.AddKey(0.5f, x, 0.5f);
    m_PathA.AddKey(kTravelSeconds, b0, 0.5f);
    m_PathB.AddKey(0.0f, b0, 0.5f);
    m_PathB.AddKey(0.5f, x, 0.5f);
    m_PathB.AddKey(kTravelSeconds, a0, 0.5f);
    // Only a token on its own slot stands raised, so a pair with none at home skips the lowering
    // and starts to travel.
    m_Phase = a.IsHome() || b.IsHome() ? 0 : 1;
}

void CLukSwap::Update(float dt)
{
    if (m_Done) return;
    m_Time += dt;
    switch (m_Phase) {
    case 0:
        // Home is judged by the old slots here, which are traded only after the travel. The
        // negative step runs the lift path backwards.
        for (CLukToken* token : {m_A, m_B})
            if (token->IsHome()) token->Lift(-dt);
        if (m_Time > CLukToken::kLiftSeconds) {
            m_Time = 0.0f;
            m_Phase = 1;
        }
        break;
    case 1:
        if (m_Time <= kTravelSeconds) {
            m_A->Place(m_PathA.Evaluate(m_Time), m_TurnA.Evaluate(m_Time));
            m_B->Place(m_PathB.Evaluate(m_Time), m_TurnB.Evaluate(m_Time));
            break;
        }
        {
            // The slot name is copied because the next line overwrites it. The click areas are
            // traded too: an area belongs to a slot, and a token must answer to the one where it
            // now stands.
            const std::string slotA = m_A->GetSlot();
            m_A->SetSlot(m_B->GetSlot());
            m_B->SetSlot(slotA);
            ka::CAreaObject* clickA = m_A->GetClickArea();
            m_A->SetClickArea(m_B->GetClickArea());
            m_B->SetClickArea(clickA);
        }
        // Asked after the trade, so it now means a token has arrived home. Its lift time was left
        // just below zero when it was lowered, and the rise continues from there.
        if (m_A->IsHome() || m_B->IsHome()) {
            m_Phase = 2;
            m_Time = 0.0f;
        } else {
            Finish();
        }
        break;
    default:
        for (CLukToken* token : {m_A, m_B})
            if (token->IsHome()) token->Lift(dt);
        if (m_Time > CLukToken::kLiftSeconds) {
            m_Time = 0.0f;
            Finish();
        }
        break;
    }
}

void CLukSwap::Finish()
{
    m_Done = true;
    if (!m_Silent) PlayOnce(CLukMinigame::kSetSound);
}

// ---- The puzzle ----

CLukMinigame::CLukMinigame() = default;
CLukMinigame::~CLukMinigame() = default;

bool CLukMinigame::AreTwoApart(int a, int b)
{
    // On a ring of seven a difference of 5 is also two steps the other way: 6 and 1 differ by 5,
    // yet the path 6, 7, 1 is two long.
    const int d = std::abs(a - b);
    return d == 2 || d == 5;
}

int CLukMinigame::CandidateSlot(int slot, int step)
{
    int n = slot + step;
    // One correction each way is enough for sums from -6 to 14. Slot 1 with step -2 gives -1 and
    // so 6; slot 6 with step 2 gives 8 and so 1.
    if (n < 1) n += kSlots;
    if (n > kSlots) n -= kSlots;
    return n;
}

CLukToken* CLukMinigame::TokenOnSlot(int slot) const
{
    for (const auto& token : m_Tokens)
        if (token->GetSlotNumber() == slot) return token.get();
    return nullptr;
}

bool CLukMinigame::AreAllHome() const
{
    for (const auto& token : m_Tokens)
        if (!token->IsHome()) return false;
    // An empty ring does not count as solved.
    return !m_Tokens.empty();
}

void CLukMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kPickSound);
    CheckSoundDeclared(kTypeName, kSetSound);
    // The selection, the hover and the swap point into m_Tokens, so they go before the tokens are
    // destroyed.
    m_Selected = m_Hovered = nullptr;
    m_Swap.reset();
    m_Tokens.clear();
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // Missing objects are reported by the typed lookups, whose placeholders
    // stand in for them.
    for (int n = 1; n <= kSlots; ++n) {
        const std::string slot = std::to_string(n);
        ka::CImageObject* image = scene->GetImage(slot.c_str());
        // A new token's stored angle is 0, so the image is set to match before the token is made.
        image->SetAngle(0.0f);
        m_Tokens.push_back(std::make_unique<CLukToken>(*image, *scene->GetArea(("0" + slot).c_str()),
                                                       *scene->GetArea(("_" + slot).c_str()),
                                                       *scene->GetArea(("a" + slot).c_str())));
    }
    for (int i = 0; i < kShuffleSwaps; ++i) {
        const int k = static_cast<int>(RandomFloat(0.0f, 6.0f));
        CLukToken* a = TokenOnSlot(k + 1);
        // Step 0 uses just the wrap: k = 0 pairs slots 1 and 3, k = 5 pairs slot 6 with 8, which
        // becomes 1. Shuffling by legal swaps keeps the ring solvable, since the same swaps in
        // reverse order undo it.
        CLukToken* b = TokenOnSlot(CandidateSlot(k + 3, 0));
        if (!a || !b || a == b) continue;
        CLukSwap swap(*scene, *a, *b, true);
        while (!swap.IsDone()) swap.Update(kShuffleStep);
    }
    for (const auto& token : m_Tokens) {
        if (!token->IsHome()) continue;
        // Tokens at home after the shuffle are run up the lift path from its start. Of the twenty
        // steps the first eight, up to 0.48 s, move the image; the time is then set to the raised
        // value that the next lowering counts down from.
        token->SetLiftTime(0.0f);
        for (int i = 0; i < 20; ++i) token->Lift(0.06f);
        token->SetLiftTime(CLukToken::kLiftSeconds);
    }
    // The start in the log: a run can be followed, and a recording planned,
    // from it.
    std::string tokens;
    for (int n = 1; n <= kSlots; ++n) {
        const CLukToken* token = TokenOnSlot(n);
        tokens += (n > 1 ? " " : "") + (token ? token->GetName() : std::string("-"));
    }
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "luk: slots 1 to 7 hold %s", tokens.c_str());
}

void CLukMinigame::Select(CLukToken* token)
{
    m_Selected = token;
    // The pulse restarts from zero with each new selection.
    m_PulseTime = 0;
}

bool CLukMinigame::IsCandidate(const CLukToken& token) const
{
    if (!m_Selected || &token == m_Selected) return false;
    const int slot = m_Selected->GetSlotNumber();
    const int n = token.GetSlotNumber();
    return n == CandidateSlot(slot, -2) || n == CandidateSlot(slot, 2);
}

bool CLukMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (m_Swap) return true;
    m_Hovered = TokenAt(at);
    return true;
}

bool CLukMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    if (m_Swap || m_SolvedPending || m_Solved) return false;
    CLukToken* hit = TokenAt(ToScenePoint(*this, point));
    if (!hit) return false;
    // A press on a token that cannot trade with the selected one moves the selection there instead
    // of being refused.
    if (!m_Selected || hit == m_Selected || !AreTwoApart(m_Selected->GetSlotNumber(), hit->GetSlotNumber())) {
        Select(hit);
        return true;
    }
    m_Swap = std::make_unique<CLukSwap>(*GetScene(), *m_Selected, *hit, false);
    // Cleared after the swap has taken both tokens, so no glow or candidate is left over when it
    // ends.
    m_Hovered = m_Selected = nullptr;
    return true;
}

bool CLukMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    return !m_Swap && !m_SolvedPending && !m_Solved && TokenAt(ToScenePoint(*this, point));
}

CLukToken* CLukMinigame::TokenAt(const vx::misc::IntVector& at) const
{
    for (const auto& token : m_Tokens)
        if (token->HitTest(at)) return token.get();
    return nullptr;
}

void CLukMinigame::Update()
{
    const int ms = GetFrameDeltaMs();
    // Pulse time runs at half speed, and the absolute sine peaks twice per period, so the pulse
    // rises and falls once a second. It stays between 0 and 128; at 64 the growth below is 1 + 64
    // x 0.12 / 128 = 1.06.
    m_PulseTime = static_cast<int>(static_cast<float>(ms) / 2.0f + static_cast<float>(m_PulseTime));
    if (m_Selected && !m_Swap)
        m_Pulse = static_cast<int>(std::fabs(std::sin(static_cast<float>(m_PulseTime) / 1000.0f * 6.28318f) * 128.0f));
    const float growth = 1.0f + static_cast<float>(m_Pulse) * kPulseGrowth / 128.0f;
    // A token that stops being a candidate goes back to its full size.
    for (const auto& token : m_Tokens) {
        if (m_Selected && !m_Swap && IsCandidate(*token))
            token->SetScale(growth);
        else if (token->IsScaled())
            token->SetScale(1.0f);
    }
    // Stepped after the sizes above, so candidates are back at full size before the pair starts to
    // move.
    if (m_Swap) {
        m_Swap->Update(static_cast<float>(ms) / 1000.0f);
        if (m_Swap->IsDone()) {
            m_Swap.reset();
            if (!m_Solved && AreAllHome()) m_SolvedPending = true;
        }
    }
    if (m_SolvedPending) {
        m_SolvedPending = false;
        // Set before the call, so the solution is reported a single time and further presses are
        // refused.
        m_Solved = true;
        SolvePuzzle(*this, kTypeName);
    }
}

void CLukMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Swap) return;
    renderer.PushState();
    renderer.SetColor(vx::misc::Color(128, 255, 255, 255));
    renderer.SetBlendMode(kAdditive);
    // Nothing is selected or hovered on the first frames.
    if (m_Selected) m_Selected->GetImage().Render(renderer);
    if (m_Hovered && m_Hovered != m_Selected) m_Hovered->GetImage().Render(renderer);
    if (m_Selected) {
        renderer.PushColor();
        renderer.SetColor(vx::misc::Color(m_Pulse, 255, 255, 255));
        // Candidates glow with the pulse as their alpha. The hovered one is left out because it
        // has already been drawn at 128, and a second additive pass would brighten it.
        for (const auto& token : m_Tokens)
            if (token.get() != m_Hovered && IsCandidate(*token)) token->GetImage().Render(renderer);
        renderer.PopColor();
    }
    renderer.PopState();
}

} // namespace game
