/*
 * Runs the press, timing, markers and drawing of one HUD button that either gives a hint or skips
 * a minigame. A click reaches OnPressed, which asks SetState for the activating state; SetState
 * first runs DoHint, and its result decides whether the state changes. Update then adds frame time
 * to m_Elapsed and moves activating to recharging to ready, while Draw turns the same two values
 * into the wipe of the images. DoHint points the markers at scene objects, and Update drops them
 * once they are spent. Init must come before a hint can work, because DoHint gives up without
 * views.
 */
#include "game/play/hud/HintButton.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/math/Quad.h"
#include "game/play/FrameTime.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/ClipObject.h"
#include "scene/Scene.h"
#include "scene/SceneScripts.h"
#include "scene/SceneView.h"
#include "scene/scripts/MinigameBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace game {

namespace {

using vx::misc::FloatVector;

constexpr std::uint32_t kCloseupSceneFlag = 2;
const FloatVector kScreenCentre(960.0f, 540.0f);
const FloatVector kOffScreen(-1000.0f, -1000.0f);

// Close-ups whose puzzle is never skipped, and puzzles whose Solve does
// nothing, so a skip of them would spend the recharge on nothing.
constexpr const char* kNeverSkippedScenes[] = {"06_Lock", "17_Apteka_Code", "23_Bardachek", "28_Lift_Panel"};
constexpr const char* kNeverSkippedTypes[] = {"bardachek", "hog_me", "panel", "safe"};

template <std::size_t N>
bool Listed(const char* const (&names)[N], const char* name)
{
    // A null name is never listed, so a caller with no scene name gets false rather than a null
    // strcmp.
    return name && std::any_of(std::begin(names), std::end(names),
                               [name](const char* listed) { return std::strcmp(listed, name) == 0; });
}

// A missing marker clip leaves the marker empty and the button working.
void LoadMarker(vx::misc::anim::CClip& clip)
{
    if (!clip.Load(CHintButton::kMarkerClip, true))
        vx::diag::ShowFormattedMessage("Error", "Can't load clip '%s'.", CHintButton::kMarkerClip);
    clip.SetPosition(kOffScreen);
}

void LoadCentred(vx::misc::anim::CClip& clip, const char* name)
{
    clip.Load(name, true);
    clip.SetPosition(kScreenCentre);
}

// Where a hint target stands: a clip object at the middle of its pictures.
FloatVector TargetPosition(const ka::CSceneObject& object)
{
    if (object.GetType() != ka::SceneObjectType::Clip) return object.GetPosition();
    const auto& clip = static_cast<const ka::CClipObject&>(object).GetClip();
    auto children = clip.GetConstObjects();
    // A clip without pictures has no middle, and the iterator must not be dereferenced at its end,
    // so the object's own position stands in.
    if (children.IsAtEnd()) return object.GetPosition();
    FloatVector low = children->GetPosition(), high = low;
    for (; !children.IsAtEnd(); children.Next()) {
        const FloatVector p = children->GetPosition();
        low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
        high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
    }
    // The middle of the bounds of the picture positions, not their average: pictures at (100,
    // 200), (120, 260) and (300, 400) give (200, 300), however many crowd one corner. Picture
    // sizes play no part.
    const FloatVector middle{(low.X + high.X) / 2.0f, (low.Y + high.Y) / 2.0f};
    // The pictures stand in the clip's own frame unless the clip places them in the scene's.
    return clip.IsAbsolute() ? middle : middle * clip.GetRenderMatrix();
}

// An active action block of the scene waits for that item (empty: an empty
// hand) on the object.
bool IsWanted(const ka::CScene& scene, const ka::CSceneObject& object, const ka::KeyString& item)
{
    ka::ISceneScripts* scripts = scene.GetScripts();
    // A scene without scripts waits for nothing, so a marker set there is never ended for being no
    // longer wanted.
    if (!scripts) return false;
    std::vector<ka::KeyString> items;
    scripts->GetExpectedItems(object, items);
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool IsOpen(CViewManager& views, const ka::CScene* scene)
{
    // Counts the main view and every open close-up, not just the top one. A marker in a room
    // covered by a close-up therefore survives, though IsMarkerShown keeps it undrawn until its
    // room is on top again.
    if (views.GetMainView()->GetScene() == scene) return true;
    for (int i = 0; i < views.GetCloseupCount(); ++i) {
        const CMinisceneView* closeup = views.GetCloseup(i);
        if (closeup && closeup->GetScene() == scene) return true;
    }
    return false;
}

// Where the second marker stands: a clip object at its clip's position.
FloatVector AcceptorPosition(const ka::CSceneObject& object)
{
    if (object.GetType() != ka::SceneObjectType::Clip) return object.GetPosition();
    return static_cast<const ka::CClipObject&>(object).GetClip().GetPosition();
}

} // namespace

// Every kind other than kSkip becomes kHint, so the rest of the class needs to test for kSkip
// only.
CHintButton::CHintButton(int kind) : m_Button(*this, "hint"), m_Kind(kind == kSkip ? kSkip : kHint), m_Sound(kSound)
{
    m_Button.SetPosition({kX, kY});
    m_Button.SetCallback([](CHintButton& owner, const ka::KeyString&) { owner.OnPressed(); });
    LoadCentred(m_Lamp, "clip_lamp_panel_idle");
    m_Lamp.Restart();
    // Both run on from loading; the markers wait at their first frame.
    LoadCentred(m_Grey, "hint_grey");
    m_Grey.Play();
    LoadCentred(m_Colour, "hint_color");
    m_Colour.Play();
    LoadCentred(m_Panel, m_Kind == kSkip ? "panel_skip" : "panel_hint");
    for (Marker& marker : m_Markers) {
        LoadMarker(marker.Clip);
        marker.Clip.Stop();
    }
    m_InventoryMarker.Load(kMarkerClip, true);
    m_InventoryMarker.SetPosition(kOffScreen);
    m_InventoryMarker.SetColor(vx::misc::Color(0, 255, 255, 255));
    ReadRechargeTimes();
}

CHintButton::~CHintButton()
{
    // The inventory holds a pointer to a member of this object, so it must be cleared before the
    // member dies. The inventory has to be alive here, or have been detached earlier by an Init
    // with a null inventory.
    if (m_Inventory) m_Inventory->SetHintMarker(nullptr);
}

void CHintButton::Init(CViewManager* views, CInventory* inventory)
{
    // The old inventory lets go of the marker first, so after a change of inventory only the new
    // one points at it.
    if (m_Inventory) m_Inventory->SetHintMarker(nullptr);
    m_Views = views;
    m_Inventory = inventory;
    if (m_Inventory) m_Inventory->SetHintMarker(&m_InventoryMarker);
}

void CHintButton::ReadRechargeTimes()
{
    // Every difficulty other than normal gets the hard times.
    const bool normal = CurrentDifficulty() == kDifficultyNormal;
    m_HintRechargeMs = normal ? kNormalHintMs : kHardHintMs;
    m_SkipRechargeMs = normal ? kNormalSkipMs : kHardSkipMs;
}

// ---- Input ----

bool CHintButton::OnPointerDown(const vx::misc::IntVector& point)
{
    if (m_State == kReady) m_Button.OnPointerDown(point);
    return true;
}

bool CHintButton::OnPointerMove(const vx::misc::IntVector& point)
{
    if (m_State == kReady) m_Button.OnPointerMove(point);
    return true;
}

bool CHintButton::OnPointerUp(const vx::misc::IntVector& point)
{
    if (m_State == kReady) m_Button.OnPointerUp(point);
    return true;
}

bool CHintButton::Contains(const vx::misc::IntVector& point) const { return m_Button.Contains(point); }

void CHintButton::OnPressed()
{
    // The times are read at the press, so a difficulty changed during a recharge does not alter
    // that recharge; it counts from the next press on.
    ReadRechargeTimes();
    if (m_State == kReady) SetState(kActivating);
}

// ---- States ----

void CHintButton::SetState(std::int32_t state)
{
    // The action runs before anything is changed: if it fails, both m_State and m_Elapsed stay as
    // they were. Asking for kActivating is thus never a plain assignment, as it can close
    // close-ups, place markers or skip a puzzle.
    if (state == kActivating && !DoHint()) return;
    if (state == kReady) HideMarkers();
    m_State = state;
    m_Elapsed = 0;
}

void CHintButton::HideMarkers()
{
    // Clearing Object is enough to hide these two, since Update and Draw pass over a marker
    // without one. The inventory marker is drawn elsewhere, so it is hidden by a zero alpha, the
    // first colour argument.
    for (Marker& marker : m_Markers) marker.Object = nullptr;
    m_InventoryMarker.SetColor(vx::misc::Color(0, 255, 255, 255));
}

void CHintButton::Restart()
{
    // The lamp is put out here because Update fades it only outside the recharging state; left
    // alone, it would stay lit through the whole recharge.
    m_Lamp.SetColor(vx::misc::Color(0, 255, 255, 255));
    m_State = kRecharging;
    m_Elapsed = 0;
}

void CHintButton::FinishRecharge()
{
    if (m_State == kRecharging) m_Elapsed = m_HintRechargeMs;
}

void CHintButton::SetEnabledForMinigame(bool enabled, const char* minigameScene)
{
    // The scene list wins over the caller's wish. With a null scene name the wish alone decides.
    m_Enabled = enabled && !Listed(kNeverSkippedScenes, minigameScene);
}

bool CHintButton::IsEnabled() const
{
    if (!m_Enabled) return false;
    if (m_Kind != kSkip) return true;
    const CMinigameManager* minigames = CMinigameManager::Instance();
    const ka::CMinigameBase* running = minigames ? minigames->GetSingleActive() : nullptr;
    // With no single minigame active there is no type to refuse, so the button counts as enabled.
    return !running || !Listed(kNeverSkippedTypes, running->GetMinigameName().CStr());
}

// ---- The action ----

bool CHintButton::DoSkip()
{
    CMinigameManager* minigames = CMinigameManager::Instance();
    // While the finish effect runs the puzzle is already ending; refusing here keeps the button
    // ready and its recharge unspent.
    if (!minigames || minigames->IsFinishEffectRunning()) return false;
    return minigames->Skip();
}

bool CHintButton::DoHint()
{
    // The check is passed over without views, so a skip button, which has none, still gets to
    // DoSkip. That is also why the skip branch stands before the test that demands views and a
    // window.
    if (m_Views && !m_Views->CanClick()) return false;
    if (m_Kind == kSkip) return DoSkip();
    if (!m_Views || !m_Views->GetWindow()) return false;
    CGameWindow& window = *m_Views->GetWindow();
    CHud& hud = window.GetHud();

    const ka::KeyString noItem;
    // While the speech follows an aura, the hint shows its object.
    if (hud.GetAura() != 0) {
        ka::CSceneView& view = *m_Views->GetTopOpenView();
        ka::CScene* scene = view.GetScene();
        if (!scene) return false;
        for (const auto& object : scene->GetObjects()) {
            const char* hint = object->GetHint();
            if (!hint || std::strcmp(hint, kAuraHint) != 0) continue;
            // Only the first object with the aura hint is marked. This branch looks at the top
            // view alone, closes no close-up and sets no second marker, and its success starts the
            // recharge.
            MarkTarget(*object, view.SceneToView(TargetPosition(*object)), *scene, noItem);
            return true;
        }
        return false;
    }

    const auto inventoryItems = [this](auto&& visit) {
        if (!m_Inventory) return false;
        for (int i = 0; i < CInventory::kCellCount; ++i) {
            // Cells are visited in order and empty ones skipped; the walk ends at the first visit
            // that returns true, so the lowest cell with a match wins.
            const ka::CSceneObject* item = m_Inventory->GetCell(i).Object;
            if (item && visit(i, item->GetPath())) return true;
        }
        return false;
    };

    // One pass per open close-up at most: each one with nothing to do is
    // closed at once and the pass goes on with the view below it.
    ka::CSceneView* view = m_Views->GetTopOpenView();
    ka::CSceneObject* target = nullptr;
    ka::CScene* scene = nullptr;
    int cell = -1;
    bool success = true;
    for (int pass = 0; pass <= CViewManager::kMaxCloseups && !target; ++pass) {
        scene = view->GetScene();
        if (!scene) return false;
        // Reset on each pass: an earlier view may have reported a waiting scene but no object
        // leading to it, which leaves success false, and that must not cost a real target in the
        // view below its recharge.
        success = true;
        // The order sets the priority within one view: what an empty hand can do, then what a
        // carried item can do, then exits. Exits come last because they only lead to work
        // elsewhere.
        target = scene->FindHintObject(noItem, true);
        if (target) break;
        inventoryItems([&](int i, const ka::KeyString& path) {
            target = scene->FindHintObject(path, true);
            // Only an item usable in this very scene sets cell. The later search for exits by item
            // leaves it at -1, so no inventory cell is pointed out for an item that is needed in
            // another room.
            if (target) cell = i;
            return target != nullptr;
        });
        if (target) break;
        // An exit toward the scene where work waits: marked, but no recharge.
        if (scene->FindHintScene(noItem)) {
            success = false;
            target = scene->FindHintObject(noItem, false);
            if (target) break;
        }
        inventoryItems([&](int, const ka::KeyString& path) {
            if (!scene->FindHintScene(path)) return false;
            target = scene->FindHintObject(path, false);
            return target != nullptr;
        });
        if (target) {
            success = false;
            break;
        }
        // Only a close-up may be closed to look beneath it. Reaching a scene without this flag
        // ends the search, and the press costs nothing.
        if (!scene->HasFlag(kCloseupSceneFlag)) return false;
        m_Views->CloseCloseups(scene);
        // The view must be fetched again after the closing, since the next pass and the later
        // SceneToView have to use the view that is now on top.
        view = m_Views->GetTopOpenView();
    }
    if (!target) return false;

    // The way back: the panel's back button glows instead of a marker.
    if (target->GetType() == ka::SceneObjectType::Area && std::strcmp(target->GetName().CStr(), kBackArea) == 0 &&
        !window.GetBackScene().empty()) {
        // Returning false keeps the button ready, so being shown the way back costs no recharge.
        // When the window has no back scene, the same area gets an ordinary marker instead.
        hud.ShowBackHint();
        m_Sound.Play();
        return false;
    }

    MarkTarget(*target, view->SceneToView(TargetPosition(*target)), *scene,
               cell >= 0 ? m_Inventory->GetCell(cell).Object->GetPath() : noItem);
    if (cell >= 0) {
        hud.ResetPanelLight();
        const vx::misc::IntVector at = m_Inventory->GetCell(cell).Position;
        // Moves from the cell's corner to its middle: a cell at (100, 900) puts the marker at
        // (145, 945).
        m_InventoryMarker.SetPosition(
            FloatVector(static_cast<float>(at.X + kCellMiddle), static_cast<float>(at.Y + kCellMiddle)));
        m_InventoryMarker.Restart();
        return success;
    }
    // Reached when no cell was chosen. With an item the inventory marker is the second pointer, so
    // the acceptor is looked up only here.
    MarkAcceptor(*scene, *view, *target);
    return success;
}

void CHintButton::MarkTarget(ka::CSceneObject& target, const FloatVector& at, ka::CScene& scene,
                             const ka::KeyString& item)
{
    Marker& marker = m_Markers[0];
    marker.Object = &target;
    marker.Scene = &scene;
    marker.Item = item;
    // Remembered at the moment of marking, so that EndSpentMarkers can tell a wait that has ended
    // from one that never existed.
    marker.Wanted = IsWanted(scene, target, item);
    marker.Clip.SetPosition(at);
    marker.Clip.Restart();
    m_Sound.Play();
    m_InventoryMarker.SetColor(vx::misc::Color(255, 255, 255, 255));
}

void CHintButton::MarkAcceptor(ka::CScene& scene, const ka::CSceneView& view, const ka::CSceneObject& target)
{
    // The target itself is treated as the item to be used: its path is the lookup key, except that
    // an area with a hint text is looked up by that text.
    ka::KeyString name = target.GetPath();
    const char* hint = target.GetHint();
    if (target.GetType() == ka::SceneObjectType::Area && hint && *hint) name = ka::KeyString(hint);
    // The hidden-object scene answers hint lookups of its own unless locked;
    // without one the scene is asked as it is.
    CMinigameManager* minigames = CMinigameManager::Instance();
    CHog* hog = minigames ? minigames->GetActiveHog() : nullptr;
    // The lock must cover just this one lookup. It is released before the early return below,
    // otherwise a missing acceptor would leave the hog locked.
    if (hog) hog->SetHintLookupLock(true);
    ka::CSceneObject* acceptor = scene.FindHintObject(name, true);
    if (hog) hog->SetHintLookupLock(false);
    if (!acceptor) return;
    Marker& marker = m_Markers[1];
    marker.Object = acceptor;
    marker.Scene = &scene;
    marker.Item = name;
    marker.Wanted = IsWanted(scene, *acceptor, name);
    marker.Clip.SetPosition(view.SceneToView(AcceptorPosition(*acceptor)));
    marker.Clip.Restart();
}

// ---- Frames ----

void CHintButton::EndSpentMarkers()
{
    for (Marker& marker : m_Markers) {
        if (!marker.Object) continue;
        const bool gone = !marker.Object->IsInteractive();
        const bool left = !m_Views || !IsOpen(*m_Views, marker.Scene);
        // The third reason applies only to markers that were wanted when set. A target no action
        // block waited for stays marked until it stops being interactive or its room is closed.
        if (!gone && !left && !(marker.Wanted && !IsWanted(*marker.Scene, *marker.Object, marker.Item))) continue;
        marker.Object = nullptr;
        // The item's cell was marked for the first marker's object.
        if (&marker == &m_Markers[0]) m_InventoryMarker.SetColor(vx::misc::Color(0, 255, 255, 255));
    }
}

bool CHintButton::IsMarkerShown(const Marker& marker)
{
    // Without views there is no top room to compare with, so a marker that has an object counts as
    // shown.
    if (!marker.Object || !m_Views) return marker.Object != nullptr;
    const ka::CSceneView* top = m_Views->GetTopOpenView();
    return top && top->GetScene() == marker.Scene;
}

void CHintButton::Update()
{
    // Only the recharge can be halted. An activation already begun runs to its end even if the
    // button is disabled meanwhile.
    const bool stopped = m_State == kRecharging && !IsEnabled();
    // Saturating: a loaded time may already stand near the limit.
    const std::int32_t dt = std::max(0, GetFrameDeltaMs());
    if (!stopped) m_Elapsed = m_Elapsed > INT32_MAX - dt ? INT32_MAX : m_Elapsed + dt;
    m_Panel.Update();
    // At most one change of state per frame. SetState puts m_Elapsed back to 0, so time beyond the
    // limit is dropped: an activation that reaches 2610 ms starts the recharge at 0, not at 10.
    if (m_State == kActivating && m_Elapsed >= kActivationMs)
        SetState(kRecharging);
    else if (m_State == kRecharging && m_Elapsed >= GetRechargeMs())
        SetState(kReady);
    // Placed after the state changes so that a fade begins in the frame its state does. The lamp
    // goes out during activation and comes up when ready: 250 ms into either, alpha is 0.5 and the
    // colour gets 127.
    if (m_State != kRecharging && m_Elapsed < kLampFadeMs) {
        const float t = static_cast<float>(m_Elapsed) / static_cast<float>(kLampFadeMs);
        const float alpha = m_State == kActivating ? 1.0f - t : t;
        m_Lamp.SetColor(vx::misc::Color(static_cast<int>(alpha * 255.0f), 255, 255, 255));
    }
    m_Lamp.Update();
    m_Colour.Update();
    m_Grey.Update();
    EndSpentMarkers();
    for (Marker& marker : m_Markers)
        if (marker.Object) marker.Clip.Update();
    // During a scene switch the markers stay at their start.
    if (CViewSwitcher::GetCurrent()) {
        m_Markers[1].Clip.Stop();
        m_Markers[0].Clip.Stop();
    }
}

float CHintButton::GetWipeLine() const
{
    const auto h = static_cast<float>(m_Button.GetSize().Y);
    const auto elapsed = static_cast<float>(m_Elapsed);
    // For a button 100 high, half of the recharge gives 975 + 50 = 1025, and the line climbs
    // towards 975 as time passes. Halfway through the activation it is also 1025, but moving down
    // towards 1075.
    if (m_State == kRecharging)
        return static_cast<float>(kY) + h * (1.0f - elapsed / static_cast<float>(GetRechargeMs()));
    if (m_State == kActivating) return static_cast<float>(kY) + h * elapsed / static_cast<float>(kActivationMs);
    return static_cast<float>(kY);
}

void CHintButton::Draw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    if (m_State != kReady) {
        // Axis-aligned: the clip is a scissor across the button, down past it.
        const float line = GetWipeLine();
        const vx::misc::IntVector size = m_Button.GetSize();
        const auto bottom = static_cast<float>(kY + 2 * size.Y);
        // With a height of 100 the region ends at 1175, so a line at 1025 leaves 150. The max
        // keeps the height from going negative if the line ever falls below that end.
        renderer.ClipToRect(vx::misc::FloatQuad(static_cast<float>(kX), line, static_cast<float>(size.X),
                                                std::max(0.0f, bottom - line)));
    }
    m_Button.Draw(renderer);
    m_Colour.Render(renderer);
    m_Grey.Render(renderer);
    // The clip ends here, so the lamp, the markers and the panel are drawn whole while the images
    // are wiped.
    renderer.PopState();

