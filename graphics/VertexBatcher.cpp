/*
 * Draws append vertices to one buffer, which goes to the device when the wanted state, primitive
 * type or vertex layout changes, the buffer fills, the frame is presented or a caller flushes.
 * Setters only record wanted values; PrepareQueue sends the old batch under its own state, then
 * applies the new one. The applied fields mirror what the device was last given. InitDeviceState
 * has to come first on a new or reset device; each frame then runs BeginScene, the draws and
 * Present.
 */
#include "graphics/VertexBatcher.h"

#include "core/log/Log.h"
#include "graphics/D3DDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vx::graphics {

using namespace vx::platform::d3d;

namespace {

// The cached stage-state indices that reach the device, in the order they are
// sent; indices 13 and up are sampler states.
struct UsedState {
    // Index is the slot in StageBlock::States, Type the device's own number. For stage states the
    // two are equal, but not for samplers: slot 13 goes out as D3DSAMP_ADDRESSU, which is 1.
    int Index;
    bool Sampler;
    DWORD Type;
};
constexpr UsedState kUsedStates[] = {
    {1, false, D3DTSS_COLOROP},        {2, false, D3DTSS_COLORARG1},  {3, false, D3DTSS_COLORARG2},
    {4, false, D3DTSS_ALPHAOP},        {5, false, D3DTSS_ALPHAARG1},  {6, false, D3DTSS_ALPHAARG2},
    {11, false, D3DTSS_TEXCOORDINDEX}, {13, true, D3DSAMP_ADDRESSU},  {14, true, D3DSAMP_ADDRESSV},
    {16, true, D3DSAMP_MAGFILTER},     {17, true, D3DSAMP_MINFILTER}, {18, true, D3DSAMP_MIPFILTER},
};

// The longest wait for the graphics processor at a present.
constexpr auto kMaxQueryWait = std::chrono::seconds(1);

// Shared by all batchers, so a draw that fails every frame logs once per run.
bool g_DropWarned = false;

} // namespace

// Indexed by Direct3D primitive type. The first number is the multiple a vertex count is cut down
// to, the second the fewest vertices that make a primitive. Strips and fans have a multiple of 1
// because each vertex past the minimum adds a primitive: a triangle strip of 5 makes 3.
const CVertexBatcher::PrimitiveInfo CVertexBatcher::kPrimitives[7] = {
    {0, 0}, // no type 0
    {1, 1}, // point list
    {2, 2}, // line list
    {1, 2}, // line strip
    {3, 3}, // triangle list
    {1, 3}, // triangle strip
    {1, 3}, // triangle fan
};

// Compares the slots outside kUsedStates too, so changing one of those also ends the batch.
bool CVertexBatcher::StageBlock::operator==(const StageBlock& o) const
{
    return Texture == o.Texture && std::equal(States, States + kStageStates, o.States);
}

// The new object gains its reference and enters the slot before the old one is released, so the
// slot never names an object it has no reference on. Null simply empties the slot.
template <class T>
void CVertexBatcher::Hold(T*& slot, T* object)
{
    if (slot == object) return;
    if (object) object->AddRef();
    T* old = slot;
    slot = object;
    if (old) old->Release();
}

IDirect3DDevice9* CVertexBatcher::Device() { return CD3DDevice::Instance().GetDevice(); }

CVertexBatcher::CVertexBatcher() = default;

CVertexBatcher::~CVertexBatcher() { PrepareReset(); }

// The comparison must come before Hold overwrites the slot, or the change would go unnoticed.
// m_Dirty is only a hint: setting A, then B, then A again leaves it true, yet StatesDiffer finds
// no difference and the batch carries on.
void CVertexBatcher::SetTexture(int stage, IDirect3DTexture9* texture)
{
    if (stage < 0 || stage >= kStageCount) return;
    if (m_WantedStages[stage].Texture != texture) m_Dirty = true;
    Hold(m_WantedStages[stage].Texture, texture);
}

void CVertexBatcher::SetBlendMode(int mode)
{
    if (m_WantedBlendMode != mode) m_Dirty = true;
    m_WantedBlendMode = mode;
}

