/*
 * Answers whether a pixel of a picture is opaque, from a precomputed table that is used in place.
 * Loading from the pack and from a caller's memory both release the old block first and then meet
 * in Adopt, which publishes the new block only after Check has passed all its entries. The lookups
 * rely on that: Find halves the sorted entries without testing their ids again, and HitTestEntry
 * walks run words without testing their offsets. Hit tests by texture, image record or id narrow
 * down to one entry and end in HitTestEntry. While no table is loaded, every search by id gives
 * null.
 */
#include "graphics/texture/AlphaMasks.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vx::graphics {

namespace {

using core::CLog;

// Marks a problem of the whole file rather than of one entry. No entry index reaches it, because
// the 112-byte entries up to that index would have to fit in memory.
constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

// Copied out with memcpy because the block may start at an odd address, where a direct 16-bit load
// is not allowed on every machine. The value is in the machine's own byte order.
std::uint16_t ReadU16(const unsigned char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint32_t ReadU32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Unsigned bytes over the common length, then the shorter first: the order the
// table is sorted in.
int CompareIds(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    const int order = std::memcmp(a, b, std::min(aLength, bLength));
    if (order != 0) return order < 0 ? -1 : 1;
    // With an equal common part the length decides: "ab" against "abc" compares two bytes, finds
    // them equal and gives -1.
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

} // namespace

namespace {
CAlphaMaskTable* g_AlphaMasks = nullptr;
} // namespace

// The result of Load is not kept: after a missing or refused file the instance exists but is
// empty, and later calls do not try the file again.
CAlphaMaskTable& CAlphaMaskTable::Instance()
{
    // Not destroyed at exit: callers may hit-test until the process ends.
    if (!g_AlphaMasks) {
        g_AlphaMasks = new CAlphaMaskTable();
        g_AlphaMasks->Load();
    }
    return *g_AlphaMasks;
}

// References and entry pointers obtained earlier dangle after this. Without an instance it does
// nothing.
void CAlphaMaskTable::Shutdown()
{
    delete g_AlphaMasks;
    g_AlphaMasks = nullptr;
}

CAlphaMaskTable::~CAlphaMaskTable() { Release(); }

// Only a block from the pack sets m_PackBlock, so memory given to LoadFromMemory is merely
// forgotten and stays the caller's. A second call finds everything cleared and does nothing.
void CAlphaMaskTable::Release()
{
    m_Data = nullptr;
    m_Size = 0;
    m_Count = 0;
    if (m_PackBlock) {
        core::CPackFileSystem::Instance().Release(m_PackBlock);
        m_PackBlock = nullptr;
    }
}

bool CAlphaMaskTable::Load()
{
    Release();
    std::uint32_t size = 0;
    const void* data = core::CPackFileSystem::Instance().Read(kAlphaMaskFile, &size);
    if (!data) return false; // no masks: callers test the texture's own pixels
    return Adopt(data, size, true);
}

bool CAlphaMaskTable::LoadFromMemory(const void* data, std::size_t size)
{
    Release();
    if (!data) return false;
    return Adopt(data, size, false);
}

bool CAlphaMaskTable::Adopt(const void* data, std::size_t size, bool fromPack)
{
    auto& log = CLog::Instance();
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool good = false;
    // The size tests are staggered so that no read leaves the block: four bytes are needed for the
    // magic, eight before the count at offset 4 is read.
    if (size < 4) {
        log.Write(kAlphaMaskLogChannel, CLog::Error,
                  "Textures alpha bindump is damaged: %zu bytes are shorter than its header", size);
    } else if (ReadU32(bytes) != kAlphaMaskMagic) {
        // The fourth magic byte is the version, so a file that differs only there also ends here
        // and the log shows its number.
        log.Write(kAlphaMaskLogChannel, CLog::Error,
                  "Textures alpha bindump is corrupted or has another version. Current revision: %u, bindump's "
                  "revision%u",
                  kAlphaMaskVersion, static_cast<unsigned>(bytes[3]));
    } else if (size < kAlphaMaskHeaderSize) {
        log.Write(kAlphaMaskLogChannel, CLog::Error,
                  "Textures alpha bindump is damaged: %zu bytes are shorter than its header", size);
    } else {
        const std::uint32_t count = ReadU32(bytes + 4);
        std::size_t badEntry = kNoEntry;
        const char* problem = Check(bytes, size, count, badEntry);
        if (!problem) {
            good = true;
            m_Data = bytes;
            m_Size = size;
            m_Count = count;
        } else if (badEntry == kNoEntry) {
            log.Write(kAlphaMaskLogChannel, CLog::Error, "Textures alpha bindump is damaged: %s", problem);
        } else {
            log.Write(kAlphaMaskLogChannel, CLog::Error, "Textures alpha bindump is damaged: entry %zu %s", badEntry,
                      problem);
        }
    }
    if (!good) {
        // m_PackBlock is not set yet at this point, so Release would not know of the block; a
        // refused one has to go back here or it would leak.
        if (fromPack) core::CPackFileSystem::Instance().Release(data);
        return false;
    }
    if (fromPack) m_PackBlock = data;
    return true;
}

// Returns at the first problem found. badEntry is set before an entry's tests, so each early
// return names that entry; a count problem leaves it as the caller set it.
const char* CAlphaMaskTable::Check(const unsigned char* data, std::size_t size, std::uint32_t count,
                                   std::size_t& badEntry) const
{
    // 64-bit arithmetic: no count or offset of a 32-bit file can overflow it.
    const std::uint64_t runsStart = kAlphaMaskHeaderSize + std::uint64_t(kAlphaMaskEntrySize) * count;
    if (runsStart > size) return "its entry count does not fit the file";
    const char* previous = nullptr;
    std::size_t previousLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = data + kAlphaMaskHeaderSize + kAlphaMaskEntrySize * i;
        badEntry = i;
        const std::size_t length = ReadU16(e);
        const std::size_t capacity = ReadU16(e + 2);
        // The length must stay below the capacity so that the closing zero has a cell, and the
        // capacity limit keeps that zero inside the entry's id field.
        if (capacity == 0 || capacity > kAlphaMaskIdCapacity || length >= capacity ||
            e[misc::CHashedString::HeaderSize + length] != 0)
            return "has a damaged id";
        // A zero inside the id would make its text disagree with its length.
        const char* id = reinterpret_cast<const char*>(e + misc::CHashedString::HeaderSize);
        if (std::memchr(id, 0, length)) return "has a damaged id";
        // The run fields of a uniform entry are never used and so not tested. Zero run bytes pass
        // with any offset, since the walk then reads no word.
        if (e[108] != 1) {
            const std::uint64_t offset = ReadU32(e + 100);
            const std::uint64_t bytes = ReadU32(e + 104);
            if (bytes != 0 && (offset < runsStart || offset + bytes > size)) return "has run data outside the file";
        }
        // Out of order, the halving search would miss entries.
        if (previous && CompareIds(previous, previousLength, id, length) > 0) return "is out of order";
        // Equal neighbours pass the order test, so an id may occur twice; Find then returns
        // whichever of the two its halving meets first.
        previous = id;
        previousLength = length;
    }
    badEntry = kNoEntry;
    return nullptr;
}

// The pointer leads into the loaded block and is good only until the next load or Release.
const AlphaMaskEntry* CAlphaMaskTable::GetEntry(std::size_t i) const
{
    if (!m_Data || i >= m_Count) return nullptr;
    return reinterpret_cast<const AlphaMaskEntry*>(m_Data + kAlphaMaskHeaderSize + kAlphaMaskEntrySize * i);
}

const AlphaMaskEntry* CAlphaMaskTable::Find(const char* id) const
{
    if (!id) return nullptr;
    return Find(id, std::strlen(id));
}

const AlphaMaskEntry* CAlphaMaskTable::Find(const misc::CHashedString& id) const
{
    // A damaged length names nothing rather than leading a read astray.
    if (id.Length() >= id.Capacity()) return nullptr;
    return Find(id.CStr(), id.Length());
}

const AlphaMaskEntry* CAlphaMaskTable::Find(const char* id, std::size_t length) const
{
    if (!m_Data || !id || m_Count == 0 || length >= kAlphaMaskIdCapacity) return nullptr;
    // Signed, because high falls to -1 for a key before the first entry: with three entries the
    // loop tests 1, then 0, then sets high to -1 and stops. An unsigned value would wrap and keep
    // the loop going.
    std::int64_t low = 0;
    std::int64_t high = std::int64_t(m_Count) - 1;
    // Every entry the loop leaves untested is known to differ from the key, so
    // no test follows it: the lower bound may then stand past the last entry.
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const AlphaMaskEntry* entry = GetEntry(static_cast<std::size_t>(middle));
        const int order = CompareIds(entry->IdText(), entry->IdLength(), id, length);
        if (order == 0) return entry;
        if (order > 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

bool CAlphaMaskTable::HitTest(const char* id, std::int32_t x, std::int32_t y) const
{
    const AlphaMaskEntry* entry = Find(id);
    return entry && HitTestEntry(*entry, x, y);
}

bool CAlphaMaskTable::HitTest(const misc::CHashedString& id, std::int32_t x, std::int32_t y) const
{
    const AlphaMaskEntry* entry = Find(id);
    return entry && HitTestEntry(*entry, x, y);
}

bool CAlphaMaskTable::HitTestImage(const TextureDeclaration* record, std::int32_t x, std::int32_t y) const
{
    const misc::CHashedString* id = record ? record->Id() : nullptr;
    return id && HitTest(*id, x, y);
}

bool CAlphaMaskTable::HitTestTexture(const CTexture* texture, std::int32_t x, std::int32_t y) const
{
    return texture && HitTestImage(texture->GetRecord(), x, y);
}

bool CAlphaMaskTable::HitTestEntry(const AlphaMaskEntry& entry, std::int32_t x, std::int32_t y) const
{
    // Outside the picture nothing is hit (a coordinate past the width would
    // otherwise read the next row's answer).
    if (x < 0 || y < 0 || x >= entry.Width() || y >= entry.Height()) return false;
    if (entry.IsUniform()) return entry.UniformAnswer();
    if (!m_Data) return false;
    // For pixel (3, 2) of a picture 10 wide and 5 high, the row order gives 3 + 2 * 10 = 23 and
    // the column order 2 + 3 * 5 = 17.
    const std::uint64_t index = entry.ScanOrder() == kAlphaScanRows
                                    ? std::uint64_t(x) + std::uint64_t(y) * entry.Width()
                                    : std::uint64_t(y) + std::uint64_t(x) * entry.Height();
    // Only whole words; the load checked that they lie inside the file.
    const unsigned char* run = m_Data + entry.RunOffset();
    const std::size_t words = entry.RunBytes() / 2;
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < words; ++i, run += 2) {
        const std::uint16_t word = ReadU16(run);
        // end is the first index after the run. With the words 0x8005 and 0x0003, index 6 passes
        // the first run (end 5) and stops in the second (end 8), whose clear top bit answers
        // false. A run of length 0 can never be the answer.
        end += word & kAlphaRunMaxLength;
        if (end > index) return (word & kAlphaRunOpaque) != 0;
    }
    // Runs that stop short of the pixel leave it transparent.
    return false;
}

} // namespace vx::graphics
