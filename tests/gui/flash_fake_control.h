/*
 * Stands in for the platform's Flash control, so a test can drive the host and inspect what it
 * asked for. The provider appends one script per control to its deque, and the control keeps only
 * a reference to it, so a script can still be read after its control is gone. Calls go into the
 * script as text in the order they arrive, while answers come from script fields that the test may
 * change at any moment. A test must create the provider before the hosts that use it and destroy
 * it after them, or a control would write into a dead script.
 */
#pragma once
// A scripted Flash control: each control the provider makes gets a script
// that records the calls made on it, keeps the movie's variables, plays until
// the test ends the movie and fills its drawing target with one colour. The
// provider counts module loads and frees, and is installed while it lives.
#include "platform/FlashControl.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vx::test {

// State shared by one fake control and the test. The site and sink are borrowed pointers that
// Close() clears.
struct FlashScript {
    std::vector<std::string> calls;
    std::map<std::u16string, std::u16string> variables;
    std::u16string movie;
    bool playing = false;
    bool refuseMovie = false;
    bool closed = false;
    std::uint32_t colour = 0xFF204080u;
    platform::flash::ISite* site = nullptr;
    platform::flash::IEventSink* sink = nullptr;

    // Matches the whole recorded text, so "goto 0" does not count "goto 10". Each comparison adds
    // 0 or 1.
    std::size_t Count(const std::string& call) const
    {
        std::size_t n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
    // The movie reaches its last frame by itself.
    void EndMovie() { playing = false; }
};

class FakeFlashControl final : public platform::flash::IControl {
public:
    explicit FakeFlashControl(FlashScript& script) : s(script) {}
    void PutWMode(std::u16string_view mode) override { Add("wmode " + Narrow(mode)); }
    void PutScaleMode(std::int32_t mode) override { Add("scale " + std::to_string(mode)); }
    platform::flash::Result PutMovie(std::u16string_view path) override
    {
        // Recorded before the refusal check, so a refused path still appears in the calls while
        // the movie field keeps its earlier value.
        Add("movie " + Narrow(path));
        if (s.refuseMovie) return platform::flash::kFail;
        s.movie = path;
        return platform::flash::kOk;
    }
    void Play() override
    {
        Add("play");
        s.playing = true;
    }
    void StopPlay() override
    {
        Add("stop");
        s.playing = false;
    }
    void GotoFrame(std::int32_t frame) override { Add("goto " + std::to_string(frame)); }
    bool IsPlaying() override { return s.playing; }
    // Leaves no entry in the calls, so tests that compare the whole call list are not disturbed by
    // variable writes.
    void SetVariable(std::u16string_view name, std::u16string_view value) override
    {
        s.variables[std::u16string(name)] = value;
    }
    std::u16string GetVariable(std::u16string_view name) override
    {
        // Looks the name up without inserting it; an unknown variable reads as empty and stays
        // absent from the map.
        const auto it = s.variables.find(std::u16string(name));
        return it == s.variables.end() ? std::u16string() : it->second;
    }
    std::int32_t GetTotalFrames() override { return 40; }
    std::int32_t CurrentFrame() override { return 7; }
    void PutQuality2(std::u16string_view quality) override { Add("quality " + Narrow(quality)); }
    // The major version sits above the low 16 bits: 10 * 65536 + 3 = 655363, and 655363 / 65536
    // gives 10.
    std::int32_t FlashVersion() override { return 10 * 65536 + 3; }
    void SetClientSite(platform::flash::ISite* site) override { s.site = site; }
    void DoVerb(std::int32_t verb, platform::flash::ISite*) override { Add("verb " + std::to_string(verb)); }
    void Close() override
    {
        Add("close");
        s.closed = true;
        s.site = nullptr;
        s.sink = nullptr;
    }
    bool SetObjectRects(const platform::flash::Rect& position, const platform::flash::Rect&) override
    {
        // Writes the right and bottom edges, which equal the width and height only for a rectangle
        // starting at 0,0.
        Add("rects " + std::to_string(position.right) + "x" + std::to_string(position.bottom));
        return true;
    }
    bool Draw(const platform::flash::DrawTarget& target) override
    {
        Add("draw");
        // Treats the target as one unpadded run of pixels: 16 by 8 fills 128 values.
        for (std::int32_t i = 0; i < target.width * target.height; ++i) target.pixels[i] = s.colour;
        return true;
    }
    std::uint32_t Advise(platform::flash::IEventSink* sink) override
    {
        s.sink = sink;
        // A fixed cookie, so a test can look for "unadvise 17" and know the host handed back what
        // it was given.
        return 17;
    }
    void Unadvise(std::uint32_t cookie) override { Add("unadvise " + std::to_string(cookie)); }

private:
    // Cuts each UTF-16 unit down to one char, so only ASCII text survives unchanged.
    static std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }
    void Add(std::string call) { s.calls.push_back(std::move(call)); }
    FlashScript& s;
};

class FakeFlashProvider final : public platform::flash::IProvider {
public:
    FakeFlashProvider() { platform::flash::SetProvider(this); }
    // Uninstalls by setting null, not by restoring an earlier provider, so two of these must not
    // overlap.
    ~FakeFlashProvider() override { platform::flash::SetProvider(nullptr); }

    platform::flash::Module* LoadModule(const char16_t* name) override
    {
        // Counts attempts, including those that return null.
        ++loads;
        moduleName = std::u16string(name);
        // The token's address serves only as a non-null handle; nothing here reads through it.
        return moduleLoads ? reinterpret_cast<platform::flash::Module*>(&m_ModuleToken) : nullptr;
    }
    void FreeModule(platform::flash::Module*) override { ++frees; }
    std::unique_ptr<platform::flash::IControl> CreateFromModule(platform::flash::Module*) override { return Make(); }
    std::unique_ptr<platform::flash::IControl> CreateRegistered() override
    {
        ++registered;
        return registeredExists ? Make() : nullptr;
    }

    // The script of the n-th control made.
    FlashScript& Script(std::size_t n = 0) { return scripts.at(n); }

    int loads = 0, frees = 0, registered = 0;
    bool moduleLoads = true;
    bool registeredExists = true;
    std::u16string moduleName;
    // A deque, because adding at its end leaves references to existing scripts valid; a vector
    // could move them away from live controls.
    std::deque<FlashScript> scripts;

private:
    std::unique_ptr<platform::flash::IControl> Make()
    {
        scripts.emplace_back();
        return std::make_unique<FakeFlashControl>(scripts.back());
    }
    int m_ModuleToken = 0;
};

} // namespace vx::test