void CVertexBatcher::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (m_WantedShader != shader) m_Dirty = true;
    Hold(m_WantedShader, shader);
}

void CVertexBatcher::SetRenderTarget(IDirect3DTexture9* texture)
{
    if (m_WantedTarget != texture) m_Dirty = true;
    Hold(m_WantedTarget, texture);
}

void CVertexBatcher::SetStageState(int stage, int index, int value)
{
    if (stage < 0 || stage >= kStageCount || index < 0 || index >= kStageStates) return;
    if (m_WantedStages[stage].States[index] != value) m_Dirty = true;
    m_WantedStages[stage].States[index] = value;
}

// Compares against the cache, not the device, so a state set on the device directly goes unseen
// here until a forced ApplyStates.
bool CVertexBatcher::StatesDiffer() const
{
    if (m_WantedTarget != m_AppliedTarget || m_WantedShader != m_AppliedShader ||
        m_WantedBlendMode != m_AppliedBlendMode)
        return true;
    for (int s = 0; s < m_StageCount; ++s)
        if (!(m_WantedStages[s] == m_AppliedStages[s])) return true;
    return false;
}

void CVertexBatcher::DrawPrimitive(int primitiveType, const void* vertices, int count)
{
    AddVertices(primitiveType, vertices, count, kRenderVertexFormat, static_cast<int>(sizeof(RenderVertex)));
}

// The vertices are copied, so the caller may reuse its memory on return. Rejected arguments leave
// the queue and the cached state untouched. Of 7 triangle-list vertices 6 are kept; 2 are cut to 0
// and nothing is drawn.
void CVertexBatcher::AddVertices(int type, const void* vertices, int count, std::uint32_t vertexFormat, int vertexSize)
{
    if (!vertices || count <= 0 || type < 1 || type > 6 || vertexSize <= 0 || vertexSize > kBufferBytes) return;
    const PrimitiveInfo& prim = kPrimitives[type];
    // Whole primitives of the type (constant divisors: no division per draw).
    auto whole = [per = prim.VerticesPerPrimitive](int n) { return per == 3 ? n - n % 3 : per == 2 ? n & ~1 : n; };
    // A list keeps whole primitives, or later vertices would pair up wrongly.
    count = whole(count);
    if (count < prim.MinimumVertices) return;

    // Must run before m_Capacity is read, since a new vertex size changes it.
    PrepareQueue(type, vertexFormat, vertexSize);

    const unsigned char* src = static_cast<const unsigned char*>(vertices);
    const std::size_t size = static_cast<std::size_t>(vertexSize);
    const int capacity = m_Capacity;
    int remaining = count;
    // Tops up the buffer with whole primitives and flushes until the rest fits. With 32-byte
    // vertices the capacity is 6,000: if 5,990 are queued and 30 triangle-list vertices arrive,
    // the room for 10 takes 9, the flush sends 5,999, and the other 21 start the emptied buffer.
    while (capacity - m_QueuedVertices < remaining) {
        int k = whole(capacity - m_QueuedVertices);
        // With vertices queued, a k of 0 just leads to a flush that frees room. With an empty
        // buffer it would loop forever, hence the return below: vertices of 100,000 bytes give a
        // capacity of 1, too small for a triangle.
        if (k < prim.MinimumVertices) k = 0;
        if (k == 0 && m_QueuedVertices == 0) {
            // Not even one primitive fits an empty buffer.
            if (!g_DropWarned) {
                g_DropWarned = true;
                core::CLog::Instance().Write("graphics", 2, "%d vertices of %d bytes do not fit the batch, dropped",
                                             remaining, vertexSize);
            }
            m_Dirty = false;
            return;
        }
        std::memcpy(m_Buffer + static_cast<std::size_t>(m_QueuedVertices) * size, src,
                    static_cast<std::size_t>(k) * size);
        m_QueuedVertices += k;
        Flush();
        src += static_cast<std::size_t>(k) * size;
        remaining -= k;
    }
    std::memcpy(m_Buffer + static_cast<std::size_t>(m_QueuedVertices) * size, src,
                static_cast<std::size_t>(remaining) * size);
    m_QueuedVertices += remaining;
    // PrepareQueue has dealt with the wanted state, so later draws skip the full comparison until
    // a setter changes something.
    m_Dirty = false;
}

