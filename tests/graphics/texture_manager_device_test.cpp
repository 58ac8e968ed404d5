// Device loss and reset as the renderer drives them: a full release gives
// back every device texture and every surface comes back with its pixels on
// its next draw (files reloaded, surfaces made in memory from their kept
// pixels); a reset releases only the render targets.
#include "texture_manager_fixture.h"

#include "graphics/D3DDevice.h"

#include <gtest/gtest.h>

namespace {

using vx::graphics::CD3DDevice;
using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::test::MakePixels;
using vx::test::PatternPixel;
namespace d3d = vx::platform::d3d;

class TextureManagerDeviceLoss : public vx::test::TextureManagerTest {
protected:
    struct Entry {
        const char* name;
        CSurface* surface;
        std::vector<std::uint8_t> bytes; // level 0 as it was first drawn
    };
    std::vector<Entry> entries;
    CTexture copyHandle;

    void TearDown() override
    {
        copyHandle.SetSurface(nullptr); // before the manager and its surfaces go
        TextureManagerTest::TearDown();
    }

    // A declared PNG and PVR, a surface made in memory, a render target and a
    // copy of the PNG's texture, each drawn once.
    void MakeSurfaces()
    {
        WritePng("pics/a.png", 8, 8);
        const auto pvrPixels = MakePixels(8, 4, [](std::uint32_t x, std::uint32_t y) { return PatternPixel(y, x); });
        std::vector<std::uint8_t> pvr;
        ASSERT_TRUE(vx::misc::imagelib::EncodePvr(pvrPixels.data(), 8, 4, vx::misc::imagelib::kPvrTypeRGB565, pvr));
        WriteBytes("pics/p.pvr", pvr);
        BuildTable(R"(<surfaces><surface path="pics/a.png"/><surface path="pics/p.pvr"/></surfaces>
            <group id="g"><image id="a" path="pics/a.png"/><image id="p" path="pics/p.pvr"/></group>)");
        BuildInformation();

        CSurface* memory = manager->CreateSurface(5, 3);
        ASSERT_NE(memory, nullptr);
        const auto m = MakePixels(5, 3, [](std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (x * 40 + y); });
        ASSERT_TRUE(memory->Upload(m.data(), 5, 3));
        CSurface* target = manager->CreateRenderTargetSurface(4, 4);
        ASSERT_NE(target, nullptr);
        const auto t = MakePixels(4, 4, [](std::uint32_t x, std::uint32_t y) { return 0x80000000u | (y * 4 + x); });
        ASSERT_TRUE(target->Upload(t.data(), 4, 4));
        ASSERT_TRUE(manager->CopyTexture(*manager->GetTexture("a"), copyHandle));

        for (auto [name, s] : {std::pair<const char*, CSurface*>{"png", manager->GetTexture("a")->GetSurface()},
                               {"pvr", manager->GetTexture("p")->GetSurface()},
                               {"memory", memory},
                               {"target", target},
                               {"copy", copyHandle.GetSurface()}}) {
            ASSERT_NE(s->GetD3DTexture(), nullptr) << name;
            entries.push_back({name, s, LevelBytes(s->PeekD3DTexture())});
            ASSERT_FALSE(AllZero(entries.back().bytes)) << name;
        }
        ASSERT_EQ(entries[0].bytes.size(), 8u * 8 * 4);
        EXPECT_NE(copyHandle.GetSurface(), entries[0].surface);
        EXPECT_EQ(entries[4].bytes, entries[0].bytes);
    }

    void ExpectAllBack()
    {
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name);
            ASSERT_NE(e.surface->GetD3DTexture(), nullptr);
            EXPECT_EQ(LevelBytes(e.surface->PeekD3DTexture()), e.bytes);
            EXPECT_EQ(e.surface->GetPixelCopy(), nullptr) << "kept pixels are let go once uploaded";
        }
    }
};

TEST_F(TextureManagerDeviceLoss, AfterAFullReleaseEverySurfaceComesBackWithItsPixels)
{
    MakeSurfaces();
    const std::uint32_t bytes = manager->GetDeviceBytes();
    EXPECT_EQ(bytes, 8u * 8 * 4 + 8 * 4 * 2 + 5 * 3 * 4 + 4 * 4 * 4 + 8 * 8 * 4);

    // Lost in full screen: the renderer releases every surface, then the device.
    Null()->SimulateDeviceLost();
    manager->ReleaseAllSurfaces();
    CD3DDevice::Instance().Release(false);
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);
    for (const Entry& e : entries) EXPECT_FALSE(e.surface->IsLoaded()) << e.name;
    EXPECT_EQ(manager->GetLeastRecentlyUsed(), nullptr);

    // A draw while there is no device gets nothing, and the game goes on.
    EXPECT_EQ(entries[2].surface->GetD3DTexture(), nullptr);
    // A second release (shut-down) keeps the kept pixels.
    manager->ReleaseAllSurfaces();

    ASSERT_TRUE(CreateDevice());
    NextFrame();
    ExpectAllBack();
    EXPECT_EQ(manager->GetDeviceBytes(), bytes);
    EXPECT_EQ(Null()->LiveTextureBytes(), std::size_t(bytes));

    // And once more through a second loss.
    manager->ReleaseAllSurfaces();
    CD3DDevice::Instance().Release(false);
    ASSERT_TRUE(CreateDevice());
    NextFrame();
    ExpectAllBack();
}

TEST_F(TextureManagerDeviceLoss, AResetReleasesOnlyTheRenderTargets)
{
    MakeSurfaces();
    std::vector<d3d::IDirect3DTexture9*> before;
    for (const Entry& e : entries) before.push_back(e.surface->PeekD3DTexture());

    manager->ReleaseRenderTargets();
    CD3DDevice::Instance().Release(true);
    ASSERT_TRUE(CreateDevice(1024, 768, true)); // a reset of the same device
    EXPECT_EQ(Null()->ResetCount(), 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        if (std::string(entries[i].name) == "target") {
            EXPECT_FALSE(entries[i].surface->IsLoaded());
        } else {
            EXPECT_EQ(entries[i].surface->PeekD3DTexture(), before[i]) << "managed textures survive a reset";
        }
    }
    NextFrame();
    ExpectAllBack();
}

// New pixels uploaded after a release replace the kept ones.
TEST_F(TextureManagerDeviceLoss, AnUploadAfterAReleaseWinsOverTheKeptPixels)
{
    CSurface* video = manager->CreateSurface(4, 2);
    ASSERT_NE(video, nullptr);
    const auto first = MakePixels(4, 2, [](std::uint32_t x, std::uint32_t) { return 0xFF000000u | x; });
    const auto second = MakePixels(4, 2, [](std::uint32_t, std::uint32_t y) { return 0xFF00FF00u | y; });
    ASSERT_TRUE(video->Upload(first.data(), 4, 2));
    manager->ReleaseAllSurfaces();
    ASSERT_NE(video->GetPixelCopy(), nullptr);
    ASSERT_TRUE(video->Upload(second.data(), 4, 2));
    EXPECT_EQ(video->GetPixelCopy(), nullptr);
    manager->ReleaseAllSurfaces();
    CD3DDevice::Instance().Release(false);
    ASSERT_TRUE(CreateDevice());
    NextFrame();
    EXPECT_EQ(TexturePixels(video->GetD3DTexture()), second);
}

} // namespace
