#pragma once
// The process-wide owner of the Direct3D object, the device and the saved back
// buffer, and the one place where Direct3D results are tested and logged.
// Main thread only.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/D3DX9Shader.h"

#include <functional>

namespace vx::platform {
class NativeWindow;
} // namespace vx::platform

namespace vx::graphics {

namespace d3d = vx::platform::d3d;

// False when the result is not a failure; otherwise logs "%s failed, result: %x"
// on "graphics" at the given level and returns true.
bool CheckD3DResult(d3d::HRESULT result, const char* stepName, int logLevel);

class CD3DDevice {
public:
    static constexpr d3d::UINT kSdkVersion = 31;

    static CD3DDevice& Instance();

    d3d::IDirect3DDevice9* GetDevice() const { return m_Device; }
    d3d::IDirect3D9* GetDirect3D() const { return m_Direct3D; }
    d3d::IDirect3DSurface9* GetBackBuffer() const { return m_BackBuffer; }
    const d3d::D3DCAPS9& GetCaps() const { return m_Caps; }

    // Creates the device for a display mode, or resets the existing one. False
    // on failure. A failure that repeats the previous one (same step, same
    // result) is not logged again, so a device that cannot be made does not
    // fill the log once per frame.
    bool CreateOrReset(platform::NativeWindow* window, int width, int height, bool fullscreen);

    // Releases the saved back buffer, and with keepDevice false the device and
    // the Direct3D object as well.
    void Release(bool keepDevice);

    // HLSL to byte code (D3DXCompileShader with no macros, no include handler,
    // flags 0). True when the result is not a failure.
    bool CompileShader(const char* source, d3d::UINT length, const char* entryPoint, const char* profile,
                       d3d::ID3DXBuffer** byteCode, d3d::ID3DXBuffer** errors, d3d::ID3DXConstantTable** constants);

    // Tests put a compiler of their own in place of D3DX (null restores it).
    using ShaderCompiler = std::function<d3d::HRESULT(const char* source, d3d::UINT length, const char* entryPoint,
                                                      const char* profile, d3d::ID3DXBuffer** byteCode,
                                                      d3d::ID3DXBuffer** errors, d3d::ID3DXConstantTable** constants)>;
    void SetShaderCompiler(ShaderCompiler compiler) { m_Compiler = std::move(compiler); }

private:
    CD3DDevice();
    ~CD3DDevice();
    CD3DDevice(const CD3DDevice&) = delete;
    CD3DDevice& operator=(const CD3DDevice&) = delete;

    bool CreateDirect3D();
    // Logs a failed step unless it repeats the last failure; always false.
    bool Fail(d3d::HRESULT result, const char* stepName);

    d3d::IDirect3D9* m_Direct3D = nullptr;
    d3d::IDirect3DDevice9* m_Device = nullptr;
    d3d::D3DCAPS9 m_Caps{};
    d3d::IDirect3DSurface9* m_BackBuffer = nullptr;

    const char* m_FailedStep = nullptr;
    d3d::HRESULT m_FailedResult = d3d::D3D_OK;
    ShaderCompiler m_Compiler;
};

} // namespace vx::graphics
