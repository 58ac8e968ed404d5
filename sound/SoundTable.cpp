/*
 * Turns the sound declarations into a flat binary image and reads records back from it. Load
 * prefers the ready binary from the pack files; when that is absent or invalid it parses the XML
 * and builds the same image in m_Owned, so ReadRecord has a single format to decode. The image is
 * a magic, a 32-bit count and records of fixed size. m_Count comes from CheckSoundTableImage,
 * which makes sure that many records fit, and ReadRecord relies on it for its bounds.
 */
#include "sound/SoundTable.h"

#include "core/files/Files.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Ascii.h"
#include "core/xml/XmlReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vx::sound {

namespace {
constexpr const char* kChannel = "sound";
constexpr char kMagic[4] = {'S', 'N', 'D', 'S'};

// Built from single bytes, so neither the alignment of the address nor the byte order of the
// machine matters.
std::uint32_t Get32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::uint16_t Get16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
float GetFloat(const unsigned char* at)
{
    const std::uint32_t bits = Get32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
void Put32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
void PutFloat(unsigned char* at, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(at, bits);
}

// A hashed string of the record: its capacity must be the field's, its length
// below it and its terminator in place.
template <std::size_t N>
bool ReadName(const unsigned char* at, misc::THashedString<char, N>& out)
{
    const std::size_t length = Get16(at);
    // The length must be checked before the terminator, as it is the offset of that read: a
    // damaged length of 60000 would otherwise reach far outside the record.
    if (Get16(at + 2) != N || length >= N || at[misc::CHashedString::HeaderSize + length] != 0) return false;
    out.Assign(reinterpret_cast<const char*>(at + misc::CHashedString::HeaderSize), length);
    return true;
}

template <std::size_t N>
void WriteName(unsigned char* at, const misc::THashedString<char, N>& name)
{
    // The hash is computed on a copy, as name is const, and the whole object is then written as it
    // lies in memory. ReadName expects the length at offset 0 and the capacity at 2.
    misc::THashedString<char, N> copy(name);
    copy.CHashedString::ComputeHash(1);
    std::memcpy(at, &copy, sizeof(copy));
}

// ---- Building from XML ----

struct SBuilder {
    std::vector<SoundDeclaration> records;
    bool inSound = false;
    // A stack with one entry for each open sound_group; the innermost is last.
    std::vector<std::uint32_t> groupFlags;
};

void OnStart(void* user, core::XmlElement* stack, int depth)
{
    auto& b = *static_cast<SBuilder*>(user);
    const std::string_view name = stack[depth].Name();
    if (core::EqualsNoCase(name, "sound")) {
        b.records.emplace_back();
        b.inSound = true;
    } else if (core::EqualsNoCase(name, "sound_group")) {
        b.groupFlags.push_back(0);
    }
}

void OnEnd(void* user, core::XmlElement* stack, int depth)
{
    auto& b = *static_cast<SBuilder*>(user);
    const std::string_view name = stack[depth].Name();
    if (core::EqualsNoCase(name, "sound")) {
        // Only the innermost group counts: a nested group begins at 0 and inherits nothing from
        // the one around it.
        if (b.inSound) b.records.back().flags = b.groupFlags.empty() ? 0 : b.groupFlags.back();
        b.inSound = false;
    } else if (core::EqualsNoCase(name, "sound_group") && !b.groupFlags.empty()) {
        b.groupFlags.pop_back();
    }
}

template <typename T>
void ParseNumber(std::string_view text, T& field)
{
    // Values that do not read as numbers keep the field's default.
    if constexpr (std::is_same_v<T, float>) {
        float value;
        // Infinity and NaN are turned away here because ReadRecord would reject the whole record
        // for them.
        if (core::CSettingsGroup::ParseFloatValue(text, value) && std::isfinite(value)) field = value;
    } else {
        int value;
        if (core::CSettingsGroup::ParseIntValue(text, value)) field = value;
    }
}

void OnAttribute(void* user, core::XmlElement*, int, std::string_view name, std::string_view value, bool)
{
    auto& b = *static_cast<SBuilder*>(user);
    if (!b.inSound) {
        // Outside a sound only flags is read, and it goes to the innermost open group. The word is
        // searched for within the value, so it may stand among others.
        if (core::EqualsNoCase(name, "flags") && !b.groupFlags.empty())
            b.groupFlags.back() = value.find("load_on_demand") != std::string_view::npos ? 1u : 0u;
        return;
    }
    SoundDeclaration& r = b.records.back();
    if (core::EqualsNoCase(name, "file")) {
        // Cut to leave room for the terminator, then brought to lower case with forward slashes,
        // so that different spellings of one path give one name.
        std::string path(value.substr(0, SoundFileName::CapacityValue - 1));
        for (char& c : path) c = c == '\\' ? '/' : core::AsciiLower(c);
        r.fileName.Assign(std::string_view(path));
    } else if (core::EqualsNoCase(name, "id")) {
        r.id.Assign(value);
    } else if (core::EqualsNoCase(name, "group_template")) {
        r.groupTemplate.Assign(value);
    } else if (core::EqualsNoCase(name, "balance")) {
        ParseNumber(value, r.balance);
    } else if (core::EqualsNoCase(name, "volume")) {
        ParseNumber(value, r.volume);
    } else if (core::EqualsNoCase(name, "priority")) {
        ParseNumber(value, r.priority);
    } else if (core::EqualsNoCase(name, "repeat")) {
        ParseNumber(value, r.repeat);
    } else if (core::EqualsNoCase(name, "max_concurrent_sound_play")) {
        ParseNumber(value, r.maxConcurrent);
    } else if (core::EqualsNoCase(name, "concurrent_sound_play_delay")) {
        ParseNumber(value, r.playDelay);
    } else if (core::EqualsNoCase(name, "speed")) {
        ParseNumber(value, r.speed);
    }
}
} // namespace

void WriteSoundRecord(unsigned char* at, const SoundDeclaration& r)
{
    // Names lie at 0, 128 and 224, then eight 4-byte fields from 320 up to 352. ReadRecord uses
    // the same offsets, so both must change together.
    std::memset(at, 0, kSoundRecordSize);
    WriteName(at, r.fileName);
    WriteName(at + 128, r.id);
    WriteName(at + 224, r.groupTemplate);
    PutFloat(at + 320, r.balance);
    PutFloat(at + 324, r.volume);
    Put32(at + 328, static_cast<std::uint32_t>(r.priority));
    Put32(at + 332, static_cast<std::uint32_t>(r.repeat));
    Put32(at + 336, static_cast<std::uint32_t>(r.maxConcurrent));
    Put32(at + 340, r.flags);
    PutFloat(at + 344, r.playDelay);
    PutFloat(at + 348, r.speed);
}

bool BuildSoundTableImage(const char* xml, std::size_t length, std::vector<unsigned char>& image)
{
    image.clear();
    SBuilder b;
    if (!xml || !core::ParseXml(xml, length, &b, OnStart, OnAttribute, nullptr, OnEnd, nullptr)) return false;
    // Keeps the size of the whole image within 32 bits, so the multiplication below cannot
    // overflow.
    if (b.records.size() > (0xFFFFFFFFu - kSoundTableHeaderSize) / kSoundRecordSize) return false;
    image.assign(kSoundTableHeaderSize + kSoundRecordSize * b.records.size(), 0);
    std::memcpy(image.data(), kMagic, 4);
    Put32(image.data() + 4, static_cast<std::uint32_t>(b.records.size()));
    for (std::size_t i = 0; i < b.records.size(); ++i)
        WriteSoundRecord(image.data() + kSoundTableHeaderSize + kSoundRecordSize * i, b.records[i]);
    return true;
}

std::int64_t CheckSoundTableImage(const void* data, std::size_t size)
{
    if (!data || size < kSoundTableHeaderSize) return -1;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (std::memcmp(bytes, kMagic, 4) != 0) return -1;
    const std::uint64_t count = Get32(bytes + 4);
    // Dividing the room instead of multiplying the count leaves nothing to overflow when the count
    // is damaged. Bytes left over after the last record are accepted.
    if (count > (size - kSoundTableHeaderSize) / kSoundRecordSize) return -1;
    return static_cast<std::int64_t>(count);
}

CSoundDeclarationTable::~CSoundDeclarationTable() { Release(); }

void CSoundDeclarationTable::Release()
{
    // Only data read from the pack goes back to it; an image given to LoadImage stays the
    // caller's, and one built from XML lies in m_Owned.
    if (m_Data && m_FromPack) core::CPackFileSystem::Instance().Release(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Count = 0;
    m_FromPack = false;
    m_Owned.clear();
}

bool CSoundDeclarationTable::Load()
{
    Release();
    auto& pack = core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    if (const void* data = pack.Read(kSoundTableBinary, &size)) {
        pack.ReportNewerSource(kChannel, "sounds", kSoundTableBinary, kSoundTableXml);
        const std::int64_t count = CheckSoundTableImage(data, size);
        if (count >= 0) {
            m_Data = static_cast<const unsigned char*>(data);
            m_Size = size;
            m_Count = static_cast<std::uint32_t>(count);
            m_FromPack = true;
            return true;
        }
        core::CLog::Instance().Write(kChannel, core::CLog::Error, "Sound table \"%s\" is invalid", kSoundTableBinary);
        // Given back here because m_Data and m_FromPack are not set for rejected data, so Release
        // would not do it. Control then goes on to the XML.
        pack.Release(data);
    }
    const void* xml = pack.Read(kSoundTableXml, &size);
    if (!xml) return false;
    const bool built = BuildSoundTableImage(static_cast<const char*>(xml), size, m_Owned);
    pack.Release(xml);
    if (!built) {
        core::CLog::Instance().Write(kChannel, core::CLog::Error, "Sound table \"%s\" is malformed", kSoundTableXml);
        m_Owned.clear();
        return false;
    }
    // m_Data points into m_Owned, which must not be resized while the table is in use.
    m_Data = m_Owned.data();
    m_Size = m_Owned.size();
    m_Count = static_cast<std::uint32_t>(CheckSoundTableImage(m_Data, m_Size));
    return true;
}

bool CSoundDeclarationTable::LoadImage(const void* data, std::size_t size)
{
    Release();
    const std::int64_t count = CheckSoundTableImage(data, size);
    if (count < 0) return false;
    // Borrowed, not copied: the memory must stay valid until the next load, Release or the
    // destructor.
    m_Data = static_cast<const unsigned char*>(data);
    m_Size = size;
    m_Count = static_cast<std::uint32_t>(count);
    return true;
}

bool CSoundDeclarationTable::ReadRecord(std::uint32_t index, SoundDeclaration& r) const
{
    if (!m_Data || index >= m_Count) return false;
    const unsigned char* at = m_Data + kSoundTableHeaderSize + kSoundRecordSize * index;
    // Decoded into a local first, so r keeps its old value when the record is damaged.
    SoundDeclaration read;
    bool ok = ReadName(at, read.fileName) && ReadName(at + 128, read.id) && ReadName(at + 224, read.groupTemplate);
    read.balance = GetFloat(at + 320);
    read.volume = GetFloat(at + 324);
    read.priority = static_cast<std::int32_t>(Get32(at + 328));
    read.repeat = static_cast<std::int32_t>(Get32(at + 332));
    read.maxConcurrent = static_cast<std::int32_t>(Get32(at + 336));
    read.flags = Get32(at + 340);
    read.playDelay = GetFloat(at + 344);
    read.speed = GetFloat(at + 348);
    ok = ok && std::isfinite(read.balance) && std::isfinite(read.volume) && std::isfinite(read.playDelay) &&
         std::isfinite(read.speed);
    if (!ok) {
        core::CLog::Instance().Write(kChannel, core::CLog::Error, "Sound table record %u is damaged", index);
        return false;
    }
    r = read;
    return true;
}

bool CSoundDeclarationTable::WriteBinary() const
{
    // Only an image built from XML is written; one from the pack or LoadImage leaves m_Owned
    // empty.
    if (!m_Data || m_Owned.empty()) return false;
    std::FILE* file = core::OpenFileW(u"properties/sounds.bindump", u"wb");
    if (!file) return false;
    const bool written = std::fwrite(m_Data, 1, m_Size, file) == m_Size;
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

} // namespace vx::sound
