/*
 * Runs a board of tiles with one colour on each of four sides, where touching sides, and edge
 * sides with their lamps, must match. Init collects and lays out the images, and the board then
 * waits until CheckGate finds the gate's flag gone. One press picks a tile up and the next puts it
 * down; the two tiles trade colours, not places. Each match lights a pair of glows, which move
 * between three lists: m_LightingUp, m_Steady and m_GoingOut. Update fades them and tests for the
 * solution, and Draw renders them from the lists because the images themselves are hidden.
 */
#include "game/minigames/Nochniki.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/minigames/PuzzleGate.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace game {

namespace {

using namespace nochniki;

constexpr int kAdditive = 3;

// The format must hold exactly one %s, as the name is the only argument passed on.
void Warn(const char* format, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, name);
}

bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

bool Holds(const CNochniki::Images& list, const ka::CImageObject* image)
{
    return std::find(list.begin(), list.end(), image) != list.end();
}

void SetAlpha(const CNochniki::Images& list, float alpha)
{
    for (ka::CImageObject* image : list) image->SetAlpha(alpha);
}

void RenderAll(const CNochniki::Images& list, vx::graphics::CRenderer& renderer)
{
    for (ka::CImageObject* image : list) image->Render(renderer);
}

vx::misc::Color Tint()
{
    vx::misc::Color tint;
    tint.A = CNochniki::kGlowAlpha;
    return tint;
}

// The parts of a side's image names, in the order of nochniki::Side.
constexpr const char* kColourParts[kSides] = {"off_d", "off_l", "off_u", "off_r"};
// These parts are searched for anywhere in a child's name, and the position in the table is the
// side's number.
constexpr const char* kGlowParts[kSides] = {"light_d", "light_l", "light_u", "light_r"};
// The position here is the colour's number, 0 for "_g" to 4 for "_b". It is compared with the
// position of an image in a tile's side list, so the images in a group must come in this same
// colour order.
constexpr const char* kLampSuffixes[kColours] = {"_g", "_p", "_r", "_y", "_b"};

} // namespace

CNochniki::CNochniki() : m_PutSound(kPutSound), m_PickSound(kPickSound) {}

void CNochniki::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kPickSound);
    CheckSoundDeclared(kTypeName, kPutSound);
    // The curves give Update its alphas: m_Rise climbs from 0 to 1 over 0.2, m_Fade falls from 1
    // to 0 over 0.5 and m_Intro climbs from 0 to 1 over 0.5.
    m_Rise.AddKey(0.0f, 0.0f, 0.2f);
    m_Rise.AddKey(0.2f, 1.0f, 0.0f);
    m_Fade.AddKey(0.0f, 1.0f, 0.5f);
    m_Fade.AddKey(0.5f, 0.0f, 0.0f);
    m_Intro.AddKey(0.0f, 0.0f, 0.5f);
    m_Intro.AddKey(0.5f, 1.0f, 0.0f);
    if (!GetScene()) return;
    // A board short of a piece cannot be played: it stays inactive, and only
    // the skip solves it.
    if (!BuildTiles() || !BuildLamps()) {
        Warn("%s: the board is incomplete, it stays inactive", kTypeName);
        // BuildTiles sizes the list before it fills it, so a failed build can leave tiles without
        // a circle. With the list empty TileAt has nothing to test.
        m_Tiles.clear();
        m_Lamps.clear();
        return;
    }
    m_Built = true;
    // LayOut must come first: it sets which colours are visible, and RecountLights finds the
    // matches from those flags.
    LayOut();
    RecountLights();
    m_IntroRunning = true;
}

