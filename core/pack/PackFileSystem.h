#pragma once
// The one way content files are opened. "game.pack" is mapped read-only from
// the program folder once; names are looked up in its sorted entry table, a
// per-language override ("!langs/<code>/<name>") is preferred, and loose files
// of the program folder are the fallback. A file comes back as read-only
// memory used in place (a view into the archive, or a mapped loose file) and
// is handed back with Release.
//
// "game.pack" (little-endian): magic "VXP" 0x01, entry count, total size,
// then count 128-byte entries sorted by name, then the data. An entry is a
// narrow hashed string of capacity 112 with its hash stored, the data size
// and the data offset. The whole table is checked once when the archive is
// mapped, so lookups trust it. While walking it, an index by stored hash and
// length is built beside it, so Read and Exists find an entry with one or two
// probes instead of a halving search whose every step is a cache miss; its
// answers are those of FindEntry, since the checked names are unique.
#include "core/misc/ReleaseWatchers.h"
#include "core/strings/HashedString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace vx::core {

inline constexpr std::uint32_t kPackMagic = 0x01505856u; // "VXP" 0x01
inline constexpr std::size_t kPackHeaderSize = 12;
inline constexpr std::size_t kPackEntrySize = 128;
inline constexpr std::size_t kPackNameCapacity = 112;
inline constexpr const char* kPackFileName = "game.pack";
inline constexpr const char* kPackLanguageFolder = "!langs";

using PackNameKey = misc::THashedString<char, kPackNameCapacity>;

// One 128-byte entry of the table, read in place. Only ever seen through a
// pointer into a checked table (or one built by the writer).
struct alignas(4) SPackEntry {
    unsigned char bytes[kPackEntrySize];

    const misc::CHashedString& Name() const { return *reinterpret_cast<const misc::CHashedString*>(bytes); }
    const char* CStr() const { return Name().CStr(); }
    std::uint32_t Size() const { return Field(120); }
    std::uint32_t Offset() const { return Field(124); }

private:
    std::uint32_t Field(std::size_t at) const
    {
        return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    }
};
static_assert(sizeof(SPackEntry) == kPackEntrySize);

// (userData, name) for every file Enumerate or FindPrefixRange reports.
using PackNameCallback = void (*)(std::uintptr_t userData, const char* name);

class CPackFileSystem {
public:
    // The pack of the running program: the first call maps "game.pack" from
    // the executable's folder and asks the system for the language.
    static CPackFileSystem& Instance();

    // Sets the pack up afresh on folder (UTF-8; null or empty: the current
    // folder) with the given language code (null: ask the system, as the
    // program does; "": no language). Returned files of the previous set-up
    // become invalid (their watchers are told first). For tests and tools;
    // the program uses Instance only.
    static CPackFileSystem& Init(const char* folder, const char* language);
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    CPackFileSystem(const CPackFileSystem&) = delete;
    CPackFileSystem& operator=(const CPackFileSystem&) = delete;

    // The file's read-only data (size through size when given), or null when
    // it is found nowhere. Nothing is logged for a missing file.
    const void* Read(const char* name, std::uint32_t* size = nullptr);
    // Hands back what Read returned: archive data stays, a loose file is unmapped.
    void Release(const void* data);
    // A holder of archive data that lives past a set-up change (Init or
    // Shutdown) is told before the archive is unmapped, once, and must let go.
    void WatchSetup(void* user, CReleaseWatchers::Callback callback) { m_SetupWatchers.Watch(user, callback); }
    void UnwatchSetup(const void* user) { m_SetupWatchers.Unwatch(user); }
    // True when Read would find the file.
    bool Exists(const char* name) const;
    // When Read would give a loose file (not one of the archive): its last
    // modification in nanoseconds since the epoch; else -1.
    std::int64_t LooseFileTime(const char* name) const;
    // The binary image always wins over its XML source; an author who edited
    // the loose source beside a loose image and forgot to build it again would
    // otherwise play the old data unawares. When the source is the newer of
    // the two, logs on the channel which one is used and that the other is
    // newer, and returns true.
    bool ReportNewerSource(const char* channel, const char* what, const char* image, const char* source) const;
    // True when Read would return a language override of the file.
    bool IsLocalized(const char* name) const;
    // The offset of the file's data inside "game.pack" (the override first)
    // and its size; -1 when there is no archive or the file is not in it.
    std::int64_t Locate(const char* name, std::uint32_t* size = nullptr) const;
    // A new "rb" stream on "game.pack" for a file inside it, with the file's
    // offset and size; null when the file is not in the archive. The caller
    // positions and closes the stream.
    std::FILE* OpenForStreaming(const char* name, std::int64_t* offset, std::uint32_t* size) const;
    // Every file under the prefix: the archive's run of names beginning with
    // it (all entries for an empty prefix) when an archive is mapped; else the
    // loose files directly inside that folder (nothing for an empty prefix).
    void Enumerate(const char* prefix, PackNameCallback callback, std::uintptr_t userData) const;

