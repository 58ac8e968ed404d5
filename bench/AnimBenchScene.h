#pragma once
// The scene of the animation benchmarks: a renderer on the null device at
// 1920 x 1080, a program folder in the temporary folder with one declared
// 64 x 64 texture "a" and the files a benchmark adds, and the time system on a
// clock that moves 16 ms per frame.
#include "bench/NullRendererHost.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "graphics/Renderer.h"
#include "graphics/imagelib/PvrWriter.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/NativeWindow.h"
#include "platform/d3d/NullDevice.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A "properties/clips.xml" of the clips given and the HUD's hint marker
// "clip_hint_bum", which a game window's panel loads (without it the panel
// shows "Can't load clip").
inline std::string ClipsWithHintMarker(const std::string& clips)
{
    return "<?xml version=\"1.0\"?><Clips>" + clips +
           "<Clip id=\"clip_hint_bum\" w=\"64\" h=\"64\"><image id=\"p\" vis=\"true\" i_id=\"a\"><kp t=\"0\" "
           "p=\"32 32\" py=\"-32 -32 32 -32 32 32 -32 32\" c=\"-1\"/></image></Clip></Clips>";
}

struct AnimBenchScene {
    vx::bench::NullRendererHost host;
    std::unique_ptr<vx::graphics::CRenderer> renderer;
    vx::graphics::CTextureDeclarationTable table;
    std::filesystem::path folder;
    double clockMs = 1000.0;

    bool Open(const std::map<std::string, std::string>& files)
    {
        folder = std::filesystem::temp_directory_path() /
                 ("vx_anim_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::vector<std::uint32_t> pixels(64 * 64, 0xFF808080u);
        std::vector<std::uint8_t> pvr;
        if (!vx::misc::imagelib::EncodePvr(pixels.data(), 64, 64, vx::misc::imagelib::kPvrTypeARGB8888, pvr))
            return false;
        Write("pics/a.pvr", std::string(pvr.begin(), pvr.end()));
        Write("properties/resources.xml",
              "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"pics/a.pvr\"/></surfaces>"
              "<group id=\"g\"><image id=\"a\" path=\"pics/a.pvr\"/></group></resources>");
        for (const auto& [name, text] : files) Write(name, text);
        vx::core::CPackFileSystem::Init(folder.string().c_str(), "");
        vx::core::CTimeSystem::Instance().SetClock([this] { return clockMs; });

        renderer = host.OpenRenderer();
        if (!renderer || !renderer->BeginFrame()) return false;
        vx::platform::d3d::NullBackend::Instance().Device()->SetRecording(false, false);
        if (!table.BuildFromXml(vx::graphics::kTextureXmlFile)) return false;
        vx::graphics::CTextureManager::Instance().BuildTextureInformation(table);
        return true;
    }
    void Close()
    {
        vx::graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        renderer.reset();
        // The process's manager was built from this scene's table, which goes
        // with the scene: end it, so a later benchmark builds its own.
        vx::graphics::CTextureManager::Shutdown();
        host.CloseWindow();
        vx::core::CTimeSystem::Instance().SetClock({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void NextFrame()
    {
        clockMs += 16.0;
        vx::core::CTimeSystem::Instance().Update();
    }
    void Present()
    {
        renderer->EndFrame();
        renderer->BeginFrame();
    }
};
