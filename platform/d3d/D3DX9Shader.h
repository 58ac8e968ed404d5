#pragma once
// The shader-compiler part of D3DX 9: byte-code buffers, constant tables and
// D3DXCompileShader. HLSL cannot be compiled on Linux, so the compiler always
// fails with an error buffer that says so; the buffer type is real, so tests and
// callers can still make byte code of their own.
#include "platform/d3d/D3D9.h"

namespace vx::platform::d3d {

class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

class ID3DXConstantTable : public IUnknown {
public:
    // Sends the default values of every constant to the device.
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
};

// A zeroed buffer of size bytes (one reference).
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

// Compiles HLSL source. Here: E_FAIL, no byte code and no table; errors (when
// asked for) receives a zero-terminated message.
HRESULT D3DXCompileShader(const char* source, UINT length, const void* defines, void* include, const char* function,
                          const char* profile, DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constantTable);

} // namespace vx::platform::d3d
