#pragma once
// Videos on the null device: a program folder with the pack set up on it,
// the process's time system stepped by a test clock, the global texture
// manager making the video surfaces, and videos made by the test encoders.
#include "tests/graphics/renderer_fixture.h"

#include "core/mt/ThreadPool.h"
#include "core/pack/PackFileSystem.h"
#include "core/pack/PackWriter.h"
#include "core/time/TimeSystem.h"
#include "graphics/texture/TextureManager.h"
#include "tools/videogen/VideoGen.h"
#include "video/Video.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

// The luma a pixel's green byte came from (grey frames: U = V = 128).
inline int LumaOfGrey(std::uint32_t pixel)
{
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    return 16 + (g * 219 + 127) / 255;
}

inline std::uint64_t Checksum(const std::uint32_t* pixels, std::size_t count)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
    return h;
}

// The pixels on screen: the video surface's device texture read back.
inline std::vector<std::uint32_t> ShownPixels(const graphics::CVideo& video)
{
    std::vector<std::uint32_t> out;
    const graphics::CSurface* surface = video.GetSurface();
    d3d::IDirect3DTexture9* texture = surface ? surface->PeekD3DTexture() : nullptr;
    d3d::D3DLOCKED_RECT locked;
    if (!texture || d3d::FAILED(texture->LockRect(0, &locked, nullptr, d3d::D3DLOCK_READONLY))) return out;
    const int w = surface->GetWidth(), h = surface->GetHeight();
    out.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[std::size_t(y) * w], static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch * y,
                    std::size_t(w) * 4);
    texture->UnlockRect(0);
    return out;
}

inline std::uint64_t ShownChecksum(const graphics::CVideo& video)
{
    const auto pixels = ShownPixels(video);
    return Checksum(pixels.data(), pixels.size());
}

class VideoTest : public RendererTest {
protected:
    TempDir folder;
    double clockMs = 1000.0;

    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_TRUE(renderer->SetMode(false, true, 800, 600));
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        core::CTimeSystem::Instance().SetClock([this] { return clockMs; });
        Step(0);
    }
    void TearDown() override
    {
        mt::CThreadPool::Destroy();
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        RendererTest::TearDown();
    }

    // One frame of ms milliseconds.
    void Step(double ms)
    {
        clockMs += ms;
        core::CTimeSystem::Instance().Update();
    }

    void StartPool()
    {
        mt::CThreadPool::Create();
        ASSERT_TRUE(mt::CThreadPool::Instance()->Start());
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        return name;
    }

    // "game.pack" of everything written so far, with the loose files removed.
    void PackEverything()
    {
        std::string error;
        ASSERT_TRUE(core::WritePackFromFolder(folder.Utf8(), folder.Utf8("game.pack"), &error)) << error;
        for (const std::string& name : folder.List())
            if (name != "game.pack") std::filesystem::remove_all(folder.Path() / name);
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        ASSERT_TRUE(core::CPackFileSystem::Instance().IsPackOpen());
    }

    static tools::VideoSpec Grey(int frames, int keyInterval, int lumaStep = 10)
    {
        tools::VideoSpec spec;
        spec.width = 32;
        spec.height = 24;
        spec.frames = frames;
        spec.frameMs = 40;
        spec.keyInterval = keyInterval;
        spec.lumaStart = 20;
        spec.lumaStep = lumaStep;
        return spec;
    }
};

} // namespace vx::test
