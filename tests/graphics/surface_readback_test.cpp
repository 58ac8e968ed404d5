// Read-back of device textures into pixel copies: rows are as long as the
// format says, whatever the pitch, so nothing is read past the level or
// written past the copy, and a read-back copy uploads back unchanged.
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using vx::graphics::CSurface;
using vx::test::MakePixels;
using vx::test::PatternPixel;
using SurfaceReadBack = vx::test::TextureManagerTest;

// Byte i is 0x11 + 13 * i, cut to eight bits: 0x11, 0x1E, 0x2B and so on. As 13 is odd, no value
// repeats within 256 bytes, so a row or block that is shifted, swapped or dropped shows up in a
// comparison.
std::vector<std::uint8_t> Blocks(std::size_t bytes)
{
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(0x11 + i * 13);
    return out;
}

TEST_F(SurfaceReadBack, RowsTakeTheirLengthFromTheFormat)
{
    struct Case {
        const char* path;
        std::uint32_t width, height;
        std::uint8_t format;
        std::vector<std::uint8_t> file; // a PVR file, or empty for a PNG
        // Size of the level with its rows packed tight and no pitch padding. The copy may be
        // larger, so comparisons stop here.
        std::size_t dataBytes;
    };
    const auto argb = MakePixels(3, 2, PatternPixel);
    std::vector<std::uint8_t> argb4444;
    ASSERT_TRUE(vx::misc::imagelib::EncodePvr(argb.data(), 3, 2, vx::misc::imagelib::kPvrTypeARGB4444, argb4444));
    // The byte count has to cover whole 4x4 blocks, 8 bytes each for DXT1 and 16 for DXT5: 8 by 8
    // in DXT1 is 2 * 2 * 8 = 32, and 1 by 1 in DXT5 still rounds up to 16.
    auto dxt = [](std::uint32_t w, std::uint32_t h, std::uint32_t type, std::size_t bytes) {
        const auto data = Blocks(bytes);
        return vx::misc::imagelib::BuildPvrFile(w, h, type, data.data(), data.size());
    };
    const Case cases[] = {
        {"pics/argb.png", 5, 3, vx::graphics::kPixelFormatARGB8888, {}, 5 * 3 * 4},
        // 6-byte rows in an 8-byte pitch.
        {"pics/odd.pvr", 3, 2, vx::graphics::kPixelFormatARGB4444, argb4444, 3 * 2 * 2},
        // Two rows of 4x4 blocks, not eight rows of pixels.
        {"pics/dxt1.pvr", 8, 8, vx::graphics::kPixelFormatDXT1, dxt(8, 8, 32, 32), 32},
        {"pics/dxt5.pvr", 4, 8, vx::graphics::kPixelFormatDXT5, dxt(4, 8, 36, 32), 32},
        // One block is larger than the picture's pixels.
        {"pics/tiny.pvr", 1, 1, vx::graphics::kPixelFormatDXT5, dxt(1, 1, 36, 16), 16},
    };
    std::string surfaces = "<surfaces>", images = "<group id=\"g\">";
    // One path serves as file name, surface path and image id, so the second loop can look each
    // surface up by it.
    for (const Case& c : cases) {
        if (c.file.empty())
            WritePng(c.path, c.width, c.height);
        else
            WriteBytes(c.path, c.file);
        surfaces += std::string("<surface path=\"") + c.path + "\"/>";
        images += std::string("<image id=\"") + c.path + "\" path=\"" + c.path + "\"/>";
    }
    BuildTable(surfaces + "</surfaces>" + images + "</group>");
    BuildInformation();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSurface* s = Surface(c.path);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetFormat(), c.format);
        ASSERT_TRUE(s->AllocatePixelCopy()) << "loads the surface first";
        ASSERT_TRUE(s->IsLoaded());
        ASSERT_GE(s->GetPixelCopyBytes(), c.dataBytes);
        ASSERT_TRUE(s->ReadBack());
        const auto level = LevelBytes(s->PeekD3DTexture());
        // For the 3 by 2 ARGB4444 picture this is 12 bytes; counting the padded pitch would give
        // 16.
        ASSERT_EQ(level.size(), c.dataBytes);
        const auto* copy = reinterpret_cast<const std::uint8_t*>(s->GetPixelCopy());
        EXPECT_EQ(std::vector<std::uint8_t>(copy, copy + c.dataBytes), level);
        if (!c.file.empty()) {
            // The stored data starts after the 52-byte PVR header, so the level has to match the
            // file byte for byte, with no conversion on load.
            EXPECT_EQ(level, std::vector<std::uint8_t>(c.file.begin() + 52, c.file.end()));
        } else {
            // The fixed 5 by 3 size fits the only PNG in the table; a PNG of another size needs
            // its own expected pixels.
            EXPECT_EQ(std::memcmp(copy, MakePixels(5, 3, PatternPixel).data(), c.dataBytes), 0);
        }

        // The copy goes back as it came.
        const std::vector<std::uint8_t> zeros(c.dataBytes, 0);
        // Clearing the level first gives the upload below something to change; without it the last
        // comparison would pass even if UploadPixelCopy did nothing. It also shows that UploadData
        // leaves the pixel copy alone.
        ASSERT_TRUE(s->UploadData(zeros.data(), zeros.size(), c.width, c.height));
        ASSERT_TRUE(AllZero(LevelBytes(s->PeekD3DTexture())));
        EXPECT_FALSE(s->UploadData(zeros.data(), zeros.size() - 1, c.width, c.height)) << "short data";
        ASSERT_TRUE(s->UploadPixelCopy());
        EXPECT_EQ(LevelBytes(s->PeekD3DTexture()), level);
    }
}

