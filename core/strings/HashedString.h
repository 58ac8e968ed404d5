#pragma once
// Fixed-capacity strings with a cached 16-bit hash.
//
// A CHashedString is an 8-byte header (Length, Capacity, Hash, reserved, all
// 16-bit little-endian) followed by Capacity character cells, terminator
// included. The same bytes sit inside the records of the binary table images,
// so a name is used in place through a `const CHashedString*` (see
// HashedStringAt). Characters are narrow (width 1) or UTF-16 (width 2); the
// record does not say which, so the raw operations take the width.
//
// Every write is bounded by the capacity: texts that would not fit are cut at
// Capacity - 1 characters. Nothing that only reads (equality, Compare, Find,
// GetHash) ever writes into the string, because records may lie in read-only
// mapped memory.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace vx::misc {

static_assert(std::endian::native == std::endian::little, "hashed strings are used in place from little-endian images");

class CHashedString {
public:
    static constexpr std::size_t HeaderSize = 8;

    std::size_t Length() const { return m_Length; }
    std::size_t Capacity() const { return m_Capacity; }
    // The cached hash as stored: 0 while it has not been computed.
    std::uint16_t Hash() const { return m_Hash; }
    bool IsEmpty() const { return m_Length == 0; }

    // The characters, read as narrow or as UTF-16 units.
    const char* CStr() const { return reinterpret_cast<const char*>(Cells()); }
    const char16_t* WStr() const { return reinterpret_cast<const char16_t*>(Cells()); }

    // The largest length this string can hold.
    std::size_t MaxLength() const { return m_Capacity ? m_Capacity - 1u : 0u; }

    // ---- Width-taking operations (width 1 = narrow, 2 = UTF-16) ----
    void Clear(int width);
    // Zero-terminated text; null clears.
    void Assign(int width, const void* text);
    // Exactly `length` characters from `text`.
    void Assign(int width, const void* text, std::size_t length);
    // `count` characters of a zero-terminated text from index `start`, never
    // reading past its terminator.
    void AssignRange(int width, const void* text, std::size_t start, std::size_t count);
    // Copies the characters and the cached hash of another string of the same
    // width (the hash only when nothing was cut).
    void AssignString(int width, const CHashedString& other);
    // One character at `index`; the length stays. Refused (false) for an index
    // outside the character cells.
    bool SetChar(int width, std::size_t index, char16_t ch);

    void Append(int width, const void* text);
    void Append(int width, const void* text, std::size_t length);
    void AppendString(int width, const CHashedString& other);

    void Resize(int width, std::size_t newLength, char16_t fill = 0);
    void Erase(int width, std::size_t from, std::size_t to);
    // Index of the first occurrence of a zero-terminated text at or after
    // `start`, or -1.
    int Find(int width, const void* text, std::size_t start = 0) const;

    // Computes the hash and caches it in the string (only for strings the
    // caller owns and may write).
    std::uint16_t ComputeHash(int width);
    // The cached hash, or the computed one when none is cached; writes nothing.
    std::uint16_t GetHash(int width) const;

    // -1, 0 or 1, character by character as unsigned values.
    int Compare(int width, const void* text) const;
    int CompareString(int width, const CHashedString& other) const;

    // Length, then hash, then characters; never writes into either side.
    bool Equals(int width, const CHashedString& other) const;
    // Characters only.
    bool EqualsText(int width, const void* text) const;

    // The hash of `length` characters of the given width; the odd byte of a
    // narrow text of odd length pairs with the terminator (0).
    static std::uint16_t HashOf(int width, const void* chars, std::size_t length);

protected:
    explicit CHashedString(std::uint16_t capacity) : m_Capacity(capacity) {}
    CHashedString(const CHashedString&) = default;
    CHashedString& operator=(const CHashedString&) = default;
    ~CHashedString() = default;

    unsigned char* Cells() { return reinterpret_cast<unsigned char*>(this) + HeaderSize; }
    const unsigned char* Cells() const { return reinterpret_cast<const unsigned char*>(this) + HeaderSize; }
    // Length clamped to the cells, so that a damaged header never leads a
    // read outside the record.
    std::size_t Count() const
    {
        std::size_t max = MaxLength();
        return m_Length < max ? m_Length : max;
    }
    void SetLength(int width, std::size_t length);

    std::uint16_t m_Length = 0;
    std::uint16_t m_Capacity = 0;
    std::uint16_t m_Hash = 0;
    std::uint16_t m_Reserved = 0;
};

static_assert(sizeof(CHashedString) == CHashedString::HeaderSize);
static_assert(alignof(CHashedString) == 2);

// The record at `offset` inside a block of `size` bytes, when its header is
// inside the block and 2-aligned, its Capacity cells of `width` bytes fit, its
// Length is below Capacity and its terminator is zero; null otherwise.
const CHashedString* HashedStringAt(const void* base, std::size_t size, std::size_t offset, int width);

