/*
 * Helpers the script commands call as they are built or updated, turning a node's parameters into
 * text and numbers, and names into objects. The three lookups build on one another: the scene
 * alone, then the scene or a level path, then the same limited to clips. Each gives null when it
 * fails, so callers test one pointer only.
 */
#include "game/play/commands/CommandSupport.h"

#include "game/play/FrameTime.h"
#include "game/play/hud/Hud.h"
#include "game/play/window/GameWindow.h"
#include "scene/ClipObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"

#include <cmath>
#include <limits>

namespace game::commands {

CGameWindow* WindowOf(const ka::scripts::CCommandBase& command)
{
    // The owner travels as an untyped pointer, so this cast checks nothing: whoever builds the
    // commands must pass a CGameWindow pointer or null.
    return static_cast<CGameWindow*>(command.GetOwner());
}

std::string Text(const ka::scripts::CommandNode& node, std::size_t index)
{
    return std::string(ka::scripts::ParameterValue(node, index));
}

std::int32_t Number(const ka::scripts::CommandNode& node, std::size_t index)
{
    const double value = std::trunc(ka::scripts::ParameterNumber(node, index));
    // Only NaN differs from itself. It would fail both range tests below and reach the integer
    // cast, which is undefined for it.
    if (!(value == value)) return 0;
    // The ends are compared as doubles because casting an out-of-range double is undefined. So
    // 3000000000 gives 2147483647, and -2.7, already cut, gives -2.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::string NamedText(const ka::scripts::CommandNode& node, std::string_view name, std::size_t within)
{
    const std::size_t count = std::min<std::size_t>(node.GetParameterCount(), within);
    for (std::size_t i = 0; i < count; ++i) {
        const ka::scripts::CommandParameter& parameter = node.GetParameter(i);
        if (parameter.GetName().ToView() == name) return std::string(parameter.GetValue().ToView());
    }
    return {};
}

ka::CSceneObject* InScene(const ka::scripts::CCommandBase& command, const std::string& name)
{
    const ka::CScene* scene = command.GetScene();
    return scene && !name.empty() ? scene->FindObject(name.c_str()) : nullptr;
}

ka::CSceneObject* InSceneOrByPath(const ka::scripts::CCommandBase& command, const std::string& name)
{
    // The scene's own object wins; the level is searched only when the scene has none of that
    // name.
    if (ka::CSceneObject* object = InScene(command, name)) return object;
    const ka::CScene* scene = command.GetScene();
    const ka::CQuestLevel* level = scene ? scene->GetLevel() : nullptr;
    return level && !name.empty() ? level->FindObjectByPath(name) : nullptr;
}

ka::CClipObject* ClipInSceneOrByPath(const ka::scripts::CCommandBase& command, const std::string& name)
{
    ka::CSceneObject* object = InSceneOrByPath(command, name);
    // The type test is what makes the static_cast valid.
    return object && object->GetType() == ka::SceneObjectType::Clip ? static_cast<ka::CClipObject*>(object) : nullptr;
}

std::int32_t WaitStep()
{
    const std::int32_t step = GetFrameDeltaMs();
    return step > 0 ? step : 0;
}

void SayUnderAura(CHud& hud, std::int32_t textId)
{
    const std::int32_t aura = hud.GetAura();
    if (aura != 0 && aura != textId) return;
    hud.GetBubble().ShowText(textId, false);
}

} // namespace game::commands