bool CNochniki::BuildTiles()
{
    const ka::CScene& scene = *GetScene();
    m_Tiles.resize(kTiles);
    const vx::misc::Color tint = Tint();
    for (int t = 0; t < kTiles; ++t) {
        const std::string name = "gr" + std::to_string(t + 1);
        // The typed lookup reports a missing group.
        ka::CGroupObject* group = scene.GetGroup(name.c_str());
        // The untyped lookup has to give the same object; a name that belongs to something other
        // than the group ends the build.
        if (scene.FindObject(name.c_str()) != group) return false;
        Tile& tile = m_Tiles[static_cast<std::size_t>(t)];
        for (const auto& child : group->GetChildren()) {
            if (child->GetType() != ka::SceneObjectType::Image) continue;
            auto* image = static_cast<ka::CImageObject*>(child.get());
            const char* id = image->GetName().CStr();
            if (Contains(id, "circle")) tile.Circle = image;
            // Images are appended in the order of the group's children, and that position becomes
            // the colour number used everywhere else.
            for (int s = 0; s < kSides; ++s) {
                if (Contains(id, kColourParts[s])) tile.Colours[s].push_back(image);
                if (Contains(id, kGlowParts[s])) {
                    tile.Glows[s].push_back(image);
                    image->SetColor(tint);
                    image->SetFlags(ka::kObjectHidden);
                }
            }
        }
        // Later code indexes the side lists by colour without checking the range, so each must
        // hold exactly kColours images.
        bool whole = tile.Circle != nullptr;
        for (int s = 0; s < kSides; ++s)
            whole = whole && tile.Colours[s].size() == kColours && tile.Glows[s].size() == kColours;
        if (!whole) {
            Warn("nochniki: the group '%s' lacks its circle or one of its five colour and glow images a side",
                 name.c_str());
            return false;
        }
    }
    return true;
}

bool CNochniki::BuildLamps()
{
    m_Lamps.clear();
    const vx::misc::Color tint = Tint();
    // A single pass looks only for the next number, so the lamps must stand in the scene in rising
    // order. If "light_2" came before "light_1", it would be passed over while 1 is wanted, and
    // lamp 2 would be reported missing.
    int n = 1;
    for (const auto& object : GetScene()->GetObjects()) {
        if (n > kTiles) break;
        const char* id = object->GetName().CStr();
        const std::string wanted = "light_" + std::to_string(n);
        if (!Contains(id, "light_") || !Contains(id, wanted.c_str())) continue;
        if (object->GetType() != ka::SceneObjectType::Image) continue;
        Lamp lamp;
        lamp.Image = static_cast<ka::CImageObject*>(object.get());
        lamp.Image->SetColor(tint);
        // For "light_3_r" only "_r" is found, which gives colour 2. If several suffixes occur in a
        // name, the last one in the table wins.
        for (int k = 0; k < kColours; ++k)
            if (Contains(id, kLampSuffixes[k])) lamp.Colour = k;
        // Without a colour the lamp matches no side.
        if (lamp.Colour == kNoColour) Warn("nochniki: the lamp '%s' has no colour suffix, it never lights", id);
        m_Lamps.push_back(lamp);
        ++n;
    }
    for (const Lamp& lamp : m_Lamps) lamp.Image->SetFlags(ka::kObjectHidden);
    if (m_Lamps.size() == kTiles) return true;
    Warn("nochniki: lamp '%s' is missing", ("light_" + std::to_string(n)).c_str());
    return false;
}

