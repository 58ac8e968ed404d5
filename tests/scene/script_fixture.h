#pragma once
// Quest XML texts with scripts for the script-data tests.
#include "scene/scripts/ScriptImage.h"
#include "tests/scene/quest_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ka::test {

// One level "L" with one scene (guid "S") whose scripts element holds these children.
inline std::string OneScriptXml(const std::string& scripts)
{
    return QuestXml("<level id=\"L\"><scene id=\"s\" guid=\"S\"/></level>",
                    "<scene_content guid=\"S\"><objects/><scripts>" + scripts + "</scripts></scene_content>");
}

inline std::vector<unsigned char> BuildScripts(const std::string& xml)
{
    std::vector<unsigned char> image;
    std::string why;
    EXPECT_TRUE(BuildScriptImageFromXml(xml.data(), xml.size(), image, &why)) << why;
    return image;
}

// The level offsets of a script image, every level checked.
inline std::vector<std::uint32_t> CheckedScriptLevels(const std::vector<unsigned char>& image)
{
    std::vector<std::uint32_t> levels;
    data::ImageFault fault;
    EXPECT_TRUE(ReadScriptLevels(image.data(), image.size(), levels, fault)) << fault.what;
    for (std::uint32_t at : levels) {
        EXPECT_TRUE(CheckScriptLevel(image.data(), image.size(), at, fault)) << fault.what << " at " << fault.offset;
    }
    return levels;
}

inline const SceneScriptsHeader& FirstSceneScripts(const std::vector<unsigned char>& image)
{
    return *reinterpret_cast<const ScriptLevelRecord*>(image.data() + 4)->GetFirstScene();
}

// The blocks of a kind in the first scene of the first level.
inline std::vector<const BlockRecord*> BlocksOf(const std::vector<unsigned char>& image, BlockKind kind)
{
    const SceneScriptsHeader& scene = FirstSceneScripts(image);
    std::vector<const BlockRecord*> blocks;
    const BlockRecord* block = scene.GetFirstBlock(kind);
    for (std::uint32_t i = 0; i < scene.GetBlockCount(kind); ++i, block = block->GetNext()) blocks.push_back(block);
    return blocks;
}

// A command node as text: "keyword(name=value,...)" or "seq[...]" / "par[...]".
inline std::string NodeText(const scripts::CommandNode& node)
{
    std::string out;
    if (node.IsComposite()) {
        out = node.GetKind() == scripts::NodeKind::Parallel ? "par[" : "seq[";
        const scripts::CommandNode* child = node.GetFirstChild();
        for (std::uint32_t i = 0; i < node.GetChildCount(); ++i, child = child->GetNextSibling())
            out += (i ? "," : "") + NodeText(*child);
        return out + "]";
    }
    out = std::string(node.GetKeyword().CStr()) + "(";
    for (std::uint32_t i = 0; i < node.GetParameterCount(); ++i) {
        const auto& p = node.GetParameter(i);
        out += (i ? "," : "") + std::string(p.GetName().CStr()) + "=" + p.GetValue().CStr();
    }
    return out + ")";
}

} // namespace ka::test
