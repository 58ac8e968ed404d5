/*
 * Gives checked access to a binary texture table held in memory, and manages where that memory
 * comes from. TextureTableImage is a view that owns nothing: Attach checks the header and the
 * counts, and its getters turn indexes and stored offsets into record pointers, with null or -1
 * for those that do not fit. CTextureDeclarationTable owns or borrows the bytes beneath the view,
 * which come from the pack, from a caller or from a table built out of XML. Its load paths begin
 * with Release, which tells the watchers before the bytes go, so pointers into the image are valid
 * only until then.
 */
#include "graphics/texture/TextureTable.h"

#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/JpegDecoder.h"
#include "graphics/imagelib/PngDecoder.h"
#include "graphics/imagelib/Pvr.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vx::graphics {

namespace {

using core::CLog;

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 4 == 0; }

// The extension must be given in lower case, as only the file's letters are folded: ".PNG" matches
// ".png". Both ends are compared as characters too, so ".pngx" fails on 'x' against the
// terminator, and a shorter text fails before either pointer runs past its end.
bool EndsWithNoCase(const char* dot, const char* extension)
{
    for (;; ++dot, ++extension) {
        char a = *dot;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != *extension) return false;
        if (a == '\0') return true;
    }
}

} // namespace

// ---- TextureTableImage ----

bool TextureTableImage::Attach(const void* data, std::size_t size)
{
    // The old view goes first and the members are set only after the last check, so a failed
    // Attach leaves an empty view.
    Detach();
    auto& log = CLog::Instance();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Four bytes are enough to read the magic; the full header size is tested later, so a file of
    // another revision is reported as such even when it is short.
    if (!bytes || size < 4) {
        log.Write(kTextureLogChannel, CLog::Error, "Textures bindump is truncated: %zu bytes", bytes ? size : 0);
        return false;
    }
    const std::uint32_t magic = detail::ReadField<std::uint32_t>(bytes, 0);
    if (magic != kTextureTableMagic) {
        log.Write(kTextureLogChannel, CLog::Error,
                  "Textures bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
                  kTextureTableVersion, magic >> 24);
        return false;
    }
    if (size < kTextureHeaderSize) {
        log.Write(kTextureLogChannel, CLog::Error, "Textures bindump is truncated: %zu bytes", size);
        return false;
    }
    // Offsets inside the table and m_Size are 32 bits wide, so a larger block could not be
    // addressed.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        log.Write(kTextureLogChannel, CLog::Error, "Textures bindump is too large: %zu bytes", size);
        return false;
    }
    if (!Aligned(bytes)) {
        log.Write(kTextureLogChannel, CLog::Error, "Textures bindump is not 4-byte aligned in memory");
        return false;
    }
    const std::uint32_t surfaces = detail::ReadField<std::uint32_t>(bytes, 4);
    const std::uint32_t groups = detail::ReadField<std::uint32_t>(bytes, 8);
    const std::uint32_t images = detail::ReadField<std::uint32_t>(bytes, 12);
    // Every image needs its index entry and at least a bare record.
    const std::uint64_t needed = kTextureHeaderSize + std::uint64_t(kSurfaceRecordSize) * surfaces +
                                 std::uint64_t(kGroupRecordSize) * groups +
                                 std::uint64_t(kIndexEntrySize + kImageRecordSize) * images;
    if (needed > size) {
        log.Write(kTextureLogChannel, CLog::Error,
                  "Textures bindump does not fit its %zu bytes: %u surfaces, %u groups, %u images", size, surfaces,
                  groups, images);
        return false;
    }
    m_Data = bytes;
    m_Size = static_cast<std::uint32_t>(size);
    m_Surfaces = surfaces;
    m_Groups = groups;
    m_Images = images;
    return true;
}

// These three give the start of an array, or null when its count is 0, since the index 0 is then
// already out of range.
const SurfaceDeclaration* TextureTableImage::GetSurfaces() const { return GetSurface(0); }
const TextureGroupDeclaration* TextureTableImage::GetGroups() const { return GetGroup(0); }
const TextureIndexEntry* TextureTableImage::GetImageIndex() const { return GetIndexEntry(0); }

const SurfaceDeclaration* TextureTableImage::GetSurface(std::size_t i) const
{
    if (i >= m_Surfaces) return nullptr;
    return static_cast<const SurfaceDeclaration*>(
        ByteOffset(m_Data, std::uint32_t(kTextureHeaderSize + kSurfaceRecordSize * i)));
}

