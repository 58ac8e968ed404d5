/*
 * Script commands that act on scene objects: they move them between scene, inventory and hand, and
 * change the flags and layers that go with that. Nearly all the work happens in the constructors.
 * An instant command marks itself finished first, so that every early return leaves a finished
 * command, and then resolves what it needs and stops if something is absent. CTerminateClipCommand
 * is the one that waits, keeping what its constructor found for Update. The hidden flag links
 * several of them: taking or catching an object sets it, and putting the object back clears it.
 */
#include "game/play/commands/ObjectCommands.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "game/play/commands/CommandSupport.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/HogItemManager.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <cstring>
#include <string>

namespace game {

using namespace commands;

namespace {

// The bit of layer 1. Layer n uses 256 << (n - 1), so layer 8 ends at 32768, the top bit of the
// 16-bit flag word.
constexpr std::uint16_t kFirstLayerFlag = 256;
constexpr std::int32_t kLayerCount = 8;

// A hint that names another object of the scene ("!" and empty name none).
bool NamesAnObject(const char* hint) { return hint && hint[0] != '\0' && std::strcmp(hint, "!") != 0; }

// "icons_<name>", else "icons_test".
vx::graphics::CTexture* IconOf(const ka::CSceneObject& object)
{
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    const std::string name = std::string("icons_") + object.GetName().CStr();
    if (vx::graphics::CTexture* icon = textures.GetTexture(name.c_str())) return icon;
    return textures.GetTexture("icons_test");
}

} // namespace

// Looks in the command's own scene only, with no search by level path, and does nothing unless the
// node has exactly one parameter.
CTakeCommand::CTakeCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || node.GetParameterCount() != 1) return;
    const std::string name = Text(node, 0);
    ka::CSceneObject* object = InScene(*this, name);
    if (!object) {
        vx::diag::ShowFormattedMessage("Error", "Object not found '%s'.", name.c_str());
        return;
    }
    CHud& hud = window->GetHud();
    CInventory& inventory = hud.GetInventory();
    inventory.AddItem(object, true);
    hud.ResetPanelLight();
    // A full inventory refuses the object: it stays where the player can see it.
    if (inventory.Contains(object)) object->AddFlags(ka::kObjectHidden);
}

CRemoveCommand::CRemoveCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || node.GetParameterCount() != 1) return;
    const std::string path = Text(node, 0);
    // "scene/object" splits at the slash; anything else resolves from this scene.
    ka::CSceneObject* object = FindObject(path);
    if (!object) return;
    // An object that exists but is not in the inventory is reported and otherwise left alone.
    if (!window->GetHud().GetInventory().RemoveItem(object))
        vx::diag::ShowFormattedMessage("Warning", "Remove command failed. Object '%s' is not in inventory.",
                                       path.c_str());
}

// Shows or hides one layer of a clip. Layers are matched by sub-object name, so layer 3 is
// "_object3". The choice is also kept in the clip object's flags, where a set bit means the layer
// is hidden.
CSetVisibleCommand::CSetVisibleCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    ka::CClipObject* clip = ClipInSceneOrByPath(*this, Text(node, 0));
    if (!clip) return;
    const std::int32_t layer = Number(node, 1);
    const bool visible = Number(node, 2) != 0;
    const std::string layerName = "_object" + std::to_string(layer);
    // Only layers 1 to 8 have a bit; any other shift would leave the 16-bit word.
    const bool hasBit = layer >= 1 && layer <= kLayerCount;
    // Layer 3 gives 256 << 2 = 1024. For a layer without a bit the mask is 0: a sub-object such as
    // "_object9" still changes its visibility, but no flag records it.
    const auto bit = hasBit ? static_cast<std::uint16_t>(kFirstLayerFlag << (layer - 1)) : std::uint16_t{0};
    // The loop does not stop at the first match, so all sub-objects that share the name change
    // together.
    for (auto it = clip->GetClip().GetObjects(); !it.IsAtEnd(); it.Next()) {
        vx::misc::anim::CClipObject* sub = it.Get();
        if (layerName != sub->GetName().CStr()) continue;
        sub->SetVisible(visible);
        if (visible)
            clip->ClearFlags(bit);
        else
            clip->AddFlags(bit);
    }
}

