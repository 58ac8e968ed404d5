#pragma once
// What the two device backends share: reference counting, the device's state
// tables, texture storage with LockRect/UnlockRect, render-target bookkeeping,
// the rules of Reset and of device loss, and a hook that lets the null device
// record every call. A backend adds only rasterisation, presentation and its
// own objects behind textures and the back buffer.
//
// Textures keep a system-memory copy of every level in Direct3D's layout (rows
// top first, pitch a multiple of 4 bytes; DXT formats as rows of 4x4 blocks).
// A lock hands out that copy; an unlock of a writable lock gives the backend the
// changed rectangle.
#include "platform/d3d/D3D9.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vx::platform::d3d {

// The calls the null device records and can make fail.
enum class DeviceCall {
    CreateDevice,
    Reset,
    TestCooperativeLevel,
    GetDeviceCaps,
    BeginScene,
    EndScene,
    Present,
    Clear,
    SetRenderState,
    SetTextureStageState,
    SetSamplerState,
    SetTexture,
    SetFVF,
    SetPixelShader,
    DrawPrimitiveUP,
    CreateTexture,
    CreateQuery,
    CreatePixelShader,
    GetRenderTarget,
    SetRenderTarget,
    LockRect,
    UnlockRect,
};
const char* DeviceCallName(DeviceCall call);

// One recorded call; the meaning of a, b, c follows the arguments in order
// (SetRenderState: state, value; SetTextureStageState and SetSamplerState:
// stage, type, value; SetTexture: stage and the texture as object;
// DrawPrimitiveUP: type, primitive count, stride; Clear: rect count, flags,
// colour; SetFVF: the format; SetRenderTarget: index and the surface).
struct CallRecord {
    DeviceCall call = DeviceCall::BeginScene;
    DWORD a = 0;
    DWORD b = 0;
    DWORD c = 0;
    const void* object = nullptr;
    HRESULT result = D3D_OK;
};

// Vertices per primitive count for a primitive type; 0 for an unknown type.
UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT primitiveCount);

namespace detail {

class DeviceBase;
class TextureBase;

// Bookkeeping of every object the device creates: the device knows its live
// objects (for Reset and for its own end), and an object outliving its device
// keeps working on its memory only.
class Resource {
public:
    explicit Resource(DeviceBase* owner);
    virtual ~Resource();
    DeviceBase* Owner() const { return m_Owner; }
    virtual bool InDefaultPool() const = 0;
    // The device goes away: free backend objects, keep memory.
    virtual void DetachFromDevice();

protected:
    DeviceBase* m_Owner;
};

// A render-target or lockable surface: the back buffer or a texture level.
class SurfaceBase : public IDirect3DSurface9 {
public:
    virtual TextureBase* ParentTexture() { return nullptr; }
    virtual UINT LevelIndex() const { return 0; }
    virtual UINT Width() const = 0;
    virtual UINT Height() const = 0;
    virtual D3DFORMAT Format() const = 0;
};

class TextureBase : public IDirect3DTexture9, public Resource {
public:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        UINT pitch = 0; // bytes per row (of pixels, or of 4x4 blocks)
        UINT rows = 0;  // pixel rows, or block rows
        std::unique_ptr<BYTE[]> bytes;
        bool locked = false;
        RECT lockRect{};
        DWORD lockFlags = 0;
        std::size_t Size() const { return static_cast<std::size_t>(pitch) * rows; }
    };

    // Fails (false) when memory for the levels cannot be had.
    TextureBase(DeviceBase* owner, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    bool Allocated() const { return m_Allocated; }
    ~TextureBase() override;

    ULONG AddRef() override;
    ULONG Release() override;
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_Levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    bool InDefaultPool() const override { return m_Pool == D3DPOOL_DEFAULT; }
    bool IsRenderTarget() const { return (m_Usage & D3DUSAGE_RENDERTARGET) != 0; }
    D3DFORMAT Format() const { return m_Format; }
    D3DPOOL Pool() const { return m_Pool; }
    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    std::size_t LevelCount() const { return m_Levels.size(); }
    Level& LevelAt(std::size_t i) { return m_Levels[i]; }
    std::size_t TotalBytes() const;
    ULONG RefCount() const { return m_Refs; }

protected:
    // A writable lock of rect on level ended: the new bytes are in the copy.
    virtual void OnUnlocked(UINT level, const RECT& rect) {}
    // Before a lock: a render target copies its pixels into the level's memory.
    virtual void OnLocking(UINT level, DWORD flags) {}

private:
    class LevelSurface;
    ULONG m_Refs = 1;
    UINT m_Width;
    UINT m_Height;
    DWORD m_Usage;
    D3DFORMAT m_Format;
    D3DPOOL m_Pool;
    bool m_Allocated = false;
    std::vector<Level> m_Levels;
    std::vector<std::unique_ptr<LevelSurface>> m_Surfaces;
};

// The back buffer: one per device, replaced by Reset. The device holds one
// reference of its own.
class BackBuffer : public SurfaceBase, public Resource {
public:
    BackBuffer(DeviceBase* owner, UINT width, UINT height, D3DFORMAT format);
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    UINT Width() const override { return m_Width; }
    UINT Height() const override { return m_Height; }
    D3DFORMAT Format() const override { return m_Format; }
    bool InDefaultPool() const override { return true; }
    ULONG RefCount() const { return m_Refs; }

private:
    ULONG m_Refs = 1;
    UINT m_Width;
    UINT m_Height;
    D3DFORMAT m_Format;
    std::unique_ptr<BYTE[]> m_Bytes;
    bool m_Locked = false;
    RECT m_LockRect{};
    DWORD m_LockFlags = 0;
};

class DeviceBase : public IDirect3DDevice9 {
public:
    enum class Cooperation { Operational, Lost, NotReset };

