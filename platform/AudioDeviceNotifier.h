#pragma once
// Notices when sound must move to another playback device: the default
// playback device changed (headphones plugged in, a new default chosen in the
// system settings) or the device in use was disconnected (OpenAL's
// ALC_EXT_disconnect). A thread of its own looks once a period and calls the
// handler, on that thread, once per change. Tests report changes directly
// through OnDefaultDeviceChanged and OnDeviceDisconnected.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vx::platform {

class DeviceChangeNotifier {
public:
    using Handler = void (*)();

    // The notifier of the process, built on first use.
    static DeviceChangeNotifier& Instance();

    void SetHandler(Handler handler);
    // The OpenAL device (an ALCdevice*) whose connection is watched; null
    // watches none. The watcher is never inside a query of the previous
    // device when this returns, so that device may then be closed.
    void Watch(void* alcDevice);
    // Notes the current default device and starts looking every periodMs;
    // Stop ends and joins the thread. Neither may be called by the handler.
    void Start(unsigned periodMs = 1000);
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

    // A new default playback device: the handler runs when the name differs
    // from the one last reported, so repeated reports of one change count once.
    void OnDefaultDeviceChanged(const char* deviceName);
    // The watched device was lost: the handler runs once for that device.
    void OnDeviceDisconnected(void* alcDevice);
    // One look at the device and the default name.
    void Poll();

private:
    DeviceChangeNotifier() = default;
    ~DeviceChangeNotifier();
    void Run(unsigned periodMs);
    void CallHandler();

    std::mutex m_Mutex; // guards every field below
    Handler m_Handler = nullptr;
    void* m_Device = nullptr;
    void* m_LostDevice = nullptr; // the device already reported as lost
    std::string m_DefaultName;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    std::thread m_Thread;
};

} // namespace vx::platform
