// Fuzzes the texture table. An input that starts with the table's magic is a
// binary image: it is loaded and every record is resolved through the checked
// accessors and read in full. Anything else is a "resources.xml" text: it is
// built into an image (sizes from a fake reader, no files), which must then load
// and resolve completely and find every id.
#include "graphics/texture/TextureTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vx::graphics;

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Sizes derived from the path, some of them unreadable.
bool FakeSize(const char* path, std::uint32_t& width, std::uint32_t& height, std::uint8_t& format)
{
    const std::size_t n = std::strlen(path);
    if (n % 5 == 4) return false;
    width = static_cast<std::uint32_t>(16 + n * 8);
    height = static_cast<std::uint32_t>(8 + (n % 7) * 4);
    format = std::strstr(path, ".pvr") ? 5 : 1;
    return true;
}

std::uint64_t Walk(const TextureTableImage& image, bool strict)
{
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < image.SurfaceCount(); ++i) {
        const SurfaceDeclaration* s = image.GetSurface(i);
        Check(s != nullptr);
        sum += s->Width() + s->Height() + s->Format() + s->Flags() + std::strlen(s->PathText());
    }
    for (std::uint32_t i = 0; i < image.GroupCount(); ++i) {
        const TextureGroupDeclaration* g = image.GetGroup(i);
        Check(g != nullptr);
        sum += g->Flags() + std::strlen(g->IdText());
        const TextureGroupDeclaration* parent = image.GetGroupAt(g->ParentOffset());
        if (strict) Check(g->ParentOffset() == 0 || parent != nullptr);
    }
    for (std::uint32_t i = 0; i < image.ImageCount(); ++i) {
        const TextureIndexEntry* e = image.GetIndexEntry(i);
        Check(e != nullptr && image.IndexOf(e) == std::ptrdiff_t(i));
        if (e->Id()) {
            const TextureIndexEntry* found = image.FindImageEntry(*e->Id());
            if (strict) Check(found == e);
        } else {
            Check(!strict);
        }
        const TextureDeclaration* r = image.GetImage(*e);
        if (strict) Check(r != nullptr);
        if (!r) continue;
        sum += r->PlayMode() + r->Flags() + r->Width() + r->Height() + r->TotalTime() + r->Columns() + r->Rows();
        for (std::size_t k = 0; k < r->FrameCount(); ++k) sum += static_cast<std::uint16_t>(r->Duration(k));
        for (std::size_t k = 0; k < r->SequenceLength(); ++k) sum += r->SequenceEntry(k);
        for (std::size_t k = 0; k < r->PartCount(); ++k) {
            const TexturePartRect p = r->Part(k);
            sum += static_cast<std::uint64_t>(p.left == p.left) + (p.bottom > p.top);
        }
        if (strict) {
            Check(r->FrameCount() >= 1 && r->SequenceLength() >= 1);
            Check(r->SurfaceOffset() == 0 || image.GetSurfaceAt(r->SurfaceOffset()) != nullptr);
            Check(r->GroupOffset() == e->GroupOffset());
        } else {
            image.GetSurfaceAt(r->SurfaceOffset());
            image.GetGroupAt(r->GroupOffset());
        }
        sum += static_cast<std::uint32_t>(image.GetSurfaceIndex(r->SurfaceOffset()));
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size in an aligned block.
    std::unique_ptr<std::uint32_t[]> block(new std::uint32_t[size / 4 + 1]);
    if (size) std::memcpy(block.get(), data, size);

    if (size >= 4 && std::memcmp(data, "TEX\x01", 4) == 0) {
        CTextureDeclarationTable table;
        if (table.LoadFromMemory(block.get(), size)) {
            const TextureTableImage* image = table.GetData();
            Check(image != nullptr && image->Size() == size);
            volatile std::uint64_t sink = Walk(*image, false);
            (void)sink;
            image->FindImageEntry("a");
            image->FindImageEntry("");
        } else {
            Check(table.GetData() == nullptr);
        }
        // Unaligned in memory: copied, never read misaligned.
        std::unique_ptr<std::uint8_t[]> shifted(new std::uint8_t[size + 1]);
        std::memcpy(shifted.get() + 1, data, size);
        table.LoadFromMemory(shifted.get() + 1, size);
        return 0;
    }

    std::vector<unsigned char> built;
    if (BuildTextureTableImage(reinterpret_cast<const char*>(block.get()), size, built, FakeSize)) {
        CTextureDeclarationTable table;
        Check(table.LoadFromMemory(built.data(), built.size()));
        volatile std::uint64_t sink = Walk(*table.GetData(), true);
        (void)sink;
    } else {
        Check(built.empty());
    }
    return 0;
}
