/*
 * Runs a decorating puzzle in which pieces go from the scene into the hand and from there onto
 * matching drop areas. Init pairs every scene object with its optional clip. OnPointerDown then
 * walks that list and decides by name whether the press takes a piece, opens the lid or places
 * what is held. Place shows the final picture, empties the hand and raises m_Placed, the count
 * that gates the lid, starts the tutorial and solves the puzzle. Update only animates pieces
 * placed since Init, and Save and Load carry the count alone.
 */
#include "game/minigames/CakeMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/HintButton.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/TutorManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace game {

namespace {

void Warn(const char* text, const char* name)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "cake: %s '%s'", text, name);
}

// The name with its last character replaced.
std::string WithLast(const char* name, char last)
{
    std::string out = name;
    if (!out.empty()) out.back() = last;
    return out;
}

bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

// Null while there is no game window, so callers test it before they touch the hand or the
// inventory.
CHud* Hud()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud() : nullptr;
}

// Gives 0 without a profile store, which leaves the lid free to open.
int TutorialMode()
{
    const CProfileManager* store = CProfileManager::Instance();
    return store ? store->GetTutorialMode() : 0;
}

} // namespace

// ---- A cake object ----

void CCakeObject::Activate()
{
    m_Active = true;
    m_Object->SetAlpha(0.0f);
    if (m_Clip) m_Clip->Restart();
}

// Objects never activated are left alone, so a decoration restored from a saved game keeps the
// look the scene gives it.
void CCakeObject::Update(float dt)
{
    if (!m_Active) return;
    // A piece without a clip gains 2 alpha per second and so fades in over half a second: with dt
    // 0.1 it goes 0, 0.2, 0.4 and so on, capped at 1.
    if (m_Clip)
        m_Clip->Update();
    else
        m_Object->SetAlpha(std::min(1.0f, 2.0f * dt + std::fabs(m_Object->GetAlpha())));
}

// ---- The cake ----

CCakeMinigame::Kind CCakeMinigame::KindOf(const char* name)
{
    // The last character is tested first, so "rose_3" gives None and cannot be picked up again,
    // while "rose_1" gives Rose. "area_ros" lacks the final e and matches no row, which keeps it a
    // drop area.
    const std::size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '3') return Kind::None;
    static constexpr struct {
        const char* part;
        Kind kind;
    } kKinds[] = {{"candle", Kind::Candle}, {"flower", Kind::Flower},       {"snail", Kind::Snail},
                  {"cream", Kind::Cream},   {"butterfly", Kind::Butterfly}, {"rose", Kind::Rose}};
    for (const auto& row : kKinds)
        if (Contains(name, row.part)) return row.kind;
    return Kind::None;
}

// Butterflies are matched by full name because their kind alone cannot tell the two areas apart:
// "butterfly1_1" belongs on area2 and "butterfly2_1" on area3.
bool CCakeMinigame::Accepts(const char* area, const char* held)
{
    const Kind kind = KindOf(held);
    if (std::strcmp(area, "area1") == 0) return kind == Kind::Candle;
    if (std::strcmp(area, "area2") == 0)
        return kind == Kind::Snail || kind == Kind::Cream || std::strcmp(held, "butterfly1_1") == 0;
    if (std::strcmp(area, "area3") == 0) return kind == Kind::Flower || std::strcmp(held, "butterfly2_1") == 0;
    if (std::strcmp(area, "area_ros") == 0) return kind == Kind::Rose;
    return false;
}

void CCakeMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    m_Objects.clear();
    // Load must come after this, or the restored count would be lost.
    m_Placed = 0;
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    m_Objects.reserve(scene->GetObjectCount());
    for (const auto& object : scene->GetObjects()) {
        const std::string clipName = std::string("clip_") + object->GetName().CStr();
        ka::CClipObject* clip = nullptr;
        // A failed lookup may still hand back a placeholder; the null makes Update use the fade
        // instead.
        if (!scene->FindClip(clipName.c_str(), clip)) clip = nullptr;
        m_Objects.emplace_back(object.get(), clip);
    }
}

void CCakeMinigame::OnActivate()
{
    if (CHud* hud = Hud(); hud && GetScene())
        hud->GetSkipButton().SetEnabledForMinigame(false, GetScene()->GetName().CStr());
}

const CCakeObject* CCakeMinigame::FindCakeObject(const ka::CSceneObject* object) const
{
    for (const CCakeObject& cake : m_Objects)
        if (cake.GetObject() == object) return &cake;
    return nullptr;
}

void CCakeMinigame::OpenLid()
{
    // In tutorial mode 1 a press on the lid with 17 placed does nothing; with 18 it opens.
    if (TutorialMode() == 1 && m_Placed < kBeforeRose) return;
    const ka::CSceneView* view = GetView();
    // The clip is played in the scene the view is showing, with the puzzle's own scene as the
    // fallback, while the rose and the lid are changed in the puzzle's own scene.
    const ka::CScene* shown = view ? view->GetScene() : GetScene();
    if (shown) shown->GetClip(kCapClip)->Restart();
    if (ka::CSceneObject* rose = GetScene()->FindObject(kRose))
        rose->ClearFlags(ka::kObjectHidden);
    else
        Warn("no rose under the lid:", kRose);
    // Once hidden, the lid is skipped by the hit tests and cannot be opened twice.
    if (ka::CSceneObject* lid = GetScene()->FindObject(kLid)) lid->AddFlags(ka::kObjectHidden);
}