void CVertexBatcher::PrepareQueue(int type, std::uint32_t vertexFormat, int vertexSize)
{
    if ((m_Dirty && StatesDiffer()) || type != m_PrimitiveType || vertexFormat != m_VertexFormat ||
        vertexSize != m_VertexSize) {
        // The order matters: queued vertices need the device state, type and vertex size they were
        // queued under, and all of these are replaced next.
        Flush();
        ApplyStates(false);
        m_PrimitiveType = type;
        m_CallerPrimitiveType = type;
        m_VertexFormat = vertexFormat;
        m_VertexSize = vertexSize;
        m_Capacity = kBufferBytes / vertexSize;
    }
}

// The count joins the queue before the caller has written anything, so a flush in between would
// draw leftover bytes. Requests are never cut or split: with 5,998 of 6,000 places taken, asking
// for 6 flushes first and returns the start of the buffer.
RenderVertex* CVertexBatcher::ReserveVertices(int type, int count)
{
    constexpr int kSize = static_cast<int>(sizeof(RenderVertex));
    if (type != D3DPT_POINTLIST && type != D3DPT_LINELIST && type != D3DPT_TRIANGLELIST) return nullptr;
    const int per = kPrimitives[type].VerticesPerPrimitive;
    if (count <= 0 || count % per != 0 || count > kBufferBytes / kSize) return nullptr;
    PrepareQueue(type, kRenderVertexFormat, kSize);
    if (m_Capacity - m_QueuedVertices < count) Flush();
    auto* room = reinterpret_cast<RenderVertex*>(m_Buffer + static_cast<std::size_t>(m_QueuedVertices) * kSize);
    m_QueuedVertices += count;
    m_Dirty = false;
    return room;
}

void CVertexBatcher::Flush()
{
    if (m_QueuedVertices == 0) return;
    const int n = m_QueuedVertices;
    // Emptied before the device check, so without a device the vertices are dropped instead of
    // piling up.
    m_QueuedVertices = 0;
    IDirect3DDevice9* device = Device();
    if (!device) return;
    int primitives = 0;
    // Six vertices make 3 listed lines, 5 line-strip segments, 2 listed triangles or 4 strip or
    // fan triangles.
    switch (m_PrimitiveType) {
    case D3DPT_POINTLIST: primitives = n; break;
    case D3DPT_LINELIST: primitives = n / 2; break;
    case D3DPT_LINESTRIP: primitives = n - 1; break;
    case D3DPT_TRIANGLELIST: primitives = n / 3; break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: primitives = n - 2; break;
    default: break;
    }
    if (primitives > 0)
        device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(m_PrimitiveType), static_cast<UINT>(primitives), m_Buffer,
                                static_cast<UINT>(m_VertexSize));
    if (m_SnapshotRequested && m_SnapshotSink) m_SnapshotSink->OnDraw(m_CallerPrimitiveType, m_Buffer, n);
}

