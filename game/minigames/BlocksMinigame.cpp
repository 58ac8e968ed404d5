/*
 * Slides bricks along one axis between walls and solves once both magic bricks lie on their
 * places. Init gathers the wall areas and brick images into lists. A press picks the dragged
 * brick, and each pointer move turns the distance from the last point into a step that Clamp cuts
 * and MoveBy applies to image and shadow. The same move then checks the magic bricks, so play
 * reaches the solve only through pointer moves. Positions live in the scene images, and the
 * rectangles are read from them afresh each time.
 */
#include "game/minigames/BlocksMinigame.h"

#include "game/minigames/PuzzleCommon.h"
#include "game/play/views/Geometry.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace game {

namespace {

using vx::misc::IntRect;
using vx::misc::IntVector;

// True only when the rectangles share some area. Rectangles that merely touch do not overlap: one
// ending at Y 100 and one starting there give bottom 100 and top 100, so a brick can slide along
// its neighbour.
bool Overlaps(const IntRect& a, const IntRect& b)
{
    // The sums are made in 64 bits because a position plus a size could overflow an int.
    const std::int64_t left = std::max<std::int64_t>(a.X, b.X);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.X} + a.Width, std::int64_t{b.X} + b.Width);
    const std::int64_t top = std::max<std::int64_t>(a.Y, b.Y);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.Y} + a.Height, std::int64_t{b.Y} + b.Height);
    return right > left && bottom > top;
}

// One axis of the clamp: the wanted step from [low, high) inside [free0,
// free1), cut at either end, and 0 rather than a step the other way.
int ClampAxis(int low, int high, int freeLow, int freeHigh, int wanted)
{
    int step = wanted;
    if (low + wanted < freeLow) {
        // With low at 300, a wanted step of -150 and the free space starting at 200, the step
        // becomes -100 and the brick ends flush with the obstacle.
        step = freeLow - low;
        // A brick already past the limit would get a step against the drag here, so it stays put
        // instead.
        if (wanted < 0 && step > 0) step = 0;
    }
    if (high + wanted > freeHigh) {
        // Takes off just the overshoot: high at 400, a wanted step of 50 and an end at 420
        // overshoot by 30, which leaves 20.
        step -= high + wanted - freeHigh;
        if (wanted >= 0 && step < 0) step = 0;
    }
    return step;
}

} // namespace

// ---- Bricks ----

IntRect CBlocksBrick::GetRect() const
{
    const vx::misc::FloatVector centre = m_Image->GetPosition();
    const vx::misc::FloatVector size = m_Image->GetSize();
    return IntRect(centre.X - size.X / 2.0f, centre.Y - size.Y / 2.0f, size.X, size.Y);
}

// A square image counts as vertical, since the comparison is strict.
bool CBlocksBrick::IsHorizontal() const
{
    const vx::misc::FloatVector size = m_Image->GetSize();
    return size.Y < size.X;
}

void CBlocksBrick::MoveBy(const IntVector& move)
{
    const vx::misc::FloatVector step(move);
    for (ka::CImageObject* image : {m_Image, m_Shadow}) {
        if (!image) continue;
        const vx::misc::FloatVector at = image->GetPosition() + step;
        image->SetPosition(at.X, at.Y);
    }
}

// Runs after the drag step, so it has the last word on the position. A placed brick is pulled back
// onto its place by each check until one move takes it 10 units or more away.
void CBlocksMagicBrick::Check(const ka::CScene& scene)
{
    ka::CImageObject* image = GetImage();
    const vx::misc::FloatVector place = m_Place->GetPosition();
    const bool near = (image->GetPosition() - place).Length() < CBlocksMinigame::kSnapDistance;
    // The digit in the place's name pairs it with its light: "magic_bricks1_light" goes with
    // "light_1", and a name without a 1 goes with "light_2".
    ka::CImageObject* light = scene.GetImage(std::strchr(m_Place->GetName().CStr(), '1') ? "light_1" : "light_2");
    if (near) {
        m_Place->ClearFlags(ka::kObjectHidden);
        image->AddFlags(ka::kObjectHidden);
        light->ClearFlags(ka::kObjectHidden);
        image->SetPosition(place.X, place.Y);
    } else {
        m_Place->AddFlags(ka::kObjectHidden);
        image->ClearFlags(ka::kObjectHidden);
        light->AddFlags(ka::kObjectHidden);
    }
    m_Placed = near;
}

// ---- The puzzle ----

CBlocksMinigame::CBlocksMinigame() : m_HitSound(kHitSound) {}
CBlocksMinigame::~CBlocksMinigame() = default;

void CBlocksMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kHitSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // The silent lookups give the level's placeholder for a missing name,
    // which then takes part like the others.
    for (int i = 1; i <= kWalls; ++i) {
        ka::CAreaObject* wall = nullptr;
        scene->FindArea(("wall" + std::to_string(i)).c_str(), wall);
        if (wall) m_Walls.push_back(wall);
    }
    for (int j = 1; j <= kBricks; ++j) {
        const std::string name = "brick" + std::to_string(j);
        ka::CImageObject* image = nullptr;
        ka::CImageObject* shadow = nullptr;
        scene->FindImage(name.c_str(), image);
        scene->FindImage((name + "_shadow").c_str(), shadow);
        if (image) m_Bricks.push_back(std::make_unique<CBlocksBrick>(image, shadow));
    }
    // These raw pointers stay valid when the list grows, because the list owns the bricks through
    // unique_ptr and only the owners move.
    CBlocksMagicBrick* magic[2] = {};
    for (int n = 1; n <= 2; ++n) {
        const std::string name = "magic_bricks" + std::to_string(n);
        ka::CImageObject* image = nullptr;
        ka::CImageObject* place = nullptr;
        scene->FindImage(name.c_str(), image);
        scene->FindImage((name + "_light").c_str(), place);
        // Without both images this magic brick is left out and its pointer stays null, which makes
        // OnPointerMove return before the solve test.
        if (!image || !place) continue;
        auto brick = std::make_unique<CBlocksMagicBrick>(image, place);
        magic[n - 1] = brick.get();
        m_Bricks.push_back(std::move(brick));
    }
    m_Magic1 = magic[0];
    m_Magic2 = magic[1];
}

bool CBlocksMinigame::OnPointerDown(const IntVector& point)
{
    // Stored at the press so that the first drag step is measured from here and not from an older
    // pointer position.
    m_LastPoint = ToScenePoint(*this, point);
    // The last in the list wins: the magic bricks, then the higher numbers.
    for (const auto& brick : m_Bricks)
        if (brick->GetImage()->HitTest(m_LastPoint)) m_Dragged = brick.get();
    return false;
}

bool CBlocksMinigame::IsPieceAt(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    return !m_Solved && std::any_of(m_Bricks.begin(), m_Bricks.end(),
                                    [&at](const auto& brick) { return brick->GetImage()->HitTest(at); });
}

bool CBlocksMinigame::OnPointerUp(const IntVector&)
{
    m_Dragged = nullptr;
    return true;
}

IntVector CBlocksMinigame::Clamp(const CBlocksBrick& brick, const IntVector& wanted) const
{
    const IntRect d = brick.GetRect();
    // The lanes the brick could sweep along x and along y. They start at 0, which fits only while
    // kField itself starts at 0.
    const IntRect row(0, d.Y, kField.Width, d.Height);
    const IntRect column(d.X, 0, d.Width, kField.Height);
    int left = kField.X, top = kField.Y;
    int right = kField.X + kField.Width, bottom = kField.Y + kField.Height;
    const auto shrink = [&](const IntRect& o) {
        const int oRight = o.X + o.Width, oBottom = o.Y + o.Height;
        if (Overlaps(o, row)) {
            // Only an obstacle wholly on one side of the brick narrows the lane; one already
            // overlapping it along this axis sets no limit. Since the whole lane is searched, a
            // fast drag cannot jump over a thin obstacle.
            if (left < oRight && oRight <= d.X) left = oRight;
            if (o.X < right && d.X + d.Width <= o.X) right = o.X;
        }
        if (Overlaps(o, column)) {
            if (top < oBottom && oBottom <= d.Y) top = oBottom;
            if (o.Y < bottom && d.Y + d.Height <= o.Y) bottom = o.Y;
        }
    };
    for (const auto& other : m_Bricks)
        if (other.get() != &brick) shrink(other->GetRect());
    for (const ka::CAreaObject* wall : m_Walls) shrink(GetAreaBounds(*wall));
    return {ClampAxis(d.X, d.X + d.Width, left, right, wanted.X),
            ClampAxis(d.Y, d.Y + d.Height, top, bottom, wanted.Y)};
}

bool CBlocksMinigame::OnPointerMove(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    if (m_Dragged) {
        IntVector wanted = at - m_LastPoint;
        if (m_Dragged->IsHorizontal())
            wanted.Y = 0;
        else
            wanted.X = 0;
        const IntVector move = Clamp(*m_Dragged, wanted);
        m_Dragged->MoveBy(move);
        // Stopped part of the way: the brick hit something.
        const bool cutShort = (move.X != wanted.X && move.X != 0 && wanted.X != 0) ||
                              (move.Y != wanted.Y && move.Y != 0 && wanted.Y != 0);
        // A brick already resting against an obstacle moves by 0 and stays silent: a wanted 12 cut
        // to 5 plays the sound, the next 12 cut to 0 does not.
        if (cutShort && !m_HitSound.IsPlaying()) m_HitSound.Play();
    }
    // Follows the pointer even when the brick was stopped, so the brick answers at once when the
    // drag turns round.
    m_LastPoint = at;
    const ka::CScene* scene = GetScene();
    if (!scene || !m_Magic1 || !m_Magic2) return false;
    m_Magic1->Check(*scene);
    m_Magic2->Check(*scene);
    // Once: later moves must not start the finish effect again.
    if (m_Magic1->IsPlaced() && m_Magic2->IsPlaced() && !m_Solved) {
        m_Solved = true;
        SolvePuzzle(*this, kTypeName);
    }
    return false;
}

} // namespace game
