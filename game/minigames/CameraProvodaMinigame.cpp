/*
 * Hangs wires in sockets and asks the player to swap them until no two cross. Init builds one wire
 * and one socket per number and shuffles them until crossings exist. A press takes a wire into the
 * hand, and a press on another socket swaps the two wires and tests all pairs again. CrossingTest
 * leaves a marker clip at each crossing sample, so an empty marker list after a drop means solved.
 * While the gate object still has its flag, presses only show a remark and nothing is drawn;
 * Update notices when the flag goes.
 */
#include "game/minigames/CameraProvodaMinigame.h"

#include "anim/ClipTable.h"
#include "core/log/Log.h"
#include "core/math/Color.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/minigames/PuzzleGate.h"
#include "game/play/RandomFloat.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstring>
#include <string>

namespace game {

namespace {

using vx::misc::FloatVector;

constexpr int kAdditive = 3;

void Warn(const char* text, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "camera_provoda: %s '%s'", text, name);
}

// Null while there is no game window. Take and Drop use the result unchecked, so OnPointerDown
// tests it before calling them.
CHand* Hand()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud().GetHand() : nullptr;
}

// The cast drops the fraction, so 4.7 gives socket 4.
int RandomSocket() { return static_cast<int>(RandomFloat(0.0f, static_cast<float>(CCameraProvodaMinigame::kWires))); }

} // namespace

// ---- A wire ----

CProvodaWire::CProvodaWire(ka::CImageObject* image, ka::CAreaObject* shape, ka::CAreaObject* base)
    : m_Image(image), m_Shape(shape), m_Base(base), m_Home(image->GetPosition())
{}

// ---- The puzzle ----

CCameraProvodaMinigame::CCameraProvodaMinigame()
    : m_TakeSound(kTakeSound), m_GoodSound(kGoodSound), m_BadSound(kBadSound)
{}

CCameraProvodaMinigame::~CCameraProvodaMinigame() = default;

// Counts the polygon edges that lie to the left of the point on its own height; an odd number
// means inside. In a square from 0 to 10, the point (5, 5) passes only the left edge and is
// inside, while (15, 5) passes both and is outside.
bool CCameraProvodaMinigame::IsInside(const Polygon& polygon, const FloatVector& p)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const FloatVector& vi = polygon[i];
        const FloatVector& vj = polygon[j];
        // Each edge includes its lower Y and excludes its upper one, so a corner shared by two
        // edges is not counted twice as the outline passes through it. A level edge fails both
        // tests, which also keeps the division below from having a zero divisor.
        if (((p.Y >= vi.Y && p.Y < vj.Y) || (p.Y >= vj.Y && p.Y < vi.Y)) &&
            p.X > vi.X + (vj.X - vi.X) * (p.Y - vi.Y) / (vj.Y - vi.Y))
            inside = !inside;
    }
    return inside;
}

// Turns the polyline into points closer together than kSampleStep. Fewer than two points give an
// empty list, and the outline is not closed: no samples are made between its last and first point.
std::vector<FloatVector> CCameraProvodaMinigame::Samples(const Polygon& polyline)
{
    std::vector<FloatVector> out;
    for (std::size_t k = 0; k + 1 < polyline.size(); ++k) {
        const FloatVector start = polyline[k];
        const FloatVector segment = polyline[k + 1] - start;
        // The added 1 makes at least one step even for a segment of no length. A segment 2.5
        // sample steps long gets 3 samples, at 0, one third and two thirds.
        const int steps = static_cast<int>(std::hypot(segment.X, segment.Y) / kSampleStep + 1.0f);
        // The segment's end is left out because the next segment starts with it; the very last
        // point of the polyline is not sampled.
        for (int m = 0; m < steps; ++m) {
            const float t = static_cast<float>(m) / static_cast<float>(steps);
            out.emplace_back(start.X + segment.X * t, start.Y + segment.Y * t);
        }
    }
    return out;
}

CCameraProvodaMinigame::Polygon CCameraProvodaMinigame::PlacedShape(const CProvodaWire& wire,
                                                                    const CProvodaSocket& socket) const
{
    // The shape is laid out for the wire's own base, so it moves by the distance between the
    // bases: from (100, 50) to (300, 80) every point shifts by (200, 30). In its own socket the
    // shift is zero.
    const FloatVector shift = socket.Base->GetPosition() - wire.GetBase()->GetPosition();
    // Points beyond kMaxShapePoints are ignored.
    const std::size_t count = std::min<std::size_t>(wire.GetShape()->GetPointCount(), kMaxShapePoints);
    Polygon out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(wire.GetShape()->GetPoint(i) + shift);
    return out;
}

