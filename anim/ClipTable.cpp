/*
 * Holds all clips as one checked block of bytes and finds a clip's record in it by name. The block
 * comes either from the packed binary or from XML sources, whose records are gathered in a
 * name-ordered map and laid out as the same kind of image. Both ways end in Attach, which tests
 * the header and every record once and notes the result per index entry. Find relies on those
 * notes and on the ascending order of the index, so nothing can be found before Attach has run.
 * Records are handed out as pointers into the block and must not be used after Release.
 */
#include "anim/ClipTable.h"

#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/files/MappedFiles.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace vx::misc::anim {

using core::CLog;

namespace {

// Copying the bytes makes the read legal at any address. The value comes out in host byte order,
// so the little-endian image needs a little-endian host.
std::uint32_t ReadWord(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsAligned(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 3u) == 0; }

bool CheckedName(const ClipNameField& field) { return field.Checked() != nullptr; }

// The states of an index entry after the image was checked.
constexpr std::uint8_t kNameChecked = 1;
// Kept apart from the name bit because a refused record's name can still steer the search. An
// entry's state is 3 when usable, 1 when only its name is good and 0 when the name is damaged.
constexpr std::uint8_t kRecordChecked = 2;

// The track's arrays: sizes, names and key times. `why` gets the reason.
bool ValidateTrack(const ClipTrack& track, std::size_t available, const char** why)
{
    if (track.Size < sizeof(ClipTrack) || track.Size > available || track.Size % 4 != 0) {
        *why = "a track does not fit its record";
        return false;
    }
    // KindDataSize reads a path's point count out of the kind data, so those four bytes must lie
    // inside the track before it is called.
    if (track.Kind == kTrackPath && track.Size < sizeof(ClipTrack) + sizeof(PathTrackData)) {
        *why = "a path track is too short";
        return false;
    }
    const int kindSize = track.KindDataSize();
    if (kindSize < 0) {
        *why = "a track has an unknown kind";
        return false;
    }
    // An image track with 2 key points, 1 sound point and no ids needs 276 + 96 + 144 + 100 = 616
    // bytes. The exact match matters because the accessors find each array from these counts
    // alone.
    const std::size_t expected = sizeof(ClipTrack) + std::size_t(kindSize) +
                                 sizeof(ClipKeyPoint) * track.KeyPointCount +
                                 sizeof(ClipSoundPoint) * (std::size_t(track.SoundPointCount) + track.KeyPointIdCount);
    if (expected != track.Size) {
        *why = "a track's size disagrees with its counts";
        return false;
    }
    if (!CheckedName(track.Name) || !CheckedName(track.PathName)) {
        *why = "a track name is damaged";
        return false;
    }
    bool names = true;
    switch (track.Kind) {
    case kTrackImage: names = CheckedName(track.Image().Texture); break;
    case kTrackParticle: names = CheckedName(track.Particle().Emitter); break;
    case kTrackClipView: names = CheckedName(track.ClipView().Clip); break;
    case kTrackText:
        names = CheckedName(track.Text().Font) && CheckedName(track.Text().Background) &&
                track.Text().Text.Checked() != nullptr;
        break;
    default: break;
    }
    if (!names) {
        *why = "a name of a track's kind data is damaged";
        return false;
    }
    const ClipKeyPoint* keys = track.KeyPoints();
    for (int i = 0; i < track.KeyPointCount; ++i) {
        // Equal times are allowed: 0, 100, 100 passes and 0, 100, 50 does not.
        if (keys[i].Time < 0 || (i > 0 && keys[i].Time < keys[i - 1].Time)) {
            *why = "key points are out of time order";
            return false;
        }
    }
    const ClipSoundPoint* sounds = track.SoundPoints();
    // The key-point ids follow the sound points directly and share their layout, so one run over
    // both counts checks both arrays.
    for (int i = 0; i < track.SoundPointCount + track.KeyPointIdCount; ++i) {
        if (!CheckedName(sounds[i].Name)) {
            *why = "a sound point name is damaged";
            return false;
        }
    }
    return true;
}

} // namespace

