// Fuzzes the string table's loaders: the input is offered as the binary image,
// then as the UTF-16 image, then as the XML source, and each table is looked
// up and expanded.
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The program folder, with its "properties" folder.
const std::filesystem::path& Folder()
{
    static const fuzz::CScratchFolder scratch("vx_fuzz_strings_");
    static const bool made = std::filesystem::create_directories(scratch.Path() / "properties");
    (void)made;
    return scratch.Path();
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
