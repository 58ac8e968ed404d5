#pragma once
// The records of the clip table image, overlaid on its bytes. The image is one
// little-endian block; every offset counts from its first byte:
//
//   0      magic and version 0x02504C43 ("CLP", version 2)
//   4      clip count N
//   8      N index entries of 100 bytes, ascending by name
//   ...    the clip records, each a 120-byte header, its tracks one after
//          another and a 32-bit zero where the next track's size would stand
//
// A track is a 276-byte header, its kind data, then its key points, sound
// points and key-point ids. Every size in the image is a multiple of four, so
// a checked image at a 4-aligned address has every record aligned; the table
// checks each record (ValidateClipRecord) before anyone reads it, and the
// accessors below are only used on checked records.
#include "core/math/Color.h"
#include "core/math/Quad.h"
#include "core/math/Vector.h"
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::misc::anim {

inline constexpr std::uint32_t kClipTableMagic = 0x02504C43u; // "CLP" 2
inline constexpr int kClipTableVersion = 2;
inline constexpr std::size_t kClipNameCapacity = 88;
inline constexpr std::size_t kClipNameSize = 96;
inline constexpr std::size_t kClipTextCapacity = 56;
inline constexpr std::size_t kClipTextSize = 64;
// The largest record the builder makes (and the table accepts): room for
// clips of many full tracks, and a bound on what hostile data can ask for.
inline constexpr std::size_t kClipRecordLimit = 4u << 20;
// Counts are bytes in the track header.
inline constexpr int kMaxClipPoints = 255;

inline constexpr const char* kClipBinaryFile = "properties/clips.bindump";
inline constexpr const char* kClipXmlFile = "properties/clips.xml";
inline constexpr const char* kClipSourcePattern = "clips/*.xml";
inline constexpr const char* kAnimLogChannel = "anim";

using ClipName = THashedString<char, kClipNameCapacity>;
using ClipText = THashedString<char, kClipTextCapacity>;

enum EClipTrackKind : std::uint32_t {
    kTrackPath = 1,
    kTrackImage = 2,
    kTrackParticle = 3,
    kTrackClipView = 4,
    kTrackText = 5,
};

// Record flag bit 0: the clip's objects hold coordinates of its parent.
inline constexpr std::uint32_t kClipAbsoluteTransform = 1;

// A name field of a record: the bytes of a ClipName (or ClipText).
template <std::size_t Size>
struct alignas(2) TNameField {
    unsigned char bytes[Size];

    // Valid once the record was checked.
    const CHashedString& Name() const { return *reinterpret_cast<const CHashedString*>(bytes); }
    const char* CStr() const { return Name().CStr(); }
    bool IsEmpty() const { return Name().IsEmpty(); }
    template <std::size_t N>
    void Set(const THashedString<char, N>& name)
    {
        static_assert(sizeof(THashedString<char, N>) == Size);
        std::memcpy(bytes, &name, Size);
    }
    // A checked name inside this field, or null.
    const CHashedString* Checked() const { return HashedStringAt(bytes, Size, 0, 1); }
};
using ClipNameField = TNameField<kClipNameSize>;
using ClipTextField = TNameField<kClipTextSize>;

struct ClipIndexEntry {
    ClipNameField Name;
    std::uint32_t Offset;
};

struct ClipRecord {
    std::uint32_t Size;
    ClipNameField Name;
    std::uint32_t Flags;
    float X;
    float Y;
    float Width;
    float Height;
};

struct ClipKeyPoint {
    std::int32_t Time;
    FloatVector Position;
    float PathPosition;
    FloatQuad Corners;
    float Rotation;
    Color Colour;
    std::uint32_t Flags;
    std::uint32_t EmissionFlags;
    std::uint8_t Interpolate;
    std::uint8_t Padding[3];
};

// Both the sound points ("sd") and the key-point ids ("kpid").
struct ClipSoundPoint {
    std::int32_t KeyTime;
    ClipNameField Name;
};

struct ClipPathPoint {
    FloatVector OutHandle; // "p1"
    FloatVector InHandle;  // "p2"
    FloatVector Anchor;    // "a"
};

struct PathTrackData {
    std::uint8_t Closed;
    std::uint8_t PointCount;
    std::uint8_t Padding[2];
    // followed by PointCount ClipPathPoint
    const ClipPathPoint* Points() const
    {
        return reinterpret_cast<const ClipPathPoint*>(reinterpret_cast<const unsigned char*>(this) + 4);
    }
};

struct ImageTrackData {
    ClipNameField Texture;
};

struct ParticleTrackData {
    ClipNameField Emitter;
    std::int32_t AdvanceTime;
    std::uint8_t FixEmitter;
    std::uint8_t Scale;
    std::uint8_t Padding[2];
};

struct ClipViewTrackData {
    ClipNameField Clip;
};

struct TextTrackData {
    ClipNameField Font;
    std::uint32_t TextFlags;
    float Box[4]; // "bnd": X, Y, width, height
    ClipNameField Background;
    Color BackgroundColor;
    float Insets[4]; // "ins": left, top, right, bottom
    ClipTextField Text;
};

struct ClipTrack {
    std::uint32_t Size;
    std::uint32_t Kind;
    ClipNameField Name;
    FloatVector Position;
    FloatQuad Corners;
    float Rotation;
    Color Colour;
    std::uint32_t Flags;
    std::uint32_t UserFlags;
    std::int32_t PlayMode;
    std::int32_t Direction;
    ClipNameField PathName;
    std::uint8_t Snap;
    std::uint8_t Additive;
    std::uint8_t Visible;
    std::uint8_t KeyPointCount;
    std::uint8_t SoundPointCount;
    std::uint8_t KeyPointIdCount;
    std::uint8_t Padding[2];

    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this); }
    const void* KindData() const { return Bytes() + sizeof(ClipTrack); }
    // By kind; -1 for an unknown kind.
    int KindDataSize() const;
    const ClipKeyPoint* KeyPoints() const
    {
        return reinterpret_cast<const ClipKeyPoint*>(Bytes() + sizeof(ClipTrack) + KindDataSize());
    }
    const ClipSoundPoint* SoundPoints() const
    {
        return reinterpret_cast<const ClipSoundPoint*>(Bytes() + sizeof(ClipTrack) + KindDataSize() +
                                                       sizeof(ClipKeyPoint) * KeyPointCount);
    }
    const ClipSoundPoint* KeyPointIds() const
    {
        return reinterpret_cast<const ClipSoundPoint*>(Bytes() + sizeof(ClipTrack) + KindDataSize() +
                                                       sizeof(ClipKeyPoint) * KeyPointCount +
                                                       sizeof(ClipSoundPoint) * SoundPointCount);
    }
    const PathTrackData& Path() const { return *static_cast<const PathTrackData*>(KindData()); }
    const ImageTrackData& Image() const { return *static_cast<const ImageTrackData*>(KindData()); }
    const ParticleTrackData& Particle() const { return *static_cast<const ParticleTrackData*>(KindData()); }
    const ClipViewTrackData& ClipView() const { return *static_cast<const ClipViewTrackData*>(KindData()); }
    const TextTrackData& Text() const { return *static_cast<const TextTrackData*>(KindData()); }
};