template <typename CharT, std::size_t N>
class THashedString : public CHashedString {
    static_assert(std::is_same_v<CharT, char> || std::is_same_v<CharT, char16_t>, "narrow or UTF-16 characters");
    static_assert(N >= 1 && N <= 0xFFFF, "capacity fits the 16-bit field");

public:
    using CharType = CharT;
    using View = std::basic_string_view<CharT>;
    static constexpr int Width = static_cast<int>(sizeof(CharT));
    static constexpr std::size_t CapacityValue = N;

    THashedString() : CHashedString(static_cast<std::uint16_t>(N)) {}
    THashedString(const CharT* text) : THashedString() { Assign(text); }
    THashedString(View text) : THashedString() { Assign(text); }
    // From a string of another capacity (same width): characters and hash.
    template <std::size_t M>
    THashedString(const THashedString<CharT, M>& other) : THashedString()
    {
        AssignString(other);
    }
    THashedString(const THashedString&) = default;
    THashedString& operator=(const THashedString&) = default;

    THashedString& operator=(const CharT* text)
    {
        Assign(text);
        return *this;
    }
    THashedString& operator=(View text)
    {
        Assign(text);
        return *this;
    }
    template <std::size_t M>
    THashedString& operator=(const THashedString<CharT, M>& other)
    {
        AssignString(other);
        return *this;
    }

    const CharT* CStr() const { return reinterpret_cast<const CharT*>(m_Chars); }
    View ToView() const { return View(CStr(), Count()); }

    void Clear() { CHashedString::Clear(Width); }
    void Assign(const CharT* text) { CHashedString::Assign(Width, text); }
    void Assign(View text) { CHashedString::Assign(Width, text.data(), text.size()); }
    void Assign(const CharT* text, std::size_t length) { CHashedString::Assign(Width, text, length); }
    void AssignRange(const CharT* text, std::size_t start, std::size_t count)
    {
        CHashedString::AssignRange(Width, text, start, count);
    }
    // Another string of the same width, a record read in place among them.
    void AssignString(const CHashedString& other) { CHashedString::AssignString(Width, other); }
    bool SetChar(std::size_t index, CharT ch)
    {
        return CHashedString::SetChar(Width, index, static_cast<char16_t>(ch));
    }

    void Append(const CharT* text) { CHashedString::Append(Width, text); }
    void Append(View text) { CHashedString::Append(Width, text.data(), text.size()); }
    void AppendString(const CHashedString& other) { CHashedString::AppendString(Width, other); }
    THashedString& operator+=(const CharT* text)
    {
        Append(text);
        return *this;
    }
    THashedString& operator+=(View text)
    {
        Append(text);
        return *this;
    }
    template <std::size_t M>
    THashedString& operator+=(const THashedString<CharT, M>& other)
    {
        AppendString(other);
        return *this;
    }

    // This string followed by another, as a new 88-character string.
    THashedString<CharT, 88> Concat(const CHashedString& other) const
    {
        THashedString<CharT, 88> result;
        result.AssignString(*this);
        result.AppendString(other);
        return result;
    }
    THashedString<CharT, 88> ConcatText(const CharT* text) const
    {
        THashedString<CharT, 88> result;
        result.AssignString(*this);
        result.Append(text);
        return result;
    }

    void Resize(std::size_t newLength, CharT fill = 0)
    {
        CHashedString::Resize(Width, newLength, static_cast<char16_t>(fill));
    }
    void Erase(std::size_t from, std::size_t to) { CHashedString::Erase(Width, from, to); }
    int Find(const CharT* text, std::size_t start = 0) const { return CHashedString::Find(Width, text, start); }

    std::uint16_t ComputeHash() { return CHashedString::ComputeHash(Width); }
    std::uint16_t GetHash() const { return CHashedString::GetHash(Width); }

    int Compare(const CharT* text) const { return CHashedString::Compare(Width, text); }
    int Compare(const CHashedString& other) const { return CHashedString::CompareString(Width, other); }
    // Equality with a same-width record (for example one read in place).
    bool Equals(const CHashedString& other) const { return CHashedString::Equals(Width, other); }

    template <std::size_t M>
    bool operator==(const THashedString<CharT, M>& other) const
    {
        return CHashedString::Equals(Width, other);
    }
    bool operator==(const CharT* text) const { return CHashedString::EqualsText(Width, text); }
    bool operator==(View text) const { return ToView() == text; }
    template <std::size_t M>
    bool operator<(const THashedString<CharT, M>& other) const
    {
        return CHashedString::CompareString(Width, other) < 0;
    }

private:
    CharT m_Chars[N] = {};
};

static_assert(sizeof(THashedString<char, 24>) == 32);
static_assert(sizeof(THashedString<char, 56>) == 64);
static_assert(sizeof(THashedString<char, 88>) == 96);
static_assert(sizeof(THashedString<char, 112>) == 120);
static_assert(sizeof(THashedString<char, 120>) == 128);
static_assert(sizeof(THashedString<char16_t, 11>) == 30);
static_assert(sizeof(THashedString<char16_t, 28>) == 64);
static_assert(sizeof(THashedString<char16_t, 124>) == 256);
static_assert(sizeof(THashedString<char16_t, 256>) == 520);
static_assert(sizeof(THashedString<char16_t, 512>) == 1032);

} // namespace vx::misc