const TextureGroupDeclaration* TextureTableImage::GetGroup(std::size_t i) const
{
    if (i >= m_Groups) return nullptr;
    return static_cast<const TextureGroupDeclaration*>(
        ByteOffset(m_Data, std::uint32_t(GroupsStart() + kGroupRecordSize * i)));
}

const TextureIndexEntry* TextureTableImage::GetIndexEntry(std::size_t i) const
{
    if (i >= m_Images) return nullptr;
    return static_cast<const TextureIndexEntry*>(ByteOffset(m_Data, std::uint32_t(IndexStart() + kIndexEntrySize * i)));
}

// Turns an entry pointer back into its position, which callers use to index arrays kept parallel
// to the image index. A null entry, one outside the index or an empty table gives -1.
std::ptrdiff_t TextureTableImage::IndexOf(const TextureIndexEntry* entry) const
{
    const TextureIndexEntry* first = GetImageIndex();
    if (!entry || !first || entry < first || entry >= first + m_Images) return -1;
    return entry - first;
}

const TextureIndexEntry* TextureTableImage::FindImageEntry(const char* name) const
{
    if (!name || m_Images == 0) return nullptr;
    const std::size_t length = std::strlen(name);
    // No id is longer than its field holds, so a longer name names nothing.
    if (length >= kTextureIdCapacity) return nullptr;
    TextureNameKey key;
    key.Assign(name, length);
    return FindImageEntry(key);
}

// Binary search, which relies on the index being sorted by the same comparison as below: unsigned
// bytes first, then length.
const TextureIndexEntry* TextureTableImage::FindImageEntry(const misc::CHashedString& key) const
{
    if (m_Images == 0) return nullptr;
    const TextureIndexEntry* index = GetImageIndex();
    const char* keyChars = key.CStr();
    const std::size_t keyLength = key.Length();
    // Signed, because a key that sorts before the first entry brings high to -1, which ends the
    // loop.
    std::int64_t low = 0;
    std::int64_t high = std::int64_t(m_Images) - 1;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        const misc::CHashedString* id = index[middle].Id();
        // Without a readable id there is no way to tell which half to continue in, so the search
        // gives up instead of guessing.
        if (!id) {
            CLog::Instance().Write(kTextureLogChannel, CLog::Error,
                                   "Textures bindump: the id of index entry %lld is damaged",
                                   static_cast<long long>(middle));
            return nullptr;
        }
        const std::size_t length = id->Length();
        // Unsigned bytes over the common length, then the shorter first.
        int order = std::memcmp(id->CStr(), keyChars, std::min(length, keyLength));
        // Equal over the common length does not mean equal. With the ids "a", "ab", "b" and the
        // key "a", the middle "ab" agrees in one byte but is longer, so order is 1, high becomes 0
        // and the next step finds "a".
        if (order == 0) order = length < keyLength ? -1 : (length > keyLength ? 1 : 0);
        if (order == 0) return index + middle;
        if (order > 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

const TextureDeclaration* TextureTableImage::GetImage(const TextureIndexEntry& entry) const
{
    return GetImageAt(entry.RecordOffset());
}

// Checks a record in full before handing it out, so callers can read its id, parts and frames
// without testing bounds. Refusals are logged with the offset and give null.
const TextureDeclaration* TextureTableImage::GetImageAt(std::uint32_t offset) const
{
    if (!m_Data) return nullptr;
    const char* problem = nullptr;
    const TextureDeclaration* record = nullptr;
    // The order matters: offset > m_Size is ruled out before the subtraction, which is unsigned
    // and would wrap.
    if (offset % 4 != 0 || offset < RecordsStart() || offset > m_Size || m_Size - offset < kImageRecordSize) {
        problem = "outside the records";
    } else {
        record = static_cast<const TextureDeclaration*>(ByteOffset(m_Data, offset));
        // PartCount can be read here because the bare record is known to fit. The remaining bytes
        // are divided rather than the count multiplied, so a huge part count cannot overflow; with
        // room for 3 rectangles, a count of 4 is refused.
        if ((m_Size - offset - kImageRecordSize) / kPartRectSize < record->PartCount()) {
            problem = "its parts do not fit";
        } else if (!record->Id()) {
            problem = "its id is damaged";
        } else if (record->FrameCount() > kMaxFrames || record->SequenceLength() > kMaxFrames) {
            problem = "more than 32 frames";
        }
    }
    if (problem) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error,
                               "Textures bindump: the image record at offset %u is refused: %s", offset, problem);
        return nullptr;
    }
    return record;
}

