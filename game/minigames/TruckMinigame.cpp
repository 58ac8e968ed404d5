/*
 * Lets the player move balls along a network of tracks until each dot holds a ball of its own key.
 * Init sorts the scene's objects into balls, spots and point areas, then reads the tracks from
 * XML. Selecting a ball runs the route search over those tracks with the points under balls
 * closed, and clicking a reachable target turns the shortest route into a timed curve that Update
 * follows. Clicks are refused during a move or a reset fade, so the targets, the search results
 * and the chosen route belong to one selection at a time.
 */
#include "game/minigames/TruckMinigame.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

// A flag bit on image objects: a hidden item is neither drawn nor clickable here, and the reset
// light is shown and hidden through it.
constexpr std::uint16_t kHidden = 2;
constexpr int kAdditive = 3;
// Alphas to which Draw adds the pulse of 0 to 128, so the plain base asks for 128 to 256 and the
// yellow one for 20 to 148. The hover glow is steady and takes no pulse.
constexpr int kGlowBase = 128, kYellowGlowBase = 20, kHoverGlow = 100;

// Drops the fractions towards zero, because HitTest takes whole coordinates: (10.9, 4.2) is tested
// as (10, 4).
IntVector Truncated(const FloatVector& at) { return IntVector(static_cast<int>(at.X), static_cast<int>(at.Y)); }

// Each call is followed by ReadPaths returning false, which makes Init drop all tracks; the shared
// tail of the message states that result.
void Warn(const char* what)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                     "truck: %s %s: no tracks, only the skip solves it", CTruckMinigame::kFile, what);
}

// Draws in white at the alpha, added onto what is there.
template <class Draw>
void Glow(vx::graphics::CRenderer& renderer, int alpha, const Draw& draw)
{
    // Blend mode and colour are both saved first and restored in reverse order, so whatever is
    // drawn after the glow keeps its own settings.
    renderer.PushBlendMode();
    renderer.PushColor();
    renderer.SetColor(vx::misc::Color(CTruckMinigame::GlowAlpha(alpha), 255, 255, 255));
    renderer.SetBlendMode(kAdditive);
    draw();
    renderer.PopColor();
    renderer.PopBlendMode();
}

} // namespace

// ---- Items ----

TruckItem::TruckItem(ka::CImageObject* object) : m_Object(object)
{
    // The key decides which spots suit which ball. The hint names the point area the item belongs
    // to, and this name is what ties scene objects to the points in the track file.
    m_Key = CTruckMinigame::ParseKey(object->GetName().CStr());
    m_PointId = object->GetHint();
}

FloatVector TruckItem::GetPosition() const { return m_Object->GetPosition(); }

bool TruckItem::Contains(const IntVector& point) const
{
    return !m_Object->HasFlag(kHidden) && m_Object->HitTest(point);
}

// Centres the image on the object's position. The half size is an integer division, so a texture 5
// wide shifts by 2, not 2.5, and a ball at a whole position stays on whole pixels.
void TruckItem::Draw(vx::graphics::CRenderer& renderer) const
{
    vx::graphics::CTexture* texture = m_Object->GetImage();
    if (m_Object->HasFlag(kHidden) || !texture) return;
    const FloatVector at = GetPosition();
    renderer.DrawFrameAt(texture, at.X - static_cast<float>(static_cast<int>(texture->GetWidth()) / 2),
                         at.Y - static_cast<float>(static_cast<int>(texture->GetHeight()) / 2), 0, vx::misc::Color());
}

// ---- The board ----

CTruckMinigame::CTruckMinigame()
    : m_MoveSound(kMoveSound),
      m_PathOpenSound(kPathOpenSound),
      m_PathClosedSound(kPathClosedSound),
      m_FinishSound(kFinishSound)
{}

CTruckMinigame::~CTruckMinigame() = default;

// Takes what follows the first underscore, less its last character, so that numbered siblings
// share a key: "ball_red1" and "dot_red2" both give "red". A name without an underscore, or with
// nothing after it, gives an empty key. Just one character is dropped, so "ball_red12" would give
// "red1".
std::string CTruckMinigame::ParseKey(const char* name)
{
    const char* underscore = std::strchr(name, '_');
    if (!underscore) return {};
    std::string key(underscore + 1);
    if (!key.empty()) key.pop_back();
    return key;
}

