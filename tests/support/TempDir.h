#pragma once
// A fresh temporary folder per test, removed with everything in it when the
// object goes away.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::string Utf8() const { return m_Path.string(); }
    std::u16string Wide() const;

    // The folder joined with a relative name, as UTF-8 or UTF-16 text.
    std::string Utf8(std::string_view relative) const;
    std::u16string Wide(std::string_view relative) const;

    // Writes a file (creating its folders) and returns its full path.
    std::filesystem::path WriteFile(std::string_view relative, std::string_view content) const;
    std::filesystem::path MakeFolder(std::string_view relative) const;

    // The names directly inside the folder (or one of its subfolders), sorted.
    std::vector<std::string> List(std::string_view relative = {}) const;

private:
    std::filesystem::path m_Path;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace vx::test