void CNochniki::LayOut()
{
    const Tile& first = m_Tiles[0];
    const vx::misc::FloatVector circle = first.Circle->GetPosition();
    // The distances from the circle to each side are measured on the first tile and serve all
    // tiles in PlaceTile. Image 0 stands for its whole side, since PlaceTile puts all colours of a
    // side on one spot.
    m_Reach[kUp] = static_cast<int>(circle.Y - first.Colours[kUp][0]->GetPosition().Y);
    m_Reach[kDown] = static_cast<int>(first.Colours[kDown][0]->GetPosition().Y - circle.Y);
    m_Reach[kLeft] = static_cast<int>(circle.X - first.Colours[kLeft][0]->GetPosition().X);
    m_Reach[kRight] = static_cast<int>(first.Colours[kRight][0]->GetPosition().X - circle.X);
    for (int t = 0; t < kTiles; ++t) {
        Tile& tile = m_Tiles[static_cast<std::size_t>(t)];
        // 121.75 and 121.5 a cell, truncated.
        const int column = t % kColumns, row = t / kColumns;
        // Multiplying before dividing keeps the truncation from adding up: column 2 gives 974 / 4
        // = 243, where twice the truncated 121 would give 242. The offsets are added to the
        // present positions, so this may run only once.
        tile.Offset = {(122 * 4 * column - column) / 4, (122 * 2 * row - row) / 2};
        const auto move = [&](ka::CImageObject* image) {
            const vx::misc::FloatVector p = image->GetPosition();
            image->SetPosition(p.X + static_cast<float>(tile.Offset.X), p.Y + static_cast<float>(tile.Offset.Y));
        };
        move(tile.Circle);
        for (int s = 0; s < kSides; ++s) {
            for (ka::CImageObject* image : tile.Colours[s]) move(image);
            for (ka::CImageObject* image : tile.Glows[s]) move(image);
        }
        for (int s = 0; s < kSides; ++s) {
            // From here on a side shows one colour at most. Visible means flags of exactly 0,
            // which is what ShownColour and MatchedColour test.
            for (ka::CImageObject* image : tile.Colours[s]) image->SetFlags(ka::kObjectHidden);
            tile.Colours[s][static_cast<std::size_t>(kStartColours[t][s])]->SetFlags(0);
        }
    }
}

// Gives kNoColour when the side shows nothing, as on a tile that is being carried.
int CNochniki::ShownColour(int tile, int side) const
{
    const Images& images = m_Tiles[static_cast<std::size_t>(tile)].Colours[side];
    for (int k = static_cast<int>(images.size()) - 1; k >= 0; --k)
        if (images[static_cast<std::size_t>(k)]->GetFlags() == 0) return k;
    return kNoColour;
}

// A side matches when its visible colour is also that of the facing lamp or is visible on the
// neighbour's opposite side. A carried tile has its colours hidden, so neither it nor its
// neighbours match along their common sides.
int CNochniki::MatchedColour(int tile, int side) const
{
    const Images& own = m_Tiles[static_cast<std::size_t>(tile)].Colours[side];
    const int lamp = FacingLamp(tile, side);
    const int other = Neighbour(tile, side);
    for (int k = 0; k < kColours; ++k) {
        if (own[static_cast<std::size_t>(k)]->GetFlags() != 0) continue;
        if (lamp >= 0 && m_Lamps[static_cast<std::size_t>(lamp)].Colour == k) return k;
        if (other >= 0 &&
            m_Tiles[static_cast<std::size_t>(other)].Colours[Opposite(side)][static_cast<std::size_t>(k)]->GetFlags() ==
                0)
            return k;
    }
    return kNoColour;
}

void CNochniki::AddSideGlows(int tile, int side, Images& out, bool skipHeld) const
{
    const int k = MatchedColour(tile, side);
    if (k == kNoColour) return;
    ka::CImageObject* own = m_Tiles[static_cast<std::size_t>(tile)].Glows[side][static_cast<std::size_t>(k)];
    const int lamp = FacingLamp(tile, side);
    // Without a lamp the match can only have come from a neighbour, so the neighbour's index is
    // valid here. Each match adds two glows, this side's and the one facing it.
    ka::CImageObject* facing = lamp >= 0 ? m_Lamps[static_cast<std::size_t>(lamp)].Image
                                         : m_Tiles[static_cast<std::size_t>(Neighbour(tile, side))]
                                               .Glows[Opposite(side)][static_cast<std::size_t>(k)];
    for (ka::CImageObject* glow : {own, facing})
        if (!skipHeld || !Holds(out, glow)) out.push_back(glow);
}

