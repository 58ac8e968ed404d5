/*
 * Serves UTF-16 texts by integer id from one sorted byte image, whichever of three files it came
 * from. Load looks for a ready-made image and otherwise has the XML parsed, where callbacks
 * collect id and text pairs that BuildStringImage sorts and lays out. GetString and Expand then
 * read through m_Image, which points either into pack memory held by m_Borrowed or into m_Owned.
 * Pointers into the image therefore end with the next Unload or Load.
 */
#include "core/text/StringTable.h"

#include "core/diag/MessageBox.h"
#include "core/files/Files.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Ascii.h"
#include "core/text/Format.h"
#include "core/text/TextConversions.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

namespace vx::core {

namespace {

constexpr const char* kChannel = "StringTable";
// Least size asked for a block, so that many short texts share one allocation.
constexpr std::size_t kTextBlockSize = 32768;
// Counts the closing zero, so a message holds at most 254 units.
constexpr std::size_t kNotFoundCapacity = 255;

// Assembles the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: 53 31 36 4C reads as 0x4C363153.
std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// A decimal id as the C library reads one: leading blanks, a sign, digits up
// to the first non-digit. False when there are no digits or the value does
// not fit.
bool ParseId(std::string_view value, std::int32_t& id)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')) ++i;
    // std::from_chars takes a minus sign but refuses a plus, so the plus is stepped over here.
    if (i < value.size() && value[i] == '+') ++i;
    const char* begin = value.data() + i;
    const char* end = value.data() + value.size();
    // A value out of range sets ec although digits were read: "12abc" gives 12, while "3000000000"
    // is refused.
    const auto [ptr, ec] = std::from_chars(begin, end, id);
    return ec == std::errc() && ptr != begin;
}

// State shared by the two XML callbacks. A pending of -1 means that no id is waiting, so a text
// whose id really is -1 is skipped as well.
struct XmlStrings {
    std::int32_t pending = -1;
    std::vector<StringTableText>* texts;
    misc::CBlockChain* storage;
};

void OnStringAttribute(void* userData, XmlElement*, int, std::string_view name, std::string_view value, bool)
{
    if (!EqualsNoCase(name, "id")) return;
    auto& s = *static_cast<XmlStrings*>(userData);
    std::int32_t id = -1;
    if (!ParseId(value, id)) {
        // The value is a view that need not end in a zero, hence the explicit precision, which
        // also keeps a huge attribute from flooding the log.
        CLog::Instance().Write(kChannel, CLog::Warning, "id \"%.*s\" is not a number; its text is skipped",
                               static_cast<int>(std::min<std::size_t>(value.size(), 64)), value.data());
        id = -1;
    }
    // Replaces an id that has not met its text yet. After a bad id this is -1, so the element
    // cannot inherit an earlier one.
    s.pending = id;
}

// Uses up the pending id: a further text without a new id attribute in between is ignored.
void OnStringText(void* userData, XmlElement* stack, int depth, bool)
{
    auto& s = *static_cast<XmlStrings*>(userData);
    if (s.pending == -1) return;
    // UTF-8 whatever the declaration says.
    const std::u16string wide = Utf8ToWide(stack[depth].Text());
    // Includes the zero unit, which the memcpy below takes from c_str.
    const std::size_t bytes = (wide.size() + 1) * sizeof(char16_t);
    // A text larger than a block gets a block of its own size.
    const std::size_t blockSize = std::max(kTextBlockSize, bytes + misc::BlockHeaderSize);
    void* memory = misc::AllocateFromBlocks(*s.storage, blockSize, bytes);
    if (!memory) {
        CLog::Instance().Write(kChannel, CLog::Error, "out of memory for string %i", s.pending);
        // Drops the id together with its text, or the next text would be stored under it.
        s.pending = -1;
        return;
    }
    std::memcpy(memory, wide.c_str(), bytes);
    // The view points into storage, so the blocks must outlive every use of texts.
    s.texts->push_back({s.pending, std::u16string_view(static_cast<const char16_t*>(memory), wide.size())});
    s.pending = -1;
}

} // namespace

