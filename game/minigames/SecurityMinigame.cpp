/*
 * Builds the ball lock from a scene and a track file, then turns presses into eased moves of balls
 * between track points. Init reads the tracks and then replaces their points with places taken
 * from the balls; both steps must succeed before m_Built lets a press through. A press finds each
 * ball's slot from its present position, as no table records it, sets targets, judges them at once
 * and restarts m_Time. Update uses that one clock for the reset fade, the button lock and the
 * delayed solution.
 */
#include "game/minigames/SecurityMinigame.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "game/minigames/PuzzleCommon.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

vx::core::CLog& Log() { return vx::core::CLog::Instance(); }
constexpr auto kWarning = vx::core::CLog::Warning;

constexpr const char* kRound = "round";

struct Bar {
    const char* name;
    // SlideArms takes a bar's direction from this field and not from its index, because this table
    // runs down before up while Arm runs up before down.
    int arm;
};
// The bars in the order they are made and moved.
constexpr Bar kBars[] = {{"line_left", CSecurityMinigame::ArmLeft},
                         {"line_right", CSecurityMinigame::ArmRight},
                         {"line_down", CSecurityMinigame::ArmDown},
                         {"line_up", CSecurityMinigame::ArmUp}};
constexpr const char* kColourAreas[] = {"red_area", "green_area", "blue_area", "yellow_area"};

IntVector Truncated(const FloatVector& at) { return IntVector(static_cast<int>(at.X), static_cast<int>(at.Y)); }

} // namespace

// ---- A ball ----

CSecurityBall::CSecurityBall(ka::CImageObject* object, float moveDuration)
    : m_Object(object), m_MoveDuration(moveDuration)
{
    if (m_Object) {
        const char* name = m_Object->GetName().CStr();
        const std::size_t length = std::strlen(name);
        m_ColourKey = length ? name[length - 1] : 0;
        m_StartPosition = m_TargetPosition = m_Object->GetPosition();
    }
}

FloatVector CSecurityBall::GetPosition() const { return m_Object ? m_Object->GetPosition() : FloatVector(); }

void CSecurityBall::Place(const FloatVector& at)
{
    if (m_Object) m_Object->SetPosition(at.X, at.Y);
}

void CSecurityBall::SetPath(const FloatVector& from, const FloatVector& to)
{
    m_Path.Clear();
    m_TargetPosition = to;
    // With two keys both tangents are zero: an eased straight line.
    m_Path.AddKey(0.0f, from, 1.0f);
    m_Path.AddKey(m_MoveDuration, to, 0.0f);
}

void CSecurityBall::StartMove()
{
    m_IsMoving = true;
    m_MoveTime = 0.0f;
}

void CSecurityBall::PutAtStart()
{
    m_IsMoving = false;
    m_TargetPosition = m_StartPosition;
    Place(m_StartPosition);
}

void CSecurityBall::Update(float dt)
{
    m_MoveTime += dt;
    if (!m_IsMoving) return;
    // A frame seldom ends exactly on the duration, so the last step places the ball on the target
    // itself instead of evaluating the path beyond its last key. The next press can then find the
    // ball on its point.
    if (m_MoveTime >= m_MoveDuration) {
        Place(m_TargetPosition);
        m_IsMoving = false;
    } else {
        Place(m_Path.Evaluate(m_MoveTime));
    }
}

void CSecurityBall::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Object) m_Object->Render(renderer);
}

// ---- The lock ----

CSecurityMinigame::CSecurityMinigame() : m_RotateSound(kRotateSound) {}

CSecurityMinigame::~CSecurityMinigame() = default;

const char* CSecurityMinigame::ButtonName(int button)
{
    static constexpr const char* kNames[] = {"reset", "left", "right", "edge", "center"};
    return kNames[button];
}

const char* CSecurityMinigame::ArmName(int arm)
{
    static constexpr const char* kNames[] = {"left", "right", "up", "down"};
    return kNames[arm];
}

FloatVector CSecurityMinigame::ArmStep(int arm)
{
    static const FloatVector kSteps[] = {{-60.0f, 0.0f}, {60.0f, 0.0f}, {0.0f, -55.0f}, {0.0f, 60.0f}};
    return kSteps[arm];
}

