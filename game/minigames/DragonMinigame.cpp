/*
 * Moves a pair of suns over two tracks of linked points, with the right sun led by the player and
 * the left one following in mirror image. Init collects the points from the scene, then their
 * links and the way home from XML, and puts both suns on their start points. A press changes a
 * sun's logical point at once and restarts a clock, and Update plays the matching curve to bring
 * the image after it. Two clocks per sun separate ordinary slides from the walk home, and a clock
 * at or past its duration means the sun is at rest. When both suns are sent to the target pair,
 * Update chains a second slide and then solves the puzzle.
 */
#include "game/minigames/DragonMinigame.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/time/TimeSystem.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/FrameTime.h"
#include "graphics/Renderer.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

constexpr std::uint16_t kHidden = 2;
constexpr int kAdditive = 3;

void Warn(const char* format, const char* a, const char* b = "")
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, a, b);
}

// The digit test keeps other images out of the tracks: "l13" passes, while "left_sun1" and "reset"
// do not. An empty name fails on its first character, and a one-letter name fails on its
// terminator.
bool IsPointName(const char* name) { return (name[0] == 'l' || name[0] == 'r') && name[1] >= '0' && name[1] <= '9'; }

// Each system gets a timer of its own, which the destructor of the minigame has to give back
// through DestroyTimer.
vx::misc::anim::CParticleSystem MakeSparks()
{
    return vx::misc::anim::CParticleSystem(vx::core::CTimeSystem::Instance().CreateTimer());
}

// Detaches first, because the system outlives this call and would otherwise keep a pointer to a
// destroyed timer.
void DestroyTimer(vx::misc::anim::CParticleSystem& sparks)
{
    vx::core::CTimer* timer = sparks.GetTimer();
    sparks.SetTimer(nullptr);
    if (timer) vx::core::CTimeSystem::Instance().DestroyTimer(timer);
}

} // namespace

// ---- A point ----

const char* CDragonPoint::GetName() const { return m_Image->GetName().CStr(); }

std::string CDragonPoint::DirectionTo(const std::string& neighbour) const
{
    for (const DragonLink& link : m_Links)
        if (link.id == neighbour) return link.name;
    return "-";
}

std::string CDragonPoint::MirroredNeighbour(const std::string& direction) const
{
    // Only the two sideways words are swapped, and everything else is looked up unchanged: "left"
    // searches for a "right" link, "up" for an "up" link.
    const std::string mirrored = direction == "left" ? "right" : direction == "right" ? "left" : direction;
    for (const DragonLink& link : m_Links)
        if (link.name == mirrored) return link.id;
    return "-";
}

// ---- The suns ----

CDragonMinigame::CDragonMinigame() : m_RightSparks(MakeSparks()), m_LeftSparks(MakeSparks()), m_SlideSound(kSlideSound)
{}

CDragonMinigame::~CDragonMinigame()
{
    DestroyTimer(m_RightSparks);
    DestroyTimer(m_LeftSparks);
}

