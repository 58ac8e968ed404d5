/*
 * Parses the quest XML into a settings tree and finds the parts of it that the image builders
 * walk: the root, the levels, a level's scenes and the content that belongs to a scene.
 * LoadQuestXml fetches the text from the pack and leaves the parsing to ParseQuestXml; both return
 * a container even when there is nothing usable to read. The other results are references and
 * pointers into that tree, so the container must outlive them.
 */
#include "scene/data/QuestXml.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/xml/XmlReader.h"
#include "scene/SceneLog.h"

namespace ka::data {

namespace {
const vx::core::SettingsKey kStructure("Structure");
const vx::core::SettingsKey kSceneContent("scene_content");
const vx::core::SettingsKey kSceneTag("scene");
const vx::core::SettingsKey kGroupTag("group");
const vx::core::SettingsKey kGuid("guid");
} // namespace

std::unique_ptr<vx::core::CSettingsGroup> ParseQuestXml(const char* text, std::size_t length)
{
    auto container = std::make_unique<vx::core::CSettingsGroup>();
    if (!container->ParseXmlText(text, length)) {
        vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Error,
                                         "quest.xml is malformed; it is read as a quest without levels");
        // Starts over with an empty group, so nothing of a half-parsed document reaches the
        // builders.
        container = std::make_unique<vx::core::CSettingsGroup>();
    }
    return container;
}

std::unique_ptr<vx::core::CSettingsGroup> LoadQuestXml()
{
    auto& pack = vx::core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* text = pack.Read(kQuestXmlPath, &size);
    if (!text) return std::make_unique<vx::core::CSettingsGroup>();
    const vx::core::CXmlSourceName source(kQuestXmlPath, pack.LooseFileTime(kQuestXmlPath) >= 0);
    auto container = ParseQuestXml(static_cast<const char*>(text), size);
    pack.Release(text);
    return container;
}

const vx::core::CSettingsGroup& QuestDocument(const vx::core::CSettingsGroup& container)
{
    return *container.GetFirstChild();
}

const std::vector<vx::core::CSettingsGroupPtr>& QuestLevels(const vx::core::CSettingsGroup& document)
{
    return document.GetChild(kStructure)->GetChildren();
}

std::vector<const vx::core::CSettingsGroup*> LevelScenes(const vx::core::CSettingsGroup& level)
{
    std::vector<const vx::core::CSettingsGroup*> scenes;
    for (const auto& child : level.GetChildren()) {
        if (child->GetName() == kSceneTag) {
            scenes.push_back(child.get());
        } else if (child->GetName() == kGroupTag) {
            // Groups are flattened in place: the children scene A, group (B, C), scene D give A,
            // B, C, D.
            for (const auto& scene : child->GetChildren()) scenes.push_back(scene.get());
        }
    }
    return scenes;
}

CSceneContents::CSceneContents(const vx::core::CSettingsGroup& document)
{
    for (const auto& child : document.GetChildren()) {
        // emplace leaves an existing entry alone, which is what makes the first of a guid count.
        // The keys are views, so the attribute texts must stay where they are while the map is
        // used.
        if (child->GetName() == kSceneContent) m_ByGuid.emplace(child->GetValue(kGuid), child.get());
    }
}

const vx::core::CSettingsGroup* CSceneContents::Find(const vx::core::CSettingsGroup& scene) const
{
    // The guid texts themselves are compared, not the numbers DecodeGuid makes of them.
    const auto it = m_ByGuid.find(scene.GetValue(kGuid));
    return it == m_ByGuid.end() ? nullptr : it->second;
}

} // namespace ka::data