// The kind data size of a kind with a path's point count; -1 when unknown.
int ClipKindDataSize(std::uint32_t kind, std::uint32_t pathPoints);

inline int ClipTrack::KindDataSize() const
{
    return ClipKindDataSize(Kind, Kind == kTrackPath ? Path().PointCount : 0);
}

// The first track of a record and the one after a track; null at the end.
inline const ClipTrack* FirstTrack(const ClipRecord& record)
{
    const auto* t =
        reinterpret_cast<const ClipTrack*>(reinterpret_cast<const unsigned char*>(&record) + sizeof(ClipRecord));
    return t->Size ? t : nullptr;
}
inline const ClipTrack* NextTrack(const ClipTrack& track)
{
    const auto* t = reinterpret_cast<const ClipTrack*>(track.Bytes() + track.Size);
    return t->Size ? t : nullptr;
}

// Checks a record of `available` bytes: its size, names, every track's size
// against its kind and counts, and that key-point times start at 0 or later
// and never decrease. False, with the reason in `why`, otherwise. The record
// must be 4-aligned.
bool ValidateClipRecord(const void* record, std::size_t available, const char** why);

static_assert(sizeof(ClipIndexEntry) == 100);
static_assert(offsetof(ClipIndexEntry, Offset) == 96);
static_assert(sizeof(ClipRecord) == 120);
static_assert(offsetof(ClipRecord, Name) == 4);
static_assert(offsetof(ClipRecord, Flags) == 100);
static_assert(offsetof(ClipRecord, X) == 104);
static_assert(offsetof(ClipRecord, Height) == 116);
static_assert(sizeof(ClipTrack) == 276);
static_assert(offsetof(ClipTrack, Kind) == 4);
static_assert(offsetof(ClipTrack, Name) == 8);
static_assert(offsetof(ClipTrack, Position) == 104);
static_assert(offsetof(ClipTrack, Corners) == 112);
static_assert(offsetof(ClipTrack, Rotation) == 144);
static_assert(offsetof(ClipTrack, Colour) == 148);
static_assert(offsetof(ClipTrack, Flags) == 156);
static_assert(offsetof(ClipTrack, UserFlags) == 160);
static_assert(offsetof(ClipTrack, PlayMode) == 164);
static_assert(offsetof(ClipTrack, Direction) == 168);
static_assert(offsetof(ClipTrack, PathName) == 172);
static_assert(offsetof(ClipTrack, Snap) == 268);
static_assert(offsetof(ClipTrack, Additive) == 269);
static_assert(offsetof(ClipTrack, Visible) == 270);
static_assert(offsetof(ClipTrack, KeyPointCount) == 271);
static_assert(offsetof(ClipTrack, SoundPointCount) == 272);
static_assert(offsetof(ClipTrack, KeyPointIdCount) == 273);
static_assert(sizeof(ClipKeyPoint) == 72);
static_assert(offsetof(ClipKeyPoint, Position) == 4);
static_assert(offsetof(ClipKeyPoint, PathPosition) == 12);
static_assert(offsetof(ClipKeyPoint, Corners) == 16);
static_assert(offsetof(ClipKeyPoint, Rotation) == 48);
static_assert(offsetof(ClipKeyPoint, Colour) == 52);
static_assert(offsetof(ClipKeyPoint, Flags) == 60);
static_assert(offsetof(ClipKeyPoint, EmissionFlags) == 64);
static_assert(offsetof(ClipKeyPoint, Interpolate) == 68);
static_assert(sizeof(ClipSoundPoint) == 100);
static_assert(sizeof(ClipPathPoint) == 24);
static_assert(sizeof(PathTrackData) == 4);
static_assert(sizeof(ImageTrackData) == 96);
static_assert(sizeof(ParticleTrackData) == 104);
static_assert(offsetof(ParticleTrackData, AdvanceTime) == 96);
static_assert(offsetof(ParticleTrackData, FixEmitter) == 100);
static_assert(sizeof(ClipViewTrackData) == 96);
static_assert(sizeof(TextTrackData) == 300);
static_assert(offsetof(TextTrackData, TextFlags) == 96);
static_assert(offsetof(TextTrackData, Box) == 100);
static_assert(offsetof(TextTrackData, Background) == 116);
static_assert(offsetof(TextTrackData, BackgroundColor) == 212);
static_assert(offsetof(TextTrackData, Insets) == 220);
static_assert(offsetof(TextTrackData, Text) == 236);

} // namespace vx::misc::anim
