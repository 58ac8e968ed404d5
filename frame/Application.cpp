/*
 * Joins the engine's parts into one running application. The constructor reads strings and
 * settings and opens the log; SetSystemIntegration must then supply the platform layer, because
 * Init fails without it. From there FrameUpdate advances input, windows and time, FrameRender
 * draws the result, and OnWindowEvent turns window messages into state changes. The active and
 * minimised flags are shared by these paths, and UpdateActivation combines them to pause time and
 * media and to release the cursor. Shutdown runs once and leaves a flag behind, after which
 * nothing is drawn and events get only default processing.
 */
#include "frame/Application.h"

#include "core/Version.h"
#include "core/diag/Assert.h"
#include "core/diag/CrashHandler.h"
#include "core/files/Path.h"
#include "core/files/UserFolder.h"
#include "core/files/WholeFile.h"
#include "core/log/Log.h"
#include "core/misc/Random.h"
#include "core/mt/ThreadPool.h"
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "core/time/FrameTimer.h"
#include "core/time/TimeSystem.h"
#include "frame/FormatW.h"
#include "frame/InputReplay.h"
#include "frame/WindowManager.h"
#include "graphics/D3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/RendererInternal.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "gui/GuiHost.h"
#include "gui/WidgetFactory.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "sound/AudioManager.h"
#include "video/Flash.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <utility>

namespace vx::core {

namespace p = vx::platform;

namespace {

// Set at the start of the constructor's work and cleared in the destructor, so it is null outside
// the application's life; the free functions at the end test for that.
CApplication* g_Instance = nullptr;

constexpr const char* kChannel = "app";

// Gives callers a group in every case: without a root or a matching child they get the shared
// empty group and their defaults hold. The result refers into the tree of root, so it must not be
// used after that tree is gone.
const CSettingsGroup& SettingsOf(const CSettingsGroup* root)
{
    // "game.xml" holds <GameSettings><settings .../></GameSettings>; a file
    // whose root is "settings" itself is found the same way.
    static const SettingsKey key("settings");
    if (root) {
        if (CSettingsGroupPtr g = root->FindChild(key, true)) return *g;
    }
    return *CSettingsGroup::EmptyGroup();
}

} // namespace

std::u16string FrameworkVersionString() { return Utf8ToUtf16(vx::kLibraryBanner); }

// One object answers the questions of the renderer, the cursor manager and the GUI, so these need
// not know CApplication. It is registered before a system integration is attached, which is why
// the methods that need one test for it. It holds a plain reference to the application, so the
// destructor has to detach it from the services that live on.
class CApplication::CHosts final : public graphics::IRendererHost, public graphics::ICursorHost, public gui::IGuiHost {
public:
    explicit CHosts(CApplication& app) : m_App(app) {}

    // ---- graphics::IRendererHost ----
    platform::NativeWindow* GetRenderWindow() override
    {
        platform::WindowId window = m_App.m_SystemIntegration ? m_App.m_SystemIntegration->GetWindowHandle() : 0;
        // Before the integration has a window, or without an integration, the platform's main
        // window serves; with neither the result is null.
        if (!window) window = platform::GetMainWindow();
        return window ? platform::GetNativeWindow(window) : nullptr;
    }
    bool GetClientSize(int& width, int& height) override
    {
        // On false the two sizes are left untouched, so the caller must look at the result first.
        if (!m_App.m_SystemIntegration) return false;
        misc::IntRect client;
        m_App.m_SystemIntegration->GetClientRect(client);
        width = client.Width;
        height = client.Height;
        return true;
    }
    void OnViewportChanged(const misc::FloatRect& viewport, const misc::FloatVector& scale) override
    {
        m_App.m_WindowManager->SetViewport(viewport, scale);
    }
    void RequestScreenMode(bool fullscreen, bool is32Bit, int width, int height) override
    {
        // Takes the public way rather than ChangeScreenMode, so that a mode requested by the
        // renderer is also remembered as the requested size.
        m_App.SetScreenMode(fullscreen, is32Bit, width, height);
    }
    void GetScreenModeSize(int& width, int& height) override { m_App.GetScreenModeSize(width, height); }
    std::u16string GetUserFolder() override { return m_App.m_UserFolder; }

    // ---- graphics::ICursorHost ----
    void SetSystemCursor(const CCursorDescription& cursor, bool showNow) override
    {
        if (m_App.m_SystemIntegration) m_App.m_SystemIntegration->SetCursor(cursor, showNow);
    }
    void ShowSystemCursor(bool show) override
    {
        if (m_App.m_SystemIntegration) m_App.m_SystemIntegration->ShowCursor(show);
    }
    bool GetCursorClientPosition(misc::IntVector& client) override
    {
        if (!m_App.m_SystemIntegration) return false;
        m_App.m_SystemIntegration->GetCursorPosition(client);
        // The position arrives in screen coordinates and is converted in place.
        m_App.m_SystemIntegration->ScreenToClient(client);
        return true;
    }
    bool IsApplicationActive() override { return m_App.IsActive(); }
    bool IsFullscreen() override { return m_App.m_Renderer->IsFullscreen(); }