// Waits for the chosen sub-object to play to its end, then stops the whole clip.
CTerminateClipCommand::CTerminateClipCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CCommandBase(scene, owner)
{
    m_ClipObject = ClipInSceneOrByPath(*this, Text(node, 0));
    vx::misc::anim::CClip* clip = m_ClipObject ? &m_ClipObject->GetClip() : nullptr;
    // The code below dereferences the iterator, so a clip without sub-objects has to leave here,
    // as does a name that finds no clip.
    if (!clip || clip->GetObjectCount() == 0) {
        Finish();
        return;
    }
    // An index past the end, or below 0, takes the first sub-object.
    const std::int32_t index = Number(node, 1);
    const std::size_t chosen =
        index >= 0 && static_cast<std::size_t>(index) < clip->GetObjectCount() ? static_cast<std::size_t>(index) : 0;
    // The iterator moves one step at a time. The chosen index is below the object count, so these
    // steps cannot run past the end.
    auto it = clip->GetObjects();
    for (std::size_t i = 0; i < chosen; ++i) it.Next();
    m_SubObject = it.Get();
    // Read once and not refreshed, so later changes to the sub-object's local time do not move the
    // end of the wait. A duration of 900 at local time 250 leaves 650.
    m_Remaining = static_cast<float>(m_SubObject->GetDuration() - m_SubObject->GetLocalTime());
}

void CTerminateClipCommand::Update()
{
    m_Elapsed += static_cast<float>(WaitStep());
    // The test is strict: with 650 left and frames of 100 ms, the sixth update (600) still waits
    // and the seventh (700) stops the clip. Even with nothing left, it waits for an update with
    // frame time.
    if (m_Remaining < m_Elapsed) {
        m_ClipObject->Stop();
        Finish();
    }
}

// Needs no game window, since only the object's own flags change.
CSetHogActivateCommand::CSetHogActivateCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    ka::CSceneObject* object = InScene(*this, Text(node, 0));
    if (!object) return;
    object->ClearFlags(ka::kObjectDisabled);
    object->AddFlags(kObjectHogTarget);
}

CSetHogCompleteCommand::CSetHogCompleteCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    ka::CSceneObject* object = InScene(*this, Text(node, 0));
    if (!object) return;
    object->ClearFlags(ka::kObjectDisabled);
    object->AddFlags(ka::kObjectDone);
    // The object is flagged by now, so it counts as done even without a window or an active hog.
    // Only an active hog has the name passed on to its items.
    CGameWindow* window = WindowOf(*this);
    CHog* hog = window ? window->GetMinigameManager().GetActiveHog() : nullptr;
    if (hog) hog->GetItemManager().FindByScript(object->GetName());
}

CCheckHogEffect::CCheckHogEffect(const CommandNode&, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window) return;
    CViewManager& views = window->GetViewManager();
    views.InstallRefusedItemComment();
    const int difficulty = CurrentDifficulty();
    if (scene) HideHogEffects(*scene, difficulty);
    ka::CScene* main = views.GetMainView()->GetScene();
    // A command run from another scene covers both that scene and the main one. The comparison
    // keeps the main scene from being handled twice when the command runs there.
    if (main && main != scene) HideHogEffects(*main, difficulty);
}

