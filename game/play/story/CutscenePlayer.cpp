/*
 * Plays a named cut-scene as a queue of films over the game, with fades, sound, subtitles and a
 * skip label. Play reads the definition into m_Entries, and StartNextVideo opens the entry at
 * m_Index. Update then steps m_State through kFadeIn, kVideoIn, kPlaying, kVideoOut and kFadeOut
 * for a film, and loops back for the next or ends in kFinished. Draw, GetTransition and the input
 * handlers read the same m_State and m_Elapsed, so Update has to run each frame for the picture to
 * move on. The scene's music is stopped by Play and resumed when the last film ends.
 */
#include "game/play/story/CutscenePlayer.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/text/Format.h"
#include "core/text/StringTable.h"
#include "core/time/TimeSystem.h"
#include "game/play/FrameTime.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/hud/Hud.h"
#include "game/play/views/ViewFader.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "sound/AudioManager.h"
#include "video/WebMVideo.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace game {

namespace {

using vx::core::SettingsKey;
using vx::misc::Color;
using vx::misc::FloatQuad;
using vx::misc::FloatRect;

void ShowError(const char* format, const char* name)
{
    vx::diag::ShowMessageBox("Error", vx::core::Format(format, name ? name : "").c_str());
}

// Clamped, so a k outside 0 to 1 cannot give a colour byte out of range: 0.5 gives 127, 1.2 gives
// 255.
int Alpha(float k) { return static_cast<int>(std::clamp(k, 0.0f, 1.0f) * 255.0f); }

const FloatQuad kScreen(FloatRect(0.0f, 0.0f, static_cast<float>(CCutscenePlayer::kDesignWidth),
                                  static_cast<float>(CCutscenePlayer::kDesignHeight)));

// The right and bottom edges are outside: X 10 with Width 5 holds 10 to 14. A rectangle of zero
// width or height holds no point.
bool Contains(const vx::misc::IntRect& r, const vx::misc::IntVector& p)
{
    return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
}

// Null without a game window; the two music helpers below then do nothing.
CViewManager* Views()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetViewManager() : nullptr;
}

void StopSceneMusic()
{
    if (CViewManager* views = Views()) views->StopSceneMusic();
}

void ResumeSceneMusic()
{
    if (CViewManager* views = Views()) views->ResumeSceneMusic();
}

} // namespace

CCutscenePlayer::CCutscenePlayer() = default;

// The audio manager plays the film's sound, so it has to be stopped here by its handle.
CCutscenePlayer::~CCutscenePlayer() { CloseVideo(); }

void CCutscenePlayer::LoadContent()
{
    if (m_Loaded) return;
    // Set before anything is read, so a missing document or font is reported once and not tried
    // again at the next Play.
    m_Loaded = true;
    m_HasDocument = m_Document.LoadXml(kFile);
    if (!m_HasDocument)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "cut-scenes: %s is missing or malformed",
                                         kFile);
    m_Font = vx::core::CFontManager::Instance().FindFont(kFontName);
    if (!m_Font) ShowError("Font '%s' is not found.", kFontName);
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    m_Strip = textures.GetTexture(kStripTexture);
    m_Button = textures.GetTexture(kButtonTexture);
}

std::unique_ptr<vx::graphics::CVideo> CCutscenePlayer::OpenVideo(const char* path)
{
    auto video = std::make_unique<vx::graphics::CWebMOpaqueVideo>();
    if (!video->Open(path)) return nullptr;
    return video;
}

