#pragma once
// The records of the script image ("properties/quest_script.bindump", or the
// same bytes built from the scripts of "properties/quest.xml"). Little-endian,
// every record right where the previous one ends:
//
//   magic 51 53 43 01 ("QSC", version 1), then level sections to the end.
//   ScriptLevelRecord 108: 0 level id, 96 scene count, 100 block total,
//                     104 byte size (record and its scene sections).
//   SceneScriptsHeader 80: 0 scene guid, then per kind (action, environment,
//                     auto-action, scene, minigame, scene-event, group, cycle,
//                     or) its block count and, after the first, the offset of
//                     its first block from the header; 76 byte size.
//   Blocks: a 112-byte common header (0 guid, 8 byte size, 12 id, 108
//                     reserved), the kind's fixed part (312, 216, 120, 312,
//                     224, 216, 120, 120, 120 bytes in all), then its guid
//                     lists, command trees and command lists.
//   CommandListRecord 104: 0 active_object, 96 byte size with its tree, 100
//                     1 when a tree follows.
//   CommandNode: composite 12 (0 byte size with descendants, 4 kind 0
//                     parallel / 1 sequence, 8 child count, then the
//                     children); command 300 + 192 per parameter after the
//                     first (0 byte size, 4 kind 2, 8 keyword, 104 parameter
//                     count, 108 parameters of 192: name 96, value 96).
//
// Names carry their hash except the environment block's object, the scene
// block's object and scene and the minigame block's type name (hash 0). The
// image is read-only (a mapped bindump is): names are compared with the
// non-writing CHashedString::Equals, which computes a missing hash on the side.
//
// The records are overlays, seen only through pointers that CScriptManager
// handed out after it checked every record of their level section against
// the block (CheckScriptLevel); the accessors trust what they read. Pointers
// past a record are formed from its first byte, which lies in the image.
#include "scene/data/ImageBytes.h"

#include <cstddef>
#include <cstdint>

namespace ka {

inline constexpr std::uint32_t kScriptMagic = 0x01435351u; // "QSC" 1
inline constexpr const char* kScriptBinaryFile = "properties/quest_script.bindump";

inline constexpr std::size_t kScriptLevelRecordSize = 108;
inline constexpr std::size_t kSceneScriptsHeaderSize = 80;
inline constexpr std::size_t kBlockHeaderSize = 112;
inline constexpr std::size_t kCommandListRecordSize = 104;
inline constexpr std::size_t kCompositeNodeSize = 12;
inline constexpr std::size_t kCommandNodeSize = 300; // with one parameter slot
inline constexpr std::size_t kCommandParameterSize = 192;
inline constexpr std::size_t kMinigameArgumentSize = 192;
inline constexpr std::size_t kGuidSize = 8;
// Command trees inside one another: deeper trees are refused (the XML reader
// cannot nest deeper either), so walks and composite commands never run out
// of stack.
inline constexpr int kMaxCommandDepth = 48;

// The block kinds in the order of the scene header and of the blocks.
enum class BlockKind : int { Action, Environment, AutoAction, Scene, Minigame, SceneEvent, Group, Cycle, Or };
inline constexpr int kBlockKindCount = 9;
// The fixed part of each kind's record, common header included.
inline constexpr std::size_t kBlockFixedSize[kBlockKindCount] = {312, 216, 120, 312, 224, 216, 120, 120, 120};

namespace scripts {

enum class NodeKind : std::uint32_t { Parallel = 0, Sequence = 1, Command = 2 };

struct CommandParameter {
    unsigned char bytes[kCommandParameterSize];

