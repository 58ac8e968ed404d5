// The device-memory budget: past 128 MiB the least recently used surfaces
// that may be unloaded (declared in on-demand mode) are unloaded down to
// 96 MiB; no other surface is ever unloaded.
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>

namespace {

using vx::graphics::CSurface;
using vx::graphics::CTextureManager;
using TextureManagerBudget = vx::test::TextureManagerTest;

constexpr std::uint32_t kMiB = 1u << 20;

std::uint32_t Solid(int i) { return 0xFF000000u | static_cast<std::uint32_t>(i * 0x10203 + 0x405060); }

std::string Declare(const std::vector<std::string>& paths)
{
    std::string body = "<surfaces>";
    for (const auto& p : paths) body += "<surface path=\"" + p + "\"/>";
    body += "</surfaces><group id=\"g\">";
    for (const auto& p : paths) body += "<image id=\"" + p + "\" path=\"" + p + "\"/>";
    return body + "</group>";
}

std::vector<std::string> LruOrder(const CTextureManager& m)
{
    std::vector<std::string> out;
    for (const CSurface* s = m.GetLeastRecentlyUsed(); s; s = CTextureManager::NextMoreRecent(s))
        out.push_back(*s->GetPath() ? s->GetPath() : "memory");
    return out;
}

// Surfaces of 16 MiB (2048 x 2048 x 4): seven declared in on-demand mode and
// one made in memory, used first so it is the least recently used, and a small
// render target.
TEST_F(TextureManagerBudget, PastTheHighMarkTheLeastRecentlyUsedOnDemandSurfacesGoDownToTheLowMark)
{
    ASSERT_EQ(manager->GetHighMark(), 128 * kMiB);
    ASSERT_EQ(manager->GetLowMark(), 96 * kMiB);
    constexpr std::uint32_t kTarget = 16 * 16 * 4;
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i) {
        paths.push_back("big/s" + std::to_string(i) + ".png");
        const std::uint32_t colour = Solid(i);
        WritePng(paths.back(), 2048, 2048, [colour](std::uint32_t, std::uint32_t) { return colour; });
    }
    BuildTable(Declare(paths));
    BuildInformation(true);

    CSurface* memory = manager->CreateSurface(2048, 2048);
    ASSERT_NE(memory, nullptr);
    CSurface* target = manager->CreateRenderTargetSurface(16, 16);
    ASSERT_NE(target, nullptr);
    memory->GetD3DTexture();
    target->GetD3DTexture();
    std::vector<CSurface*> s;
    for (const auto& p : paths) s.push_back(Surface(p.c_str()));
    // s0..s5, one frame each: 16 + 6 x 16 MiB and the target, below the mark.
    for (int i = 0; i < 6; ++i) {
        NextFrame();
        ASSERT_NE(s[i]->GetD3DTexture(), nullptr);
    }
    EXPECT_EQ(manager->GetDeviceBytes(), 112 * kMiB + kTarget);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(s[i]->IsLoaded());

    // s1 is drawn again, so s0, s2 and s3 are the oldest on-demand surfaces.
    // s6 makes 128 MiB and the target: above the mark. s0 and s2 bring it to
    // 96 MiB and the target, still above 96 MiB, so s3 goes too.
    NextFrame();
    s[1]->GetD3DTexture();
    NextFrame();
    ASSERT_NE(s[6]->GetD3DTexture(), nullptr);

    EXPECT_EQ(manager->GetDeviceBytes(), 80 * kMiB + kTarget);
    EXPECT_TRUE(memory->IsLoaded()) << "made in memory: never unloaded";
    EXPECT_TRUE(target->IsLoaded()) << "render target: never unloaded";
    for (int i : {0, 2, 3}) {
        EXPECT_FALSE(s[i]->IsLoaded()) << i;
        EXPECT_NE(s[i]->GetFlags() & CSurface::kFlagNotLoaded, 0) << i;
        EXPECT_EQ(s[i]->GetDeviceBytes(), 0u) << i;
    }
    for (int i : {1, 4, 5, 6}) EXPECT_TRUE(s[i]->IsLoaded()) << i;
    EXPECT_EQ(LruOrder(*manager),
              (std::vector<std::string>{"memory", "memory", paths[4], paths[5], paths[1], paths[6]}));
    EXPECT_EQ(Null()->LiveTextureBytes(), std::size_t(manager->GetDeviceBytes()));