// Does not flush, so any vertices still queued would be drawn with the new state. With force,
// values are sent even where the cache matches, for moments when the device may have drifted from
// it. Without a device the applied side stays as it was and the differences remain pending.
void CVertexBatcher::ApplyStates(bool force)
{
    IDirect3DDevice9* device = Device();
    if (!device) return;
    for (int s = 0; s < m_StageCount; ++s) {
        StageBlock& want = m_WantedStages[s];
        StageBlock& have = m_AppliedStages[s];
        for (const UsedState& u : kUsedStates) {
            if (!force && want.States[u.Index] == have.States[u.Index]) continue;
            const DWORD value = static_cast<DWORD>(want.States[u.Index]);
            if (u.Sampler)
                device->SetSamplerState(static_cast<DWORD>(s), static_cast<D3DSAMPLERSTATETYPE>(u.Type), value);
            else
                device->SetTextureStageState(static_cast<DWORD>(s), static_cast<D3DTEXTURESTAGESTATETYPE>(u.Type),
                                             value);
            have.States[u.Index] = want.States[u.Index];
        }
        // The unused entries follow too, so the blocks compare equal.
        std::copy(want.States, want.States + kStageStates, have.States);
        if (force || want.Texture != have.Texture) {
            device->SetTexture(static_cast<DWORD>(s), want.Texture);
            Hold(have.Texture, want.Texture);
            if (m_SnapshotRequested && m_SnapshotSink) m_SnapshotSink->OnTextureChange(want.Texture);
        }
    }
    if (force || m_WantedTarget != m_AppliedTarget) {
        if (m_WantedTarget) {
            IDirect3DSurface9* surface = nullptr;
            if (SUCCEEDED(m_WantedTarget->GetSurfaceLevel(0, &surface)) && surface) {
                device->SetRenderTarget(0, surface);
                // GetSurfaceLevel added a reference for this call; the device keeps its own.
                surface->Release();
            }
        } else if (IDirect3DSurface9* back = CD3DDevice::Instance().GetBackBuffer()) {
            device->SetRenderTarget(0, back);
        }
        Hold(m_AppliedTarget, m_WantedTarget);
    }
    if (force || m_WantedShader != m_AppliedShader) {
        device->SetPixelShader(m_WantedShader);
        Hold(m_AppliedShader, m_WantedShader);
    }
    if (force || m_WantedBlendMode != m_AppliedBlendMode) {
        bool sent = true;
        // Mode 1 overwrites the target, mode 2 mixes by source alpha (0.25 keeps three quarters of
        // what is there), and mode 3 adds the source scaled by its alpha.
        switch (m_WantedBlendMode) {
        case 1:
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            break;
        case 2:
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            break;
        case 3:
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            break;
        // Any other mode leaves the device's factors alone, but is still recorded as applied
        // below, or StatesDiffer would go on reporting a difference.
        default: sent = false; break;
        }
        m_AppliedBlendMode = m_WantedBlendMode;
        if (sent && m_SnapshotRequested && m_SnapshotSink) m_SnapshotSink->OnBlendChange(m_WantedBlendMode);
    }
}

// Queued vertices are discarded, not drawn. Numeric states stay in the cache and nothing is sent,
// so the cache says nothing reliable about a reset device until InitDeviceState has run.
void CVertexBatcher::PrepareReset()
{
    for (int s = 0; s < kStageCount; ++s) {
        Hold(m_WantedStages[s].Texture, static_cast<IDirect3DTexture9*>(nullptr));
        Hold(m_AppliedStages[s].Texture, static_cast<IDirect3DTexture9*>(nullptr));
    }
    Hold(m_WantedTarget, static_cast<IDirect3DTexture9*>(nullptr));
    Hold(m_AppliedTarget, static_cast<IDirect3DTexture9*>(nullptr));
    Hold(m_WantedShader, static_cast<IDirect3DPixelShader9*>(nullptr));
    Hold(m_AppliedShader, static_cast<IDirect3DPixelShader9*>(nullptr));
    m_QueuedVertices = 0;
}

// Sets up the wanted side and lets a forced ApplyStates send it. Apart from the blend factors, the
// render states and vertex format set directly here are outside the cache, so no later ApplyStates
// restores them if other code changes them.
bool CVertexBatcher::InitDeviceState()
{
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    m_Dirty = false;
    m_WantedBlendMode = 2;
    m_AppliedBlendMode = 0;
    Hold(m_WantedShader, static_cast<IDirect3DPixelShader9*>(nullptr));
    Hold(m_AppliedShader, static_cast<IDirect3DPixelShader9*>(nullptr));
    Hold(m_WantedTarget, static_cast<IDirect3DTexture9*>(nullptr));
    Hold(m_AppliedTarget, static_cast<IDirect3DTexture9*>(nullptr));

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_CLIPPING, FALSE);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetFVF(kRenderVertexFormat);

    for (int s = 0; s < kStageCount; ++s) {
        StageBlock& b = m_WantedStages[s];
        Hold(b.Texture, static_cast<IDirect3DTexture9*>(nullptr));
        std::fill(b.States, b.States + kStageStates, 0);
        // Only stage 0 is active by default. It multiplies the texture by D3DTA_CURRENT, which at
        // the first stage means the vertex's diffuse colour.
        const std::int32_t op = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        b.States[D3DTSS_COLOROP] = op;
        b.States[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        b.States[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        b.States[D3DTSS_ALPHAOP] = op;
        b.States[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        b.States[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        b.States[D3DTSS_TEXCOORDINDEX] = 0;
        b.States[13] = D3DTADDRESS_CLAMP;
        b.States[14] = D3DTADDRESS_CLAMP;
        b.States[16] = D3DTEXF_LINEAR;
        b.States[17] = D3DTEXF_LINEAR;
        b.States[18] = D3DTEXF_NONE;
    }
    ApplyStates(true);
    return true;
}

// Needs the Direct3D object but no device. Modes that fail to enumerate are skipped, and sizes
// offered at several refresh rates appear repeatedly, as no duplicates are removed.
bool CVertexBatcher::GetDisplayModes(std::vector<CDisplayMode>& modes)
{
    modes.clear();
    IDirect3D9* direct3D = CD3DDevice::Instance().GetDirect3D();
    if (!direct3D) return false;
    const UINT n = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < n; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode))) continue;
        modes.push_back(CDisplayMode{static_cast<std::int32_t>(mode.Width), static_cast<std::int32_t>(mode.Height), 1});
    }
    return true;
}

