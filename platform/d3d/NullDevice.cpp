#include "platform/d3d/NullDevice.h"

#include "platform/NativeWindow.h"

#include <cstring>

namespace vx::platform::d3d {

// ---- control ----

NullBackend& NullBackend::Instance()
{
    // Allocated once and not deleted, so a device destroyed during process exit can still reach
    // the control from its destructor.
    static NullBackend* backend = new NullBackend();
    return *backend;
}

NullBackend::NullBackend() { Restore(); }

// Also run by the constructor, so the defaults are set in one place. m_Device is not touched: a
// living device stays registered, although the creation count goes back to 0.
void NullBackend::Restore()
{
    m_Failures.clear();
    m_QueriesSupported = true;
    m_QueryPendingPolls = 0;
    m_Compressed = true;
    m_MemoryLimit = 0;
    m_ObjectCalls.clear();
    m_DevicesCreated = 0;
    // The headless platform's desktop is 1920x1080.
    m_Modes.clear();
    const UINT sizes[][2] = {{800, 600},  {1024, 768}, {1280, 720}, {1280, 1024},
                             {1366, 768}, {1600, 900}, {1920, 1080}};
    for (const auto& s : sizes) m_Modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, D3DFMT_X8R8G8B8});
    m_Desktop = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
}

void NullBackend::FailNext(DeviceCall call, HRESULT result, int times)
{
    // A new entry replaces the earlier one for the same call kind; counts do not add up. FailNext
    // with 3 and then with 1 leaves one failure.
    if (times <= 0)
        m_Failures.erase(call);
    else
        m_Failures[call] = Failure{result, times};
}

void NullBackend::FailAlways(DeviceCall call, HRESULT result) { m_Failures[call] = Failure{result, -1}; }

void NullBackend::ClearFailures() { m_Failures.clear(); }

// Uses up one injected failure, or answers D3D_OK when none is set. With times at 2 the first call
// lowers it to 1, the second to 0 and erases the entry, and the third finds nothing. The -1 of
// FailAlways fails the greater-than-zero check, so that entry stays until it is cleared or
// replaced.
HRESULT NullBackend::TakeFailure(DeviceCall call)
{
    auto it = m_Failures.find(call);
    if (it == m_Failures.end()) return D3D_OK;
    const HRESULT r = it->second.result;
    if (it->second.times > 0 && --it->second.times == 0) m_Failures.erase(it);
    return r;
}

void NullBackend::SetDevice(NullDevice* device)
{
    m_Device = device;
    // Unregistering with null does not count as a creation.
    if (device) ++m_DevicesCreated;
}

// ---- objects ----

namespace {

class NullQuery : public detail::RefCounted<IDirect3DQuery9> {
public:
    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    HRESULT Issue(DWORD flags) override
    {
        // The poll count is read at issue time, so a later SetQueryPendingPolls affects the next
        // issue and not a query already waiting.
        if (flags & D3DISSUE_END) m_Pending = NullBackend::Instance().QueryPendingPolls();
        return D3D_OK;
    }
    // Counts down one poll per call whatever the flags are. With 2 pending polls the answers are
    // S_FALSE, S_FALSE, S_OK, and S_OK from then on. A query that was never issued answers S_OK at
    // once.
    HRESULT GetData(void* data, DWORD size, DWORD) override
    {
        if (m_Pending > 0) {
            --m_Pending;
            return S_FALSE;
        }
        // A caller may pass no buffer just to poll the status. The copy is cut to the smaller of
        // the two sizes, so a short buffer is not overrun.
        if (data && size) {
            const BOOL done = TRUE;
            std::memcpy(data, &done, size < sizeof done ? size : sizeof done);
        }
        return S_OK;
    }

private:
    int m_Pending = 0;
};

class NullPixelShader : public detail::RefCounted<IDirect3DPixelShader9> {};

} // namespace

