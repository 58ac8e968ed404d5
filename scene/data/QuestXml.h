#pragma once
// "properties/quest.xml", the editor's file that both the quest data and the
// script data are built from when their binary images are missing.
#include "core/settings/SettingsGroup.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ka::data {

inline constexpr const char* kQuestXmlPath = "properties/quest.xml";

// The group the document is loaded into (its first child is the document's
// root element); an empty group when the file is missing or malformed
// (logged), which both builders turn into an image without levels.
std::unique_ptr<vx::core::CSettingsGroup> LoadQuestXml();
std::unique_ptr<vx::core::CSettingsGroup> ParseQuestXml(const char* text, std::size_t length);

// The document's root element: the first child of the container.
const vx::core::CSettingsGroup& QuestDocument(const vx::core::CSettingsGroup& container);

// The level elements: the children of the root's "Structure" (any tag).
const std::vector<vx::core::CSettingsGroupPtr>& QuestLevels(const vx::core::CSettingsGroup& document);

// The scenes of a level element in document order: its "scene" children and
// every child of its "group" children; other children are ignored.
std::vector<const vx::core::CSettingsGroup*> LevelScenes(const vx::core::CSettingsGroup& level);

// The root's "scene_content" elements by their "guid" text; the first of a
// guid counts. Valid while the document lives.
class CSceneContents {
public:
    explicit CSceneContents(const vx::core::CSettingsGroup& document);
    // The scene_content of the scene element's guid text, or null.
    const vx::core::CSettingsGroup* Find(const vx::core::CSettingsGroup& scene) const;

private:
    std::unordered_map<std::string_view, const vx::core::CSettingsGroup*> m_ByGuid;
};

} // namespace ka::data