void CTruckMinigame::Init()
{
    // Holds for the whole of Init, up to its return.
    const vx::sound::CSoundPlayerSuppressor silent;
    for (const char* sound : {kMoveSound, kPathOpenSound, kPathClosedSound, kFinishSound})
        CheckSoundDeclared(kTypeName, sound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    m_ResetButton = scene->GetImage("button_reset");
    m_ResetLight = scene->GetImage("light_reset");
    // Null when the scene has no such image; DrawCentred skips a null texture, so a missing light
    // or shadow is simply not drawn.
    const auto texture = [scene](const char* name) {
        ka::CImageObject* image = scene->GetImage(name);
        return image ? image->GetImage() : nullptr;
    };
    m_ShadowTexture = texture("shadow");
    m_WhiteLightTexture = texture("white_light");
    m_RedLightTexture = texture("red_light");
    for (const auto& object : scene->GetObjects()) {
        const char* name = object->GetName().CStr();
        const bool image = object->GetType() == ka::SceneObjectType::Image;
        auto* asImage = image ? static_cast<ka::CImageObject*>(object.get()) : nullptr;
        // The test for a leading 'b' keeps out the highlight images, whose names are a ball's name
        // with an 'l' in front: "lball_red1" belongs to "ball_red1" and supplies its selected
        // look. The tests run in order, so an image is filed in one list at most.
        if (image && name[0] == 'b' && std::strstr(name, "ball")) {
            auto ball = std::make_unique<TruckBall>(asImage);
            // Position and point are remembered together, since a reset must restore both: the
            // search starts from the point, not from where the image stands.
            ball->m_StartPosition = ball->GetPosition();
            ball->m_HomePointId = ball->m_PointId;
            ka::CImageObject* look = nullptr;
            if (scene->FindImage((std::string("l") + name).c_str(), look) && look) ball->m_Highlight = look->GetImage();
            m_Balls.push_back(std::move(ball));
        } else if (image && std::strstr(name, "dot")) {
            m_Dots.push_back(std::make_unique<TruckItem>(asImage));
        } else if (image && std::strstr(name, "start")) {
            m_Starts.push_back(std::make_unique<TruckItem>(asImage));
        } else if (object->GetType() == ka::SceneObjectType::Area && std::strstr(name, "point")) {
            m_PointAreas.push_back(static_cast<ka::CAreaObject*>(object.get()));
        }
    }
    // A failure can come after some paths were already stored, so the partial network is dropped
    // as a whole.
    if (!ReadPaths()) m_Paths.clear();
}

// Loads the tracks and checks them against the scene, so it must run after the balls, spots and
// point areas have been collected. The first problem ends the reading with one log line.
bool CTruckMinigame::ReadPaths()
{
    vx::core::CSettingsGroup tree;
    if (!tree.LoadXml(kFile)) {
        Warn("is missing or malformed");
        return false;
    }
    const vx::core::SettingsKey idKey("id");
    const vx::core::CSettingsGroupPtr root = tree.FindChild(vx::core::SettingsKey("minigame"));
    if (!root || root->GetValue(idKey) != kTypeName) {
        Warn("has no element minigame of id truck");
        return false;
    }
    for (const vx::core::CSettingsGroupPtr& node : root->GetChildren()) {
        auto path = std::make_unique<TruckPath>();
        // Ids must count up from 0 in document order: the third path is accepted only with id 2.
        // The -1 can never match a count.
        int id = -1;
        // Points are filed under the path's number.
        if (!node->ReadInt(idKey, id) || id != static_cast<int>(m_Paths.size())) {
            Warn("numbers a path out of document order");
            return false;
        }
        path->m_Id = id;
        path->m_Direction = node->GetValue(vx::core::SettingsKey("direction"));
        path->m_Reverse = node->GetValue(vx::core::SettingsKey("reverse"));
        for (const vx::core::CSettingsGroupPtr& point : node->GetChildren())
            path->m_Points.push_back(point->GetValue(idKey));
        if (path->m_Points.size() < 2) {
            Warn("has a path of fewer than two points");
            return false;
        }
        m_Paths.push_back(std::move(path));
    }
    // Every spot and ball must stand on a known point area, or the search would start from, or aim
    // at, a name that has no position.
    const auto known = [this](const TruckItem& item) { return FindPoint(item.m_PointId) != nullptr; };
    for (const auto* items : {&m_Dots, &m_Starts})
        for (const auto& item : *items)
            if (!known(*item)) {
                Warn("does not fit a spot whose hint names no point area");
                return false;
            }
    for (const auto& ball : m_Balls)
        if (!known(*ball)) {
            Warn("does not fit a ball whose hint names no point area");
            return false;
        }
    return true;
}

ka::CAreaObject* CTruckMinigame::FindPoint(const std::string& name) const
{
    for (ka::CAreaObject* area : m_PointAreas)
        if (name == area->GetName().CStr()) return area;
    return nullptr;
}

TruckBall* CTruckMinigame::FindBall(const char* name) const
{
    for (const auto& ball : m_Balls)
        if (std::strcmp(ball->m_Object->GetName().CStr(), name) == 0) return ball.get();
    return nullptr;
}

TruckItem* CTruckMinigame::FindSpot(const char* name) const
{
    for (const auto* items : {&m_Dots, &m_Starts})
        for (const auto& item : *items)
            if (std::strcmp(item->m_Object->GetName().CStr(), name) == 0) return item.get();
    return nullptr;
}

// A point is taken when any ball's image covers the area's position, the selected ball included,
// so a route cannot lead back over its own start. A name without an area counts as taken, which
// keeps points without a position out of every route found.
bool CTruckMinigame::IsPointFree(const std::string& point) const
{
    const ka::CAreaObject* area = FindPoint(point);
    if (!area) return false;
    const IntVector at = Truncated(area->GetPosition());
    for (const auto& ball : m_Balls)
        if (ball->m_Object->HitTest(at)) return false;
    return true;
}

// Gives each name a small number on first sight and the same one afterwards, so the search can
// index plain arrays instead of comparing strings.
int TruckRouteSearch::PointId(const std::string& name)
{
    const auto [it, added] = m_Ids.emplace(name, static_cast<int>(m_Names.size()));
    if (added) m_Names.push_back(name);
    return it->second;
}

// Forgets the results but keeps the names, so Reaches still finds a point's number and answers
// false for it.
void TruckRouteSearch::Clear()
{
    m_Chains.clear();
    m_Found.clear();
    m_Blocked.clear();
    m_Reached.assign(m_Names.size(), 0);
}

// Prepares the tables and explores every chain of paths from the starting point. An empty test
// leaves all points free; otherwise each point is tested once, up front, so the answers cannot
// differ between chains.
void TruckRouteSearch::Run(const std::string& from, const std::vector<std::string>& ends, const FreeTest& isFree)
{
    m_Explored = 0;
    m_Stopped = false;
    m_Ids.clear();
    m_Names.clear();
    m_PathPoints.clear();
    for (const auto& path : m_Paths) {
        std::vector<int>& ids = m_PathPoints.emplace_back();
        for (const std::string& point : path->m_Points) ids.push_back(PointId(point));
    }
    // The start and the ends are numbered before the count is taken, because they may lie on no
    // path and the arrays below must still have room for them.
    const int start = PointId(from);
    std::vector<int> endIds;
    for (const std::string& end : ends) endIds.push_back(PointId(end));
    const std::size_t n = m_Names.size();
    // Each point's ways on, in the order of the paths, forward before back,
    // so a chain meets the paths as a walk over the whole file would.
    m_Next.assign(n, {});
    for (std::size_t p = 0; p < m_PathPoints.size(); ++p) {
        // A path of one point leads nowhere.
        if (m_PathPoints[p].size() < 2) continue;
        // A path can be entered only at its two ends, so tracks that cross at a middle point do
        // not connect there.
        m_Next[static_cast<std::size_t>(m_PathPoints[p].front())].push_back({static_cast<int>(p), false});
        m_Next[static_cast<std::size_t>(m_PathPoints[p].back())].push_back({static_cast<int>(p), true});
    }
    m_Wanted.assign(n, 0);
    // A count, not a flag: two targets on one point make every chain that arrives there count
    // twice.
    for (const int end : endIds) ++m_Wanted[static_cast<std::size_t>(end)];
    m_Free.assign(n, 1);
    if (isFree)
        for (std::size_t i = 0; i < n; ++i) m_Free[i] = isFree(m_Names[i]) ? 1 : 0;
    m_OnChain.assign(n, 0);
    m_BlockedSeen.assign(n, 0);
    Clear();
    // The root chain has no parent and no real step; its length of 1 is the starting point itself,
    // since lengths count points.
    m_Chains.push_back({-1, {0, false}, 1, start});
    m_OnChain[static_cast<std::size_t>(start)] = 1;
    Explore(0, -1);
}

// Extends one chain depth first by each path that leaves its last point. blockedAt is the first
// taken point on the chain, or -1 while it is clear. Blocked chains are still followed, because
// only by arriving at a target do they show which point stands in the way; each such point is
// reported once.
void TruckRouteSearch::Explore(int chain, int blockedAt)
{
    if (m_Stopped) return;
    if (++m_Explored > kMaxChains) {
        m_Stopped = true;
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "truck: the route search stopped after %d chains", kMaxChains);
        return;
    }
    // Chains are addressed by index and their values copied out, because the recursion appends to
    // the vector and may move its elements.
    const auto last = static_cast<std::size_t>(m_Chains[static_cast<std::size_t>(chain)].last);
    for (int k = 0; k < m_Wanted[last]; ++k) {
        if (blockedAt < 0) {
            m_Found.push_back(chain);
            m_Reached[last] = 1;
        } else if (!m_BlockedSeen[static_cast<std::size_t>(blockedAt)]) {
            m_BlockedSeen[static_cast<std::size_t>(blockedAt)] = 1;
            m_Blocked.push_back(m_Names[static_cast<std::size_t>(blockedAt)]);
        }
    }
    // The chain has come back to a point it already holds. Stopping here breaks loops, but only
    // after the arrival was counted above.
    if (m_OnChain[last] > 1) return;
    const int length = m_Chains[static_cast<std::size_t>(chain)].length;
    for (const Step step : m_Next[last]) {
        const std::vector<int>& points = m_PathPoints[static_cast<std::size_t>(step.path)];
        const std::size_t count = points.size() - 1;
        int blocked = blockedAt;
        // Starts at 1 because the chain already ends on the path's first point. For a path A, B, C
        // the forward walk adds B, C; the backward one reads indexes 1 and 0 and adds B, A.
        for (std::size_t i = 1; i <= count; ++i) {
            const int p = points[step.backward ? count - i : i];
            ++m_OnChain[static_cast<std::size_t>(p)];
            if (blocked < 0 && !m_Free[static_cast<std::size_t>(p)]) blocked = p;
        }
        const int end = step.backward ? points.front() : points.back();
        m_Chains.push_back({chain, step, length + static_cast<int>(count), end});
        Explore(static_cast<int>(m_Chains.size()) - 1, blocked);
        // Takes back this step's marks, so the next path is tried with only the points of the
        // current chain counted.
        for (std::size_t i = 1; i <= count; ++i)
            --m_OnChain[static_cast<std::size_t>(points[step.backward ? count - i : i])];
        if (m_Stopped) return;
    }
}