class NullDirect3D : public detail::RefCounted<IDirect3D9> {
public:
    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        // The same adapter and format conditions as in EnumAdapterModes, so each index below the
        // returned count can be enumerated.
        if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
        return static_cast<UINT>(NullBackend::Instance().DisplayModes().size());
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        const auto& modes = NullBackend::Instance().DisplayModes();
        if (!out || adapter != 0 || format != D3DFMT_X8R8G8B8 || mode >= modes.size()) return D3DERR_INVALIDCALL;
        *out = modes[mode];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        if (!out || adapter != 0) return D3DERR_INVALIDCALL;
        *out = NullBackend::Instance().DesktopMode();
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT format) override
    {
        if (adapter != 0) return D3DERR_INVALIDCALL;
        // FormatKnown is static because this question comes before a device exists; the device's
        // FormatSupported gives the same answer later.
        return NullDevice::FormatKnown(format, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (!caps || adapter != 0) return D3DERR_INVALIDCALL;
        // Taken after the argument check, so an invalid call does not use up an injected failure.
        // CreateDevice does it the other way round.
        const HRESULT injected = NullBackend::Instance().TakeFailure(DeviceCall::GetDeviceCaps);
        if (FAILED(injected)) return injected;
        *caps = D3DCAPS9{};
        caps->DeviceType = type;
        caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
        // The same 8192 that NullDevice::MaxTextureSize returns; change them together.
        caps->MaxTextureWidth = 8192;
        caps->MaxTextureHeight = 8192;
        caps->MaxTextureBlendStages = 2;
        caps->MaxSimultaneousTextures = 2;
        caps->PixelShaderVersion = 0xFFFF0200u; // 2.0: the null device accepts any byte code
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        NullBackend& control = NullBackend::Instance();
        // The failure is taken before the arguments are checked, so even an invalid call uses it
        // up, and the injected code wins over D3DERR_INVALIDCALL.
        HRESULT hr = control.TakeFailure(DeviceCall::CreateDevice);
        if (device) *device = nullptr;
        if (hr == D3D_OK && (!device || !parameters || adapter != 0 || type != D3DDEVTYPE_HAL)) hr = D3DERR_INVALIDCALL;
        // One window is enough: either the focus window or the one named in the parameters. The
        // parameters pointer is known to be set here, because the line before turned null into an
        // error.
        if (hr == D3D_OK && !focusWindow && !parameters->hDeviceWindow) hr = D3DERR_INVALIDCALL;
        NullDevice* d = nullptr;
        if (hr == D3D_OK) {
            // The constructor copies the parameters before Initialise receives the caller's
            // structure, so RequestedParameters keeps what was asked for.
            d = new NullDevice(this, focusWindow, behaviorFlags, *parameters);
            hr = d->Initialise(parameters);
            if (FAILED(hr)) {
                // A device that failed to initialise is released before it is registered, so
                // Device() does not show it and DevicesCreated does not count it.
                d->Release();
                d = nullptr;
            }
        }
        if (d) {
            control.SetDevice(d);
            *device = d;
        }
        // Failed attempts are logged too, with a null device and the error code.
        control.RecordObjectCall(CallRecord{DeviceCall::CreateDevice, adapter, type, behaviorFlags, d, hr});
        return hr;
    }
};

// ---- device ----

NullDevice::NullDevice(IDirect3D9* direct3D, HWND focusWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& requested)
    : DeviceBase(direct3D, focusWindow, behaviorFlags), m_Requested(requested)
{}

NullDevice::~NullDevice()
{
    // The check matters when two devices overlap: destroying the older one must not unregister the
    // newer one.
    if (NullBackend::Instance().Device() == this) NullBackend::Instance().SetDevice(nullptr);
}

bool NullDevice::FormatKnown(D3DFORMAT format, DWORD usage)
{
    bool block = false;
    if (FormatBytes(format, &block) == 0) return false;
    // Block formats depend on the switch in NullBackend, so the answer for the same format can
    // change between calls.
    if (block && !NullBackend::Instance().CompressedTexturesSupported()) return false;
    if ((usage & D3DUSAGE_RENDERTARGET) && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return false;
    return true;
}

bool NullDevice::FormatSupported(D3DFORMAT format, DWORD usage) const { return FormatKnown(format, usage); }

HRESULT NullDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // Copied before the base class runs, for the same reason as at creation. It is stored even
    // when the reset then fails.
    if (parameters) m_Requested = *parameters;
    return DeviceBase::Reset(parameters);
}

// Returns copies, so the result stays usable after ClearRecords or when the log starts over.
std::vector<CallRecord> NullDevice::CallsOf(DeviceCall call) const
{
    std::vector<CallRecord> out;
    for (const CallRecord& r : m_Calls)
        if (r.call == call) out.push_back(r);
    return out;
}

