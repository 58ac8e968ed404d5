#pragma once
// The object records of the quest image as the scene objects read them in
// place: a 216-byte record, the hint area, then the kind's payload. Every
// number is little-endian and read field by field; names are 96-byte key
// string images read through HashedStringAt, so a damaged header reads as an
// empty name instead of leading a read out of its field.
//
// The overlays are seen only through pointers that the record walk
// (ObjectRecordSize) has checked to lie inside the image, with their hint and
// payload; their accessors never look beyond that.
//
//   ObjectRecord  0 id, 96 ctype, 192 object_flags, 196 reserved, 200 guid,
//                 208 hint length, 210 record type, 212 reserved
//   group         0 payload byte size (these 8 bytes and every child record),
//                 4 child count, then the child records
//   image         0 image name, 96 colour (r, g, b, a as 16-bit), 104 centre,
//                 112 size, 120 angle, 124 flip_h, 125 flip_v
//   clip          0 clip name, 96 colour, 104 centre, 112 size, 120 angle,
//                 124 use_alpha, 125 animation, 126 flip_h, 127 flip_v
//   video         0 video name, 96 alpha video name, 192 colour, 200 centre,
//                 208 size, 216 play, 217 loop, 220 angle, 224 flip_h, 225 flip_v
//   area          0 offset, 8 size, 16 angle, 20 point count n, 24 n points
#include "core/math/Color.h"
#include "core/math/Vector.h"
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ka {

inline constexpr std::size_t kObjectRecordSize = 216;
inline constexpr std::size_t kGroupPayloadSize = 8; // before the child records
inline constexpr std::size_t kImagePayloadSize = 128;
inline constexpr std::size_t kClipPayloadSize = 128;
inline constexpr std::size_t kVideoPayloadSize = 228;
inline constexpr std::size_t kAreaPayloadSize = 24; // before the points
inline constexpr std::size_t kAreaPointSize = 8;
inline constexpr std::size_t kRecordNameSize = 96;

// The record type field.
enum class ObjectRecordType : std::uint16_t { Other = 0, Group = 1, Area = 2, Image = 3, Clip = 4, Video = 5 };

namespace record_detail {
template <typename T>
T Read(const void* base, std::size_t at)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + at, sizeof value);
    return value;
}
// The name at an offset, or the shared empty name when its header is damaged.
const vx::misc::CHashedString& NameAt(const void* base, std::size_t at);
// Four 16-bit channels red, green, blue, alpha.
vx::misc::Color ColorAt(const void* base, std::size_t at);
inline vx::misc::FloatVector VectorAt(const void* base, std::size_t at)
{
    return {Read<float>(base, at), Read<float>(base, at + 4)};
}
} // namespace record_detail

struct ObjectRecord {
    unsigned char bytes[kObjectRecordSize];

    const vx::misc::CHashedString& Id() const { return record_detail::NameAt(this, 0); }
    const vx::misc::CHashedString& CType() const { return record_detail::NameAt(this, 96); }
    std::uint32_t ObjectFlags() const { return record_detail::Read<std::uint32_t>(this, 192); }
    std::uint64_t Guid() const { return record_detail::Read<std::uint64_t>(this, 200); }
    std::uint16_t HintLength() const { return record_detail::Read<std::uint16_t>(this, 208); }
    ObjectRecordType Type() const
    {
        const std::uint16_t t = record_detail::Read<std::uint16_t>(this, 210);
        return t <= 5 ? static_cast<ObjectRecordType>(t) : ObjectRecordType::Other;
    }

    // The hint text (null without a hint area); the walk checked that the
    // area ends with a zero byte.
    const char* Hint() const
    {
        return HintLength() ? reinterpret_cast<const char*>(this) + kObjectRecordSize : nullptr;
    }
    // The kind's payload, right after the hint area.
    const unsigned char* Payload() const
    {
        return reinterpret_cast<const unsigned char*>(this) + kObjectRecordSize + HintLength();
    }
};
static_assert(sizeof(ObjectRecord) == kObjectRecordSize);
static_assert(alignof(ObjectRecord) == 1, "records may sit at any offset of a damaged image");

// The payloads, read from ObjectRecord::Payload().
struct GroupObjectData {
    const unsigned char* at;
    std::uint32_t ByteSize() const { return record_detail::Read<std::uint32_t>(at, 0); }
    std::uint32_t ChildCount() const { return record_detail::Read<std::uint32_t>(at, 4); }
    const unsigned char* FirstChild() const { return at + kGroupPayloadSize; }
};

struct ImageObjectData {
    const unsigned char* at;
    const vx::misc::CHashedString& ImageName() const { return record_detail::NameAt(at, 0); }
    vx::misc::Color Color() const { return record_detail::ColorAt(at, 96); }
    vx::misc::FloatVector Position() const { return record_detail::VectorAt(at, 104); }
    vx::misc::FloatVector Size() const { return record_detail::VectorAt(at, 112); }
    float Angle() const { return record_detail::Read<float>(at, 120); }
    bool FlipH() const { return at[124] != 0; }
    bool FlipV() const { return at[125] != 0; }
};

struct ClipObjectData {
    const unsigned char* at;
    const vx::misc::CHashedString& ClipName() const { return record_detail::NameAt(at, 0); }
    vx::misc::Color Color() const { return record_detail::ColorAt(at, 96); }
    vx::misc::FloatVector Position() const { return record_detail::VectorAt(at, 104); }
    vx::misc::FloatVector Size() const { return record_detail::VectorAt(at, 112); }
    float Angle() const { return record_detail::Read<float>(at, 120); }
    bool UseAlpha() const { return at[124] != 0; }
    bool Animation() const { return at[125] != 0; }
    bool FlipH() const { return at[126] != 0; }
    bool FlipV() const { return at[127] != 0; }
};

struct VideoObjectData {
    const unsigned char* at;
    const vx::misc::CHashedString& VideoName() const { return record_detail::NameAt(at, 0); }
    const vx::misc::CHashedString& AlphaVideoName() const { return record_detail::NameAt(at, 96); }
    vx::misc::Color Color() const { return record_detail::ColorAt(at, 192); }
    vx::misc::FloatVector Position() const { return record_detail::VectorAt(at, 200); }
    vx::misc::FloatVector Size() const { return record_detail::VectorAt(at, 208); }
    bool Play() const { return at[216] != 0; }
    bool Loop() const { return at[217] != 0; }
    float Angle() const { return record_detail::Read<float>(at, 220); }
    bool FlipH() const { return at[224] != 0; }
    bool FlipV() const { return at[225] != 0; }
};

struct AreaObjectData {
    const unsigned char* at;
    vx::misc::FloatVector Offset() const { return record_detail::VectorAt(at, 0); }
    vx::misc::FloatVector Size() const { return record_detail::VectorAt(at, 8); }
    float Angle() const { return record_detail::Read<float>(at, 16); }
    std::uint32_t PointCount() const { return record_detail::Read<std::uint32_t>(at, 20); }
    vx::misc::FloatVector Point(std::size_t i) const { return record_detail::VectorAt(at, kAreaPayloadSize + 8 * i); }
};

// The byte size of the record at `record` with its hint and payload (and, for
// a group, every child record), when all of it lies within the `available`
// bytes from there and every nested record checks out (hint areas a multiple
// of 4 bytes ending in a zero byte, known record types); 0 otherwise. A group's
// stated byte size must be exactly what its children take. More than
// kMaxGroupDepth groups inside one another are refused. O(records).
inline constexpr int kMaxGroupDepth = 32;
std::size_t ObjectRecordSize(const unsigned char* record, std::size_t available);

} // namespace ka
