/*
 * Implements bounded string operations on a header of length, capacity and hash with the character
 * cells right behind it. Operations that change characters clamp to MaxLength, store the cells and
 * then call SetLength, which sets the length, writes the terminator and drops the cached hash.
 * Reading operations go by Count and use the cached hash, or compute one without storing it.
 * HashedStringAt checks raw bytes before they are used as such a string.
 */
#include "core/strings/HashedString.h"

#include <algorithm>
#include <cstring>

namespace vx::misc {
namespace {

std::size_t CellWidth(int width) { return width == 2 ? 2u : 1u; }

// Character `i` of a run of cells, as an unsigned value.
char16_t UnitAt(const unsigned char* cells, std::size_t w, std::size_t i)
{
    if (w == 1) return cells[i];
    return static_cast<char16_t>(cells[2 * i] | (cells[2 * i + 1] << 8));
}

void StoreUnit(unsigned char* cells, std::size_t w, std::size_t i, char16_t ch)
{
    if (w == 1) {
        cells[i] = static_cast<unsigned char>(ch);
    } else {
        cells[2 * i] = static_cast<unsigned char>(ch & 0xFF);
        cells[2 * i + 1] = static_cast<unsigned char>(ch >> 8);
    }
}

// Length of a zero-terminated text, scanning no more than `limit` characters.
std::size_t BoundedLength(const void* text, std::size_t w, std::size_t limit)
{
    const auto* p = static_cast<const unsigned char*>(text);
    std::size_t n = 0;
    while (n < limit && UnitAt(p, w, n) != 0) ++n;
    return n;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

// `length` must not exceed MaxLength(), since the terminator goes into the cell after the last
// character. Dropping the hash here keeps a changed string from being compared by its former one.
// With capacity 0 there are no cells to terminate.
void CHashedString::SetLength(int width, std::size_t length)
{
    m_Length = static_cast<std::uint16_t>(length);
    m_Hash = 0;
    if (m_Capacity != 0) StoreUnit(Cells(), CellWidth(width), length, 0);
}

void CHashedString::Clear(int width) { SetLength(width, 0); }

void CHashedString::Assign(int width, const void* text)
{
    if (text == nullptr) {
        Clear(width);
        return;
    }
    Assign(width, text, BoundedLength(text, CellWidth(width), MaxLength()));
}

void CHashedString::Assign(int width, const void* text, std::size_t length)
{
    const std::size_t w = CellWidth(width);
    const std::size_t n = text ? std::min(length, MaxLength()) : 0;
    // memmove, because `text` may point into this string's own cells. The count is already
    // clamped: 30 characters into a capacity of 24 copy 23 and leave the last cell for the
    // terminator.
    if (n != 0) std::memmove(Cells(), text, n * w);
    SetLength(width, n);
}

void CHashedString::AssignRange(int width, const void* text, std::size_t start, std::size_t count)
{
    if (text == nullptr) {
        Clear(width);
        return;
    }
    const std::size_t w = CellWidth(width);
    // Saturates so that a huge `count` cannot wrap around. For "abcdef" with start 2 and count 3
    // the scan stops at 5 and "cde" is assigned; for "abc" it stops at 3 and leaves only "c".
    const std::size_t end = count > SIZE_MAX - start ? SIZE_MAX : start + count;
    const std::size_t available = BoundedLength(text, w, end);
    if (start >= available) {
        Clear(width);
        return;
    }
    Assign(width, static_cast<const unsigned char*>(text) + start * w, std::min(count, available - start));
}

void CHashedString::AssignString(int width, const CHashedString& other)
{
    if (&other == this) return;
    const std::size_t n = other.Count();
    Assign(width, other.Cells(), n);
    // Must follow Assign, which resets the hash. A cut copy keeps 0, as the source's hash covers
    // characters that were not copied.
    if (n <= MaxLength()) m_Hash = other.m_Hash;
}

bool CHashedString::SetChar(int width, std::size_t index, char16_t ch)
{
    if (index >= MaxLength()) return false;
    const std::size_t w = CellWidth(width);
    StoreUnit(Cells(), w, index, ch);
    // Keeps the length but drops the hash and rewrites the terminator, so a character stored
    // exactly at the current length is replaced by 0.
    SetLength(width, Count());
    return true;
}

void CHashedString::Append(int width, const void* text)
{
    if (text == nullptr) return;
    Append(width, text, BoundedLength(text, CellWidth(width), MaxLength() - Count()));
}

void CHashedString::Append(int width, const void* text, std::size_t length)
{
    if (m_Capacity == 0) return;
    const std::size_t w = CellWidth(width);
    const std::size_t current = Count();
    const std::size_t n = text ? std::min(length, MaxLength() - current) : 0;
    if (n != 0) std::memmove(Cells() + current * w, text, n * w);
    SetLength(width, current + n);
}

void CHashedString::AppendString(int width, const CHashedString& other) { Append(width, other.Cells(), other.Count()); }

void CHashedString::Resize(int width, std::size_t newLength, char16_t fill)
{
    if (m_Capacity == 0) return;
    const std::size_t current = Count();
    const std::size_t n = std::min(newLength, MaxLength());
    // Nothing changes, so the cached hash survives. A stored length above the clamp goes on, and
    // SetLength replaces it with a valid one.
    if (n == current && current == m_Length) return;
    const std::size_t w = CellWidth(width);
    for (std::size_t i = current; i < n; ++i) StoreUnit(Cells(), w, i, fill);
    SetLength(width, n);
}

void CHashedString::Erase(int width, std::size_t from, std::size_t to)
{
    const std::size_t current = Count();
    to = std::min(to, current);
    if (from >= to) return;
    const std::size_t w = CellWidth(width);
    // Moves only the tail; SetLength adds the terminator. Erasing 1 to 3 from "abcdef" moves "def"
    // to index 1 and sets the length to 4, giving "adef".
    std::memmove(Cells() + from * w, Cells() + to * w, (current - to) * w);
    SetLength(width, current - (to - from));
}

int CHashedString::Find(int width, const void* text, std::size_t start) const
{
    if (text == nullptr) return -1;
    const std::size_t w = CellWidth(width);
    const std::size_t current = Count();
    // Scanning one character more than this string holds is enough to see that the text cannot
    // fit.
    const std::size_t needle = BoundedLength(text, w, current + 1);
    // `start` is tested first so that the subtraction cannot wrap. An empty text matches at
    // `start`, even at the very end.
    if (start > current || needle > current - start) return -1;
    for (std::size_t i = start; i + needle <= current; ++i) {
        if (std::memcmp(Cells() + i * w, text, needle * w) == 0) return static_cast<int>(i);
    }
    return -1;
}

std::uint16_t CHashedString::HashOf(int width, const void* chars, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(chars);
    const std::size_t bytes = CellWidth(width) * length;
    std::uint16_t h = 0;
    for (std::size_t i = 0; i < bytes; i += 2) {
        // The byte after a narrow text of odd length is its terminator.
        const unsigned hi = i + 1 < bytes ? p[i + 1] : 0u;
        const unsigned unit = p[i] | (hi << 8);
        // The sum is rotated right by one bit before each unit is added, modulo 65536, so the
        // order of units matters. "abc" gives the units 0x6261 and 0x0063: 0x6261 rotates to
        // 0xB130, and the result is 0xB193.
        const unsigned rotated = (h >> 1) | ((h & 1u) << 15);
        h = static_cast<std::uint16_t>(rotated + unit);
    }
    // 0 stands for no cached hash, so a sum of 0, as for an empty text, becomes 1.
    return h == 0 ? 1 : h;
}

std::uint16_t CHashedString::ComputeHash(int width)
{
    m_Hash = HashOf(width, Cells(), Count());
    return m_Hash;
}

std::uint16_t CHashedString::GetHash(int width) const { return m_Hash != 0 ? m_Hash : HashOf(width, Cells(), Count()); }

int CHashedString::Compare(int width, const void* text) const
{
    static const unsigned char empty[2] = {0, 0};
    const auto* t = text ? static_cast<const unsigned char*>(text) : empty;
    const std::size_t w = CellWidth(width);
    const std::size_t current = Count();
    for (std::size_t i = 0;; ++i) {
        // Past Count() this string reads as zero, so its own terminator is not needed, while
        // `text` must have one.
        const char16_t a = i < current ? UnitAt(Cells(), w, i) : 0;
        const char16_t b = UnitAt(t, w, i);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
}

int CHashedString::CompareString(int width, const CHashedString& other) const
{
    const std::size_t w = CellWidth(width);
    const std::size_t la = Count();
    const std::size_t lb = other.Count();
    const std::size_t common = std::min(la, lb);
    if (w == 1) {
        if (int r = std::memcmp(Cells(), other.Cells(), common); r != 0) return Sign(r);
    } else {
        // Compares units, not bytes: the low byte comes first in memory, so memcmp would sort
        // 0x0100 before 0x00FF.
        for (std::size_t i = 0; i < common; ++i) {
            const char16_t a = UnitAt(Cells(), w, i);
            const char16_t b = UnitAt(other.Cells(), w, i);
            if (a != b) return a < b ? -1 : 1;
        }
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

bool CHashedString::Equals(int width, const CHashedString& other) const
{
    const std::size_t n = Count();
    if (n != other.Count()) return false;
    if (&other == this) return true;
    // Hashes are taken into temporaries: either side may be a read-only record.
    if (GetHash(width) != other.GetHash(width)) return false;
    return std::memcmp(Cells(), other.Cells(), n * CellWidth(width)) == 0;
}

bool CHashedString::EqualsText(int width, const void* text) const { return Compare(width, text) == 0; }

const CHashedString* HashedStringAt(const void* base, std::size_t size, std::size_t offset, int width)
{
    if (base == nullptr || (width != 1 && width != 2)) return nullptr;
    if (offset > size || size - offset < CHashedString::HeaderSize) return nullptr;
    const auto* p = static_cast<const unsigned char*>(base) + offset;
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(CHashedString) != 0) return nullptr;
    const std::size_t length = p[0] | (p[1] << 8);
    const std::size_t capacity = p[2] | (p[3] << 8);
    const std::size_t w = static_cast<std::size_t>(width);
    if (capacity == 0 || length >= capacity) return nullptr;
    // A narrow record of capacity 24 needs 32 bytes from `offset`: 8 of header and 24 of cells.
    if (size - offset - CHashedString::HeaderSize < capacity * w) return nullptr;
    // The length is below the capacity and the cells lie inside the block by now, so this read
    // does too.
    if (UnitAt(p + CHashedString::HeaderSize, w, length) != 0) return nullptr;
    return reinterpret_cast<const CHashedString*>(p);
}

} // namespace vx::misc