    // ---- gui::IGuiHost ----
    gui::CBaseWindow* GetTopWindow() override { return m_App.GetTopWindow().get(); }
    const CSettingsGroup* GetSettings() override { return m_App.m_Settings; }
    misc::IntVector GetDesignSize() override { return m_App.m_Renderer->GetSourceSize(); }

private:
    CApplication& m_App;
};

CApplication* CApplication::Instance() { return g_Instance; }

CApplication::CApplication()
{
    // 1. The owned parts.
    m_Settings = new CSettingsGroup();
    m_Declarations = new CDeclarationGroup();
    m_Hosts = std::make_unique<CHosts>(*this);
    m_Renderer = std::make_unique<graphics::CRenderer>();
    m_Renderer->SetHost(m_Hosts.get());
    m_Services.renderer = m_Renderer.get();
    m_Services.cursors = &graphics::CCursorManager::Instance();
    // The window manager is built from m_Services, so the renderer and cursors must be entered
    // before this line. The system and audio entries are still missing here; SetSystemIntegration
    // and Init fill them.
    m_WindowManager = new CWindowManager(m_Services);
    m_FrameStatistics = new CFrameStatistics();
    gui::SetGuiHost(m_Hosts.get());
    // 2, 3. DPI awareness has nothing to do here (96 DPI); the display stays on
    // once windowing runs (KeepDisplayOn in Init).
    // 4. The engine's generator starts from the time of day.
    CRandom::Instance().Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    // 5.
    g_Instance = this;

    // 6. The first file access: opens the pack.
    CStringTable& strings = CStringTable::Instance();
    // Must come before the company, product and title are read, since those values are expanded
    // through this table.
    strings.Load();

    // 7. "game.xml" into the settings root; missing keys keep the defaults.
    m_Settings->LoadXml("game.xml");
    const CSettingsGroup& settings = SettingsOf(m_Settings);
    int number = 0;
    // The number is taken only when the read succeeds, so a missing or unreadable key leaves the
    // member's default.
    if (settings.ReadInt("debug", number)) m_DebugLevel = number;
    m_Company = strings.ExpandNarrow(settings.GetValue("company"));
    m_Product = strings.ExpandNarrow(settings.GetValue("product"));
    number = 0;
    if (settings.ReadInt("version", number)) m_Version = number;
    if (settings.HasValue("full_version")) m_FullVersion = settings.ReadWString("full_version");
    m_WindowTitle = strings.ExpandNarrow(settings.GetValue("window_title"));

    // 8. "Garden 1.2" from the product and version 102.
    if (m_WindowTitle.empty()) {
        m_WindowTitle = m_Product + u" ";
        // A "full_version" text wins over the number and is used as it stands.
        if (!m_FullVersion.empty()) {
            m_WindowTitle += m_FullVersion;
        } else {
            char16_t part[16];
            // The last two digits are the minor part, printed without a leading zero: 102 gives
            // "1.2", 110 gives "1.10" and 200 gives "2.0".
            FormatW(part, 16, u"%i", m_Version / 100);
            m_WindowTitle += part;
            m_WindowTitle += u".";
            FormatW(part, 16, u"%i", m_Version % 100);
            m_WindowTitle += part;
        }
    }

    // Without either name there is no user folder: no log, no saves, no
    // guard against a second copy. The author learns why at once.
    if (m_Company.empty() && m_Product.empty()) {
        std::fputs("no company or product name in game.xml: nothing is saved\n", stderr);
        std::fflush(stderr);
    }

    // 9. The user folder. A company or product that is not a plain name would
    // lead outside the application-data folder: no user folder then, and so
    // no log.
    BuildUserFolder(m_Company, m_Product, m_UserFolder);
    // Without a user folder null is passed instead of an empty path.
    diag::SetCrashDumpFolder(m_UserFolder.empty() ? nullptr : m_UserFolder.c_str());

    // 10. The log is made anew, except while another copy of the product runs:
    // that copy is writing it, and this one ends in Init without a word.
    const bool otherCopyRuns =
        !m_Product.empty() && p::CInstanceLock::IsHeldElsewhere(Utf16ToUtf8(m_Product + u"MutexVX"));
    // Kept for Init, which then leaves the audio device alone. The answer is taken once, here;
    // Init makes its own check through CheckSingleInstance.
    m_OtherCopyAtStart = otherCopyRuns;
    if (!m_UserFolder.empty() && !otherCopyRuns) CLog::Instance().Open(JoinPath(m_UserFolder, u"log.vxlog").c_str());
    CLog::Instance().Write(kChannel, CLog::Info, "app created");
    // A game.pack that is there but unusable leaves the game without its
    // content: the player is told, and the loose files serve from here on.
    if (!otherCopyRuns) CPackFileSystem::Instance().ReportInvalidArchive();
}

CApplication::~CApplication()
{
    // Has to run first, while the windows, the renderer and the platform layer it uses still
    // exist. After an earlier shutdown the call returns at once.
    Shutdown();
    diag::SetCrashDumpFolder(nullptr);
    if (g_Instance == this) g_Instance = nullptr;
    // The process's services outlive the application: none may keep pointing into it.
    CFontManager& fonts = CFontManager::Instance();
    // The pointer is cleared only if it is still ours: a source or host that someone else has set
    // in the meantime stays in place. The same test guards the cursor and GUI hosts below.
    if (m_FontTextures && fonts.GetTextureSource() == m_FontTextures.get()) fonts.SetTextureSource(nullptr);
    graphics::CCursorManager& cursors = GetCursorManager();
    if (cursors.GetHost() == m_Hosts.get()) cursors.SetHost(nullptr);
    if (gui::GetGuiHost() == m_Hosts.get()) gui::SetGuiHost(nullptr);
    // The renderer goes before the platform layer whose window it draws into. The hosts object is
    // a member and is still alive here, so the renderer's host pointer stays valid while it is
    // torn down.
    m_Renderer.reset();
    m_SystemIntegration.reset();
    delete m_FrameStatistics;
    delete m_WindowManager;
    delete m_Declarations;
    delete m_Settings;
    // The application's line is the log's last before it closes.
    CLog::Instance().Write(kChannel, CLog::Info, "app destroyed");
    CLog::Instance().Close();
}

void CApplication::SetSystemIntegration(std::unique_ptr<CStandaloneApplicationWindows> system)
{
    // Takes ownership; m_Services keeps only a plain pointer, which has to be renewed together
    // with the owner.
    m_SystemIntegration = std::move(system);
    m_Services.system = m_SystemIntegration.get();
}

CTimeSystem& CApplication::GetTimeSystem() const { return CTimeSystem::Instance(); }

graphics::CTextureManager& CApplication::GetTextureManager() const { return graphics::CTextureManager::Instance(); }

graphics::CCursorManager& CApplication::GetCursorManager() const { return *m_Services.cursors; }

bool CApplication::Init()
{
    CLog& log = CLog::Instance();
    log.Write(kChannel, CLog::Info, "app init...");
    // The audio device opens beside the display's start-up (the GL library
    // alone takes tens of milliseconds); the audio manager takes it below. A
    // copy that is about to give way to another opens none.
    if (!m_OtherCopyAtStart) sound::CAudioManager::OpenDeviceAhead();
    m_Renderer->EnumerateDisplayModes();
    gui::RegisterStandardWidgets();
    // Loading on demand is the default when the settings do not name it; the same value goes to
    // textures and audio below.
    bool allOnDemand = true;
    SettingsOf(m_Settings).ReadValue<bool>("all_on_demand", allOnDemand);
    if (!m_SystemIntegration) return log.Fail(kChannel, CLog::Error, "error in m_SystemIntegration->Init");
    // Another copy runs and has been told to come to the front.
    if (!m_SystemIntegration->CheckSingleInstance()) return false;
    // Comes after the single-instance check, so a second copy returns before its platform layer is
    // initialised.
    if (!m_SystemIntegration->Init()) return log.Fail(kChannel, CLog::Error, "error in m_SystemIntegration->Init");
    p::KeepDisplayOn();
    GetTextureManager().SetLoadOnDemand(allOnDemand);
    // The first use opens OpenAL with the source pool and the device watcher.
    m_Services.audio = &sound::CAudioManager::Instance();
    m_Services.audio->SetLoadOnDemand(allOnDemand);
    m_Services.audio->SetDebugLevel(m_DebugLevel);
    GetCursorManager().SetHost(m_Hosts.get());
    // Made once and reused by a later Init. The font manager holds only the plain pointer, so this
    // member has to live until the destructor takes it back.
    if (!m_FontTextures) m_FontTextures = std::make_unique<graphics::CTextureManagerFontSource>(GetTextureManager());
    CFontManager::Instance().SetTextureSource(m_FontTextures.get());
    // The pool's counterpart is CThreadPool::Destroy in Shutdown.
    mt::CThreadPool::Create();
    log.Write(kChannel, CLog::Info, "app init complete...");
    return true;
}

void CApplication::Run()
{
    if (m_SystemIntegration) m_SystemIntegration->Run();
}

void CApplication::RequestQuit()
{
    // The hook runs before the platform layer is asked to quit, and runs even when none is
    // attached.
    OnQuit();
    if (m_SystemIntegration) m_SystemIntegration->RequestQuit();
}

void CApplication::FrameUpdate()
{
    // An inactive application sleeps 50 ms a call, so it makes at most about 20 rounds a second.
    // It then leaves without counting a frame, except while loading or for the very first frame,
    // which still go through the full update.
    if (!IsActive()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The first frame is made even so: a window mapped without the focus
        // shows its picture from the start.
        const bool firstFrame = m_FrameNumber == 0 && !m_Minimised;
        if (m_State != Loading && m_State != LoadingDeactivated && !firstFrame) return;
    }
    // Counts only frames that are really updated. The snapshots go by this number, and FrameRender
    // uses it to tell the first real picture from an earlier empty one.
    ++m_FrameNumber;
    // With a fixed step the clock moves by that step and nothing waits, so 60 frames of 16 ms are
    // 960 ms of game time however long they took. Without one the frame timer holds the pace.
    if (m_FixedStepMs > 0)
        m_FixedClockMs += m_FixedStepMs;
    else
        CFrameTimer::Instance().Wait();
    CTimeSystem& time = GetTimeSystem();
    // Replayed input is delivered before the windows update, so they react to it in the same
    // frame.
    CInputPlayer::Instance().Replay(*m_WindowManager, time.GetRootGroupTime());
    m_FrameStatistics->CountFrame(time.GetTime());
    m_WindowManager->Update();
    // Input, statistics and windows above still ran on the time of the previous frame; the clock
    // moves on here, ahead of audio, textures and Update().
    time.Update();
    if (m_Services.audio) m_Services.audio->Update();
    GetTextureManager().Update();
    Update();
    if (m_SystemIntegration) {
        misc::IntVector cursor;
        m_SystemIntegration->GetCursorPosition(cursor);
        m_SystemIntegration->ScreenToClient(cursor);
        misc::IntRect client;
        m_SystemIntegration->GetClientRect(client);
        // The cursor manager is updated only while the pointer is over the client area.
        if (client.Contains(cursor.X, cursor.Y)) m_Services.cursors->Update();
    }
    // Left to the end of the frame, because Shutdown clears the windows and releases the device
    // resources that the steps above use.
    if (m_ShutdownRequested) Shutdown();
}

void CApplication::FrameRender()
{
    graphics::CRenderer& r = *m_Renderer;
    // A waiting mode change is applied before anything is drawn and is held back while the window
    // is minimised.
    if (!m_Minimised) r.ApplyPendingModeChange();
    // The request is taken and cleared in one step, before the early returns: one that arrives
    // while minimised is used up, not saved for later.
    const bool repaint = std::exchange(m_RepaintRequested, false);
    if (m_ShutDown || m_Minimised) return;
    // Inactive, nothing changes and nothing is drawn; but the window shows
    // its picture: the first frame, and the last one again after an expose.
    if (!m_Active && m_FrameDrawn && !repaint) return;
    // When no frame can begin, m_FrameDrawn stays as it was, so an inactive application that has
    // not shown its picture yet tries again at the next call.
    if (!r.BeginFrame()) return;
    Draw(r);
    CInputPlayer::Instance().DrawMarker(r);
    CInputRecorder::Instance().Draw(r);
    // Order matters from here: the cursor lies over the scene and the markers, the bars cover
    // whatever reaches into the margins, and the snapshot reads the back buffer once all that is
    // in it but before EndFrame.
    if (IsActive()) m_Services.cursors->Draw(r);
    DrawLetterbox();
    WriteDueSnapshot();
    r.EndFrame();
    // A paint before the first update drew an empty frame, not the first one.
    if (m_FrameNumber > 0) m_FrameDrawn = true;
}

void CApplication::Repaint()
{
    // Lets one frame through although the application is inactive and has already drawn its
    // picture.
    m_RepaintRequested = true;
    FrameRender();
}

void CApplication::SetSnapshotFrames(std::vector<std::uint32_t> frames, std::u16string folder)
{
    // Sorted from high to low, so the next frame due is at the back and cheap to remove. The
    // frames 30, 10, 30 become 30, 10, and 10 is served first.
    std::sort(frames.begin(), frames.end(), std::greater<>());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    m_SnapshotFrames = std::move(frames);
    m_SnapshotFolder = std::move(folder);
}

void CApplication::WriteDueSnapshot()
{
    while (!m_SnapshotFrames.empty() && m_SnapshotFrames.back() < m_FrameNumber) m_SnapshotFrames.pop_back();
    // Numbers that passed without a drawn frame were dropped above, not taken late: with 10 and 30
    // waiting at frame 12, 10 goes and 30 stays.
    if (m_SnapshotFrames.empty() || m_SnapshotFrames.back() != m_FrameNumber) return;
    // Removed before the capture, so a failure is logged once and not tried again when the same
    // frame is repainted.
    m_SnapshotFrames.pop_back();
    CLog& log = CLog::Instance();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (!m_Renderer->CaptureRegion(pixels, width, height, {})) {
        log.Write(kChannel, CLog::Warning, "snapshot of frame %u: the back buffer cannot be read", m_FrameNumber);
        return;
    }
    // A binary PPM: a text header with the size and the highest value 255, then three bytes for
    // each pixel without padding.
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<unsigned char> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + pixels.size() * 3);
    for (const std::uint32_t argb : pixels) {
        // Red, green and blue are taken from the high end down and alpha is dropped: 0xFF336699
        // becomes the bytes 0x33, 0x66, 0x99.
        bytes.push_back(static_cast<unsigned char>(argb >> 16));
        bytes.push_back(static_cast<unsigned char>(argb >> 8));
        bytes.push_back(static_cast<unsigned char>(argb));
    }
    const std::u16string path = m_SnapshotFolder + u"/frame_" + Utf8ToUtf16(std::to_string(m_FrameNumber)) + u".ppm";
    if (!CreateFolderPath(m_SnapshotFolder.c_str()) || !WriteFileAtomically(path.c_str(), bytes.data(), bytes.size()))
        log.Write(kChannel, CLog::Warning, "snapshot of frame %u: cannot write '%s'", m_FrameNumber,
                  Utf16ToUtf8(path).c_str());
    else
        log.Write(kChannel, CLog::Info, "snapshot of frame %u: '%s'", m_FrameNumber, Utf16ToUtf8(path).c_str());
    // Whoever waits for the picture reads the log.
    log.Flush();
}