// The sideways rows swap the two suns' values, since they move in opposite directions: for "left"
// the right sun has its sparks at +20 and the left sun at -20, each behind its own motion. The
// angles are in radians, with 1.57 a quarter turn. An unknown direction gives no offset and no
// rotation.
CDragonMinigame::SparksPlacement CDragonMinigame::SparksFor(const std::string& direction)
{
    if (direction == "up") return {{0.0f, 40.0f}, 3.14f, {0.0f, 40.0f}, 3.14f};
    if (direction == "left") return {{20.0f, 0.0f}, 1.57f, {-20.0f, 0.0f}, 4.71f};
    if (direction == "right") return {{-20.0f, 0.0f}, 4.71f, {20.0f, 0.0f}, 1.57f};
    if (direction == "down") return {{0.0f, -40.0f}, 0.0f, {0.0f, -40.0f}, 0.0f};
    return {{0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 0.0f};
}

// The order matters: the points must exist before ReadPoints can attach links and before FindPoint
// can find the starts, and SetReachable needs both the links and the right sun's point. The way
// home does not depend on the scene, so it is read before the scene is checked.
void CDragonMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kSlideSound);
    const bool sparks = CheckParticlesDeclared(kTypeName, kSparks);
    ReadWayBack();
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    m_Reset = scene->GetImage("reset");
    m_Left.image = scene->GetImage("left_sun1");
    m_Right.image = scene->GetImage("right_sun1");
    m_Left.final = scene->GetImage("left_sun2");
    m_Right.final = scene->GetImage("right_sun2");
    for (const auto& object : scene->GetObjects()) {
        // The type test must come before the static_cast below, which is valid only for image
        // objects.
        if (object->GetType() != ka::SceneObjectType::Image || !IsPointName(object->GetName().CStr())) continue;
        // The points are owned through unique_ptr, so the raw pointers in the suns and in
        // m_Reachable stay valid however the vectors are stored.
        auto point = std::make_unique<CDragonPoint>(static_cast<ka::CImageObject*>(object.get()));
        (point->GetName()[0] == 'l' ? m_LeftPoints : m_RightPoints).push_back(std::move(point));
    }
    ReadPoints();
    m_Left.start = m_Left.current = FindPoint(kLeftStart);
    m_Right.start = m_Right.current = FindPoint(kRightStart);
    if (!m_Left.start || !m_Right.start)
        Warn("dragon: no start point %s or %s: that sun stays where it is", kLeftStart, kRightStart);
    SetReachable();
    for (Sun* sun : {&m_Left, &m_Right}) {
        const FloatVector at = sun->image ? sun->image->GetPosition() : FloatVector();
        // Both curves get their two keys here because AimAt, StepSunBack and the final slide only
        // overwrite keys 0 and 1 and never add any.
        sun->slide.AddKey(0.0f, at, 1.0f);
        sun->slide.AddKey(kSlideDuration, at, 0.0f);
        sun->stepBack.AddKey(0.0f, at, 1.0f);
        sun->stepBack.AddKey(kStepBackDuration, at, 0.0f);
        // At rest until a press moves it.
        sun->slideTime = kSlideDuration;
        sun->stepBackTime = kStepBackDuration;
    }
    for (auto [system, sun] : {std::pair{&m_RightSparks, &m_Right}, std::pair{&m_LeftSparks, &m_Left}}) {
        // A system that is undeclared or fails to load is left unloaded, and the puzzle plays on
        // without its sparks.
        if (!sparks || !system->Load(kSparks)) continue;
        using vx::misc::anim::CParticleSystem;
        system->SetFlags(system->GetFlags() | CParticleSystem::kEmissionStopped);
        system->SetFlags(system->GetFlags() & ~CParticleSystem::kEmissionStopped);
        if (sun->image) system->MoveTo(sun->image->GetPosition());
        system->Reset();
    }
    m_Direction = "left";
}

void CDragonMinigame::ReadWayBack()
{
    vx::core::CSettingsGroup tree;
    if (!tree.LoadXml(kRoadsFile)) {
        Warn("dragon: %s is missing or malformed: reset leaves the suns where they are", kRoadsFile);
        return;
    }
    const vx::core::CSettingsGroupPtr road =
        tree.FindChildWithValue(vx::core::SettingsKey("road"), vx::core::SettingsKey("id"), "way_back", true);
    if (!road) {
        Warn("dragon: %s has no road way_back: reset leaves the suns where they are", kRoadsFile);
        return;
    }
    // One map serves both tracks, as the point names differ in their first letter. If a "now" is
    // listed twice, the later entry replaces the earlier one.
    for (const vx::core::CSettingsGroupPtr& step : road->GetChildren())
        m_WayBack[step->GetValue(vx::core::SettingsKey("now"))] = step->GetValue(vx::core::SettingsKey("back"));
}

void CDragonMinigame::ReadPoints()
{
    vx::core::CSettingsGroup tree;
    const vx::core::SettingsKey idKey("id");
    if (!tree.LoadXml(kPointsFile)) {
        Warn("dragon: %s is missing or malformed: the points have no roads", kPointsFile);
        return;
    }
    const vx::core::CSettingsGroupPtr roads =
        tree.FindChildWithValue(vx::core::SettingsKey("minigame"), idKey, kTypeName, true);
    if (!roads) {
        Warn("dragon: %s has no minigame %s: the points have no roads", kPointsFile, kTypeName);
        return;
    }
    for (const auto* track : {&m_LeftPoints, &m_RightPoints})
        for (const auto& point : *track) {
            const vx::core::CSettingsGroupPtr node =
                roads->FindChildWithValue(vx::core::SettingsKey("point"), idKey, point->GetName());
            // A point without an entry keeps an empty link list, so a sun standing on it has no
            // road to leave by.
            if (!node) continue;
            for (const vx::core::CSettingsGroupPtr& link : node->GetChildren())
                point->GetLinks().push_back({link->GetValue(vx::core::SettingsKey("name")), link->GetValue(idKey)});
        }
}

// The first letter picks the track, so a name starting with anything else, the empty name
// included, gives null without a search.
CDragonPoint* CDragonMinigame::FindPoint(const std::string& name) const
{
    const std::vector<std::unique_ptr<CDragonPoint>>* track = name.starts_with('l')   ? &m_LeftPoints
                                                              : name.starts_with('r') ? &m_RightPoints
                                                                                      : nullptr;
    if (!track) return nullptr;
    for (const auto& point : *track)
        if (name == point->GetName()) return point.get();
    return nullptr;
}

