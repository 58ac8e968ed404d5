// Fuzzes the commands made from script trees: a quest XML text is built into
// a script image, and every command tree of it is made by the command registry
// (without a scene, so paths find nothing) and updated for a few frames of
// the time system. Unknown keywords, missing parameters and malformed numbers
// must skip their command; nothing may read outside the image or hang.
#include "core/diag/MessageBox.h"
#include "scene/scripts/CommandRegistry.h"
#include "script_walk.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void Run(const ka::scripts::CommandNode* tree)
{
    if (!tree) return;
    auto command = ka::CCommandRegistry::Instance().CreateCommand(*tree, nullptr, nullptr);
    for (int frame = 0; command && !command->IsFinished() && frame < 8; ++frame) command->Update();
}

void RunLists(const ka::CommandListRecord* list, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i, list = list->GetNext())
        if (list->HasTree()) Run(list->GetTree());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    std::vector<unsigned char> image;
    if (!ka::BuildScriptImageFromXml(reinterpret_cast<const char*>(data), size, image)) return 0;
    std::vector<std::uint32_t> levels;
    ka::data::ImageFault fault;
    if (!ka::ReadScriptLevels(image.data(), image.size(), levels, fault)) return 0;
    for (std::uint32_t at : levels) {
        if (!ka::CheckScriptLevel(image.data(), image.size(), at, fault)) continue;
        const auto* level = reinterpret_cast<const ka::ScriptLevelRecord*>(image.data() + at);
        const ka::SceneScriptsHeader* scene = level->GetFirstScene();
        for (std::uint32_t s = 0; s < level->GetSceneCount(); ++s, scene = scene->GetNext()) {
            using namespace ka;
            const BlockRecord* block = scene->GetFirstBlock(BlockKind::Action);
            for (std::uint32_t i = 0; i < scene->GetBlockCount(BlockKind::Action); ++i, block = block->GetNext()) {
                const auto& action = static_cast<const ActionBlockRecord&>(*block);
                Run(action.GetCorrectTree());
                Run(action.GetIncorrectTree());
                RunLists(action.GetFirstCommandList(), action.GetCommandListCount());
            }
            block = scene->GetFirstBlock(BlockKind::AutoAction);
            for (std::uint32_t i = 0; i < scene->GetBlockCount(BlockKind::AutoAction); ++i, block = block->GetNext())
                Run(static_cast<const AutoActionBlockRecord&>(*block).GetTree());
            block = scene->GetFirstBlock(BlockKind::Scene);
            for (std::uint32_t i = 0; i < scene->GetBlockCount(BlockKind::Scene); ++i, block = block->GetNext()) {
                Run(static_cast<const SceneBlockRecord&>(*block).GetPreOpenTree());
                Run(static_cast<const SceneBlockRecord&>(*block).GetPostOpenTree());
            }
        }
    }
    return 0;
}
