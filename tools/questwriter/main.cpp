// vx-questwriter [--warnings-as-errors] <quest.xml> <quest.bindump>: turns the quest XML into the
// binary quest image that the game uses in place. The texture ids of
// "resources.xml" beside it and the clip ids of the content's clip files
// ("clips/*.xml" or "properties/clips.xml"), when there, are what the
// objects' image_id and clip_id are checked against. The files beside it
// that name the quest's scenes and objects ("arrows.xml",
// "navigation_arrows.xml", "quest_item.xml") are checked against it.
#include "core/settings/SettingsGroup.h"
#include "platform/FileSystem.h"
#include "scene/data/QuestXml.h"
#include "scene/quest/QuestImage.h"
#include "tools/questwriter/DataWriter.h"

#include <map>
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

using Names = std::set<std::string, std::less<>>;
using vx::core::CSettingsGroup;
using vx::core::SettingsKey;

// A level's scenes, each with the names of its objects (groups' children too).
struct Level {
    std::map<std::string, Names, std::less<>> scenes;
};

std::map<std::string, Level, std::less<>> QuestNames(const CSettingsGroup& container)
{
    std::map<std::string, Level, std::less<>> levels;
    const CSettingsGroup& document = ka::data::QuestDocument(container);
    const ka::data::CSceneContents contents(document);
    const SettingsKey id("id"), objects("objects");
    for (const auto& level : ka::data::QuestLevels(document)) {
        Level& names = levels[level->GetValue(id)];
        for (const CSettingsGroup* scene : ka::data::LevelScenes(*level)) {
            Names& objectNames = names.scenes[scene->GetValue(id)];
            const CSettingsGroup* content = contents.Find(*scene);
            const auto list = content ? content->FindChild(objects) : nullptr;
            const auto walk = [&](const CSettingsGroup& group, const auto& self) -> void {
                for (const auto& object : group.GetChildren()) {
                    objectNames.insert(object->GetValue(id));
                    self(*object, self);
                }
            };
            if (list) walk(*list, walk);
        }
    }
    return levels;
}

// The elements of a tag at any depth.
void ForEach(const CSettingsGroup& group, const SettingsKey& tag, const auto& visit)
{
    for (const auto& child : group.GetChildren()) {
        if (child->GetName() == tag) visit(*child);
        ForEach(*child, tag, visit);
    }
}

// Reads a file beside quest.xml; false when it is not there (a game may do without it).
bool ReadBeside(const std::string& path, CSettingsGroup& document, tools::CReport& report)
{
    std::string text;
    if (!vx::platform::ReadWholeFile(path, text)) return false;
    report.SetPath(path.c_str());
    if (!tools::CheckXmlSource("vx-questwriter", path.c_str(), text) || !document.ParseXmlText(text)) {
        report.Say(true, 0, "not read: it is not well-formed");
        return false;
    }
    return true;
}

void CheckFilesBeside(const CSettingsGroup& container, const std::string& questPath, tools::CReport& report)
{
    const auto levels = QuestNames(container);
    const auto slash = questPath.find_last_of('/');
    const std::string properties = slash == std::string::npos ? std::string() : questPath.substr(0, slash + 1);
    const auto findScene = [&](std::string_view scene) -> const Names* {
        for (const auto& [name, level] : levels)
            if (const auto found = level.scenes.find(scene); found != level.scenes.end()) return &found->second;
        return nullptr;
    };
    const SettingsKey id("id"), sceneTag("scene");

    // arrows.xml: a main scene's back scene and the exit objects of its edges.
    CSettingsGroup arrows;
    if (const std::string path = properties + "arrows.xml"; ReadBeside(path, arrows, report)) {
        ForEach(arrows, sceneTag, [&](const CSettingsGroup& scene) {
            const std::string& name = scene.GetValue(id);
            const Names* objects = findScene(name);
            if (!objects) {
                report.Say(true, scene.GetSourceLine(), "the scene '%s' is no scene of quest.xml", name.c_str());
                return;
            }
            const std::string& back = scene.GetValue(SettingsKey("back"));
            if (!back.empty() && !findScene(back))
                report.Say(true, scene.GetSourceLine(),
                           "the back of scene '%s' is '%s', which is no scene of quest.xml", name.c_str(),
                           back.c_str());
            for (const char* edge : {"left", "right", "top", "bottom"}) {
                const std::string& exit = scene.GetValue(SettingsKey(edge));
                if (!exit.empty() && !objects->contains(exit))
                    report.Say(true, scene.GetSourceLine(),
                               "the %s exit of scene '%s' is '%s', which the scene does not have", edge, name.c_str(),
                               exit.c_str());
            }
        });
    }

    // navigation_arrows.xml: per level, each scene's arrows to other scenes of the level.
    CSettingsGroup navigation;
    if (const std::string path = properties + "navigation_arrows.xml"; ReadBeside(path, navigation, report)) {
        ForEach(navigation, SettingsKey("level"), [&](const CSettingsGroup& level) {
            const std::string& levelName = level.GetValue(id);
            const auto found = levels.find(levelName);
            if (found == levels.end()) {
                report.Say(true, level.GetSourceLine(), "the level '%s' is no level of quest.xml", levelName.c_str());
                return;
            }
            const auto& scenes = found->second.scenes;
            const auto known = [&](const std::string& scene) { return scenes.contains(scene); };
            ForEach(level, sceneTag, [&](const CSettingsGroup& scene) {
                if (!known(scene.GetValue(id)))
                    report.Say(true, scene.GetSourceLine(), "the scene '%s' is no scene of level '%s'",
                               scene.GetValue(id).c_str(), levelName.c_str());
                ForEach(scene, SettingsKey("arrow"), [&](const CSettingsGroup& arrow) {
                    const std::string& to = arrow.GetValue(SettingsKey("crossscene_id"));
                    if (!known(to))
                        report.Say(true, arrow.GetSourceLine(),
                                   "an arrow of scene '%s' leads to '%s', which is no scene of level '%s'",
                                   scene.GetValue(id).c_str(), to.c_str(), levelName.c_str());
                });
            });
        });
    }

    // quest_item.xml: the label of each inventory object, by the object's name.
    CSettingsGroup items;
    if (const std::string path = properties + "quest_item.xml"; ReadBeside(path, items, report)) {
        ForEach(items, SettingsKey("item"), [&](const CSettingsGroup& item) {
            const std::string& name = item.GetValue(id);
            bool found = false;
            for (const auto& [levelName, level] : levels)
                for (const auto& [sceneName, objects] : level.scenes) found = found || objects.contains(name);
            if (!found) report.Say(true, item.GetSourceLine(), "the item '%s' is no object of quest.xml", name.c_str());
        });
    }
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
                                 ka::ReadQuestLevels, CheckFilesBeside);
}