bool CVertexBatcher::BeginScene()
{
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    if (CheckD3DResult(device->BeginScene(), "Begin scene", 0)) return false;
    Clear(misc::Color(0xFF000000u));
    if (m_SnapshotRequested && m_SnapshotSink) m_SnapshotSink->OnSnapshotBegin();
    for (int s = 0; s < m_StageCount; ++s) Hold(m_WantedStages[s].Texture, static_cast<IDirect3DTexture9*>(nullptr));
    // Sends everything, so the frame starts from the cached state whatever was set directly
    // before. The sink's begin event comes earlier because this call already reports texture and
    // blend changes.
    ApplyStates(true);
    m_QueuedVertices = 0;
    // Matches no drawable type, so the frame's first draw always goes through PrepareQueue's full
    // set-up.
    m_PrimitiveType = kNoPrimitive;
    return true;
}

bool CVertexBatcher::Clear(const misc::Color& color)
{
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, color.ToArgb(), 0.0f, 0);
    return true;
}

bool CVertexBatcher::Present()
{
    IDirect3DDevice9* device = Device();
    if (!device) {
        m_QueuedVertices = 0;
        return false;
    }
    // Has to precede EndScene, as Direct3D 9 accepts draws only inside a scene.
    Flush();
    // m_Dirty can stay as it is, because the next BeginScene applies everything; the applied side
    // keeps its references until then.
    for (int s = 0; s < m_StageCount; ++s) Hold(m_WantedStages[s].Texture, static_cast<IDirect3DTexture9*>(nullptr));
    device->EndScene();

    IDirect3DQuery9* query = nullptr;
    if (m_UseEventQuery) {
        if (CheckD3DResult(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), "Create query", 2) || !query) {
            // No event queries here: never ask again.
            m_UseEventQuery = false;
            query = nullptr;
        } else {
            // Issued after the frame's last draw, so it signals once the graphics processor has
            // finished them.
            query->Issue(D3DISSUE_END);
        }
    }
    const bool presented = !CheckD3DResult(device->Present(nullptr, nullptr, nullptr, nullptr), "Present", 0);
    if (query) {
        if (presented) {
            // Keeps the main thread from running more than a frame ahead.
            const auto start = std::chrono::steady_clock::now();
            BYTE done = 0;
            // S_FALSE means still pending; success or an error ends the wait. The flush flag
            // pushes the commands out, without which the event might never be reached.
            while (query->GetData(&done, 1, D3DGETDATA_FLUSH) == S_FALSE &&
                   std::chrono::steady_clock::now() - start < kMaxQueryWait)
                std::this_thread::yield();
        }
        query->Release();
    }
    // A request lasts until the next present that has a device, and is cleared even when no sink
    // is set.
    if (m_SnapshotRequested) {
        if (m_SnapshotSink) m_SnapshotSink->OnSnapshotWrite();
        m_SnapshotRequested = false;
    }
    return true;
}

} // namespace vx::graphics
