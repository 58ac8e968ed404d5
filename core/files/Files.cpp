/*
 * Wraps the platform's file calls for UTF-16 and UTF-8 paths and adds wildcard listing. Paths are
 * checked for null and converted with ToNativePath before they reach the platform. FindFiles
 * splits its pattern into folder and name, lists the folder and filters it with MatchesWildcard.
 */
#include "core/files/Files.h"

#include "core/files/Path.h"
#include "core/text/Utf.h"
#include "platform/FileSystem.h"

namespace vx::core {

std::FILE* OpenFileW(const char16_t* path, const char16_t* mode)
{
    if (!path || !mode) return nullptr;
    return platform::OpenFile(ToNativePath(path), Utf16ToUtf8(mode).c_str());
}

std::FILE* OpenFileA(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    return platform::OpenFile(ToNativePath(std::string_view(path)), mode);
}

int FileAccessW(const char16_t* path, int mode)
{
    if (!path) return -1;
    return platform::AccessTest(ToNativePath(path), mode);
}

int FileAccessA(const char* path, int mode)
{
    if (!path) return -1;
    return platform::AccessTest(ToNativePath(std::string_view(path)), mode);
}

bool GetFileSizeW(const char16_t* path, std::uint64_t& size)
{
    return path && *path && platform::RegularFileSize(ToNativePath(path), size);
}

bool RemoveFile(const char16_t* path)
{
    if (!path || !*path) return false;
    const std::string native = ToNativePath(path);
    // The folder test comes first, so a folder is refused whatever the platform's removal would do
    // with it.
    return !platform::IsFolder(native) && platform::RemoveFile(native);
}

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name)
{
    // Without this case the pattern would demand a dot and miss a name such as "readme".
    if (pattern == u"*.*") return true; // every name, with or without a dot
    std::size_t p = 0, n = 0;
    std::size_t starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first stands for nothing; its place and the current name position are kept
            // for a retry.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes after
            // it. With "a*bc" and "abbc", the "c" fails on the second "b", the star takes the
            // first "b", and "bc" then fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Leftover stars may match nothing, but any other leftover pattern character means failure.
    return p == pattern.size();
}

void FindFiles(std::vector<std::u16string>& list, const char16_t* pattern)
{
    if (!pattern || !*pattern) return;
    std::u16string folder = pattern;
    // Done before the split, so results carry "/" too.
    for (char16_t& c : folder) {
        if (c == u'\\') c = u'/';
    }
    // The folder is everything before the last component, its separator kept
    // ("clips/*.xml" gives "clips/", "/*.txt" gives "/", "*.xml" nothing).
    const std::size_t nameAt = static_cast<std::size_t>(FindFileName(folder.c_str()) - folder.c_str());
    const std::u16string spec = folder.substr(nameAt);
    if (spec.empty() || IsPathSeparator(spec.back())) return; // no name to match
    folder.resize(nameAt);

    std::vector<platform::FolderEntry> entries;
    // A bare "*.xml" lists the current folder, while folder stays empty so that no "./" goes into
    // the results.
    if (!platform::ListFolder(folder.empty() ? std::string(".") : ToNativePath(folder), entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        const std::u16string name = FromNativePath(entry.name);
        if (!MatchesWildcard(spec, name)) continue;
        std::u16string path = JoinPath(folder, name);
        if (path.empty()) continue; // longer than a path may be
        list.push_back(std::move(path));
    }
}

void EnumerateFiles(std::vector<std::u16string>& list, const char16_t* pattern) { FindFiles(list, pattern); }

void EnumerateFolderFiles(const char* folder, FolderFileCallback callback, std::uintptr_t userData)
{
    if (!folder || !*folder || !callback) return;
    std::string prefix = ToNativePath(std::string_view(folder));
    if (prefix.back() != '/') prefix += '/';
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(prefix, entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        const std::string path = prefix + entry.name;
        // The path lives only for this call; a callback that needs it later must copy it.
        callback(userData, path.c_str());
    }
}

} // namespace vx::core
