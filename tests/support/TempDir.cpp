/*
 * Gives a test a folder of its own below the system's temporary directory and takes it away again.
 * The constructor claims a new folder and keeps its path in m_Path, which the path, write and list
 * methods join their relative names to; the destructor deletes whatever is below it. ReadFileBytes
 * stands apart and reads a file from anywhere.
 */
#include "tests/support/TempDir.h"

#include "core/text/Utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace vx::test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter separates folders made in one process, the random number and clock digits
        // those of processes running side by side. It goes up on each attempt, so a retry never
        // repeats a name.
        const fs::path candidate =
            (ec ? fs::path("/tmp") : base) / ("vxtest-" + std::to_string(random()) + "-" +
                                              std::to_string(stamp % 1000000) + "-" + std::to_string(counter++));
        std::error_code createError;
        // create_directory returns false for a folder that already exists, so only one made here
        // is adopted and later deleted. After 100 failures m_Path stays empty.
        if (fs::create_directory(candidate, createError)) {
            m_Path = candidate;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // Without a folder of its own there is nothing to remove.
    if (m_Path.empty()) return;
    std::error_code ec;
    // Restore access first: tests may take write or read rights away.
    for (auto it = fs::recursive_directory_iterator(m_Path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A folder gets its rights back before the increment descends into it, which would
        // otherwise fail.
        std::error_code permError;
        if (it->is_directory(permError))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, permError);
    }
    fs::remove_all(m_Path, ec);
}

std::u16string TempDir::Wide() const { return core::Utf8ToUtf16(Utf8()); }

std::string TempDir::Utf8(std::string_view relative) const { return (m_Path / fs::path(relative)).string(); }

std::u16string TempDir::Wide(std::string_view relative) const { return core::Utf8ToUtf16(Utf8(relative)); }

fs::path TempDir::WriteFile(std::string_view relative, std::string_view content) const
{
    const fs::path path = m_Path / fs::path(relative);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

fs::path TempDir::MakeFolder(std::string_view relative) const
{
    const fs::path path = m_Path / fs::path(relative);
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

std::vector<std::string> TempDir::List(std::string_view relative) const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(m_Path / fs::path(relative), ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace vx::test