    // The entry with exactly this name within [first, end), or null.
    static const SPackEntry* FindEntry(const char* name, const SPackEntry* first, const SPackEntry* end);
    static const SPackEntry* FindEntry(const PackNameKey& key, const SPackEntry* first, const SPackEntry* end);
    // The run of entries of [first, end) whose names begin with prefix: its
    // count, each reported to callback (when given) in table order, its bounds
    // through firstOut/endOut (when given; both null for an empty run).
    static std::size_t FindPrefixRange(const SPackEntry* first, const SPackEntry* end, const char* prefix,
                                       PackNameCallback callback, std::uintptr_t userData, const SPackEntry** firstOut,
                                       const SPackEntry** endOut);

    bool IsPackOpen() const { return m_Archive != nullptr; }
    // A "game.pack" is there but could not be taken (empty, cut short,
    // damaged): files then come from the disk. A missing archive is none.
    bool IsArchiveInvalid() const { return m_ArchiveInvalid; }
    // The player must learn of an archive that is there and unusable, not
    // only the log: shows "game.pack is invalid" in an "Error" box, once per
    // set-up. The application calls it once its log is open (the pack is
    // made before, so its own line does not reach the file).
    void ReportInvalidArchive();
    // The size of data returned by Read; 0 for an address that is neither.
    std::uint32_t GetSize(const void* data) const;
    // Starts, once, a thread that touches every page of the archive so the
    // system loads it ahead of use.
    void StartPrefetch();

    bool IsLanguageKnown() const { return m_LanguageKnown; }
    const char* Language() const { return m_Language; }
    const std::string& Folder() const { return m_Folder; }
    const SPackEntry* Entries() const { return m_Entries; }
    std::size_t EntryCount() const { return m_EntryCount; }

private:
    // A slot of the index: what a lookup needs besides the name, so a hit
    // touches the slot and the name only.
    struct SIndexSlot {
        std::uint32_t entry; // index + 1; 0 marks an empty slot
        std::uint16_t hash;
        std::uint16_t length;
        std::uint32_t offset;
        std::uint32_t size;
    };
    // Open addressing, linear probing, at most three quarters full.
    struct SIndex {
        std::unique_ptr<SIndexSlot[]> slots; // null: not built
        std::uint32_t bits = 0;
    };
    // A name as the table spells it, with its hash: the caller's characters
    // when they can be used as they are, else a rewritten copy in buffer.
    struct SName {
        const char* chars = nullptr;
        std::size_t length = 0;
        std::uint16_t hash = 0;
        char buffer[kPackNameCapacity];
    };
    struct SHit {
        const SPackEntry* entry;
        std::uint32_t offset;
        std::uint32_t size;
    };

    CPackFileSystem() = default;
    ~CPackFileSystem() = default;

    void Setup(const std::string& folder, const char* language);
    void Teardown();
    bool CheckArchive(const unsigned char* base, std::uint32_t size);

    // The override (when the name and the language allow one) and the plain
    // entry inside the archive.
    static bool MakeName(SName& out, std::string_view prefix, std::string_view name, std::size_t maxLength);
    SHit FindOverride(const SName& plain) const;
    SHit FindPlain(const SName& plain) const;
    SHit FindInArchive(const char* name) const;
    SHit Find(const SIndex& index, const SName& name, const SPackEntry* first, const SPackEntry* end) const;
    void BuildIndex(SIndex& index, const SPackEntry* first, const SPackEntry* end);
    std::string LoosePath(const char* name) const;
    std::string LooseOverridePath(const char* name) const;

    char m_Language[64] = {};
    bool m_LanguageKnown = false;
    bool m_ArchiveInvalid = false;
    bool m_InvalidShown = false;
    const SPackEntry* m_OverrideFirst = nullptr;
    const SPackEntry* m_OverrideEnd = nullptr;
    const unsigned char* m_Archive = nullptr;
    std::uint32_t m_ArchiveSize = 0;
    const SPackEntry* m_Entries = nullptr;
    std::size_t m_EntryCount = 0;
    // Of the whole table and of the override run (small, so the override
    // probe that most lookups make stays in the cache). When one could not
    // be allocated, the halving search serves.
    SIndex m_Index;
    SIndex m_OverrideIndex;
    // One bit per hash of a plain name that has an override in the run, so
    // most lookups need not build the override name at all. Null: test all.
    std::unique_ptr<std::uint64_t[]> m_OverrideFilter;
    // "!langs/<code>/" while a language is known.
    std::string m_OverridePrefix;
    // Prefix of every path ("" or a folder ending with "/").
    std::string m_Folder;
    CReleaseWatchers m_SetupWatchers;

    std::thread m_Prefetch;
    std::atomic<bool> m_StopPrefetch{false};
};

} // namespace vx::core
