// Fuzzes the string table's loaders: the input is offered as the binary image,
// then as the UTF-16 image, then as the XML source, and each table is looked
// up and expanded.
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

// The program folder: made once per process and removed when it exits. A run
// that crashes cannot remove its own, so the folders are named after their
// process and each new run first removes those whose process is gone.
constexpr std::string_view kScratchPrefix = "vx_fuzz_strings_";

std::string ProcessId()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self", ec);
    return ec ? std::string() : self.filename().string();
}

bool IsProcessId(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

void RemoveFoldersOfEndedRuns(const std::filesystem::path& temp)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, kScratchPrefix.size(), kScratchPrefix) != 0) continue;
        const std::string pid = name.substr(kScratchPrefix.size());
        std::error_code alive;
        if (IsProcessId(pid) && !std::filesystem::exists("/proc/" + pid, alive) && !alive)
            std::filesystem::remove_all(entry.path(), ec);
    }
}

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pid = ProcessId();
        if (IsProcessId(pid))
            RemoveFoldersOfEndedRuns(temp);
        else
            pid = "r" + std::to_string(std::random_device()()); // no /proc: a name no sweep removes
        path = temp / (std::string(kScratchPrefix) + pid);
        std::filesystem::create_directories(path / "properties", ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& Folder()
{
    static const ScratchFolder scratch;
    return scratch.path;
}

void Exercise(const std::uint8_t* data, std::size_t size)
{
    auto& table = vx::core::CStringTable::Instance();
    table.Load();
    std::uint64_t sum = 0;
    for (std::int32_t id : {-1, 0, 1, 2, 7, 42, 65535}) {
        const char16_t* text = table.GetString(id);
        for (std::size_t i = 0; text[i] && i < (1u << 20); ++i) sum += text[i];
    }
    // Ids straight from the entries, so the offsets of the input are used.
    const unsigned char* image = table.Image();
    for (std::size_t i = 0; image && i < table.Count() && i < 64; ++i) {
        std::int32_t id;
        std::memcpy(&id, image + 8 + 8 * i, 4);
        const char16_t* text = table.GetString(id);
        for (std::size_t k = 0; text[k]; ++k) sum += text[k];
    }
    std::u16string source(u"$1 $$ $7$8 $");
    for (std::size_t i = 0; i < size && i < 32; ++i) source += static_cast<char16_t>(data[i]);
    sum += table.Expand(source).size();
    (void)sum;
}

void Put(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(Folder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::diag::SuppressMessageBoxes(true);
    const auto& folder = Folder();
    std::error_code ec;
    vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
    for (const char* name :
         {"properties/strings.bindump", "properties/strings.xml.bin_utf16le", "properties/strings.xml"}) {
        std::filesystem::remove(folder / "properties/strings.bindump", ec);
        std::filesystem::remove(folder / "properties/strings.xml.bin_utf16le", ec);
        std::filesystem::remove(folder / "properties/strings.xml", ec);
        Put(name, data, size);
        Exercise(data, size);
    }
    return 0;
}