// Climbs from the found chain to the root, then replays the steps in reverse. With paths A-B-C and
// C-D, a route from A to D becomes A, B, C, D: the joint C appears once, and the length is 1 + 2 +
// 1 = 4.
TruckPath TruckRouteSearch::GetRoute(std::size_t index) const
{
    std::vector<const Chain*> steps;
    for (int c = m_Found[index]; c >= 0; c = m_Chains[static_cast<std::size_t>(c)].parent)
        steps.push_back(&m_Chains[static_cast<std::size_t>(c)]);
    TruckPath route;
    route.m_Points.push_back(m_Names[static_cast<std::size_t>(steps.back()->last)]);
    for (auto it = steps.rbegin() + 1; it != steps.rend(); ++it) {
        const std::vector<int>& points = m_PathPoints[static_cast<std::size_t>((*it)->step.path)];
        const std::size_t count = points.size() - 1;
        for (std::size_t i = 1; i <= count; ++i)
            route.m_Points.push_back(m_Names[static_cast<std::size_t>(points[(*it)->step.backward ? count - i : i])]);
    }
    return route;
}

std::size_t TruckRouteSearch::GetRouteLength(std::size_t index) const
{
    return static_cast<std::size_t>(m_Chains[static_cast<std::size_t>(m_Found[index])].length);
}

