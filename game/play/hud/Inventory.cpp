/*
 * Keeps the taken objects packed in the first m_Count cells and animates their way between strip,
 * hand and scene. AddItem and StartReturnFlight borrow a slot from NextFlight, and Update moves it
 * frame by frame until it lands, which brings back the icon in its cell or the object in its
 * scene. Clicks go through HitCell to the hand, while Update tests hovering itself from the last
 * pointer position. SetRect must place the origin before flights, hover or clicks can match what
 * Draw shows. Cells and flights only point to objects of the level, and Save and Load name them by
 * path.
 */
#include "game/play/hud/Inventory.h"

#include "anim/Clip.h"
#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "game/play/FrameTime.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/Texture.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneView.h"

#include <cstring>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

// Set on both emitters of a slot while it rests: the constructor and each landing set it,
// StartParticles clears it.
constexpr std::int32_t kParticlesOff = 0x8000;

// Looks the hint up as an image name in the object's own scene. An empty hint or "!" names no
// image, and an object without a scene gives null, so callers need a fallback.
vx::graphics::CTexture* HintImage(const ka::CSceneObject& object)
{
    const char* hint = object.GetHint();
    ka::CImageObject* image = nullptr;
    if (hint[0] != '\0' && std::strcmp(hint, "!") != 0 && object.GetScene() &&
        object.GetScene()->FindImage(hint, image) && image)
        return image->GetImage();
    return nullptr;
}

// The picture a held or returning object flies or is carried with: the image
// its hint names, its own image, else its inventory icon.
vx::graphics::CTexture* CarriedImage(const ka::CSceneObject& object)
{
    if (vx::graphics::CTexture* image = HintImage(object)) return image;
    if (const auto* own = dynamic_cast<const ka::CImageObject*>(&object); own && own->GetImage())
        return own->GetImage();
    return CHand::FindIcon(object);
}

// The point is the icon's middle: an icon 64 wide at x = 100 is drawn from 68 to 132. A null icon
// draws nothing, so callers pass on what the lookup gave them.
void DrawCentred(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* icon, float x, float y)
{
    if (!icon) return;
    const float w = static_cast<float>(icon->GetWidth());
    const float h = static_cast<float>(icon->GetHeight());
    renderer.DrawFrame(icon, {x - w / 2, y - h / 2, w, h}, -1, vx::misc::Color());
}

} // namespace

CInventory::CInventory() : m_TakeSound("effects_take_item")
{
    auto& time = vx::core::CTimeSystem::Instance();
    // Cell positions are relative to the origin and stay fixed from here on (0, 115, 230 up to
    // 2185); later code moves objects between cells, never the cells.
    for (int i = 0; i < kCellCount; ++i) m_Cells[i].Position = {kCellStep * i, 0};
    for (Flight& flight : m_Flights) {
        flight.Trail.SetTimer(time.CreateTimer());
        flight.Head.SetTimer(time.CreateTimer());
        flight.Trail.Load("trail_pick_object");
        flight.Head.Load("trail_pick_object1");
        flight.Trail.SetFlags(flight.Trail.GetFlags() | kParticlesOff);
        flight.Head.SetFlags(flight.Head.GetFlags() | kParticlesOff);
    }
}

CInventory::~CInventory() = default;

// Hand, views and HUD are stored unchecked; each use tests for null and falls back, for instance
// to raw scene coordinates or the default label.
void CInventory::Init(CHand* hand, CViewManager* views, const CHud* hud)
{
    m_Hand = hand;
    m_Views = views;
    m_Hud = hud;
    m_Font = vx::core::CFontManager::Instance().FindFont("font_24");
}

// Only the corner counts; width and height are ignored. The first cell starts 200 right of and 100
// below it, so a corner at (960, 540) puts it at (1160, 640).
void CInventory::SetRect(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t)
{
    m_Origin = {x + 200, y + 100};
    m_Scale = 1.0f;
}

// Searches filled cells only, so a null object gives -1 instead of matching an empty cell.
int CInventory::FirstCellOf(const ka::CSceneObject* object) const
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Cells[i].Object == object) return i;
    return -1;
}