void CApplication::Draw(graphics::CRenderer& renderer) { m_WindowManager->Draw(renderer); }

// Loads nothing itself and only logs; RunLoading calls it while the state is Loading.
void CApplication::DoLoad()
{
    CLog::Instance().Write(kChannel, CLog::Detail, "CApplication::DoLoad() start");
    CLog::Instance().Write(kChannel, CLog::Detail, "CApplication::DoLoad() end");
}

void CApplication::DrawLetterbox()
{
    graphics::CRenderer& r = *m_Renderer;
    const misc::FloatRect viewport = r.GetViewportRect();
    const misc::FloatVector k = r.GetAspectK();
    const misc::IntVector source = r.GetSourceSize();
    const float W = static_cast<float>(source.X);
    const float H = static_cast<float>(source.Y);
    const misc::Color black(0xFF000000u);
    // The quads are in design units, so the margin in pixels is divided by the scale. A 960 x 720
    // design in 1920 x 1080 has scale 1.5 and a margin of 240 pixels, which makes bars 160 units
    // wide, from -160 to 0 and from 960 to 1120. A zero scale is skipped because it cannot be
    // divided by.
    if (viewport.X > 0.0f && k.X != 0.0f) {
        const float w = viewport.X / k.X;
        r.FillQuad(misc::FloatQuad(-w, 0.0f, w, H), black);
        r.FillQuad(misc::FloatQuad(W, 0.0f, w, H), black);
    } else if (viewport.Y > 0.0f && k.Y != 0.0f) {
        const float h = viewport.Y / k.Y;
        r.FillQuad(misc::FloatQuad(0.0f, -h, W, h), black);
        r.FillQuad(misc::FloatQuad(0.0f, H, W, h), black);
    }
}

