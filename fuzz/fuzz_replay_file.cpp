// Fuzzes the reading loop of the input recording "replay" as the player opens
// it from disk: the input is written to a file and loaded. The records must be
// exactly those the in-memory decoder finds in the same bytes, the result the
// same, and memory must follow the data, never the count the header claims.
#include "core/diag/MessageBox.h"
#include "core/text/Utf.h"
#include "frame/InputReplay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The recording's file, removed at exit.
struct File {
    fs::path path;
    File()
    {
        std::error_code ec;
        path = fs::temp_directory_path(ec) / ("vx_fuzz_replay_" + std::to_string(std::random_device()()));
    }
    ~File()
    {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

bool Same(const vx::core::InputRecord& a, const vx::core::InputRecord& b)
{
    return a.time == b.time && a.typeAndModifiers == b.typeAndModifiers && a.value == b.value && a.data == b.data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static File file;
    static const std::u16string path = vx::core::Utf8ToUtf16(file.path.string());
    vx::diag::SuppressMessageBoxes(true);
    {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<vx::core::InputRecord> expected;
    const bool decoded = vx::core::DecodeInputRecords(data, size, expected);
    vx::core::CInputPlayer& player = vx::core::CInputPlayer::Instance();
    Check(player.Load(path.c_str()) == decoded);
    const auto& records = player.GetRecords();
    Check(records.size() == expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) Check(Same(records[i], expected[i]));
    return 0;
}