void CCakeMinigame::Place(ka::CSceneObject& area, ka::CSceneObject& held)
{
    // For example, a held "rose_1" uncovers "rose_3".
    const std::string finalName = WithLast(held.GetName().CStr(), '3');
    if (ka::CSceneObject* placed = GetScene()->FindObject(finalName.c_str())) {
        placed->ClearFlags(ka::kObjectHidden);
        for (CCakeObject& cake : m_Objects)
            if (cake.GetObject() == placed) cake.Activate();
    } else {
        // The count still rises below, since otherwise a missing picture would keep the puzzle
        // from ever reaching 19.
        Warn("no final place, the decoration counts without it:", finalName.c_str());
    }
    CHud* hud = Hud();
    if (hud && std::strcmp(area.GetName().CStr(), "area_ros") == 0) hud->GetInventory().RemoveItem(&held);
    if (hud) hud->GetHand().Release();
    ++m_Placed;
}

// Reports pieces that can be taken and the lid, but not the drop areas, using the same hidden and
// hit tests as OnPointerDown.
bool CCakeMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (const CCakeObject& cake : m_Objects) {
        const ka::CSceneObject& object = *cake.GetObject();
        if (object.HasFlag(ka::kObjectHidden) || !object.HitTest(at)) continue;
        const char* name = object.GetName().CStr();
        if (KindOf(name) != Kind::None || std::strcmp(name, kLid) == 0) return true;
    }
    return false;
}

bool CCakeMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    CHud* hud = Hud();
    // Kept to tell whether this very press raised the count to 18.
    const std::int32_t before = m_Placed;
    for (const CCakeObject& cake : m_Objects) {
        ka::CSceneObject& object = *cake.GetObject();
        if (object.HasFlag(ka::kObjectHidden) || !object.HitTest(at)) continue;
        const char* name = object.GetName().CStr();
        if (KindOf(name) != Kind::None) {
            if (std::strcmp(name, kRose) == 0) {
                if (hud) {
                    hud->GetInventory().AddItem(&object, true);
                    hud->ResetPanelLight();
                }
                object.AddFlags(ka::kObjectHidden);
                // The rose goes to the inventory and not into the hand, so the search carries on
                // with the other objects under the point.
                continue;
            }
            if (hud && hud->GetHand().IsEmpty()) {
                const std::string icon = kIconPrefix + WithLast(name, '2');
                vx::graphics::CTexture* texture = vx::graphics::CTextureManager::Instance().GetTexture(icon.c_str());
                if (!texture) Warn("no picture for the hand:", icon.c_str());
                hud->GetHand().TakeWithIcon(&object, texture);
                object.AddFlags(ka::kObjectHidden);
                return true;
            }
            // With a full hand a loose decoration does not block the press, and a drop area under
            // the same point can still receive the held piece.
            continue;
        }
        if (std::strcmp(name, kLid) == 0) {
            OpenLid();
            break;
        }
        ka::CSceneObject* held = hud ? hud->GetHand().GetHeldObject() : nullptr;
        // A piece the area does not take stays in the hand, and the search goes on.
        if (held && Accepts(name, held->GetName().CStr())) {
            Place(object, *held);
            break;
        }
    }
    if (m_Placed == kPlacements) SolvePuzzle(*this, kTypeName);
    // Once, on the press that reaches it: a tutorial that has ended would
    // start again on every later press.
    if (m_Placed == kBeforeRose && before != kBeforeRose && TutorialMode() == 1)
        if (CGameWindow* window = CGameWindow::Instance()) window->GetTutorManager().StartTutor(kTutorial);
    // Comes after the loop so that the flags and the count changed by this press are captured
    // together.
    CaptureState();
    return true;
}

void CCakeMinigame::CaptureState()
{
    const ka::CScene* scene = GetScene();
    if (scene && scene->GetLevel()) scene->GetLevel()->RequestSave();
    if (CGameWindow* window = CGameWindow::Instance()) window->SaveState();
}

void CCakeMinigame::Update()
{
    const float dt = FrameSeconds();
    for (CCakeObject& cake : m_Objects) cake.Update(dt);
}

// Takes the rose out of the inventory, where it would otherwise remain after the puzzle is over.
// The count and the loose decorations stay as they are.
void CCakeMinigame::Solve()
{
    const ka::CScene* scene = GetScene();
    CHud* hud = Hud();
    if (ka::CSceneObject* rose = scene ? scene->FindObject(kRose) : nullptr; rose && hud)
        hud->GetInventory().RemoveItem(rose);
    OnSolved(false);
}

void CCakeMinigame::Save(ka::CSaveWriter& writer) const { writer.WriteInt32(m_Placed); }

bool CCakeMinigame::Load(ka::CSaveReader& reader)
{
    const std::int32_t placed = reader.ReadInt32();
    // The read failure is tested along with the range, and m_Placed keeps its old value when the
    // data is refused.
    if (reader.Failed() || placed < 0 || placed > kPlacements) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Error,
                                         "cake: the saved placed count %i is not within 0 to %i", placed, kPlacements);
        return false;
    }
    m_Placed = placed;
    return true;
}

} // namespace game