const TextureGroupDeclaration* TextureTableImage::GetGroupAt(std::uint32_t offset) const
{
    // Offset 0 means that there is no group, so it gives null without a log line, unlike an offset
    // that misses the group records.
    if (!m_Data || offset == 0) return nullptr;
    if (offset < GroupsStart() || offset >= IndexStart() || (offset - GroupsStart()) % kGroupRecordSize != 0) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error, "Textures bindump: offset %u is not a group record",
                               offset);
        return nullptr;
    }
    return static_cast<const TextureGroupDeclaration*>(ByteOffset(m_Data, offset));
}

std::int32_t TextureTableImage::GetSurfaceIndex(std::uint32_t offset) const
{
    // Only the exact start of a surface record is accepted: the header size plus two record sizes
    // gives 2, and one byte more gives -1. Offset 0 lies inside the header, so it also gives -1.
    // Nothing is logged here; that is left to the caller.
    if (!m_Data || offset < kTextureHeaderSize || offset >= GroupsStart()) return -1;
    if ((offset - kTextureHeaderSize) % kSurfaceRecordSize != 0) return -1;
    return static_cast<std::int32_t>((offset - kTextureHeaderSize) / kSurfaceRecordSize);
}

const SurfaceDeclaration* TextureTableImage::GetSurfaceAt(std::uint32_t offset) const
{
    if (!m_Data || offset == 0) return nullptr;
    const std::int32_t index = GetSurfaceIndex(offset);
    if (index < 0) {
        CLog::Instance().Write(kTextureLogChannel, CLog::Error, "Textures bindump: offset %u is not a surface record",
                               offset);
        return nullptr;
    }
    return GetSurface(static_cast<std::size_t>(index));
}

// ---- File sizes for the builder ----

bool ReadSurfaceFileInfo(const char* path, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format)
{
    if (!path || !*path) return false;
    auto& pack = core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* data = pack.Read(path, &size);
    if (!data) return false;
    bool ok = false;
    std::uint32_t w = 0, h = 0;
    // PNG and JPEG files keep this format; only a PVR header replaces it.
    std::uint8_t f = 1;
    if (std::strstr(path, ".pvr")) {
        misc::imagelib::PvrInfo info;
        // ".pvrlzo" contains ".pvr", so the packed form is told apart inside this branch and must
        // be unpacked before its header can be read.
        if (std::strstr(path, ".pvrlzo")) {
            const std::uint8_t* unpacked = nullptr;
            std::uint32_t unpackedSize = 0;
            // Declared outside the call so that memory the unpacker places here lives until the
            // header has been read from it.
            std::unique_ptr<std::uint8_t[]> heap;
            ok = misc::imagelib::UnpackPvrLzo(data, size, unpacked, unpackedSize, heap) &&
                 misc::imagelib::ReadPvrHeader(unpacked, unpackedSize, info);
        } else {
            ok = misc::imagelib::ReadPvrHeader(data, size, info);
        }
        if (ok) {
            w = info.width;
            h = info.height;
            f = info.format;
        }
    } else if (const char* dot = std::strrchr(path, '.')) {
        if (EndsWithNoCase(dot, ".png")) {
            misc::imagelib::CPNGDecoder decoder;
            ok = decoder.ReadSizeFromMemory(data, size, w, h);
        } else if (EndsWithNoCase(dot, ".jpg")) {
            misc::imagelib::CJPEGDecoder decoder;
            ok = decoder.ReadSizeFromMemory(data, size, w, h);
        }
    }
    // The single exit for the file data: success and failure both pass here, so the block is given
    // back once.
    pack.Release(data);
    if (!ok) return false;
    width = w;
    height = h;
    format = f;
    return true;
}

bool WriteTextureTableImage(const std::string& path, const void* data, std::size_t size)
{
    // Only the presence of a whole header is tested; the contents are written as they are.
    if (!data || size < kTextureHeaderSize) return false;
    return platform::WriteFileAtomically(path, data, size);
}

// ---- CTextureDeclarationTable ----

namespace {
CTextureDeclarationTable* g_TextureTable = nullptr;
} // namespace

CTextureDeclarationTable& CTextureDeclarationTable::Instance()
{
    // Not destroyed at exit: texture handles point into the image until the end.
    if (!g_TextureTable) g_TextureTable = new CTextureDeclarationTable();
    return *g_TextureTable;
}

void CTextureDeclarationTable::Shutdown()
{
    delete g_TextureTable;
    g_TextureTable = nullptr;
}

CTextureDeclarationTable::~CTextureDeclarationTable() { Release(); }

