#pragma once
// Path manipulation on wide (UTF-16) paths. Either "/" or "\\" separates
// components on input (a "\\" in content paths means "/"); the functions that
// insert a separator insert "/". Buffer-based functions work in buffers of
// kMaxPath characters (terminator included): a result that would not fit gives
// false or null and leaves the buffer as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::core {

constexpr std::size_t kMaxPath = 260;               // characters, terminator included
constexpr std::size_t kCurrentFolderCapacity = 255; // buffer of GetCurrentFolder

inline bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// folder joined with file by one separator into destination (kMaxPath
// characters). An absolute file stands alone; a null or empty side leaves the
// other. Returns destination, or null when the result does not fit.
char16_t* CombinePath(char16_t* destination, const char16_t* folder, const char16_t* file);

// Appends a relative path in place (path is a kMaxPath buffer), inserting one
// separator; leading separators of more are skipped. An empty more leaves the
// path. False, with the path unchanged, when the result does not fit.
bool AppendPath(char16_t* path, const char16_t* more);

// folder with relative appended as by AppendPath; empty when it does not fit.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative);

// True unless the path starts with a separator. Null is not a relative path.
bool IsRelativePath(const char16_t* path);

// True when a file or a folder of that name exists.
bool PathExists(const char16_t* path);
bool FileExists(const std::u16string& path);

// The current folder into a buffer of kCurrentFolderCapacity characters; false
// (and an empty buffer) when it cannot be read or does not fit.
bool GetCurrentFolder(char16_t* buffer);
std::u16string GetCurrentFolder();
bool SetCurrentFolder(const char16_t* path);

// The "." that starts the extension of the last component, or the terminator
// when there is none.
const char16_t* FindExtension(const char16_t* path);
char16_t* FindExtension(char16_t* path);
// The last component (a trailing separator stays part of it).
const char16_t* FindFileName(const char16_t* path);
char16_t* FindFileName(char16_t* path);

// Cuts the path in place at its last separator. A path that ends with a
// separator, or has one character or fewer, is left unchanged (false); a bare
// name becomes empty (true).
bool RemoveLastPathComponent(char16_t* path);
bool RemoveLastPathComponent(std::u16string& path);

// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolderPath(const char16_t* path);

// A name read from data that is to become one path component (a profile id, a
// language code): not empty, not "." , no "..", no separator of either kind,
// no control character.
bool IsPlainName(std::u16string_view name);

// The system's form of a path: UTF-8 with every "\\" read as "/". A path
// stops at its first zero character.
std::string ToNativePath(std::u16string_view path);
std::string ToNativePath(std::string_view path);
std::u16string FromNativePath(std::string_view path);

} // namespace vx::core