std::vector<unsigned char> BuildStringImage(std::vector<StringTableText> texts, std::uint32_t magic)
{
    // The order is by signed id, as GetString compares, so negative ids come first. The search
    // depends on it.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const StringTableText& a, const StringTableText& b) { return a.id < b.id; });
    // Summed in 64 bits so that the limit check below sees the true size. Within that limit each
    // offset fits its 32-bit field.
    std::uint64_t total = kStringsHeaderSize + static_cast<std::uint64_t>(texts.size()) * kStringsEntrySize;
    for (const StringTableText& t : texts) total += (t.text.size() + 1) * sizeof(char16_t);
    if (total > std::numeric_limits<std::uint32_t>::max()) return {};

    // Zero-filled, so the terminators need no writing, only skipping.
    std::vector<unsigned char> image(static_cast<std::size_t>(total), 0);
    unsigned char* p = image.data();
    PutU32(p, magic);
    PutU32(p + 4, static_cast<std::uint32_t>(texts.size()));
    // Offset of the next text. With "Hi" and "A" the entries end at 8 + 2 * 8 = 24, "Hi" starts at
    // 24, "A" at 24 + 4 + 2 = 30, and the image is 34 bytes long.
    std::size_t at = kStringsHeaderSize + texts.size() * kStringsEntrySize;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        unsigned char* entry = p + kStringsHeaderSize + i * kStringsEntrySize;
        PutU32(entry, static_cast<std::uint32_t>(texts[i].id));
        PutU32(entry + 4, static_cast<std::uint32_t>(at));
        for (char16_t unit : texts[i].text) {
            p[at++] = static_cast<unsigned char>(unit & 0xFF);
            p[at++] = static_cast<unsigned char>(unit >> 8);
        }
        at += 2; // the zero unit
    }
    return image;
}

bool ReadStringsXml(const char* xml, std::size_t length, std::vector<StringTableText>& texts,
                    misc::CBlockChain& storage)
{
    // Lives only for this parse; the results go straight into the caller's texts and storage,
    // which are added to and not cleared.
    XmlStrings state;
    state.texts = &texts;
    state.storage = &storage;
    return ParseXml(xml, length, &state, nullptr, OnStringAttribute, nullptr, nullptr, OnStringText);
}

namespace {
CStringTable* g_StringTable = nullptr;
} // namespace

CStringTable& CStringTable::Instance()
{
    // Not destroyed at exit: texts are used until the process ends.
    if (!g_StringTable) g_StringTable = new CStringTable();
    return *g_StringTable;
}

// May be called when no instance exists, since deleting null does nothing. References taken from
// Instance earlier are invalid afterwards.
void CStringTable::Shutdown()
{
    delete g_StringTable;
    g_StringTable = nullptr;
}

// Works on an empty table too. Texts handed out from the image must no longer be used after this.
void CStringTable::Unload()
{
    if (m_Borrowed) CPackFileSystem::Instance().Release(m_Borrowed);
    m_Borrowed = nullptr;
    // OwnsImage tells the two kinds of image apart by whether this vector is empty, so it has to
    // be emptied before another image is adopted.
    m_Owned.clear();
    m_Owned.shrink_to_fit();
    m_Image = nullptr;
    m_Size = 0;
    m_Count = 0;
}

// Only what can be checked without touching every entry, so a load costs the
// same for any number of texts: the header, the count against the size, the
// first text right behind the entries (texts are stored in id order, so a
// wrong count shows there), and a zero unit at the very end, so every text
// that starts inside the text area ends inside the image. Each entry's offset
// is checked again when it is looked up.
bool CStringTable::Adopt(const void* data, std::size_t size, std::uint32_t magic)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size < kStringsHeaderSize || ReadU32(p) != magic) return false;
    const std::size_t count = ReadU32(p + 4);
    // Divides rather than multiplies, so a huge count cannot overflow. For 40 bytes the limit is
    // (40 - 8) / 8 = 4 entries.
    if (count > (size - kStringsHeaderSize) / kStringsEntrySize) return false;
    if (count != 0) {
        const std::size_t textStart = kStringsHeaderSize + count * kStringsEntrySize;
        // The count check keeps textStart within size, so the subtraction cannot wrap. Four
        // entries in 40 bytes pass above but fail here, with no room left for a text.
        if (size % 2 != 0 || size - textStart < 2 || p[size - 2] != 0 || p[size - 1] != 0) return false;
        if (ReadU32(p + kStringsHeaderSize + 4) != textStart) return false;
    }
    // The members change only from here on, after the last check, so a refused image leaves the
    // table as Unload left it.
    if (reinterpret_cast<std::uintptr_t>(p) % alignof(char16_t) != 0) {
        // Texts are handed out as char16_t pointers; a pack that placed the
        // image at an odd address costs one copy.
        m_Owned.assign(p, p + size);
        m_Image = m_Owned.data();
    } else {
        m_Image = p;
    }
    m_Size = size;
    m_Count = count;
    return true;
}