void CApplication::PauseMedia(bool pause)
{
    if (m_Services.audio) m_Services.audio->PauseAll(pause);
    graphics::CFlash::PauseAll(pause);
    // Callers test this flag first, so that the two paths that pause media, activation and
    // minimising, do not repeat each other's call.
    m_MediaPaused = pause;
}

void CApplication::UpdateActivation()
{
    // Active here means in the foreground and not minimised. Only a change of the combined value
    // goes further, so callers may call this after any change of either flag.
    const bool e = m_Active && !m_Minimised;
    if (e == m_EffectivelyActive) return;
    m_EffectivelyActive = e;
    // While loading, losing the foreground does not stop time.
    const bool pauseTime = !e && m_State != Loading;
    // m_TimePaused remembers the pause made here, so it is lifted exactly once, here or in
    // Shutdown, and is not mixed up with the pause that ChangeScreenMode makes around its own
    // work.
    if (pauseTime != m_TimePaused) {
        GetTimeSystem().Pause(pauseTime);
        m_TimePaused = pauseTime;
    }
    if (e) {
        if (m_State == LoadingDeactivated) m_State = Loading;
        UpdateCursorClip();
        if (m_MediaPaused) PauseMedia(false);
    } else {
        // Must follow the decision about time above. That test looks for the state Loading, so
        // switching to LoadingDeactivated first would stop the clock in the middle of loading.
        if (m_Renderer->IsFullscreen() && m_State == Loading) m_State = LoadingDeactivated;
        m_WindowManager->ReleaseMouseCapture();
        if (m_SystemIntegration) {
            // An application in the background must not hold the pointer: the clip is lifted and
            // the system cursor shown. Coming back, UpdateCursorClip sets the clip again.
            m_SystemIntegration->ClipCursor(nullptr);
            m_SystemIntegration->ShowCursor(true);
        }
        if (!m_MediaPaused) PauseMedia(true);
    }
    // Called last, when state, time and media already match the new value.
    OnActivate(e);
}