const std::string& TruckRouteSearch::GetRouteEnd(std::size_t index) const
{
    return m_Names[static_cast<std::size_t>(m_Chains[static_cast<std::size_t>(m_Found[index])].last)];
}

bool TruckRouteSearch::Reaches(const std::string& point) const
{
    const auto it = m_Ids.find(point);
    return it != m_Ids.end() && static_cast<std::size_t>(it->second) < m_Reached.size() &&
           m_Reached[static_cast<std::size_t>(it->second)];
}

// Starts with every spot of the ball's key except one it already covers, then keeps those the
// search reached by a clear chain. The sound tells the player whether any is left.
void CTruckMinigame::ComputeTargets()
{
    m_Targets.clear();
    if (!m_Selected) return;
    const IntVector ballAt = Truncated(m_Selected->GetPosition());
    for (const auto* items : {&m_Dots, &m_Starts})
        for (const auto& item : *items)
            if (item->m_Key == m_Selected->m_Key && !item->m_Object->HitTest(ballAt)) m_Targets.push_back(item.get());
    m_ChosenRoute = nullptr;
    m_BlockedDots.clear();
    std::vector<std::string> ends;
    for (const TruckItem* target : m_Targets) ends.push_back(target->m_PointId);
    m_Search.Run(m_Selected->m_PointId, ends, [this](const std::string& point) { return IsPointFree(point); });
    m_Explored = m_Search.GetExploredChains();
    // Only dots can be lit as obstacles: a blocked point that carries no dot adds nothing.
    for (const std::string& blocked : m_Search.GetBlockedPoints())
        for (const auto& dot : m_Dots)
            if (dot->m_PointId == blocked) {
                m_BlockedDots.push_back(dot.get());
                break;
            }
    std::erase_if(m_Targets, [this](const TruckItem* target) { return !m_Search.Reaches(target->m_PointId); });
    if (m_Targets.empty())
        m_PathClosedSound.Play();
    else
        m_PathOpenSound.Play();
}

