#pragma once
// A compiled pixel shader and the process-wide registry that owns the device
// shaders, so they can all be released when the device goes away and made
// again afterwards. HLSL cannot be compiled on this platform, so Load fails
// with the compiler's message; the registry works for byte code however it
// was made. Main thread only.
#include "platform/d3d/D3DX9Shader.h"

#include <functional>
#include <string>

namespace vx::graphics {

namespace d3d = vx::platform::d3d;

class CPixelShader {
public:
    CPixelShader() = default;
    virtual ~CPixelShader();
    CPixelShader(const CPixelShader&) = delete;
    CPixelShader& operator=(const CPixelShader&) = delete;

    // True when the shader is compiled and has a device shader.
    bool Load(const char* path, const char* entryPoint, const char* profile);
    void Release();
    // Sends the constant table's default values to the device.
    void SetDefaults();

    d3d::ID3DXBuffer* GetByteCode() const { return m_ByteCode; }

    // The device shader of a shader's byte code; null for a null or empty
    // shader and while the device shaders are released.
    static d3d::IDirect3DPixelShader9* GetDeviceShader(const CPixelShader* shader);
    // Releases every device shader; the entries stay for RecreateAll.
    static void ReleaseAll();
    // Makes a new device shader for every entry; false without a device.
    static bool RecreateAll();
    static int RegistrySize();

    // Where Load reads shader sources; by default loose files.
    using SourceReader = std::function<bool(const char* path, std::string& source)>;
    static void SetSourceReader(SourceReader reader);

private:
    d3d::ID3DXBuffer* m_ByteCode = nullptr;
    d3d::ID3DXConstantTable* m_ConstantTable = nullptr;
};

} // namespace vx::graphics
