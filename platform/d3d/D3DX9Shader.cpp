/*
 * Supplies the zero-filled byte buffers of the shader interface and a compile entry point that
 * never compiles. D3DXCompileShader clears its outputs, then uses D3DXCreateBuffer to hand back a
 * fixed message as the error text. The caller owns the one reference on each buffer it receives.
 */
#include "platform/d3d/D3DX9Shader.h"

#include "platform/d3d/DeviceBase.h"

#include <cstring>
#include <new>

namespace vx::platform::d3d {

namespace {

class Buffer : public detail::RefCounted<ID3DXBuffer> {
public:
    // A size of 0 still allocates one byte, so GetBufferPointer gives a real address while
    // GetBufferSize reports 0.
    explicit Buffer(DWORD size) : m_Bytes(new (std::nothrow) BYTE[size ? size : 1]()), m_Size(size) {}
    bool Valid() const { return m_Bytes != nullptr; }
    void* GetBufferPointer() override { return m_Bytes.get(); }
    DWORD GetBufferSize() override { return m_Size; }

private:
    std::unique_ptr<BYTE[]> m_Bytes;
    DWORD m_Size;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer) return D3DERR_INVALIDCALL;
    auto* b = new Buffer(size);
    if (!b->Valid()) {
        b->Release();
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    *buffer = b;
    return D3D_OK;
}

HRESULT D3DXCompileShader(const char*, UINT, const void*, void*, const char*, const char*, DWORD, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constantTable)
{
    if (shader) *shader = nullptr;
    if (constantTable) *constantTable = nullptr;
    if (errors) {
        static const char kMessage[] = "HLSL shaders cannot be compiled on this platform";
        *errors = nullptr;
        // sizeof counts the terminating zero, so it is copied too; if no buffer can be made, the
        // result stays E_FAIL.
        if (SUCCEEDED(D3DXCreateBuffer(sizeof kMessage, errors)))
            std::memcpy((*errors)->GetBufferPointer(), kMessage, sizeof kMessage);
    }
    return E_FAIL;
}

} // namespace vx::platform::d3d