    // An unloaded surface comes back from its file when drawn again; 96 MiB
    // and the target are not above the mark, so nothing else goes.
    NextFrame();
    ASSERT_NE(s[2]->GetD3DTexture(), nullptr);
    EXPECT_EQ(manager->GetDeviceBytes(), 96 * kMiB + kTarget);
    const auto pixels = TexturePixels(s[2]->PeekD3DTexture());
    ASSERT_EQ(pixels.size(), 2048u * 2048);
    EXPECT_EQ(pixels.front(), Solid(2));
    EXPECT_EQ(pixels.back(), Solid(2));
    for (int i : {1, 4, 5, 6}) EXPECT_TRUE(s[i]->IsLoaded()) << i;
}

// Without on-demand mode no surface may be unloaded: the use stays above the
// mark (smaller marks keep the pictures small).
TEST_F(TextureManagerBudget, WithoutOnDemandModeNothingIsUnloaded)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("p/s" + std::to_string(i) + ".png");
        WritePng(paths.back(), 32, 32); // 4 KiB each
    }
    BuildTable(Declare(paths));
    BuildInformation(false);
    manager->SetHighMark(10 * 1024);
    manager->SetLowMark(6 * 1024);
    for (const auto& p : paths) {
        NextFrame();
        ASSERT_NE(Surface(p.c_str())->GetD3DTexture(), nullptr);
    }
    EXPECT_EQ(manager->GetDeviceBytes(), 5u * 4096);
    for (const auto& p : paths) EXPECT_TRUE(Surface(p.c_str())->IsLoaded()) << p;
}

// The recently-used order moves once per surface per frame; surfaces drawn in
// one frame keep the order of their first draw. With small marks: 4 KiB each,
// above 12 KiB down to 8 KiB.
TEST_F(TextureManagerBudget, TheOrderFollowsTheFramesOfUse)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back("p/s" + std::to_string(i) + ".png");
        WritePng(paths.back(), 32, 32);
    }
    BuildTable(Declare(paths));
    BuildInformation(true);
    manager->SetHighMark(12 * 1024);
    manager->SetLowMark(8 * 1024);
    auto s = [&](int i) { return Surface(paths[i].c_str()); };

    s(0)->GetD3DTexture();
    s(1)->GetD3DTexture();
    s(0)->GetD3DTexture(); // same frame: s0 stays ahead of s1
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[0], paths[1]}));
    NextFrame();
    s(2)->GetD3DTexture();
    s(0)->GetD3DTexture();
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[1], paths[2], paths[0]}));
    NextFrame();
    s(3)->GetD3DTexture(); // 16 KiB: s1 and s2 go
    EXPECT_FALSE(s(1)->IsLoaded());
    EXPECT_FALSE(s(2)->IsLoaded());
    EXPECT_EQ(manager->GetDeviceBytes(), 8u * 1024);
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[0], paths[3]}));

    // Drawn, unloaded and drawn again within one frame, a surface still joins
    // the list, so it can be unloaded later.
    s(0)->GetD3DTexture();
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[3], paths[0]}));
    s(0)->Unload();
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[3]}));
    s(0)->GetD3DTexture();
    EXPECT_EQ(LruOrder(*manager), (std::vector<std::string>{paths[3], paths[0]}));
    manager->UnloadEvictableSurfaces();
    EXPECT_EQ(manager->GetDeviceBytes(), 0u);
    EXPECT_TRUE(LruOrder(*manager).empty());
}

} // namespace
