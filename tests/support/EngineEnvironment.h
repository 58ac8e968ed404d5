#pragma once
// The engine as the scene engine and the game meet it in a test, made of the
// real services: a program folder that the pack reads loose files from, the
// log written into it, the process's time system on a clock the test steps by
// hand, message boxes recorded by the headless platform instead of shown, and
// a renderer at the 1920 by 1080 design size on the null device, whose draw
// calls the test reads back. Textures come from a resources.xml body through
// the texture table and the texture manager; sounds from a sounds.xml body
// through the sound table and the audio manager on OpenAL Soft's null
// backend; videos are written by the test-video encoders.
//
// One environment per test process (the services are the process's own).
#include "graphics/RenderVertex.h"
#include "graphics/Renderer.h"
#include "platform/Platform.h"
#include "platform/d3d/NullDevice.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class EngineEnvironment {
public:
    EngineEnvironment();
    ~EngineEnvironment();
    EngineEnvironment(const EngineEnvironment&) = delete;
    EngineEnvironment& operator=(const EngineEnvironment&) = delete;

    // ---- Program folder ----
    const TempDir& Folder() const { return m_Folder; }
    void WriteFile(const std::string& relative, const std::string& content) const;
    // An RGBA PNG of 0xAARRGGBB pixels, rows top first.
    void WritePng(const std::string& relative, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint32_t>& pixels) const;
    // A PNG of one colour.
    void WriteSolidPng(const std::string& relative, std::uint32_t width, std::uint32_t height,
                       std::uint32_t argb) const;

    // ---- Textures ----
    // Writes "properties/resources.xml" around the body, loads the texture
    // table from it and builds the texture manager's information (surfaces
    // load on first draw). False when the table refuses the text.
    bool LoadTextures(const std::string& resourcesBody);

    // ---- Sounds and videos ----
    // An Ogg Vorbis tone of that length.
    void WriteTone(const std::string& relative, double seconds) const;
    // A WebM video of `frames` frames of `frameMs` each, width by height.
    void WriteVideo(const std::string& relative, int frames = 10, int frameMs = 40, int width = 64,
                    int height = 48) const;
    // Selects OpenAL Soft's null backend, writes "properties/sounds.xml"
    // around the body, loads the sound table and gives the audio manager its
    // sound types; from then on Step updates the manager too. False when
    // OpenAL or the table cannot be had.
    bool StartAudio(const std::string& soundsBody);

    // ---- Time ----
    // Advances the clock by ms and updates the time system (and the audio
    // manager once started): one frame.
    void Step(int ms);
    // The clock in ms (starts at 0).
    double Clock() const { return m_ClockMs; }

    // ---- Message boxes and log ----
    std::vector<platform::RecordedMessageBox> MessageBoxes() const;
    void ClearMessageBoxes() const;
    std::vector<std::string> LogLines() const;
    // The number of log lines that contain the text.
    int CountLog(const std::string& text) const;

    // ---- Drawing ----
    graphics::CRenderer& Renderer() { return *m_Renderer; }
    // Ends the frame begun before, if any, begins a new one and forgets the
    // draw calls recorded so far.
    void BeginFrame();
    // Flushes the renderer and returns the draw calls recorded since BeginFrame.
    const std::vector<platform::d3d::DrawRecord>& Draws();
    // The number of quads (two triangles each) drawn since BeginFrame.
    std::uint32_t QuadCount();
    // Every vertex drawn since BeginFrame, in order (back-buffer pixels; the
    // back buffer has the design size).
    std::vector<graphics::RenderVertex> Vertices();

private:
    class Host;

    TempDir m_Folder;
    double m_ClockMs = 0.0;
    bool m_InFrame = false;
    bool m_AudioStarted = false;
    platform::NativeWindow* m_Window = nullptr;
    std::unique_ptr<Host> m_Host;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
};

} // namespace vx::test
