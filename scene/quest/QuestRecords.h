#pragma once
// The level and scene records of the quest image ("properties/quest.bindump",
// or the same bytes built from "properties/quest.xml"); the object records
// that follow a scene record are in scene/ObjectRecords.h. Little-endian:
//
//   magic 51 53 54 02 ("QST", version 2), then level records to the end.
//   LevelRecord  104 bytes: 0 id, 96 scene count, 100 byte size (record and
//                its scenes); followed by its scene records.
//   SceneRecord  144 bytes: 0 id, 96 guid, 104 flags, 108 size (width,
//                height), 116 work area (x, y, width, height), 132 object
//                count (top level), 136 byte size (record and its objects),
//                140 reserved; followed by its object records.
//
// The records are overlays of the image's bytes, seen only through pointers
// that CQuestData handed out after it checked every record of their level
// against the block (CheckQuestLevel), so the accessors trust what they read.
// Pointers past a record are formed from its first byte, which lies in the
// image block, never from its byte array.
#include "core/math/Vector.h"
#include "scene/ObjectRecords.h"
#include "scene/data/ImageBytes.h"

#include <cstddef>
#include <cstdint>

namespace ka {

inline constexpr std::uint32_t kQuestMagic = 0x02545351u; // "QST" 2
inline constexpr int kQuestVersion = 2;
inline constexpr const char* kQuestBinaryFile = "properties/quest.bindump";
inline constexpr const char* kQuestXmlFile = "properties/quest.xml";

inline constexpr std::size_t kLevelRecordSize = 104;
inline constexpr std::size_t kSceneRecordSize = 144;

enum SceneFlags : std::uint32_t {
    kSceneStart = 1,
    kSceneCloseup = 2,
    kSceneCloseupWithoutFrame = 4,
};

struct SceneRecord {
    unsigned char bytes[kSceneRecordSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    const KeyString& GetId() const { return data::NameField(bytes, 0); }
    std::uint64_t GetGuid() const { return data::ReadField<std::uint64_t>(bytes, 96); }
    // SceneFlags.
    std::uint32_t GetFlags() const { return data::ReadField<std::uint32_t>(bytes, 104); }
    vx::misc::IntVector GetSize() const
    {
        return {data::ReadField<std::int32_t>(bytes, 108), data::ReadField<std::int32_t>(bytes, 112)};
    }
    // i: 0 x, 1 y, 2 width, 3 height.
    std::int32_t GetWorkArea(int i) const
    {
        return data::ReadField<std::int32_t>(bytes, 116 + 4 * static_cast<std::size_t>(i & 3));
    }
    // Top-level object records, one after another from GetObjects.
    std::uint32_t GetObjectCount() const { return data::ReadField<std::uint32_t>(bytes, 132); }
    // This record and all its object records; the next scene starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 136); }
    // The object records and the bytes they take (what CScene::CreateObjects reads).
    const unsigned char* GetObjects() const { return Base() + kSceneRecordSize; }
    std::size_t GetObjectsSize() const { return GetByteSize() - kSceneRecordSize; }
    const ObjectRecord* GetFirstObject() const { return reinterpret_cast<const ObjectRecord*>(GetObjects()); }
    const SceneRecord* GetNext() const { return reinterpret_cast<const SceneRecord*>(Base() + GetByteSize()); }
};

struct LevelRecord {
    unsigned char bytes[kLevelRecordSize];

    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
    const KeyString& GetId() const { return data::NameField(bytes, 0); }
    std::uint32_t GetSceneCount() const { return data::ReadField<std::uint32_t>(bytes, 96); }
    // This record and all its scene records; the next level starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 100); }
    const SceneRecord* GetFirstScene() const { return reinterpret_cast<const SceneRecord*>(Base() + kLevelRecordSize); }
};

static_assert(sizeof(SceneRecord) == kSceneRecordSize);
static_assert(sizeof(LevelRecord) == kLevelRecordSize);

} // namespace ka