// Can be called with nothing loaded and leaves the table ready for the next load. It is also the
// callback for a change of the pack's set-up.
void CTextureDeclarationTable::Release()
{
    // Comes first, while the image is still readable, so watchers can let go of their pointers
    // into it before the memory is freed.
    m_Watchers.NotifyAndForget();
    m_View.Detach();
    m_Block.reset();
    m_Owned = 0;
    if (m_PackBlock) {
        // The pack is there: a set-up change would have released the block first.
        auto& pack = core::CPackFileSystem::Instance();
        // The watch is removed together with the block it was set for; otherwise a later set-up
        // change would call a table that holds nothing from the pack.
        pack.UnwatchSetup(this);
        pack.Release(m_PackBlock);
        m_PackBlock = nullptr;
    }
}

bool CTextureDeclarationTable::LoadDefault() { return Load(kTextureBinaryFile); }

// The common end of the paths that receive a finished image. With fromPack set, the data belongs
// to the pack and is given back here on failure or after copying, or else by Release. Without it,
// aligned data is used in place, so the caller must keep it alive as long as the table uses it.
bool CTextureDeclarationTable::Adopt(const void* data, std::size_t size, bool fromPack)
{
    Release();
    if (data && !Aligned(data)) {
        // Records are read through 4-aligned overlays: an archive that packed
        // the file at an odd offset gets a copy.
        m_Block.reset(new unsigned char[size]);
        std::memcpy(m_Block.get(), data, size);
        // The copy is complete, so the pack's block is no longer needed, whether or not the copy
        // passes Attach.
        if (fromPack) core::CPackFileSystem::Instance().Release(data);
        if (!m_View.Attach(m_Block.get(), size)) {
            m_Block.reset();
            return false;
        }
        // Marks the bytes as the table's own, which is also what SaveBinary asks for.
        m_Owned = 1;
        return true;
    }
    if (!m_View.Attach(data, size)) {
        if (fromPack && data) core::CPackFileSystem::Instance().Release(data);
        return false;
    }
    if (fromPack) {
        m_PackBlock = data;
        // The view points straight into pack memory, so a change of the pack's set-up has to
        // release the table before that memory goes.
        core::CPackFileSystem::Instance().WatchSetup(
            this, [](void* table) { static_cast<CTextureDeclarationTable*>(table)->Release(); });
    }
    return true;
}

bool CTextureDeclarationTable::Load(const char* path)
{
    Release();
    if (!path) return false;
    std::uint32_t size = 0;
    const void* data = core::CPackFileSystem::Instance().Read(path, &size);
    // The XML is used only when the binary cannot be read. One that is read but fails its checks
    // makes Load return false without trying the XML.
    if (!data) return BuildFromXml(kTextureXmlFile);
    core::CPackFileSystem::Instance().ReportNewerSource(kTextureLogChannel, "textures", path, kTextureXmlFile);
    return Adopt(data, size, true);
}

bool CTextureDeclarationTable::LoadFromMemory(const void* data, std::size_t size) { return Adopt(data, size, false); }

bool CTextureDeclarationTable::BuildFromXml(const char* path)
{
    Release();
    auto& log = CLog::Instance();
    if (!path) return false;
    auto& pack = core::CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* xml = pack.Read(path, &size);
    if (!xml) {
        log.Write(kTextureLogChannel, CLog::Error, "Cannot read textures description \"%s\"", path);
        return false;
    }
    std::vector<unsigned char> image;
    const bool built = BuildTextureTableImage(static_cast<const char*>(xml), size, image, ReadSurfaceFileInfo, path);
    // Given back before the result is looked at, so a failed build does not keep the XML block.
    pack.Release(xml);
    if (!built) return false;
    // The builder's vector ends with this function, so the image is copied into a block that lives
    // as long as the view.
    m_Block.reset(new unsigned char[image.size()]);
    std::memcpy(m_Block.get(), image.data(), image.size());
    if (!m_View.Attach(m_Block.get(), image.size())) {
        m_Block.reset();
        return false;
    }
    m_Owned = 1;
    return true;
}

bool CTextureDeclarationTable::SaveBinary() const { return SaveBinary(kTextureBinaryFile); }

bool CTextureDeclarationTable::SaveBinary(const char* path) const
{
    // Only an image in the table's own block is written: one built from XML or copied for
    // alignment. A table used in place from the pack or from a caller returns false.
    if (!m_Owned || m_View.IsEmpty() || !path) return false;
    return WriteTextureTableImage(path, m_View.Data(), m_View.Size());
}

} // namespace vx::graphics