std::vector<TruckPath> CTruckMinigame::GetRoutes() const
{
    std::vector<TruckPath> routes;
    for (std::size_t i = 0; i < m_Search.GetRouteCount(); ++i) routes.push_back(m_Search.GetRoute(i));
    return routes;
}

// Picks the route with the fewest points that ends at the target; the strict comparison keeps the
// first one found on a tie. The result points into m_ChosenPath, which the next call overwrites.
const TruckPath* CTruckMinigame::ChooseRoute(const TruckItem& target)
{
    std::size_t best = m_Search.GetRouteCount();
    for (std::size_t i = 0; i < m_Search.GetRouteCount(); ++i)
        if (m_Search.GetRouteEnd(i) == target.m_PointId &&
            (best == m_Search.GetRouteCount() || m_Search.GetRouteLength(i) < m_Search.GetRouteLength(best)))
            best = i;
    if (best == m_Search.GetRouteCount()) return nullptr;
    m_ChosenPath = m_Search.GetRoute(best);
    return &m_ChosenPath;
}

// Needs a selected ball and a chosen route. Each leg takes the same time whatever its distance, so
// 4 points give keys at 0, 1, 2 and 3 legs and a move of 3 legs.
void CTruckMinigame::StartBallMove()
{
    m_Path.Clear();
    const std::size_t n = m_ChosenRoute->m_Points.size();
    m_MoveDuration = kLegSeconds * static_cast<float>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const ka::CAreaObject* area = FindPoint(m_ChosenRoute->m_Points[i]);
        m_Path.AddKey(kLegSeconds * static_cast<float>(i), area ? area->GetPosition() : FloatVector());
    }
    m_MoveTime = 0.0f;
    m_IsMoving = true;
    // Already set to the destination while the ball is on its way; no search can start from it
    // before the move ends, since clicks are refused until then.
    m_Selected->m_PointId = m_ChosenRoute->m_Points.back();
}

