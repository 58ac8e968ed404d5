/*
 * Runs a gear train: gears are lifted off axles or the tray, carried by the hand and set on free
 * axles until every target gear turns. An axle's m_Gear says which gear is placed, while a carried
 * gear is known through the hand's held object. Each change of place ends in UpdateRotation, which
 * works out the directions again from the driver through meshing neighbours, and CheckSolved
 * relies on that result. Init must build the gears before the axles, because axles pick up the
 * gears standing on them.
 */
#include "game/minigames/SixMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/window/GameWindow.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstring>
#include <string>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

constexpr std::uint16_t kHidden = 2;

float Distance(const FloatVector& a, const FloatVector& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

} // namespace

// ---- A gear ----

SixGear::SixGear(ka::CImageObject* object, ka::CImageObject* shadow, float toothDepth)
    : m_Object(object), m_Shadow(shadow), m_ToothDepth(toothDepth)
{
    m_HomePosition = m_Object->GetPosition();
    // The offset is measured once, so MoveTo can carry the shadow along: a gear at (100, 100) with
    // its shadow at (104, 106) keeps a distance of (4, 6).
    if (m_Shadow) m_ShadowOffset = m_Shadow->GetPosition() - m_HomePosition;
}

FloatVector SixGear::GetPosition() const { return m_Object->GetPosition(); }

float SixGear::GetRadius() const { return m_Object->GetSize().X / 2.0f; }

void SixGear::MoveTo(const FloatVector& position)
{
    m_Object->SetPosition(position.X, position.Y);
    if (m_Shadow) m_Shadow->SetPosition(position.X + m_ShadowOffset.X, position.Y + m_ShadowOffset.Y);
}

bool SixGear::Contains(const IntVector& point) const
{
    const FloatVector at = GetPosition();
    const FloatVector size = m_Object->GetSize();
    const int x = static_cast<int>(at.X - size.X / 2.0f), y = static_cast<int>(at.Y - size.Y / 2.0f);
    const int w = static_cast<int>(size.X), h = static_cast<int>(size.Y);
    return point.X >= x && point.X < x + w && point.Y >= y && point.Y < y + h;
}

bool SixGear::Overlaps(const SixGear& other) const
{
    // Interlocking teeth are no overlap, so both tooth depths come off the sum of the radii. Radii
    // 40 and 30 with depths 6.4 and 8 overlap below 70 - 14.4 = 55.6.
    return Distance(GetPosition(), other.GetPosition()) <
           GetRadius() + other.GetRadius() - m_ToothDepth - other.m_ToothDepth;
}

bool SixGear::Meshes(const SixGear& other) const
{
    const float d = Distance(GetPosition(), other.GetPosition());
    const float reach = GetRadius() + other.GetRadius();
    // The lower bound is the limit of Overlaps, so two gears that overlap do not mesh. For radii
    // 40 and 30 with depths 6.4 and 8, contact runs from just over 55.6 to just under 70 -
    // kMeshGap.
    return reach - m_ToothDepth - other.m_ToothDepth < d && d < reach - CSixMinigame::kMeshGap;
}

void SixGear::SetAngles(float angle)
{
    m_Object->SetAngle(angle);
    if (m_Shadow) m_Shadow->SetAngle(angle);
}

void SixGear::StopTurning()
{
    m_Angle = 0.0f;
    SetAngles(0.0f);
    m_Direction = 0;
}

void SixGear::Update(float dt)
{
    if (m_Direction == 0) return;
    m_Angle += static_cast<float>(m_Direction) * CSixMinigame::kTurnSpeed * dt;
    SetAngles(m_Angle);
}

void SixGear::SetHidden(bool hidden)
{
    for (ka::CImageObject* object : {m_Object, m_Shadow}) {
        if (!object) continue;
        if (hidden)
            object->AddFlags(kHidden);
        else
            object->ClearFlags(kHidden);
    }
}

bool SixGear::IsHidden() const { return m_Object->HasFlag(kHidden); }

// ---- An axle ----

SixAxle::SixAxle(ka::CImageObject* object) : m_Object(object)
{
    const FloatVector at = object->GetPosition();
    const FloatVector size = object->GetSize();
    m_Bounds =
        vx::misc::FloatQuad({at.X - size.X / 2.0f, at.Y - size.Y / 2.0f}, {at.X - size.X / 2.0f, at.Y + size.Y / 2.0f},
                            {at.X + size.X / 2.0f, at.Y + size.Y / 2.0f}, {at.X + size.X / 2.0f, at.Y - size.Y / 2.0f});
}