void CApplication::SetActive(bool active)
{
    if (m_Active == active) return;
    m_Active = active;
    UpdateActivation();
}

void CApplication::SetMinimised(bool minimised)
{
    if (m_Minimised == minimised) return;
    m_Minimised = minimised;
    UpdateActivation();
}

void CApplication::OnWindowEvent()
{
    CStandaloneApplicationWindows* sys = m_SystemIntegration.get();
    VX_ASSERT(sys && "messages come through the platform layer: attach it with SetSystemIntegration");
    if (!sys) return;
    WindowEvent& ev = sys->GetCurrentEvent();
    // The windows are cleared after a shutdown, so late messages get only the default processing.
    if (m_ShutDown) {
        sys->DefaultProcessEvent();
        return;
    }
    switch (ev.message) {
    case p::WM_MOVE:
        // The clip rectangle is held in screen coordinates, so it has to be computed anew when the
        // window moves.
        if (!m_Renderer->IsFullscreen()) UpdateCursorClip();
        break;
    case p::WM_SIZE: {
        if (ev.wParam == p::SIZE_MAXIMIZED && !sys->IsResizable()) {
            // A window of a fixed size never stays maximised; no default processing.
            sys->PostEvent(p::WM_SYSCOMMAND, p::SC_RESTORE, 0);
            return;
        }
        const bool minimised = ev.wParam == p::SIZE_MINIMIZED;
        if (minimised != m_Minimised) {
            // Media follows the minimised flag directly, because UpdateActivation does nothing
            // when the combined value stays the same, as it does for a window already in the
            // background.
            m_Minimised = minimised;
            if (minimised && !m_MediaPaused)
                PauseMedia(true);
            else if (!minimised && m_MediaPaused)
                PauseMedia(false);
        }
        UpdateActivation();
        break;
    }
    case p::WM_CLOSE:
    case p::WM_QUIT:
    case p::WM_ENDSESSION: // whatever its wParam says
        RequestQuit();
        break;
    case p::WM_ACTIVATEAPP:
        // Sets the flag itself and returns: neither the windows nor the default processing see
        // this message.
        m_Active = ev.wParam != 0;
        UpdateActivation();
        ev.result = 0;
        return;
    case p::WM_SETCURSOR:
        m_Services.cursors->Refresh();
        ev.result = 1;
        break;
    case p::WM_KEYDOWN:
        // Ctrl+Alt+P or Ctrl+Alt+F1 starts or stops the replay of recorded input. The return keeps
        // the key from the windows. The start time comes from the root group clock, the same one
        // FrameUpdate hands to Replay.
        if (sys->IsKeyDown(p::VK_MENU) && sys->IsKeyDown(p::VK_CONTROL) &&
            (ev.wParam == 'P' || ev.wParam == static_cast<std::uint32_t>(p::VK_F1))) {
            CInputPlayer& player = CInputPlayer::Instance();
            if (player.IsPlaying()) {
                player.Stop();
            } else {
                player.Load(kReplayFileName);
                player.Start(GetTimeSystem().GetRootGroupTime());
            }
            ev.result = 1;
            return;
        }
        break;
    default: break;
    }
    // The windows get messages only while the application is active; the default processing runs
    // either way.
    if (IsActive()) m_WindowManager->HandleMessage(ev.window, ev.message, ev.wParam, ev.lParam);
    sys->DefaultProcessEvent();
}

