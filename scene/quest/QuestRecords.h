#pragma once
// The records of the quest image ("properties/quest.bindump", or the same
// bytes built from "properties/quest.xml"). Little-endian throughout:
//
//   magic 51 53 54 02 ("QST", version 2), then level records to the end.
//   LevelRecord  104 bytes: id, scene count, byte size (record + its scenes);
//                followed by its scene records.
//   SceneRecord  144 bytes: id, guid, flags, size, work area, object count
//                (top level), byte size (record + its objects), reserved;
//                followed by its object records.
//   ObjectRecord 216 bytes: id, ctype, object_flags, reserved, guid, hint
//                length, record type, reserved; followed by the hint area
//                (hint length bytes, zero-padded, a multiple of 4) and the
//                kind's payload: group 8 bytes (byte size, child count) and
//                its child records, image and clip 128, video 228, area 24 +
//                8 per point, nothing for record type 0.
//
// The records are overlays of the image's bytes and are only ever seen
// through pointers that CQuestData handed out after it checked every record
// of their level against the block (CheckQuestLevel), so the accessors trust
// what they read. Every record starts 4-aligned from the image's start.
// Pointers past a record are formed from its first byte (Base), which lies in
// the image block, never from its byte array.
#include "core/math/Color.h"
#include "core/math/Vector.h"
#include "scene/data/ImageBytes.h"
#include "scene/data/Names.h"

#include <cstddef>
#include <cstdint>

