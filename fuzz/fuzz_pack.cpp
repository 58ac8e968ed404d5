// Fuzzes the pack's archive checks and lookups: the input becomes "game.pack"
// of a program folder, the pack is set up on it, and every entry it accepts is
// read back in full, with the lookups the loaders use.
#include "core/pack/PackFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The program folder, removed when the process ends.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::error_code ec;
        path = std::filesystem::temp_directory_path(ec) / ("vx_fuzz_pack_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path / "!langs/de", ec);
        std::ofstream(path / "loose.txt") << "loose";
        std::ofstream(path / "!langs/de/loose.txt") << "lose";
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string& Folder()
{
    static const ScratchFolder scratch;
    static const std::string folder = scratch.path.string();
    return folder;
}

void Collect(std::uintptr_t user, const char* name)
{
    reinterpret_cast<std::vector<std::string>*>(user)->push_back(name);
}

std::uint64_t Touch(const void* data, std::uint32_t size)
{
    std::uint64_t sum = 0;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::uint32_t i = 0; i < size; ++i) sum += p[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = Folder();
    {
        // A new file each time: the previous one may still be mapped.
        std::error_code ec;
        std::filesystem::remove(folder + "/game.pack", ec);
        std::ofstream out(folder + "/game.pack", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto& pack = vx::core::CPackFileSystem::Init(folder.c_str(), "de");

    std::vector<std::string> names;
    pack.Enumerate("", Collect, reinterpret_cast<std::uintptr_t>(&names));
    names.push_back("loose.txt");
    names.push_back("missing.txt");
    names.push_back(std::string(120, 'n'));
    std::uint64_t sum = 0;
    for (const std::string& name : names) {
        std::uint32_t length = 0;
        const void* file = pack.Read(name.c_str(), &length);
        if (file) sum += Touch(file, length);
        pack.Release(file);
        sum += pack.Exists(name.c_str()) + pack.IsLocalized(name.c_str());
        sum += static_cast<std::uint64_t>(pack.Locate(name.c_str()) + 1);
        // Every prefix of a name finds a run that holds the name.
        for (std::size_t cut : {std::size_t(1), name.size() / 2}) {
            std::vector<std::string> run;
            pack.Enumerate(name.substr(0, cut).c_str(), Collect, reinterpret_cast<std::uintptr_t>(&run));
            sum += run.size();
        }
    }
    if (pack.IsPackOpen() && pack.EntryCount() != names.size() - 3) std::abort();
    (void)sum;
    return 0;
}
