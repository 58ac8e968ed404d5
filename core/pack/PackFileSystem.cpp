/*
 * Resolves a content name to read-only memory, first through the mapped archive and then through
 * loose files. Setup maps and checks the archive, works out the language and builds the lookup
 * tables. After that a name is normalised and hashed once, tried as a language override and then
 * as a plain entry, and the resulting offset is added to the mapping's base. The lookups share the
 * raw pointers into that mapping, so Teardown has to stop the prefetch thread and tell the
 * watchers before it unmaps. One process-wide instance is created on demand and reused by later
 * set-ups.
 */
#include "core/pack/PackFileSystem.h"

#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/files/MappedFiles.h"
#include "core/files/Path.h"
#include "core/files/UserFolder.h"
#include "core/log/Log.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"

#include <cstring>
#include <new>

namespace vx::core {

namespace {

constexpr const char* kChannel = "gamepack";
constexpr const char* kInvalidArchive = "game.pack is invalid";
// An override name is searched in the archive only when it is at most this
// long; a plain name when it fits an entry (111 characters).
constexpr std::size_t kMaxOverrideLength = kPackNameCapacity - 2;
constexpr std::size_t kMaxNameLength = kPackNameCapacity - 1;
constexpr std::size_t kPageSize = 4096;

// Owned here: created by Instance or Init, deleted by Shutdown. Init reuses an existing object, so
// a reference obtained earlier stays valid across a new set-up but not across Shutdown.
CPackFileSystem* g_Pack = nullptr;

// Assembled byte by byte, so neither the alignment of p nor the machine's byte order matters: 56
// 58 50 01 reads as 0x01505856, which is kPackMagic. The caller makes sure four bytes are there.
std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A prefix as the table spells it ("/" for "\\").
void AppendNormalised(char* out, std::size_t& length, const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) out[length++] = text[i] == '\\' ? '/' : text[i];
}

// Byte order of the unsigned characters, a shorter name before a longer one
// that starts with it. Both lengths are below the capacity (the table is checked).
int CompareNames(const misc::CHashedString& a, const char* b, std::size_t bLength)
{
    // memcmp compares as unsigned char, the order the table is sorted in. Only when the common
    // part is equal does length decide, so "a/b" comes before "a/b.xml". The halving searches and
    // the order check share this function and must agree on it.
    const std::size_t aLength = a.Length();
    const std::size_t common = aLength < bLength ? aLength : bLength;
    if (common != 0) {
        const int r = std::memcmp(a.CStr(), b, common);
        if (r != 0) return r < 0 ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// Length and hash are compared first because they reject most other names without reading the
// characters. Both sides need a computed hash: a key whose ComputeHash was not called will not
// match.
bool SameName(const misc::CHashedString& entry, const PackNameKey& key)
{
    return entry.Length() == key.Length() && entry.Hash() == key.Hash() &&
           std::memcmp(entry.CStr(), key.CStr(), key.Length()) == 0;
}

bool StartsWith(const misc::CHashedString& entry, const char* prefix, std::size_t prefixLength)
{
    return entry.Length() >= prefixLength && std::memcmp(entry.CStr(), prefix, prefixLength) == 0;
}

// Language codes become a path component: plain ASCII names only.
bool IsUsableLanguage(const char* code)
{
    // The code ends up in a folder name, so "pt-BR" passes while "../x" is refused for its dots
    // and slash. The length limit leaves room for the terminator in the 64-byte m_Language.
    const std::size_t length = std::strlen(code);
    if (length == 0 || length >= 64) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = code[i];
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Multiplying spreads hash and length into the high bits, and the top bits of the product pick the
// slot. With bits at 4 the shift is 28 and the result lies in 0 to 15. Zero bits is handled apart
// because shifting a 32-bit value by 32 is undefined.
std::uint32_t IndexHome(std::uint16_t hash, std::size_t length, std::uint32_t bits)
{
    const std::uint32_t mixed =
        (static_cast<std::uint32_t>(hash) | (static_cast<std::uint32_t>(length) << 16)) * 0x9E3779B1u;
    return bits ? mixed >> (32 - bits) : 0;
}

// Carries the caller's callback through the single userData value of the folder walk. With the
// folder "game/" skip is 5, so "game/data/a.xml" is reported as "data/a.xml", the spelling Read
// takes.
struct LooseEnumeration {
    PackNameCallback callback;
    std::uintptr_t userData;
    std::size_t skip; // the folder prefix in front of every reported path
};

void ReportLoose(std::uintptr_t userData, const char* path)
{
    const auto& e = *reinterpret_cast<const LooseEnumeration*>(userData);
    if (std::strlen(path) >= e.skip) e.callback(e.userData, path + e.skip);
}

} // namespace

CPackFileSystem& CPackFileSystem::Instance()
{
    if (!g_Pack) {
        g_Pack = new CPackFileSystem();
        g_Pack->Setup(ToNativePath(GetProgramFolder()), nullptr);
    }
    return *g_Pack;
}

void CPackFileSystem::Shutdown()
{
    if (!g_Pack) return;
    // Must come before the delete: the destructor is defaulted, so it would not unmap the archive,
    // and destroying a std::thread that is still joinable ends the process.
    g_Pack->Teardown();
    delete g_Pack;
    g_Pack = nullptr;
}

CPackFileSystem& CPackFileSystem::Init(const char* folder, const char* language)
{
    if (!g_Pack) g_Pack = new CPackFileSystem();
    // Builds its own string from folder before Setup runs, so the text survives even when it
    // points into m_Folder, which Teardown clears.
    g_Pack->Setup(folder ? std::string(folder) : std::string(), language);
    return *g_Pack;
}

void CPackFileSystem::ReportInvalidArchive()
{
    if (!m_ArchiveInvalid || m_InvalidShown) return;
    // Set before the box is shown, so a call made while it is open returns at once. Teardown
    // clears the flag, which lets the next set-up report again.
    m_InvalidShown = true;
    diag::ShowMessageBox("Error", kInvalidArchive);
}

void CPackFileSystem::Teardown()
{
    // The thread reads the mapping, so it is stopped and joined before anything is unmapped. The
    // stop flag is lowered again only after the join; otherwise the next prefetch would end before
    // its first page.
    if (m_Prefetch.joinable()) {
        m_StopPrefetch.store(true);
        m_Prefetch.join();
    }
    m_StopPrefetch.store(false);
    // Watchers run while the archive is still mapped, so a holder can still touch its data while
    // letting go.
    m_SetupWatchers.NotifyAndForget();
    if (m_Archive) UnmapFile(m_Archive);
    m_Archive = nullptr;
    m_ArchiveSize = 0;
    m_Entries = nullptr;
    m_EntryCount = 0;
    // These tables hold entry numbers and pointers that belong to the mapping just released, so
    // they go with it. An empty override range is marked by two equal null pointers, which
    // FindOverride tests.
    m_Index = SIndex();
    m_OverrideIndex = SIndex();
    m_OverrideFilter.reset();
    m_OverrideFirst = m_OverrideEnd = nullptr;
    m_Language[0] = 0;
    m_LanguageKnown = false;
    m_ArchiveInvalid = false;
    m_InvalidShown = false;
    m_OverridePrefix.clear();
    m_Folder.clear();
}

void CPackFileSystem::Setup(const std::string& folder, const char* language)
{
    // Starts from a clean state, so every early return below leaves a usable object: no archive
    // means loose files, no language means plain names.
    Teardown();
    m_Folder = folder.empty() ? std::string() : ToNativePath(std::string_view(folder));
    if (!m_Folder.empty() && m_Folder.back() != '/') m_Folder += '/';

    auto& log = CLog::Instance();
    const std::string packPath = m_Folder + kPackFileName;
    std::uint32_t size = 0;
    const void* view = MapFileA(packPath.c_str(), &size);
    // CheckArchive publishes m_Entries only on success, so a refused archive leaves the table
    // pointers null, and m_Archive is set only for a checked one.
    if (view && CheckArchive(static_cast<const unsigned char*>(view), size)) {
        m_Archive = static_cast<const unsigned char*>(view);
        m_ArchiveSize = size;
    } else if (view || FileAccessA(packPath.c_str(), 0) == 0) {
        // Present but unusable; an empty file maps to nothing, yet it is there.
        log.Write(kChannel, CLog::Error, kInvalidArchive);
        if (view) UnmapFile(view);
        m_ArchiveInvalid = true;
    }

    char code[64] = {};
    bool ok;
    if (language) {
        std::strncpy(code, language, sizeof code - 1);
        ok = true;
    } else {
        ok = platform::GetCurrentUserPreferredLanguage(code);
    }
    code[sizeof code - 1] = 0;
    // An empty code, which is how Init asks for no language, also ends here. m_LanguageKnown stays
    // false, and the override lookups are skipped from then on.
    if (!ok || !code[0] || !IsUsableLanguage(code)) {
        log.Write(kChannel, CLog::Info, "GetCurrentUserPreferredLanguage() returned false");
        return;
    }
    std::memcpy(m_Language, code, sizeof m_Language);
    m_LanguageKnown = true;
    log.Write(kChannel, CLog::Info, "User preferred language: %s", m_Language);
    // For "de" this is "!langs/de/", 10 characters. It is built with forward slashes because
    // MakeName copies a prefix unchanged and rewrites only the name.
    m_OverridePrefix = std::string(kPackLanguageFolder) + "/" + m_Language + "/";
    if (m_Archive) {
        FindPrefixRange(m_Entries, m_Entries + m_EntryCount, m_OverridePrefix.c_str(), nullptr, 0, &m_OverrideFirst,
                        &m_OverrideEnd);
        if (m_OverrideFirst != m_OverrideEnd) {
            BuildIndex(m_OverrideIndex, m_OverrideFirst, m_OverrideEnd);
            // One bit for each 16-bit hash: 1024 words, 8 KB, zeroed by the trailing parentheses.
            // If the allocation fails the loop does not run and FindOverride goes straight to the
            // search.
            m_OverrideFilter.reset(new (std::nothrow) std::uint64_t[65536 / 64]());
            const std::size_t prefixLength = m_OverridePrefix.size();
            for (const SPackEntry* e = m_OverrideFirst; m_OverrideFilter && e < m_OverrideEnd; ++e) {
                // Hashes the part after the language prefix, the same way MakeName hashes a plain
                // name, so the filter can be asked with a hash the lookup already has. Hash 200
                // sets bit 8 of word 3.
                const std::uint16_t hash =
                    misc::CHashedString::HashOf(1, e->CStr() + prefixLength, e->Name().Length() - prefixLength);
                m_OverrideFilter[hash >> 6] |= std::uint64_t{1} << (hash & 63);
            }
        }
    }
}

// Everything a lookup relies on is checked here once: the header against the
// mapping, every entry's name record, stored hash, data range, and the order.
bool CPackFileSystem::CheckArchive(const unsigned char* base, std::uint32_t size)
{
    auto& log = CLog::Instance();
    // The size test comes first because the reads after it need the 12 header bytes. The stored
    // total must equal the mapped size, so a file cut short or extended is refused.
    if (size < kPackHeaderSize || ReadU32(base) != kPackMagic || ReadU32(base + 8) != size) return false;
    const std::size_t count = ReadU32(base + 4);
    // Dividing the room avoids multiplying an unchecked count. A 1000-byte file has 988 bytes
    // after the header, enough for 7 entries; a count of 8 is refused.
    if (count > (size - kPackHeaderSize) / kPackEntrySize)
        return log.Fail(kChannel, CLog::Error, "game.pack: %zu entries do not fit in %u bytes", count, size);
    const std::size_t tableEnd = kPackHeaderSize + count * kPackEntrySize;
    const auto* entries = reinterpret_cast<const SPackEntry*>(base + kPackHeaderSize);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kPackHeaderSize + i * kPackEntrySize;
        const misc::CHashedString* name = misc::HashedStringAt(base, size, at, 1);
        const SPackEntry& entry = entries[i];
        const char* problem = nullptr;
        if (!name || name->Capacity() != kPackNameCapacity) {
            problem = "bad name record";
        } else if (std::memchr(name->CStr(), 0, name->Length()) != nullptr) {
            // Enumeration hands names out as plain C strings, and a zero inside would cut them
            // short there while lookups still used the full length.
            problem = "name with a zero character";
        } else if (name->Hash() == 0 || name->Hash() != misc::CHashedString::HashOf(1, name->CStr(), name->Length())) {
            // The index and SameName rely on the stored hash without recomputing it, so a wrong
            // one would make the entry impossible to find.
            problem = "wrong stored hash";
        } else if (entry.Offset() < tableEnd || entry.Offset() > size || entry.Size() > size - entry.Offset()) {
            // The offset is compared with size before the subtraction, which would otherwise wrap.
            // In a 1000-byte file an entry at 900 may hold at most 100 bytes, and an empty one may
            // sit at 1000 itself.
            problem = "data outside the file";
        } else if (i > 0 && CompareNames(entries[i - 1].Name(), name->CStr(), name->Length()) >= 0) {
            // Equality counts as out of order too, which rules out duplicate names. Strict order
            // is what lets halving work and keeps names with a common prefix in one unbroken run.
            problem = "entries out of order";
        }
        if (problem) return log.Fail(kChannel, CLog::Error, "game.pack: entry %zu: %s", i, problem);
    }
    // Set before BuildIndex, which numbers its slots relative to m_Entries.
    m_Entries = entries;
    m_EntryCount = count;
    BuildIndex(m_Index, m_Entries, m_Entries + m_EntryCount);
    return true;
}

void CPackFileSystem::BuildIndex(SIndex& index, const SPackEntry* first, const SPackEntry* end)
{
    index = SIndex();
    const std::size_t count = static_cast<std::size_t>(end - first);
    // Starts at 16 slots and doubles until the entries fill at most three quarters: 12 entries
    // still fit 16 slots (48 against 48), 13 need 32. The free slots matter for more than speed,
    // since an empty one is what ends an unsuccessful probe in Find.
    std::uint32_t bits = 4;
    while (bits < 31 && (std::size_t{1} << bits) * 3 < count * 4) ++bits;
    const std::size_t slots = std::size_t{1} << bits;
    index.slots.reset(new (std::nothrow) SIndexSlot[slots]());
    // bits stays 0 and slots null, which Find takes as the sign to search by halving.
    if (!index.slots) return;
    index.bits = bits;
    const std::size_t mask = slots - 1;
    for (const SPackEntry* e = first; e < end; ++e) {
        const misc::CHashedString& name = e->Name();
        std::size_t at = IndexHome(name.Hash(), name.Length(), bits);
        while (index.slots[at].entry != 0) at = (at + 1) & mask;
        // Numbered from m_Entries even when first is the start of the override run, because Find
        // turns both indexes back into entries the same way. The added 1 keeps 0 free to mark an
        // empty slot.
        index.slots[at] = {static_cast<std::uint32_t>(e - m_Entries + 1), name.Hash(),
                           static_cast<std::uint16_t>(name.Length()), e->Offset(), e->Size()};
    }
}

// prefix + name with every "\\" read as "/" (content names may use either),
// or false when it is longer than maxLength.
bool CPackFileSystem::MakeName(SName& out, std::string_view prefix, std::string_view name, std::size_t maxLength)
{
    // The name is tested alone first so that the subtraction cannot wrap. maxLength must not
    // exceed the buffer's 112 characters; the limits passed here are 110 and 111.
    if (name.size() > maxLength || prefix.size() > maxLength - name.size()) return false;
    out.length = prefix.size() + name.size();
    if (prefix.empty() && !std::memchr(name.data(), '\\', name.size())) {
        // Borrows the caller's characters, so out must not outlive name. In the other branch chars
        // points into out's own buffer, so an SName should be passed by reference: a copy would
        // still point into the original.
        out.chars = name.data();
    } else {
        if (!prefix.empty()) std::memcpy(out.buffer, prefix.data(), prefix.size());
        for (std::size_t i = 0; i < name.size(); ++i) {
            out.buffer[prefix.size() + i] = name[i] == '\\' ? '/' : name[i];
        }
        out.chars = out.buffer;
    }
    // Taken over the rewritten characters, so "a\\b" and "a/b" get the same hash and find the same
    // entry.
    out.hash = misc::CHashedString::HashOf(1, out.chars, out.length);
    return true;
}

// Within [first, end), which the index covers: through the index when it
// was built, else by halving.
CPackFileSystem::SHit CPackFileSystem::Find(const SIndex& index, const SName& name, const SPackEntry* first,
                                            const SPackEntry* end) const
{
    // first and end matter only in this branch; with an index, the range is the one it was built
    // from.
    if (!index.slots) {
        PackNameKey key;
        key.Assign(std::string_view(name.chars, name.length));
        key.ComputeHash();
        const SPackEntry* e = FindEntry(key, first, end);
        return e ? SHit{e, e->Offset(), e->Size()} : SHit{nullptr, 0, 0};
    }
    const std::size_t mask = (std::size_t{1} << index.bits) - 1;
    for (std::size_t at = IndexHome(name.hash, name.length, index.bits);; at = (at + 1) & mask) {
        const SIndexSlot& slot = index.slots[at];
        if (slot.entry == 0) return {nullptr, 0, 0};
        // Hash and length sit in the slot, so entries that merely share the probe path are passed
        // over without touching the table. The characters are compared only when both agree.
        if (slot.hash != name.hash || slot.length != name.length) continue;
        const SPackEntry* e = m_Entries + (slot.entry - 1);
        if (std::memcmp(e->CStr(), name.chars, name.length) == 0) return {e, slot.offset, slot.size};
    }
}

const SPackEntry* CPackFileSystem::FindEntry(const PackNameKey& key, const SPackEntry* first, const SPackEntry* end)
{
    if (!first || end <= first) return nullptr;
    const std::ptrdiff_t count = end - first;
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = count - 1;
    const char* chars = key.CStr();
    const std::size_t length = key.Length();
    while (high >= low) {
        const std::ptrdiff_t middle = (low + high) / 2;
        const misc::CHashedString& name = first[middle].Name();
        if (SameName(name, key)) return first + middle;
        // A mismatch is steered by byte order, not by hash, because the table is sorted by name.
        // low and high are signed so that high can drop to -1 when the name sorts before the first
        // entry.
        if (CompareNames(name, chars, length) > 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    if (low < count && SameName(first[low].Name(), key)) return first + low;
    return nullptr;
}

const SPackEntry* CPackFileSystem::FindEntry(const char* name, const SPackEntry* first, const SPackEntry* end)
{
    SName n;
    if (!name || !*name || !MakeName(n, {}, name, kMaxNameLength)) return nullptr;
    PackNameKey key;
    key.Assign(std::string_view(n.chars, n.length));
    key.ComputeHash();
    return FindEntry(key, first, end);
}

std::size_t CPackFileSystem::FindPrefixRange(const SPackEntry* first, const SPackEntry* end, const char* prefix,
                                             PackNameCallback callback, std::uintptr_t userData,
                                             const SPackEntry** firstOut, const SPackEntry** endOut)
{
    // Cleared up front so that each early return reports an empty run.
    if (firstOut) *firstOut = nullptr;
    if (endOut) *endOut = nullptr;
    if (!first || end <= first || !prefix) return 0;
    const std::size_t prefixLength = std::strlen(prefix);
    if (prefixLength > kMaxNameLength) return 0;
    // Holds at most 111 characters and no terminator, since the length travels beside it. An empty
    // prefix is allowed and matches each entry.
    char normalised[kPackNameCapacity];
    std::size_t length = 0;
    AppendNormalised(normalised, length, prefix, prefixLength);

    const std::ptrdiff_t count = end - first;
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = count - 1;
    std::ptrdiff_t found = -1;
    // Halving stops at whichever matching entry it meets first, not necessarily the first of the
    // run. For "b/" in a/1, b/1, b/2, b/3, c/1 it lands on b/2; the walk back then reaches b/1,
    // the walk forward stops at c/1, and the result is 3.
    while (high >= low) {
        const std::ptrdiff_t middle = (low + high) / 2;
        const misc::CHashedString& name = first[middle].Name();
        if (StartsWith(name, normalised, length)) {
            found = middle;
            break;
        }
        if (CompareNames(name, normalised, length) > 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    if (found < 0) {
        if (low >= count || !StartsWith(first[low].Name(), normalised, length)) return 0;
        found = low;
    }
    std::ptrdiff_t begin = found;
    while (begin > 0 && StartsWith(first[begin - 1].Name(), normalised, length)) --begin;
    // Starts again from the front of the run, so callbacks arrive in table order and the entry the
    // search hit is not reported out of turn.
    std::ptrdiff_t stop = begin;
    while (stop < count && StartsWith(first[stop].Name(), normalised, length)) {
        if (callback) callback(userData, first[stop].CStr());
        ++stop;
    }
    if (firstOut) *firstOut = first + begin;
    if (endOut) *endOut = first + stop;
    return static_cast<std::size_t>(stop - begin);
}

CPackFileSystem::SHit CPackFileSystem::FindOverride(const SName& plain) const
{
    if (!m_LanguageKnown || m_OverrideFirst == m_OverrideEnd) return {nullptr, 0, 0};
    // A clear bit proves that no override has this hash. A set bit may come from another name with
    // the same hash, so the real search below still decides.
    if (m_OverrideFilter && !(m_OverrideFilter[plain.hash >> 6] & (std::uint64_t{1} << (plain.hash & 63)))) {
        return {nullptr, 0, 0};
    }
    SName name;
    // With "!langs/de/" in front, plain names of up to 100 characters can have an override in the
    // archive. A longer one is treated as having none and falls through to the plain entry.
    if (!MakeName(name, m_OverridePrefix, std::string_view(plain.chars, plain.length), kMaxOverrideLength)) {
        return {nullptr, 0, 0};
    }
    return Find(m_OverrideIndex, name, m_OverrideFirst, m_OverrideEnd);
}

CPackFileSystem::SHit CPackFileSystem::FindPlain(const SName& plain) const
{
    if (!m_Archive) return {nullptr, 0, 0};
    return Find(m_Index, plain, m_Entries, m_Entries + m_EntryCount);
}

CPackFileSystem::SHit CPackFileSystem::FindInArchive(const char* name) const
{
    // One normalised name and hash serve both lookups. A name over 111 characters cannot be in the
    // table, so it counts as not found here and the callers may still try the disk.
    SName plain;
    if (!m_Archive || !MakeName(plain, {}, name, kMaxNameLength)) return {nullptr, 0, 0};
    const SHit hit = FindOverride(plain);
    return hit.entry ? hit : FindPlain(plain);
}

std::string CPackFileSystem::LoosePath(const char* name) const { return m_Folder + name; }

// Callers check m_LanguageKnown first, since without a language the path would have an empty
// folder in the middle. The name is appended as given, with neither the slash rewriting nor the
// length limit of archive names.
std::string CPackFileSystem::LooseOverridePath(const char* name) const
{
    std::string path = m_Folder;
    path += kPackLanguageFolder;
    path += '/';
    path += m_Language;
    path += '/';
    path += name;
    return path;
}

// The order is archive override, archive entry, loose override, loose file, so a plain entry in
// the archive wins over a loose override. Exists, LooseFileTime and IsLocalized follow the same
// order and have to change together with this one.
const void* CPackFileSystem::Read(const char* name, std::uint32_t* size)
{
    if (!name || !*name) return nullptr;
    if (const SHit hit = FindInArchive(name); hit.entry) {
        if (size) *size = hit.size;
        return m_Archive + hit.offset;
    }
    if (m_LanguageKnown) {
        if (const void* view = MapFileA(LooseOverridePath(name).c_str(), size)) return view;
    }
    return MapFileA(LoosePath(name).c_str(), size);
}

void CPackFileSystem::Release(const void* data)
{
    if (!data) return;
    const auto* p = static_cast<const unsigned char*>(data);
    // Ownership is told from the address alone. The end address is included because an empty file
    // may have an offset equal to the archive size; its pointer must not go to UnmapFile.
    if (m_Archive && p >= m_Archive && p <= m_Archive + m_ArchiveSize) return;
    UnmapFile(data);
}

bool CPackFileSystem::Exists(const char* name) const
{
    if (!name || !*name) return false;
    if (FindInArchive(name).entry) return true;
    if (m_LanguageKnown && FileAccessA(LooseOverridePath(name).c_str(), 0) == 0) return true;
    return FileAccessA(LoosePath(name).c_str(), 0) == 0;
}

std::int64_t CPackFileSystem::LooseFileTime(const char* name) const
{
    // A name found in the archive has no time of its own, because Read would not give the loose
    // file.
    if (!name || !*name || FindInArchive(name).entry) return -1;
    std::int64_t time = -1;
    if (m_LanguageKnown && platform::ModifiedTime(LooseOverridePath(name), time)) return time;
    return platform::ModifiedTime(LoosePath(name), time) ? time : -1;
}

bool CPackFileSystem::ReportNewerSource(const char* channel, const char* what, const char* image,
                                        const char* source) const
{
    const std::int64_t imageTime = LooseFileTime(image);
    const std::int64_t sourceTime = LooseFileTime(source);
    // A missing or archived file counts as -1. Without an image time there is nothing to compare,
    // and a source at -1 is never newer than a valid image. Equal times do not count as newer.
    if (imageTime < 0 || sourceTime <= imageTime) return false;
    CLog::Instance().Write(channel, CLog::Warning,
                           "%s: %s is used; %s beside it is newer, so its changes are not played (build the image "
                           "again, or remove it to play the XML)",
                           what, image, source);
    return true;
}

bool CPackFileSystem::IsLocalized(const char* name) const
{
    if (!name || !*name || !m_LanguageKnown) return false;
    SName plain;
    if (m_Archive && MakeName(plain, {}, name, kMaxNameLength)) {
        if (FindOverride(plain).entry) return true;
        // Read would stop at this plain entry, so a loose override on disk would not be used and
        // must not be reported.
        if (FindPlain(plain).entry) return false;
    }
    return FileAccessA(LooseOverridePath(name).c_str(), 0) == 0;
}

std::int64_t CPackFileSystem::Locate(const char* name, std::uint32_t* size) const
{
    if (!name || !*name) return -1;
    const SHit hit = FindInArchive(name);
    if (!hit.entry) return -1;
    if (size) *size = hit.size;
    // Widened to 64 bits so that -1 stays distinct from any 32-bit offset.
    return hit.offset;
}

std::FILE* CPackFileSystem::OpenForStreaming(const char* name, std::int64_t* offset, std::uint32_t* size) const
{
    if (!name || !*name) return nullptr;
    const SHit hit = FindInArchive(name);
    if (!hit.entry) return nullptr;
    // Each call opens its own stream, so readers do not share a file position. offset and size are
    // written only once the open has succeeded.
    std::FILE* stream = OpenFileA((m_Folder + kPackFileName).c_str(), "rb");
    if (!stream) return nullptr;
    if (offset) *offset = hit.offset;
    if (size) *size = hit.size;
    return stream;
}

void CPackFileSystem::Enumerate(const char* prefix, PackNameCallback callback, std::uintptr_t userData) const
{
    if (!callback) return;
    if (!prefix) prefix = "";
    if (m_Archive) {
        if (*prefix) {
            FindPrefixRange(m_Entries, m_Entries + m_EntryCount, prefix, callback, userData, nullptr, nullptr);
        } else {
            for (std::size_t i = 0; i < m_EntryCount; ++i) callback(userData, m_Entries[i].CStr());
        }
        // A mapped archive answers alone, even when nothing matched; loose files are not added.
        // Its names are reported in full, so an empty prefix also lists the "!langs/" entries.
        return;
    }
    if (!*prefix) return;
    // Lives on this stack frame and is passed by address, so it is valid only until the folder
    // walk returns.
    LooseEnumeration e{callback, userData, m_Folder.size()};
    EnumerateFolderFiles((m_Folder + prefix).c_str(), ReportLoose, reinterpret_cast<std::uintptr_t>(&e));
}

std::uint32_t CPackFileSystem::GetSize(const void* data) const
{
    if (!data) return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    if (m_Archive && p >= m_Archive && p <= m_Archive + m_ArchiveSize) {
        // The format stores no size in front of the data: find the entry. An
        // empty file may share its offset with the next one; the larger wins.
        std::uint32_t size = 0;
        // Scans the whole table on each call, so a caller that needs the size often should keep
        // the one Read gives. Only the start address of a file matches; a pointer into its middle
        // yields 0.
        for (std::size_t i = 0; i < m_EntryCount; ++i) {
            if (m_Archive + m_Entries[i].Offset() == p && m_Entries[i].Size() > size) size = m_Entries[i].Size();
        }
        return size;
    }
    return GetMappedFileSize(data);
}

void CPackFileSystem::StartPrefetch()
{
    // joinable stays true after the thread has finished, until Teardown joins it, so a second call
    // in the same set-up does nothing.
    if (!m_Archive || m_Prefetch.joinable()) return;
    const unsigned char* base = m_Archive;
    const std::uint32_t size = m_ArchiveSize;
    std::atomic<bool>* stop = &m_StopPrefetch;
    // Works on copies of the base and size plus a pointer to the stop flag, and touches no other
    // member. Teardown joins it before unmapping, which keeps all three valid while it runs.
    m_Prefetch = std::thread([base, size, stop] {
        unsigned sum = 0;
        for (std::size_t at = 0; at < size && !stop->load(std::memory_order_relaxed); at += kPageSize) {
            // The volatile read keeps the compiler from dropping an access whose value is unused.
            // One byte is enough to bring in its page, and the stop flag is tested before each one
            // so that Teardown does not wait for the whole archive.
            sum += *static_cast<const volatile unsigned char*>(base + at);
        }
        (void)sum;
    });
}

} // namespace vx::core
