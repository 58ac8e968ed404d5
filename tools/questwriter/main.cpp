// vx-questwriter [--warnings-as-errors] <quest.xml> <quest.bindump>: turns the quest XML into the
// binary quest image that the game uses in place. The texture ids of
// "resources.xml" beside it and the clip ids of the content's clip files
// ("clips/*.xml" or "properties/clips.xml"), when there, are what the
// objects' image_id and clip_id are checked against.
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "scene/quest/QuestImage.h"
#include "tools/questwriter/DataWriter.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The "id" of every element of that tag in the file, at any depth.
void CollectIds(const std::string& path, const char* tag, std::set<std::string, std::less<>>& ids)
{
    std::string text;
    vx::core::CSettingsGroup document;
    if (!vx::platform::ReadWholeFile(path, text) || !document.ParseXmlText(text)) return;
    const vx::core::SettingsKey tagKey(tag), id("id");
    const auto walk = [&](const vx::core::CSettingsGroup& group, const auto& self) -> void {
        for (const auto& child : group.GetChildren()) {
            if (child->GetName() == tagKey) ids.insert(child->GetValue(id));
            self(*child, self);
        }
    };
    walk(document, walk);
}

} // namespace

int main(int argc, char** argv)
{
    const bool warningsAsErrors = tools::TakeWarningsAsErrors(argc, argv);
    ka::data::DeclaredNames declared;
    bool known = false;
    if (argc == 3) {
        const std::string xml = argv[1];
        const auto slash = xml.find_last_of('/');
        const std::string properties = slash == std::string::npos ? "." : xml.substr(0, slash);
        const std::string content = properties + "/..";
        if (vx::platform::IsFile(properties + "/resources.xml")) {
            CollectIds(properties + "/resources.xml", "image", declared.textures);
            known = true;
        }
        std::vector<vx::platform::FolderEntry> clips;
        if (vx::platform::ListFolder(content + "/clips", clips))
            for (const auto& file : clips) CollectIds(content + "/clips/" + file.name, "Clip", declared.clips);
        CollectIds(properties + "/clips.xml", "Clip", declared.clips);
    }
    // Without a texture table beside it nothing can be told about either.
    if (known) ka::data::SetDeclaredNames(&declared);
    return tools::WriteDataImage(argc, argv, warningsAsErrors, "vx-questwriter", "quest.bindump", ka::BuildQuestImage,
                                 ka::ReadQuestLevels);
}