void CCutscenePlayer::Play(const char* name)
{
    LoadContent();
    // Comes before the new name and the cursor lock, because Stop clears the one and releases the
    // other.
    if (IsPlaying()) Stop();
    m_Name = name ? name : "";
    SetAndLockGameCursor(kCursorDefault);
    if (CGameWindow* window = CGameWindow::Instance()) window->GetHud().GetBubble().Hide();

    const vx::core::CSettingsGroupPtr cutscene =
        m_HasDocument ? m_Document.FindChildWithValue(SettingsKey("cutscene"), SettingsKey("id"), m_Name, true)
                      : vx::core::CSettingsGroupPtr();
    if (!cutscene) {
        ShowError("Can't find '%s' cutscene in properties/cutscenes.xml.", m_Name.c_str());
        GiveUp();
        return;
    }
    const std::string& skip = cutscene->GetValue(SettingsKey("skip"));
    // Stays 0 when the attribute does not begin with a number, since from_chars then leaves it
    // alone.
    int skipId = 0;
    std::from_chars(skip.data(), skip.data() + skip.size(), skipId);
    const char16_t* label = vx::core::CStringTable::Instance().GetString(skipId);
    m_Label = label ? label : u"";
    // Sized by the label's text. Without a font it is empty, so no click or hover can hit it.
    m_SkipRect = vx::misc::IntRect(kDesignWidth - kSkipRight, kSkipTop, m_Font ? m_Font->GetTextWidth(m_Label) : 0,
                                   m_Font ? m_Font->GetPixelHeight() : 0);

    m_Entries.clear();
    std::string leftOut;
    for (const vx::core::CSettingsGroupPtr& child : cutscene->GetChildren()) {
        m_Done = false;
        StopSceneMusic();
        if (std::string_view(child->GetName().CStr()) != "video") continue;
        const std::string& path = child->GetValue(SettingsKey("path"));
        if (m_Entries.size() == kMaxVideos) {
            leftOut += leftOut.empty() ? path : ", " + path;
            continue;
        }
        m_Entries.push_back({path, child->GetValue(SettingsKey("sound")), child->GetValue(SettingsKey("subtitles")),
                             child->GetValue(SettingsKey("to_skip")) == "true"});
        // One flag serves the whole cut-scene: the last video kept decides, and those left out
        // above do not reach this line.
        m_Cover = child->GetValue(SettingsKey("from_loc")) != "true";
    }
    if (!leftOut.empty())
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "cut-scene '%s' plays its first %zu videos; left out: %s", m_Name.c_str(),
                                         kMaxVideos, leftOut.c_str());
    if (m_Entries.empty()) {
        ShowError("Cutscene '%s' contains no video definitions. See properties\\cutscenes.xml.", m_Name.c_str());
        GiveUp();
        return;
    }
    // Set before StartNextVideo, which may change it to kVideoOut when the file does not open. The
    // instant cut-scene skips the two opening fades for its first film only; later ones start at
    // kFadeIn.
    m_State = m_Name == kInstantName ? kPlaying : kFadeIn;
    // StartNextVideo increments first, so the first entry opened is 0.
    m_Index = -1;
    m_Elapsed = 0.0f;
    m_Hovered = false;
    StartNextVideo();
}

// Ends a cut-scene that cannot start. m_Done is set as if a film had ended, and the music is
// resumed directly, because Stop clears m_MusicDue and an idle Update returns before it looks at
// it.
void CCutscenePlayer::GiveUp()
{
    m_Done = true;
    Stop();
    ResumeSceneMusic();
    m_State = kIdle;
}

// Leaves no video and a zero sound handle, so a second call finds nothing to stop. StartNextVideo,
// Stop and the destructor all rely on it.
void CCutscenePlayer::CloseVideo()
{
    if (m_Video) m_Video->Close();
    m_Video.reset();
    if (m_Sound != 0) vx::sound::CAudioManager::Instance().StopSound(m_Sound, 0.0f);
    m_Sound = 0;
    m_Subtitles.Clear();
}

