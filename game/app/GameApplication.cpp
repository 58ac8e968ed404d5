#include "game/app/GameApplication.h"

#include "anim/ClipTable.h"
#include "anim/ParticleSystem.h"
#include "anim/ParticleTable.h"
#include "core/files/Path.h"
#include "core/log/Log.h"
#include "core/mt/ThreadPool.h"
#include "core/resources/Declaration.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/StringTable.h"
#include "game/app/Branch.h"
#include "game/app/DemoStart.h"
#include "game/app/MainMenuWindow.h"
#include "game/app/MoreGames.h"
#include "game/app/OptionsWindow.h"
#include "game/app/Website.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/play/FrameTime.h"
#include "game/play/commands/GameCommands.h"
#include "game/play/cursors/GameCursors.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "game/play/window/MenuWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/Cursors.h"
#include "platform/WindowMessages.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace game {

namespace {

constexpr const char* kChannel = "game";
constexpr const char* kGuiTemplatesFile = "properties/guitemplates.xml";
constexpr const char* kGuiFile = "properties/gui.xml";
constexpr const char* kFontDeclarations = "properties/fonts.xml";
constexpr const char16_t* kSavesFolder = u"saves";

constexpr const char* kStepNames[] = {
    "platform layer",
    "renderer",
    "frame pacing",
    "engine init",
    "thread pool",
    "gui files",
    "profiles",
    "texture table",
    "font declarations",
    "sound declarations",
    "texture information",
    "sound types",
    "fonts",
    "particles and clips",
    "default profile",
    "select profile",
    "registrations",
    "quest and scripts",
    "game cursors",
    "main menu",
};
static_assert(sizeof kStepNames / sizeof kStepNames[0] == static_cast<std::size_t>(CGameApplication::InitStep::Count));

} // namespace

const char* CGameApplication::StepName(InitStep step)
{
    const auto i = static_cast<std::size_t>(step);
    return i < static_cast<std::size_t>(InitStep::Count) ? kStepNames[i] : "?";
}

CGameApplication::~CGameApplication() { Shutdown(); }

void CGameApplication::DecodeFirstScreenAhead()
{
    // The pack's file source, which the texture manager installs, is the one
    // the pictures come through.
    GetTextureManager();
    std::vector<std::string> pictures;
    if (!IsDemoControlsAtStart()) {
        if (CMainMenuWindow::IsFirstMenu())
            pictures.assign(std::begin(CBranch::kLogoFiles), std::end(CBranch::kLogoFiles));
        pictures.push_back(CMoreGamesLink::PeekImageFile());
    }
    vx::misc::imagelib::DecodeImagesAhead(std::move(pictures));
}

bool CGameApplication::Init()
{
    // The player may resize and maximise the window; the picture scales.
    SetSystemIntegration(std::make_unique<vx::core::CStandaloneApplicationWindows>(true));
    // The first screen's pictures and the cursors decode beside the display's
    // start-up (the GL library and the device take tens of milliseconds); the
    // main menu and the cursors take them, and what was not taken goes when
    // Init ends. Not before the windowing layer's start: SDL's video start may
    // fork a helper (D-Bus's autolaunch without a session bus) that allocates
    // before its exec, and a thread allocating across that fork can leave the
    // helper waiting on an allocator lock, and the game waiting on the helper.
    DecodeFirstScreenAhead();
    DecodeGameCursorsAhead();
    OnInitStep(InitStep::PlatformLayer);
    GetRenderer().SetKeepAspect(true);
    GetRenderer().SetSourceSize(kDesignWidth, kDesignHeight);
    OnInitStep(InitStep::Renderer);
    SetFrameRate(kFrameRate);
    OnInitStep(InitStep::FramePacing);
    if (!CApplication::Init()) return false;
    OnInitStep(InitStep::EngineInit);
    // Without workers videos decode on the main thread: nothing to check.
    if (vx::mt::CThreadPool* pool = vx::mt::CThreadPool::Instance()) pool->Start();
    OnInitStep(InitStep::ThreadPool);
    GetSettings()->LoadXml(kGuiTemplatesFile);
    GetSettings()->LoadXml(kGuiFile);
    OnInitStep(InitStep::GuiFiles);
    // Without a user folder nothing of the player's can be kept.
    const std::u16string saves =
        GetUserFolder().empty() ? std::u16string() : vx::core::JoinPath(GetUserFolder(), kSavesFolder);
    if (saves.empty())
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "no user folder: profiles are not kept");
    CProfileManager::Create(saves);
    CProfileManager::Instance()->Load();
    OnInitStep(InitStep::Profiles);
    LoadGameData();
    PrepareProfiles();
    RegisterGameCommands();
    RegisterGameMinigames();
    OnInitStep(InitStep::Registrations);
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    OnInitStep(InitStep::QuestAndScripts);
    InitGameCursors();
    OnInitStep(InitStep::GameCursors);
    // The game window returns to a main menu of this layer.
    SetMainMenuMaker(&CMainMenuWindow::Make);
    // The in-game menu's options are this layer's dialog.
    SetOptionsDialogMaker([] { return vx::gui::WindowPtr(new COptionsWindow); });
    SetMainWindow(MakeFirstMainWindow());
    vx::misc::imagelib::DropImagesDecodedAhead();
    OnInitStep(InitStep::MainMenu);
    // The start-up is on disk before the loop begins.
    vx::core::CLog::Instance().Flush();
    return true;
}