// Searches from the end: AddItem does not refuse an object already in the strip, and of two cells
// this finds the newer one.
int CInventory::LastCellOf(const ka::CSceneObject* object) const
{
    for (int i = m_Count - 1; i >= 0; --i)
        if (m_Cells[i].Object == object) return i;
    return -1;
}

bool CInventory::Contains(const ka::CSceneObject* object) const
{
    // Empty cells hold null and the loop below visits them too, so without this test a null object
    // would count as contained.
    if (!object) return false;
    for (const Cell& cell : m_Cells)
        if (cell.Object == object) return true;
    return false;
}

// Hands out the slots in turn (0, 1, 2, 3, 0), so a fifth flight started while four are in the air
// takes the oldest one's slot. The caller must set object, icon and direction, because the slot
// keeps the old icon and direction.
CInventory::Flight& CInventory::NextFlight()
{
    Flight& flight = m_Flights[m_NextFlight];
    // An earlier flight in this slot is cut short: its icon shows in its
    // cell, an object on its way home at its place (nothing else would).
    if (flight.Object) {
        const int cell = FirstCellOf(flight.Object);
        if (cell >= 0) m_Cells[cell].Taking = false;
        if (!flight.ToInventory) flight.Object->ClearFlags(ka::kObjectHidden);
        flight.Object = nullptr;
    }
    m_NextFlight = (m_NextFlight + 1) % kFlightCount;
    return flight;
}

// Clears the off bit before the reset, so both emitters begin the new flight switched on and
// without a rest of the slot's previous one.
void CInventory::StartParticles(Flight& flight)
{
    flight.Trail.SetFlags(flight.Trail.GetFlags() & ~kParticlesOff);
    flight.Head.SetFlags(flight.Head.GetFlags() & ~kParticlesOff);
    flight.Trail.Reset();
    flight.Head.Reset();
}

FloatVector CInventory::ScenePosition(const ka::CSceneObject& object) const
{
    FloatVector p = object.GetPosition();
    // A clip object is placed by its clip, so the clip's position replaces the object's own.
    if (const auto* clip = dynamic_cast<const ka::CClipObject*>(&object)) p = clip->GetClip().GetPosition();
    // Flights are drawn in screen space, so the point goes through the top view; without a view it
    // stays in scene coordinates.
    ka::CSceneView* top = m_Views ? m_Views->GetTopView() : nullptr;
    return top ? top->SceneToView(p) : p;
}

// Appends the object at the end; a full strip shows an error and leaves everything as it was, with
// no sound and no flight. Without animation the icon shows at once, since cells past the count are
// kept with Taking false.
void CInventory::AddItem(ka::CSceneObject* object, bool animate)
{
    if (!object) return;
    if (m_Count >= kCellCount) {
        vx::diag::ShowMessageBox("Error", "No free cells left in inventory.");
        return;
    }
    Cell& cell = m_Cells[m_Count];
    cell.Object = object;
    cell.Icon = CHand::FindIcon(*object);
    m_TakeSound.Play();
    if (animate) {
        cell.Taking = true;
        Flight& flight = NextFlight();
        flight.Object = object;
        flight.Icon = cell.Icon;
        StartParticles(flight);
        flight.ToInventory = true;
        // An object in the hand starts its flight there; an image or clip starts where it lies in
        // the scene.
        if (m_Hand && m_Hand->GetHeldObject() == object)
            flight.Position = CHand::GetPosition();
        else if (object->GetType() == ka::SceneObjectType::Image || object->GetType() == ka::SceneObjectType::Clip)
            flight.Position = ScenePosition(*object);
    }
    // The count grows last, so the cell search in NextFlight still sees only the earlier cells and
    // cannot clear the taking flag just set on the new one.
    ++m_Count;
}