// Rebuilds the steady list from the visible colours and sends glows that no longer match to
// m_GoingOut. The old list is swapped out first because the comparison needs both.
void CNochniki::RecountLights()
{
    m_Previous.swap(m_Steady);
    m_Steady.clear();
    for (int t = 0; t < kTiles; ++t) {
        // Each side once: a tile owns its left and upper sides, and the
        // right and lower ones at the board's edge.
        AddSideGlows(t, kLeft, m_Steady, false);
        AddSideGlows(t, kUp, m_Steady, false);
        if (t % kColumns == kColumns - 1) AddSideGlows(t, kRight, m_Steady, false);
        if (t / kColumns == kColumns - 1) AddSideGlows(t, kDown, m_Steady, false);
    }
    for (ka::CImageObject* glow : m_Previous)
        if (!Holds(m_Steady, glow)) m_GoingOut.push_back(glow);
    m_Previous.clear();
    m_GoingOutRunning = true;
}

void CNochniki::CollectTileLights(int tile)
{
    // Skipping held glows matters when the two swapped tiles are neighbours: their common side is
    // found from both, and its glows would otherwise be listed twice.
    for (int s = 0; s < kSides; ++s) AddSideGlows(tile, s, m_LightingUp, true);
}

void CNochniki::SwapColours()
{
    Tile& p = m_Tiles[static_cast<std::size_t>(m_Picked)];
    Tile& q = m_Tiles[static_cast<std::size_t>(m_Target)];
    // A tile put back on itself takes back the colours it was picked with:
    // while carried it shows none, so they cannot be read from its images.
    if (m_Target == m_Picked)
        m_TargetColours = m_PickedColours;
    else
        for (int s = 0; s < kSides; ++s) m_TargetColours[s] = ShownColour(m_Target, s);
    const auto set = [](Tile& tile, int side, int colour, std::uint16_t flags) {
        if (colour != kNoColour) tile.Colours[side][static_cast<std::size_t>(colour)]->SetFlags(flags);
    };
    // Hiding comes before showing. If the target and the picked tile both have colour 2 on a side,
    // the first loop hides the target's image and the last shows it again; the other way round it
    // would stay hidden. The picked tile's own colours were already hidden when it was picked up.
    for (int s = 0; s < kSides; ++s) set(q, s, m_TargetColours[s], ka::kObjectHidden);
    for (int s = 0; s < kSides; ++s) set(p, s, m_TargetColours[s], 0);
    for (int s = 0; s < kSides; ++s) set(q, s, m_PickedColours[s], 0);
}

void CNochniki::CheckSolved()
{
    if (m_Steady.size() != kAllGlows) return;
    m_Solved = true;
    SolvePuzzle(*this, kTypeName);
}

void CNochniki::Solve()
{
    // A carried tile goes home with its colours, which only the puzzle drew
    // while it was carried.
    if (m_Picked != kNone) {
        Tile& tile = m_Tiles[static_cast<std::size_t>(m_Picked)];
        PlaceTile(m_Picked, m_Home.X, m_Home.Y);
        for (int s = 0; s < kSides; ++s)
            if (m_PickedColours[s] != kNoColour)
                tile.Colours[s][static_cast<std::size_t>(m_PickedColours[s])]->SetFlags(0);
        m_Picked = kNone;
        m_Dragging = false;
    }
    OnSolved(false);
    m_Solved = true;
}

// The point is the circle's centre. The glows are not moved: they belong to the cell, and the tile
// is back home before any colours change hands.
void CNochniki::PlaceTile(int t, int x, int y)
{
    Tile& tile = m_Tiles[static_cast<std::size_t>(t)];
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    tile.Circle->SetPosition(fx, fy);
    for (ka::CImageObject* image : tile.Colours[kDown]) image->SetPosition(fx, fy + static_cast<float>(m_Reach[kDown]));
    for (ka::CImageObject* image : tile.Colours[kLeft]) image->SetPosition(fx - static_cast<float>(m_Reach[kLeft]), fy);
    for (ka::CImageObject* image : tile.Colours[kRight])
        image->SetPosition(fx + static_cast<float>(m_Reach[kRight]), fy);
    for (ka::CImageObject* image : tile.Colours[kUp]) image->SetPosition(fx, fy - static_cast<float>(m_Reach[kUp]));
}

