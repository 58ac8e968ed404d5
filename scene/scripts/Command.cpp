/*
 * Turns the text of command nodes into scene objects, waiting steps and numbers for the command
 * classes. Object paths are split first at the slash, to pick the scene, then at the dot, to pick
 * a group's child. The parameter helpers never fail outright: a missing or unreadable value
 * becomes an empty text or 0, so a command's constructor needs no checks of its own before
 * reading.
 */
#include "scene/scripts/Command.h"

#include "core/log/Log.h"
#include "core/time/TimeSystem.h"
#include "scene/GroupObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneLog.h"

#include <algorithm>
#include <charconv>

namespace ka::scripts {

namespace {

// "object" or "group.child" among the scene's own objects.
CSceneObject* FindInScene(const CScene& scene, std::string_view name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return scene.FindObject(KeyString(name));
    CSceneObject* group = scene.FindObject(KeyString(name.substr(0, dot)));
    // The type check guards the static_cast below; a dotted name whose first part is a plain
    // object gives null.
    if (!group || group->GetType() != SceneObjectType::Group) return nullptr;
    return static_cast<CGroupObject*>(group)->FindChild(KeyString(name.substr(dot + 1)));
}

} // namespace

CSceneObject* CCommandBase::FindObject(std::string_view path) const
{
    if (!m_Scene) return nullptr;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return FindInScene(*m_Scene, path);
    const CQuestLevel* level = m_Scene->GetLevel();
    const CScene* scene = level ? level->FindScene(path.substr(0, slash)) : nullptr;
    // For "hall/box.key" the level looks up "hall" and the rest, "box.key", goes through the group
    // lookup of that scene.
    return scene ? FindInScene(*scene, path.substr(slash + 1)) : nullptr;
}

std::int32_t CCommandBase::FrameStep()
{
    const std::int32_t delta = vx::core::CTimeSystem::Instance().GetFrameDelta();
    return delta > 0 ? delta : 0;
}

std::string_view ParameterValue(const CommandNode& node, std::size_t index)
{
    return index < node.GetParameterCount() ? node.GetParameter(index).GetValue().ToView() : std::string_view();
}

double ParameterNumber(const CommandNode& node, std::size_t index)
{
    std::string_view text = ParameterValue(node, index);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // std::from_chars takes a leading minus but rejects a plus, so one plus is dropped by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only the start has to be a number: "12px" reads as 12. A value out of range for a double
    // also lands here and gives 0.
    if (result.ec != std::errc()) {
        vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Warning,
                                         "command '%s': parameter %zu '%.*s' is not a number, read as 0",
                                         node.GetKeyword().CStr(), index + 1,
                                         static_cast<int>(std::min<std::size_t>(text.size(), 256)), text.data());
        return 0;
    }
    return value;
}

} // namespace ka::scripts