    if (m_Kind == kSkip) {
        renderer.PushColor();
        renderer.SetColor(vx::misc::Color(255, 150, 150, 255));
        m_Lamp.Render(renderer);
        renderer.PopColor();
    } else {
        m_Lamp.Render(renderer);
    }
    for (Marker& marker : m_Markers) {
        if (!IsMarkerShown(marker)) continue;
        renderer.PushState();
        renderer.MultiplyTransform(ZoomAbout(marker.Clip.GetPosition(), kMarkerScale));
        marker.Clip.Render(renderer);
        renderer.PopState();
    }
    m_Panel.Render(renderer);
}

// ---- Saved game ----

void CHintButton::Save(ka::CSaveWriter& writer) const
{
    // State first, then time: Load reads the two values in this order.
    writer.WriteInt32(m_State);
    writer.WriteInt32(m_Elapsed);
}

bool CHintButton::Load(ka::CSaveReader& reader)
{
    const std::int32_t state = reader.ReadInt32();
    const std::int32_t elapsed = reader.ReadInt32();
    // Checked before any member is touched, so a failed read leaves the button and its markers as
    // they were.
    if (reader.Failed()) return false;
    HideMarkers();
    // A damaged state would leave the button stuck: it loads as ready.
    const bool known = state == kReady || state == kActivating || state == kRecharging;
    if (!known || elapsed < 0) {
        m_State = kReady;
        m_Elapsed = 0;
        return true;
    }
    // Assigned directly, not through SetState: a loaded activating state must only continue its
    // timing, not perform the hint or skip a second time.
    m_State = state;
    m_Elapsed = elapsed;
    return true;
}

} // namespace game