namespace ka {

inline constexpr std::uint32_t kQuestMagic = 0x02545351u; // "QST" 2
inline constexpr int kQuestVersion = 2;
inline constexpr const char* kQuestBinaryFile = "properties/quest.bindump";
inline constexpr const char* kQuestXmlFile = "properties/quest.xml";

inline constexpr std::size_t kLevelRecordSize = 104;
inline constexpr std::size_t kSceneRecordSize = 144;
inline constexpr std::size_t kObjectRecordSize = 216;
inline constexpr std::size_t kGroupDataSize = 8;
inline constexpr std::size_t kImageDataSize = 128;
inline constexpr std::size_t kClipDataSize = 128;
inline constexpr std::size_t kVideoDataSize = 228;
inline constexpr std::size_t kAreaDataSize = 24;
inline constexpr std::size_t kAreaPointSize = 8;
// Groups inside groups: deeper data is refused (the XML reader cannot nest
// deeper either), so walks over a scene's objects never run out of stack.
inline constexpr int kMaxGroupNesting = 48;

enum SceneFlags : std::uint32_t {
    kSceneStart = 1,
    kSceneCloseup = 2,
    kSceneCloseupWithoutFrame = 4,
};

enum class ObjectRecordType : std::uint16_t {
    Other = 0, // an element of another name: no payload
    Group = 1,
    Area = 2,
    Image = 3,
    Clip = 4,
    Video = 5,
};

struct alignas(4) GroupObjectData;
struct alignas(4) ImageObjectData;
struct alignas(4) ClipObjectData;
struct alignas(4) VideoObjectData;
struct alignas(4) AreaObjectData;
struct alignas(4) SceneRecord;

struct alignas(4) ObjectRecord {
    unsigned char bytes[kObjectRecordSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    const KeyString& GetId() const { return data::NameField(bytes, 0); }
    // Empty for the five standard kinds.
    const KeyString& GetCType() const { return data::NameField(bytes, 96); }
    std::uint32_t GetObjectFlags() const { return data::ReadField<std::uint32_t>(bytes, 192); }
    std::uint64_t GetGuid() const { return data::ReadField<std::uint64_t>(bytes, 200); }
    std::uint16_t GetHintLength() const { return data::ReadField<std::uint16_t>(bytes, 208); }
    ObjectRecordType GetType() const
    {
        return static_cast<ObjectRecordType>(data::ReadField<std::uint16_t>(bytes, 210));
    }

    // The hint text (UTF-8); an empty text when the record has none.
    const char* GetHint() const
    {
        return GetHintLength() ? reinterpret_cast<const char*>(Base() + kObjectRecordSize) : "";
    }
    bool HasHint() const { return GetHintLength() != 0; }

    // The payload right after the hint area.
    const unsigned char* GetPayload() const { return Base() + kObjectRecordSize + GetHintLength(); }
    // The payload of that kind; null for a record of another type.
    const GroupObjectData* GetGroupData() const;
    const ImageObjectData* GetImageData() const;
    const ClipObjectData* GetClipData() const;
    const VideoObjectData* GetVideoData() const;
    const AreaObjectData* GetAreaData() const;

    // Bytes of this record with its hint and payload (a group's children
    // included); the next record of the same list starts there.
    std::size_t GetByteSize() const;
    const ObjectRecord* GetNext() const
    {
        return reinterpret_cast<const ObjectRecord*>(Base() + GetByteSize());
    }
};
static_assert(sizeof(ObjectRecord) == kObjectRecordSize);

struct alignas(4) GroupObjectData {
    unsigned char bytes[kGroupDataSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    // These 8 bytes and every child record.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 0); }
    std::uint32_t GetChildCount() const { return data::ReadField<std::uint32_t>(bytes, 4); }
    // The first child record (when the count is not 0); the others follow by GetNext.
    const ObjectRecord* GetFirstChild() const
    {
        return reinterpret_cast<const ObjectRecord*>(Base() + kGroupDataSize);
    }
};

// The colour, position, size and angle fields that image, clip and video
// payloads share, at the offsets each one has.
namespace detail {
inline vx::misc::Color ColorField(const unsigned char* bytes, std::size_t at)
{
    return vx::misc::Color(data::ReadField<std::int16_t>(bytes, at + 6), data::ReadField<std::int16_t>(bytes, at),
                           data::ReadField<std::int16_t>(bytes, at + 2), data::ReadField<std::int16_t>(bytes, at + 4));
}
inline vx::misc::FloatVector VectorField(const unsigned char* bytes, std::size_t at)
{
    return {data::ReadField<float>(bytes, at), data::ReadField<float>(bytes, at + 4)};
}
} // namespace detail

struct alignas(4) ImageObjectData {
    unsigned char bytes[kImageDataSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    // A texture image of the texture table.
    const KeyString& GetImageName() const { return data::NameField(bytes, 0); }
    vx::misc::Color GetColor() const { return detail::ColorField(bytes, 96); }
    // Of the centre.
    vx::misc::FloatVector GetPosition() const { return detail::VectorField(bytes, 104); }
    vx::misc::FloatVector GetSize() const { return detail::VectorField(bytes, 112); }
    // Radians.
    float GetAngle() const { return data::ReadField<float>(bytes, 120); }
    bool GetFlipH() const { return bytes[124] != 0; }
    bool GetFlipV() const { return bytes[125] != 0; }
};

struct alignas(4) ClipObjectData {
    unsigned char bytes[kClipDataSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    // A clip of the clip table.
    const KeyString& GetClipName() const { return data::NameField(bytes, 0); }
    vx::misc::Color GetColor() const { return detail::ColorField(bytes, 96); }
    vx::misc::FloatVector GetPosition() const { return detail::VectorField(bytes, 104); }
    vx::misc::FloatVector GetSize() const { return detail::VectorField(bytes, 112); }
    float GetAngle() const { return data::ReadField<float>(bytes, 120); }
    // Hit tests go through the clip's pixels, not its bounds.
    bool GetUseAlpha() const { return bytes[124] != 0; }
    // The playing mark: bit 0 of "animation_flags".
    bool GetAnimation() const { return bytes[125] != 0; }
    bool GetFlipH() const { return bytes[126] != 0; }
    bool GetFlipV() const { return bytes[127] != 0; }
};

struct alignas(4) VideoObjectData {
    unsigned char bytes[kVideoDataSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    // A video file path.
    const KeyString& GetVideoName() const { return data::NameField(bytes, 0); }
    // Empty for an opaque video. Stored without its hash.
    const KeyString& GetAlphaVideoName() const { return data::NameField(bytes, 96); }
    vx::misc::Color GetColor() const { return detail::ColorField(bytes, 192); }
    vx::misc::FloatVector GetPosition() const { return detail::VectorField(bytes, 200); }
    vx::misc::FloatVector GetSize() const { return detail::VectorField(bytes, 208); }
    // Bits 0 and 1 of "animation_flags".
    bool GetPlay() const { return bytes[216] != 0; }
    bool GetLoop() const { return bytes[217] != 0; }
    float GetAngle() const { return data::ReadField<float>(bytes, 220); }
    bool GetFlipH() const { return bytes[224] != 0; }
    bool GetFlipV() const { return bytes[225] != 0; }
};

struct alignas(4) AreaObjectData {
    unsigned char bytes[kAreaDataSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    vx::misc::FloatVector GetOffset() const { return detail::VectorField(bytes, 0); }
    vx::misc::FloatVector GetSize() const { return detail::VectorField(bytes, 8); }
    float GetAngle() const { return data::ReadField<float>(bytes, 16); }
    std::uint32_t GetPointCount() const { return data::ReadField<std::uint32_t>(bytes, 20); }
    // Point i (below GetPointCount) in scene coordinates.
    vx::misc::FloatVector GetPoint(std::size_t i) const
    {
        return detail::VectorField(Base(), kAreaDataSize + kAreaPointSize * i);
    }
    // The points in place: pairs of floats, 4-aligned in the image.
    const vx::misc::FloatVector* GetPoints() const
    {
        return reinterpret_cast<const vx::misc::FloatVector*>(Base() + kAreaDataSize);
    }
};

struct alignas(4) SceneRecord {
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
    // x, y, width, height.
    std::int32_t GetWorkArea(int i) const { return data::ReadField<std::int32_t>(bytes, 116 + 4 * std::size_t(i & 3)); }
    // Top-level objects; the first follows this record, the others by GetNext.
    std::uint32_t GetObjectCount() const { return data::ReadField<std::uint32_t>(bytes, 132); }
    const ObjectRecord* GetFirstObject() const
    {
        return reinterpret_cast<const ObjectRecord*>(Base() + kSceneRecordSize);
    }
    // This record and all its object records; the next scene starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 136); }
    const SceneRecord* GetNext() const { return reinterpret_cast<const SceneRecord*>(Base() + GetByteSize()); }
};

struct alignas(4) LevelRecord {
    unsigned char bytes[kLevelRecordSize];
    const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }

    const KeyString& GetId() const { return data::NameField(bytes, 0); }
    std::uint32_t GetSceneCount() const { return data::ReadField<std::uint32_t>(bytes, 96); }
    // This record and all its scene records; the next level starts there.
    std::uint32_t GetByteSize() const { return data::ReadField<std::uint32_t>(bytes, 100); }
    const SceneRecord* GetFirstScene() const
    {
        return reinterpret_cast<const SceneRecord*>(Base() + kLevelRecordSize);
    }
};

static_assert(sizeof(GroupObjectData) == kGroupDataSize);
static_assert(sizeof(ImageObjectData) == kImageDataSize);
static_assert(sizeof(ClipObjectData) == kClipDataSize);
static_assert(sizeof(VideoObjectData) == kVideoDataSize);
static_assert(sizeof(AreaObjectData) == kAreaDataSize);
static_assert(sizeof(SceneRecord) == kSceneRecordSize);
static_assert(sizeof(LevelRecord) == kLevelRecordSize);

} // namespace ka
