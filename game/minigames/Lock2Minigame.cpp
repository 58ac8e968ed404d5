/*
 * Runs a lock opened by six lever flips in a fixed order, with the wire's step count deciding what
 * a flip does. A press goes through Flip, which starts a turn, a swing or an unwind; Update then
 * plays that move out frame by frame and, once the sixth turn has ended, lifts the shackle and
 * solves the puzzle. Until Init has found a scene m_Wire is empty, and the pointer handlers and
 * Update return early.
 */
#include "game/minigames/Lock2Minigame.h"

#include "game/minigames/PuzzleCommon.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kTension = 0.5f;

// Fills a curve with placeholder keys at time 0, because the moves overwrite keys by index with
// SetKey and need them to exist.
template <class T>
void AddStartKeys(TSplineFunc<T>& curve, int count)
{
    for (int i = 0; i < count; ++i) curve.AddKey(0.0f, T{}, kTension);
}

} // namespace

// ---- The wire ----

CLock2Wire::CLock2Wire(ka::CImageObject* tongue, ka::CImageObject* wire, ka::CAreaObject* centre)
    : m_Tongue(tongue), m_Wire(wire), m_Centre(centre), m_Offset(centre->GetPosition() - wire->GetPosition())
{
    AddStartKeys(m_TonguePath, 2);
    AddStartKeys(m_TurnAngle, 2);
    AddStartKeys(m_SwingAngle, 3);
}

void CLock2Wire::Turn(bool positive)
{
    if (m_Animating) return;
    m_Animating = true;
    m_Elapsed = 0.0f;
    m_Duration = kTurnSeconds;
    const vx::misc::FloatVector at = m_Tongue->GetPosition();
    m_TonguePath.SetKey(0, 0.0f, at);
    m_TonguePath.SetKey(1, kTurnSeconds, at - vx::misc::FloatVector(kTongueStep, 0.0f));
    const float angle = m_Wire->GetAngle();
    m_TurnAngle.SetKey(0, 0.0f, angle);
    m_TurnAngle.SetKey(1, kTurnSeconds, positive ? angle + kHalfTurn : angle - kHalfTurn);
    ++m_Steps;
}

void CLock2Wire::Swing()
{
    if (m_Animating) return;
    m_Animating = true;
    m_Swinging = true;
    m_Elapsed = 0.0f;
    m_Duration = kSwingSeconds;
    const float angle = m_Wire->GetAngle();
    // From the last key down: a key set to a later time moves behind the
    // keys still at 0, so the indices below it stay put.
    m_SwingAngle.SetKey(2, kSwingSeconds, angle);
    m_SwingAngle.SetKey(1, kSwingSeconds / 2.0f, angle + kHalfTurn);
    m_SwingAngle.SetKey(0, 0.0f, angle);
    m_Steps = 0;
}

void CLock2Wire::Unwind()
{
    if (m_Animating) return;
    m_Animating = true;
    m_Elapsed = 0.0f;
    // Three steps, for example, take 0.75 seconds and bring the tongue 27 px back to the right.
    m_Duration = static_cast<float>(m_Steps) * kTurnSeconds;
    const vx::misc::FloatVector at = m_Tongue->GetPosition();
    m_TonguePath.SetKey(0, 0.0f, at);
    m_TonguePath.SetKey(1, m_Duration, at + vx::misc::FloatVector(kTongueStep * static_cast<float>(m_Steps), 0.0f));
    m_TurnAngle.SetKey(0, 0.0f, m_Wire->GetAngle());
    // The angle goes straight to 0 however many flips came before: after Right, Left, Left the
    // wire stands about half a turn round, and that one half turn is spread over the whole 0.75
    // seconds.
    m_TurnAngle.SetKey(1, m_Duration, 0.0f);
    m_Steps = 0;
}