// Closes the gap so the filled cells stay contiguous: removing cell 1 of 4 moves cells 2 and 3 to
// 1 and 2, empties cell 3 and leaves a count of 3. Returns false for an object that is not in the
// strip.
bool CInventory::RemoveItem(ka::CSceneObject* object)
{
    const int first = FirstCellOf(object);
    if (first < 0) return false;
    // The hand lets go first, while the object still has its cell.
    if (m_Hand && m_Hand->GetHeldObject() == object) m_Hand->Release();
    // Each later object moves up one cell with its icon and its taking flag.
    for (int i = first; i + 1 < m_Count; ++i) {
        m_Cells[i].Object = m_Cells[i + 1].Object;
        m_Cells[i].Icon = m_Cells[i + 1].Icon;
        m_Cells[i].Taking = m_Cells[i + 1].Taking;
    }
    Cell& last = m_Cells[m_Count - 1];
    last.Object = nullptr;
    last.Icon = nullptr;
    last.Taking = false;
    --m_Count;
    // The last filled cell is now empty, so a hover index on it must not survive.
    if (m_Hovered >= m_Count) m_Hovered = -1;
    return true;
}

void CInventory::StartReturnFlight(ka::CSceneObject* object)
{
    if (!object) return;
    Flight& flight = NextFlight();
    flight.Object = object;
    // The reused slot may still hold true from an earlier flight; the loop below sets it again
    // only when the object has a cell.
    flight.ToInventory = false;
    for (int i = 0; i < m_Count; ++i) {
        if (m_Cells[i].Object != object) continue;
        m_Cells[i].Taking = true;
        flight.Icon = m_Cells[i].Icon;
        flight.ToInventory = true;
    }
    // No cell means the object goes home to its scene, so it flies with the picture the hand would
    // carry.
    if (!flight.ToInventory) flight.Icon = CarriedImage(*object);
    StartParticles(flight);
    // The hand must still report the object as held at this moment for the flight to start at the
    // pointer.
    if (m_Hand && m_Hand->GetHeldObject() == object) flight.Position = CHand::GetPosition();
}

// Flights and the hint marker advance in either mode; hovering and the label run only when
// notHogMode is true.
void CInventory::Update(bool notHogMode)
{
    if (m_HintMarker) m_HintMarker->Update();
    const std::int32_t dt = GetFrameDeltaMs();
    for (Flight& flight : m_Flights) {
        // A slot without an object is still updated while particles are left, so the trail fades
        // out after landing instead of freezing.
        if (!flight.Object && flight.Trail.GetParticleCount() <= 0 && flight.Head.GetParticleCount() <= 0) continue;
        flight.Trail.Update();
        flight.Head.Update();
        if (!flight.Object) continue;
        // Distance covered in this frame: 16 ms at 1000 px/s gives 16 px.
        const float step = static_cast<float>(dt) * kFlightSpeed / 1000.0f;
        FloatVector target;
        if (flight.ToInventory) {
            // The cell is looked up anew each frame, so the flight follows an object that moves up
            // after a removal. One removed in mid-flight heads for the first cell.
            const int j = LastCellOf(flight.Object);
            target = {static_cast<float>(m_Origin.X + kCellStep * (j < 0 ? 0 : j) + kCellSize / 2),
                      static_cast<float>(m_Origin.Y + kCellSize / 2)};
        } else {
            target = ScenePosition(*flight.Object);
        }
        const float dx = target.X - flight.Position.X;
        const float dy = target.Y - flight.Position.Y;
        const float distance2 = dx * dx + dy * dy;
        // Closer than one step counts as arrived; a full step would overshoot and the icon would
        // swing around the target.
        if (distance2 < step * step) {
            const int cell = FirstCellOf(flight.Object);
            if (cell >= 0) m_Cells[cell].Taking = false;
            // The scene object stayed hidden during the flight, so that it was not seen twice; it
            // shows only now.
            if (!flight.ToInventory) flight.Object->ClearFlags(ka::kObjectHidden);
            flight.Object = nullptr;
            flight.Trail.SetFlags(flight.Trail.GetFlags() | kParticlesOff);
            flight.Head.SetFlags(flight.Head.GetFlags() | kParticlesOff);
            flight.Trail.MoveTo(target);
            flight.Head.MoveTo(target);
            flight.Position = target;
        } else {
            const float distance = std::sqrt(distance2);
            flight.Position.X += dx / distance * step;
            flight.Position.Y += dy / distance * step;
            flight.Trail.MoveTo(flight.Position);
            flight.Head.MoveTo(flight.Position);
        }
    }
    if (!notHogMode) return;

    const float seconds = static_cast<float>(dt) / 1000.0f;
    m_HoverTime += seconds;
    m_Label.Update(seconds);
    int under = -1;
    // Tested every frame against the stored pointer, so a resting pointer also notices an item
    // that arrives under it.
    for (int i = 0; i < kCellCount && under < 0; ++i) {
        const Cell& cell = m_Cells[i];
        const int x = m_Origin.X + cell.Position.X, y = m_Origin.Y + cell.Position.Y;
        if (cell.Object && m_LastPointer.X >= x && m_LastPointer.X < x + kCellSize && m_LastPointer.Y >= y &&
            m_LastPointer.Y < y + kCellSize)
            under = i;
    }
    // The first frame over another cell only records it and restarts the time; resting counts from
    // the next frame.
    if (under < 0 || under != m_Hovered) {
        m_Hovered = under;
        m_HoverTime = 0.0f;
        HideLabel();
        return;
    }
    // Once shown, the label stays until the pointer leaves the cell.
    if (m_LabelShown) return;
    m_HoverTime += seconds;
    if (m_HoverTime > kLabelDelay) {
        m_HoverTime = 0.0f;
        const Cell& cell = m_Cells[under];
        const std::int32_t label =
            m_Hud ? m_Hud->GetQuestItemLabel(cell.Object->GetName().CStr()) : CHud::kDefaultItemLabel;
        m_LabelShown = true;
        m_Label.Show(label, {static_cast<float>(m_Origin.X + cell.Position.X + kCellSize / 2),
                             static_cast<float>(m_Origin.Y + cell.Position.Y)});
    }
}

