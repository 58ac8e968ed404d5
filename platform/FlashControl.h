#pragma once
// The Shockwave Flash control as the engine's Flash host drives it: a
// windowless, transparent control with the calls of its movie interface, its
// object, in-place and view interfaces and its event connection point, a site
// that answers the control's questions about its container, and an event sink.
//
// This system has no Flash control: "flash.ocx" does not load and no control
// is registered, so every creation gives null and the host takes its paths for
// a missing control. Tests install a provider of their own that scripts one.
//
// Results are the published COM values. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform::flash {

enum Result : std::uint32_t {
    kOk = 0,
    kFalse = 1,
    kNotImplemented = 0x80004001u,
    kNoInterface = 0x80004002u,
    kFail = 0x80004005u,
    kInvalidArgument = 0x80070057u,
    kMemberNotFound = 0x80020003u,
};

// Dispatch ids of the control's events.
enum EventId : std::int32_t {
    kEventReadyStateChange = -609,
    kEventFsCommand = 150,
    kEventProgress = 1958,
};

enum Verb : std::int32_t { kVerbInPlaceActivate = -5 };

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One argument of an event: a string or a number.
struct EventArgument {
    bool isString = false;
    std::u16string text;
    std::int32_t number = 0;
};

// What the control's events reach.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual Result Invoke(std::int32_t dispatchId, const std::vector<EventArgument>& arguments) = 0;
};

// The container as the control sees it (its client and windowless in-place site).
class ISite {
public:
    virtual ~ISite() = default;
    virtual Result GetWindow() = 0;
    virtual Result CanInPlaceActivate() = 0;
    virtual Result OnInPlaceActivate() = 0;
    virtual Result OnUIActivate() = 0;
    virtual Result RequestUIActivate() = 0;
    virtual Result CanWindowlessActivate() = 0;
    virtual Result GetCapture() = 0;
    virtual Result SetCapture(bool capture) = 0;
    virtual Result GetFocus() = 0;
    virtual Result SetFocus(bool focus) = 0;
    virtual Result GetDC() = 0;
    virtual Result ReleaseDC() = 0;
    virtual Result InvalidateRect(const Rect* rect, bool erase) = 0;
    virtual Result AdjustRect(Rect* rect) = 0;
    virtual Result OnDefWindowMessage() = 0;
    virtual Result SaveObject() = 0;
    virtual Result GetContainer() = 0;
    virtual Result ShowObject() = 0;
};

// A 32-bit pixel block (width x height, rows top first) the control draws
// into: the device context of a texture surface.
struct DrawTarget {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class IControl {
public:
    virtual ~IControl() = default;

    // ---- The movie ----
    virtual void PutWMode(std::u16string_view mode) = 0;
    virtual void PutScaleMode(std::int32_t mode) = 0;
    virtual Result PutMovie(std::u16string_view path) = 0;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(std::int32_t frame) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVariable(std::u16string_view name, std::u16string_view value) = 0;
    virtual std::u16string GetVariable(std::u16string_view name) = 0;
    virtual std::int32_t GetTotalFrames() = 0;
    virtual std::int32_t CurrentFrame() = 0;
    virtual void PutQuality2(std::u16string_view quality) = 0;
    virtual std::int32_t FlashVersion() = 0;

    // ---- The object; the site must outlive the control or be replaced ----
    virtual void SetClientSite(ISite* site) = 0;
    virtual void DoVerb(std::int32_t verb, ISite* site) = 0;
    // Without saving; the control lets go of its site and sinks.
    virtual void Close() = 0;

    // ---- In place and view; false when the control lacks that interface ----
    virtual bool SetObjectRects(const Rect& position, const Rect& clip) = 0;
    virtual bool Draw(const DrawTarget& target) = 0;

    // ---- The event connection point ----
    // A cookie for Unadvise; 0 when the sink was refused.
    virtual std::uint32_t Advise(IEventSink* sink) = 0;
    virtual void Unadvise(std::uint32_t cookie) = 0;
};

struct Module;

// Where controls come from: the control's own module, else the registered one.
class IProvider {
public:
    virtual ~IProvider() = default;
    // Null when the module does not load.
    virtual Module* LoadModule(const char16_t* name) = 0;
    virtual void FreeModule(Module* module) = 0;
    // The control made by the module's class factory; null when it has none.
    virtual std::unique_ptr<IControl> CreateFromModule(Module* module) = 0;
    // The control registered with the system; null when there is none.
    virtual std::unique_ptr<IControl> CreateRegistered() = 0;
};

// The provider in use: the system's unless one was installed.
IProvider& GetProvider();
// Not owned; null puts the system's back.
void SetProvider(IProvider* provider);

} // namespace vx::platform::flash