int CSecurityMinigame::ArmJunction(int arm)
{
    static constexpr int kJunctions[] = {11, 5, 2, 8};
    return kJunctions[arm];
}

void CSecurityMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kRotateSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (int b = 0; b < ButtonCount; ++b) {
        const std::string name = ButtonName(b);
        SecurityButton& button = m_Buttons[static_cast<std::size_t>(b)];
        button.Arrow = scene->GetImage((name + "_arrow").c_str());
        button.Light = scene->GetImage((name + "_light").c_str());
        button.Panel = scene->GetImage((name + "_panel").c_str());
        button.Area = scene->GetArea((name + "_area").c_str());
    }
    // The order of the scene's objects numbers the balls, and BuildGeometry reads ring and arm
    // places by that number. An image whose name starts with a digit counts as a ball, so adding
    // or reordering such images in the scene shifts the geometry.
    for (const auto& object : scene->GetObjects())
        if (object->GetType() == ka::SceneObjectType::Image &&
            std::isdigit(static_cast<unsigned char>(object->GetName().CStr()[0])))
            m_Balls.push_back(
                std::make_unique<CSecurityBall>(static_cast<ka::CImageObject*>(object.get()), kMoveSeconds));
    // The tracks must be read first, since BuildGeometry writes into their points. On failure the
    // balls are dropped and m_Built stays false, so presses are refused, though the button lights
    // still follow the pointer.
    if (!ReadTracks() || !BuildGeometry()) {
        m_Balls.clear();
        return;
    }
    for (auto& ball : m_Balls) ball->SetStartPosition(ball->GetPosition());
    for (const Bar& bar : kBars)
        m_ArmBars.push_back(std::make_unique<CSecurityBall>(scene->GetImage(bar.name), kMoveSeconds));
    for (const char* area : kColourAreas) m_ColourAreas[area[0]] = scene->GetArea(area);
    for (const auto& ball : m_Balls)
        if (!m_ColourAreas.count(ball->GetColourKey()))
            Log().Write("game", kWarning,
                        "security: ball '%s' has no colour r, g, b or y and is left out of the solved check",
                        ball->GetObject()->GetName().CStr());
    m_ArmLevel = 0;
    m_Built = true;
}