int ClipKindDataSize(std::uint32_t kind, std::uint32_t pathPoints)
{
    // A path of 3 points takes 4 + 3 * 24 = 76 bytes. Callers must test for -1 before they add the
    // result to a size.
    switch (kind) {
    case kTrackPath: return int(sizeof(PathTrackData) + sizeof(ClipPathPoint) * pathPoints);
    case kTrackImage: return int(sizeof(ImageTrackData));
    case kTrackParticle: return int(sizeof(ParticleTrackData));
    case kTrackClipView: return int(sizeof(ClipViewTrackData));
    case kTrackText: return int(sizeof(TextTrackData));
    default: return -1;
    }
}

bool ValidateClipRecord(const void* data, std::size_t available, const char** why)
{
    const char* reason = nullptr;
    // A caller may pass null for the reason; the local stands in so that the failure branches can
    // write without a test.
    if (!why) why = &reason;
    // The smallest record is 124 bytes, a header and the closing zero word. This has to hold
    // before the record's own size is read.
    if (!IsAligned(data) || available < sizeof(ClipRecord) + 4) {
        *why = "the record is cut short";
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto& record = *static_cast<const ClipRecord*>(data);
    if (record.Size < sizeof(ClipRecord) + 4 || record.Size > available || record.Size % 4 != 0 ||
        record.Size > kClipRecordLimit) {
        *why = "the record size is wrong";
        return false;
    }
    if (!CheckedName(record.Name)) {
        *why = "the clip name is damaged";
        return false;
    }
    // Tracks up to the zero size, which must be the record's last word.
    std::size_t at = sizeof(ClipRecord);
    // With one 616-byte track in a 740-byte record, the offset goes from 120 to 736, reads the
    // zero there, and 736 + 4 matches the size. Each accepted track moves it on by at least 276
    // bytes, so the loop ends.
    for (;;) {
        if (at + 4 > record.Size) {
            *why = "the track list has no end";
            return false;
        }
        const std::uint32_t size = ReadWord(bytes + at);
        if (size == 0) break;
        const auto& track = *reinterpret_cast<const ClipTrack*>(bytes + at);
        // The header must fit before its fields are read.
        if (size < sizeof(ClipTrack) || size > record.Size - 4 - at) {
            *why = "a track does not fit its record";
            return false;
        }
        // What is left excludes the closing word. The subtraction cannot wrap, since the offset
        // plus 4 was found to be within the record.
        if (!ValidateTrack(track, record.Size - 4 - at, why)) return false;
        at += size;
    }
    if (at + 4 != record.Size) {
        *why = "the record has bytes after its tracks";
        return false;
    }
    return true;
}

CClipTable& CClipTable::Instance()
{
    static CClipTable table;
    return table;
}

CClipTable::~CClipTable() { Release(); }

void CClipTable::Release()
{
    m_Image.Release();
    m_Count = 0;
    m_Valid.clear();
}

const ClipIndexEntry* CClipTable::GetIndex() const
{
    return m_Image.Data() ? reinterpret_cast<const ClipIndexEntry*>(m_Image.Data() + 8) : nullptr;
}

// The version is the top byte of the first word: 0x02504C43 shifted right by 24 gives 2.
void CClipTable::ShowFormatMessage(std::uint32_t firstWord) const
{
    diag::ShowFormattedMessage("Error",
                               "'properties/clips.bindump' has wrong format version or is corrupted.\n"
                               "Supported format: %i, format in bindump: %i",
                               kClipTableVersion, int(firstWord >> 24));
}

// False means the header is unusable and no clip can be found. A single bad record is only logged
// and marked, and the other clips stay available.
bool CClipTable::Attach(const char* source)
{
    m_Count = 0;
    m_Valid.clear();
    const unsigned char* image = m_Image.Data();
    const std::uint32_t size = m_Image.Size();
    if (size < 8 || m_Image.FirstWord() != kClipTableMagic) return false;
    const std::uint32_t count = m_Image.WordAt(4);
    // Dividing avoids the overflow a multiplication by a huge count could cause. An image of 308
    // bytes has room for (308 - 8) / 100 = 3 entries.
    if (count > (size - 8) / sizeof(ClipIndexEntry)) return false;
    m_Count = count;
    m_Valid.assign(count, 0);
    const std::size_t dataStart = 8 + sizeof(ClipIndexEntry) * std::size_t(count);
    const ClipIndexEntry* index = GetIndex();
    for (std::uint32_t i = 0; i < count; ++i) {
        const ClipIndexEntry& e = index[i];
        const char* why = "its index entry is damaged";
        const bool named = CheckedName(e.Name);
        // The offset must lie past the index and inside the image, which also keeps the size left
        // for the record from wrapping below.
        bool ok = named && e.Offset >= dataStart && e.Offset < size && e.Offset % 4 == 0;
        if (ok) ok = ValidateClipRecord(image + e.Offset, size - e.Offset, &why);
        m_Valid[i] = std::uint8_t((named ? kNameChecked : 0) | (ok ? kRecordChecked : 0));
        if (!ok) {
            const CHashedString* name = e.Name.Checked();
            CLog::Instance().Write(kAnimLogChannel, CLog::Error, "Clip refused: '%s' in '%s' (%s)",
                                   name ? name->CStr() : "?", source, why);
        }
    }
    return true;
}

bool CClipTable::LoadFromMemory(const void* data, std::size_t size)
{
    Release();
    if (!m_Image.TakeCopy(data, size) || !Attach("memory")) {
        // The message shows the image's first word, so it has to come before Release.
        ShowFormatMessage(m_Image.FirstWord());
        Release();
        return false;
    }
    return true;
}

bool CClipTable::Load()
{
    Release();
    std::uint32_t size = 0;
    const void* data = core::CPackFileSystem::Instance().Read(kClipBinaryFile, &size);
    // XML is used only when no binary can be read. A binary that is refused leaves the table
    // empty.
    if (data) {
        m_Image.TakeFromPack(data, size);
        if (!Attach(kClipBinaryFile)) {
            ShowFormatMessage(m_Image.FirstWord());
            Release();
        }
    } else {
        BuildFromXml();
    }
    CLog::Instance().Write(kAnimLogChannel, CLog::Info, "Clips loaded");
    return true;
}

namespace {

// One source file, mapped directly from the program folder.
bool LoadClipSource(const std::string& folder, const std::string& relative, CClipRecordMap& clips)
{
    // The parts are joined without a separator, so a non-empty folder must end in one.
    const std::string path = folder + relative;
    std::uint32_t size = 0;
    const void* view = core::MapFileA(path.c_str(), &size);
    if (!view) {
        CLog::Instance().Write(kAnimLogChannel, CLog::Error, "Can't load clip: '%s'", relative.c_str());
        return false;
    }
    BuildClipRecords(static_cast<const char*>(view), size, clips, relative.c_str());
    // The records are built straight from the mapped view, so it is unmapped only afterwards.
    core::UnmapFile(view);
    CLog::Instance().Write(kAnimLogChannel, CLog::Detail, "Loaded clip: '%s'", relative.c_str());
    return true;
}

} // namespace

void CClipTable::BuildFromXml()
{
    Release();
    CClipRecordMap clips;
    const std::string folder = core::CPackFileSystem::Instance().Folder();
    // The single combined file wins; the separate clip files are searched for only when it cannot
    // be mapped.
    if (!LoadClipSource(folder, kClipXmlFile, clips)) {
        std::vector<std::u16string> files;
        core::FindFiles(files, core::Utf8ToUtf16(folder + kClipSourcePattern).c_str());
        CLog::Instance().Write(kAnimLogChannel, CLog::Detail, "Found %i clips", int(files.size()));
        for (const std::u16string& file : files) {
            // The folder's length counts UTF-8 bytes, so the path is converted before that prefix
            // is cut off.
            std::string relative = core::Utf16ToUtf8(file).substr(folder.size());
            if (relative == "clips/groups.xml" || relative == "clips/state.xml") continue;
            LoadClipSource(folder, relative, clips);
        }
    }
    std::uint32_t size = 0;
    std::vector<std::uint32_t> image = clips.MakeImage(size);
    std::unique_ptr<std::uint32_t[]> block(new std::uint32_t[image.size()]);
    std::memcpy(block.get(), image.data(), image.size() * 4);
    // With no clips at all the image is just the 8 header bytes, which Attach accepts with a count
    // of 0.
    m_Image.TakeBuilt(std::move(block), size);
    Attach("XML");
}

const ClipRecord* CClipTable::Find(const CHashedString& name) const
{
    if (!m_Image.Data() || m_Count == 0) return nullptr;
    const ClipIndexEntry* index = GetIndex();
    // Signed, because a name that sorts before entry 0 moves the upper bound to -1, which ends the
    // loop.
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t(m_Count) - 1;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        const std::uint8_t state = m_Valid[std::size_t(mid)];
        // A damaged name cannot be compared; the search cannot go on past it.
        if (!(state & kNameChecked)) return nullptr;
        const CHashedString& entry = index[mid].Name.Name();
        if (entry.Equals(1, name)) {
            // A refused record looks to the caller just like a missing clip.
            if (!(state & kRecordChecked)) return nullptr;
            return reinterpret_cast<const ClipRecord*>(m_Image.Data() + index[mid].Offset);
        }
        if (entry.CompareString(1, name) > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

const ClipRecord* CClipTable::Find(const char* name) const
{
    // A null name is looked up as the empty name.
    ClipName key(name ? name : "");
    key.ComputeHash();
    return Find(key);
}

bool CClipTable::Save() const { return m_Image.WriteTo(kClipBinaryFile); }

void CClipRecordMap::Put(const ClipName& name, std::vector<std::uint32_t> record, std::size_t bytes)
{
    // Finds the first entry not below the name, which is either its equal or the place to insert
    // it. A later record thus replaces an earlier one of the same name, and the order the binary
    // search needs is kept.
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), name,
                               [](const Entry& e, const ClipName& n) { return e.name.Compare(n) < 0; });
    if (it != m_Entries.end() && it->name.Compare(name) == 0) {
        it->words = std::move(record);
        it->bytes = bytes;
        return;
    }
    m_Entries.insert(it, Entry{name, std::move(record), bytes});
}

// Two records of 740 bytes make 8 + 200 + 1480 = 1688 bytes, with offsets 208 and 948. Each
// record's byte count must be a multiple of four, or the division by 4 would leave the buffer
// short.
std::vector<std::uint32_t> CClipRecordMap::MakeImage(std::uint32_t& size) const
{
    std::size_t total = 8 + sizeof(ClipIndexEntry) * m_Entries.size();
    for (const Entry& e : m_Entries) total += e.bytes;
    std::vector<std::uint32_t> image(total / 4, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    image[0] = kClipTableMagic;
    image[1] = std::uint32_t(m_Entries.size());
    std::size_t offset = 8 + sizeof(ClipIndexEntry) * m_Entries.size();
    // The entries are kept in name order, so the index needs no sort.
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        auto* entry = reinterpret_cast<ClipIndexEntry*>(bytes + 8 + sizeof(ClipIndexEntry) * i);
        // The map is const here, so the hash is computed in a copy, and before Set copies the
        // name's raw bytes into the index.
        ClipName name = m_Entries[i].name;
        name.ComputeHash();
        entry->Name.Set(name);
        entry->Offset = std::uint32_t(offset);
        std::memcpy(bytes + offset, m_Entries[i].words.data(), m_Entries[i].bytes);
        offset += m_Entries[i].bytes;
    }
    size = std::uint32_t(total);
    return image;
}

} // namespace vx::misc::anim
