/*
 * Stores each distinct text once and lets values share it through a counted pointer. Obtain finds
 * or inserts an entry and takes a reference, AddReference and DropReference move the count, and
 * Collect erases entries whose count is zero. The byte totals must follow every change: an entry
 * counts as referenced exactly while its count is above zero. The entries live in std::set nodes,
 * whose addresses survive other insertions and erasures, so values can hold plain pointers to
 * them.
 */
#include "core/settings/SettingsValue.h"

#include "core/log/Log.h"

#include <array>
#include <set>
#include <utility>

namespace vx::core {

namespace detail {
struct SettingsPoolEntry {
    std::string text;
    // Changing the count leaves the entry's place in its ordered set alone.
    mutable std::size_t count = 0;
};
} // namespace detail

namespace {

using detail::SettingsPoolEntry;

// The mixed overloads and is_transparent let find take a string_view, so looking up a pooled text
// allocates no string.
struct EntryOrder {
    using is_transparent = void;
    bool operator()(const SettingsPoolEntry& a, const SettingsPoolEntry& b) const { return a.text < b.text; }
    bool operator()(const SettingsPoolEntry& a, std::string_view b) const { return std::string_view(a.text) < b; }
    bool operator()(std::string_view a, const SettingsPoolEntry& b) const { return a < std::string_view(b.text); }
};

constexpr std::size_t kSetCount = 17; // lengths 0..15, then everything longer
constexpr std::size_t kCollectMinimumBytes = 4097;
constexpr std::size_t kCollectUnusedPercent = 10;

struct SPool {
    std::array<std::set<SettingsPoolEntry, EntryOrder>, kSetCount> sets;
    std::size_t totalBytes = 0;
    std::size_t referencedBytes = 0;
};

// Built on first use and never destroyed: groups held by static objects release
// their values during shutdown.
SPool& Pool()
{
    static SPool* pool = new SPool;
    return *pool;
}

// Lengths 0 to 15 map to themselves; 16 and 500 both map to 16, the last set.
std::size_t SetIndex(std::size_t length) { return length < kSetCount - 1 ? length : kSetCount - 1; }

SettingsPoolEntry* Obtain(std::string_view text)
{
    SPool& pool = Pool();
    auto& set = pool.sets[SetIndex(text.size())];
    auto it = set.find(text);
    if (it == set.end()) {
        it = set.insert(SettingsPoolEntry{std::string(text), 0}).first;
        pool.totalBytes += text.size() + 1;
    }
    // Covers a new entry as well as a pooled one that had lost its last reference. A first "true"
    // adds 5 to both totals; a second one only raises the count to 2.
    if (it->count == 0) pool.referencedBytes += text.size() + 1;
    ++it->count;
    // Only the count changes through this pointer, never the ordered text.
    return const_cast<SettingsPoolEntry*>(&*it);
}

void AddReference(SettingsPoolEntry* entry)
{
    if (!entry) return;
    if (entry->count == 0) Pool().referencedBytes += entry->text.size() + 1;
    ++entry->count;
}

// referencedBytes needs no change here, since an entry's bytes left it when its count reached
// zero.
void Collect()
{
    SPool& pool = Pool();
    CLog::Instance().Write("core", CLog::Detail, "CSettingsRefCountedConstString strings gc start. bytes: %zu",
                           pool.totalBytes);
    for (auto& set : pool.sets) {
        for (auto it = set.begin(); it != set.end();) {
            if (it->count == 0) {
                pool.totalBytes -= it->text.size() + 1;
                it = set.erase(it);
            } else {
                ++it;
            }
        }
    }
    CLog::Instance().Write("core", CLog::Detail, "CSettingsRefCountedConstString strings gc end. bytes: %zu",
                           pool.totalBytes);
}

void DropReference(SettingsPoolEntry* entry)
{
    if (!entry) return;
    SPool& pool = Pool();
    if (entry->count > 0 && --entry->count == 0) pool.referencedBytes -= entry->text.size() + 1;
    // The minimum size also keeps the division away from zero. The percentage is cut to a whole
    // number: with 5000 bytes in total, 549 unused give 10 and nothing happens, while 550 give 11
    // and start a collection.
    if (pool.totalBytes >= kCollectMinimumBytes &&
        (pool.totalBytes - pool.referencedBytes) * 100 / pool.totalBytes > kCollectUnusedPercent)
        Collect();
}

} // namespace

// Allocated once and not destroyed, so references to it stay valid during shutdown.
const std::string& EmptySettingsText()
{
    static const std::string* empty = new std::string;
    return *empty;
}

// Even an empty text gets an entry here, costing one byte in the totals, whereas a
// default-constructed value holds a null pointer.
CSettingsRefCountedConstString::CSettingsRefCountedConstString(std::string_view text) : m_Entry(Obtain(text)) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_Entry(other.m_Entry)
{
    AddReference(m_Entry);
}

// Takes over the reference, so the count stays as it was and the source then reads as empty.
CSettingsRefCountedConstString::CSettingsRefCountedConstString(CSettingsRefCountedConstString&& other) noexcept
    : m_Entry(std::exchange(other.m_Entry, nullptr))
{}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString() { Release(); }

void CSettingsRefCountedConstString::Release()
{
    // Cleared first: a collection may erase the entry.
    DropReference(std::exchange(m_Entry, nullptr));
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    // Equal pointers cover self-assignment and two values already sharing a text; neither needs
    // its count touched.
    if (m_Entry != other.m_Entry) {
        AddReference(other.m_Entry); // before the release, so a collection cannot take it
        Release();
        m_Entry = other.m_Entry;
    }
    return *this;
}

CSettingsRefCountedConstString&
CSettingsRefCountedConstString::operator=(CSettingsRefCountedConstString&& other) noexcept
{
    if (this != &other) {
        // If both values share an entry, other's own reference keeps the count above zero during
        // this release.
        Release();
        m_Entry = std::exchange(other.m_Entry, nullptr);
    }
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(std::string_view text)
{
    // The text may be this entry's own: take the new reference first.
    SettingsPoolEntry* entry = Obtain(text);
    Release();
    m_Entry = entry;
    return *this;
}

const std::string& CSettingsRefCountedConstString::Text() const
{
    return m_Entry ? m_Entry->text : EmptySettingsText();
}

bool CSettingsRefCountedConstString::operator==(const CSettingsRefCountedConstString& other) const
{
    // Each text has one entry, so different pointers with equal text occur only between a null
    // entry and the pooled empty text.
    return m_Entry == other.m_Entry || Text() == other.Text();
}

bool CSettingsRefCountedConstString::operator<(const CSettingsRefCountedConstString& other) const
{
    return m_Entry != other.m_Entry && Text() < other.Text();
}

void CSettingsRefCountedConstString::ResetPool() { Collect(); }

std::size_t CSettingsRefCountedConstString::PoolTotalBytes() { return Pool().totalBytes; }
std::size_t CSettingsRefCountedConstString::PoolReferencedBytes() { return Pool().referencedBytes; }

std::size_t CSettingsRefCountedConstString::PoolEntryCount()
{
    std::size_t n = 0;
    for (const auto& set : Pool().sets) n += set.size();
    return n;
}

std::size_t CSettingsRefCountedConstString::PoolReferenceCount(std::string_view text)
{
    // A plain lookup: asking about an unknown text does not add it to the pool.
    const auto& set = Pool().sets[SetIndex(text.size())];
    auto it = set.find(text);
    return it == set.end() ? 0 : it->count;
}

} // namespace vx::core