void CGameApplication::LoadGameData()
{
    vx::graphics::CTextureDeclarationTable& table = vx::graphics::CTextureDeclarationTable::Instance();
    table.LoadDefault();
    OnInitStep(InitStep::TextureTable);
    GetDeclarations()->GetRoot().LoadFile(kFontDeclarations);
    OnInitStep(InitStep::FontDeclarations);
    vx::sound::CSoundDeclarationTable sounds;
    const bool soundsLoaded = sounds.Load();
    OnInitStep(InitStep::SoundDeclarations);
    GetTextureManager().BuildTextureInformation(table);
    OnInitStep(InitStep::TextureInformation);
    // The table said what was missing; the sound types take what there is.
    if (soundsLoaded) vx::sound::CAudioManager::Instance().LoadSoundTypes(sounds);
    OnInitStep(InitStep::SoundTypes);
    vx::core::CFontManager::Instance().LoadDeclarations(GetDeclarations()->GetRoot());
    OnInitStep(InitStep::Fonts);
    vx::misc::anim::CParticleTable::Instance().Load();
    vx::misc::anim::CClipTable::Instance().Load();
    vx::misc::anim::CParticleSystem::SetStatisticsEnabled(GetDebugLevel() > 1);
    OnInitStep(InitStep::ParticlesAndClips);
}

void CGameApplication::PrepareProfiles()
{
    CProfileManager& profiles = *CProfileManager::Instance();
    if (profiles.GetProfileCount() == 0) {
        const char16_t* name = vx::core::CStringTable::Instance().GetString(kDefaultProfileName);
        if (!profiles.CreateProfile(name ? name : u""))
            vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                             "no first profile: string %i gives no name", kDefaultProfileName);
    }
    OnInitStep(InitStep::DefaultProfile);
    // Selecting the current profile again applies its volumes and choices.
    profiles.SelectProfile(profiles.GetCurrentProfile() ? profiles.GetCurrentProfile() : profiles.GetProfile(0));
    OnInitStep(InitStep::SelectProfile);
}

void CGameApplication::Shutdown()
{
    SetMainMenuMaker({});
    SetOptionsDialogMaker({});
    // The cursors go before the windowing they were made for.
    ShutdownGameCursors();
    vx::misc::imagelib::DropImagesDecodedAhead();
    vx::platform::DropCursorFilesDecodedAhead();
    CApplication::Shutdown();
}

void CGameApplication::OnQuit()
{
    // A level that is gone (the game is on its way back to the menu) keeps
    // the last written save.
    if (CGameWindow* window = CGameWindow::Instance()) window->SaveOnLeaving();
    if (CProfileManager* profiles = CProfileManager::Instance()) profiles->Save();
    OpenWebsiteOfFile(kWebsiteFile);
    CApplication::OnQuit();
}

void CGameApplication::OnWindowEvent()
{
    vx::core::CStandaloneApplicationWindows* system = GetSystemIntegration();
    if (system && !IsShutDown()) {
        vx::core::WindowEvent& event = system->GetCurrentEvent();
        if (event.message == vx::platform::WM_SETCURSOR) {
            event.result = 1;
            return;
        }
        if (event.message == vx::platform::WM_CLOSE) {
            RequestQuit();
            return;
        }
    }
    CApplication::OnWindowEvent();
}

void CGameApplication::Draw(vx::graphics::CRenderer& renderer)
{
    RefreshGameCursor();
    CApplication::Draw(renderer);
    RefreshGameCursor();
}

void CGameApplication::Update()
{
    CApplication::Update();
    vx::sound::CAudioManager::Instance().Update();
    if (CMusicPlayer* music = CMusicPlayer::Instance()) music->Update(static_cast<float>(GetFrameDeltaMs() / 1000.0));
}

} // namespace game
