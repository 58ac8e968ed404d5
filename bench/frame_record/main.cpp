// Records the draw list of one frame of vxgame's demo for the frame
// benchmark's fair floor (scripts/bench-frame.sh): the game runs on the
// headless platform and the null device, which keeps every texture's pixels,
// and at the chosen frame the vertex batcher's snapshot events (texture and
// blend changes, every batch with its vertices) are written as a draw list
// (bench/FrameDrawList.h) that vx_frame_replay draws with plain OpenGL.
//
// Usage: vx_frame_record DEMO-FOLDER OUTPUT [FRAME (default 120)] [REPLAY]
// With a replay (scripts/bench-demo.sh's moments) the run is seeded with 1,
// starts with the engine's controls and plays the replay on the fixed 16 ms
// step, so frame N shows the replay's time N * 16 ms.
// The caller gives the process a user folder of its own (XDG_DATA_HOME) and
// OpenAL Soft's null backend.
#include "bench/FrameDrawList.h"
#include "core/misc/Random.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "frame/InputReplay.h"
#include "frame/StandaloneApplicationWindows.h"
#include "game/app/DemoStart.h"
#include "game/app/GameApplication.h"
#include "game/app/Version.h"
#include "graphics/RendererInternal.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/NullDevice.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

namespace d3d = vx::platform::d3d;
using vx::bench::DrawList;

class Recorder final : public vx::graphics::IRenderSnapshotSink {
public:
    DrawList list;
    bool written = false;

    void OnSnapshotBegin() override
    {
        list.draws.clear();
        list.vertices.clear();
    }
    // Stage 1 never holds a texture in the engine's draws; its reports of
    // "none" come right after stage 0's at a full state send, and are not
    // taken for stage 0's.
    void OnTextureChange(d3d::IDirect3DTexture9* texture) override
    {
        if (!texture && m_StageZeroSeen) {
            m_StageZeroSeen = false;
            return;
        }
        m_StageZeroSeen = !texture;
        m_Texture = IndexOf(texture);
    }
    void OnBlendChange(int mode) override { m_Blend = mode; }
    void OnDraw(int type, const void* vertices, int count) override
    {
        m_StageZeroSeen = false;
        if ((type != d3d::D3DPT_TRIANGLELIST && type != d3d::D3DPT_LINELIST) || !vertices || count <= 0) return;
        vx::bench::DrawListDraw d;
        d.texture = m_Texture;
        d.blend = static_cast<std::uint32_t>(m_Blend);
        d.primitive = static_cast<std::uint32_t>(type);
        d.first = static_cast<std::uint32_t>(list.vertices.size());
        d.count = static_cast<std::uint32_t>(count);
        const auto* v = static_cast<const vx::bench::DrawListVertex*>(vertices);
        list.vertices.insert(list.vertices.end(), v, v + count);
        list.draws.push_back(d);
    }
    void OnSnapshotWrite() override { written = true; }

private:
    // The texture's index in the list, its pixels read back from the device
    // the first time; -1 for none, and for a texture that cannot be read.
    int IndexOf(d3d::IDirect3DTexture9* texture)
    {
        if (!texture) return -1;
        const auto found = m_Indices.find(texture);
        if (found != m_Indices.end()) return found->second;
        int index = -1;
        d3d::D3DSURFACE_DESC desc{};
        d3d::D3DLOCKED_RECT locked{};
        const bool opaque = texture->GetLevelDesc(0, &desc) == d3d::D3D_OK && desc.Format == d3d::D3DFMT_X8R8G8B8;
        if ((desc.Format == d3d::D3DFMT_A8R8G8B8 || opaque) && desc.Width > 0 && desc.Height > 0 &&
            texture->LockRect(0, &locked, nullptr, d3d::D3DLOCK_READONLY) == d3d::D3D_OK && locked.pBits) {
            vx::bench::DrawListTexture t;
            t.width = desc.Width;
            t.height = desc.Height;
            t.pixels.resize(std::size_t(desc.Width) * desc.Height);
            for (unsigned y = 0; y < desc.Height; ++y)
                std::memcpy(&t.pixels[std::size_t(y) * desc.Width],
                            static_cast<const unsigned char*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch,
                            std::size_t(desc.Width) * 4);
            texture->UnlockRect(0);
            if (opaque)
                for (std::uint32_t& p : t.pixels) p |= 0xFF000000u;
            index = static_cast<int>(list.textures.size());
            list.textures.push_back(std::move(t));
        } else {
            std::fprintf(stderr, "vx_frame_record: a texture of format %u is drawn without its pixels\n",
                         static_cast<unsigned>(desc.Format));
        }
        m_Indices[texture] = index;
        return index;
    }