bool CSecurityMinigame::ReadTracks()
{
    vx::core::CSettingsGroup tree;
    if (!tree.LoadXml(kFile)) {
        Log().Write("game", kWarning,
                    "security: %s is missing or malformed: the lock is not built, only the skip solves it", kFile);
        return false;
    }
    const vx::core::SettingsKey idKey("id"), xKey("x"), yKey("y");
    const vx::core::CSettingsGroupPtr root = tree.FindChild(vx::core::SettingsKey("minigame"));
    if (!root || root->GetValue(idKey) != kTypeName) {
        Log().Write("game", kWarning, "security: %s has no element minigame of id security: the lock is not built",
                    kFile);
        return false;
    }
    for (const vx::core::CSettingsGroupPtr& track : root->GetChildren()) {
        SecurityTrack& out = m_Tracks[track->GetValue(idKey)];
        out.Name = track->GetValue(idKey);
        out.Points.clear();
        for (const vx::core::CSettingsGroupPtr& point : track->GetChildren()) {
            int x = 0, y = 0;
            point->ReadInt(xKey, x);
            point->ReadInt(yKey, y);
            // The coordinates mainly give the track its length: BuildGeometry overwrites the whole
            // ring and the first five slots of each arm. Points of an arm beyond the fifth would
            // keep the places given here.
            out.Points.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
    }
    const auto count = [this](const char* name) {
        const auto it = m_Tracks.find(name);
        return it == m_Tracks.end() ? 0 : static_cast<int>(it->second.Points.size());
    };
    // ArmJunction reaches up to ring index 11, so a shorter ring would be read past its end.
    if (count(kRound) < kMinRingPoints) {
        Log().Write("game", kWarning, "security: the track '%s' has %d points, fewer than %d: the lock is not built",
                    kRound, count(kRound), kMinRingPoints);
        return false;
    }
    for (int arm = 0; arm < ArmCount; ++arm)
        if (count(ArmName(arm)) < kArmSlots) {
            Log().Write("game", kWarning,
                        "security: the track '%s' has %d points, fewer than %d: the lock is not built", ArmName(arm),
                        count(ArmName(arm)), kArmSlots);
            return false;
        }
    const ka::CScene* scene = GetScene();
    for (const auto& [name, track] : m_Tracks)
        if (name != kRound) scene->GetImage(("line_" + name).c_str());
    return true;
}

bool CSecurityMinigame::BuildGeometry()
{
    std::vector<FloatVector>& round = m_Tracks[kRound].Points;
    const std::size_t n = round.size();
    // The ring needs one ball a point and each arm two more: 12 points and 4 arms make 20 balls.
    // Balls beyond that are allowed and start where the scene puts them.
    if (m_Balls.size() < n + 2 * ArmCount) {
        Log().Write(
            "game", kWarning,
            "security: %d balls for %d ring points, fewer than the ring and its arms need: the lock is not built",
            static_cast<int>(m_Balls.size()), static_cast<int>(n));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) round[i] = m_Balls[i]->GetPosition();
    for (int arm = 0; arm < ArmCount; ++arm) {
        std::vector<FloatVector>& points = m_Tracks[ArmName(arm)].Points;
        // Arm balls follow the ring balls in pairs. With 12 ring points, arm 2 (up) starts at 12 +
        // 2 * 2 = 16, so balls 16 and 17 give its slots 0 and 1.
        const std::size_t first = n + 2 * static_cast<std::size_t>(arm);
        points[0] = m_Balls[first]->GetPosition();
        points[1] = m_Balls[first + 1]->GetPosition();
        // Slot 2 is a copy of the ring point, so a ball standing there is found on both tracks and
        // is moved by TurnRing as well as by SlideArms. The ring must therefore be filled in
        // before the arms.
        points[2] = round[static_cast<std::size_t>(ArmJunction(arm))];
        points[3] = points[2] + ArmStep(arm);
        points[4] = points[2] + ArmStep(arm) * 2.0f;
    }
    return true;
}

const std::vector<FloatVector>& CSecurityMinigame::GetTrack(const std::string& name) const
{
    static const std::vector<FloatVector> kNone;
    const auto it = m_Tracks.find(name);
    return it == m_Tracks.end() ? kNone : it->second.Points;
}

int CSecurityMinigame::FindPointIndex(const CSecurityBall& ball, const std::string& track) const
{
    // With the truncation and the strict limit of 3, a ball at x 100.7 counts as 100 and stands on
    // a point at 102.5 but not on one at 103.
    const IntVector at = Truncated(ball.GetPosition());
    const std::vector<FloatVector>& points = GetTrack(track);
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(static_cast<float>(at.X) - points[i].X) < kOnPointTolerance &&
            std::fabs(static_cast<float>(at.Y) - points[i].Y) < kOnPointTolerance)
            return static_cast<int>(i);
    return -1;
}

bool CSecurityMinigame::OnPointerMove(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    for (const SecurityButton& button : m_Buttons) {
        if (!button.Area || !button.Light) continue;
        if (button.Area->HitTest(at))
            button.Light->ClearFlags(2);
        else
            button.Light->AddFlags(2);
    }
    return true;
}

bool CSecurityMinigame::OnPointerDown(const IntVector& point)
{
    // A ball between two points would give no index and be left behind by the next move, so
    // presses wait until the running move is over.
    if (m_Busy || !m_Built) return false;
    const IntVector at = ToScenePoint(*this, point);
    int pressed = -1;
    for (int b = 0; b < ButtonCount && pressed < 0; ++b) {
        const ka::CAreaObject* area = m_Buttons[static_cast<std::size_t>(b)].Area;
        if (area && area->HitTest(at)) pressed = b;
    }
    switch (pressed) {
    case Right:
        TurnRing(1);
        m_RotateSound.Play();
        break;
    case Left:
        TurnRing(-1);
        m_RotateSound.Play();
        break;
    case Center: SlideArms(-1); break;
    case Edge: SlideArms(1); break;
    case Reset:
        m_Resetting = m_ResetFadingOut = true;
        m_ArmLevel = 0;
        break;
    default: return false;
    }
    // Even a move that is not possible locks the buttons.
    m_Time = 0.0f;
    m_Busy = true;
    // Judges where the balls are going and not where they are, so it must come after the moves
    // have set their targets.
    CheckSolved();
    return true;
}

