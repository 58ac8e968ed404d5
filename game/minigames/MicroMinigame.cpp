/*
 * Runs a puzzle of three rings whose turns are coupled, from the shuffle to the solution. Init
 * picks the variant and shuffles through TurnRings, the same path a drag takes. A press stores the
 * grabbed ring; each move turns it by the angle swept round its centre and then tests the
 * alignment. SnapIfAligned only marks the solution in m_SolvedPending, and the next Update clears
 * the mark, changes the tube's flag and reports the puzzle solved.
 */
#include "game/minigames/MicroMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleAngles.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/RandomFloat.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/scripts/ScriptRecords.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace game {

namespace {

float Length(const vx::misc::FloatVector& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

void Warn(const char* text, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "micro: %s '%s'", text, name);
}

// The whole text as a decimal number; -1 when it is none.
int ParseVariant(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The limit of four characters keeps the sum far from overflow: "9999" is read, "12345" gives
    // -1. A sign or an inner space fails the digit test below.
    if (s.empty() || s.size() > 4) return -1;
    int value = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void CMicroRing::Turn(float a)
{
    // The negated test also drops NaN, which compares false with everything. The angle is not
    // wrapped and may pass a full turn over several calls.
    if (!(std::fabs(a) < CMicroMinigame::kFullTurn)) return;
    SetAngle(Angle + a);
}

void CMicroRing::SetAngle(float a)
{
    Angle = a;
    if (Image) Image->SetAngle(a);
}

void CMicroMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (int i = 1; i <= kRings; ++i) {
        CMicroRing& ring = Ring(i);
        scene->FindImage(("circle" + std::to_string(i)).c_str(), ring.Image);
        ring.SetAngle(0.0f);
    }
    m_Grabbed = 0;
    m_Active = true;

    const char* argument = GetArgumentCount() > 0 ? GetArguments()[0].GetValue().CStr() : nullptr;
    const int variant = ParseVariant(argument);
    m_Variant = variant < 0 ? 0 : variant;
    if (HasValidVariant()) {
        const ka::CQuestLevel* level = scene->GetLevel();
        m_Tube = level ? level->FindObjectByPath(kTubes[m_Variant - 1]) : nullptr;
        if (!m_Tube) Warn("no tube, solving it opens nothing:", kTubes[m_Variant - 1]);
    } else {
        // The rings could never come out of line and back: nothing turns.
        Warn("the variant is not 1, 2 or 3, the rings stay as they are:", argument ? argument : "");
        m_Active = false;
    }
    // With an invalid variant no v matches, so the pictures of all three variants are hidden.
    for (int v = 1; v <= kRings; ++v) {
        const std::string base = kSamples[v - 1];
        ka::CImageObject* images[3] = {};
        scene->FindImage(base.c_str(), images[0]);
        scene->FindImage((base + "_blur").c_str(), images[1]);
        scene->FindImage((base + "_blur1").c_str(), images[2]);
        for (ka::CImageObject* image : images) {
            if (v == m_Variant)
                image->ClearFlags(ka::kObjectHidden);
            else
                image->AddFlags(ka::kObjectHidden);
        }
        if (v == m_Variant) {
            m_Sample = images[0];
            m_Blur = images[1];
            m_Blur1 = images[2];
        }
    }
    if (!HasValidVariant()) return;

    int steps = 0;
    bool aligned = false;
    // The shuffle makes real turns, so the opposite turns in reverse order lead back into line. x
    // picks the ring by thirds: 12.5 gives ring 2. A turn that aligns the rings sets the count to
    // 15, so at least 15 more follow and the loop cannot end on a solved board. The last
    // CheckAlignment leaves the blur right for the start.
    do {
        const float a = RandomFloat(-3.14f, 3.14f);
        const float x = RandomFloat(0.0f, 30.0f);
        TurnRings(a, x < 10.0f ? 1 : x < 20.0f ? 2 : 3);
        m_SolvedPending = false;
        m_Active = true;
        m_Grabbed = 0;
        ++steps;
        aligned = CheckAlignment();
        if (aligned) steps = kShuffleRestart;
    } while (steps < kShuffleSteps || aligned);
    // The start in the log: a run can be followed, and a recording planned,
    // from it.
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "micro: rings at %.7f %.7f %.7f", Ring(1).Angle,
                                     Ring(2).Angle, Ring(3).Angle);
}

