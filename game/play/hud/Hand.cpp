/*
 * Holds one scene object at the pointer, shown either by a running clip or by a still icon. The
 * take methods fill the hand and change the cursor, and Release, DiscardHeld, PutBack, Carry and
 * LeaveScene empty it, differing in what becomes of the object and its inventory entry. Update
 * runs the clip and hands a waiting object back once the level is idle. Draw turns the pointer's
 * client position into design coordinates and paints there.
 */
#include "game/play/hud/Hand.h"

#include "anim/Clip.h"
#include "frame/Application.h"
#include "frame/StandaloneApplicationWindows.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Inventory.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/Minigame.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneScripts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

// The position is read in screen coordinates and converted in place. False means there is no
// application or window system to ask, and Draw then paints nothing.
bool SystemPointer(IntVector& client)
{
    vx::core::CApplication* app = vx::core::CApplication::Instance();
    vx::core::CStandaloneApplicationWindows* system = app ? app->GetSystemIntegration() : nullptr;
    if (!system) return false;
    system->GetCursorPosition(client);
    system->ScreenToClient(client);
    return true;
}

CHand::PointerSource g_Pointer = &SystemPointer;

// Puzzles that deal with a held object themselves before it is put back.
bool PutsBackItself(const ka::CMinigameBase& minigame)
{
    static const char* const kNames[] = {"micro", "glass", "six", "camera_provoda"};
    const char* name = minigame.GetMinigameName().CStr();
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [name](const char* n) { return std::strcmp(n, name) == 0; });
}

} // namespace

FloatVector CHand::s_Position;

// Null restores the system pointer, so Draw can call the source without a check.
void CHand::SetPointerSource(PointerSource source) { g_Pointer = source ? source : &SystemPointer; }

// An object named "key" looks for "icons_key" and falls back to "icons_test".
vx::graphics::CTexture* CHand::FindIcon(const ka::CSceneObject& object)
{
    auto& textures = vx::graphics::CTextureManager::Instance();
    const std::string name = std::string("icons_") + object.GetName().CStr();
    vx::graphics::CTexture* icon = textures.GetTexture(name.c_str());
    return icon ? icon : textures.GetTexture("icons_test");
}

void CHand::ReturnToScene(const ka::CSceneObject& object)
{
    const ka::CScene* scene = object.GetScene();
    if (ka::ISceneScripts* scripts = scene ? scene->GetScripts() : nullptr) scripts->ReopenPickUp(object);
}

ka::KeyString CHand::GetHeldObjectPath() const { return m_Held ? m_Held->GetPath() : ka::KeyString(); }

void CHand::TakeWithIcon(ka::CSceneObject* object, vx::graphics::CTexture* icon)
{
    // The old object is let go first; otherwise its clip would stay set, and Draw prefers a clip
    // to an icon.
    if (m_Held) Release();
    m_Held = object;
    m_Icon = icon;
    HideSystemCursor();
}

// The hand keeps only the pointer. From TakeWithVisual the clip belongs to the visual object,
// which must outlive the hold.
void CHand::TakeWithClip(ka::CSceneObject* object, vx::misc::anim::CClip* clip)
{
    if (m_Held) Release();
    m_Held = object;
    m_Clip = clip;
    SetAndLockGameCursor(kCursorDefault);
}

void CHand::TakeWithVisual(ka::CSceneObject* object, ka::CSceneObject* visual)
{
    // A visual that is neither a clip nor an image takes nothing, and whatever was held stays
    // held.
    if (!object || !visual) return;
    if (auto* clip = dynamic_cast<ka::CClipObject*>(visual))
        TakeWithClip(object, &clip->GetClip());
    else if (dynamic_cast<ka::CImageObject*>(visual))
        TakeWithIcon(object, FindIcon(*object));
}

void CHand::Empty()
{
    m_Held = nullptr;
    m_Clip = nullptr;
    m_Icon = nullptr;
}

// Undoes both ways of taking without asking which was used. The object's flags and its inventory
// entry are untouched.
void CHand::Release()
{
    if (!m_Held) return;
    ShowSystemCursor();
    Empty();
    UnlockGameCursor();
}

void CHand::Forget()
{
    // Cleared even with an empty hand, where Release returns early, so that Update no longer hands
    // the object back.
    m_Returning = nullptr;
    Release();
}

void CHand::DiscardHeld()
{
    if (!m_Held) return;
    ShowSystemCursor();
    // Must come before Empty, which clears the pointer it needs.
    if (m_Inventory) m_Inventory->RemoveItem(m_Held);
    Empty();
    UnlockGameCursor();
}

