/*
 * Keeps everything about a device that does not depend on how pixels are drawn: state tables,
 * bindings, reference counts, texture memory, parameter checks and the lost-device rules. A public
 * call validates its arguments, passes the real work to a Backend... method, and most calls end in
 * Finish, which reports the outcome to OnCall. Resources enter themselves in the device's list
 * without owning it, and are detached when the device goes first. Initialise must succeed before
 * the device has a render target. Reset needs to be outside a scene and drops all bindings before
 * it checks what is left.
 */
#include "platform/d3d/DeviceBase.h"

#include "platform/NativeWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx::platform::d3d {

namespace {
// One text per thread, so a failed creation on one thread does not overwrite the reason another
// thread is about to read.
thread_local std::string t_LastError;

// The cap of 16777216 vertices bounds what one draw can ask of a backend; VertexCountFor turns
// anything larger into 0, which the draw rejects.
constexpr UINT kMaxVerticesPerDraw = 1u << 24;

// Counts halvings of the longer side down to 1, the full-size level included. 256x64 gives 9
// levels (256, 128, ... 1), and 5x3 gives 3 (5, 2, 1).
UINT FullChainLength(UINT w, UINT h)
{
    UINT n = 1;
    for (UINT m = std::max(w, h); m > 1; m >>= 1) ++n;
    return n;
}

bool RectInside(const RECT& r, UINT w, UINT h)
{
    // The sign and order tests come first, so the casts to UINT see only non-negative values.
    // Empty and inverted rectangles fail, and right and bottom are exclusive, so they may equal
    // the width and height.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= w &&
           static_cast<UINT>(r.bottom) <= h;
}
} // namespace

const std::string& LastDeviceError() { return t_LastError; }

namespace detail {
void SetLastDeviceError(std::string text) { t_LastError = std::move(text); }
} // namespace detail

UINT FormatBytes(D3DFORMAT format, bool* isBlock)
{
    // Cleared before the switch so that the caller's flag is defined for unknown formats too, not
    // just for those that set it.
    if (isBlock) *isBlock = false;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 2;
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    case D3DFMT_DXT1:
        if (isBlock) *isBlock = true;
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        if (isBlock) *isBlock = true;
        return 16;
    default: return 0;
    }
}

UINT VertexCountFor(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Counted in 64 bits because the multiplication can pass 32: 0x55555556 triangles need
    // 0x100000002 vertices, which would wrap to 2 and slip under the limit.
    std::uint64_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST: break;
    case D3DPT_LINELIST: n *= 2; break;
    case D3DPT_LINESTRIP: n += 1; break;
    case D3DPT_TRIANGLELIST: n *= 3; break;
    // Each triangle after the first adds one vertex to a strip or fan, so 4 triangles take 6
    // vertices, where a list would take 12.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: n += 2; break;
    default: return 0;
    }
    return n > kMaxVerticesPerDraw ? 0 : static_cast<UINT>(n);
}

const char* DeviceCallName(DeviceCall call)
{
    // With no default case, compilers that check enum switches can point out an enumerator added
    // without a name; a value outside the enum falls through to "?".
    switch (call) {
    case DeviceCall::CreateDevice: return "CreateDevice";
    case DeviceCall::Reset: return "Reset";
    case DeviceCall::TestCooperativeLevel: return "TestCooperativeLevel";
    case DeviceCall::GetDeviceCaps: return "GetDeviceCaps";
    case DeviceCall::BeginScene: return "BeginScene";
    case DeviceCall::EndScene: return "EndScene";
    case DeviceCall::Present: return "Present";
    case DeviceCall::Clear: return "Clear";
    case DeviceCall::SetRenderState: return "SetRenderState";
    case DeviceCall::SetTextureStageState: return "SetTextureStageState";
    case DeviceCall::SetSamplerState: return "SetSamplerState";
    case DeviceCall::SetTexture: return "SetTexture";
    case DeviceCall::SetFVF: return "SetFVF";
    case DeviceCall::SetPixelShader: return "SetPixelShader";
    case DeviceCall::DrawPrimitiveUP: return "DrawPrimitiveUP";
    case DeviceCall::CreateTexture: return "CreateTexture";
    case DeviceCall::CreateQuery: return "CreateQuery";
    case DeviceCall::CreatePixelShader: return "CreatePixelShader";
    case DeviceCall::GetRenderTarget: return "GetRenderTarget";
    case DeviceCall::SetRenderTarget: return "SetRenderTarget";
    case DeviceCall::LockRect: return "LockRect";
    case DeviceCall::UnlockRect: return "UnlockRect";
    }
    return "?";
}