void CMicroMinigame::TurnRings(float a, int ring)
{
    if (!HasValidVariant() || ring < 1 || ring > kRings) return;
    // For variant 1 and ring 1 the row is 1, 0, -1: ring 1 turns by a, ring 2 stays and ring 3
    // turns by -a.
    const auto& row = kCoupling[m_Variant - 1][ring - 1];
    for (int i = 0; i < kRings; ++i)
        if (row[i] != 0) m_Rings[static_cast<std::size_t>(i)].Turn(static_cast<float>(row[i]) * a);
}

float CMicroMinigame::GetMisalignment() const
{
    const ka::CImageObject* third = m_Rings[2].Image;
    const float w = third ? third->GetSize().X / 2.0f : 0.0f;
    // A ring without size has no points to compare: out of line.
    if (!(w > 0.0f)) return 1.0f;
    vx::misc::FloatVector p[kRings];
    for (int i = 0; i < kRings; ++i) p[i] = Turned({w, 0.0f}, m_Rings[static_cast<std::size_t>(i)].Angle);
    // Points 120 degrees apart lie w times the root of 3 from each other, so three such distances
    // give 1. Angles of 0, 0 and 180 degrees give 4w / 5.196w, about 0.77.
    return (Length(p[0] - p[1]) + Length(p[1] - p[2]) + Length(p[0] - p[2])) / (w * 3.0f * std::sqrt(3.0f));
}

bool CMicroMinigame::CheckAlignment()
{
    float g = GetMisalignment();
    float blur = 0.0f, blur1 = 0.0f;
    // A misalignment of 0.45 gives blur 1 and blur1 0.5; 0.05 gives blur 0.5 and blur1 0. The
    // clamp keeps blur1 from passing 1.
    if (g > 0.2f) {
        g = std::min(g, 0.7f);
        blur = 1.0f;
        blur1 = (g - 0.2f) / 0.5f;
    } else {
        blur = std::sqrt(g / 0.2f);
    }
    if (m_Blur) m_Blur->SetAlpha(blur);
    if (m_Blur1) m_Blur1->SetAlpha(blur1);
    return g < kAligned;
}

void CMicroMinigame::SnapIfAligned()
{
    if (!CheckAlignment()) return;
    // The tolerance leaves small differences, so the outer two take ring 2's angle exactly.
    // Clearing m_Active ends the drag in progress.
    Ring(1).SetAngle(Ring(2).Angle);
    Ring(3).SetAngle(Ring(2).Angle);
    m_SolvedPending = true;
    m_Active = false;
}

bool CMicroMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (!m_Active) return false;
    m_Last = vx::misc::FloatVector(at);
    if (const int ring = RingAt(at)) m_Grabbed = ring;
    return false;
}

int CMicroMinigame::RingAt(const vx::misc::IntVector& at)
{
    for (int i = 1; i <= kRings; ++i)
        if (Ring(i).Image && Ring(i).Image->HitTest(at)) return i;
    return 0;
}

bool CMicroMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    return m_Active && RingAt(ToScenePoint(*this, point)) != 0;
}

bool CMicroMinigame::OnPointerUp(const vx::misc::IntVector&)
{
    m_Grabbed = 0;
    return true;
}

bool CMicroMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::FloatVector s(ToScenePoint(*this, point));
    // Once in line the rings stay.
    if (!m_Grabbed || !m_Active) return true;
    // The image is not null here, because RingAt returns only rings that have one.
    const vx::misc::FloatVector c = Ring(m_Grabbed).Image->GetPosition();
    const vx::misc::FloatVector u = m_Last - c;
    const vx::misc::FloatVector v = s - c;
    float a = 0.0f;
    // A step at the centre or without movement has no direction: no turn.
    if (AngleBetween(u, v, a) && a > 0.0f) {
        // Both directions are tried, and the one that brings the old offset nearer to the new
        // wins; the vertical guess decides only a tie.
        float e = v.Y - u.Y > 0.0f ? a : -a;
        if (Length(Turned(u, e) - v) > Length(Turned(u, -e) - v)) e = -e;
        TurnRings(e, m_Grabbed);
    }
    m_Last = s;
    SnapIfAligned();
    return true;
}

void CMicroMinigame::Update()
{
    if (!m_SolvedPending) return;
    m_SolvedPending = false;
    m_Active = false;
    m_Solved = true;
    if (m_Tube) m_Tube->ClearFlags(kTubeFlag);
    SolvePuzzle(*this, kTypeName);
}

ka::KeyString CMicroMinigame::GetSaveKey() const
{
    ka::KeyString key = CMinigame::GetSaveKey();
    key.Append(std::to_string(m_Variant).c_str());
    return key;
}

} // namespace game