misc::IntVector CApplication::FitWindowedSize(int width, int height) const
{
    // Without a platform layer there is no work area to fit into, so the size comes back
    // unchanged.
    if (!m_SystemIntegration) return {width, height};
    misc::IntRect window(0, 0, width, height);
    m_SystemIntegration->ClientToWindowSize(window);
    // Sizes are scaled from 96 DPI: at 144 DPI the factor is 1.5 and a width of 800 becomes 1200.
    const double dpiX = m_SystemIntegration->GetDpiX() / 96.0;
    const double dpiY = m_SystemIntegration->GetDpiY() / 96.0;
    int windowWidth = static_cast<int>(window.Width * dpiX);
    int windowHeight = static_cast<int>(window.Height * dpiY);
    int clientWidth = static_cast<int>(width * dpiX);
    int clientHeight = static_cast<int>(height * dpiY);
    misc::IntRect work;
    m_SystemIntegration->GetWorkArea(work);
    if (windowWidth > work.Width || windowHeight > work.Height) {
        const int frameWidth = windowWidth - clientWidth;
        const int frameHeight = windowHeight - clientHeight;
        // From here the requested size no longer counts: the client takes the free area, less 15
        // scaled pixels, and is then cut to the design's aspect. In the example below 1936 x 1119
        // does not fit, 1889 x 986 is free, and since that is wider than 16:9 the width follows
        // from the height.
        clientWidth = static_cast<int>(work.Width - frameWidth - 15 * dpiX);
        clientHeight = static_cast<int>(work.Height - frameHeight - 15 * dpiY);
        // The aspect test and its correction divide in double: 1920 x 1080 in
        // a 1920 x 1040 work area with a 16 x 39 frame becomes 1752 x 986.
        const misc::IntVector source = m_Renderer->GetSourceSize();
        if (source.X > 0 && source.Y > 0 && clientHeight > 0) {
            const double r = static_cast<double>(source.X) / static_cast<double>(source.Y);
            if (static_cast<double>(clientWidth) / static_cast<double>(clientHeight) > r)
                clientWidth = static_cast<int>(clientHeight * r);
            else
                clientHeight = static_cast<int>(clientWidth / r);
        }
    }
    return {clientWidth, clientHeight};
}

