/*
 * Builds the demo's control window from two XML files and turns widget events into sound, clip,
 * video and music actions. The constructor looks up the widgets after loading; OnEvent then
 * recognises a sender by comparing it with those pointers. The light button sets m_ClipStarted,
 * which decides whether Update advances the clip and Draw renders it. The video is a widget of its
 * own, placed in the image box or directly in the window.
 */
#include "game/app/DemoDialog.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "game/app/VideoWidget.h"
#include "graphics/Renderer.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/ImageBoxWidget.h"
#include "gui/ListWidget.h"
#include "gui/SliderWidget.h"
#include "sound/AudioManager.h"

#include <string_view>

namespace game {

namespace {

constexpr const char* kChannel = "app";
constexpr const char* kTemplatesFile = "properties/guitemplates.xml";
constexpr const char* kGuiFile = "properties/gui.xml";

// The format must hold exactly one %s, since value is the only argument; numbers are turned into
// strings by the caller.
void Note(const char* format, const std::string& value)
{
    vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Info, format, value.c_str());
    // Reactions are rare and a replayed run is followed through the log.
    vx::core::CLog::Instance().Flush();
}

} // namespace

CDemoDialog::CDemoDialog(std::int32_t music) : m_Music(music)
{
    // Set before anything can fail: the reactions use it.
    m_Video = new CVideoWidget("video");
    vx::core::CSettingsGroup settings;
    // Both files go into one group, from which the templates and the window declarations are then
    // taken. The first file that fails ends the loading, and the window keeps no widgets.
    if (!settings.LoadXml(kTemplatesFile) || !settings.LoadXml(kGuiFile)) {
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "demo: cannot read %s or %s",
                                         kTemplatesFile, kGuiFile);
        return;
    }
    const vx::core::CSettingsGroupPtr templates = settings.GetChild(vx::core::SettingsKey("GUITemplates"));
    const vx::core::CSettingsGroupPtr gui = settings.GetChild(vx::core::SettingsKey("GUI"));
    const vx::core::CSettingsGroupPtr node =
        gui ? gui->GetChildWithValue(vx::core::SettingsKey("window"), vx::core::SettingsKey("id"), kWindowId) : nullptr;
    if (!templates || !node) {
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "demo: no window \"%s\" in %s", kWindowId,
                                         kGuiFile);
        return;
    }
    // The children come from the declaration, so the lookups below have to follow Load.
    Load(*node, *templates);
    Layout();
    m_Ring = FindChild("ring", false);
    m_Light = FindChild("light", false);
    m_Show = FindChild("show", false);
    m_Play = FindChild("play", false);
    m_Volume = Find<vx::gui::CSliderWidget>("music_volume");
    m_MusicOn = Find<vx::gui::CCheckboxWidget>("music_on");
    m_Name = Find<vx::gui::CEditWidget>("name");
    m_Places = Find<vx::gui::CListWidget>("places");
    m_Speed = Find<vx::gui::CComboBoxWidget>("speed");
    m_Video->SetSize(kVideoWidth, kVideoHeight);
    // The video gets its own position only when it becomes a direct child; as content of the image
    // box it is given just a size.
    if (const boost::intrusive_ptr<vx::gui::CImageBoxWidget> screen = Find<vx::gui::CImageBoxWidget>("screen")) {
        screen->SetContent(m_Video.get());
    } else {
        m_Video->SetPosition(kVideoX, kVideoY);
        AddChild(m_Video);
    }
}

// Defined here because the header only forward-declares the classes its intrusive pointers hold,
// and releasing them needs the complete types.
CDemoDialog::~CDemoDialog() = default;

void CDemoDialog::OnEvent(const char* name, vx::gui::CBaseWidget* sender)
{
    // As a string_view the name is compared by its characters; comparing the raw pointers would
    // compare addresses.
    const std::string_view event(name);
    vx::sound::CAudioManager& audio = vx::sound::CAudioManager::Instance();
    if (event == "pressed" && sender == m_Ring.get()) {
        Note("demo: bell %s", audio.PlaySound(kBellSound) ? "rung" : "silent");
    } else if (event == "pressed" && sender == m_Light.get()) {
        // Each press loads the clip anew and starts it from the beginning. A failed load clears
        // the flag, so Update and Draw leave the clip alone.
        m_ClipStarted = m_Clip.Load(kClip, true);
        if (m_ClipStarted) {
            // The clip is placed by its centre.
            m_Clip.SetPosition(m_Clip.GetNaturalSize() * 0.5f);
            m_Clip.Restart();
        }
        Note("demo: clip %s", m_ClipStarted ? "started" : "missing");
    } else if (event == "pressed" && sender == m_Show.get()) {
        Note("demo: video %s", m_Video->Play(kVideo) ? "playing" : "missing");
    } else if (event == "pressed" && sender == m_Play.get()) {
        Note("demo: %s", "play");
        // The game may replace the whole window chain: nothing of this
        // dialog is used after it.
        if (m_OnPlay) m_OnPlay();
        return;
    } else if (event == "value_changed" && sender == m_Volume.get()) {
        // The slider value is scaled by 100 for the group volume. A value of 0.375 sets 37.5, and
        // adding 0.5 before the cast logs it as 38.
        const float volume = m_Volume->GetValue() * 100.0f;
        audio.SetGroupVolume(vx::sound::SoundId(kMusicGroup), volume);
        Note("demo: music volume %s", std::to_string(static_cast<int>(volume + 0.5f)));
    } else if (event == "check_changed" && sender == m_MusicOn.get()) {
        // The box says "on" while PauseSound is told whether to pause, hence the negation. With
        // handle 0 there is nothing to pause, but the change is still logged.
        if (m_Music) audio.PauseSound(m_Music, !m_MusicOn->IsChecked());
        Note("demo: music %s", m_MusicOn->IsChecked() ? "on" : "off");
    } else if (event == "text_changed" && sender == m_Name.get()) {
        Note("demo: name \"%s\"", vx::core::Utf16ToUtf8(m_Name->GetText()));
    } else if (event == "line_selected" && sender == m_Places.get()) {
        Note("demo: place %s", std::to_string(m_Places->GetSelectedLine()));
    } else if (event == "line_selected" && sender == m_Speed.get()) {
        Note("demo: speed %s", std::to_string(m_Speed->GetSelectedLine()));
    }
    // Handled events also reach the base window, except "play", which has returned by now.
    CWindow::OnEvent(name, sender);
}

void CDemoDialog::Update()
{
    CWindow::Update();
    if (m_ClipStarted) m_Clip.Update();
}

void CDemoDialog::Draw(vx::graphics::CRenderer& renderer)
{
    // The base window draws first, so the clip lies over the widgets.
    CWindow::Draw(renderer);
    if (!m_ClipStarted) return;
    renderer.PushState();
    // The clip's centre is at half its size, so this puts its top left corner at (740, 430). The
    // push and pop keep the shift from what is drawn later.
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(kClipX, kClipY));
    m_Clip.Render(renderer);
    renderer.PopState();
}

} // namespace game