// Counts the staged flags that are set, whichever they are: 8 and 32 without 16 give "2/3". The
// table needs one text more than kStagedFlags has entries, so a new flag needs a new text or the
// index runs past the end.
const char* CInventory::StageText(const ka::CSceneObject& object)
{
    int n = 0;
    for (std::uint16_t flag : kStagedFlags)
        if (object.HasFlag(flag)) ++n;
    static const char* const kTexts[] = {"0/3", "1/3", "2/3", "3/3"};
    return kTexts[n];
}

void CInventory::Draw(vx::graphics::CRenderer& renderer)
{
    // Flights keep screen positions, so they are drawn before the strip's transform is pushed;
    // everything after it is relative to the origin.
    for (Flight& flight : m_Flights) {
        if (!flight.Object && flight.Trail.GetParticleCount() <= 0 && flight.Head.GetParticleCount() <= 0) continue;
        flight.Trail.Render(renderer);
        flight.Head.Render(renderer);
        if (flight.Object) DrawCentred(renderer, flight.Icon, flight.Position.X, flight.Position.Y);
    }
    renderer.PushState();
    renderer.MultiplyTransform(
        vx::misc::FloatMatrix::MakeScale(m_Scale, m_Scale) *
        vx::misc::FloatMatrix::MakeTranslation(static_cast<float>(m_Origin.X), static_cast<float>(m_Origin.Y)));
    CGameWindow* window = CGameWindow::Instance();
    CHog* hog = window ? window->GetMinigameManager().GetActiveHog() : nullptr;
    if (hog) {
        hog->DrawList(renderer);
    } else {
        const ka::CSceneObject* held = m_Hand ? m_Hand->GetHeldObject() : nullptr;
        for (const Cell& cell : m_Cells) {
            // The held object is skipped because the hand carries it, and a taking one because its
            // flight draws the icon.
            if (!cell.Object || cell.Object == held || cell.Taking) continue;
            const float x = static_cast<float>(cell.Position.X + m_CellOffset + kCellSize / 2);
            DrawCentred(renderer, cell.Icon, x, static_cast<float>(cell.Position.Y + kCellSize / 2));
            if (std::strcmp(cell.Object->GetHint(), "staged") == 0 && m_Font) {
                const char* text = StageText(*cell.Object);
                // The counter is plain ASCII, so widening it character by character gives valid
                // UTF-16.
                const std::u16string wide(text, text + std::strlen(text));
                renderer.DrawText(m_Font, wide, {cell.Position.X, cell.Position.Y + 67, kCellSize, kCellSize}, 0, 0,
                                  vx::misc::Color(), vx::misc::Color(0, 0, 0, 0), vx::misc::Color(0, 0, 0, 0),
                                  vx::misc::Color(0, 0, 0, 0), 0, 0);
            }
        }
        if (m_HintMarker) {
            const FloatVector at = m_HintMarker->GetPosition();
            renderer.PushState();
            // Enlarges the marker around its own position: that point stays put, and one 10 px to
            // its right lands 15 px to its right.
            renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-at.X, -at.Y) *
                                       vx::misc::FloatMatrix::MakeScale(1.5f, 1.5f) *
                                       vx::misc::FloatMatrix::MakeTranslation(at.X, at.Y));
            m_HintMarker->Render(renderer);
            renderer.PopState();
        }
        // Every running puzzle says what it wants, also one the skip may not skip.
        if (window && window->GetMinigameManager().GetSingleActive()) window->GetMinigameManager().DrawPanel(renderer);
    }
    renderer.PopState();
}

