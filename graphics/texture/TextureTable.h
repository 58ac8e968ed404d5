#pragma once
// The texture table: every picture the game can draw, as one contiguous
// little-endian image used in place.
//
//   header      16 bytes: magic "TEX" 0x01, surface count S, group count G,
//               image count N
//   surfaces    S x 136 bytes from 16, sorted by path
//   groups      G x 104 bytes, in document order
//   image index N x 104 bytes, sorted by image id
//   images      one record of 220 + 16 x parts bytes per index entry
//
// Every offset is in bytes from the start of the image. A binary image comes
// from "properties/resources.bindump" (read-only memory of the pack, never
// written to); otherwise the same image is built from "properties/resources.xml".
//
// Loading checks only what is O(1): the header and that the four sections fit
// the block, so a table of any size loads in constant time. Every offset
// stored inside a record is checked when it is resolved (GetImage, GetGroupAt,
// GetSurfaceAt); a record that does not fit is refused there with a log line.
// Names are read through HashedStringAt, bounded by their own field.
#include "core/misc/ReleaseWatchers.h"
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx::graphics {

inline constexpr std::uint32_t kTextureTableMagic = 0x01584554u; // "TEX" 0x01
inline constexpr std::uint32_t kTextureTableVersion = 1;
inline constexpr std::size_t kTextureHeaderSize = 16;
inline constexpr std::size_t kSurfaceRecordSize = 136;
inline constexpr std::size_t kGroupRecordSize = 104;
inline constexpr std::size_t kIndexEntrySize = 104;
inline constexpr std::size_t kImageRecordSize = 220; // without its parts
inline constexpr std::size_t kPartRectSize = 16;

inline constexpr std::size_t kSurfacePathCapacity = 120;
inline constexpr std::size_t kTextureIdCapacity = 88;
inline constexpr std::size_t kMaxFrames = 32; // durations and sequence entries
inline constexpr std::size_t kMaxParts = 512; // declared part rectangles

inline constexpr const char* kTextureBinaryFile = "properties/resources.bindump";
inline constexpr const char* kTextureXmlFile = "properties/resources.xml";
inline constexpr const char* kTextureLogChannel = "texman";

// Surface flags.
inline constexpr std::uint16_t kSurfaceNearest = 0x10;
inline constexpr std::uint16_t kSurfaceSizeFromFile = 0x20;
// Group and image flags.
inline constexpr std::uint32_t kTextureLoadOnDemand = 1;
inline constexpr std::uint32_t kTextureShared = 2; // handles share the record

enum ETexturePlayMode : std::uint32_t {
    kPlayStatic = 0,
    kPlayOnce = 1,
    kPlayLoop = 2,
    kPlayPingPong = 3,
    kPlayBackwardLoop = 4,
    kPlayBackwardPingPong = 5,
};

using TextureNameKey = misc::THashedString<char, kTextureIdCapacity>;
using SurfacePathKey = misc::THashedString<char, kSurfacePathCapacity>;

namespace detail {
template <typename T>
T ReadField(const unsigned char* bytes, std::size_t at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}
// A narrow name of the given field size, or null when its header does not
// describe a terminated string inside the field.
inline const misc::CHashedString* NameField(const unsigned char* bytes, std::size_t fieldSize)
{
    return misc::HashedStringAt(bytes, fieldSize, 0, 1);
}
} // namespace detail

// The records are overlays of the image's bytes: they are only ever seen
// through pointers that TextureTableImage handed out after checking them.
struct alignas(4) SurfaceDeclaration {
    unsigned char bytes[kSurfaceRecordSize];

    // The file path; null when the field is damaged.
    const misc::CHashedString* Path() const { return detail::NameField(bytes, 128); }
    // The path as text ("" when damaged).
    const char* PathText() const
    {
        const auto* p = Path();
        return p ? p->CStr() : "";
    }
    std::uint16_t Width() const { return detail::ReadField<std::uint16_t>(bytes, 128); }
    std::uint16_t Height() const { return detail::ReadField<std::uint16_t>(bytes, 130); }
    std::uint16_t Format() const { return detail::ReadField<std::uint16_t>(bytes, 132); }
    std::uint16_t Flags() const { return detail::ReadField<std::uint16_t>(bytes, 134); }
};
static_assert(sizeof(SurfaceDeclaration) == kSurfaceRecordSize);

struct alignas(4) TextureGroupDeclaration {
    unsigned char bytes[kGroupRecordSize];

    const misc::CHashedString* Id() const { return detail::NameField(bytes, 96); }
    const char* IdText() const
    {
        const auto* p = Id();
        return p ? p->CStr() : "";
    }
    std::uint32_t Flags() const { return detail::ReadField<std::uint32_t>(bytes, 96); }
    // The enclosing group record, 0 at the top level.
    std::uint32_t ParentOffset() const { return detail::ReadField<std::uint32_t>(bytes, 100); }
};
static_assert(sizeof(TextureGroupDeclaration) == kGroupRecordSize);

struct alignas(4) TextureIndexEntry {
    unsigned char bytes[kIndexEntrySize];

    const misc::CHashedString* Id() const { return detail::NameField(bytes, 96); }
    const char* IdText() const
    {
        const auto* p = Id();
        return p ? p->CStr() : "";
    }
    std::uint32_t RecordOffset() const { return detail::ReadField<std::uint32_t>(bytes, 96); }
    std::uint32_t GroupOffset() const { return detail::ReadField<std::uint32_t>(bytes, 100); }
};
static_assert(sizeof(TextureIndexEntry) == kIndexEntrySize);

// left, top, right, bottom as fractions of the surface's width and height.
struct TexturePartRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// One image: 220 bytes followed by PartCount() rectangles of 16 bytes. A
// pointer from TextureTableImage::GetImage has all of them inside the image.
struct alignas(4) TextureDeclaration {
    unsigned char bytes[kImageRecordSize];

    const misc::CHashedString* Id() const { return detail::NameField(bytes, 96); }
    const char* IdText() const
    {
        const auto* p = Id();
        return p ? p->CStr() : "";
    }
    std::uint32_t PlayMode() const { return detail::ReadField<std::uint32_t>(bytes, 96); }
    std::uint32_t Flags() const { return detail::ReadField<std::uint32_t>(bytes, 100); }
    std::uint16_t Width() const { return detail::ReadField<std::uint16_t>(bytes, 104); }
    std::uint16_t Height() const { return detail::ReadField<std::uint16_t>(bytes, 106); }
    // Entry i of the 32 durations (ms) and of the 32 sequence entries.
    std::int16_t Duration(std::size_t i) const
    {
        return i < kMaxFrames ? detail::ReadField<std::int16_t>(bytes, 108 + 2 * i) : std::int16_t(-1);
    }
    std::uint8_t SequenceEntry(std::size_t i) const { return i < kMaxFrames ? bytes[172 + i] : 255; }
    std::uint32_t GroupOffset() const { return detail::ReadField<std::uint32_t>(bytes, 204); }
    std::uint32_t SurfaceOffset() const { return detail::ReadField<std::uint32_t>(bytes, 208); }
    std::uint8_t Columns() const { return bytes[212]; }
    std::uint8_t Rows() const { return bytes[213]; }
    std::uint8_t FrameCount() const { return bytes[214]; }
    std::uint8_t SequenceLength() const { return bytes[215]; }
    std::int16_t TotalTime() const { return detail::ReadField<std::int16_t>(bytes, 216); }
    std::uint16_t PartCount() const { return detail::ReadField<std::uint16_t>(bytes, 218); }
    // Part i (i below PartCount()).
    TexturePartRect Part(std::size_t i) const
    {
        TexturePartRect r;
        std::memcpy(&r, reinterpret_cast<const unsigned char*>(this) + kImageRecordSize + kPartRectSize * i, sizeof r);
        return r;
    }
    std::size_t ByteSize() const { return kImageRecordSize + kPartRectSize * PartCount(); }
};
static_assert(sizeof(TextureDeclaration) == kImageRecordSize);
static_assert(sizeof(TexturePartRect) == kPartRectSize);

// The base plus a byte offset: how every offset of an image is resolved.
inline const void* ByteOffset(const void* base, std::uint32_t offset)
{
    return static_cast<const unsigned char*>(base) + offset;
}

// A view of one table image: its block and the header counts.
class TextureTableImage {
public:
    TextureTableImage() = default;

    // Checks the header and the sections against the block; logs the reason and
    // leaves the view empty when they do not fit. The block must be 4-aligned
    // and outlive the view. O(1): no record is visited.
    bool Attach(const void* data, std::size_t size);
    void Detach() { *this = TextureTableImage(); }

    bool IsEmpty() const { return m_Data == nullptr; }
    const unsigned char* Data() const { return m_Data; }
    std::uint32_t Size() const { return m_Size; }
    std::uint32_t SurfaceCount() const { return m_Surfaces; }
    std::uint32_t GroupCount() const { return m_Groups; }
    std::uint32_t ImageCount() const { return m_Images; }

    // The first record of each section (null when the section is empty).
    const SurfaceDeclaration* GetSurfaces() const;
    const TextureGroupDeclaration* GetGroups() const;
    const TextureIndexEntry* GetImageIndex() const;
    // Record i of a section, null when i is not below its count.
    const SurfaceDeclaration* GetSurface(std::size_t i) const;
    const TextureGroupDeclaration* GetGroup(std::size_t i) const;
    const TextureIndexEntry* GetIndexEntry(std::size_t i) const;
    // The position of an entry of this image's index (-1 when it is none).
    std::ptrdiff_t IndexOf(const TextureIndexEntry* entry) const;

    // Binary search of the index by name (unsigned bytes); null when absent.
    const TextureIndexEntry* FindImageEntry(const char* name) const;
    const TextureIndexEntry* FindImageEntry(const misc::CHashedString& key) const;

    // The image record an entry names, with its parts inside the block, its id
    // readable and its counts within their arrays; null (logged) otherwise.
    const TextureDeclaration* GetImage(const TextureIndexEntry& entry) const;
    const TextureDeclaration* GetImageAt(std::uint32_t offset) const;
    // The record at an offset when it is one of the section's records; null
    // otherwise (offset 0, "none", quietly; anything else logged).
    const TextureGroupDeclaration* GetGroupAt(std::uint32_t offset) const;
    const SurfaceDeclaration* GetSurfaceAt(std::uint32_t offset) const;
    // The number of the surface record at an offset, (offset - 16) / 136; -1
    // when the offset is not a surface record's.
    std::int32_t GetSurfaceIndex(std::uint32_t offset) const;

private:
    std::size_t GroupsStart() const { return kTextureHeaderSize + kSurfaceRecordSize * std::size_t(m_Surfaces); }
    std::size_t IndexStart() const { return GroupsStart() + kGroupRecordSize * std::size_t(m_Groups); }
    std::size_t RecordsStart() const { return IndexStart() + kIndexEntrySize * std::size_t(m_Images); }

    const unsigned char* m_Data = nullptr;
    std::uint32_t m_Size = 0;
    std::uint32_t m_Surfaces = 0;
    std::uint32_t m_Groups = 0;
    std::uint32_t m_Images = 0;
};

// Size and engine pixel format of an image file, for the table builder. The
// default reads the file through the pack: the PVR header when the path
// contains ".pvr" (unpacking ".pvrlzo"), otherwise the PNG or JPEG header
// (format 1).
using TextureSizeReader = bool (*)(const char* path, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format);
bool ReadSurfaceFileInfo(const char* path, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format);

// The table image of a "resources.xml" text; source names it in log lines.
// False (logged) when the text is malformed or the image would not fit 32-bit
// offsets; image is then empty.
bool BuildTextureTableImage(const char* xml, std::size_t length, std::vector<unsigned char>& image,
                            TextureSizeReader reader = ReadSurfaceFileInfo, const char* source = kTextureXmlFile);

// Writes a table image to a file (atomically, every write checked).
bool WriteTextureTableImage(const std::string& path, const void* data, std::size_t size);

class CTextureDeclarationTable {
public:
    // The table of the running program, created empty on first use.
    static CTextureDeclarationTable& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    CTextureDeclarationTable() = default;
    ~CTextureDeclarationTable();
    CTextureDeclarationTable(const CTextureDeclarationTable&) = delete;
    CTextureDeclarationTable& operator=(const CTextureDeclarationTable&) = delete;

    // Load of "properties/resources.bindump".
    bool LoadDefault();
    // Gives back the current image, then uses the binary image at path in place;
    // when the file is missing, builds the table from "properties/resources.xml".
    // A binary image that is refused leaves the table empty (false).
    bool Load(const char* path);
    // Builds the image from an XML file read through the pack; false when the
    // file is missing or malformed (the table is then empty).
    bool BuildFromXml(const char* path);
    // Uses a caller's block in place (not owned, not the pack's); the block must
    // outlive the table's use of it. Same checks as Load.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Gives back the image: an owned one is freed, a pack block released.
    // Every load gives back the image before it. A table of pack data lets go
    // of it by itself when the pack is set up anew.
    void Release();
    // Whoever points into the image (the texture manager's handles) is told
    // before it is next given back, once.
    void WatchRelease(void* user, core::CReleaseWatchers::Callback callback) const { m_Watchers.Watch(user, callback); }
    void UnwatchRelease(const void* user) const { m_Watchers.Unwatch(user); }

    // The table image, or null when none is loaded.
    const TextureTableImage* GetData() const { return m_View.IsEmpty() ? nullptr : &m_View; }
    std::uint32_t Size() const { return m_View.Size(); }
    // True when the image is in the table's own block (built from XML, or a
    // binary image copied because it was not 4-aligned in memory).
    bool IsOwned() const { return m_Owned != 0; }

    // Writes an owned image to "properties/resources.bindump" of the current
    // folder (or to path); false when the image is not owned or cannot be
    // written. Content tools only.
    bool SaveBinary() const;
    bool SaveBinary(const char* path) const;

private:
    bool Adopt(const void* data, std::size_t size, bool fromPack);

    TextureTableImage m_View;
    std::uint8_t m_Owned = 0;
    std::unique_ptr<unsigned char[]> m_Block;  // the owned image
    const void* m_PackBlock = nullptr;         // handed back to the pack on release
    mutable core::CReleaseWatchers m_Watchers; // watching changes no image
};

} // namespace vx::graphics
