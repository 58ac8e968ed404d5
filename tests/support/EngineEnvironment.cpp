/*
 * Brings the engine's process-wide services up around a temporary folder, drives them by hand and
 * tears them down again. Files a test writes into the folder are what the texture and sound tables
 * then load, so content has to be written before the load that names it. One millisecond counter
 * feeds the time system, and Step is what moves it. Drawing goes through the renderer to the null
 * device, whose records are cleared per frame and read back as draws, quads or vertices.
 */
#include "tests/support/EngineEnvironment.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/text/Utf.h"
#include "core/time/TimeSystem.h"
#include "graphics/D3DDevice.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/NativeWindow.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"
#include "tests/support/ImageFixtures.h"
#include "tools/soundgen/SoundGenerator.h"
#include "tools/videogen/VideoGen.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace vx::test {

namespace d3d = platform::d3d;

// The application's part towards the renderer: a virtual window of the
// design size, no screen-mode changes.
class EngineEnvironment::Host final : public graphics::IRendererHost {
public:
    // The window is borrowed: the environment creates it before this host and destroys it after
    // the renderer is gone.
    explicit Host(platform::NativeWindow* window) : m_Window(window) {}
    platform::NativeWindow* GetRenderWindow() override { return m_Window; }
    bool GetClientSize(int& w, int& h) override { return platform::GetNativeWindowClientSize(m_Window, &w, &h); }
    void OnViewportChanged(const misc::FloatRect&, const misc::FloatVector&) override {}
    void RequestScreenMode(bool, bool, int, int) override {}
    void GetScreenModeSize(int& w, int& h) override
    {
        // A fixed answer, equal to the virtual window and the source size set in the constructor.
        w = 1920;
        h = 1080;
    }
    std::u16string GetUserFolder() override { return {}; }

private:
    platform::NativeWindow* m_Window;
};

EngineEnvironment::EngineEnvironment()
{
    core::CLog::Instance().Open(core::Utf8ToUtf16(m_Folder.Utf8("log.vxlog")).c_str());
    core::CPackFileSystem::Init(m_Folder.Utf8().c_str(), "");
    // The lambda holds this object's address, so the environment must stay where it was built;
    // copying is deleted. The Update that follows takes the first reading, 0.
    core::CTimeSystem::Instance().SetClock([this] { return m_ClockMs; });
    core::CTimeSystem::Instance().Update();
    platform::ClearRecordedMessageBoxes();

    // The backend is chosen before the renderer exists, so that no device is made on another one.
    d3d::SetDeviceBackend(d3d::DeviceBackend::Null);
    d3d::NullBackend::Instance().Restore();
    m_Window = platform::CreateVirtualWindow(1920, 1080);
    m_Host = std::make_unique<Host>(m_Window);
    m_Renderer = std::make_unique<graphics::CRenderer>();
    m_Renderer->SetHost(m_Host.get());
    m_Renderer->SetSourceSize(1920, 1080);
    m_Renderer->SetMode(false, true, 1920, 1080);
}

// Users go before what they use: surfaces and the renderer before the device, the device before
// its window. The log closes last, while its folder still exists, since members are destroyed only
// after this body.
EngineEnvironment::~EngineEnvironment()
{
    if (m_AudioStarted) sound::CAudioManager::Instance().Shutdown();
    graphics::CTextureManager::Instance().ReleaseAllSurfaces();
    m_Renderer.reset();
    graphics::CD3DDevice::Instance().Release(false);
    platform::DestroyNativeWindow(m_Window);
    graphics::CTextureDeclarationTable::Instance().Release();
    core::CLog::Instance().Close();
}

void EngineEnvironment::WriteFile(const std::string& relative, const std::string& content) const
{
    m_Folder.WriteFile(relative, content);
}

void EngineEnvironment::WritePng(const std::string& relative, std::uint32_t width, std::uint32_t height,
                                 const std::vector<std::uint32_t>& pixels) const
{
    const std::vector<std::uint8_t> png = EncodeArgbPng(width, height, pixels);
    // Built from a range, not a C string, so the zero bytes inside a PNG survive.
    m_Folder.WriteFile(relative, std::string(png.begin(), png.end()));
}

void EngineEnvironment::WriteSolidPng(const std::string& relative, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t argb) const
{
    // Widening before the multiplication keeps the product out of 32 bits, where 65536 by 65536
    // would wrap to 0.
    WritePng(relative, width, height, std::vector<std::uint32_t>(std::size_t(width) * height, argb));
}

bool EngineEnvironment::LoadTextures(const std::string& resourcesBody)
{
    WriteFile(graphics::kTextureXmlFile, "<?xml version=\"1.0\"?>\n<resources>\n" + resourcesBody + "\n</resources>\n");
    auto& table = graphics::CTextureDeclarationTable::Instance();
    // A refused table returns here, before the manager is given anything from it.
    if (!table.BuildFromXml(graphics::kTextureXmlFile)) return false;
    graphics::CTextureManager::Instance().BuildTextureInformation(table);
    return graphics::CTextureManager::Instance().IsBuilt();
}