void CInventory::HideLabel()
{
    // Once: every Hide would start its fade-out again.
    if (!m_LabelShown) return;
    m_LabelShown = false;
    m_Label.Hide();
}

void CInventory::DrawLabel(vx::graphics::CRenderer& renderer) { m_Label.DrawBubble(renderer); }

// While a minigame is active it returns true and keeps the old pointer position, so the hover test
// does not follow the pointer.
bool CInventory::OnPointerMove(const IntVector& point)
{
    CGameWindow* window = CGameWindow::Instance();
    if (window && window->GetMinigameManager().GetSingleActive()) return true;
    m_LastPointer = point;
    return false;
}

// Cells are 90 wide at steps of 115, which leaves gaps of 25: x = 100 lies between cells 0 and 1
// and gives -1, x = 120 gives 1. Because of kClickWidth, cell 10 (from 1150) answers only on its
// first 25 px and later cells not at all.
int CInventory::HitCell(const IntVector& point) const
{
    const float px = static_cast<float>(point.X - m_Origin.X);
    const float py = static_cast<float>(point.Y - m_Origin.Y);
    if (py < 0 || py >= kCellSize * m_Scale || px < 0 || px >= kClickWidth * m_Scale) return -1;
    for (int i = 0; i < kCellCount; ++i) {
        const float left = m_Scale * static_cast<float>(m_Cells[i].Position.X + m_CellOffset);
        // Cells run left to right, so once one starts beyond the point it lies in a gap and no
        // later cell can match.
        if (left > px) return -1;
        if (px < left + kCellSize * m_Scale) return i;
    }
    return -1;
}

// True means the press hit a cell, even an empty one; a gap gives false.
bool CInventory::OnPointerDown(const IntVector& point)
{
    const int hit = HitCell(point);
    if (hit < 0) return false;
    ka::CSceneObject* held = m_Hand ? m_Hand->GetHeldObject() : nullptr;
    if (held) {
        // A scene object in the hand: the strip does nothing with it.
        if (!Contains(held)) return true;
        m_Hand->Release();
    }
    ka::CSceneObject* object = m_Cells[hit].Object;
    // Clicking the held object's own cell only puts it back; another filled cell swaps the two in
    // one click.
    if (object && object != held && m_Hand) m_Hand->TakeFromInventory(object);
    return true;
}

ka::KeyString CInventory::GetItemNameAt(const IntVector& point) const
{
    const int hit = HitCell(point);
    if (hit < 0 || !m_Cells[hit].Object) return {};
    return ka::KeyString(m_Cells[hit].Object->GetName().CStr());
}