bool SixAxle::Contains(const IntVector& point) const
{
    // A placed gear widens the target to its own box, so it can be grasped away from the axle; an
    // empty axle takes points within its own bounds.
    if (m_Gear) return m_Gear->Contains(point) || m_Object->HitTest(point);
    return m_Bounds.Contains(static_cast<float>(point.X), static_cast<float>(point.Y));
}

// ---- The train ----

CSixMinigame::CSixMinigame() : m_PlaceSound(kPlaceSound) {}

CSixMinigame::~CSixMinigame() = default;

float CSixMinigame::ToothDepth(const char* name)
{
    float depth = 0.0f;
    bool found = false;
    static constexpr struct {
        const char* key;
        float depth;
    } kDepths[] = {{"_y", 6.4f}, {"_r", 8.0f}, {"_g", 9.6f}};
    for (const auto& row : kDepths)
        if (std::strstr(name, row.key)) {
            depth = row.depth;
            found = true;
        }
    if (!found)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "six: gear '%s' names no colour _y, _r or _g: its teeth have no depth", name);
    return depth;
}

CHand* CSixMinigame::Hand()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud().GetHand() : nullptr;
}

void CSixMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kPlaceSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    if (!scene->FindArea("put_area", m_PutArea)) m_PutArea = nullptr;
    for (const char* colour : {"y", "r", "g"})
        for (int n = 1;; ++n) {
            const std::string name = std::string("shesternya_") + colour + std::to_string(n);
            ka::CImageObject* image = nullptr;
            // Numbers must run from 1 without gaps: after y1 and y2, a missing y3 ends the colour
            // even if there is a y4.
            if (!scene->FindImage(name.c_str(), image) || !image) break;
            // A gear without a shadow of its own has none: the level's
            // placeholder is shared and must not move.
            ka::CImageObject* shadow = nullptr;
            if (!scene->FindImage((name + "_sh").c_str(), shadow)) shadow = nullptr;
            auto gear = std::make_unique<SixGear>(image, shadow, ToothDepth(name.c_str()));
            if (name == "shesternya_r1") {
                gear->m_Direction = 1;
                m_Driver = gear.get();
            }
            m_Gears.push_back(std::move(gear));
        }
    for (int n = 1;; ++n) {
        ka::CImageObject* image = nullptr;
        if (!scene->FindImage(("val_tar" + std::to_string(n)).c_str(), image) || !image) break;
        auto axle = std::make_unique<SixAxle>(image);
        // A gear close enough to one of these axles is fixed there, and unless the axle is the
        // driver's it must turn for the puzzle to be solved. The first gear in range is taken.
        if (n <= kLastFixedAxle && n != kFreeAxle)
            for (const auto& gear : m_Gears) {
                if (!(Distance(gear->GetPosition(), image->GetPosition()) < kFixedDistance)) continue;
                axle->m_Gear = gear.get();
                gear->m_IsMovable = false;
                if (n != kDriverAxle) m_TargetGears.push_back(gear.get());
                break;
            }
        m_Axles.push_back(std::move(axle));
    }
    for (const auto& gear : m_Gears) gear->MoveTo(gear->GetPosition());
}

SixGear* CSixMinigame::FindGear(const char* name) const
{
    for (const auto& gear : m_Gears)
        if (std::strcmp(gear->m_Object->GetName().CStr(), name) == 0) return gear.get();
    return nullptr;
}

SixGear* CSixMinigame::HeldGear() const
{
    const CHand* hand = Hand();
    const ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    if (!held) return nullptr;
    for (const auto& gear : m_Gears)
        if (gear->m_Object == held) return gear.get();
    return nullptr;
}

void CSixMinigame::UpdateRotation()
{
    const CHand* hand = Hand();
    const ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    for (const auto& gear : m_Gears) {
        // The carried gear is hidden but still has a place in the scene, so it is marked as
        // visited to keep Spread from driving it or passing motion through it.
        gear->m_Visited = gear->m_Object == held;
        if (gear.get() != m_Driver) gear->m_Direction = 0;
    }
    if (m_Driver) Spread(*m_Driver);
}

