#pragma once
// The sound table: every sound the program can play, with its file, id, group
// and default playing parameters. It is the binary image
// "properties/sounds.bindump" used in place, or, when that is absent or does
// not hold what its header says, an image built from "properties/sounds.xml".
//
// Image (little-endian, no padding): "SNDS", record count N (u32), then N
// 352-byte SoundDeclaration records in the order of the XML source. The
// records are not sorted; the audio manager reads each one once. A record is
// read through ReadRecord, which copies it field by field after checking its
// strings, so a damaged record is refused alone and the others load.
#include "core/strings/HashedString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx::sound {

inline constexpr const char* kSoundTableBinary = "properties/sounds.bindump";
inline constexpr const char* kSoundTableXml = "properties/sounds.xml";
inline constexpr std::size_t kSoundTableHeaderSize = 8;
inline constexpr std::size_t kSoundRecordSize = 352;

using SoundFileName = misc::THashedString<char, 120>;
using SoundId = misc::THashedString<char, 88>;

// A sound id or group name as callers hold it: a text, or a narrow hashed
// string of any capacity (cut to 87 characters).
struct SoundName : SoundId {
    SoundName(const char* text) : SoundId(text) {}
    SoundName(const SoundId& id) : SoundId(id) {}
    SoundName(const misc::CHashedString& name) { AssignString(name); }
};

struct SoundDeclaration {
    SoundFileName fileName; // lower case, forward slashes
    SoundId id;
    SoundId groupTemplate;
    float balance = 0.0f;
    float volume = 100.0f;
    std::int32_t priority = 0;
    std::int32_t repeat = 1;
    std::int32_t maxConcurrent = -1; // negative: no limit
    std::uint32_t flags = 0;         // bit 0: load on demand
    float playDelay = -1.0f;         // least ms between two starts; negative: none
    float speed = 1.0f;
};
static_assert(sizeof(SoundFileName) == 128 && sizeof(SoundId) == 96);

// The image of an XML source ("SNDS", count, records); false when the XML is
// malformed. An XML text without any "sound" element gives the 8-byte image
// with count 0.
bool BuildSoundTableImage(const char* xml, std::size_t length, std::vector<unsigned char>& image);
// A record's 352 bytes as the image stores them.
void WriteSoundRecord(unsigned char* at, const SoundDeclaration& record);
// The record count of an image, or -1 when the magic is wrong or the data
// cannot hold the records the header counts.
std::int64_t CheckSoundTableImage(const void* data, std::size_t size);

class CSoundDeclarationTable {
public:
    CSoundDeclarationTable() = default;
    ~CSoundDeclarationTable();
    CSoundDeclarationTable(const CSoundDeclarationTable&) = delete;
    CSoundDeclarationTable& operator=(const CSoundDeclarationTable&) = delete;

    // Releases a previous image, then takes the binary image through the pack
    // file system or builds one from the XML source. False only when neither
    // can be read.
    bool Load();
    // The same on an image in memory that the caller keeps alive (tests, tools).
    bool LoadImage(const void* data, std::size_t size);

    // The image: header, count and records.
    const void* GetData() const { return m_Data; }
    std::size_t GetSize() const { return m_Size; }
    std::uint32_t GetCount() const { return m_Count; }
    // Record `index`, copied out; false (with a log line) for a record whose
    // strings are damaged, and for an index past the count.
    bool ReadRecord(std::uint32_t index, SoundDeclaration& record) const;

    // Writes an image built from XML to "properties/sounds.bindump" in the
    // current folder; false for an image read from the binary file or when
    // the file cannot be written.
    bool WriteBinary() const;

private:
    void Release();

    const unsigned char* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::uint32_t m_Count = 0;
    std::vector<unsigned char> m_Owned; // the image built from XML
    bool m_FromPack = false;
};

} // namespace vx::sound
