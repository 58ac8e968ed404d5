#include "scene/data/QuestXml.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "scene/SceneLog.h"

namespace ka::data {

namespace {
constexpr const char* kQuestXmlPath = "properties/quest.xml";
}

std::unique_ptr<vx::core::CSettingsGroup> ParseQuestXml(const char* text, std::size_t length)
{
    auto container = std::make_unique<vx::core::CSettingsGroup>();
    if (!container->ParseXmlText(text, length)) {
        vx::core::CLog::Instance().Write(kLogChannel, vx::core::CLog::Error,
                                         "quest.xml is malformed; it is read as a quest without levels");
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
    auto container = ParseQuestXml(static_cast<const char*>(text), size);
    pack.Release(text);
    return container;
}

} // namespace ka::data
