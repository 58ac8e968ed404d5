/*
 * Brings the demo up from nothing to a running window and answers the window's close message. Init
 * installs the platform layer and the 1920x1080 source size, starts the base application, picks
 * the screen mode from the player's settings, and then loads resources and cursors. Only after
 * that does it build the main window, start the sounds and open the dialog. A close message
 * becomes a quit request; other window events go on to the base class.
 */
#include "game/app/MinimalApplication.h"

#include "anim/ClipTable.h"
#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "core/files/Path.h"
#include "core/log/Log.h"
#include "core/resources/Declaration.h"
#include "core/settings/SettingsGroup.h"
#include "game/app/DemoDialog.h"
#include "game/app/DemoWindow.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/WindowMessages.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"

#include <memory>

namespace game {

namespace {

constexpr const char* kFontDeclarations = "properties/fonts.xml";
constexpr const char* kCursorPicture = "cursor_arrow";
constexpr const char* kWelcomeSound = "demo_chime";
constexpr const char* kMusic = "demo_music";

} // namespace

bool CMinimalApplication::Init()
{
    SetSystemIntegration(std::make_unique<vx::core::CStandaloneApplicationWindows>(false));
    GetRenderer().SetKeepAspect(true);
    GetRenderer().SetSourceSize(1920, 1080);
    SetFrameRate(60);
    // This is the only step whose failure stops the start-up. LoadResources returns nothing, so a
    // table that fails to load does not end Init.
    if (!CApplication::Init()) return false;
    // Only a stored 1 gives full screen; 0 (no settings) or a value such as 2 gives the 1920x1080
    // window.
    if (ReadStoredScreenMode() == kFullscreenMode)
        SetScreenMode(true, true, 0, 0);
    else
        SetScreenMode(false, true, 1920, 1080);
    LoadResources();
    PrepareCursors();
    const vx::gui::WindowPtr scene(new CDemoWindow);
    SetMainWindow(scene);
    // The music loops from the first frame on; the chime greets over it.
    const std::int32_t music = vx::sound::CAudioManager::Instance().PlaySound(kMusic);
    vx::sound::CAudioManager::Instance().PlaySound(kWelcomeSound);
    // The dialog is handed the value PlaySound returned for the music, not the chime's, whose
    // result is dropped.
    scene->ShowModal(vx::gui::WindowPtr(new CDemoDialog(music)));
    // The start-up is on disk before the loop begins.
    vx::core::CLog::Instance().Flush();
    return true;
}

int CMinimalApplication::ReadStoredScreenMode() const
{
    if (GetUserFolder().empty()) return 0;
    const std::u16string path = vx::core::JoinPath(GetUserFolder(), kSettingsFile);
    // No settings yet is the usual first start: nothing to report.
    if (path.empty() || !vx::core::FileExists(path)) return 0;
    vx::core::CSettingsGroup settings;
    if (!settings.LoadXml(path.c_str())) return 0;
    static const vx::core::SettingsKey root("GameSettings");
    // Without a "GameSettings" group mode keeps its 0, the same windowed answer as the early
    // returns above.
    vx::core::CSettingsGroupPtr game = settings.FindChild(root);
    int mode = 0;
    if (game) game->ReadInt("screen_mode", mode);
    return mode;
}

void CMinimalApplication::LoadResources()
{
    vx::graphics::CTextureDeclarationTable& table = vx::graphics::CTextureDeclarationTable::Instance();
    table.LoadDefault();
    GetDeclarations()->GetRoot().LoadFile(kFontDeclarations);
    // The order matters here: this call works from the table LoadDefault has just filled, and the
    // fonts below are read from the declarations that LoadFile added.
    GetTextureManager().BuildTextureInformation(table);
    vx::core::CFontManager::Instance().LoadDeclarations(GetDeclarations()->GetRoot());
    // The sound types take what they need from the table.
    vx::sound::CSoundDeclarationTable sounds;
    if (sounds.Load()) vx::sound::CAudioManager::Instance().LoadSoundTypes(sounds);
    vx::misc::anim::CClipTable::Instance().Load();
    vx::misc::anim::CParticleTable::Instance().Load();
    // Level 2 turns the statistics on, level 1 leaves them off.
    vx::misc::anim::CParticleSystem::SetStatisticsEnabled(GetDebugLevel() > 1);
}

void CMinimalApplication::PrepareCursors()
{
    using vx::graphics::CCursorEntry;
    vx::graphics::CCursorManager& cursors = GetCursorManager();
    cursors.ReplaceCursors({
        CCursorEntry(vx::graphics::kCursorPointer, kCursorPicture, vx::platform::IDC_ARROW),
        CCursorEntry(vx::graphics::kCursorHand, kCursorPicture, vx::platform::IDC_HAND),
        CCursorEntry(vx::graphics::kCursorText, kCursorPicture, vx::platform::IDC_IBEAM),
        CCursorEntry(vx::graphics::kCursorHourglass, kCursorPicture, vx::platform::IDC_WAIT),
    });
    // A software cursor: the renderer draws it over every frame, inside the
    // letter-boxed picture.
    cursors.SetMode(1);
}

void CMinimalApplication::OnWindowEvent()
{
    // Closing asks to quit; the window stays until Shutdown.
    vx::core::CStandaloneApplicationWindows* system = GetSystemIntegration();
    // Returning here keeps the close message from the base class. After shutdown, or without a
    // platform layer, the event takes the ordinary path below.
    if (system && !IsShutDown() && system->GetCurrentEvent().message == vx::platform::WM_CLOSE) {
        RequestQuit();
        return;
    }
    CApplication::OnWindowEvent();
}

} // namespace game