// The second file is tried only when the first cannot be read. An image that is present but
// refused by Adopt leads straight to the XML.
void CStringTable::Load()
{
    Unload();
    auto& pack = CPackFileSystem::Instance();
    std::uint32_t size = 0;
    // Each file has its own magic, so the expected value changes together with the file name.
    std::uint32_t magic = kStringsBinaryMagic;
    const void* data = pack.Read(kStringsBinaryFile, &size);
    if (!data) {
        magic = kStringsUtf16Magic;
        data = pack.Read(kStringsUtf16File, &size);
    }
    if (data) {
        pack.ReportNewerSource(kChannel, "strings",
                               magic == kStringsBinaryMagic ? kStringsBinaryFile : kStringsUtf16File, kStringsXmlFile);
        if (Adopt(data, size, magic)) {
            // A copied image no longer needs the pack's data, which goes back at once. Otherwise
            // m_Image points into that data and it must be held until Unload.
            if (OwnsImage()) {
                pack.Release(data);
            } else {
                m_Borrowed = data;
            }
            return;
        }
        diag::ShowMessageBox("Error", "strings.bindump is corrupted or contains wrong encoding.");
        pack.Release(data);
    }
    LoadXml();
}

bool CStringTable::LoadXml()
{
    auto& pack = CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* data = pack.Read(kStringsXmlFile, &size);
    if (!data) return CLog::Instance().Fail(kChannel, CLog::Error, "Failed to load StringTable data");
    std::vector<StringTableText> texts;
    misc::CBlockChain storage;
    const CXmlSourceName source(kStringsXmlFile, pack.LooseFileTime(kStringsXmlFile) >= 0);
    // A parse error is not fatal: the texts collected up to that point still become the table.
    if (!ReadStringsXml(static_cast<const char*>(data), size, texts, storage)) {
        CLog::Instance().Write(kChannel, CLog::Error, "%s is malformed; %zu texts taken before the fault",
                               kStringsXmlFile, texts.size());
    }
    // Must come before FreeBlocks, because the views in texts point into storage until the image
    // holds its own copies.
    m_Owned = BuildStringImage(std::move(texts), kStringsUtf16Magic);
    misc::FreeBlocks(storage);
    pack.Release(data);
    // Even without texts the image has its 8-byte header, so empty means that the size limit was
    // exceeded.
    if (m_Owned.empty()) return CLog::Instance().Fail(kChannel, CLog::Error, "Failed to load StringTable data");
    m_Image = m_Owned.data();
    m_Size = m_Owned.size();
    // Taken from the image because texts has been moved from.
    m_Count = ReadU32(m_Image + 4);
    return true;
}

// The static buffer keeps the pointer valid after return, but all misses share it: a caller that
// needs two such messages must copy the first.
const char16_t* CStringTable::NotFound(std::int32_t id) const
{
    static char16_t buffer[kNotFoundCapacity];
    const std::u16string text = FormatW(u"! string %i is not found !", static_cast<int>(id));
    const std::size_t n = std::min(text.size(), kNotFoundCapacity - 1);
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return buffer;
}

// Binary search over the entries. With ids 10, 20, 30 a search for 25 probes 20, then 30, and ends
// with low 2 above high 1 and nothing found. Adopt does not check the order of the entries, so an
// unsorted image can hide ids.
const char16_t* CStringTable::GetString(std::int32_t id) const
{
    if (!m_Image || m_Count == 0) return NotFound(id);
    const unsigned char* entries = m_Image + kStringsHeaderSize;
    auto idAt = [entries](std::size_t i) {
        return static_cast<std::int32_t>(ReadU32(entries + i * kStringsEntrySize));
    };
    std::ptrdiff_t low = 0;
    // Signed, since high becomes -1 when the id is smaller than the first one.
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(m_Count) - 1;
    std::ptrdiff_t found = -1;
    while (high >= low) {
        const std::ptrdiff_t middle = (low + high) / 2;
        const std::int32_t middleId = idAt(static_cast<std::size_t>(middle));
        if (middleId == id) {
            found = middle;
            break;
        }
        if (middleId > id) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    if (found < 0) {
        if (low >= static_cast<std::ptrdiff_t>(m_Count) || idAt(static_cast<std::size_t>(low)) != id) {
            return NotFound(id);
        }
        found = low;
    }
    const std::size_t offset = ReadU32(entries + static_cast<std::size_t>(found) * kStringsEntrySize + 4);
    const std::size_t textStart = kStringsHeaderSize + m_Count * kStringsEntrySize;
    // With at least one entry m_Size is well above 2, so the subtraction cannot wrap. An even
    // offset keeps the pointer aligned for char16_t, and the zero unit at the image's end stops
    // any text that starts in range.
    if (offset < textStart || offset > m_Size - 2 || offset % 2 != 0) {
        CLog::Instance().Write(kChannel, CLog::Error, "string %i lies outside the string table", id);
        return NotFound(id);
    }
    return reinterpret_cast<const char16_t*>(m_Image + offset);
}

// Copies the text while collecting the digits after a "$". The number ends at the first other
// character or at the end of the text, so "$5$6" joins texts 5 and 6, and "$12$$" gives text 12
// followed by "$".
std::u16string CStringTable::Expand(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    bool inReference = false;
    // 64 bits wide so that one more digit on top of INT32_MAX still fits before the value is
    // capped.
    std::int64_t number = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (inReference) {
            if (c >= u'0' && c <= u'9') {
                // Saturates: a long run of digits names no id, and must not overflow.
                number = std::min<std::int64_t>(number * 10 + (c - u'0'), INT32_MAX);
                continue;
            }
            // Appending copies the text at once, so a later miss may reuse the NotFound buffer.
            // The character that ended the number is then handled below like any other, which
            // keeps the blank in "$7 gold".
            out += GetString(static_cast<std::int32_t>(number));
            inReference = false;
        }
        if (c == u'$') {
            if (i + 1 < text.size() && text[i + 1] == u'$') {
                out += u'$';
                ++i;
            } else {
                inReference = true;
                number = 0;
            }
            continue;
        }
        out += c;
    }
    // A reference at the very end has no following character to close it; a lone final "$" looks
    // up id 0 here.
    if (inReference) out += GetString(static_cast<std::int32_t>(number));
    return out;
}