    std::map<d3d::IDirect3DTexture9*, int> m_Indices;
    int m_Texture = -1;
    int m_Blend = 2;
    bool m_StageZeroSeen = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: vx_frame_record DEMO-FOLDER OUTPUT [FRAME] [REPLAY]\n");
        return 2;
    }
    const int frame = argc > 3 ? std::atoi(argv[3]) : 120;
    if (frame < 1 || frame > 100000) {
        std::fprintf(stderr, "vx_frame_record: bad frame number\n");
        return 2;
    }
    namespace p = vx::platform;
    p::ForceBackend(p::Backend::Headless);
    p::SetCurrentFolder(argv[1]);
    vx::core::CPackFileSystem::Init(argv[1], "");

    const bool replay = argc > 4;
    game::CGameApplication app;
    if (replay) {
        vx::core::CRandom::Instance().Seed(1);
        app.SetFixedFrameStep(game::kFixedStepMs);
        game::SetDemoControlsAtStart(true);
    }
    if (!app.Init()) {
        std::fprintf(stderr, "vx_frame_record: the game did not start\n");
        app.Shutdown();
        return 1;
    }
    if (replay) {
        vx::core::CInputPlayer& player = vx::core::CInputPlayer::Instance();
        if (!player.Load(vx::core::Utf8ToUtf16(argv[4]).c_str())) {
            std::fprintf(stderr, "vx_frame_record: cannot read the replay %s\n", argv[4]);
            app.Shutdown();
            return 1;
        }
        player.Start(app.GetTimeSystem().GetRootGroupTime());
    }
    vx::graphics::CRenderer& renderer = app.GetRenderer();
    vx::graphics::CVertexBatcher& batcher = vx::graphics::CRendererInternal::GetVertexBatcher(renderer);
    Recorder recorder;
    for (int i = 1; i <= frame; ++i) {
        p::WindowMessage msg;
        while (p::PeekWindowMessage(msg)) app.GetSystemIntegration()->WindowProc(msg);
        d3d::NullDevice* device = d3d::NullBackend::Instance().Device();
        if (i == frame) {
            batcher.SetSnapshotSink(&recorder);
            batcher.RequestSnapshot();
            // The device calls of the frame too: what it sends besides the draws.
            if (device) {
                device->SetRecording(true, false);
                device->ClearRecords();
            }
        }
        app.FrameUpdate();
        app.FrameRender();
        if (i == frame && device) {
            // The recorder's own read-backs are locks too, one per texture.
            const std::size_t locks = device->CallsOf(d3d::DeviceCall::LockRect).size();
            const std::size_t reads = recorder.list.textures.size();
            std::printf("frame %d device calls: %zu texture uploads, %zu texture binds, %zu render states, %zu draws\n",
                        frame, locks > reads ? locks - reads : 0, device->CallsOf(d3d::DeviceCall::SetTexture).size(),
                        device->CallsOf(d3d::DeviceCall::SetRenderState).size(),
                        device->CallsOf(d3d::DeviceCall::DrawPrimitiveUP).size());
            device->SetRecording(false, false);
        }
    }
    batcher.SetSnapshotSink(&vx::graphics::CRendererInternal::GetSnapshot(renderer));
    recorder.list.width = static_cast<std::uint32_t>(renderer.GetWidth());
    recorder.list.height = static_cast<std::uint32_t>(renderer.GetHeight());
    app.Shutdown();
    if (!recorder.written || recorder.list.draws.empty()) {
        std::fprintf(stderr, "vx_frame_record: frame %d drew nothing\n", frame);
        return 1;
    }
    if (!vx::bench::WriteDrawList(recorder.list, argv[2])) {
        std::fprintf(stderr, "vx_frame_record: cannot write %s\n", argv[2]);
        return 1;
    }
    std::size_t vertices = recorder.list.vertices.size();
    std::printf("frame %d: %zu textures, %zu draws, %zu vertices, %ux%u\n", frame, recorder.list.textures.size(),
                recorder.list.draws.size(), vertices, recorder.list.width, recorder.list.height);
    return 0;
}
