/*
 * Turns a list of files, or a folder tree, into one pack image. A header comes first, then a table
 * with one fixed-size entry per file, then the aligned file data. WritePackFromFolder runs the
 * whole path: CollectPackFiles walks the tree into memory, BuildPack checks, sorts and lays out
 * the files, and the image is written only when both succeed. The work stops at the first failure,
 * with its reason in error when the caller passed one.
 */
#include "core/pack/PackWriter.h"

#include "core/files/Path.h"
#include "core/pack/PackFileSystem.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vx::core {

namespace {

constexpr std::size_t kDataAlignment = 16;
// Deeper trees are taken for a link loop.
constexpr int kMaxFolderDepth = 64;

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// Low byte first by shifting, so the stored number doesn't depend on the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void PutU32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

bool NameLess(const PackFile& a, const PackFile& b)
{
    // memcmp compares unsigned bytes, so bytes above 127 sort after ASCII. When one name begins
    // the other, the shorter comes first: "ab" before "abc".
    const std::size_t common = std::min(a.name.size(), b.name.size());
    const int r = common ? std::memcmp(a.name.data(), b.name.data(), common) : 0;
    return r != 0 ? r < 0 : a.name.size() < b.name.size();
}

bool Collect(const std::string& root, const std::string& relative, int depth, std::vector<PackFile>& files,
             std::string* error)
{
    if (depth > kMaxFolderDepth) {
        SetError(error, "folder tree too deep at " + relative);
        return false;
    }
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries)) {
        SetError(error, "cannot list " + folder);
        return false;
    }
    for (const platform::FolderEntry& entry : entries) {
        const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (entry.isFolder) {
            if (!Collect(root, name, depth + 1, files, error)) return false;
            continue;
        }
        // Without this, packing a folder that already holds its own pack would swallow the old
        // pack into the new one. Deeper files of that name are packed like the rest.
        if (relative.empty() && entry.name == kPackFileName) continue;
        PackFile file;
        file.name = name;
        if (!platform::ReadWholeFile(root + "/" + name, file.data)) {
            SetError(error, "cannot read " + name);
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

} // namespace

bool BuildPack(std::vector<PackFile> files, std::vector<unsigned char>& image, std::string* error)
{
    // Cleared before the checks, so a failed build leaves an empty image and not the caller's old
    // one.
    image.clear();
    // Must come before the sort: it changes the byte order and can make names equal, as with "a\b"
    // and "a/b".
    for (PackFile& file : files) std::replace(file.name.begin(), file.name.end(), '\\', '/');
    std::sort(files.begin(), files.end(), NameLess);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        // The key below is built from c_str(), which would end at an inner zero byte.
        if (name.empty() || name.find('\0') != std::string::npos) {
            SetError(error, "empty or malformed name");
            return false;
        }
        if (name.size() >= kPackNameCapacity) {
            SetError(error, "name longer than 111 characters: " + name);
            return false;
        }
        // Sorting has put equal names side by side, so comparing neighbours finds every duplicate.
        if (i > 0 && files[i - 1].name == name) {
            SetError(error, "duplicate name: " + name);
            return false;
        }
    }

    const std::uint64_t tableEnd = kPackHeaderSize + static_cast<std::uint64_t>(files.size()) * kPackEntrySize;
    std::uint64_t total = tableEnd;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(files.size());
    for (const PackFile& file : files) {
        // Rounds up to the next multiple of 16: 33 becomes 48, while 48 stays 48.
        total = (total + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
        offsets.push_back(total);
        total += file.data.size();
    }
    // The sums are 64-bit so that this test sees the true size. Passing it also means that each
    // size and offset below fits its 32-bit field.
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "the pack would exceed 4 GiB");
        return false;
    }

    // The zero fill also supplies the padding between files.
    image.assign(static_cast<std::size_t>(total), 0);
    unsigned char* p = image.data();
    PutU32(p, kPackMagic);
    PutU32(p + 4, static_cast<std::uint32_t>(files.size()));
    PutU32(p + 8, static_cast<std::uint32_t>(total));
    for (std::size_t i = 0; i < files.size(); ++i) {
        unsigned char* entry = p + kPackHeaderSize + i * kPackEntrySize;
        PackNameKey key(files[i].name.c_str());
        // The hash has to be in the key before its bytes are copied into the table.
        key.ComputeHash();
        static_assert(sizeof(PackNameKey) == 120);
        std::memcpy(entry, &key, sizeof key);
        PutU32(entry + 120, static_cast<std::uint32_t>(files[i].data.size()));
        PutU32(entry + 124, static_cast<std::uint32_t>(offsets[i]));
        if (!files[i].data.empty()) {
            std::memcpy(p + offsets[i], files[i].data.data(), files[i].data.size());
        }
    }
    return true;
}

bool CollectPackFiles(const std::string& folder, std::vector<PackFile>& files, std::string* error)
{
    std::string root = folder.empty() ? std::string(1, '.') : ToNativePath(std::string_view(folder));
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return Collect(root, std::string(), 0, files, error);
}

bool WritePackFromFolder(const std::string& folder, const std::string& outPath, std::string* error, std::size_t* count)
{
    std::vector<PackFile> files;
    if (!CollectPackFiles(folder, files, error)) return false;
    // Taken now because files is moved from below.
    const std::size_t n = files.size();
    std::vector<unsigned char> image;
    if (!BuildPack(std::move(files), image, error)) return false;
    if (!platform::WriteFileAtomically(outPath, image.data(), image.size())) {
        SetError(error, "cannot write " + outPath);
        return false;
    }
    if (count) *count = n;
    return true;
}

} // namespace vx::core