void NullDevice::ClearRecords()
{
    m_Calls.clear();
    m_Draws.clear();
    // This total counts the bytes held in m_Draws, so the two are reset together. The reset and
    // present counts are kept.
    m_KeptVertexBytes = 0;
}

void NullDevice::SetRecording(bool calls, bool keepVertices)
{
    // Turning calls off stops the draw records too, whatever keepVertices says. Records already
    // made stay.
    m_RecordCalls = calls;
    m_KeepVertices = keepVertices;
}

HRESULT NullDevice::InjectedFailure(DeviceCall call) { return NullBackend::Instance().TakeFailure(call); }

void NullDevice::OnCall(const CallRecord& record)
{
    if (!m_RecordCalls) return;
    // A long headless run must not grow without end: the log starts over.
    if (m_Calls.size() >= kMaxCallRecords) m_Calls.clear();
    m_Calls.push_back(record);
}

HRESULT NullDevice::BackendReset(const D3DPRESENT_PARAMETERS&)
{
    ++m_Resets;
    return D3D_OK;
}

HRESULT NullDevice::BackendClear(DWORD, const D3DRECT*, DWORD, D3DCOLOR) { return D3D_OK; }

HRESULT NullDevice::BackendDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* vertices,
                                UINT stride)
{
    if (!m_RecordCalls) return D3D_OK;
    // Checked before the new record is added, so the draw that crosses the byte limit is still
    // kept whole and the next one starts over.
    if (m_Draws.size() >= kMaxDrawRecords || m_KeptVertexBytes >= kMaxVertexBytes) {
        m_Draws.clear();
        m_KeptVertexBytes = 0;
    }
    DrawRecord d;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.vertexCount = vertexCount;
    d.stride = stride;
    d.fvf = CurrentFVF();
    if (m_KeepVertices) {
        const BYTE* p = static_cast<const BYTE*>(vertices);
        // Copies the bytes, since the caller may reuse its buffer after the draw. 4 vertices with
        // a stride of 28 give 112 bytes; the pointer must be readable for that length.
        d.vertices.assign(p, p + static_cast<std::size_t>(vertexCount) * stride);
        m_KeptVertexBytes += d.vertices.size();
    }
    d.textures[0] = BoundTexture(0);
    d.textures[1] = BoundTexture(1);
    d.srcBlend = RenderStateValue(D3DRS_SRCBLEND);
    d.destBlend = RenderStateValue(D3DRS_DESTBLEND);
    d.renderTarget = CurrentRenderTarget();
    m_Draws.push_back(std::move(d));
    return D3D_OK;
}

HRESULT NullDevice::BackendPresent()
{
    ++m_Presents;
    return D3D_OK;
}

detail::TextureBase* NullDevice::BackendCreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                                      D3DFORMAT format, D3DPOOL pool, HRESULT* result)
{
    auto* t = new detail::TextureBase(this, width, height, levels, usage, format, pool);
    *result = t->Allocated() ? D3D_OK : E_OUTOFMEMORY;
    const std::size_t limit = NullBackend::Instance().TextureMemoryLimit();
    // Checked once the texture exists; a total equal to the limit still passes. The texture is
    // returned along with the error, so the caller must look at the result and not just at the
    // pointer.
    if (*result == D3D_OK && limit != 0 && LiveTextureBytes() > limit) *result = D3DERR_OUTOFVIDEOMEMORY;
    return t;
}

HRESULT NullDevice::BackendCreateQuery(D3DQUERYTYPE, IDirect3DQuery9** query)
{
    if (!NullBackend::Instance().QueriesSupported()) return D3DERR_NOTAVAILABLE;
    // A null query pointer asks whether queries are supported, without creating one.
    if (query) *query = new NullQuery();
    return D3D_OK;
}

HRESULT NullDevice::BackendCreatePixelShader(const DWORD*, IDirect3DPixelShader9** shader)
{
    *shader = new NullPixelShader();
    return D3D_OK;
}

namespace detail {
// The caller owns the returned object and gives it up with Release.
IDirect3D9* CreateNullDirect3D() { return new NullDirect3D(); }
} // namespace detail

} // namespace vx::platform::d3d