// May leave the object in the hand: during a tutorial, when the active puzzle does not allow it,
// or when the hint contains "!".
void CHand::PutBack(bool animate)
{
    CGameWindow* window = CGameWindow::Instance();
    if (window && window->IsTutorialRunning()) return;
    if (!m_Held) return;
    if (ka::CMinigameBase* single = window ? window->GetMinigameManager().GetSingleActive() : nullptr) {
        if (!dynamic_cast<CHog*>(single) && !PutsBackItself(*single)) return;
        if (auto* minigame = dynamic_cast<CMinigame*>(single); minigame && !minigame->OnPutBack()) return;
    }
    if (std::strchr(m_Held->GetHint(), '!')) return;
    // An object not in the inventory came from a scene, so its pick-up has to be possible again.
    if (!m_Inventory || !m_Inventory->Contains(m_Held)) ReturnToScene(*m_Held);
    if (animate) {
        // The flight needs the held object, so it starts before Release. On this path the object
        // keeps its inventory entry and its hidden flag.
        if (m_Inventory) m_Inventory->StartReturnFlight(m_Held);
        Release();
        return;
    }
    m_Held->ClearFlags(ka::kObjectHidden);
    DiscardHeld();
}

void CHand::Carry()
{
    if (!m_Held) return;
    // The origin is marked before DiscardHeld, since after the removal an inventory item could not
    // be told from a scene object. Update reads the mark to choose where the object goes back.
    if (!m_Inventory || !m_Inventory->Contains(m_Held)) m_Held->AddFlags(kCarriedFromScene);
    DiscardHeld();
}

// Concerns only an object taken from this very scene; inventory items stay in the hand across
// scenes.
void CHand::LeaveScene(const ka::CScene& scene)
{
    if (!m_Held || m_Held->GetScene() != &scene || (m_Inventory && m_Inventory->Contains(m_Held))) return;
    CGameWindow* window = CGameWindow::Instance();
    ka::CMinigameBase* single = window ? window->GetMinigameManager().GetSingleActive() : nullptr;
    if (auto* minigame = dynamic_cast<CMinigame*>(single); minigame && minigame->GetScene() == &scene)
        minigame->OnPutBack();
    // Whatever the puzzle answered, the piece does not leave with the hand.
    if (!m_Held) return;
    m_Held->ClearFlags(ka::kObjectHidden);
    Release();
}

void CHand::Update()
{
    if (m_Clip) m_Clip->Update();
    if (!m_Returning) return;
    CGameWindow* window = CGameWindow::Instance();
    // The waiting object is kept, and the next update tries again.
    if (window && window->IsLevelBusy()) return;
    ka::CSceneObject* object = m_Returning;
    m_Returning = nullptr;
    // Not through PutBack, which a tutorial or a puzzle may refuse.
    if (object->HasFlag(kCarriedFromScene)) {
        // The mark goes together with the hidden flag, or a later return would take the object for
        // a scene piece again.
        object->ClearFlags(kCarriedFromScene | ka::kObjectHidden);
    } else if (m_Inventory && !m_Inventory->Contains(object)) {
        // Back into the inventory: it stays hidden in its scene.
        object->AddFlags(ka::kObjectHidden);
        m_Inventory->AddItem(object, false);
    }
}

void CHand::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Clip && !m_Icon) return;
    IntVector client;
    if (!g_Pointer(client)) return;
    const vx::misc::FloatRect view = renderer.GetViewportRect();
    const FloatVector k = renderer.GetAspectK();
    // A pointer outside the viewport sticks to its edge. With view.X 100 and k.X 0.8, a client X
    // of 401 gives 301 / 0.8 = 376.25, cut to 376, while 40 is clamped to 100 and gives 0.
    const float cx = std::clamp(static_cast<float>(client.X), view.X, view.X + view.Width);
    const float cy = std::clamp(static_cast<float>(client.Y), view.Y, view.Y + view.Height);
    const FloatVector p{static_cast<float>(static_cast<std::int32_t>((cx - view.X) / k.X)),
                        static_cast<float>(static_cast<std::int32_t>((cy - view.Y) / k.Y))};
    if (m_Clip) {
        s_Position = p;
        m_Clip->SetPosition(p);
        renderer.PushState();
        // Moving p to the origin before scaling and back afterwards keeps the clip at the pointer
        // while its size changes: a k.X of 0.8 widens it 1.25 times.
        renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-p.X, -p.Y) *
                                   vx::misc::FloatMatrix::MakeScale(1.0f / k.X, 1.0f / k.Y) *
                                   vx::misc::FloatMatrix::MakeTranslation(p.X, p.Y));
        m_Clip->Render(renderer);
        renderer.PopState();
        return;
    }
    const float w = static_cast<float>(m_Icon->GetWidth());
    const float h = static_cast<float>(m_Icon->GetHeight());
    // Centres the icon on the pointer: 64 wide at 376, it starts at 344. For a clip the stored
    // position is the pointer's point itself.
    s_Position = {p.X - w / 2, p.Y - h / 2};
    renderer.DrawFrame(m_Icon, {s_Position.X, s_Position.Y, w, h}, -1, vx::misc::Color());
}

} // namespace game