namespace detail {

// ---- Resource ----

Resource::Resource(DeviceBase* owner) : m_Owner(owner)
{
    // The list holds plain pointers and takes no reference, so being registered does not keep a
    // resource alive.
    if (m_Owner) m_Owner->Register(this);
}

Resource::~Resource()
{
    if (m_Owner) m_Owner->Unregister(this);
}

// Called by the device as it goes away. With the owner null, a resource still held by a caller can
// be locked and released later without touching the deleted device.
void Resource::DetachFromDevice() { m_Owner = nullptr; }

// ---- Texture levels ----

class TextureBase::LevelSurface : public SurfaceBase {
public:
    // The surface is owned by the texture's m_Surfaces and keeps a plain pointer back. AddRef and
    // Release go to the texture, so a caller holding only a level surface keeps the whole texture
    // alive, and the surface needs no count of its own.
    LevelSurface(TextureBase* texture, UINT level) : m_Texture(texture), m_Level(level) {}
    ULONG AddRef() override { return m_Texture->AddRef(); }
    ULONG Release() override { return m_Texture->Release(); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return m_Texture->GetLevelDesc(m_Level, desc); }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        return m_Texture->LockRect(m_Level, locked, rect, flags);
    }
    HRESULT UnlockRect() override { return m_Texture->UnlockRect(m_Level); }
    TextureBase* ParentTexture() override { return m_Texture; }
    UINT LevelIndex() const override { return m_Level; }
    UINT Width() const override { return m_Texture->m_Levels[m_Level].width; }
    UINT Height() const override { return m_Texture->m_Levels[m_Level].height; }
    D3DFORMAT Format() const override { return m_Texture->m_Format; }

private:
    TextureBase* m_Texture;
    UINT m_Level;
};

TextureBase::TextureBase(DeviceBase* owner, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : Resource(owner), m_Width(width), m_Height(height), m_Usage(usage), m_Format(format), m_Pool(pool)
{
    bool block = false;
    const UINT bytes = FormatBytes(format, &block);
    // 0 levels asks for the complete chain down to 1x1.
    if (levels == 0) levels = FullChainLength(width, height);
    m_Levels.resize(levels);
    m_Surfaces.resize(levels);
    // A format of unknown size skips the loop and leaves m_Allocated false. The constructor cannot
    // return an error, so its creator has to look at that flag before using the levels.
    bool ok = bytes != 0;
    for (UINT i = 0; i < levels && ok; ++i) {
        Level& l = m_Levels[i];
        // The floor of 1 keeps the shorter side valid once it runs out: an 8x2 texture has levels
        // 8x2, 4x1, 2x1 and 1x1.
        l.width = std::max(1u, width >> i);
        l.height = std::max(1u, height >> i);
        if (block) {
            // Block formats store whole 4x4 blocks, so sizes round up and a row means a row of
            // blocks. A DXT1 level 10 wide has 3 blocks per row and a pitch of 24 bytes.
            l.pitch = ((l.width + 3) / 4) * bytes;
            l.rows = (l.height + 3) / 4;
        } else {
            // Rows are padded to a multiple of 4 bytes: 5 pixels of a 2-byte format take 10 bytes
            // and get a pitch of 12. Code that walks a locked level must step by the pitch, not by
            // the width.
            l.pitch = (l.width * bytes + 3) & ~3u;
            l.rows = l.height;
        }
        l.bytes.reset(new (std::nothrow) BYTE[l.Size()]());
        ok = l.bytes != nullptr;
    }
    m_Allocated = ok;
}

TextureBase::~TextureBase()
{
    // Tells the device while the texture's levels still exist; the Resource destructor, which
    // removes it from the list, runs after this one. The subclass part of the object is already
    // gone here, so the device must not rely on it.
    if (m_Owner) m_Owner->OnTextureDestroyed(this);
}

ULONG TextureBase::AddRef() { return ++m_Refs; }

ULONG TextureBase::Release()
{
    const ULONG r = --m_Refs;
    // Deletes the object, so nothing after this line may use a member; the count was copied to r
    // beforehand for that reason.
    if (r == 0) delete this;
    return r;
}

std::size_t TextureBase::TotalBytes() const
{
    std::size_t n = 0;
    for (const Level& l : m_Levels) n += l.Size();
    return n;
}

HRESULT TextureBase::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_Levels.size() || !desc) return D3DERR_INVALIDCALL;
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_Usage;
    desc->Pool = m_Pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = m_Levels[level].width;
    desc->Height = m_Levels[level].height;
    return D3D_OK;
}

HRESULT TextureBase::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= m_Levels.size()) return D3DERR_INVALIDCALL;
    // Made on first request and then kept, so repeated calls for a level return the same pointer.
    // SetRenderTarget relies on such pointers staying comparable.
    if (!m_Surfaces[level]) m_Surfaces[level] = std::make_unique<LevelSurface>(this, level);
    // Counts on the texture, since the level surface forwards its Release there; the caller must
    // release the surface once for each successful call.
    AddRef();
    *surface = m_Surfaces[level].get();
    return D3D_OK;
}