bool CApplication::SetScreenMode(bool fullscreen, bool is32Bit, int width, int height)
{
    // The size is stored as asked, before fitting or mode search can alter it, so
    // GetScreenModeSize returns the request and not the size in use.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    return ChangeScreenMode(fullscreen, is32Bit, width, height);
}

void CApplication::GetScreenModeSize(int& width, int& height) const
{
    width = m_RequestedWidth;
    height = m_RequestedHeight;
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool is32Bit, int width, int height)
{
    CLog& log = CLog::Instance();
    // The hook gets the values as requested and is called even when the change then fails or
    // alters nothing.
    OnScreenModeChanging(fullscreen, is32Bit, width, height);
    graphics::CRenderer& r = *m_Renderer;
    if (!m_SystemIntegration) return false;
    // The old mode is kept for the comparison at the end: the result says whether the renderer's
    // mode really differs, so false can mean a failure or no change.
    const int oldWidth = r.GetWidth();
    const int oldHeight = r.GetHeight();
    const bool old32 = r.Is32Bit();
    const bool oldFullscreen = r.IsFullscreen();

    // A zero in either size asks for the desktop's size, and always means fullscreen with 32 bits,
    // whatever the other arguments say.
    if (width == 0 || height == 0) {
        m_SystemIntegration->GetDesktopSize(width, height);
        is32Bit = true;
        fullscreen = true;
    }
    if (fullscreen) {
        // An exact match ends the search; one that differs only in depth is
        // taken with the other depth; a size not listed falls back to the first mode.
        const std::vector<graphics::CDisplayMode>& modes = r.GetDisplayModes();
        bool exact = false;
        bool depthOnly = false;
        for (const graphics::CDisplayMode& m : modes) {
            // A mode also matches with its sides swapped, so a request for 1080 x 1920 is met by a
            // listed 1920 x 1080.
            const bool sizeMatches =
                (m.Width == width && m.Height == height) || (m.Width == height && m.Height == width);
            if (!sizeMatches) continue;
            if ((m.Is32Bit != 0) == is32Bit) {
                exact = true;
                break;
            }
            depthOnly = true;
        }
        if (!exact) {
            if (depthOnly) {
                // Only the other depth is listed for this size, so the size is kept and the depth
                // gives way.
                is32Bit = !is32Bit;
            } else if (!modes.empty()) {
                // With an empty mode list this is skipped and the request goes on as it is.
                width = modes.front().Width;
                height = modes.front().Height;
                is32Bit = modes.front().Is32Bit != 0;
            }
        }
    }
    // Time stands still during the switch, so its length does not count as game time. No path
    // returns between here and the matching Pause(false); one added later would leave the clock
    // stopped.
    GetTimeSystem().Pause(true);
    if (oldFullscreen && !fullscreen) {
        // Leaving fullscreen, the device's resources are released before the device is reset for
        // the window.
        r.ReleaseDeviceResources(true);
        // The device is reset for the window; a failed reset is the next
        // frame's device check's to handle.
        graphics::CD3DDevice& device = graphics::CD3DDevice::Instance();
        if (device.GetDevice() && device.CreateOrReset(m_Hosts->GetRenderWindow(), 0, 0, false))
            vx::graphics::CRendererInternal::GetVertexBatcher(r).InitDeviceState();
    }
    if (!fullscreen) {
        // Only a window is fitted to the work area; a fullscreen size comes from the mode search.
        const misc::IntVector fit = FitWindowedSize(width, height);
        width = fit.X;
        height = fit.Y;
    }
    log.Write(kChannel, CLog::Info, "change screen mode...");
    bool changed = false;
    // The window changes first and the renderer second; if the window refuses, the renderer keeps
    // its mode and the result is false.
    if (m_SystemIntegration->SetScreenMode(fullscreen, is32Bit, width, height) &&
        r.SetMode(fullscreen, is32Bit, width, height)) {
        changed = r.GetWidth() != oldWidth || r.GetHeight() != oldHeight || r.Is32Bit() != old32 ||
                  r.IsFullscreen() != oldFullscreen;
        log.Write(kChannel, CLog::Info, "screen mode changed");
        if (changed) OnScreenModeChanged(r.IsFullscreen(), r.Is32Bit(), r.GetWidth(), r.GetHeight());
    }
    GetTimeSystem().Pause(false);
    // Cleared before UpdateActivation, so that an application in the foreground counts as active
    // again after the switch.
    m_Minimised = false;
    UpdateActivation();
    // The scale and viewport may be new, so the clip is computed again even when the activation
    // did not change.
    UpdateCursorClip();
    log.Write(kChannel, CLog::Info, "change screen mode complete");
    return changed;
}

void CApplication::SetMainWindow(const MainWindowPtr& window) { m_WindowManager->SetPendingMainWindow(window); }