void EngineEnvironment::Step(int ms)
{
    // The clock moves first because Update reads it through the lambda: Step(16) on a new
    // environment makes that reading 16.
    m_ClockMs += ms;
    core::CTimeSystem::Instance().Update();
    if (m_AudioStarted) sound::CAudioManager::Instance().Update();
}

void EngineEnvironment::WriteTone(const std::string& relative, double seconds) const
{
    tools::ToneSpec spec;
    spec.rate = 22050;
    spec.seconds = seconds;
    const std::vector<unsigned char> ogg = tools::EncodeTone(spec);
    m_Folder.WriteFile(relative, std::string(ogg.begin(), ogg.end()));
}

void EngineEnvironment::WriteVideo(const std::string& relative, int frames, int frameMs, int width, int height) const
{
    tools::VideoSpec spec;
    spec.frames = frames;
    spec.frameMs = frameMs;
    spec.width = width;
    spec.height = height;
    const std::vector<std::uint8_t> webm = tools::MakeWebM(spec);
    m_Folder.WriteFile(relative, std::string(webm.begin(), webm.end()));
}

bool EngineEnvironment::StartAudio(const std::string& soundsBody)
{
    // The test's own OpenAL Soft configuration, whatever the machine's says;
    // it must be in place before the first OpenAL call of the process.
    const auto conf = m_Folder.WriteFile("alsoft.conf", "[general]\ndrivers = null\n");
    ::setenv("ALSOFT_CONF", conf.string().c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    WriteFile("properties/sounds.xml", "<?xml version=\"1.0\"?>\n<sounds>\n" + soundsBody + "\n</sounds>\n");
    auto& audio = sound::CAudioManager::Instance();
    // Set before the checks, so that even after a failed start the destructor shuts the manager
    // down.
    m_AudioStarted = true;
    static sound::CSoundDeclarationTable table; // the sound types point into it
    if (!audio.IsAudioReady() || !table.Load()) return false;
    audio.LoadSoundTypes(table);
    return true;
}

std::vector<platform::RecordedMessageBox> EngineEnvironment::MessageBoxes() const
{
    return platform::RecordedMessageBoxes();
}

void EngineEnvironment::ClearMessageBoxes() const { platform::ClearRecordedMessageBoxes(); }

std::vector<std::string> EngineEnvironment::LogLines() const
{
    // The file is read through a second stream, which sees only what the log has already written
    // out.
    core::CLog::Instance().Flush();
    std::ifstream in(m_Folder.Path() / "log.vxlog");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int EngineEnvironment::CountLog(const std::string& text) const
{
    int n = 0;
    // Adds 0 or 1 per line, so a line holding the text twice counts once, and an empty text counts
    // every line.
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
}

void EngineEnvironment::BeginFrame()
{
    if (m_InFrame) m_Renderer->EndFrame();
    m_InFrame = m_Renderer->BeginFrame();
    // Cleared after EndFrame, so that anything the old frame still drew on ending is not counted
    // in the new one.
    if (d3d::NullDevice* device = d3d::NullBackend::Instance().Device()) device->ClearRecords();
}

const std::vector<d3d::DrawRecord>& EngineEnvironment::Draws()
{
    // Gives the returned reference something lasting to point at when there is no device.
    static const std::vector<d3d::DrawRecord> none;
    // Quads still batched in the renderer have no draw record until they are flushed.
    m_Renderer->Flush();
    d3d::NullDevice* device = d3d::NullBackend::Instance().Device();
    return device ? device->Draws() : none;
}

std::uint32_t EngineEnvironment::QuadCount()
{
    std::uint32_t triangles = 0;
    for (const d3d::DrawRecord& d : Draws())
        if (d.type == d3d::D3DPT_TRIANGLELIST) triangles += d.primitiveCount;
    // Halved once over the sum: draws of 4 and 2 triangles give 3 quads.
    return triangles / 2;
}

std::vector<graphics::RenderVertex> EngineEnvironment::Vertices()
{
    std::vector<graphics::RenderVertex> all;
    for (const d3d::DrawRecord& d : Draws()) {
        const std::size_t first = all.size();
        // Whole vertices only: the division drops leftover bytes. Unlike QuadCount, this takes
        // draws of every primitive type.
        all.resize(first + d.vertices.size() / sizeof(graphics::RenderVertex));
        // A draw without vertices adds nothing, and all[first] would then lie past the end.
        if (all.size() > first) std::memcpy(&all[first], d.vertices.data(), (all.size() - first) * sizeof(all[0]));
    }
    return all;
}

} // namespace vx::test