HRESULT TextureBase::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // The tests run in order and the first failure wins. They end in one place instead of
    // returning early, so that a refused lock is reported to OnCall as well.
    HRESULT hr = D3D_OK;
    if (!locked || level >= m_Levels.size()) hr = D3DERR_INVALIDCALL;
    // Default-pool textures are lockable only as dynamic textures; render
    // targets are read back on lock here, which Direct3D would refuse.
    else if (m_Pool == D3DPOOL_DEFAULT && !(m_Usage & (D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET)))
        hr = D3DERR_INVALIDCALL;
    else if (m_Levels[level].locked)
        hr = D3DERR_INVALIDCALL;
    else if (m_Owner)
        hr = m_Owner->InjectedFailure(DeviceCall::LockRect);
    // Null from here on means the lock was already refused; the level index may then be out of
    // range and must not be used.
    Level* l = hr == D3D_OK ? &m_Levels[level] : nullptr;
    RECT r{};
    if (l) {
        r = rect ? *rect : RECT{0, 0, static_cast<LONG>(l->width), static_cast<LONG>(l->height)};
        bool block = false;
        const UINT bytes = FormatBytes(m_Format, &block);
        // For block formats the rectangle must start on a block corner and end on one, or at the
        // edge of the level. In a level 10 wide, right may be 4, 8 or 10, but not 6.
        if (!RectInside(r, l->width, l->height)) {
            hr = D3DERR_INVALIDCALL;
        } else if (block &&
                   ((r.left | r.top) % 4 != 0 || (r.right % 4 != 0 && static_cast<UINT>(r.right) != l->width) ||
                    (r.bottom % 4 != 0 && static_cast<UINT>(r.bottom) != l->height))) {
            hr = D3DERR_INVALIDCALL;
        } else {
            // Runs before the pointer is given out, so a backend that reads the level back has
            // done so by the time the caller looks at the bytes.
            OnLocking(level, flags);
            // The address of the rectangle's first pixel or block. For DXT5, 16 wide (pitch 64),
            // left 8 and top 4 give 1 * 64 + 2 * 16 = 96.
            const std::size_t offset =
                block ? static_cast<std::size_t>(r.top / 4) * l->pitch + static_cast<std::size_t>(r.left / 4) * bytes
                      : static_cast<std::size_t>(r.top) * l->pitch + static_cast<std::size_t>(r.left) * bytes;
            locked->Pitch = static_cast<INT>(l->pitch);
            locked->pBits = l->bytes.get() + offset;
            // One lock per level at a time. The rectangle and flags are remembered because
            // UnlockRect receives neither and needs both.
            l->locked = true;
            l->lockRect = r;
            l->lockFlags = flags;
        }
    }
    // A refused lock leaves a null pointer and zero pitch behind, so stale values from an earlier
    // lock cannot be mistaken for this one's. A lock already open on the level is not disturbed.
    if (FAILED(hr) && locked) {
        locked->Pitch = 0;
        locked->pBits = nullptr;
    }
    if (m_Owner) {
        CallRecord rec{DeviceCall::LockRect, level, flags, 0, this, hr};
        m_Owner->OnCall(rec);
    }
    return hr;
}

HRESULT TextureBase::UnlockRect(UINT level)
{
    HRESULT hr = D3D_OK;
    if (level >= m_Levels.size() || !m_Levels[level].locked) {
        hr = D3DERR_INVALIDCALL;
    } else {
        Level& l = m_Levels[level];
        l.locked = false;
        // A read-only lock promises no changes, so OnUnlocked is skipped for it; otherwise it
        // learns which rectangle may have changed. The flag is cleared before the call, so the
        // level already counts as unlocked there.
        if (!(l.lockFlags & D3DLOCK_READONLY)) OnUnlocked(level, l.lockRect);
    }
    if (m_Owner) {
        CallRecord rec{DeviceCall::UnlockRect, level, 0, 0, this, hr};
        m_Owner->OnCall(rec);
    }
    return hr;
}

// ---- Back buffer ----

BackBuffer::BackBuffer(DeviceBase* owner, UINT width, UINT height, D3DFORMAT format)
    : Resource(owner), m_Width(width), m_Height(height), m_Format(format)
{}

ULONG BackBuffer::AddRef() { return ++m_Refs; }

ULONG BackBuffer::Release()
{
    const ULONG r = --m_Refs;
    if (r == 0) delete this;
    return r;
}

HRESULT BackBuffer::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = D3DUSAGE_RENDERTARGET;
    desc->Pool = D3DPOOL_DEFAULT;
    desc->Width = m_Width;
    desc->Height = m_Height;
    return D3D_OK;
}

