/*
 * Polls OpenAL from a background thread and turns a new default playback name, or the loss of the
 * watched device, into one handler call each. Run waits on the condition variable and calls Poll
 * with the mutex released; Poll hands what it finds to the two On... methods. Those compare it
 * with the recorded state under the mutex, record the news, and only then run the handler, outside
 * the mutex. Start and Stop look at m_Thread without the mutex, so they belong to one controlling
 * thread.
 */
#include "platform/AudioDeviceNotifier.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>

namespace vx::platform {

namespace {
std::string DefaultPlaybackName()
{
    const ALCenum which = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER
                                                                                  : ALC_DEFAULT_DEVICE_SPECIFIER;
    const ALCchar* name = alcGetString(nullptr, which);
    return name ? name : "";
}

bool IsConnected(void* device)
{
    auto* alc = static_cast<ALCdevice*>(device);
    // Null and a device without the extension count as connected, so neither is ever reported
    // lost.
    if (!alc || !alcIsExtensionPresent(alc, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(alc, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}
} // namespace

DeviceChangeNotifier& DeviceChangeNotifier::Instance()
{
    static DeviceChangeNotifier notifier;
    return notifier;
}

DeviceChangeNotifier::~DeviceChangeNotifier() { Stop(); }

void DeviceChangeNotifier::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Handler = handler;
}

void DeviceChangeNotifier::Watch(void* alcDevice)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (alcDevice != m_Device) m_LostDevice = nullptr; // a new device may reuse the old address
    m_Device = alcDevice;
}

void DeviceChangeNotifier::Start(unsigned periodMs)
{
    if (m_Thread.joinable()) return;
    // Noted before the thread exists, so the first Poll does not take the present default for a
    // change.
    const std::string name = DefaultPlaybackName();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_DefaultName = name;
        m_Stopping = false;
    }
    m_Thread = std::thread([this, periodMs] { Run(periodMs); });
}

void DeviceChangeNotifier::Stop()
{
    if (!m_Thread.joinable()) return;
    {
        // Set under the mutex, so Run either sees the flag before it waits or is woken by the
        // notify; join need not last out a period.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void DeviceChangeNotifier::Run(unsigned periodMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stopping) {
        m_Wake.wait_for(lock, std::chrono::milliseconds(periodMs));
        if (m_Stopping) break;
        // Poll locks the same non-recursive mutex.
        lock.unlock();
        Poll();
        lock.lock();
    }
}

void DeviceChangeNotifier::Poll()
{
    void* device;
    bool connected;
    {
        // Held over the query, so Watch never returns while a device is in use here.
        std::lock_guard<std::mutex> lock(m_Mutex);
        device = m_Device;
        connected = IsConnected(device);
    }
    if (!connected) OnDeviceDisconnected(device);
    const std::string name = DefaultPlaybackName();
    // An empty name means no default is known at present, which is not reported as a change.
    if (!name.empty()) OnDefaultDeviceChanged(name.c_str());
}

void DeviceChangeNotifier::OnDefaultDeviceChanged(const char* deviceName)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const char* name = deviceName ? deviceName : "";
        if (m_DefaultName == name) return;
        m_DefaultName = name;
    }
    CallHandler();
}

void DeviceChangeNotifier::OnDeviceDisconnected(void* alcDevice)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!alcDevice || alcDevice != m_Device || alcDevice == m_LostDevice) return;
        m_LostDevice = alcDevice;
    }
    CallHandler();
}

void DeviceChangeNotifier::CallHandler()
{
    // Copied under the mutex and called outside it, so the handler may itself call Watch or
    // SetHandler without a deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        handler = m_Handler;
    }
    if (handler) handler();
}

} // namespace vx::platform