void CLock2Wire::Update(float dt)
{
    if (!m_Animating) return;
    m_Elapsed += dt;
    if (m_Elapsed > m_Duration) {
        // The last frame of a move is the last one within its duration.
        m_Animating = false;
        m_Swinging = false;
        return;
    }
    float angle;
    if (m_Swinging) {
        angle = m_SwingAngle.Evaluate(m_Elapsed);
    } else {
        const vx::misc::FloatVector at = m_TonguePath.Evaluate(m_Elapsed);
        m_Tongue->SetPosition(at.X, at.Y);
        angle = m_TurnAngle.Evaluate(m_Elapsed);
    }
    m_Wire->SetAngle(angle);
    // Turned about the centre.
    const float c = std::cos(angle), s = std::sin(angle);
    // m_Offset runs from the wire to the centre as they stood at construction. Turned by the angle
    // and taken from the centre, it keeps the wire at the same distance: an offset of (30, 0) puts
    // the wire 30 px left of the centre at angle 0 and 30 px right of it after half a turn.
    const vx::misc::FloatVector centre = m_Centre->GetPosition();
    m_Wire->SetPosition(centre.X - (m_Offset.X * c - m_Offset.Y * s), centre.Y - (m_Offset.X * s + m_Offset.Y * c));
}

// ---- A lever ----

void CLock2Lever::Update(float dt)
{
    // At direction 0, the state before the first pointer move, the alpha stays as it is.
    const float alpha = Highlight->GetAlpha() + 4.0f * dt * static_cast<float>(Direction);
    Highlight->SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

// ---- The padlock ----

void CLock2Minigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kStepSound);
    CheckSoundDeclared(kTypeName, kWrongSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    m_Wire.emplace(scene->GetImage("tongue"), scene->GetImage("WireOne"), scene->GetArea("center"));
    m_Levers[Left] = {scene->GetImage("left"), scene->GetArea("area_left"), 0};
    m_Levers[Right] = {scene->GetImage("right"), scene->GetArea("area_right"), 0};
    for (CLock2Lever& lever : m_Levers) lever.Highlight->SetAlpha(0.0f);
    m_Shackle = scene->GetImage("shackle");
    const vx::misc::FloatVector at = m_Shackle->GetPosition();
    m_ShacklePath.AddKey(0.0f, at, kTension);
    m_ShacklePath.AddKey(kLiftSeconds, at - vx::misc::FloatVector(0.0f, kLiftHeight), kTension);
    m_Opening = false;
}

bool CLock2Minigame::OnPointerMove(const vx::misc::IntVector& point)
{
    if (!m_Wire) return true;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (CLock2Lever& lever : m_Levers) lever.Direction = !m_Opening && lever.Area->HitTest(at) ? 1 : -1;
    return true;
}

bool CLock2Minigame::OnPointerDown(const vx::misc::IntVector& point)
{
    if (!m_Wire || m_Wire->IsAnimating() || m_Opening) return false;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (m_Levers[Left].Area->HitTest(at)) Flip(Left);
    if (m_Levers[Right].Area->HitTest(at)) Flip(Right);
    return false;
}

void CLock2Minigame::Flip(Lever lever)
{
    const int step = m_Wire->GetSteps();
    // The bound is tested first, as step 6 would read past the end of kFlipOrder.
    if (step < kSteps && kFlipOrder[static_cast<std::size_t>(step)] == lever) {
        m_Wire->Turn(lever == Left);
        m_StepSound.Play();
        return;
    }
    // The order starts with Right, so a wrong flip at step 0 comes from the left lever. Later
    // either can be wrong: Right at step 2, where Left is wanted, unwinds two steps in half a
    // second.
    m_WrongSound.Play();
    // The left lever swings the wire when there is nothing to undo; the
    // right one then unwinds no steps, which moves nothing.
    if (lever == Left && step == 0)
        m_Wire->Swing();
    else
        m_Wire->Unwind();
}

void CLock2Minigame::Update()
{
    if (!m_Wire) return;
    const float dt = FrameSeconds();
    m_Wire->Update(dt);
    for (CLock2Lever& lever : m_Levers) lever.Update(dt);
    // Turn counts its step when it starts, so the count is six while the last turn still runs; the
    // animation check holds the lift back until it has ended.
    if (m_Wire->GetSteps() != kSteps || m_Wire->IsAnimating()) return;
    m_Opening = true;
    // A negative lift time marks the lift as finished, which keeps SolvePuzzle from being called
    // again on later frames.
    if (m_LiftTime < 0.0f) return;
    m_LiftTime += dt;
    if (m_LiftTime > kLiftSeconds) {
        m_LiftTime = -1.0f;
        SolvePuzzle(*this, kTypeName);
        return;
    }
    const vx::misc::FloatVector at = m_ShacklePath.Evaluate(m_LiftTime);
    m_Shackle->SetPosition(at.X, at.Y);
}

} // namespace game