HRESULT BackBuffer::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked) return D3DERR_INVALIDCALL;
    locked->Pitch = 0;
    locked->pBits = nullptr;
    if (m_Locked) return D3DERR_INVALIDCALL;
    const RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(m_Width), static_cast<LONG>(m_Height)};
    if (!RectInside(r, m_Width, m_Height)) return D3DERR_INVALIDCALL;
    // Both back buffer formats accepted by ValidateParameters take 4 bytes per pixel, so the pitch
    // needs no padding.
    const UINT pitch = m_Width * 4;
    // The copy in main memory is made at the first lock and reused by later ones, so a device that
    // never locks its back buffer does not pay for it.
    if (!m_Bytes) {
        m_Bytes.reset(new (std::nothrow) BYTE[static_cast<std::size_t>(pitch) * m_Height]());
        if (!m_Bytes) return E_OUTOFMEMORY;
    }
    // The whole buffer is fetched even for a small rectangle, as the copy is laid out at full
    // size. For a width of 640, left 10 and top 2 then point at byte 2 * 2560 + 40 = 5160.
    if (m_Owner) m_Owner->ReadBackBuffer(*this, m_Bytes.get(), pitch);
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = m_Bytes.get() + static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * 4;
    m_Locked = true;
    m_LockRect = r;
    m_LockFlags = flags;
    return D3D_OK;
}

HRESULT BackBuffer::UnlockRect()
{
    if (!m_Locked) return D3DERR_INVALIDCALL;
    m_Locked = false;
    // Only the locked rectangle is named as changed, though the full copy and its pitch are
    // passed. After the device has gone there is nowhere to write, and the unlock still succeeds.
    if (m_Owner && !(m_LockFlags & D3DLOCK_READONLY))
        m_Owner->WriteBackBuffer(*this, m_Bytes.get(), m_Width * 4, m_LockRect);
    return D3D_OK;
}

// ---- Device ----

DeviceBase::DeviceBase(IDirect3D9* direct3D, HWND focusWindow, DWORD behaviorFlags)
    : m_Direct3D(direct3D), m_FocusWindow(focusWindow), m_BehaviorFlags(behaviorFlags)
{
    // The device keeps its Direct3D object alive, because GetDeviceCaps asks that object; the
    // destructor gives the reference back.
    if (m_Direct3D) m_Direct3D->AddRef();
    ResetStateToDefaults();
}

DeviceBase::~DeviceBase()
{
    if (m_Direct3D) m_Direct3D->Release();
}

ULONG DeviceBase::AddRef() { return ++m_Refs; }

ULONG DeviceBase::Release()
{
    const ULONG r = --m_Refs;
    // Only the last release goes further, and its order matters: bindings and the back buffer are
    // let go while the backend still works, then the backend shuts down, then surviving resources
    // are cut loose.
    if (r != 0) return r;
    m_ShuttingDown = true;
    UnbindAll();
    if (m_BackBuffer) {
        // The member is cleared before the release, so nothing called while the buffer is being
        // destroyed finds a pointer to it in the device.
        BackBuffer* b = m_BackBuffer;
        m_BackBuffer = nullptr;
        b->Release();
    }
    // Called here and not from the destructor, where a virtual call would no longer reach the
    // derived class.
    BackendShutdown();
    std::vector<Resource*> rest;
    // Whatever is still listed is held by callers. Detaching keeps their later destructors from
    // calling Unregister on a deleted device.
    rest.swap(m_Resources);
    for (Resource* res : rest) res->DetachFromDevice();
    delete this;
    return 0;
}

void DeviceBase::Register(Resource* r) { m_Resources.push_back(r); }

void DeviceBase::Unregister(Resource* r)
{
    auto it = std::find(m_Resources.begin(), m_Resources.end(), r);
    // A resource that is not in the list is ignored.
    if (it != m_Resources.end()) m_Resources.erase(it);
}

int DeviceBase::LiveTextureCount() const
{
    int n = 0;
    // The list also holds the back buffer, so the cast picks out the textures.
    for (Resource* r : m_Resources)
        if (dynamic_cast<TextureBase*>(r)) ++n;
    return n;
}

std::size_t DeviceBase::LiveTextureBytes() const
{
    std::size_t n = 0;
    for (Resource* r : m_Resources)
        if (auto* t = dynamic_cast<TextureBase*>(r)) n += t->TotalBytes();
    return n;
}

DWORD DeviceBase::StageStateValue(DWORD stage, DWORD type) const
{
    // An index outside the tables reads as 0, so code that loops over stages or types needs no
    // check of its own.
    return stage < kMaxTextureStages && type < kTextureStageStateCount ? m_StageStates[stage][type] : 0;
}

DWORD DeviceBase::SamplerStateValue(DWORD sampler, DWORD type) const
{
    return sampler < kMaxTextureStages && type < kSamplerStateCount ? m_SamplerStates[sampler][type] : 0;
}

