#pragma once
// The table of user-visible texts by integer id, and "$<id>" references in
// texts. The table is an image (little-endian): a magic, the entry count n,
// n entries (signed id, unsigned offset of the text from the image start)
// sorted by id, then the UTF-16LE texts, each ending with a zero unit. A
// binary image is used in place from the pack; the XML source is turned
// into the same image once, so lookups are the same either way.
#include "core/strings/BlockAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::core {

inline constexpr std::uint32_t kStringsBinaryMagic = 0x01363153u; // "S16" 0x01
inline constexpr std::uint32_t kStringsUtf16Magic = 0x4C363153u;  // "S16L"
inline constexpr std::uint32_t kStringsUtf32Magic = 0x4C323353u;  // "S32L"
inline constexpr std::size_t kStringsHeaderSize = 8;
inline constexpr std::size_t kStringsEntrySize = 8;

inline constexpr const char* kStringsBinaryFile = "properties/strings.bindump";
inline constexpr const char* kStringsUtf16File = "properties/strings.xml.bin_utf16le";
inline constexpr const char* kStringsXmlFile = "properties/strings.xml";

struct StringTableText {
    std::int32_t id;
    std::u16string_view text;
};

// The image of these texts with the given magic, sorted by id (texts of
// equal ids keep their order). Empty when it would exceed 4 GiB.
std::vector<unsigned char> BuildStringImage(std::vector<StringTableText> texts, std::uint32_t magic);

// The texts of a "properties/strings.xml" text: every element text gets the
// id of the most recent unused "id" attribute. The texts are zero-terminated
// UTF-16 copies in blocks of storage. False when the XML cannot be parsed
// (logged); texts then holds what came before the fault.
bool ReadStringsXml(const char* xml, std::size_t length, std::vector<StringTableText>& texts,
                    misc::CBlockChain& storage);

class CStringTable {
public:
    static CStringTable& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Fills the table from "properties/strings.bindump", else
    // "properties/strings.xml.bin_utf16le", else "properties/strings.xml",
    // all through the pack. Runs once in the program; a second call starts over.
    void Load();
    // Empties the table (hands a borrowed image back to the pack).
    void Unload();

    // The text of the id, or "! string <id> is not found !" in a buffer that
    // the next miss overwrites.
    const char16_t* GetString(std::int32_t id) const;
    // The text with every "$<digits>" replaced by GetString of the number
    // ("$" with no digits: id 0) and "$$" by "$"; inserted texts are not
    // expanded again.
    std::u16string Expand(std::u16string_view text) const;
    std::u16string ExpandNarrow(std::string_view text) const;
    std::u16string ExpandText(const char* text) const;

    // Writes the image to "strings.xml.bin_utf16le" and a UTF-32 form to
    // "strings.xml.bin_utf32le" in folder (null: the current folder). False
    // when the table is empty or a file cannot be written completely.
    bool Dump(const char* folder = nullptr) const;

    bool IsEmpty() const { return m_Image == nullptr; }
    std::size_t Count() const { return m_Count; }
    const unsigned char* Image() const { return m_Image; }
    std::size_t ImageSize() const { return m_Size; }
    // True when the image is the table's own (built from XML or copied).
    bool OwnsImage() const { return !m_Owned.empty(); }

private:
    CStringTable() = default;
    ~CStringTable() = default;

    // Takes a binary image whose header, count and last terminator fit the
    // data; false when they do not.
    bool Adopt(const void* data, std::size_t size, std::uint32_t magic);
    bool LoadXml();
    const char16_t* NotFound(std::int32_t id) const;

    const unsigned char* m_Image = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Count = 0;
    // Data read from the pack (handed back by Unload), or null.
    const void* m_Borrowed = nullptr;
    std::vector<unsigned char> m_Owned;
};

// A source text kept with its expanded form, for the widgets that show it.
// Flags belong to the owner (text layout flags, for example).
class CLocalizedString {
public:
    CLocalizedString() = default;
    explicit CLocalizedString(std::u16string_view source) : m_Source(source) { Update(); }
    CLocalizedString(const CLocalizedString&) = default;
    CLocalizedString& operator=(const CLocalizedString&) = default;

    CLocalizedString& operator=(std::u16string_view source)
    {
        m_Source.assign(source);
        Update();
        return *this;
    }

    const char16_t* CStr() const { return m_Expanded.c_str(); }
    const std::u16string& Expanded() const { return m_Expanded; }
    const std::u16string& Source() const { return m_Source; }
    // Expands the source again (after the table changed).
    void Update() { m_Expanded = CStringTable::Instance().Expand(m_Source); }

    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }

    bool operator==(const CLocalizedString& other) const { return m_Expanded == other.m_Expanded; }
    bool operator==(std::u16string_view text) const { return m_Expanded == CStringTable::Instance().Expand(text); }

private:
    std::u16string m_Source;
    std::u16string m_Expanded;
    int m_Flags = 0;
};

} // namespace vx::core