void CSecurityMinigame::Move(CSecurityBall& ball, const FloatVector& from, const FloatVector& to)
{
    ball.SetPath(from, to);
    ball.StartMove();
}

void CSecurityMinigame::TurnRing(int step)
{
    const std::vector<FloatVector>& round = GetTrack(kRound);
    const int n = static_cast<int>(round.size());
    for (auto& ball : m_Balls) {
        const int i = FindPointIndex(*ball, kRound);
        if (i < 0) continue;
        // Adding n keeps the remainder from going negative: on 12 points, index 0 turned by -1
        // gives 11 % 12 = 11, and index 11 turned by 1 gives 24 % 12 = 0.
        const int next = (i + step + n) % n;
        Move(*ball, round[static_cast<std::size_t>(i)], round[static_cast<std::size_t>(next)]);
    }
}

void CSecurityMinigame::SlideArms(int step)
{
    // At level 0 the balls fill slots 0 to 2 and at level 2 slots 2 to 4, so a further step inward
    // or outward would run off the arm. The return comes before the sound and leaves the level
    // alone.
    if (step > 0 ? m_ArmLevel >= kMaxArmLevel : m_ArmLevel <= 0) return;
    m_RotateSound.Play();
    m_ArmLevel += step;
    // Outward from slots 0 to 3, inward from slots 1 to 4.
    const int lowest = step > 0 ? 0 : 1;
    for (auto& ball : m_Balls)
        for (int arm = 0; arm < ArmCount; ++arm) {
            const int i = FindPointIndex(*ball, ArmName(arm));
            if (i < lowest || i > lowest + 3) continue;
            const std::vector<FloatVector>& points = GetTrack(ArmName(arm));
            Move(*ball, points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(i + step)]);
            // The arms share no points.
            break;
        }
    for (std::size_t b = 0; b < m_ArmBars.size(); ++b) {
        CSecurityBall& bar = *m_ArmBars[b];
        const FloatVector from = bar.GetPosition();
        Move(bar, from, from + ArmStep(kBars[b].arm) * static_cast<float>(step));
    }
}

void CSecurityMinigame::CheckSolved()
{
    for (const auto& ball : m_Balls) {
        const auto it = m_ColourAreas.find(ball->GetColourKey());
        if (it == m_ColourAreas.end()) continue;
        // One ball bound for a place outside its colour's area is enough to leave the lock
        // unsolved. A null area counts as a miss.
        if (!it->second || !it->second->HitTest(Truncated(ball->GetTargetPosition()))) return;
    }
    m_SolvedPending = true;
}

void CSecurityMinigame::FadeBalls(float alpha)
{
    for (auto& ball : m_Balls)
        if (ball->GetObject()) ball->GetObject()->SetAlpha(alpha);
}

void CSecurityMinigame::Update()
{
    const float dt = FrameSeconds();
    m_Time += dt;
    if (m_SolvedPending && m_Time > kMoveSeconds) {
        m_SolvedPending = false;
        SolvePuzzle(*this, kTypeName);
        return;
    }
    if (m_Resetting) {
        if (m_Time < kResetFadeSeconds) {
            const float t = m_Time / kResetFadeSeconds;
            // The alpha falls from 1 to 0 in the first half and rises again in the second: 0.05 s
            // into the fade-out it is 1 - 0.25 = 0.75.
            FadeBalls(m_ResetFadingOut ? 1.0f - t : t);
        } else {
            if (m_ResetFadingOut) {
                m_ResetFadingOut = false;
                // Restarting the clock starts the fade-in and also prolongs the button lock, so a
                // reset holds the buttons for about 0.7 s instead of 0.5.
                m_Time = 0.0f;
                for (auto& ball : m_Balls) ball->PutAtStart();
                for (auto& bar : m_ArmBars) bar->PutAtStart();
            } else {
                m_Resetting = false;
            }
            FadeBalls(1.0f);
        }
    }
    for (auto& ball : m_Balls) ball->Update(dt);
    for (auto& bar : m_ArmBars) bar->Update(dt);
    if (m_Time > kMoveSeconds) m_Busy = false;
}

// Does not ask for m_Built, so the puzzle can be skipped even when Init could not build the lock.
void CSecurityMinigame::Solve() { OnSolved(false); }

} // namespace game
