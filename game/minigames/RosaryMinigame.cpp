/*
 * Runs the bead puzzle from scramble to solution. Init builds the strings and beads from the scene
 * and scrambles them; OnPointerDown picks a bead, OnPointerMove drags it and then checks the
 * strings, and OnPointerUp lets it go. MoveBead is the one place that shifts a bead, for scramble
 * and drag alike, so both obey the same axis and area limits. m_Dragged and m_Last carry the drag
 * between pointer calls, and m_Gate holds presses back until its flag is gone.
 */
#include "game/minigames/RosaryMinigame.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/minigames/PuzzleGate.h"
#include "game/play/RandomFloat.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/views/Geometry.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr int kAdditive = 3;

struct StringSpec {
    const char* name;
    const char* area;
    bool sideways;
};
// The strings in their order: top and bottom beads slide sideways, left and
// right ones up and down.
constexpr StringSpec kStringSpecs[] = {
    {"up", "top", true}, {"down", "bottom", true}, {"left", "left", false}, {"right", "right", false}};

void Warn(const char* text, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "rosary: %s '%s'", text, name);
}

// The cast cuts toward zero, so a draw of -37.8 becomes a step of -37.
int ScrambleStep()
{
    return static_cast<int>(RandomFloat(-CRosaryMinigame::kScrambleStep, CRosaryMinigame::kScrambleStep));
}

} // namespace

CRosaryMinigame::CRosaryMinigame() : m_DoneSound(kDoneSound) {}

CRosaryMinigame::~CRosaryMinigame() = default;

void CRosaryMinigame::Init()
{
    // Lives until Init returns and so spans the scramble too, where MoveBead may play stop sounds.
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kStopSound);
    CheckSoundDeclared(kTypeName, kDoneSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // A null m_Gate means open: IsGateShut then returns false and presses work from the start.
    if (const ka::CQuestLevel* level = scene->GetLevel()) m_Gate = level->FindObjectByPath(kGatePath);
    if (!m_Gate) Warn("no gate, the beads answer at once:", kGatePath);

    for (const StringSpec& spec : kStringSpecs) {
        auto string = std::make_unique<String>();
        string->Name = spec.name;
        const std::string clip = std::string("clip_") + spec.name + "_ok";
        string->OkClip.Load(clip.c_str(), true);
        string->OkClip.SetPosition({kClipX, kClipY});
        // Held at its first frame until its string is done.
        string->OkClip.Stop();
        // The typed lookups report a missing object; a failed one hands back
        // the level's placeholder, which is no part of the puzzle.
        ka::CAreaObject* area = scene->GetArea(spec.area);
        const bool haveArea = scene->FindObject(spec.area) == area;
        for (int n = 1; n <= kBeadsPerString; ++n) {
            const std::string name = spec.area + std::to_string(n);
            ka::CImageObject* image = scene->GetImage(name.c_str());
            // A bead that cannot be found is left out and its string is judged by the beads it
            // has.
            if (!haveArea || scene->FindObject(name.c_str()) != image) continue;
            auto bead = std::make_unique<Bead>(*image);
            bead->Sideways = spec.sideways;
            bead->Home = image->GetPosition();
            bead->Area = area;
            // The string keeps a plain pointer while m_Beads owns the bead. The bead lives on the
            // heap, so the pointer stays valid when m_Beads grows.
            string->Beads.push_back(bead.get());
            m_Beads.push_back(std::move(bead));
        }
        m_Strings.push_back(std::move(string));
    }
    for (const auto& bead : m_Beads) Scramble(*bead);
}

void CRosaryMinigame::Scramble(Bead& bead)
{
    // Both axes are drawn for each move, though MoveBead drops the one across the string.
    for (int i = 0; i < kScrambleMoves; ++i) MoveBead(bead, ScrambleStep(), ScrambleStep());
    // Random steps can cancel out or be cut short at the area's ends, so further moves follow
    // while the bead still counts as home. After 100 of them it stays where it is, with a warning.
    for (int extra = 0; IsBeadHome(bead); ++extra) {
        if (extra == kMaxExtraMoves) {
            Warn("the string is too tight to move this bead from home:", bead.Image->GetName().CStr());
            return;
        }
        MoveBead(bead, ScrambleStep(), ScrambleStep());
    }
}

bool CRosaryMinigame::IsGateShut() const { return m_Gate && m_Gate->HasFlag(kGateFlag); }

bool CRosaryMinigame::IsBeadHome(const Bead& bead) const
{
    const vx::misc::FloatVector d = bead.Image->GetPosition() - bead.Home;
    // The limit itself is outside: a bead 14 units away is home, one at exactly 15 is not.
    return std::sqrt(d.X * d.X + d.Y * d.Y) < kHomeDistance;
}