// The carried tile lies under the pointer together with the tile below it, so a caller can ask for
// the lowest or the highest index that is hit.
int CNochniki::TileAt(const vx::misc::IntVector& at, bool last) const
{
    int found = kNone;
    for (int t = 0; t < static_cast<int>(m_Tiles.size()); ++t) {
        if (!m_Tiles[static_cast<std::size_t>(t)].Circle->HitTest(at)) continue;
        found = t;
        if (!last) break;
    }
    return found;
}

bool CNochniki::OnPointerMove(const vx::misc::IntVector& point)
{
    if (!m_Built) return false;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (int t = 0; t < kTiles; ++t) {
        if (!m_Tiles[static_cast<std::size_t>(t)].Circle->HitTest(at)) continue;
        m_Hovered = t;
        // While a tile is carried, a hit with a lower index ends the search so that the carried
        // tile cannot replace it; a higher one replaces the carried tile by itself. Off all tiles
        // the last hover stays.
        if (t < m_Picked) break;
    }
    if (m_Dragging) PlaceTile(m_Picked, at.X, at.Y);
    return false;
}

bool CNochniki::IsPieceAt(const vx::misc::IntVector& point)
{
    return m_Active && !m_Solved && TileAt(ToScenePoint(*this, point), false) != kNone;
}

bool CNochniki::OnPointerDown(const vx::misc::IntVector& point)
{
    // Still dark: the press says what lights the board.
    if (!m_Active && !m_Solved && m_Built) ShowPuzzleRemark(kLockedText);
    if (!m_Active || m_Solved || m_PressLock) return false;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (m_Picked == kNone) {
        m_Picked = TileAt(at, false);
        if (m_Picked != kNone) {
            Tile& tile = m_Tiles[static_cast<std::size_t>(m_Picked)];
            m_PickSound.Play();
            m_Home = vx::misc::IntVector(tile.Circle->GetPosition());
            m_Dragging = true;
            // The colours are remembered before they are hidden: Draw needs them for the carried
            // tile and SwapColours for the exchange. With them hidden, the recount below puts out
            // the glows round the tile.
            for (int s = 0; s < kSides; ++s) {
                m_PickedColours[s] = ShownColour(m_Picked, s);
                if (m_PickedColours[s] != kNoColour)
                    tile.Colours[s][static_cast<std::size_t>(m_PickedColours[s])]->SetFlags(ka::kObjectHidden);
            }
        }
        RecountLights();
        m_PressLock = true;
        return false;
    }
    const int last = TileAt(at, true), first = TileAt(at, false);
    if (last == kNone) {
        m_PressLock = true;
        return false;
    }
    // Takes the tile that is not the carried one. With tile 3 carried over tile 1, last is 3 and
    // first is 1, so 1 is the target; over tile 5, last is 5. With no other tile hit, both are 3
    // and it goes back on itself.
    m_Target = last != m_Picked ? last : first;
    m_Dragging = false;
    PlaceTile(m_Picked, m_Home.X, m_Home.Y);
    m_PutSound.Play();
    SwapColours();
    CollectTileLights(m_Target);
    if (m_Picked != m_Target) CollectTileLights(m_Picked);
    m_LastPicked = m_Picked;
    m_Picked = m_Target = kNone;
    RecountLights();
    // The recount has already put the new matches among the steady glows. They are taken out until
    // their fade ends, so that none is drawn twice. This has to follow RecountLights, which would
    // otherwise see them as lost and fade them out.
    std::erase_if(m_Steady, [this](ka::CImageObject* glow) { return Holds(m_LightingUp, glow); });
    m_LightingUpRunning = true;
    m_PressLock = true;
    return false;
}

void CNochniki::CheckGate()
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return;
    const ka::CScene* scene = window->GetViewManager().FindScene(kGateScene);
    const ka::CSceneObject* gate = scene ? scene->FindObject(kGateObject) : nullptr;
    if (!gate) {
        if (!m_GateLogged) Warn("nochniki: no gate '%s', the board stays inactive", "16_Mart_Level_1/nochniki_area");
        m_GateLogged = true;
        return;
    }
    // Update calls this only while the board is inactive, so once the board is active a later
    // change of the flag has no effect.
    m_Active = !gate->HasFlag(kGateFlag);
}