void CTruckMinigame::ClearSelection()
{
    m_Selected = nullptr;
    m_ChosenRoute = nullptr;
    m_Targets.clear();
    m_BlockedDots.clear();
    m_Search.Clear();
}

bool CTruckMinigame::OnPointerMove(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    // Found afresh on each move; where balls overlap, the last in the list wins, which is also the
    // one drawn on top.
    m_Hovered = nullptr;
    for (const auto& ball : m_Balls)
        if (ball->Contains(at)) m_Hovered = ball.get();
    if (m_ResetButton && m_ResetLight) {
        if (m_ResetButton->HitTest(at))
            m_ResetLight->ClearFlags(kHidden);
        else
            m_ResetLight->AddFlags(kHidden);
    }
    return false;
}

// The order of the tests matters: the reset button comes before the board, a second click on the
// selected ball drops it before it could be selected again, and balls come before targets.
bool CTruckMinigame::OnPointerDown(const IntVector& point)
{
    if (m_IsMoving || m_Resetting) return false;
    const IntVector at = ToScenePoint(*this, point);
    if (m_ResetButton && m_ResetButton->HitTest(at)) {
        m_Resetting = m_ResetFadingOut = true;
        m_ResetTime = 0.0f;
        // The reset sends balls to other points, so routes found for the current layout must not
        // survive it.
        ClearSelection();
        m_Hovered = nullptr;
        return true;
    }
    if (m_Selected && m_Selected->Contains(at)) {
        ClearSelection();
        return true;
    }
    for (const auto& ball : m_Balls) {
        // A ball on a point the network lacks stays where it is.
        if (!ball->Contains(at) || !FindPoint(ball->m_PointId)) continue;
        m_Selected = ball.get();
        m_BlockedDots.clear();
        ComputeTargets();
        return true;
    }
    for (TruckItem* target : m_Targets) {
        if (!target->Contains(at)) continue;
        m_ChosenRoute = ChooseRoute(*target);
        if (!m_ChosenRoute) break;
        StartBallMove();
        m_MoveSound.SetLoop(true, 0.0f);
        m_MoveSound.Play();
        m_MoveSound.FadeVolumeSeconds(0.05f, 100.0f);
        break;
    }
    return false;
}

// Each dot must lie under a ball of its key; the start spots play no part. A board without dots
// counts as solved.
bool CTruckMinigame::CheckSolved() const
{
    for (const auto& dot : m_Dots) {
        const TruckBall* on = nullptr;
        for (const auto& ball : m_Balls)
            if (dot->m_Object->HitTest(Truncated(ball->GetPosition()))) on = ball.get();
        if (!on || on->m_Key != dot->m_Key) return false;
    }
    return true;
}

// Time is counted in half milliseconds, so the sine takes 2 seconds and its absolute value peaks
// once a second. At 250, half a second in, the sine is about 1 and the pulse about 128; at 500 it
// is back near 0.
void CTruckMinigame::SetPulseTime(float halfMs)
{
    m_PulseTime = halfMs;
    m_Pulse = static_cast<int>(std::fabs(std::sin(m_PulseTime / 1000.0f * 6.28318f)) * 128.0f);
}