// Must run after each change of the right sun's point, or the glow would show the roads of the old
// one. Links to names that match no point are dropped.
void CDragonMinigame::SetReachable()
{
    m_Reachable.clear();
    if (!m_Right.current) return;
    for (const DragonLink& link : m_Right.current->GetLinks())
        if (CDragonPoint* point = FindPoint(link.id)) m_Reachable.push_back(point);
}

void CDragonMinigame::AimAt(Sun& sun, const CDragonPoint& to)
{
    // Starts from where the image is now and not from the sun's logical point, so a press in the
    // middle of a slide bends the motion without a jump.
    const FloatVector from = sun.image ? sun.image->GetPosition() : FloatVector();
    const FloatVector target = to.GetImage()->GetPosition();
    sun.slide.SetKey(0, 0.0f, from);
    sun.slide.SetKey(1, kSlideDuration, target);
    sun.stepBack.SetKey(0, 0.0f, from);
    sun.stepBack.SetKey(1, kStepBackDuration, target);
}

ka::CSceneObject* CDragonMinigame::GetForegroundObject() { return m_Right.image; }

// Handles "reset" first, then looks for a pressed point that the right sun's point links to. The
// press counts as handled even when nothing was hit.
bool CDragonMinigame::OnPointerDown(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    if (m_Reset && m_Reset->HitTest(at)) {
        m_SteppingBack = true;
        // Clearing the step count and the stuck mark gives a sun that gave up on an earlier walk a
        // fresh try.
        for (Sun* sun : {&m_Left, &m_Right}) {
            sun->stepBackTime = 0.0f;
            sun->stepsBack = 0;
            sun->stuck = false;
        }
        StepBack();
        return true;
    }
    for (const auto& target : m_RightPoints) {
        if (target->GetImage()->HasFlag(kHidden) || !target->GetImage()->HitTest(at) || !m_Right.current) continue;
        const std::string direction = m_Right.current->DirectionTo(target->GetName());
        // Goes on to the next point instead of stopping, so a linked point lying under an unlinked
        // one can still take the press.
        if (direction == "-") continue;
        m_Direction = direction;
        const SparksPlacement sparks = SparksFor(direction);
        AimAt(m_Right, *target);
        m_Right.slideTime = 0.0f;
        // The logical point changes before the image has moved, so the next press is judged from
        // the new point even while the slide is running.
        m_Right.current = target.get();
        SetReachable();
        m_RightSparks.SetRotation(sparks.rightAngle);
        m_RightSparksVisible = true;
        m_SlideSound.Play();
        // The left sun looks from its own point, which need not mirror the right sun's. Without
        // such a road it stays put while the right sun still moves, and that is how the two come
        // out of step.
        const std::string mirrored = m_Left.current ? m_Left.current->MirroredNeighbour(direction) : "-";
        if (CDragonPoint* left = mirrored == "-" ? nullptr : FindPoint(mirrored)) {
            AimAt(m_Left, *left);
            m_Left.slideTime = 0.0f;
            m_Left.current = left;
            m_LeftSparks.SetRotation(sparks.leftAngle);
            m_LeftSparksVisible = true;
            m_SlideSound.Play();
        }
        // Decided at the press, while the suns are still on their way. The pending flag makes
        // Update wait for these slides before it starts the one to the final places.
        if (m_Left.current && m_Right.current && std::strcmp(m_Left.current->GetName(), kTargetLeft) == 0 &&
            std::strcmp(m_Right.current->GetName(), kTargetRight) == 0) {
            m_FinalSlide = true;
            m_FinalSlidePending = true;
        }
        break;
    }
    return true;
}

// Looks up the next point in m_WayBack and restarts the step clock. Like a press, it changes the
// logical point at the start of the move.
bool CDragonMinigame::StepSunBack(Sun& sun, std::size_t trackSize)
{
    if (sun.stuck || !sun.current || sun.current == sun.start) return false;
    // A way home that never arrives (a missing step or a cycle) ends here.
    const auto back = m_WayBack.find(sun.current->GetName());
    CDragonPoint* to = back == m_WayBack.end() ? nullptr : FindPoint(back->second);
    // A track of N points needs at most N - 1 steps to reach home without a repeat, so a sun still
    // away after N steps is going round in a cycle.
    if (!to || sun.stepsBack >= trackSize) {
        Warn(to ? "dragon: the way back from %s does not reach %s: the sun stops there"
                : "dragon: no way back from %s towards %s: the sun stops there",
             sun.current->GetName(), sun.start ? sun.start->GetName() : "its start");
        // Makes the later rounds of this walk return early, so the warning is written once per
        // walk.
        sun.stuck = true;
        return false;
    }
    sun.stepBack.SetKey(0, 0.0f, sun.image ? sun.image->GetPosition() : FloatVector());
    sun.stepBack.SetKey(1, kStepBackDuration, to->GetImage()->GetPosition());
    sun.stepBackTime = 0.0f;
    sun.current = to;
    ++sun.stepsBack;
    return true;
}