std::u16string CStringTable::ExpandNarrow(std::string_view text) const { return Expand(AnsiToWide(text)); }

// A string_view must not be made from a null pointer, so null is caught first and gives an empty
// text.
std::u16string CStringTable::ExpandText(const char* text) const { return text ? ExpandNarrow(text) : std::u16string(); }

namespace {

// Closing flushes what is still buffered, so a full disk may show only in the result of fclose. A
// failed write can leave a partial file behind.
bool WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = OpenFileA(path.c_str(), "wb");
    if (!f) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

} // namespace

bool CStringTable::Dump(const char* folder) const
{
    if (!m_Image) return false;
    const std::string prefix = folder && *folder ? std::string(folder) + "/" : std::string();

    // The UTF-16 file is loaded with the "S16L" magic whatever the image had.
    std::vector<unsigned char> utf16(m_Image, m_Image + m_Size);
    PutU32(utf16.data(), kStringsUtf16Magic);

    // The same layout with every 16-bit unit widened to 32 bits.
    const std::size_t textStart = kStringsHeaderSize + m_Count * kStringsEntrySize;
    // Starts as header and entries only and grows by each text, so its size is always the offset
    // of the next one. After "Hi" at 24 the next text starts at 24 + 3 * 4 = 36.
    std::vector<unsigned char> utf32(textStart, 0);
    PutU32(utf32.data(), kStringsUtf32Magic);
    PutU32(utf32.data() + 4, static_cast<std::uint32_t>(m_Count));
    for (std::size_t i = 0; i < m_Count; ++i) {
        const unsigned char* entry = m_Image + kStringsHeaderSize + i * kStringsEntrySize;
        const std::int32_t id = static_cast<std::int32_t>(ReadU32(entry));
        if (utf32.size() > std::numeric_limits<std::uint32_t>::max()) return false;
        // data() is asked for anew each time because the resize calls below can move the buffer.
        PutU32(utf32.data() + kStringsHeaderSize + i * kStringsEntrySize, static_cast<std::uint32_t>(id));
        PutU32(utf32.data() + kStringsHeaderSize + i * kStringsEntrySize + 4, static_cast<std::uint32_t>(utf32.size()));
        const std::size_t offset = ReadU32(entry + 4);
        // The same test as in GetString. An entry that fails it keeps its id but gets an empty
        // text.
        if (offset >= textStart && offset <= m_Size - 2 && offset % 2 == 0) {
            for (std::size_t at = offset; m_Image[at] | m_Image[at + 1]; at += 2) {
                // Units are widened one by one, so a surrogate pair stays two 32-bit values
                // instead of becoming one code point.
                const std::uint32_t unit = m_Image[at] | (m_Image[at + 1] << 8);
                utf32.resize(utf32.size() + 4);
                PutU32(utf32.data() + utf32.size() - 4, unit);
            }
        }
        utf32.resize(utf32.size() + 4, 0);
    }
    // Both results are stored first, so the second file is attempted even when the first one
    // fails.
    const bool a = WriteAll(prefix + "strings.xml.bin_utf16le", utf16);
    const bool b = WriteAll(prefix + "strings.xml.bin_utf32le", utf32);
    return a && b;
}

} // namespace vx::core
