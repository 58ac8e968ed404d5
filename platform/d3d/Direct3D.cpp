/*
 * Chooses which Direct3D 9 implementation Direct3DCreate9 hands out, null or OpenGL. The choice is
 * read on each call, so SetDeviceBackend must run before the creation it should affect.
 */
#include "platform/Platform.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/DeviceBase.h"
#include "platform/d3d/NullDevice.h"

#include <atomic>

namespace vx::platform::d3d {

namespace detail {
IDirect3D9* CreateGlDirect3D();
} // namespace detail

namespace {
// Negative means nothing was set, so ActiveDeviceBackend decides from the platform backend on
// every call.
std::atomic<int> g_DeviceBackend{-1};
} // namespace

DeviceBackend ActiveDeviceBackend()
{
    const int b = g_DeviceBackend.load();
    if (b >= 0) return static_cast<DeviceBackend>(b);
    return ActiveBackend() == Backend::Headless ? DeviceBackend::Null : DeviceBackend::OpenGL;
}

void SetDeviceBackend(DeviceBackend backend) { g_DeviceBackend.store(static_cast<int>(backend)); }

const char* DeviceBackendName(DeviceBackend backend) { return backend == DeviceBackend::Null ? "null" : "opengl"; }

IDirect3D9* Direct3DCreate9(UINT)
{
    // Reset first, so an earlier attempt's error text is not taken for this one's.
    detail::SetLastDeviceError(std::string());
    return ActiveDeviceBackend() == DeviceBackend::Null ? detail::CreateNullDirect3D() : detail::CreateGlDirect3D();
}

} // namespace vx::platform::d3d
