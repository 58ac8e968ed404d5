#pragma once
// A fuzz target's scratch folder in the temporary folder: made once per
// process and removed when the process exits. A run that crashes cannot
// remove its own, so each folder is named after its process, and a new run
// first removes the folders of its kind whose process is gone.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

class CScratchFolder {
public:
    // prefix names the kind, such as "vx_fuzz_strings_".
    explicit CScratchFolder(std::string_view prefix)
    {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pid = ProcessId();
        if (IsProcessId(pid))
            RemoveFoldersOfEndedRuns(temp, prefix);
        else
            pid = "r" + std::to_string(std::random_device()()); // no /proc: a name no sweep removes
        m_Path = temp / (std::string(prefix) + pid);
        std::filesystem::create_directories(m_Path, ec);
    }
    ~CScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    static std::string ProcessId()
    {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self", ec);
        return ec ? std::string() : self.filename().string();
    }

    static bool IsProcessId(std::string_view text)
    {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    }

    static void RemoveFoldersOfEndedRuns(const std::filesystem::path& temp, std::string_view prefix)
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            std::error_code alive;
            if (IsProcessId(pid) && !std::filesystem::exists("/proc/" + pid, alive) && !alive)
                std::filesystem::remove_all(entry.path(), ec);
        }
    }

    std::filesystem::path m_Path;
};

} // namespace fuzz