// Starts one round of the walk, at most one road for each sun. The walk is over when neither sun
// can step.
void CDragonMinigame::StepBack()
{
    const bool left = StepSunBack(m_Left, m_LeftPoints.size());
    const bool right = StepSunBack(m_Right, m_RightPoints.size());
    // A sun that does not step this round stays where it stands.
    if (!left) m_Left.stepBackTime = kStepBackDuration;
    // A clock parked at the full duration is passed by the next frame's time, so a resting sun
    // does not hold up the other one.
    if (!right) m_Right.stepBackTime = kStepBackDuration;
    if (!left && !right) m_SteppingBack = false;
    SetReachable();
}

void CDragonMinigame::PlaceAt(const Sun& sun, const TSplineFunc<FloatVector>& curve, float time)
{
    if (!sun.image) return;
    const FloatVector at = curve.Evaluate(time);
    sun.image->SetPosition(at.X, at.Y);
    sun.image->Update();
}

// Images are placed before the sparks are moved, so the sparks follow this frame's position and
// not the last one.
void CDragonMinigame::Update()
{
    const std::int32_t ms = GetFrameDeltaMs();
    const float dt = static_cast<float>(ms) / 1000.0f;
    m_Left.slideTime += dt;
    m_Right.slideTime += dt;
    if (m_SteppingBack) {
        for (Sun* sun : {&m_Left, &m_Right}) {
            sun->stepBackTime += dt;
            if (sun->stepBackTime < kStepBackDuration) PlaceAt(*sun, sun->stepBack, sun->stepBackTime);
        }
        // Both clocks must run out before the next round, which keeps the suns walking in step.
        if (m_Left.stepBackTime > kStepBackDuration && m_Right.stepBackTime > kStepBackDuration) StepBack();
    }
    const SparksPlacement placement = SparksFor(m_Direction);
    // The tuples copy what they are given, so the visibility flags go in as pointers to let the
    // loop write to the members.
    for (auto [sun, sparks, visible, offset] :
         {std::tuple{&m_Right, &m_RightSparks, &m_RightSparksVisible, placement.rightOffset},
          std::tuple{&m_Left, &m_LeftSparks, &m_LeftSparksVisible, placement.leftOffset}}) {
        if (sun->slideTime < kSlideDuration)
            PlaceAt(*sun, sun->slide, sun->slideTime);
        else
            *visible = false;
        if (sun->image) sparks->MoveTo(sun->image->GetPosition() + offset);
        sparks->Update();
    }
    // Taken before the clocks are restarted below, so solving has to wait for a later frame, when
    // the second slide is over too.
    const bool slidesOver = m_Left.slideTime > kSlideDuration && m_Right.slideTime > kSlideDuration;
    // First of two stages: it aims the suns at their final places and restarts both clocks. The
    // sparks were switched off in the loop above when the slides ended, so this last slide runs
    // without them.
    if (slidesOver && m_FinalSlide && m_FinalSlidePending) {
        m_FinalSlidePending = false;
        for (Sun* sun : {&m_Left, &m_Right}) {
            if (!sun->image || !sun->final) continue;
            sun->slide.SetKey(0, 0.0f, sun->image->GetPosition());
            sun->slide.SetKey(1, kSlideDuration, sun->final->GetPosition());
        }
        m_SlideSound.Play();
        m_Left.slideTime = 0.0f;
        m_Right.slideTime = 0.0f;
    } else if (slidesOver && m_FinalSlide) {
        // Cleared before the call, so later frames do not solve the puzzle again.
        m_FinalSlide = false;
        SolvePuzzle(*this, kTypeName);
    }
    // The phase runs at half speed and fabs folds the sine, so the glow peaks once a second. After
    // 250 ms the phase is 125 and the pulse 90; after 500 ms it is 250 and the pulse 128.
    m_PulsePhase += static_cast<float>(ms) / 2.0f;
    m_Pulse = static_cast<int>(std::fabs(std::sin(m_PulsePhase / 1000.0f * 6.28318f)) * 128.0f);
}

void CDragonMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (CDragonPoint* point : m_Reachable) {
        renderer.PushBlendMode();
        renderer.PushColor();
        // The cap matters at the peak, where 128 + 128 would give 256, one more than a full alpha.
        renderer.SetColor(vx::misc::Color(std::min(255, kGlowBase + m_Pulse), 255, 255, 255));
        renderer.SetBlendMode(kAdditive);
        point->GetImage()->Render(renderer);
        renderer.PopColor();
        renderer.PopBlendMode();
    }
    if (m_RightSparksVisible) m_RightSparks.Render(renderer);
    if (m_LeftSparksVisible) m_LeftSparks.Render(renderer);
}

void CDragonMinigame::Solve() { OnSolved(false); }

} // namespace game
