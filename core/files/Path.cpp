/*
 * Joins, cuts and searches UTF-16 paths, and turns them into the platform's UTF-8 form before
 * asking the file system anything. AppendPath holds the rules for separators and length;
 * CombinePath and JoinPath copy the folder into a local buffer and let it do the joining. The
 * existence checks and the folder calls refuse a null or empty path first, then go through
 * ToNativePath. Failure shows as false, null or an empty string, so callers must look at the
 * result before using the path.
 */
#include "core/files/Path.h"

#include "core/text/Utf.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace vx::core {

namespace {

// Length of a terminated path, or kMaxPath when no terminator lies within the
// buffer (such a path is too long for every buffer-based function).
std::size_t BoundedLength(const char16_t* path)
{
    // The bound is tested before the character, so a buffer without a terminator is not read past
    // kMaxPath characters.
    std::size_t n = 0;
    while (n < kMaxPath && path[n]) ++n;
    return n;
}

std::u16string_view UpToZero(std::u16string_view path)
{
    const std::size_t zero = path.find(u'\0');
    return zero == std::u16string_view::npos ? path : path.substr(0, zero);
}

// One pass remembers the latest dot and forgets it at each separator, so a dot in a folder name
// does not count. "a.tar.gz" gives ".gz"; "a.b/c" gives the terminator after "c". For a path that
// is not null the result can be dereferenced without a check.
template <typename Char>
Char* FindExtensionIn(Char* path)
{
    if (!path) return nullptr;
    Char* dot = nullptr;
    Char* p = path;
    for (; *p; ++p) {
        if (IsPathSeparator(*p))
            dot = nullptr;
        else if (*p == u'.')
            dot = p;
    }
    return dot ? dot : p;
}

template <typename Char>
Char* FindFileNameIn(Char* path)
{
    if (!path) return nullptr;
    Char* name = path;
    for (Char* p = path; *p; ++p) {
        // The name moves on just where a separator is followed by an ordinary character. "a//b"
        // therefore gives "b", and "a/b/" gives "b/", since its last separator has nothing after
        // it.
        if (IsPathSeparator(*p) && p[1] && !IsPathSeparator(p[1])) name = p + 1;
    }
    return name;
}

} // namespace