// Returns false once the entries are used up, with the last film already closed. A film that fails
// to open still returns true, as its fade-out has to run before the next one.
bool CCutscenePlayer::StartNextVideo()
{
    CloseVideo();
    ++m_Index;
    if (!IsPlaying()) return false;
    const Entry& entry = m_Entries[static_cast<std::size_t>(m_Index)];
    // The time the file takes to open is no game time.
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    time.Pause(true);
    m_Video = OpenVideo(entry.Path.c_str());
    time.Pause(false);
    if (!m_Video) {
        ShowError("Can't load video '%s'.", entry.Path.c_str());
        // Nothing could end it: it counts as ended now and fades out.
        EndVideo();
    }
    if (!entry.Sound.empty()) m_Sound = vx::sound::CAudioManager::Instance().PlaySound(entry.Sound.c_str());
    if (!entry.Subtitles.empty() && m_Subtitles.Load(entry.Subtitles.c_str(), true)) {
        m_Subtitles.SetPosition({kDesignWidth / 2.0f, kDesignHeight / 2.0f});
        // Started and paused at once: Update sets the subtitle time from the video's clock, which
        // keeps the two together.
        m_Subtitles.Play();
        m_Subtitles.Pause();
    }
    return true;
}

// Reached by a film's natural end, a skip or a failed open. The video stays open so Draw can fade
// its picture out; StartNextVideo closes it later. With two entries, index 0 leaves the music
// waiting (1 >= 2 is false) and index 1 makes it due.
void CCutscenePlayer::EndVideo()
{
    m_State = kVideoOut;
    m_Done = true;
    m_Elapsed = 0.0f;
    // The scene's music fades in under the picture's way back, so no silence
    // follows the last film; between two films it waits. It comes on the next
    // update, once the scripts waiting for the film have moved on (a scene
    // they open then has its own music from the start).
    m_MusicDue = m_Index + 1 >= static_cast<int>(m_Entries.size());
}

// Leaves m_State and m_Done alone; Play, Update and GiveUp set the state themselves.
void CCutscenePlayer::Stop()
{
    m_MusicDue = false;
    UnlockGameCursor();
    CloseVideo();
    m_Name.clear();
    m_Entries.clear();
    m_Index = -1;
}

void CCutscenePlayer::Update()
{
    if (m_State == kIdle) return;
    if (m_MusicDue) {
        m_MusicDue = false;
        ResumeSceneMusic();
    }
    m_Elapsed += static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    // Fades last one second and the excess is dropped: 0.98 plus a 33 ms frame gives 1.013, and
    // the next phase starts at 0. In kPlaying the time just keeps growing.
    if (m_Elapsed > 1.0f) {
        switch (m_State) {
        case kFadeIn: m_State = kVideoIn, m_Elapsed = 0.0f; break;
        case kVideoIn: m_State = kPlaying, m_Elapsed = 0.0f; break;
        case kVideoOut: m_State = kFadeOut, m_Elapsed = 0.0f; break;
        case kFadeOut:
            m_Elapsed = 0.0f;
            // Each video has its whole sequence.
            if (StartNextVideo()) {
                // A failed open has already moved the state to kVideoOut, which must stand.
                if (m_State == kFadeOut) m_State = kFadeIn;
            } else {
                m_State = kFinished;
                ResumeSceneMusic();
                Stop();
            }
            break;
        default: break;
        }
    }
    // Stop may just have emptied the queue, and a failed open leaves no video to update.
    if (!IsPlaying() || !m_Video) return;
    m_Video->Update();
    const std::uint32_t now = m_Video->GetTime();
    m_Subtitles.SetTime(static_cast<std::int32_t>(now));
    // Tested in kPlaying only; otherwise a finished film would restart its fade-out every frame,
    // as EndVideo zeroes m_Elapsed.
    if (m_State == kPlaying && static_cast<std::int64_t>(now) >= m_Video->GetDuration()) EndVideo();
}

bool CCutscenePlayer::OnClick(const vx::misc::IntVector& point)
{
    if (!IsPlaying()) return false;
    // Ends the current film only; the next one still plays. Clicks during a fade do not count.
    if (IsSkippable() && m_State == kPlaying && Contains(m_SkipRect, point)) EndVideo();
    const CGameWindow* window = CGameWindow::Instance();
    // False under a modal window, even when the click has just skipped the film.
    return !(window && window->GetModalWindow());
}