MainWindowPtr CApplication::GetMainWindow() const { return m_WindowManager->GetMainWindow(); }

MainWindowPtr CApplication::GetTopWindow() const
{
    MainWindowPtr top = m_WindowManager->GetMainWindow();
    // A modal chain that loops back is cut after a few hundred steps.
    for (int guard = 0; top && guard < 256; ++guard) {
        // Each window may have a modal one above it; the last in that chain is the top. Without a
        // main window the result is null.
        MainWindowPtr modal = top->GetModalWindow();
        if (!modal) break;
        top = modal;
    }
    return top;
}

void CApplication::SetFrameRate(unsigned fps) { CFrameTimer::Instance().SetFrameRate(fps); }

void CApplication::SetFixedFrameStep(std::int32_t ms)
{
    if (ms < 0) ms = 0;
    // Setting the same step again does nothing, so the running clock is not put back to zero.
    if (ms == m_FixedStepMs) return;
    m_FixedStepMs = ms;
    CTimeSystem& time = GetTimeSystem();
    if (ms == 0) {
        time.SetClock({});
        return;
    }
    // The time system carries on from its current time: only the steps count.
    m_FixedClockMs = 0.0;
    // The clock function holds a pointer to this object, so it has to be taken out before the
    // application is gone; Shutdown does so by setting the step to 0.
    time.SetClock([this] { return m_FixedClockMs; });
}

void CApplication::SetCursorClip(bool enable, int x, int y, int width, int height)
{
    m_CursorClipEnabled = enable;
    // The rectangle is in design units and is stored even when clipping is off.
    m_CursorClip = misc::IntRect(x, y, width, height);
    if (enable)
        UpdateCursorClip();
    else if (m_SystemIntegration)
        m_SystemIntegration->ClipCursor(nullptr);
}

void CApplication::UpdateCursorClip()
{
    if (!m_CursorClipEnabled || !m_SystemIntegration) return;
    const misc::FloatVector k = m_Renderer->GetAspectK();
    const misc::FloatRect v = m_Renderer->GetViewportRect();
    auto toClient = [&](int x, int y) {
        return misc::IntVector(misc::TruncateToInt(static_cast<float>(x) * k.X + v.X),
                               misc::TruncateToInt(static_cast<float>(y) * k.Y + v.Y));
    };
    // Both corners are converted rather than a corner and a size, so each edge is rounded on its
    // own. With scale 1.5 and a viewport starting at 240, a design x of 100 becomes 390 in the
    // client.
    misc::IntVector a = toClient(m_CursorClip.X, m_CursorClip.Y);
    misc::IntVector b = toClient(m_CursorClip.X + m_CursorClip.Width, m_CursorClip.Y + m_CursorClip.Height);
    m_SystemIntegration->ClientToScreen(a);
    m_SystemIntegration->ClientToScreen(b);
    const misc::IntRect screen(a.X, a.Y, b.X - a.X, b.Y - a.Y);
    m_SystemIntegration->ClipCursor(&screen);
}

void CApplication::RunLoading()
{
    CLog::Instance().Write(kChannel, CLog::Info, "loading...");
    m_State = Loading;
    DoLoad();
    // A shutdown during DoLoad must keep its state. Any other state, LoadingDeactivated included,
    // becomes Loaded.
    if (m_State != ShuttingDown) m_State = Loaded;
    CLog::Instance().Write(kChannel, CLog::Info, "loading complete");
}

void CApplication::Shutdown()
{
    // Both FrameUpdate and the destructor come here, so a second call has to do nothing.
    if (m_ShutDown) return;
    CLog::Instance().Write(kChannel, CLog::Detail, "shutdown...");
    // Set before the teardown, so a RunLoading still in progress does not put the state back to
    // Loaded.
    m_State = ShuttingDown;
    // The windows go first, before the device resources are released.
    m_WindowManager->Clear();
    m_Renderer->ReleaseDeviceResources(false);
    if (m_SystemIntegration) {
        m_SystemIntegration->Shutdown();
        m_SystemIntegration->ClipCursor(nullptr);
    }
    SetFrameRate(0);
    // The time system outlives the application: it must not read a clock of ours.
    SetFixedFrameStep(0);
    // The time system is shared and lives on, so a pause left from losing the foreground has to be
    // lifted here.
    if (m_TimePaused) {
        GetTimeSystem().Pause(false);
        m_TimePaused = false;
    }
    mt::CThreadPool::Destroy();
    m_ShutDown = true;
    CLog::Instance().Write(kChannel, CLog::Info, "shutdown complete...");
}

// ---- Free functions of the system integration ----

void SetApplicationActive(bool active)
{
    // Without an application, before its creation or after its end, the call is ignored.
    if (CApplication* app = CApplication::Instance()) app->SetActive(active);
}

void SetApplicationMinimised(bool minimised)
{
    if (CApplication* app = CApplication::Instance()) app->SetMinimised(minimised);
}

} // namespace vx::core