std::string ToNativePath(std::u16string_view path)
{
    std::string out = Utf16ToUtf8(UpToZero(path));
    // Replacing after the conversion is sound: in UTF-8 every byte of a multi-byte character is
    // 0x80 or above, so none can equal a backslash.
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ToNativePath(std::string_view path)
{
    const std::size_t zero = path.find('\0');
    std::string out(zero == std::string_view::npos ? path : path.substr(0, zero));
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::u16string FromNativePath(std::string_view path) { return Utf8ToUtf16(path); }

char16_t* CombinePath(char16_t* destination, const char16_t* folder, const char16_t* file)
{
    if (!destination) return nullptr;
    const bool hasFolder = folder && *folder;
    const bool hasFile = file && *file;
    // The result is built apart from destination, which is written at the very end. Destination
    // may thus be the same buffer as folder or file, and a failure leaves it as it was.
    std::u16string result;
    if (hasFile && (!hasFolder || !IsRelativePath(file))) {
        result = file;
    } else if (hasFolder) {
        if (BoundedLength(folder) >= kMaxPath) return nullptr;
        char16_t buffer[kMaxPath];
        // The length check above proved that a terminator lies inside the limit, so the extra
        // character copied here is that terminator.
        std::copy(folder, folder + BoundedLength(folder) + 1, buffer);
        if (hasFile && !AppendPath(buffer, file)) return nullptr;
        result = buffer;
    }
    if (result.size() >= kMaxPath) return nullptr;
    std::copy(result.begin(), result.end(), destination);
    destination[result.size()] = u'\0';
    return destination;
}

bool AppendPath(char16_t* path, const char16_t* more)
{
    if (!path) return false;
    const std::size_t length = BoundedLength(path);
    if (length >= kMaxPath) return false;
    if (!more) return true;
    while (IsPathSeparator(*more)) ++more;
    const std::size_t moreLength = Utf16Length(more);
    if (moreLength == 0) return true;
    // An empty path gets no separator, so appending "/a" to it gives the relative "a" and not
    // "/a".
    const bool needSeparator = length > 0 && !IsPathSeparator(path[length - 1]);
    const std::size_t total = length + (needSeparator ? 1 : 0) + moreLength;
    // Checked before the first write, which keeps the path unchanged on failure. The total leaves
    // out the terminator: 200 characters, a separator and 58 more make 259 and fit, while 59 more
    // make 260 and are refused.
    if (total >= kMaxPath) return false;
    char16_t* out = path + length;
    if (needSeparator) *out++ = u'/';
    std::copy(more, more + moreLength, out);
    path[total] = u'\0';
    return true;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative)
{
    folder = UpToZero(folder);
    relative = UpToZero(relative);
    if (folder.size() >= kMaxPath || relative.size() >= kMaxPath) return {};
    char16_t buffer[kMaxPath];
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = u'\0';
    // AppendPath needs a terminated string, which a view does not promise, hence the copy.
    const std::u16string more(relative);
    if (!AppendPath(buffer, more.c_str())) return {};
    return buffer;
}

bool IsRelativePath(const char16_t* path) { return path && !IsPathSeparator(path[0]); }

bool PathExists(const char16_t* path) { return path && *path && platform::Exists(ToNativePath(path)); }

bool FileExists(const std::u16string& path) { return PathExists(path.c_str()); }

bool GetCurrentFolder(char16_t* buffer)
{
    if (!buffer) return false;
    buffer[0] = u'\0';
    const std::u16string folder = GetCurrentFolder();
    // A folder of 254 characters just fits with its terminator; 255 is refused. The buffer was
    // emptied beforehand, so a caller that ignores the result finds an empty string.
    if (folder.empty() || folder.size() >= kCurrentFolderCapacity) return false;
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = u'\0';
    return true;
}

std::u16string GetCurrentFolder() { return FromNativePath(platform::CurrentFolder()); }

bool SetCurrentFolder(const char16_t* path) { return path && *path && platform::SetCurrentFolder(ToNativePath(path)); }

const char16_t* FindExtension(const char16_t* path) { return FindExtensionIn(path); }
char16_t* FindExtension(char16_t* path) { return FindExtensionIn(path); }
const char16_t* FindFileName(const char16_t* path) { return FindFileNameIn(path); }
char16_t* FindFileName(char16_t* path) { return FindFileNameIn(path); }

bool RemoveLastPathComponent(char16_t* path)
{
    if (!path) return false;
    const std::size_t length = Utf16Length(path);
    if (length <= 1) return false;
    std::size_t passed = 0;
    // Scans backwards, with passed counting the characters after the separator. "a/b/c" becomes
    // "a/b", and "/ab" becomes empty because the cut falls on index 0.
    for (std::size_t i = length; i-- > 0;) {
        if (IsPathSeparator(path[i])) {
            if (passed == 0) return false; // the path ends with a separator
            path[i] = u'\0';
            return true;
        }
        ++passed;
    }
    path[0] = u'\0'; // a bare name
    return true;
}

bool RemoveLastPathComponent(std::u16string& path)
{
    // The cut is made on a copy, so a refusal leaves path alone. Cutting can just shorten the
    // text, so resizing the original gives the same result.
    std::u16string copy = path;
    if (!RemoveLastPathComponent(copy.data())) return false;
    path.resize(Utf16Length(copy.c_str()));
    return true;
}

bool CreateFolderPath(const char16_t* path) { return path && *path && platform::CreateFolders(ToNativePath(path)); }

bool IsPlainName(std::u16string_view name)
{
    if (name.empty() || name == u".") return false;
    // The search covers the whole name, so "a..b" is refused as well as "..", while ".a" passes.
    if (name.find(u"..") != std::u16string_view::npos) return false;
    for (const char16_t c : name) {
        if (c < 0x20 || c == 0x7F || IsPathSeparator(c)) return false;
    }
    return true;
}

} // namespace vx::core
