/*
 * Goes from an image's level offsets down through scenes, block kinds, blocks, command lists and
 * trees, adding what the accessors return to one sum. WalkScriptImage puts each level through
 * CheckScriptLevel before it forms a pointer into it. The helpers then follow counts and next
 * links with no bounds tests of their own, so they may be given only records from a level that has
 * passed. The sum means nothing as a number; it is where the values read end up.
 */
#pragma once
// Reads every record of a checked script image through the record accessors,
// as the blocks and commands will, so the sanitizers see any read the checks
// let through.
#include "scene/scripts/ScriptImage.h"

#include <cstdint>
#include <vector>

namespace fuzz {

// A null node counts as 0, so WalkBlock can pass on a block's tree without testing it. A composite
// gives 1 plus its children's sums, by recursion as deep as the tree is nested.
inline std::uint64_t WalkTree(const ka::scripts::CommandNode* node)
{
    if (!node) return 0;
    if (node->IsComposite()) {
        std::uint64_t sum = 1;
        const ka::scripts::CommandNode* child = node->GetFirstChild();
        // The count ends the loop, not a null link. The step also runs after the last child: with
        // 3 children GetNextSibling is called 3 times, and the third result is not followed.
        for (std::uint32_t i = 0; i < node->GetChildCount(); ++i, child = child->GetNextSibling())
            sum += WalkTree(child);
        return sum;
    }
    std::uint64_t sum = node->GetKeyword().Length();
    for (std::uint32_t i = 0; i < node->GetParameterCount(); ++i)
        sum += node->GetParameter(i).GetName().GetHash() + node->GetParameter(i).GetValue().Length();
    return sum;
}

inline std::uint64_t WalkGuids(const ka::GuidList& list)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i) sum += list[i];
    return sum;
}

// With a count of 0 the pointer is not followed, so it need not point at a record.
inline std::uint64_t WalkLists(const ka::CommandListRecord* list, std::uint32_t count)
{
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i, list = list->GetNext())
        sum += list->GetActiveObject().Length() + (list->HasTree() ? WalkTree(list->GetTree()) : 0);
    return sum;
}

// The kind must be that of the chain the block was taken from: the casts are unchecked, and
// another kind would read the record with the wrong layout. There is no default case, so a kind
// added without a case here would have only its guid and id read.
inline std::uint64_t WalkBlock(ka::BlockKind kind, const ka::BlockRecord& b)
{
    using namespace ka;
    std::uint64_t sum = b.GetGuid() + b.GetId().GetHash();
    switch (kind) {
    case BlockKind::Action: {
        const auto& a = static_cast<const ActionBlockRecord&>(b);
        sum += a.GetObject().GetHash() + a.GetActiveObject().Length() + WalkGuids(a.GetConditionInputs()) +
               WalkGuids(a.GetUnblockInputs()) + WalkTree(a.GetCorrectTree()) + WalkTree(a.GetIncorrectTree()) +
               WalkLists(a.GetFirstCommandList(), a.GetCommandListCount());
        break;
    }
    case BlockKind::Environment: {
        const auto& e = static_cast<const EnvironmentBlockRecord&>(b);
        sum += e.GetObject().GetHash() + WalkGuids(e.GetUnblockInputs()) + WalkGuids(e.GetBlockInputs()) +
               WalkLists(e.GetFirstCommandList(), e.GetCommandListCount());
        break;
    }
    case BlockKind::AutoAction: {
        const auto& a = static_cast<const AutoActionBlockRecord&>(b);
        sum += WalkTree(a.GetTree()) + WalkGuids(a.GetUnblockInputs());
        break;
    }
    case BlockKind::Scene: {
        const auto& s = static_cast<const SceneBlockRecord&>(b);
        sum += s.GetScene().GetHash() + WalkGuids(s.GetUnblockInputs()) + WalkGuids(s.GetBlockInputs()) +
               WalkTree(s.GetPreOpenTree()) + WalkTree(s.GetPostOpenTree());
        break;
    }
    case BlockKind::Minigame: {
        const auto& m = static_cast<const MinigameBlockRecord&>(b);
        sum += m.GetMinigame().GetHash() + WalkGuids(m.GetConditionInputs()) + WalkGuids(m.GetUnblockInputs()) +
               WalkTree(m.GetTree());
        for (std::uint16_t i = 0; i < m.GetArgumentCount(); ++i) sum += m.GetArgument(i).GetValue().Length();
        break;
    }
    case BlockKind::SceneEvent: {
        const auto& e = static_cast<const SceneEventBlockRecord&>(b);
        sum += e.IsOpenEvent() + WalkGuids(e.GetUnblockInputs()) + WalkTree(e.GetTree());
        break;
    }
    case BlockKind::Group: {
        const auto& g = static_cast<const GroupBlockRecord&>(b);
        sum += WalkGuids(g.GetUnblockInputs()) + WalkGuids(g.GetBlockInputs()) + WalkGuids(g.GetMembers());
        break;
    }
    case BlockKind::Cycle: {
        const auto& c = static_cast<const CycleBlockRecord&>(b);
        sum += WalkGuids(c.GetUnblockInputs()) + WalkGuids(c.GetBlockInputs()) + WalkGuids(c.GetLoopInputs()) +
               WalkGuids(c.GetMembers());
        break;
    }
    case BlockKind::Or: sum += WalkGuids(static_cast<const OrBlockRecord&>(b).GetInputs()); break;
    }
    return sum;
}

// Every level that passes its check is walked; true when all of them passed.
inline bool WalkScriptImage(const unsigned char* image, std::size_t size, std::uint64_t& sum)
{
    std::vector<std::uint32_t> levels;
    ka::data::ImageFault fault;
    // Here false means that nothing was walked, and the caller's sum stays as it was.
    if (!ka::ReadScriptLevels(image, size, levels, fault)) return false;
    bool all = true;
    for (std::uint32_t at : levels) {
        // A failed level does not end the walk: if the second of three is bad, the first and third
        // are still walked and the result is false.
        if (!ka::CheckScriptLevel(image, size, at, fault)) {
            all = false;
            continue;
        }
        const auto* level = reinterpret_cast<const ka::ScriptLevelRecord*>(image + at);
        const ka::SceneScriptsHeader* scene = level->GetFirstScene();
        for (std::uint32_t s = 0; s < level->GetSceneCount(); ++s, scene = scene->GetNext()) {
            sum += scene->GetSceneGuid();
            // Each kind has its own chain in a scene, and the chain a block hangs on is what tells
            // WalkBlock its record type.
            for (int k = 0; k < ka::kBlockKindCount; ++k) {
                const auto kind = static_cast<ka::BlockKind>(k);
                const ka::BlockRecord* block = scene->GetFirstBlock(kind);
                for (std::uint32_t i = 0; i < scene->GetBlockCount(kind); ++i, block = block->GetNext())
                    sum += WalkBlock(kind, *block);
            }
        }
    }
    return all;
}

} // namespace fuzz