// Shifts a bead along its string and shortens the step so that its box stops at the area's edge.
// With an area starting at 100 and a bead whose left edge is at 110, a dx of -30 would put the
// edge at 80; 20 is added back and the bead moves by -10, up to the edge.
void CRosaryMinigame::MoveBead(Bead& bead, int dx, int dy)
{
    vx::misc::FloatVector d(static_cast<float>(dx), static_cast<float>(dy));
    if (bead.Sideways)
        d.Y = 0.0f;
    else
        d.X = 0.0f;
    const vx::misc::FloatVector p = bead.Image->GetPosition() + d;
    const vx::misc::FloatVector size = bead.Image->GetSize();
    const int left = static_cast<int>(p.X - size.X / 2), top = static_cast<int>(p.Y - size.Y / 2);
    const int width = static_cast<int>(size.X), height = static_cast<int>(size.Y);
    const vx::misc::IntRect b = GetAreaBounds(*bead.Area);
    // The edge along the string: low and high ends of the box and the area.
    float& along = bead.Sideways ? d.X : d.Y;
    const int low = bead.Sideways ? left : top, high = low + (bead.Sideways ? width : height);
    const int areaLow = bead.Sideways ? b.X : b.Y, areaHigh = areaLow + (bead.Sideways ? b.Width : b.Height);
    if (low < areaLow) {
        along += static_cast<float>(areaLow - low);
        // A bead already at the edge has its whole step cancelled, so pushing on against the end
        // does not repeat the sound.
        if (along != 0.0f) bead.StopSound.Play();
    }
    if (high > areaHigh) {
        along -= static_cast<float>(high - areaHigh);
        if (along != 0.0f) bead.StopSound.Play();
    }
    const vx::misc::FloatVector at = bead.Image->GetPosition() + d;
    bead.Image->SetPosition(at.X, at.Y);
}

// Done is never cleared here, so the clip and the chime start once per string and later calls
// return at the first line.
bool CRosaryMinigame::CheckString(String& string)
{
    if (string.Done) return true;
    for (const Bead* bead : string.Beads)
        if (!IsBeadHome(*bead)) return false;
    string.Done = true;
    string.OkClip.Restart();
    m_DoneSound.Play();
    // Ends the drag, or the next pointer move could pull the bead out of the finished string.
    m_Dragged = nullptr;
    return true;
}

bool CRosaryMinigame::CheckAllStrings()
{
    bool all = true;
    // CheckString stands before "&& all" so that it runs for every string; the other way round,
    // one unfinished string would keep the later ones from being marked done.
    for (const auto& string : m_Strings) all = CheckString(*string) && all;
    return all;
}

bool CRosaryMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    if (IsGateShut()) {
        ShowPuzzleRemark(kLockedText);
        return false;
    }
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (Bead* bead = BeadAt(at)) {
        m_Dragged = bead;
        // Drags work by differences between scene points, so the bead keeps its offset from the
        // pointer and does not jump to it.
        m_Last = at;
    }
    return false;
}

CRosaryMinigame::Bead* CRosaryMinigame::BeadAt(const vx::misc::IntVector& at) const
{
    Bead* hit = nullptr;
    for (const auto& string : m_Strings) {
        if (string->Done) continue;
        for (Bead* bead : string->Beads)
            if (bead->Image->HitTest(at)) {
                hit = bead;
                // Leaves the inner loop only; the search goes on, and a hit in a later string
                // replaces this one.
                break;
            }
    }
    return hit;
}

bool CRosaryMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    return !m_Solved && !IsGateShut() && BeadAt(ToScenePoint(*this, point));
}

bool CRosaryMinigame::OnPointerUp(const vx::misc::IntVector&)
{
    m_Dragged = nullptr;
    return true;
}

bool CRosaryMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (m_Dragged) {
        MoveBead(*m_Dragged, at.X - m_Last.X, at.Y - m_Last.Y);
        // Follows the pointer even when the bead was stopped at an edge. After overshooting by 50
        // units, moving back by 10 moves the bead back by 10 at once.
        m_Last = at;
    }
    // Checked on each move, not at release, so a string is finished as soon as its last bead comes
    // within reach of home, even with the button still held.
    if (!m_Solved && CheckAllStrings()) {
        m_Dragged = nullptr;
        // Set before the rest so that later moves skip this block and "light" is revealed once.
        m_Solved = true;
        if (ka::CSceneObject* light = GetScene() ? GetScene()->FindObject(kLight) : nullptr)
            light->ClearFlags(ka::kObjectHidden);
        else
            Warn("no object, the rosary is solved without it:", kLight);
        SolvePuzzle(*this, kTypeName);
    }
    return true;
}

void CRosaryMinigame::Solve() { OnSolved(false); }

void CRosaryMinigame::Update()
{
    if (m_Gate && !m_Gate->HasFlag(kGateFlag)) {
        if (CGameWindow* window = CGameWindow::Instance(); window && GetScene())
            window->GetHud().GetSkipButton().SetEnabledForMinigame(true, GetScene()->GetName().CStr());
        // Forgetting the gate makes this a single event: the skip button is enabled once, and the
        // beads stay free even if the flag were set again.
        m_Gate = nullptr;
    }
    for (const auto& string : m_Strings) string->OkClip.Update();
}

void CRosaryMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    // The push and pop keep the additive mode and the glow colour to the beads; the ok clips below
    // are drawn with the state the caller had set.
    renderer.PushState();
    renderer.SetBlendMode(kAdditive);
    vx::misc::Color glow;
    glow.A = 150;
    renderer.SetColor(glow);
    for (const auto& string : m_Strings) {
        if (!string->Done) continue;
        for (const Bead* bead : string->Beads)
            if (IsBeadHome(*bead)) bead->Image->Render(renderer);
    }
    renderer.PopState();
    for (const auto& string : m_Strings)
        if (string->Done) string->OkClip.Render(renderer);
}

} // namespace game