void CNochniki::Update()
{
    if (!m_Active && !m_Solved && m_Built) CheckGate();
    if (!m_Active || m_Solved) return;
    const float dt = FrameSeconds();
    if (m_IntroRunning) {
        SetAlpha(m_Steady, m_Intro.Evaluate(m_IntroTimer));
        if (m_IntroTimer >= kIntroSeconds) m_IntroRunning = false;
    }
    if (m_LightingUpRunning) {
        Tile* last = m_LastPicked != kNone ? &m_Tiles[static_cast<std::size_t>(m_LastPicked)] : nullptr;
        // The tile that was picked now shows the target's former colours, so its circle and
        // colours fade in along with the new glows.
        const auto fadeLastTile = [&](float alpha) {
            if (!last) return;
            last->Circle->SetAlpha(alpha);
            for (int s = 0; s < kSides; ++s)
                if (const int k = ShownColour(m_LastPicked, s); k != kNoColour)
                    last->Colours[s][static_cast<std::size_t>(k)]->SetAlpha(alpha);
        };
        if (m_LightUpTimer == 0.0f) fadeLastTile(0.0f);
        m_LightUpTimer += dt;
        const float alpha = m_Rise.Evaluate(m_LightUpTimer);
        SetAlpha(m_LightingUp, alpha);
        fadeLastTile(alpha);
        if (m_LightUpTimer >= kLightUpSeconds) {
            m_LightingUpRunning = false;
            m_LightUpTimer = 0.0f;
            // The solution is tested only after the finished glows have joined the steady ones.
            // Before that the count is short by those still rising, so the puzzle ends after the
            // last pair is fully lit.
            m_Steady.insert(m_Steady.end(), m_LightingUp.begin(), m_LightingUp.end());
            m_LightingUp.clear();
            CheckSolved();
        }
    }
    if (m_GoingOutRunning) {
        m_GoingOutTimer += dt;
        SetAlpha(m_GoingOut, m_Fade.Evaluate(m_GoingOutTimer));
        if (m_GoingOutTimer >= kGoingOutSeconds) {
            m_GoingOutRunning = false;
            m_GoingOutTimer = 0.0f;
            SetAlpha(m_GoingOut, -1.0f);
            m_GoingOut.clear();
        }
    }
    // The timer advances after the intro step above has used it, so a frame's alpha comes from the
    // time before that frame.
    if (m_IntroRunning) m_IntroTimer += dt;
    // Presses stay blocked for kPressLockSeconds after each accepted one, including a press that
    // hit no tile.
    if (m_PressLock) {
        m_PressLockTimer += dt;
        if (m_PressLockTimer >= kPressLockSeconds) {
            m_PressLockTimer = 0.0f;
            m_PressLock = false;
        }
    }
}

void CNochniki::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Active || m_Solved) return;
    renderer.PushState();
    renderer.SetBlendMode(kAdditive);
    if (m_Hovered != kNone) {
        renderer.PushColor();
        renderer.SetColor(Tint());
        m_Tiles[static_cast<std::size_t>(m_Hovered)].Circle->Render(renderer);
        renderer.PopColor();
    }
    RenderAll(m_Steady, renderer);
    RenderAll(m_GoingOut, renderer);
    RenderAll(m_LightingUp, renderer);
    renderer.PopState();
    // The carried tile comes last, on top of the glows and with the former blend mode restored.
    // Its colours are hidden in the scene, so they are taken from m_PickedColours. While
    // m_Dragging is true, m_Picked holds a valid tile.
    if (!m_Dragging) return;
    Tile& tile = m_Tiles[static_cast<std::size_t>(m_Picked)];
    tile.Circle->Render(renderer);
    for (int s : {kDown, kUp, kLeft, kRight})
        if (const int k = m_PickedColours[static_cast<std::size_t>(s)]; k != kNoColour)
            tile.Colours[s][static_cast<std::size_t>(k)]->Render(renderer);
}

} // namespace game
