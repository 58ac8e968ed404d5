// Fuzzes the texture manager's use of a texture table: surfaces and handles
// are built from any table (a binary image when the input starts with the
// table's magic, else a "resources.xml" text sized by a fake reader), and every
// handle is asked for its sizes, parts, frames and pixels. There is no device,
// so nothing loads; every draw must simply get nothing.
#include "exact_block.h"
#include "graphics/texture/TextureManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace vx::graphics;

bool FakeSize(const char* path, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format)
{
    const std::size_t n = std::strlen(path);
    if (n % 5 == 4) return false;
    width = static_cast<std::uint32_t>(16 + n * 8);
    height = static_cast<std::uint32_t>(8 + (n % 7) * 4);
    format = static_cast<std::uint8_t>(n % 17);
    return true;
}

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::uint64_t Exercise(const CTexture& t)
{
    std::uint64_t sum = static_cast<std::uint32_t>(t.GetWidth() + t.GetHeight() + t.IsAnimated());
    for (int time : {-1000, 0, 1, 99, 1000, 32767, 1 << 30}) sum += static_cast<std::uint32_t>(t.GetFrameAtTime(time));
    for (int n = -1; n <= 33; ++n) sum += static_cast<std::uint16_t>(t.GetSequenceTime(n));
    for (int part = -1; part <= t.GetPartCount() + 1 && part < 600; ++part) {
        const TexturePartRect r = t.GetPartRect(part);
        sum += static_cast<std::uint64_t>(r.left == r.left) + (r.bottom > r.top);
    }
    Check(t.GetPixelAddress(0, 0, 0) == nullptr); // no pixel copy without a device
    sum += std::strlen(t.GetName());
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::CExactBlock block(data, size);
    CTextureDeclarationTable table;
    std::vector<unsigned char> built;
    if (size >= 4 && std::memcmp(data, "TEX\x01", 4) == 0) {
        if (!table.LoadFromMemory(block.Bytes(), size)) return 0;
    } else {
        if (!BuildTextureTableImage(reinterpret_cast<const char*>(block.Bytes()), size, built, FakeSize)) return 0;
        Check(table.LoadFromMemory(built.data(), built.size()));
    }

    CTextureManager manager;
    manager.BuildTextureInformation(table);
    const TextureTableImage* image = table.GetData();
    volatile std::uint64_t sink = 0;
    for (std::uint32_t i = 0; i < image->ImageCount(); ++i) {
        const TextureIndexEntry* e = image->GetIndexEntry(i);
        if (!e || !e->Id()) continue;
        CTexture* t = manager.GetTexture(e->IdText());
        if (!t) continue;
        Check(t->GetSurface() != nullptr);
        sink = sink + Exercise(*t);
        CTexture copy(*t);
        sink = sink + Exercise(copy);
        Check(t->GetSurface()->GetD3DTexture() == nullptr);
    }
    Check(manager.GetDeviceBytes() == 0);
    manager.ReleaseAllSurfaces();
    manager.RemoveUnusedSurfaces();
    return 0;
}