// Gives -1 for a wire that hangs in no socket. A wire in the hand still has one, because Take
// leaves the socket's pointer in place.
int CCameraProvodaMinigame::FindSocket(const CProvodaWire& wire) const
{
    for (int i = 0; i < kWires; ++i)
        if (m_Sockets[static_cast<std::size_t>(i)].Wire == &wire) return i;
    return -1;
}

// Exchanges two wires in both places that must agree: the image positions and the sockets'
// pointers. Both sockets must hold a wire. With bases at X 100 and 300, the first image moves by
// 200 and the second by -200, each keeping its own offset from the base.
void CCameraProvodaMinigame::Swap(int a, int b)
{
    CProvodaSocket& sa = m_Sockets[static_cast<std::size_t>(a)];
    CProvodaSocket& sb = m_Sockets[static_cast<std::size_t>(b)];
    const FloatVector delta = sb.Base->GetPosition() - sa.Base->GetPosition();
    ka::CImageObject* ia = sa.Wire->GetImage();
    ka::CImageObject* ib = sb.Wire->GetImage();
    const FloatVector pa = ia->GetPosition() + delta;
    ia->SetPosition(pa.X, pa.Y);
    const FloatVector pb = ib->GetPosition() - delta;
    ib->SetPosition(pb.X, pb.Y);
    std::swap(sa.Wire, sb.Wire);
}

// Takes the wire in socket a as a polygon and the wire in socket b as sample points, so the two
// arguments are not interchangeable. It only adds markers; the caller clears the old ones first.
bool CCameraProvodaMinigame::CrossingTest(int a, int b)
{
    const CProvodaSocket& sa = m_Sockets[static_cast<std::size_t>(a)];
    const CProvodaSocket& sb = m_Sockets[static_cast<std::size_t>(b)];
    const Polygon shape = PlacedShape(*sa.Wire, sa);
    bool crossed = false;
    if (shape.empty()) return false;
    for (const FloatVector& sample : Samples(PlacedShape(*sb.Wire, sb))) {
        if (!IsInside(shape, sample)) continue;
        // The reference holds only until the list grows again, so the marker is fully set up
        // before the next sample.
        vx::misc::anim::CClip& marker = m_Markers.emplace_back();
        marker.Load(kMarkerClip, true);
        marker.Restart();
        // Random start times keep neighbouring markers from animating in step.
        marker.SetTime(static_cast<std::int32_t>(RandomFloat(0.0f, kMarkerTimeSpread)));
        marker.SetPosition(sample);
        ++m_MarkersMade;
        crossed = true;
    }
    return crossed;
}

// Rebuilds the markers from nothing, testing each pair of sockets once with the lower number as
// the polygon.
void CCameraProvodaMinigame::Recount()
{
    m_Markers.clear();
    for (int i = 0; i < kWires; ++i)
        for (int j = i + 1; j < kWires; ++j) CrossingTest(i, j);
}

// Swaps random pairs until enough swaps are done and at least one crossing exists, since a start
// without crossings would leave nothing to solve. The total is capped, because shapes that never
// cross would otherwise keep the loop going forever.
void CCameraProvodaMinigame::Shuffle()
{
    m_ShuffleSwaps = 0;
    for (int i = 0; i < kShuffleSwaps || m_Markers.empty();) {
        if (m_ShuffleSwaps == kMaxShuffleSwaps) {
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "camera_provoda: the wires never crossed in %i swaps, the puzzle "
                                             "starts as they hang",
                                             kMaxShuffleSwaps);
            break;
        }
        const int a = RandomSocket();
        int b = RandomSocket();
        while (b == a) b = RandomSocket();
        if (m_ShuffleSwaps == 0) m_FirstSwap = {a, b};
        Swap(a, b);
        Recount();
        ++i;
        ++m_ShuffleSwaps;
        // A tangle that came undone sends the counter back to half, so more swaps follow instead
        // of stopping here.
        if (m_Markers.empty()) i = kShuffleSwaps / 2;
    }
}

void CCameraProvodaMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    for (const char* sound : {kTakeSound, kGoodSound, kBadSound}) CheckSoundDeclared(kTypeName, sound);
    if (!vx::misc::anim::CClipTable::Instance().Find(kMarkerClip))
        Warn("no clip, the markers stay empty:", kMarkerClip);
    m_Wires.clear();
    m_Sockets = {};
    m_Markers.clear();
    m_MarkersMade = 0;
    m_Gate = nullptr;
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // The gate is looked up in the whole level by path. When none is found, m_Gate stays null and
    // the puzzle is open from the start.
    if (const ka::CQuestLevel* level = scene->GetLevel()) m_Gate = level->FindObjectByPath(kGatePath);
    if (!m_Gate) Warn("no gate, the wires answer at once:", kGatePath);
    for (int n = 1; n <= kWires; ++n) {
        const std::string number = std::to_string(n);
        const std::string names[] = {"wire" + number + "_area", "wire" + number, "base" + number,
                                     "wire" + number + "_click"};
        ka::CAreaObject* shape = nullptr;
        ka::CImageObject* image = nullptr;
        ka::CAreaObject* base = nullptr;
        ka::CAreaObject* click = nullptr;
        // The silent lookups give the level's placeholders for missing ones.
        const bool found[] = {scene->FindArea(names[0].c_str(), shape), scene->FindImage(names[1].c_str(), image),
                              scene->FindArea(names[2].c_str(), base), scene->FindArea(names[3].c_str(), click)};
        for (int k = 0; k < 4; ++k)
            if (!found[k]) Warn("no object, a placeholder stands in:", names[k].c_str());
        // The constructor reads the image's position as the wire's home, so the wires must be made
        // before Shuffle moves anything. Solve later returns them to these homes.
        m_Wires.push_back(std::make_unique<CProvodaWire>(image, shape, base));
        CProvodaSocket& socket = m_Sockets[static_cast<std::size_t>(n - 1)];
        socket.Click = click;
        socket.Base = base;
        // The socket only points at the wire; m_Wires owns it, and swaps exchange these pointers
        // without touching the owners.
        socket.Wire = m_Wires.back().get();
    }
    Shuffle();
    Recount();
    // The start in the log: which wire hangs in each socket.
    std::string hang;
    for (const CProvodaSocket& socket : m_Sockets)
        for (int w = 0; w < kWires; ++w)
            if (socket.Wire == m_Wires[static_cast<std::size_t>(w)].get()) hang += " " + std::to_string(w + 1);
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Info, "camera_provoda: sockets 1 to 6 hold wires%s",
                                     hang.c_str());
}

// Compares the held object with the wire images by identity, and gives null for an empty hand or
// for any other object in it.
CProvodaWire* CCameraProvodaMinigame::HeldWire() const
{
    const CHand* hand = Hand();
    const ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    if (!held) return nullptr;
    for (const auto& wire : m_Wires)
        if (wire->GetImage() == held) return wire.get();
    return nullptr;
}

void CCameraProvodaMinigame::Update()
{
    if (m_Gate && !m_Gate->HasFlag(kGateFlag)) {
        if (CGameWindow* window = CGameWindow::Instance(); window && GetScene())
            window->GetHud().GetSkipButton().SetEnabledForMinigame(true, GetScene()->GetName().CStr());
        // Dropping the pointer opens the puzzle for good and makes this step, with its enabling of
        // the skip button, run only once.
        m_Gate = nullptr;
    }
    for (vx::misc::anim::CClip& marker : m_Markers) marker.Update();
    // The highlight changes with time and not per frame, and stays between 0 and kHighlightMax.
    // With a step of 2.5, an alpha of 10 becomes 12 under the pointer and 7 away from it.
    const float step = FrameSeconds() * kHighlightSpeed;
    for (CProvodaSocket& socket : m_Sockets) {
        if (socket.Hover)
            socket.Alpha = std::min(kHighlightMax, static_cast<int>(static_cast<float>(socket.Alpha) + step));
        else
            socket.Alpha = std::max(0, static_cast<int>(static_cast<float>(socket.Alpha) - step));
    }
}

void CCameraProvodaMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Gate) return;
    for (const CProvodaSocket& socket : m_Sockets) {
        if (!socket.Wire) continue;
        renderer.PushState();
        // The wire's image is rendered again with the highlight's alpha, so a hovered wire
        // brightens. The pushed state keeps the blend mode and colour from reaching later drawing.
        renderer.SetBlendMode(kAdditive);
        vx::misc::Color color;
        color.A = static_cast<std::uint16_t>(socket.Alpha);
        renderer.SetColor(color);
        ka::CImageObject* image = socket.Wire->GetImage();
        // A wire in the hand is hidden in the scene and must not glow in its empty socket.
        if (!image->HasFlag(ka::kObjectHidden)) image->Render(renderer);
        renderer.PopState();
    }
    for (vx::misc::anim::CClip& marker : m_Markers) marker.Render(renderer);
}

bool CCameraProvodaMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (CProvodaSocket& socket : m_Sockets) socket.Hover = socket.Click && socket.Click->HitTest(at);
    return true;
}

// The caller has checked that the hand exists and is empty. The socket keeps pointing at the wire,
// which is how Drop and OnPutBack find where it came from.
void CCameraProvodaMinigame::Take(CProvodaSocket& socket)
{
    ka::CImageObject* image = socket.Wire->GetImage();
    vx::graphics::CTexture* icon = image->GetImage();
    const char* hint = image->GetHint();
    ka::CImageObject* named = nullptr;
    // A hint that names another image of the scene supplies the picture for the hand; an empty
    // hint, "!" or an unknown name leaves the wire's own picture.
    if (hint && hint[0] && std::strcmp(hint, "!") != 0 && GetScene()->FindImage(hint, named)) icon = named->GetImage();
    Hand()->TakeWithIcon(image, icon);
    m_TakeSound.Play();
    image->AddFlags(ka::kObjectHidden);
    // Crossings shown with the wire still hanging no longer apply. The empty list does not solve
    // the puzzle here, because only Drop tests for that.
    m_Markers.clear();
}

void CCameraProvodaMinigame::Drop(int socket, CProvodaWire& held)
{
    held.GetImage()->ClearFlags(ka::kObjectHidden);
    const int from = FindSocket(held);
    Hand()->Release();
    // A wire without a socket has nothing to swap with, so it is only shown again and released.
    if (from < 0) return;
    Swap(socket, from);
    m_Markers.clear();
    bool good = true;
    for (int i = 0; i < kWires; ++i)
        for (int j = i + 1; j < kWires; ++j)
            if (CrossingTest(i, j) && (i == from || j == from)) good = false;
    (good ? m_GoodSound : m_BadSound).Play();
    if (m_Markers.empty()) SolvePuzzle(*this, kTypeName);
}

bool CCameraProvodaMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    // A closed gate leaves the press unconsumed after the remark, and no wire can be taken.
    if (m_Gate) {
        ShowPuzzleRemark(kLockedText);
        return false;
    }
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (int s = 0; s < kWires; ++s) {
        CProvodaSocket& socket = m_Sockets[static_cast<std::size_t>(s)];
        if (!socket.Click || !socket.Click->HitTest(at)) continue;
        CHand* hand = Hand();
        if (!hand) continue;
        if (hand->IsEmpty()) {
            Take(socket);
        } else if (CProvodaWire* held = HeldWire()) {
            Drop(s, *held);
        }
        // Anything else in the hand is no wire to hang here.
    }
    return false;
}

// Returns true to let the hand put the object back itself, and false when the wire has been hung
// again here.
bool CCameraProvodaMinigame::OnPutBack()
{
    CProvodaWire* held = HeldWire();
    // Not one of the wires: the hand puts it back its own way.
    if (!held) return true;
    held->GetImage()->ClearFlags(ka::kObjectHidden);
    const int from = FindSocket(*held);
    Hand()->Release();
    if (from >= 0) Swap(from, from);
    // Brings back the markers that Take cleared, since the wires hang as they did before.
    Recount();
    return false;
}

// Puts each image back at the home recorded before the shuffle, whatever swaps were made since.
void CCameraProvodaMinigame::Solve()
{
    m_Markers.clear();
    for (const auto& wire : m_Wires) {
        // A wire in the hand when the skip solves hangs again too.
        wire->GetImage()->ClearFlags(ka::kObjectHidden);
        const FloatVector home = wire->GetHome();
        wire->GetImage()->SetPosition(home.X, home.Y);
    }
    OnSolved(false);
}

} // namespace game
