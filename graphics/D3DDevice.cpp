/*
 * Creates, resets and frees the Direct3D object and its device, and holds the back buffer fetched
 * from that device. CreateOrReset goes through its steps in order (Direct3D object, device,
 * capabilities, back buffer) and stops at the first that fails. Fail remembers that step and its
 * result, so repeated attempts with the same outcome are logged once. Shader compilation also
 * passes through the device object, where a substitute compiler can be set.
 */
#include "graphics/D3DDevice.h"

#include "core/log/Log.h"

#include <cstring>

namespace vx::graphics {

using namespace vx::platform::d3d;

bool CheckD3DResult(HRESULT result, const char* stepName, int logLevel)
{
    if (!FAILED(result)) return false;
    core::CLog::Instance().Write("graphics", logLevel, "%s failed, result: %x", stepName ? stepName : "",
                                 static_cast<unsigned>(result));
    return true;
}

CD3DDevice& CD3DDevice::Instance()
{
    static CD3DDevice device;
    return device;
}

CD3DDevice::CD3DDevice()
{
    // COM needs no initialisation here.
    CreateDirect3D();
}

CD3DDevice::~CD3DDevice() { Release(false); }

bool CD3DDevice::CreateDirect3D()
{
    // The object is kept once made; after a failure the pointer is still null, so the next call
    // tries again.
    if (!m_Direct3D) m_Direct3D = Direct3DCreate9(kSdkVersion);
    return m_Direct3D != nullptr;
}

bool CD3DDevice::Fail(HRESULT result, const char* stepName)
{
    // Step names are compared by text, because equal literals need not share an address. Only the
    // pointer is stored, so stepName must outlive the call, as the literals passed here do.
    const bool repeated = m_FailedStep && std::strcmp(m_FailedStep, stepName) == 0 && m_FailedResult == result;
    if (!repeated) CheckD3DResult(result, stepName, 3);
    m_FailedStep = stepName;
    m_FailedResult = result;
    return false;
}

bool CD3DDevice::CreateOrReset(platform::NativeWindow* window, int width, int height, bool fullscreen)
{
    if (!CreateDirect3D()) {
        // Direct3DCreate9 returns a pointer and no result code, so the step name alone decides
        // whether this failure is a repeat.
        const bool repeated = m_FailedStep && std::strcmp(m_FailedStep, "Direct3DCreate9") == 0;
        if (!repeated)
            core::CLog::Instance().Write("graphics", 3, "Direct3DCreate9 failed: %s", LastDeviceError().c_str());
        m_FailedStep = "Direct3DCreate9";
        m_FailedResult = E_FAIL;
        return false;
    }
    // A reset needs every reference to the old back buffer gone.
    if (m_BackBuffer) {
        m_BackBuffer->Release();
        m_BackBuffer = nullptr;
    }

    D3DPRESENT_PARAMETERS p{};
    // A windowed device passes 0 for both sizes, which makes Direct3D 9 take them from the
    // window's client area.
    p.BackBufferWidth = fullscreen && width > 0 ? static_cast<UINT>(width) : 0;
    p.BackBufferHeight = fullscreen && height > 0 ? static_cast<UINT>(height) : 0;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = nullptr;
    p.Windowed = fullscreen ? FALSE : TRUE;
    p.EnableAutoDepthStencil = FALSE;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    // An existing device is reset in place, so pointers handed out by GetDevice stay valid across
    // a mode change and window matters for the first creation only. If the reset fails the device
    // is kept and the back buffer stays null until a later call succeeds.
    if (m_Device) {
        const HRESULT hr = m_Device->Reset(&p);
        if (FAILED(hr)) return Fail(hr, "Reset D3D device");
    } else {
        const HRESULT hr = m_Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &m_Device);
        if (FAILED(hr)) {
            m_Device = nullptr;
            return Fail(hr, "Create D3D device");
        }
    }
    const HRESULT caps = m_Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_Caps);
    if (FAILED(caps)) return Fail(caps, "Get device capabilities");
    // GetRenderTarget adds a reference, which m_BackBuffer owns until Release or the next
    // CreateOrReset drops it.
    m_Device->GetRenderTarget(0, &m_BackBuffer);
    // Forgetting the old failure lets the same step be logged again if it fails after this
    // success.
    m_FailedStep = nullptr;
    m_FailedResult = D3D_OK;
    return true;
}

void CD3DDevice::Release(bool keepDevice)
{
    // References go in reverse order of creation: surface, device, Direct3D object. Nulling the
    // pointers makes a second call harmless and lets CreateOrReset build everything anew.
    if (m_BackBuffer) {
        m_BackBuffer->Release();
        m_BackBuffer = nullptr;
    }
    if (keepDevice) return;
    if (m_Device) {
        m_Device->Release();
        m_Device = nullptr;
    }
    if (m_Direct3D) {
        m_Direct3D->Release();
        m_Direct3D = nullptr;
    }
}

bool CD3DDevice::CompileShader(const char* source, UINT length, const char* entryPoint, const char* profile,
                               ID3DXBuffer** byteCode, ID3DXBuffer** errors, ID3DXConstantTable** constants)
{
    const HRESULT hr = m_Compiler ? m_Compiler(source, length, entryPoint, profile, byteCode, errors, constants)
                                  : D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, 0,
                                                      byteCode, errors, constants);
    return !FAILED(hr);
}

} // namespace vx::graphics
