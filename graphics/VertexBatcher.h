#pragma once
// Collects the transformed vertices of consecutive draws in one 192,000-byte
// buffer and sends them to the device in as few DrawPrimitiveUP calls as
// possible, a primitive never split across two calls. It caches the device's
// texture-stage, sampler, blend, pixel-shader and render-target state so that
// only changed values reach the device, and it drives the frame's begin,
// clear and present. Main thread only.
//
// The cache holds a reference on every texture and shader it names (wanted or
// applied), so an object released by its owner while the cache still names it
// stays valid until the cache moves on; PrepareReset lets go of them all,
// because a device reset needs every render-target texture gone.
#include "core/math/Color.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderVertex.h"
#include "platform/d3d/D3D9.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace vx::graphics {

namespace d3d = vx::platform::d3d;

// Receiver of a frame snapshot's events while one is requested.
class IRenderSnapshotSink {
public:
    virtual void OnSnapshotBegin() = 0;
    virtual void OnTextureChange(d3d::IDirect3DTexture9* texture) = 0;
    virtual void OnBlendChange(int mode) = 0;
    virtual void OnDraw(int primitiveType, const void* vertices, int count) = 0;
    virtual void OnSnapshotWrite() = 0;

protected:
    ~IRenderSnapshotSink() = default;
};

class CVertexBatcher {
public:
    static constexpr int kBufferBytes = 192000;
    static constexpr int kStageCount = 2;
    static constexpr int kStageStates = 25;
    static constexpr int kNoPrimitive = INT_MAX;

    CVertexBatcher();
    ~CVertexBatcher();
    CVertexBatcher(const CVertexBatcher&) = delete;
    CVertexBatcher& operator=(const CVertexBatcher&) = delete;

    // Wanted state; it reaches the device with the next queued vertices.
    void SetTexture(int stage, d3d::IDirect3DTexture9* texture);
    void SetBlendMode(int mode);
    void SetPixelShader(d3d::IDirect3DPixelShader9* shader);
    // A render-target texture, or null for the back buffer.
    void SetRenderTarget(d3d::IDirect3DTexture9* texture);
    void SetStageState(int stage, int index, int value);

    // Vertices of the renderer's format (0x1C4, 32 bytes each).
    void DrawPrimitive(int primitiveType, const void* vertices, int count);
    // A list type (point, line, triangle list) takes whole primitives only: a
    // trailing partial primitive is dropped.
    void AddVertices(int primitiveType, const void* vertices, int count, std::uint32_t vertexFormat, int vertexSize);
    // Room for count vertices of the renderer's format, queued as DrawPrimitive
    // would queue them (states applied, a full buffer flushed first, never
    // split), for the caller to write in place before any other call of the
    // batcher; it saves the copy of vertices built on the side. Null for a
    // count that is not whole primitives of a list type or does not fit.
    RenderVertex* ReserveVertices(int primitiveType, int count);
    void Flush();
    void ApplyStates(bool force);
    bool StatesDiffer() const;
    // Before every device creation or reset: drops the references the cache
    // holds (the default state is sent in full afterwards).
    void PrepareReset();

    bool InitDeviceState();
    bool GetDisplayModes(std::vector<CDisplayMode>& modes);
    bool BeginScene();
    bool Present();
    bool Clear(const misc::Color& color);

    void RequestSnapshot() { m_SnapshotRequested = true; }
    void SetSnapshotSink(IRenderSnapshotSink* sink) { m_SnapshotSink = sink; }

    bool UsesEventQuery() const { return m_UseEventQuery; }
    int QueuedVertices() const { return m_QueuedVertices; }
    int CurrentPrimitiveType() const { return m_PrimitiveType; }

private:
    struct StageBlock {
        d3d::IDirect3DTexture9* Texture = nullptr;
        std::int32_t States[kStageStates] = {};
        bool operator==(const StageBlock& o) const;
    };
    struct PrimitiveInfo {
        int VerticesPerPrimitive;
        int MinimumVertices;
    };
    static const PrimitiveInfo kPrimitives[7];

    // Moves a cached reference: the new object is held, the old one let go.
    template <class T>
    static void Hold(T*& slot, T* object);
    // Flushes and applies the wanted states when they, the primitive type or
    // the vertex layout differ from what is queued.
    void PrepareQueue(int type, std::uint32_t vertexFormat, int vertexSize);
    static d3d::IDirect3DDevice9* Device();

    bool m_UseEventQuery = true;
    bool m_Dirty = false;
    bool m_SnapshotRequested = false;
    int m_StageCount = kStageCount;
    StageBlock m_WantedStages[kStageCount];
    StageBlock m_AppliedStages[kStageCount];
    int m_WantedBlendMode = 0;
    int m_AppliedBlendMode = 0;
    d3d::IDirect3DPixelShader9* m_WantedShader = nullptr;
    d3d::IDirect3DPixelShader9* m_AppliedShader = nullptr;
    d3d::IDirect3DTexture9* m_WantedTarget = nullptr;
    d3d::IDirect3DTexture9* m_AppliedTarget = nullptr;
    int m_PrimitiveType = kNoPrimitive;
    int m_CallerPrimitiveType = kNoPrimitive;
    std::uint32_t m_VertexFormat = 0;
    int m_VertexSize = 0;
    int m_Capacity = 0; // vertices of the current size the buffer holds
    int m_QueuedVertices = 0;
    IRenderSnapshotSink* m_SnapshotSink = nullptr;
    alignas(16) unsigned char m_Buffer[kBufferBytes];
};

} // namespace vx::graphics
