#pragma once
// The null device: it draws nothing, but keeps every texture's pixels (for
// read-back and hit tests), records the calls it receives and can be told to
// fail calls and to lose itself, so the engine's device handling can be tested
// without a graphics processor.
//
// NullBackend is the process-wide control: failures to inject, whether event
// queries exist, the adapter's modes, a texture memory limit, and the device
// currently alive.
#include "platform/d3d/DeviceBase.h"

#include <cstddef>
#include <map>
#include <vector>

namespace vx::platform::d3d {

class NullDevice;

struct DrawRecord {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT vertexCount = 0;
    UINT stride = 0;
    DWORD fvf = 0;
    std::vector<BYTE> vertices; // empty unless vertex keeping is on
    IDirect3DBaseTexture9* textures[2] = {};
    DWORD srcBlend = 0;
    DWORD destBlend = 0;
    IDirect3DSurface9* renderTarget = nullptr;
};

class NullBackend {
public:
    static NullBackend& Instance();

    // The next `times` calls of that kind fail with result (0 times: clears).
    void FailNext(DeviceCall call, HRESULT result, int times = 1);
    // Every call of that kind fails until cleared.
    void FailAlways(DeviceCall call, HRESULT result);
    void ClearFailures();
    HRESULT TakeFailure(DeviceCall call);

    void SetQueriesSupported(bool supported) { m_QueriesSupported = supported; }
    bool QueriesSupported() const { return m_QueriesSupported; }
    // An issued event query answers S_FALSE this many times before S_OK.
    void SetQueryPendingPolls(int polls) { m_QueryPendingPolls = polls; }
    int QueryPendingPolls() const { return m_QueryPendingPolls; }
    void SetCompressedTexturesSupported(bool supported) { m_Compressed = supported; }
    bool CompressedTexturesSupported() const { return m_Compressed; }
    // Bytes of textures the device holds at most (0: no limit); creation beyond
    // fails with D3DERR_OUTOFVIDEOMEMORY.
    void SetTextureMemoryLimit(std::size_t bytes) { m_MemoryLimit = bytes; }
    std::size_t TextureMemoryLimit() const { return m_MemoryLimit; }

    void SetDisplayModes(std::vector<D3DDISPLAYMODE> modes) { m_Modes = std::move(modes); }
    const std::vector<D3DDISPLAYMODE>& DisplayModes() const { return m_Modes; }
    D3DDISPLAYMODE DesktopMode() const { return m_Desktop; }

    // Calls made on the Direct3D object (CreateDevice), which has no device yet.
    const std::vector<CallRecord>& ObjectCalls() const { return m_ObjectCalls; }
    void RecordObjectCall(const CallRecord& r) { m_ObjectCalls.push_back(r); }

    NullDevice* Device() const { return m_Device; }
    int DevicesCreated() const { return m_DevicesCreated; }
    void SetDevice(NullDevice* device);

    // Back to the state of a fresh process (no failures, queries on, default modes).
    void Restore();

private:
    NullBackend();
    struct Failure {
        HRESULT result = D3D_OK;
        int times = 0; // -1: always
    };
    std::map<DeviceCall, Failure> m_Failures;
    bool m_QueriesSupported = true;
    int m_QueryPendingPolls = 0;
    bool m_Compressed = true;
    std::size_t m_MemoryLimit = 0;
    std::vector<D3DDISPLAYMODE> m_Modes;
    D3DDISPLAYMODE m_Desktop{};
    std::vector<CallRecord> m_ObjectCalls;
    NullDevice* m_Device = nullptr;
    int m_DevicesCreated = 0;
};

class NullDevice : public detail::DeviceBase {
public:
    NullDevice(IDirect3D9* direct3D, HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& requested);
    ~NullDevice() override;

    // The parameters as the caller passed them to the last CreateDevice or Reset
    // (PresentParameters holds them as the device filled them in).
    const D3DPRESENT_PARAMETERS& RequestedParameters() const { return m_Requested; }
    int ResetCount() const { return m_Resets; }
    int PresentCount() const { return m_Presents; }

    const std::vector<CallRecord>& Calls() const { return m_Calls; }
    const std::vector<DrawRecord>& Draws() const { return m_Draws; }
    // Calls of one kind, in order.
    std::vector<CallRecord> CallsOf(DeviceCall call) const;
    void ClearRecords();
    // Recording of calls and draws, and of the drawn vertex bytes; both on at
    // creation. The records start over when they grow past a few megabytes.
    void SetRecording(bool calls, bool keepVertices);
    static constexpr std::size_t kMaxCallRecords = 1u << 18;
    static constexpr std::size_t kMaxDrawRecords = 1u << 16;
    static constexpr std::size_t kMaxVertexBytes = 32u << 20;

    // Device loss as a display change causes it: lost (Reset refused) until
    // SimulateDeviceNotReset makes it ready for a Reset.
    void SimulateDeviceLost() { SetCooperation(Cooperation::Lost); }
    void SimulateDeviceNotReset() { SetCooperation(Cooperation::NotReset); }

    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    // Formats the null device takes (DXT unless switched off; render targets
    // in A8R8G8B8 and X8R8G8B8 only).
    static bool FormatKnown(D3DFORMAT format, DWORD usage);

    HRESULT InjectedFailure(DeviceCall call) override;
    void OnCall(const CallRecord& record) override;

protected:
    HRESULT BackendReset(const D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT BackendClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color) override;
    HRESULT BackendDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* vertices,
                        UINT stride) override;
    HRESULT BackendPresent() override;
    detail::TextureBase* BackendCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                              D3DPOOL pool, HRESULT* result) override;
    HRESULT BackendCreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    HRESULT BackendCreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    bool FormatSupported(D3DFORMAT format, DWORD usage) const override;
    UINT MaxTextureSize() const override { return 8192; }

private:
    friend class NullDirect3D;
    D3DPRESENT_PARAMETERS m_Requested{};
    int m_Resets = -1; // the first BackendReset is the creation
    int m_Presents = 0;
    bool m_RecordCalls = true;
    bool m_KeepVertices = true;
    std::vector<CallRecord> m_Calls;
    std::vector<DrawRecord> m_Draws;
    std::size_t m_KeptVertexBytes = 0;
};

namespace detail {
IDirect3D9* CreateNullDirect3D();
} // namespace detail

} // namespace vx::platform::d3d
