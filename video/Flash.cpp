/*
 * Drives a Flash control through three states and copies its picture into a texture. The
 * constructor enters the host in a shared list, connects the control to its site and sink and
 * loads the movie; loading stops the old movie, starts the new one and replaces the texture. Play,
 * Pause, Resume and Stop reach the control and the sound only from the states they accept. A
 * redraw goes from the control into m_Pixels and from there to the surface. The shared list gives
 * PauseAll its hosts and tells the destructor when the module can be freed.
 */
#include "video/Flash.h"

#include "core/files/Path.h"
#include "core/log/Log.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "sound/AudioManager.h"

#include <algorithm>
#include <climits>

namespace vx::graphics {

namespace flash = platform::flash;

namespace {

constexpr const char* kLogChannel = "video";

// The live hosts in creation order, and "flash.ocx" while any of them lives.
// The list is never destroyed: a host held by a static may go after it.
std::vector<CFlash*>& LiveHosts()
{
    static auto* hosts = new std::vector<CFlash*>;
    return *hosts;
}
flash::Module* g_Module = nullptr;

// Leading blanks, a sign and digits, as the movie's own text conversion reads
// them; anything else counts as 0. Clamped to the 32-bit range.
int ToInteger(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // Either sign is stepped over, but only a minus counts: " -12ab" gives -12, "+7" gives 7, and
    // a sign without digits gives 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    // The cap at INT_MAX + 1 keeps a long run of digits from overflowing and still lets INT_MIN
    // through: "-2147483648" reaches 2147483648 and is negated exactly, while the same digits
    // without the minus are clamped to 2147483647.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The clamp matters to PauseAll, which passes a count one past what it read: INT_MAX + 1 is
// written as INT_MAX. Digits and minus are ASCII, so widening them one by one gives valid UTF-16.
std::u16string Decimal(long long value)
{
    const std::string text = std::to_string(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return std::u16string(text.begin(), text.end());
}

void LogMissingControlOnce()
{
    static bool logged = false;
    if (logged) return;
    logged = true;
    core::CLog::Instance().Write(kLogChannel, core::CLog::Warning,
                                 "No Flash control on this system: Flash movies are not played");
}

} // namespace

// ---- CFlashSink ----

flash::Result CFlashSink::Invoke(std::int32_t dispatchId, const std::vector<flash::EventArgument>& arguments)
{
    switch (dispatchId) {
    case flash::kEventReadyStateChange:
    case flash::kEventProgress: return flash::kOk;
    // An event without exactly two strings is still answered with kOk, and the command kept before
    // stays.
    case flash::kEventFsCommand:
        if (arguments.size() == 2 && arguments[0].isString && arguments[1].isString)
            OnCommand(arguments[0].text, arguments[1].text);
        return flash::kOk;
    default: return flash::kMemberNotFound;
    }
}

// The game's movies send no commands it answers; the command is only kept.
void CFlashSink::OnCommand(const std::u16string& command, const std::u16string& arguments)
{
    m_Command = command;
    m_Arguments = arguments;
}

// ---- CFlash ----

CFlash::CFlash(const std::u16string& moviePath, int width, int height, const char* soundName)
{
    // Entered before the control is tried, so a host without one is also counted, visited by
    // PauseAll and keeps a loaded module alive.
    LiveHosts().push_back(this);

    flash::IProvider& provider = flash::GetProvider();
    // A failed load leaves g_Module null: this host falls back to the registered control, and the
    // next host tries the load again.
    if (!g_Module) g_Module = provider.LoadModule(u"flash.ocx");
    m_Control = g_Module ? provider.CreateFromModule(g_Module) : provider.CreateRegistered();
    if (m_Control) {
        m_Site = std::make_unique<CControlSite>();
        // The site is in place before the activation that uses it. The sink is connected last, so
        // it hears nothing of this set-up, but it is there when the movie loads.
        m_Control->SetClientSite(m_Site.get());
        m_Control->PutWMode(u"Transparent");
        m_Control->PutScaleMode(2); // exact fit
        m_Control->DoVerb(flash::kVerbInPlaceActivate, m_Site.get());
        m_Sink = std::make_unique<CFlashSink>();
        m_AdviseCookie = m_Control->Advise(m_Sink.get());
    } else {
        LogMissingControlOnce();
    }
    // The result is not passed on: a host whose movie was refused lives on without a texture and
    // can be given another movie later.
    LoadMovie(moviePath, width, height, soundName);
}

CFlash::~CFlash()
{
    ReleaseTexture();
    if (m_Control) {
        // The control drops its sink and site before they go.
        if (m_AdviseCookie) m_Control->Unadvise(m_AdviseCookie);
        m_Control->Close();
        m_Control.reset();
    }
    m_Sink.reset();
    m_Site.reset();

    std::vector<CFlash*>& hosts = LiveHosts();
    hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    // The control made from the module was destroyed above. Freeing the module earlier would
    // unload the code that the control still runs.
    if (hosts.empty() && g_Module) {
        flash::GetProvider().FreeModule(g_Module);
        g_Module = nullptr;
    }
}

std::size_t CFlash::GetLiveCount() { return LiveHosts().size(); }

bool CFlash::LoadMovie(const std::u16string& path, int width, int height, const char* soundName)
{
    if (!m_Control || path.empty()) return false;
    std::u16string absolute = path;
    if (core::IsRelativePath(path.c_str())) {
        absolute = core::JoinPath(core::GetCurrentFolder(), path);
        // An empty joined path is refused together with one that is too long; the old movie goes
        // on playing, as nothing has been stopped yet.
        if (absolute.empty() || absolute.size() >= core::kMaxPath) {
            core::CLog::Instance().Write(kLogChannel, core::CLog::Error, "Flash movie path too long");
            return false;
        }
    }
    // Play starts only from stopped, and the old sound must end while its handle is still known.
    // If the control then refuses the new movie, the host stays stopped with its old size and
    // texture.
    Stop();
    if (m_Control->PutMovie(absolute) != flash::kOk) return false;

    // Size and sound name are stored first because Play and ReplaceTexture read them from the
    // members.
    m_Width = width;
    m_Height = height;
    m_SoundName = soundName ? soundName : "";
    Play();
    ReplaceTexture();
    m_Control->SetObjectRects(flash::Rect{0, 0, width, height}, flash::Rect{0, 0, width, height});
    return true;
}

// m_Surface is a plain pointer that the host does not own, so it is cleared with the texture and
// before the manager removes unused surfaces.
void CFlash::ReleaseTexture()
{
    if (!m_Texture) return;
    m_Texture.reset();
    m_Surface = nullptr;
    m_Pixels.clear();
    CTextureManager::Instance().RemoveUnusedSurfaces();
}

void CFlash::ReplaceTexture()
{
    ReleaseTexture();
    m_Texture = std::make_unique<CTexture>();
    m_Surface = CTextureManager::Instance().CreateSurface(m_Width, m_Height);
    // Without a surface the empty texture object stays and m_Pixels remains empty, which makes
    // GetTexture skip the drawing.
    if (!m_Surface) {
        core::CLog::Instance().Write(kLogChannel, core::CLog::Warning, "No %dx%d surface for a Flash movie", m_Width,
                                     m_Height);
        return;
    }
    m_Texture->CreateFromSurface(m_Surface);
    // One 32-bit value for each pixel: a 320 x 200 movie takes 64000 values, or 256000 bytes.
    m_Pixels.assign(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height), 0u);
}

void CFlash::Play()
{
    if (m_State != kStopped || !m_Control) return;
    // Pauses counted while the movie was stopped do not carry over into the new run.
    m_PauseCount = 0;
    m_Control->Play();
    m_SoundHandle = 0;
    if (!m_SoundName.IsEmpty()) {
        sound::CAudioManager& audio = sound::CAudioManager::Instance();
        m_SoundHandle = audio.PlaySound(m_SoundName);
        // The volume the sound starts with is kept as the one to go back to after muting.
        if (m_SoundHandle > 0) m_SoundVolume = audio.GetSoundVolume(m_SoundHandle);
    }
    // Also needed at the start, so that a muted host begins its new sound silently.
    ApplySoundVolume();
    m_State = kPlaying;
}

void CFlash::Pause()
{
    // Counted in every state, so nested pauses add up even when the movie is already paused.
    ++m_PauseCount;
    if (m_State != kPlaying || !m_Control) return;
    m_Control->StopPlay();
    if (m_SoundHandle > 0) sound::CAudioManager::Instance().PauseSound(m_SoundHandle, true);
    m_State = kPaused;
}

void CFlash::Resume()
{
    // After two pauses the first Resume leaves 1 and returns, and the second reaches 0 and plays
    // on. One Resume too many gives -1, which is set back to 0 so that the next Pause counts from
    // there.
    if (--m_PauseCount > 0) return;
    m_PauseCount = 0;
    if (m_State != kPaused || !m_Control) return;
    m_Control->Play();
    if (m_SoundHandle > 0) sound::CAudioManager::Instance().PauseSound(m_SoundHandle, false);
    m_State = kPlaying;
}

void CFlash::Stop()
{
    if (m_State == kStopped || !m_Control) return;
    m_Control->GotoFrame(0);
    m_Control->StopPlay();
    if (m_SoundHandle > 0) sound::CAudioManager::Instance().StopSound(m_SoundHandle, 0.0f);
    m_State = kStopped;
}

void CFlash::ApplySoundVolume()
{
    // Muting sets the volume to 0 and leaves the sound running, so it keeps its place beside the
    // movie.
    if (m_SoundHandle > 0)
        sound::CAudioManager::Instance().SetSoundVolume(m_SoundHandle, m_Muted ? 0.0f : m_SoundVolume, 0.0f, 0.0f);
}

void CFlash::Update()
{
    // A paused movie is not playing either; the state test keeps it from being taken for one that
    // has ended.
    if (m_State != kPlaying || !m_Control) return;
    if (!m_Control->IsPlaying()) Stop();
}

CTexture* CFlash::GetTexture(bool redraw)
{
    if (redraw && m_Control && m_Surface && !m_Pixels.empty()) {
        const flash::DrawTarget target{m_Pixels.data(), m_Width, m_Height};
        // When the control fails to draw, nothing is uploaded and the texture keeps its last
        // picture.
        if (m_Control->Draw(target))
            m_Surface->Upload(m_Pixels.data(), static_cast<std::uint32_t>(m_Width),
                              static_cast<std::uint32_t>(m_Height));
    }
    return m_Texture.get();
}

void CFlash::PauseAll(bool pause)
{
    // A movie's own handler may not create or destroy hosts, but a copy costs
    // nothing and keeps the walk safe if one does.
    const std::vector<CFlash*> hosts = LiveHosts();
    for (CFlash* host : hosts) {
        if (pause)
            host->Pause();
        else
            host->Resume();
        // The movie's own count is changed by one whatever the host's state: "3" becomes "4" on a
        // pause, and a missing or unreadable value counts as 0 and becomes "1". Unlike
        // m_PauseCount it may fall below 0.
        const long long count = ToInteger(host->GetVariable(u"pause_count"));
        host->SetVariable(u"pause_count", Decimal(pause ? count + 1 : count - 1));
    }
}

void CFlash::SetMuted(bool muted)
{
    m_Muted = muted;
    ApplySoundVolume();
}

int CFlash::GetTotalFrames() { return m_Control ? m_Control->GetTotalFrames() : -1; }

int CFlash::GetCurrentFrame() { return m_Control ? m_Control->CurrentFrame() : -1; }

void CFlash::SetQuality(int quality)
{
    static const char16_t* const kNames[] = {u"Low", u"Medium", u"High"};
    if (m_Control && quality >= 0 && quality < 3) m_Control->PutQuality2(kNames[quality]);
}

void CFlash::SetVariable(const std::u16string& name, const std::u16string& value)
{
    if (m_Control) m_Control->SetVariable(name, value);
}

std::u16string CFlash::GetVariable(const std::u16string& name)
{
    return m_Control ? m_Control->GetVariable(name) : std::u16string();
}

int CFlash::GetFlashVersion()
{
    const std::unique_ptr<flash::IControl> control = flash::GetProvider().CreateRegistered();
    return control ? control->FlashVersion() / 65536 : 0;
}

} // namespace vx::graphics