void CSixMinigame::Spread(SixGear& gear)
{
    // Marking before the loop ends the recursion where gears form a ring; the first path to reach
    // a gear settles its direction. Along a chain the directions alternate 1, -1, 1, and the
    // angles mirror likewise: 30, -30, 30.
    gear.m_Visited = true;
    for (const auto& other : m_Gears) {
        if (other->m_Visited || !other->Meshes(gear)) continue;
        other->m_Direction = -gear.m_Direction;
        other->m_Angle = -gear.m_Angle;
        Spread(*other);
    }
}

bool CSixMinigame::CanPlace(SixGear& gear, const SixAxle& axle) const
{
    const FloatVector was = gear.GetPosition();
    // The gear is tried on the axle itself so that Overlaps can measure real positions, and is put
    // back below. Its shadow stays, since both moves happen within this call. Gears in the tray
    // are not tested, as only placed ones can block.
    gear.m_Object->SetPosition(axle.m_Object->GetPosition().X, axle.m_Object->GetPosition().Y);
    bool free = true;
    for (const auto& other : m_Axles)
        if (other->m_Gear && other->m_Gear != &gear && gear.Overlaps(*other->m_Gear)) free = false;
    gear.m_Object->SetPosition(was.X, was.Y);
    return free;
}

bool CSixMinigame::OnAxle(const SixGear& gear) const
{
    for (const auto& axle : m_Axles)
        if (axle->m_Gear == &gear) return true;
    return false;
}

bool CSixMinigame::CheckSolved() const
{
    for (const SixGear* gear : m_TargetGears)
        if (gear->m_Direction == 0) return false;
    return true;
}

void CSixMinigame::Take(SixGear& gear)
{
    CHand* hand = Hand();
    if (!hand) return;
    hand->TakeWithIcon(gear.m_Object, gear.m_Object->GetImage());
    gear.SetHidden(true);
    gear.StopTurning();
    UpdateRotation();
}

void CSixMinigame::SendHome(SixGear& gear)
{
    gear.SetHidden(false);
    gear.ReturnHome();
    if (CHand* hand = Hand()) hand->Release();
    // Stopping comes first, because UpdateRotation may set the gear turning again if it lies
    // against a running one. The hand has let go by then, so the gear counts in the train.
    gear.StopTurning();
    UpdateRotation();
}

bool CSixMinigame::OnPointerDown(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    CHand* hand = Hand();
    // HeldGear is null both for an empty hand and for one with some other object, so emptiness is
    // asked separately.
    const bool handEmpty = !hand || !hand->GetHeldObject();
    SixGear* held = HeldGear();
    for (const auto& axle : m_Axles) {
        if (!axle->Contains(at)) continue;
        if (axle->m_Gear && axle->m_Gear->m_IsMovable && handEmpty) {
            SixGear& gear = *axle->m_Gear;
            axle->m_Gear = nullptr;
            Take(gear);
            return true;
        }
        if (!axle->m_Gear && held && CanPlace(*held, *axle)) {
            m_PlaceSound.Play();
            axle->m_Gear = held;
            held->MoveTo(axle->m_Object->GetPosition());
            held->SetHidden(false);
            // A held gear was found, so hand is not null here. Releasing comes before
            // UpdateRotation, which would otherwise skip the gear just placed.
            hand->Release();
            UpdateRotation();
            if (CheckSolved()) SolvePuzzle(*this, kTypeName);
            return true;
        }
    }
    if (!m_PutArea || !m_PutArea->HitTest(at)) return false;
    if (handEmpty)
        for (const auto& gear : m_Gears)
            if (!gear->IsHidden() && !OnAxle(*gear) && gear->Contains(at)) {
                // A tray gear turning beside a placed one stops once taken.
                Take(*gear);
                return true;
            }
    if (held) SendHome(*held);
    return true;
}

bool CSixMinigame::OnPutBack()
{
    // True means no gear of this puzzle was in the hand; false means one was, and it has been sent
    // back.
    SixGear* held = HeldGear();
    if (!held) return true;
    SendHome(*held);
    return false;
}

void CSixMinigame::Update()
{
    const float dt = FrameSeconds();
    for (const auto& gear : m_Gears) gear->Update(dt);
}

void CSixMinigame::Solve() { OnSolved(false); }

} // namespace game