// Load reads these fields in the same order, so both must change together. With cell 1 of 3 held,
// this writes true, the held path, the returning path, 2, and the paths of cells 0 and 2.
void CInventory::Save(ka::CSaveWriter& writer) const
{
    const ka::CSceneObject* held = m_Hand ? m_Hand->GetHeldObject() : nullptr;
    const ka::KeyString heldPath = held ? held->GetPath() : ka::KeyString();
    int heldCell = -1;
    for (int i = 0; i < m_Count && held; ++i)
        if (m_Cells[i].Object->GetPath() == heldPath) {
            heldCell = i;
            break;
        }
    const ka::CSceneObject* returning = m_Hand ? m_Hand->GetReturningObject() : nullptr;
    // False together with a held path means the hand holds a scene object that is not in the
    // strip.
    writer.WriteBool(heldCell >= 0);
    writer.WriteName(heldPath);
    writer.WriteName(returning ? returning->GetPath() : ka::KeyString());
    writer.WriteInt32(m_Count - (heldCell >= 0 ? 1 : 0));
    for (int i = 0; i < m_Count; ++i)
        if (i != heldCell) writer.WriteName(m_Cells[i].Object->GetPath());
}

void CInventory::Clear()
{
    for (Cell& cell : m_Cells) {
        cell.Object = nullptr;
        cell.Icon = nullptr;
        cell.Taking = false;
    }
    m_Count = 0;
    for (Flight& flight : m_Flights) {
        flight.Object = nullptr;
        flight.Icon = nullptr;
    }
    m_Hovered = -1;
    HideLabel();
}

// Resolves each path into a local array first, so a false return leaves cells and hand as they
// were. A strip item the level lacks refuses the block, unlike a held or returning one.
bool CInventory::Load(ka::CSaveReader& reader, ka::CQuestLevel& level)
{
    const bool heldInInventory = reader.ReadBool();
    const ka::KeyString heldPath = reader.ReadName();
    const ka::KeyString returningPath = reader.ReadName();
    const std::int32_t n = reader.ReadInt32();
    // With the held object appended, 20 saved paths would fill a 21st cell.
    if (reader.Failed() || n < 0 || n > kCellCount || (heldInInventory && !heldPath.IsEmpty() && n >= kCellCount))
        return false;
    std::array<ka::CSceneObject*, kCellCount> objects{};
    for (std::int32_t i = 0; i < n; ++i) {
        const ka::KeyString path = reader.ReadName();
        if (reader.Failed()) return false;
        objects[i] = level.FindObjectByPath(path.CStr());
        if (!objects[i]) return false;
    }
    // A held or returning object the level no longer has is left out; the
    // rest of the game still loads.
    const auto find = [&level](const ka::KeyString& path, const char* what) -> ka::CSceneObject* {
        if (path.IsEmpty()) return nullptr;
        ka::CSceneObject* object = level.FindObjectByPath(path.CStr());
        if (!object)
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "inventory: the saved %s object \"%s\" is not in the level: left out",
                                             what, path.CStr());
        return object;
    };
    ka::CSceneObject* held = find(heldPath, "held");
    ka::CSceneObject* returning = find(returningPath, "returning");

    for (Cell& cell : m_Cells) {
        cell.Object = nullptr;
        cell.Icon = nullptr;
        cell.Taking = false;
    }
    m_Hovered = -1;
    HideLabel();
    for (std::int32_t i = 0; i < n; ++i) {
        m_Cells[i].Object = objects[i];
        m_Cells[i].Icon = CHand::FindIcon(*objects[i]);
    }
    m_Count = n;
    if (held && heldInInventory) {
        // The held object comes back as the last cell, not its old one, and the hand stays empty.
        m_Cells[m_Count].Object = held;
        m_Cells[m_Count].Icon = CHand::FindIcon(*held);
        ++m_Count;
    } else if (held && m_Hand && m_Hand->IsEmpty()) {
        m_Hand->TakeWithIcon(held, CarriedImage(*held));
        // The hand shows it now, so its scene must not draw it as well.
        held->AddFlags(ka::kObjectHidden);
    }
    // A returning object goes back as live play hands it back: at the hand's
    // first idle frame, into the inventory or shown in its scene.
    if (returning && !Contains(returning) && m_Hand) m_Hand->SetReturningObject(returning);
    return true;
}

} // namespace game
