#pragma once
// The texture manager on the null device: a program folder with the pack set
// up on it (loose files), a texture table built from a resources.xml text,
// frames stepped by a time system on a test clock, and helpers that write
// pictures and read device textures back.
#include "device_fixture.h"

#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "graphics/imagelib/PvrWriter.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

using PixelFunction = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)>;

// A picture whose every pixel differs from its neighbours (alpha included).
inline std::uint32_t PatternPixel(std::uint32_t x, std::uint32_t y)
{
    return (0x80u + (x * 7 + y * 3) % 0x7F) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF);
}

inline std::vector<std::uint32_t> MakePixels(std::uint32_t w, std::uint32_t h, const PixelFunction& f)
{
    std::vector<std::uint32_t> out(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) out[std::size_t(y) * w + x] = f(x, y);
    return out;
}

// An RGBA PNG of 0xAARRGGBB pixels.
inline std::string PngOf(std::uint32_t w, std::uint32_t h, const PixelFunction& f)
{
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.compression = 1;
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = f(x, y);
            std::uint8_t* px = &rows[(std::size_t(y) * w + x) * 4];
            px[0] = std::uint8_t(p >> 16);
            px[1] = std::uint8_t(p >> 8);
            px[2] = std::uint8_t(p);
            px[3] = std::uint8_t(p >> 24);
        }
    }
    const auto png = EncodePng(spec, rows);
    return std::string(png.begin(), png.end());
}

class TextureManagerTest : public NullDeviceTest {
protected:
    TempDir folder; // the program folder
    graphics::CTextureDeclarationTable table;
    std::vector<unsigned char> tableImage; // a table built with a reader of the test's own
    std::unique_ptr<graphics::CTextureManager> manager;
    double clockMs = 0.0;
    core::CTimeSystem frames{[this] { return clockMs; }};

    void SetUp() override
    {
        NullDeviceTest::SetUp();
        ASSERT_TRUE(CreateDevice());
        OpenPack("");
        manager = std::make_unique<graphics::CTextureManager>();
        NextFrame();
    }
    void TearDown() override
    {
        if (manager) manager->ReleaseAllSurfaces();
        manager.reset();
        table.Release();
        NullDeviceTest::TearDown();
    }

    core::CPackFileSystem& OpenPack(const char* language)
    {
        return core::CPackFileSystem::Init(folder.Utf8().c_str(), language);
    }

    // A new frame time for the surfaces' recently-used marks.
    void NextFrame()
    {
        clockMs += 16.0;
        frames.Update();
    }

    void WritePng(const std::string& relative, std::uint32_t w, std::uint32_t h, const PixelFunction& f = PatternPixel)
    {
        folder.WriteFile(relative, PngOf(w, h, f));
    }
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        folder.WriteFile(relative, std::string(bytes.begin(), bytes.end()));
    }

    // The table from a resources.xml body (its files read through the pack).
    void BuildTable(const std::string& body)
    {
        folder.WriteFile("properties/resources.xml",
                         "<?xml version=\"1.0\"?>\n<resources>\n" + body + "\n</resources>\n");
        ASSERT_TRUE(table.BuildFromXml(graphics::kTextureXmlFile));
    }
    // The table from a body whose files are sized by reader (no files needed);
    // edit may change the image before it is used.
    void BuildTableWith(const std::string& body, graphics::TextureSizeReader reader,
                        const std::function<void(std::vector<unsigned char>&)>& edit = {})
    {
        const std::string xml = "<?xml version=\"1.0\"?>\n<resources>\n" + body + "\n</resources>\n";
        ASSERT_TRUE(graphics::BuildTextureTableImage(xml.data(), xml.size(), tableImage, reader));
        if (edit) edit(tableImage);
        ASSERT_TRUE(table.LoadFromMemory(tableImage.data(), tableImage.size()));
    }
    void BuildInformation(bool onDemand = true)
    {
        manager->SetLoadOnDemand(onDemand);
        manager->BuildTextureInformation(table);
    }

    graphics::CSurface* Surface(const char* path) { return manager->GetPool().FindByName(path); }

    // Level 0 of a device texture as 0xAARRGGBB pixels (32-bit textures) or raw bytes.
    static std::vector<std::uint8_t> LevelBytes(d3d::IDirect3DTexture9* texture)
    {
        std::vector<std::uint8_t> out;
        if (!texture) return out;
        d3d::D3DSURFACE_DESC desc;
        if (d3d::FAILED(texture->GetLevelDesc(0, &desc))) return out;
        bool block = false;
        const d3d::UINT bytes = d3d::FormatBytes(desc.Format, &block);
        const std::size_t row = block ? std::size_t((desc.Width + 3) / 4) * bytes : std::size_t(desc.Width) * bytes;
        const std::size_t rows = block ? (desc.Height + 3) / 4 : desc.Height;
        d3d::D3DLOCKED_RECT lr;
        if (d3d::FAILED(texture->LockRect(0, &lr, nullptr, d3d::D3DLOCK_READONLY))) return out;
        out.resize(row * rows);
        for (std::size_t y = 0; y < rows; ++y)
            std::memcpy(out.data() + row * y, static_cast<const std::uint8_t*>(lr.pBits) + lr.Pitch * y, row);
        texture->UnlockRect(0);
        return out;
    }
    static std::vector<std::uint32_t> TexturePixels(d3d::IDirect3DTexture9* texture)
    {
        const auto bytes = LevelBytes(texture);
        std::vector<std::uint32_t> out(bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    static bool AllZero(const std::vector<std::uint8_t>& bytes)
    {
        for (auto b : bytes)
            if (b) return false;
        return !bytes.empty();
    }
    int CreateTextureCalls() const { return static_cast<int>(Null()->CallsOf(d3d::DeviceCall::CreateTexture).size()); }
};

} // namespace vx::test
