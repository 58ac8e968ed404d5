#pragma once
// Interned narrow strings: one read-only pooled copy per distinct text, so a
// handle is one pointer and equal handles hold equal pointers. The pool lives
// until the process ends (its copies are never freed, so handles held by
// static objects stay valid through shutdown). Main thread only.
#include <cstddef>
#include <string_view>

#include "core/strings/HashedString.h"

namespace vx::misc {

// Longest text a pooled copy holds; longer texts are cut (names are short).
inline constexpr std::size_t MaxInternedLength = 65518;

// The pooled copy of a narrow string's characters, created when missing.
const CHashedString* InternString(const CHashedString& text);
const CHashedString* InternString(std::string_view text);

// Bytes from the pool's block chain (blocks of 65536 bytes, never freed).
void* AllocateInternedString(std::size_t byteCount);

class CInternedString {
public:
    // The pooled empty string.
    CInternedString();
    CInternedString(const CHashedString& text) : m_String(InternString(text)) {}
    CInternedString(std::string_view text) : m_String(InternString(text)) {}
    CInternedString(const char* text) : m_String(InternString(std::string_view(text ? text : ""))) {}

    CInternedString& operator=(const CHashedString& text)
    {
        m_String = InternString(text);
        return *this;
    }
    CInternedString& operator=(std::string_view text)
    {
        m_String = InternString(text);
        return *this;
    }
    CInternedString& operator=(const char* text)
    {
        m_String = InternString(std::string_view(text ? text : ""));
        return *this;
    }

    const CHashedString& Get() const { return *m_String; }
    const CHashedString* Pointer() const { return m_String; }
    const char* CStr() const { return m_String->CStr(); }
    std::string_view ToView() const { return {m_String->CStr(), m_String->Length()}; }
    std::size_t Length() const { return m_String->Length(); }
    bool IsEmpty() const { return m_String->IsEmpty(); }

    // Byte order of the characters, as the pool orders them.
    int Compare(const CInternedString& other) const
    {
        return m_String == other.m_String ? 0 : m_String->CompareString(1, *other.m_String);
    }

    bool operator==(const CInternedString& other) const { return m_String == other.m_String; }
    // With a narrow hashed string: length, hash, then characters.
    bool operator==(const CHashedString& other) const { return m_String->Equals(1, other); }
    bool operator==(const char* text) const { return m_String->EqualsText(1, text); }
    bool operator<(const CInternedString& other) const { return Compare(other) < 0; }

private:
    const CHashedString* m_String;
};

} // namespace vx::misc