// Puts a scene object into an empty hand and chooses what the hand shows. The order is the image
// its hint names, the clip its hint names, the object's own image, and last an icon texture found
// by the object's name.
CCatchCommand::CCatchCommand(const CommandNode& node, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    ka::CSceneObject* object = InScene(*this, Text(node, 0));
    if (!window || !object) return;
    CHand& hand = window->GetHud().GetHand();
    // Being hidden rules an object out only while it is not disabled: one that is both hidden and
    // disabled can still be caught.
    const bool hiddenNotDisabled = object->HasFlag(ka::kObjectHidden) && !object->HasFlag(ka::kObjectDisabled);
    if (hiddenNotDisabled || hand.GetHeldObject()) return;

    // The hint is looked up in the scene the object belongs to. Without such a scene both hint
    // branches are skipped and the choice falls to the object's type.
    const ka::CScene* home = object->GetScene();
    const char* hint = object->GetHint();
    ka::CImageObject* image = nullptr;
    ka::CClipObject* clip = nullptr;
    // The image is tried before the clip, so a hint that matches both shows the image. The pointer
    // is used only after the search reports success.
    if (home && NamesAnObject(hint) && home->FindImage(hint, image)) {
        hand.TakeWithIcon(object, image->GetImage());
    } else if (home && NamesAnObject(hint) && home->FindClip(hint, clip)) {
        hand.TakeWithVisual(object, clip);
    } else if (object->GetType() == ka::SceneObjectType::Image) {
        hand.TakeWithIcon(object, static_cast<ka::CImageObject*>(object)->GetImage());
    } else {
        // Only an image object has a picture of its own to carry.
        hand.TakeWithIcon(object, IconOf(*object));
    }
    // Reached from every branch, so a caught object is always hidden in its scene while the hand
    // shows it. CPutBackCommand clears this flag again.
    object->AddFlags(ka::kObjectHidden);
}

CPutBackCommand::CPutBackCommand(const CommandNode&, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window) return;
    CHud& hud = window->GetHud();
    CHand& hand = hud.GetHand();
    ka::CSceneObject* held = hand.GetHeldObject();
    if (!held) return;
    // An object the inventory still holds stays hidden in the scene and simply leaves the hand.
    // Any other object is made visible and returned to its scene.
    if (!hud.GetInventory().Contains(held)) {
        held->ClearFlags(ka::kObjectHidden);
        CHand::ReturnToScene(*held);
    }
    // Runs in both cases, after the object has been restored, so the hand never drops an object
    // whose place is still undecided.
    hand.Release();
}

CSetDisableCommand::CSetDisableCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    if (!scene) return;
    const std::string name = Text(node, 0);
    // Only the whole number 1 disables. 0, 2 and text that is not a number all enable, while 1.9
    // is cut to 1 and disables.
    const bool disable = Number(node, 1) == 1;
    // All objects of that name in the scene change, not just the first. A name that matches none
    // changes nothing and is not reported.
    for (const auto& object : scene->GetObjects()) {
        if (name != object->GetName().CStr()) continue;
        if (disable)
            object->AddFlags(ka::kObjectDisabled);
        else
            object->ClearFlags(ka::kObjectDisabled);
    }
}

CCarryCommand::CCarryCommand(const CommandNode&, ka::CScene* scene, void* owner) : CInstantCommand(scene, owner)
{
    Finish();
    CGameWindow* window = WindowOf(*this);
    if (!window || !window->GetHud().GetHand().GetHeldObject()) return;
    // The hand marks an object that did not come from the inventory (flag 64)
    // and takes it out of the inventory as it empties.
    window->GetHud().GetHand().Carry();
}

CSetFlagsCommand::CSetFlagsCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    // The flags come first and the name second, the same order as in CAddFlagsCommand.
    const std::int32_t flags = Number(node, 0);
    const std::string name = Text(node, 1);
    vx::core::CLog& log = vx::core::CLog::Instance();
    ka::CSceneObject* object = InSceneOrByPath(*this, name);
    if (!object) {
        log.Write("game", vx::core::CLog::Warning, "==================================== object %s not found\n",
                  name.c_str());
        return;
    }
    // Logs the full number before it is narrowed, so the log can show a value larger than the one
    // stored.
    log.Write("game", vx::core::CLog::Warning, "==================================== set flags to %s as %d\n",
              object->GetPath().CStr(), static_cast<int>(flags));
    // The cast keeps the low 16 bits: 65537 becomes 1, and -1 sets all sixteen.
    object->SetFlags(static_cast<std::uint16_t>(flags));
}

CAddFlagsCommand::CAddFlagsCommand(const CommandNode& node, ka::CScene* scene, void* owner)
    : CInstantCommand(scene, owner)
{
    Finish();
    // Unlike CSetFlagsCommand, this writes no log line, whether the object is found or not.
    ka::CSceneObject* object = InSceneOrByPath(*this, Text(node, 1));
    if (object) object->AddFlags(static_cast<std::uint16_t>(Number(node, 0)));
}

} // namespace game