HRESULT DeviceBase::Finish(DeviceCall call, HRESULT result, DWORD a, DWORD b, DWORD c, const void* object)
{
    // Refused calls are recorded with their result too, so an OnCall override sees the full
    // sequence and not just the successes. The record's object is a plain pointer without a
    // reference.
    OnCall(CallRecord{call, a, b, c, object, result});
    return result;
}

void DeviceBase::ResetStateToDefaults()
{
    // States not named below start at 0. The tables are written directly, so restoring the
    // defaults produces no SetRenderState records, and the bindings are left alone; UnbindAll
    // deals with those.
    std::memset(m_RenderStates, 0, sizeof m_RenderStates);
    // Reads m_Parameters, so Initialise and Reset store the new parameters before they restore the
    // defaults.
    m_RenderStates[D3DRS_ZENABLE] = m_Parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_RenderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_RenderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_RenderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_RenderStates[D3DRS_LASTPIXEL] = TRUE;
    m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_RenderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_RenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_RenderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_RenderStates[D3DRS_CLIPPING] = TRUE;
    m_RenderStates[D3DRS_LIGHTING] = TRUE;
    m_RenderStates[D3DRS_COLORVERTEX] = TRUE;
    m_RenderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    m_RenderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    m_RenderStates[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    m_RenderStates[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    m_RenderStates[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (DWORD s = 0; s < kMaxTextureStages; ++s) {
        std::memset(m_StageStates[s], 0, sizeof m_StageStates[s]);
        // Only stage 0 is active at the start, modulating the texture with the current colour; the
        // later stages are disabled until the program sets them up.
        m_StageStates[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        m_StageStates[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        m_StageStates[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        m_StageStates[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        m_StageStates[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        m_StageStates[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        m_StageStates[s][D3DTSS_TEXCOORDINDEX] = s;
        std::memset(m_SamplerStates[s], 0, sizeof m_SamplerStates[s]);
        m_SamplerStates[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        m_SamplerStates[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        m_SamplerStates[s][D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        m_SamplerStates[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        m_SamplerStates[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        m_SamplerStates[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        m_SamplerStates[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    m_Fvf = 0;
}

void DeviceBase::UnbindAll()
{
    // Each slot is emptied before its reference is released. The release can destroy the texture,
    // which calls back into the device through OnTextureDestroyed, and the slot must not still
    // point at it then.
    for (TextureBase*& t : m_Textures) {
        if (t) {
            TextureBase* old = t;
            t = nullptr;
            old->Release();
        }
    }
    if (m_PixelShader) {
        IDirect3DPixelShader9* s = m_PixelShader;
        m_PixelShader = nullptr;
        s->Release();
    }
    if (m_RenderTarget) {
        SurfaceBase* s = m_RenderTarget;
        m_RenderTarget = nullptr;
        s->Release();
    }
}

// Fills in defaults as well as checking, so callers pass a copy and write it back to the program
// only on success. A false return may leave the copy partly changed.
bool DeviceBase::ValidateParameters(D3DPRESENT_PARAMETERS& p)
{
    if (p.BackBufferCount > 3) return false;
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) return false;
    if (p.EnableAutoDepthStencil) return false; // no depth buffers here
    // The device window decides the size; the focus window stands in when none is given.
    HWND window = p.hDeviceWindow ? p.hDeviceWindow : m_FocusWindow;
    if (p.Windowed) {
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
        // Only the missing side is taken from the window, and at least 1 is used, so a client area
        // of 0x0 still gives a valid 1x1 back buffer.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            int w = 0, h = 0;
            if (!GetNativeWindowClientSize(window, &w, &h)) return false;
            if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(std::max(1, w));
            if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(std::max(1, h));
        }
    } else if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        // Full screen has no window size to fall back on, so both sides must be given.
        return false;
    }
    if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && p.BackBufferFormat != D3DFMT_A8R8G8B8) return false;
    if (p.BackBufferWidth > MaxTextureSize() || p.BackBufferHeight > MaxTextureSize()) return false;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    return true;
}

HRESULT DeviceBase::MakeBackBuffer(const D3DPRESENT_PARAMETERS& p)
{
    // The first reference belongs to the device through m_BackBuffer; the render target binding
    // adds a second one.
    m_BackBuffer = new BackBuffer(this, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat);
    return D3D_OK;
}

HRESULT DeviceBase::Initialise(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS p = *parameters;
    if (!ValidateParameters(p)) return D3DERR_INVALIDCALL;
    m_Parameters = p;
    MakeBackBuffer(p);
    const HRESULT hr = BackendReset(p);
    // On failure the caller's parameters stay as they were and no render target is set, but the
    // back buffer already exists and goes with the device's last release.
    if (FAILED(hr)) return hr;
    *parameters = p;
    ResetStateToDefaults();
    // The back buffer is the initial render target, and that binding counts separately. Without
    // this reference, UnbindAll would release the one m_BackBuffer stands for.
    m_BackBuffer->AddRef();
    m_RenderTarget = m_BackBuffer;
    return D3D_OK;
}

HRESULT DeviceBase::TestCooperativeLevel()
{
    // A failure from InjectedFailure wins, then what the backend reports, and only then the
    // device's own state.
    HRESULT hr = InjectedFailure(DeviceCall::TestCooperativeLevel);
    if (hr == D3D_OK) hr = BackendCooperation();
    if (hr == D3D_OK) {
        if (m_Cooperation == Cooperation::Lost)
            hr = D3DERR_DEVICELOST;
        else if (m_Cooperation == Cooperation::NotReset)
            hr = D3DERR_DEVICENOTRESET;
    }
    return Finish(DeviceCall::TestCooperativeLevel, hr);
}

HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    HRESULT hr = InjectedFailure(DeviceCall::Reset);
    if (hr == D3D_OK && !parameters) hr = D3DERR_INVALIDCALL;
    // A scene must be ended first; Reset does not end it by itself.
    if (hr == D3D_OK && m_InScene) hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK) hr = BackendCooperation();
    if (hr == D3D_OK && m_Cooperation == Cooperation::Lost) hr = D3DERR_DEVICELOST;
    if (hr == D3D_OK) {
        // Comes before the checks so that objects kept alive by a binding alone are freed and do
        // not count against the reset. The bindings stay dropped even if the reset then fails.
        UnbindAll();
        // Every default-pool object must be gone, and the back buffer held by
        // nobody but the device.
        for (Resource* r : m_Resources)
            if (r->InDefaultPool() && r != m_BackBuffer) hr = D3DERR_INVALIDCALL;
        // With the render target unbound, the device's own reference should be the only one. A
        // higher count means a caller still holds a surface from GetBackBuffer or GetRenderTarget.
        if (m_BackBuffer && m_BackBuffer->RefCount() > 1) hr = D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS p{};
    if (hr == D3D_OK) {
        p = *parameters;
        if (!ValidateParameters(p)) hr = D3DERR_INVALIDCALL;
    }
    if (hr == D3D_OK) {
        // The old buffer goes before the new one is made, which is why the parameters are
        // validated first: bad ones leave the old buffer in place.
        if (m_BackBuffer) {
            BackBuffer* old = m_BackBuffer;
            m_BackBuffer = nullptr;
            old->Release();
        }
        m_Parameters = p;
        MakeBackBuffer(p);
        hr = BackendReset(p);
    }
    if (hr == D3D_OK) {
        *parameters = p;
        ResetStateToDefaults();
        m_BackBuffer->AddRef();
        m_RenderTarget = m_BackBuffer;
        m_Cooperation = Cooperation::Operational;
    } else if (hr != D3DERR_DEVICELOST) {
        // A failed reset leaves the device waiting for a good one.
        m_Cooperation = Cooperation::NotReset;
    }
    return Finish(DeviceCall::Reset, hr);
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS9* caps)
{
    HRESULT hr = InjectedFailure(DeviceCall::GetDeviceCaps);
    if (hr == D3D_OK && !caps) hr = D3DERR_INVALIDCALL;
    // Answered by the Direct3D object for adapter 0.
    if (hr == D3D_OK) hr = m_Direct3D ? m_Direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps) : D3DERR_INVALIDCALL;
    return Finish(DeviceCall::GetDeviceCaps, hr);
}

HRESULT DeviceBase::BeginScene()
{
    HRESULT hr = InjectedFailure(DeviceCall::BeginScene);
    if (hr == D3D_OK && m_InScene) hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK) m_InScene = true;
    return Finish(DeviceCall::BeginScene, hr);
}

HRESULT DeviceBase::EndScene()
{
    HRESULT hr = InjectedFailure(DeviceCall::EndScene);
    if (hr == D3D_OK && !m_InScene) hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK) m_InScene = false;
    return Finish(DeviceCall::EndScene, hr);
}

HRESULT DeviceBase::Present(const RECT*, const RECT*, HWND, const void*)
{
    HRESULT hr = InjectedFailure(DeviceCall::Present);
    // Presenting inside a scene is refused, so EndScene has to come first.
    if (hr == D3D_OK && m_InScene) hr = D3DERR_INVALIDCALL;
    // A device waiting for a reset also reports D3DERR_DEVICELOST here; TestCooperativeLevel is
    // the call that tells the two states apart.
    if (hr == D3D_OK && m_Cooperation != Cooperation::Operational) hr = D3DERR_DEVICELOST;
    if (hr == D3D_OK) hr = BackendCooperation();
    if (hr == D3D_OK) hr = BackendPresent();
    return Finish(DeviceCall::Present, hr);
}

HRESULT DeviceBase::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    HRESULT hr = InjectedFailure(DeviceCall::Clear);
    // Only the colour target can be cleared: asking for depth or stencil fails, as there are no
    // such buffers. A count without rectangles fails too.
    if (hr == D3D_OK && ((count != 0 && !rects) || (flags & ~D3DCLEAR_TARGET) != 0)) hr = D3DERR_INVALIDCALL;
    // While the device is lost the clear is skipped but still succeeds, so a frame loop learns of
    // the loss from Present.
    if (hr == D3D_OK && m_Cooperation == Cooperation::Operational && (flags & D3DCLEAR_TARGET))
        hr = BackendClear(count, rects, flags, color);
    return Finish(DeviceCall::Clear, hr, count, flags, color);
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    HRESULT hr = D3D_OK;
    if (state >= kRenderStateCount)
        hr = D3DERR_INVALIDCALL;
    else
        m_RenderStates[state] = value;
    return Finish(DeviceCall::SetRenderState, hr, state, value);
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_RenderStates[state];
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    HRESULT hr = D3D_OK;
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount)
        hr = D3DERR_INVALIDCALL;
    else
        m_StageStates[stage][type] = value;
    return Finish(DeviceCall::SetTextureStageState, hr, stage, type, value);
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_StageStates[stage][type];
    return D3D_OK;
}

HRESULT DeviceBase::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    HRESULT hr = D3D_OK;
    if (sampler >= kMaxTextureStages || type >= kSamplerStateCount)
        hr = D3DERR_INVALIDCALL;
    else
        m_SamplerStates[sampler][type] = value;
    return Finish(DeviceCall::SetSamplerState, hr, sampler, type, value);
}

HRESULT DeviceBase::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= kMaxTextureStages || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_SamplerStates[sampler][type];
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    HRESULT hr = D3D_OK;
    TextureBase* t = nullptr;
    if (stage >= kMaxTextureStages) {
        hr = D3DERR_INVALIDCALL;
    } else if (texture) {
        t = dynamic_cast<TextureBase*>(texture);
        // The texture must come from this device, and the system-memory and scratch pools are
        // refused, since they hold textures that are not for drawing.
        if (!t || t->Owner() != this || t->Pool() == D3DPOOL_SYSTEMMEM || t->Pool() == D3DPOOL_SCRATCH)
            hr = D3DERR_INVALIDCALL;
    }
    if (hr == D3D_OK && m_Textures[stage] != t) {
        // The new reference is taken before the old one is dropped, and the slot is updated in
        // between, so a texture destroyed by the release is no longer bound. Setting the same
        // texture again changes no count.
        if (t) t->AddRef();
        TextureBase* old = m_Textures[stage];
        m_Textures[stage] = t;
        if (old) old->Release();
    }
    return Finish(DeviceCall::SetTexture, hr, stage, 0, 0, texture);
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= kMaxTextureStages || !texture) return D3DERR_INVALIDCALL;
    *texture = m_Textures[stage];
    // The caller gets its own reference and must release it; an empty stage gives null and still
    // succeeds.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetFVF(DWORD fvf)
{
    m_Fvf = fvf;
    return Finish(DeviceCall::SetFVF, D3D_OK, fvf);
}

HRESULT DeviceBase::GetFVF(DWORD* fvf)
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_Fvf;
    return D3D_OK;
}

HRESULT DeviceBase::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (shader != m_PixelShader) {
        // The same order as in SetTexture: take the new reference, switch, then drop the old one.
        // A null shader unbinds.
        if (shader) shader->AddRef();
        IDirect3DPixelShader9* old = m_PixelShader;
        m_PixelShader = shader;
        if (old) old->Release();
    }
    return Finish(DeviceCall::SetPixelShader, D3D_OK, 0, 0, 0, shader);
}

HRESULT DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    HRESULT hr = D3D_OK;
    // 0 stands for an unknown type or too many vertices, and for a list of no primitives; all are
    // refused below.
    const UINT count = VertexCountFor(type, primitiveCount);
    if (!vertices || stride == 0 || count == 0 || !m_InScene)
        hr = D3DERR_INVALIDCALL;
    else if (primitiveCount != 0 && m_Cooperation == Cooperation::Operational && BackendCooperation() == D3D_OK)
        hr = BackendDraw(type, primitiveCount, count, vertices, stride);
    return Finish(DeviceCall::DrawPrimitiveUP, hr, type, primitiveCount, stride);
}

HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void*)
{
    HRESULT hr = InjectedFailure(DeviceCall::CreateTexture);
    if (texture) *texture = nullptr;
    const UINT maxSize = MaxTextureSize();
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (hr == D3D_OK) {
        // The size limits are tested before FullChainLength matters, and asking for more levels
        // than the size allows is an error: 256x64 takes at most 9.
        if (!texture || width == 0 || height == 0 || width > maxSize || height > maxSize ||
            levels > FullChainLength(width, height) || pool > D3DPOOL_SCRATCH)
            hr = D3DERR_INVALIDCALL;
        else if ((usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0)
            hr = D3DERR_INVALIDCALL;
        else if (renderTarget &&
                 (pool != D3DPOOL_DEFAULT || levels > 1 || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)))
            hr = D3DERR_INVALIDCALL;
        else if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
            hr = D3DERR_INVALIDCALL;
        else if (FormatBytes(format) == 0 || !FormatSupported(format, usage))
            hr = D3DERR_INVALIDCALL;
    }
    TextureBase* t = nullptr;
    if (hr == D3D_OK) {
        // The backend receives the resolved level count, never 0, and can report its own failure
        // through hr.
        t = BackendCreateTexture(width, height, levels == 0 ? FullChainLength(width, height) : levels, usage, format,
                                 pool, &hr);
        // A texture returned along with a failure is released here, so the caller never sees a
        // half-made one.
        if (t && FAILED(hr)) {
            t->Release();
            t = nullptr;
        }
        // No texture and no reason given is taken to mean that memory ran out.
        if (!t && hr == D3D_OK) hr = E_OUTOFMEMORY;
    }
    // t is set only when every check passed, among them the one for a null out pointer.
    if (t) *texture = t;
    return Finish(DeviceCall::CreateTexture, hr, width, height, format, t);
}

HRESULT DeviceBase::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    if (query) *query = nullptr;
    HRESULT hr = InjectedFailure(DeviceCall::CreateQuery);
    if (hr == D3D_OK && type != D3DQUERYTYPE_EVENT) hr = D3DERR_NOTAVAILABLE;
    // Without an out pointer only the support is asked for.
    if (hr == D3D_OK) hr = BackendCreateQuery(type, query);
    return Finish(DeviceCall::CreateQuery, hr, type, 0, 0, query ? *query : nullptr);
}