bool CCutscenePlayer::OnMouseMove(const vx::misc::IntVector& point)
{
    if (!IsPlaying()) return false;
    m_Hovered = IsSkippable() && Contains(m_SkipRect, point);
    SetGameCursorUnlessBusy(m_Hovered ? kCursorAction : kCursorDefault);
    return true;
}

// Rises from 0 to 1 in kFadeIn, falls back in kFadeOut and is 1 in every other state, idle
// included.
float CCutscenePlayer::GetTransition() const
{
    switch (m_State) {
    case kFadeIn: return m_Elapsed;
    case kFadeOut: return 1.0f - m_Elapsed;
    default: return 1.0f;
    }
}

// Pushes no state of its own, so the transform and clip stay in force for whatever the caller
// draws next.
void CCutscenePlayer::BeginZoom(vx::graphics::CRenderer& renderer)
{
    if (!IsZooming()) return;
    renderer.MultiplyTransform(ZoomAbout({kDesignWidth / 2.0f, kDesignHeight / 2.0f}, GetZoomScale()));
    renderer.ClipToRect(kScreen);
}

void CCutscenePlayer::FadePlayArea(vx::graphics::CRenderer& renderer)
{
    if (!IsZooming()) return;
    // The play area fades against the transition: at 0.25 its alpha is 191.
    renderer.SetColor(Color(Alpha(1.0f - GetTransition()), 255, 255, 255));
}

void CCutscenePlayer::Draw(vx::graphics::CRenderer& renderer)
{
    if (!IsPlaying() && (m_State == kIdle || m_State == kFinished)) return;
    if (m_Cover) {
        int alpha = 255;
        if (m_State == kFadeIn) alpha = Alpha(m_Elapsed);
        if (m_State == kFadeOut) alpha = Alpha(1.0f - m_Elapsed);
        renderer.FillQuad(kScreen, Color(alpha, 0, 0, 0));
    }
    // During the outer fades only the black cover shows; the film and its strip need kVideoIn,
    // kPlaying or kVideoOut.
    if (m_State == kFadeIn || m_State == kFadeOut || !IsPlaying()) return;
    renderer.PushState();
    if (m_State == kVideoIn) renderer.SetColor(Color(Alpha(m_Elapsed), 255, 255, 255));
    if (m_State == kVideoOut) renderer.SetColor(Color(Alpha(1.0f - m_Elapsed), 255, 255, 255));
    const Color white(0xFFFFFFFFu);
    if (m_Video) m_Video->Draw(renderer, 0.0f, 0.0f, kDesignWidth, kDesignHeight);
    renderer.DrawFrameAt(m_Strip, 0.0f, kStripY, 0, white);
    // Confines the downward shift to the subtitles; the skip button and label are drawn without
    // it.
    renderer.PushTransform();
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(0.0f, kSubtitleDrop));
    m_Subtitles.Render(renderer);
    renderer.PopTransform();
    if (IsSkippable()) {
        if (m_Button) {
            // Centred on the label, so a larger button overhangs evenly: width 120 over a label of
            // 80 starts 20 to its left.
            const float x = m_SkipRect.X + (m_SkipRect.Width - m_Button->GetWidth()) / 2.0f;
            const float y = m_SkipRect.Y + (m_SkipRect.Height - m_Button->GetHeight()) / 2.0f;
            renderer.DrawFrameAt(m_Button, x, y, 0, white);
        }
        if (m_Font) {
            const Color none(0u);
            renderer.DrawTextPtr(m_Font, m_Label.c_str(), m_SkipRect, kLabelFlags, 0,
                                 m_Hovered ? Color(kHoverColor) : white, none, none, none, -1, -1);
        }
    }
    renderer.PopState();
}

} // namespace game
