#pragma once
// Pixel-exact hit tests of clickable pictures: one opacity bit per pixel,
// stored ahead of time as runs in "properties/texturesalpha.bindump" and used
// in place from the pack's read-only memory (never written into, never copied).
//
//   header   8 bytes: magic "APH" 0x01, entry count N
//   entries  N x 112 bytes from 8, sorted by image id (unsigned bytes, the
//            shorter of two equal prefixes first, as in the texture table)
//   runs     16-bit words: low 15 bits a run length in pixels, top bit its
//            answer (1 opaque); the runs of an entry cover its pixel indexes
//            in scan order from 0
//
// Entry: image id (hashed string, capacity 88, hash stored) at 0, width at 96,
// height at 98, run-data offset from the file start at 100, its byte length at
// 104, uniform flag at 108 (1: every pixel answers the byte at 109, no runs),
// scan order at 110 (1 rows: index x + y*width; anything else columns: index
// y + x*height), 111 unused.
//
// Every entry is checked once when the table is loaded (id well formed, run
// data inside the file, entries in order), so a hit test trusts the table and
// costs one halving search plus a walk of at most the image's runs. All fields
// are read byte-wise, so the block may sit at any address.
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::graphics {

class CTexture;
struct TextureDeclaration;

inline constexpr std::uint32_t kAlphaMaskMagic = 0x01485041u; // "APH" 0x01
inline constexpr std::uint32_t kAlphaMaskVersion = 1;
inline constexpr std::size_t kAlphaMaskHeaderSize = 8;
inline constexpr std::size_t kAlphaMaskEntrySize = 112;
inline constexpr std::size_t kAlphaMaskIdField = 96;     // bytes of the id field
inline constexpr std::size_t kAlphaMaskIdCapacity = 88;  // character cells
inline constexpr std::uint16_t kAlphaRunOpaque = 0x8000; // answer bit of a run word
inline constexpr std::uint16_t kAlphaRunMaxLength = 0x7FFF;
inline constexpr std::uint8_t kAlphaScanRows = 1;
inline constexpr std::uint8_t kAlphaScanColumns = 0;

using AlphaMaskIdKey = misc::THashedString<char, kAlphaMaskIdCapacity>;
static_assert(sizeof(AlphaMaskIdKey) == kAlphaMaskIdField);

inline constexpr const char* kAlphaMaskFile = "properties/texturesalpha.bindump";
inline constexpr const char* kAlphaMaskLogChannel = "textures_alpha";

// One entry, an overlay of the table's bytes; only ever seen through pointers
// the table handed out after its load checked every entry.
struct AlphaMaskEntry {
    unsigned char bytes[kAlphaMaskEntrySize];

    std::uint16_t IdLength() const { return U16(0); }
    // The id's characters: IdLength() of them, none zero, then a zero
    // (checked at load).
    const char* IdText() const { return reinterpret_cast<const char*>(bytes + misc::CHashedString::HeaderSize); }
    std::uint16_t Width() const { return U16(96); }
    std::uint16_t Height() const { return U16(98); }
    std::uint32_t RunOffset() const { return U32(100); }
    std::uint32_t RunBytes() const { return U32(104); }
    bool IsUniform() const { return bytes[108] == 1; }
    bool UniformAnswer() const { return bytes[109] != 0; }
    std::uint8_t ScanOrder() const { return bytes[110]; }

private:
    std::uint16_t U16(std::size_t at) const
    {
        std::uint16_t v;
        std::memcpy(&v, bytes + at, 2);
        return v;
    }
    std::uint32_t U32(std::size_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
};
static_assert(sizeof(AlphaMaskEntry) == kAlphaMaskEntrySize);
static_assert(alignof(AlphaMaskEntry) == 1);

class CAlphaMaskTable {
public:
    // The table of the running program; its construction loads the file.
    // Never destroyed.
    static CAlphaMaskTable& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    // An empty table (nothing loaded).
    CAlphaMaskTable() = default;
    ~CAlphaMaskTable();
    CAlphaMaskTable(const CAlphaMaskTable&) = delete;
    CAlphaMaskTable& operator=(const CAlphaMaskTable&) = delete;

    // Gives back the current table, then reads "properties/texturesalpha.bindump"
    // through the pack. Missing: false, quietly. Another magic or version, or
    // counts and offsets that do not fit the file: refused with a log line, the
    // block given back, false.
    bool Load();
    // The same checks on a caller's block, used in place (it must outlive the
    // table's use of it). For tests and tools.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Gives the block back (to the pack when it came from there).
    void Release();

    bool IsLoaded() const { return m_Data != nullptr; }
    std::uint32_t EntryCount() const { return m_Count; }
    const AlphaMaskEntry* GetEntry(std::size_t i) const;

    // The entry of an image id, or null. Only entries inside the table are
    // ever looked at.
    const AlphaMaskEntry* Find(const char* id) const;
    const AlphaMaskEntry* Find(const char* id, std::size_t length) const;
    const AlphaMaskEntry* Find(const misc::CHashedString& id) const;

    // True when pixel (x, y) of the image is opaque. An image without an entry,
    // a table that is not loaded and a pixel outside the image answer false.
    bool HitTest(const char* id, std::int32_t x, std::int32_t y) const;
    bool HitTest(const misc::CHashedString& id, std::int32_t x, std::int32_t y) const;
    // HitTest with the id of a texture-table image record (what a texture
    // handle's hit test passes); false for a null record or a damaged id.
    bool HitTestImage(const TextureDeclaration* record, std::int32_t x, std::int32_t y) const;
    // HitTestImage with the image record of a texture handle; false for null.
    bool HitTestTexture(const CTexture* texture, std::int32_t x, std::int32_t y) const;
    // The answer of one entry at (x, y).
    bool HitTestEntry(const AlphaMaskEntry& entry, std::int32_t x, std::int32_t y) const;

private:
    bool Adopt(const void* data, std::size_t size, bool fromPack);
    // Null when the block is a table; otherwise the reason, for the log.
    const char* Check(const unsigned char* data, std::size_t size, std::uint32_t count, std::size_t& badEntry) const;

    const unsigned char* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::uint32_t m_Count = 0;
    const void* m_PackBlock = nullptr; // handed back to the pack on release
};

} // namespace vx::graphics