void CTruckMinigame::Update()
{
    const float dt = FrameSeconds();
    if (m_IsMoving) {
        m_MoveSound.Update();
        // Tested before the time advances, so the frame that passes the end still draws the ball
        // at the last key, and the next one finishes the move. The solved check therefore sees the
        // ball exactly on its destination.
        if (m_MoveTime > m_MoveDuration) {
            m_Selected = m_Hovered = nullptr;
            m_ChosenRoute = nullptr;
            m_Targets.clear();
            m_BlockedDots.clear();
            m_IsMoving = false;
            m_MoveSound.FadeVolumeSeconds(0.05f, 0.0f);
            m_MoveSound.Stop();
            m_FinishSound.Play();
            if (CheckSolved()) {
                SolvePuzzle(*this, kTypeName);
                return;
            }
        } else {
            m_MoveTime += dt;
            const FloatVector at = m_Path.EvaluateLinear(m_MoveTime);
            m_Selected->m_Object->SetPosition(at.X, at.Y);
        }
    }
    if (m_Resetting) {
        if (m_ResetTime > kResetFadeSeconds) {
            // The first half ends with the balls at alpha 0, so they jump home unseen; the timer
            // then restarts for the fade back in.
            if (m_ResetFadingOut) {
                m_ResetFadingOut = false;
                m_ResetTime = 0.0f;
                for (const auto& ball : m_Balls) {
                    ball->m_Object->SetPosition(ball->m_StartPosition.X, ball->m_StartPosition.Y);
                    ball->m_PointId = ball->m_HomePointId;
                }
            } else {
                m_Resetting = false;
            }
        } else {
            m_ResetTime += dt;
            // The last frame of a half may pass its end.
            const float t = std::min(m_ResetTime / kResetFadeSeconds, 1.0f);
            for (const auto& ball : m_Balls) ball->m_Object->SetAlpha(m_ResetFadingOut ? 1.0f - t : t);
        }
    }
    SetPulseTime(m_PulseTime + dt * 1000.0f / 2.0f);
}

// Unlike an item's own drawing, this halves the size in floating point, so a texture 5 wide shifts
// by 2.5.
void CTruckMinigame::DrawCentred(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* texture,
                                 const FloatVector& at) const
{
    if (!texture) return;
    renderer.DrawFrameAt(texture, at.X - static_cast<float>(texture->GetWidth()) / 2.0f,
                         at.Y - static_cast<float>(texture->GetHeight()) / 2.0f, 0, vx::misc::Color());
}

// Layers from back to front: lights, glowing targets, balls with their shadows, the selected ball,
// then the hover glow.
void CTruckMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    const auto lit = [&](vx::graphics::CTexture* texture, const FloatVector& at) {
        renderer.PushColor();
        renderer.SetColor(vx::misc::Color(255, 255, 255, 255));
        DrawCentred(renderer, texture, at);
        renderer.PopColor();
        Glow(renderer, m_Pulse + kGlowBase, [&] { DrawCentred(renderer, texture, at); });
    };
    // Red lights appear only when no target is reachable; with even one open route the obstacles
    // stay unmarked.
    if (m_Targets.empty())
        for (const TruckItem* dot : m_BlockedDots) lit(m_RedLightTexture, dot->GetPosition());
    for (const TruckItem* target : m_Targets) {
        lit(m_WhiteLightTexture, target->GetPosition());
        const char* name = target->m_Object->GetName().CStr();
        const int base = std::strstr(name, "lemon") || std::strstr(name, "yellow") ? kYellowGlowBase : kGlowBase;
        Glow(renderer, m_Pulse + base, [&] { target->Draw(renderer); });
    }
    for (const auto& ball : m_Balls) {
        const FloatVector at = ball->GetPosition();
        // A shadow appears once the ball is far enough from its start along either axis, so a ball
        // at home has none.
        if (std::fabs(at.X - ball->m_StartPosition.X) >= kShadowDistance ||
            std::fabs(at.Y - ball->m_StartPosition.Y) >= kShadowDistance)
            DrawCentred(renderer, m_ShadowTexture, at);
        ball->Draw(renderer);
    }
    if (m_Selected) {
        // A moving ball is drawn a second time to pass over the others; a waiting one gets its
        // highlight, or nothing extra if the scene has none.
        if (m_IsMoving)
            m_Selected->Draw(renderer);
        else
            DrawCentred(renderer, m_Selected->m_Highlight, m_Selected->GetPosition());
    }
    if (m_Hovered && m_Hovered != m_Selected) Glow(renderer, kHoverGlow, [&] { m_Hovered->Draw(renderer); });
}

// Moves no ball and needs no tracks, so it works even when the track file could not be used.
void CTruckMinigame::Solve() { OnSolved(false); }

} // namespace game