TEST_F(SurfaceReadBack, NeedsBothATextureAndACopy)
{
    CSurface* s = manager->CreateSurface(2, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->ReadBack()) << "no copy";
    EXPECT_FALSE(s->UploadPixelCopy());
    ASSERT_TRUE(s->AllocatePixelCopy());
    EXPECT_EQ(s->GetPixelCopyBytes(), 16u);
    // The failure is used up by one lock, so the first ReadBack below fails and logs, and the next
    // succeeds with the same surface and copy.
    vx::platform::d3d::NullBackend::Instance().FailNext(vx::platform::d3d::DeviceCall::LockRect,
                                                        vx::platform::d3d::D3DERR_INVALIDCALL);
    EXPECT_FALSE(s->ReadBack());
    EXPECT_EQ(m_Log.Count("[graphics][3]: LockRect failed, result: 8876086c"), 1);
    EXPECT_TRUE(s->ReadBack());
    s->FreePixelCopy();
    EXPECT_EQ(s->GetPixelCopy(), nullptr);
}

TEST_F(SurfaceReadBack, AnAdoptedCopyIsTheCopyAndUploadsAsOne)
{
    CSurface* s = manager->CreateSurface(3, 2);
    ASSERT_NE(s, nullptr);
    const auto want = MakePixels(3, 2, PatternPixel);
    auto pixels = std::make_unique<std::uint32_t[]>(6);
    std::memcpy(pixels.get(), want.data(), 24);
    // The address is kept because the owner is null after a successful adoption; comparing it
    // later shows the same block was handed over.
    const std::uint32_t* block = pixels.get();

    // The count is in 32-bit words: 3 * 2 needs 6, which is 24 bytes.
    EXPECT_FALSE(s->AdoptPixelCopy(pixels, 5)) << "fewer words than the copy holds";
    ASSERT_EQ(pixels.get(), block) << "a refused block stays with the caller";
    ASSERT_TRUE(s->AdoptPixelCopy(pixels, 6));
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(s->GetPixelCopy(), block) << "taken, not copied";
    EXPECT_EQ(s->GetPixelCopyBytes(), 24u);
    ASSERT_TRUE(s->UploadPixelCopy());
    const auto level = LevelBytes(s->PeekD3DTexture());
    ASSERT_EQ(level.size(), 24u);
    EXPECT_EQ(std::memcmp(level.data(), want.data(), 24), 0);
    // A null block is refused even with the right count, and the copy adopted earlier must not be
    // released.
    std::unique_ptr<std::uint32_t[]> none;
    EXPECT_FALSE(s->AdoptPixelCopy(none, 6));
    EXPECT_EQ(s->GetPixelCopy(), block) << "nothing to take keeps the copy";
}

} // namespace