    DeviceBase(IDirect3D9* direct3D, HWND focusWindow, DWORD behaviorFlags);
    ~DeviceBase() override;

    // Validates the parameters, fills the back-buffer size of a windowed device
    // from the window and makes the back buffer. Called by the creator.
    HRESULT Initialise(D3DPRESENT_PARAMETERS* parameters);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;

    // State as the device holds it.
    DWORD RenderStateValue(DWORD state) const { return state < kRenderStateCount ? m_RenderStates[state] : 0; }
    DWORD StageStateValue(DWORD stage, DWORD type) const;
    DWORD SamplerStateValue(DWORD sampler, DWORD type) const;
    TextureBase* BoundTexture(DWORD stage) const { return stage < kMaxTextureStages ? m_Textures[stage] : nullptr; }
    SurfaceBase* CurrentRenderTarget() const { return m_RenderTarget; }
    BackBuffer* CurrentBackBuffer() const { return m_BackBuffer; }
    DWORD CurrentFVF() const { return m_Fvf; }
    IDirect3DPixelShader9* CurrentPixelShader() const { return m_PixelShader; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_Parameters; }
    HWND FocusWindow() const { return m_FocusWindow; }
    DWORD BehaviorFlags() const { return m_BehaviorFlags; }
    Cooperation CooperativeState() const { return m_Cooperation; }
    bool InScene() const { return m_InScene; }
    ULONG RefCount() const { return m_Refs; }
    int LiveTextureCount() const;
    std::size_t LiveTextureBytes() const;

    // Used by the objects.
    void Register(Resource* r);
    void Unregister(Resource* r);
    virtual void OnTextureDestroyed(TextureBase* texture) {}
    virtual void ReadBackBuffer(BackBuffer& surface, BYTE* bytes, UINT pitch) {}
    virtual void WriteBackBuffer(BackBuffer& surface, const BYTE* bytes, UINT pitch, const RECT& rect) {}
    // A failure to make a call fail with (D3D_OK: none).
    virtual HRESULT InjectedFailure(DeviceCall call) { return D3D_OK; }
    virtual void OnCall(const CallRecord& record) {}

protected:
    // The backend's part of each step.
    virtual HRESULT BackendReset(const D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual HRESULT BackendClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color) = 0;
    virtual HRESULT BackendDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* vertices,
                                UINT stride) = 0;
    virtual HRESULT BackendPresent() = 0;
    virtual TextureBase* BackendCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                              D3DPOOL pool, HRESULT* result) = 0;
    virtual HRESULT BackendCreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;
    virtual HRESULT BackendCreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;
    virtual bool FormatSupported(D3DFORMAT format, DWORD usage) const = 0;
    virtual UINT MaxTextureSize() const = 0;
    // Lost or gone for good (D3D_OK otherwise).
    virtual HRESULT BackendCooperation() { return D3D_OK; }
    // Called once from the final Release, before the objects are detached.
    virtual void BackendShutdown() {}

    HRESULT Finish(DeviceCall call, HRESULT result, DWORD a = 0, DWORD b = 0, DWORD c = 0,
                   const void* object = nullptr);
    void ResetStateToDefaults();
    void UnbindAll();
    void SetCooperation(Cooperation c) { m_Cooperation = c; }
    HRESULT MakeBackBuffer(const D3DPRESENT_PARAMETERS& parameters);
    bool ValidateParameters(D3DPRESENT_PARAMETERS& parameters);

    IDirect3D9* m_Direct3D;
    HWND m_FocusWindow;
    DWORD m_BehaviorFlags;
    D3DPRESENT_PARAMETERS m_Parameters{};
    std::vector<Resource*> m_Resources;

private:
    ULONG m_Refs = 1;
    bool m_ShuttingDown = false;
    Cooperation m_Cooperation = Cooperation::Operational;
    bool m_InScene = false;
    DWORD m_RenderStates[kRenderStateCount]{};
    DWORD m_StageStates[kMaxTextureStages][kTextureStageStateCount]{};
    DWORD m_SamplerStates[kMaxTextureStages][kSamplerStateCount]{};
    TextureBase* m_Textures[kMaxTextureStages]{};
    IDirect3DPixelShader9* m_PixelShader = nullptr;
    DWORD m_Fvf = 0;
    BackBuffer* m_BackBuffer = nullptr;
    SurfaceBase* m_RenderTarget = nullptr;
};

// Reference counting of the small objects (queries, shaders).
template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        const ULONG r = --m_Refs;
        if (r == 0) delete this;
        return r;
    }

protected:
    ~RefCounted() override = default;

private:
    ULONG m_Refs = 1;
};

// Records why a creation failed (LastDeviceError).
void SetLastDeviceError(std::string text);

} // namespace detail
} // namespace vx::platform::d3d