    const KeyString& GetName() const { return data::NameField(bytes, 0); }
    const KeyString& GetValue() const { return data::NameField(bytes, 96); }
};

struct CommandNode {
    unsigned char bytes[kCompositeNodeSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    // This node with all its descendants; the next sibling starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 0); }
    NodeKind GetKind() const { return static_cast<NodeKind>(data::ReadField<std::uint32_t>(bytes, 4)); }
    bool IsComposite() const { return GetKind() != NodeKind::Command; }
    const CommandNode* GetNextSibling() const { return reinterpret_cast<const CommandNode*>(Base() + GetByteSize()); }

    // Composite nodes (parallel, sequence).
    std::uint32_t GetChildCount() const { return data::ReadField<std::uint32_t>(bytes, 8); }
    const CommandNode* GetFirstChild() const
    {
        return reinterpret_cast<const CommandNode*>(Base() + kCompositeNodeSize);
    }

    // Command nodes.
    const KeyString& GetKeyword() const { return data::NameField(Base(), 8); }
    std::uint32_t GetParameterCount() const { return data::ReadField<std::uint32_t>(Base(), 104); }
    // Parameter i, below GetParameterCount.
    const CommandParameter& GetParameter(std::size_t i) const
    {
        return *reinterpret_cast<const CommandParameter*>(Base() + 108 + kCommandParameterSize * i);
    }
};

} // namespace scripts

// The parts of a block record that follow its fixed part are found from the
// counts and flags that say they are present; a part that is absent takes no
// room.
struct BlockRecord {
    unsigned char bytes[kBlockHeaderSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    std::uint64_t GetGuid() const { return data::ReadField<std::uint64_t>(bytes, 0); }
    // The whole record; the next block of the scene starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 8); }
    const KeyString& GetId() const { return data::NameField(bytes, 12); }
    const BlockRecord* GetNext() const { return reinterpret_cast<const BlockRecord*>(Base() + GetByteSize()); }

    // Field readers at a record offset.
    std::uint16_t U16(std::size_t at) const { return data::ReadField<std::uint16_t>(Base(), at); }
    std::uint32_t U32(std::size_t at) const { return data::ReadField<std::uint32_t>(Base(), at); }
    const KeyString& NameAt(std::size_t at) const { return data::NameField(Base(), at); }
    // Guid i of the list at a record offset.
    std::uint64_t GuidAt(std::size_t list, std::size_t i) const
    {
        return data::ReadField<std::uint64_t>(Base(), list + kGuidSize * i);
    }
    const scripts::CommandNode* NodeAt(std::size_t at) const
    {
        return reinterpret_cast<const scripts::CommandNode*>(Base() + at);
    }
};

struct CommandListRecord {
    unsigned char bytes[kCommandListRecordSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    // The path of the held item the list answers to.
    const KeyString& GetActiveObject() const { return data::NameField(bytes, 0); }
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 96); }
    bool HasTree() const { return data::ReadField<std::uint32_t>(bytes, 100) == 1; }
    // The tree (when HasTree).
    const scripts::CommandNode* GetTree() const
    {
        return reinterpret_cast<const scripts::CommandNode*>(Base() + kCommandListRecordSize);
    }
    const CommandListRecord* GetNext() const
    {
        return reinterpret_cast<const CommandListRecord*>(Base() + GetByteSize());
    }
};

// A guid list: count guids from a record offset.
struct GuidList {
    const BlockRecord* block;
    std::size_t offset;
    std::size_t count;
    std::uint64_t operator[](std::size_t i) const { return block->GuidAt(offset, i); }
    std::size_t size() const { return count; }
};

struct ActionBlockRecord : BlockRecord {
    enum Flags : std::uint16_t { kCorrectTree = 1, kIncorrectTree = 2, kIgnoredByHint = 4 };
    const KeyString& GetObject() const { return NameAt(112); }
    const KeyString& GetActiveObject() const { return NameAt(208); }
    std::uint16_t GetFlags() const { return U16(308); }
    GuidList GetConditionInputs() const { return {this, 312, U16(304)}; }
    GuidList GetUnblockInputs() const { return {this, 312 + kGuidSize * U16(304), U16(306)}; }
    const scripts::CommandNode* GetCorrectTree() const
    {
        return (GetFlags() & kCorrectTree) ? NodeAt(TreesStart()) : nullptr;
    }
    const scripts::CommandNode* GetIncorrectTree() const
    {
        if (!(GetFlags() & kIncorrectTree)) return nullptr;
        const std::size_t at = TreesStart();
        return NodeAt((GetFlags() & kCorrectTree) ? at + NodeAt(at)->GetByteSize() : at);
    }
    std::uint16_t GetCommandListCount() const { return U16(310); }
    // The first command list (when the count is not 0); the others follow by GetNext.
    const CommandListRecord* GetFirstCommandList() const;

private:
    std::size_t TreesStart() const { return 312 + kGuidSize * (std::size_t(U16(304)) + U16(306)); }
};

struct EnvironmentBlockRecord : BlockRecord {
    // Stored without its hash.
    const KeyString& GetObject() const { return NameAt(112); }
    GuidList GetUnblockInputs() const { return {this, 216, U16(208)}; }
    GuidList GetBlockInputs() const { return {this, 216 + kGuidSize * U16(208), U16(210)}; }
    std::uint32_t GetCommandListCount() const { return U32(212); }
    const CommandListRecord* GetFirstCommandList() const
    {
        return reinterpret_cast<const CommandListRecord*>(Base() + 216 +
                                                          kGuidSize * (std::size_t(U16(208)) + U16(210)));
    }
};

struct AutoActionBlockRecord : BlockRecord {
    std::uint16_t GetFlags() const { return U16(114); }
    // The tree comes before the guids.
    const scripts::CommandNode* GetTree() const { return (GetFlags() & 1) ? NodeAt(120) : nullptr; }
    GuidList GetUnblockInputs() const
    {
        return {this, 120 + ((GetFlags() & 1) ? NodeAt(120)->GetByteSize() : 0u), U16(112)};
    }
};

struct SceneBlockRecord : BlockRecord {
    enum Flags : std::uint16_t { kPreOpenTree = 1, kPostOpenTree = 2 };
    // Both stored without their hash.
    const KeyString& GetObject() const { return NameAt(112); }
    const KeyString& GetScene() const { return NameAt(208); }
    std::uint16_t GetFlags() const { return U16(306); }
    GuidList GetUnblockInputs() const { return {this, 312, U16(304)}; }
    GuidList GetBlockInputs() const { return {this, 312 + kGuidSize * U16(304), U16(308)}; }
    const scripts::CommandNode* GetPreOpenTree() const
    {
        return (GetFlags() & kPreOpenTree) ? NodeAt(312 + kGuidSize * (std::size_t(U16(304)) + U16(308))) : nullptr;
    }
    const scripts::CommandNode* GetPostOpenTree() const
    {
        return (GetFlags() & kPostOpenTree) ? NodeAt(U16(310)) : nullptr;
    }
};

struct MinigameArgument {
    unsigned char bytes[kMinigameArgumentSize];
    const KeyString& GetKey() const { return data::NameField(bytes, 0); }
    const KeyString& GetValue() const { return data::NameField(bytes, 96); }
};

struct MinigameBlockRecord : BlockRecord {
    enum Flags : std::uint32_t { kTree = 1, kIgnoredByHint = 2 };
    // The registered type name, stored without its hash.
    const KeyString& GetMinigame() const { return NameAt(112); }
    std::uint32_t GetFlags() const { return U32(216); }
    std::uint16_t GetArgumentCount() const { return U16(214); }
    const MinigameArgument& GetArgument(std::size_t i) const
    {
        return *reinterpret_cast<const MinigameArgument*>(Base() + 224 + kMinigameArgumentSize * i);
    }
    GuidList GetConditionInputs() const { return {this, ListsStart(), U16(208)}; }
    GuidList GetUnblockInputs() const { return {this, ListsStart() + kGuidSize * U16(208), U16(210)}; }
    const scripts::CommandNode* GetTree() const { return (GetFlags() & kTree) ? NodeAt(U16(212)) : nullptr; }

private:
    std::size_t ListsStart() const { return 224 + kMinigameArgumentSize * U16(214); }
};

struct SceneEventBlockRecord : BlockRecord {
    enum Flags : std::uint16_t { kTree = 1, kOpen = 2 };
    std::uint16_t GetFlags() const { return U16(210); }
    // True for "open", false for "close".
    bool IsOpenEvent() const { return (GetFlags() & kOpen) != 0; }
    GuidList GetUnblockInputs() const { return {this, 216, U16(208)}; }
    const scripts::CommandNode* GetTree() const
    {
        return (GetFlags() & kTree) ? NodeAt(216 + kGuidSize * U16(208)) : nullptr;
    }
};

struct GroupBlockRecord : BlockRecord {
    GuidList GetUnblockInputs() const { return {this, 120, U16(112)}; }
    GuidList GetBlockInputs() const { return {this, 120 + kGuidSize * U16(112), U16(114)}; }
    GuidList GetMembers() const { return {this, 120 + kGuidSize * (std::size_t(U16(112)) + U16(114)), U32(116)}; }
};

struct CycleBlockRecord : BlockRecord {
    GuidList GetUnblockInputs() const { return {this, 120, U16(112)}; }
    GuidList GetBlockInputs() const { return {this, 120 + kGuidSize * U16(112), U16(114)}; }
    GuidList GetLoopInputs() const { return {this, 120 + kGuidSize * (std::size_t(U16(112)) + U16(114)), U16(116)}; }
    GuidList GetMembers() const
    {
        return {this, 120 + kGuidSize * (std::size_t(U16(112)) + U16(114) + U16(116)), U16(118)};
    }
};

struct OrBlockRecord : BlockRecord {
    GuidList GetInputs() const { return {this, 120, U32(112)}; }
};

struct SceneScriptsHeader {
    unsigned char bytes[kSceneScriptsHeaderSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    std::uint64_t GetSceneGuid() const { return data::ReadField<std::uint64_t>(bytes, 0); }
    std::uint32_t GetBlockCount(BlockKind kind) const
    {
        const int k = static_cast<int>(kind);
        return data::ReadField<std::uint32_t>(bytes, k == 0 ? 8 : 12 + 8 * std::size_t(k - 1));
    }
    // Of the first block of the kind, from this header's first byte.
    std::uint32_t GetBlockOffset(BlockKind kind) const
    {
        const int k = static_cast<int>(kind);
        return k == 0 ? std::uint32_t(kSceneScriptsHeaderSize)
                      : data::ReadField<std::uint32_t>(bytes, 16 + 8 * std::size_t(k - 1));
    }
    // The first block of the kind (when its count is not 0); the others follow by GetNext.
    const BlockRecord* GetFirstBlock(BlockKind kind) const
    {
        return reinterpret_cast<const BlockRecord*>(Base() + GetBlockOffset(kind));
    }
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 76); }
    const SceneScriptsHeader* GetNext() const
    {
        return reinterpret_cast<const SceneScriptsHeader*>(Base() + GetByteSize());
    }
};

struct ScriptLevelRecord {
    unsigned char bytes[kScriptLevelRecordSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    const KeyString& GetId() const { return data::NameField(bytes, 0); }
    std::uint32_t GetSceneCount() const { return data::ReadField<std::uint32_t>(bytes, 96); }
    std::uint32_t GetBlockTotal() const { return data::ReadField<std::uint32_t>(bytes, 100); }
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 104); }
    const SceneScriptsHeader* GetFirstScene() const
    {
        return reinterpret_cast<const SceneScriptsHeader*>(Base() + kScriptLevelRecordSize);
    }
};

inline const CommandListRecord* ActionBlockRecord::GetFirstCommandList() const
{
    std::size_t at = TreesStart();
    if (GetFlags() & kCorrectTree) at += NodeAt(at)->GetByteSize();
    if (GetFlags() & kIncorrectTree) at += NodeAt(at)->GetByteSize();
    return reinterpret_cast<const CommandListRecord*>(Base() + at);
}

static_assert(sizeof(ScriptLevelRecord) == kScriptLevelRecordSize);
static_assert(sizeof(SceneScriptsHeader) == kSceneScriptsHeaderSize);
static_assert(sizeof(CommandListRecord) == kCommandListRecordSize);
static_assert(sizeof(ActionBlockRecord) == kBlockHeaderSize);

} // namespace ka
