#include "game/app/MinimalApplication.h"

#include "core/files/Path.h"
#include "core/log/Log.h"
#include "core/resources/Declaration.h"
#include "core/settings/SettingsGroup.h"
#include "game/app/DemoWindow.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureTable.h"
#include "platform/WindowMessages.h"

namespace game {

namespace {

constexpr const char* kFontDeclarations = "properties/fonts.xml";
constexpr const char* kCursorPicture = "cursor_arrow";

} // namespace

CMinimalApplication::~CMinimalApplication()
{
    // The platform layer outlives the frame's use of it.
    Shutdown();
    // The engine's singletons outlive this object: none may keep pointing into it.
    vx::core::CFontManager& fonts = vx::core::CFontManager::Instance();
    if (fonts.GetTextureSource() == m_FontTextures.get()) fonts.SetTextureSource(nullptr);
    if (m_Renderer) m_Renderer->GetRenderer().SetTextRender(nullptr);
}

bool CMinimalApplication::Init()
{
    m_Platform = std::make_unique<vx::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Platform.get());
    // The real services take the stand-ins' places before anything is drawn
    // (and before Init passes "all_on_demand" to the texture manager).
    m_Renderer = std::make_unique<vx::core::CRendererService>(*this);
    m_Renderer->Install();
    m_Textures = std::make_unique<vx::core::CTextureService>(*this);
    m_Textures->Install();
    m_Cursors = std::make_unique<vx::core::CCursorService>(*this);
    m_Cursors->Install();
    m_TextRender = std::make_unique<vx::graphics::CTextRender>();
    m_Renderer->GetRenderer().SetTextRender(m_TextRender.get());
    GetRenderer()->SetSourceSize(1920, 1080, true);
    SetFrameRate(60);
    if (!CApplication::Init()) return false;
    if (ReadStoredScreenMode() == kFullscreenMode) SetScreenMode(true, true, 0, 0);
    else SetScreenMode(false, true, 1920, 1080);
    LoadResources();
    PrepareCursors();
    SetMainWindow(std::make_shared<CDemoWindow>());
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
    vx::graphics::CTextureManager& textures = m_Textures->GetManager();
    textures.BuildTextureInformation(table);
    vx::core::CFontManager& fonts = vx::core::CFontManager::Instance();
    m_FontTextures = std::make_unique<vx::graphics::CTextureManagerFontSource>(textures);
    fonts.SetTextureSource(m_FontTextures.get());
    fonts.LoadDeclarations(GetDeclarations()->GetRoot());
}

void CMinimalApplication::PrepareCursors()
{
    using vx::graphics::CCursorEntry;
    vx::graphics::CCursorManager& cursors = m_Cursors->GetManager();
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
    vx::core::CSystemIntegration* system = GetSystemIntegration();
    if (system && !IsShutDown() && system->GetCurrentEvent().message == vx::platform::WM_CLOSE) {
        RequestQuit();
        return;
    }
    CApplication::OnWindowEvent();
}

} // namespace game