HRESULT DeviceBase::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    if (shader) *shader = nullptr;
    HRESULT hr = InjectedFailure(DeviceCall::CreatePixelShader);
    if (hr == D3D_OK && (!function || !shader)) hr = D3DERR_INVALIDCALL;
    if (hr == D3D_OK) hr = BackendCreatePixelShader(function, shader);
    return Finish(DeviceCall::CreatePixelShader, hr, 0, 0, 0, shader ? *shader : nullptr);
}

HRESULT DeviceBase::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    HRESULT hr = InjectedFailure(DeviceCall::GetRenderTarget);
    if (surface) *surface = nullptr;
    if (hr == D3D_OK && !surface) hr = D3DERR_INVALIDCALL;
    // Only target 0 exists, and after a failed Reset there may be none bound.
    if (hr == D3D_OK && (index != 0 || !m_RenderTarget)) hr = D3DERR_NOTFOUND;
    if (hr == D3D_OK) {
        m_RenderTarget->AddRef();
        *surface = m_RenderTarget;
    }
    return Finish(DeviceCall::GetRenderTarget, hr, index, 0, 0, surface ? *surface : nullptr);
}

HRESULT DeviceBase::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    HRESULT hr = D3D_OK;
    // The cast turns away surfaces of other implementations; like a null surface, they end as an
    // invalid call.
    SurfaceBase* s = surface ? dynamic_cast<SurfaceBase*>(surface) : nullptr;
    if (index != 0 || !s) {
        hr = D3DERR_INVALIDCALL;
    } else if (TextureBase* t = s->ParentTexture()) {
        // A level surface is accepted only if its texture belongs to this device and was created
        // as a render target; a surface without a texture must be the current back buffer.
        if (t->Owner() != this || !t->IsRenderTarget()) hr = D3DERR_INVALIDCALL;
    } else if (s != m_BackBuffer) {
        hr = D3DERR_INVALIDCALL;
    }
    if (hr == D3D_OK && s != m_RenderTarget) {
        // For a level surface this counts on the texture, so a bound target keeps its texture
        // alive even after the program has released it.
        s->AddRef();
        SurfaceBase* old = m_RenderTarget;
        m_RenderTarget = s;
        if (old) old->Release();
    }
    return Finish(DeviceCall::SetRenderTarget, hr, index, 0, 0, surface);
}

HRESULT DeviceBase::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (swapChain != 0 || index != 0 || !m_BackBuffer) return D3DERR_INVALIDCALL;
    // The caller must release this reference before Reset, which refuses to run while anyone else
    // holds the back buffer.
    m_BackBuffer->AddRef();
    *surface = m_BackBuffer;
    return D3D_OK;
}

} // namespace detail
} // namespace vx::platform::d3d
