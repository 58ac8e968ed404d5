// The game's start-up on the headless platform: the demo data loads in the
// order of the start-up (texture table, font declarations, texture
// information, fonts), the demo window of the engine's controls
// ("--demo-controls") draws its first frame with them and the engine's software cursor, without any data
// the program still starts, says what is missing and draws, and the player's
// stored screen mode decides between full screen and a window.
#include "core/pack/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "game/app/DemoStart.h"
#include "game/app/DemoWindow.h"
#include "game/app/GameApplication.h"
#include "game/app/MainMenuWindow.h"
#include "graphics/cursor/CursorManager.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using vx::graphics::CTextureManager;

bool SurfaceLoaded(const char* image)
{
    vx::graphics::CTexture* texture = CTextureManager::Instance().GetTexture(image);
    return texture && texture->GetSurface() && texture->GetSurface()->IsLoaded();
}

// The demo window the engine's controls are shown over ("--demo-controls").
boost::intrusive_ptr<game::CDemoWindow> DemoWindowOf(const vx::core::CApplication& app)
{
    const vx::gui::WindowPtr start = app.GetMainWindow();
    if (!boost::dynamic_pointer_cast<game::CDemoStartWindow>(start)) return {};
    return boost::dynamic_pointer_cast<game::CDemoWindow>(start->GetModalWindow());
}

// The run starts with the engine's controls, as "--demo-controls" asks; the
// next test starts with the main menu again.
struct DemoControlsAtStart {
    DemoControlsAtStart() { game::SetDemoControlsAtStart(true); }
    ~DemoControlsAtStart()
    {
        game::SetDemoControlsAtStart(false);
        game::CMainMenuWindow::SetFirstMenu(true);
    }
};

bool FontSurfaceLoaded(const vx::graphics::CFont* font)
{
    return font && font->GetTexture() && font->GetTexture()->GetSurface() &&
           font->GetTexture()->GetSurface()->IsLoaded();
}

TEST(DemoApplicationStartup, LoadsTheDemoDataAndDrawsItsFirstFrame)
{
    vx::test::FrameEnvironment env;
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    std::string userFolder;
    const DemoControlsAtStart demoControls;
    {
        game::CGameApplication app;
        userFolder = vx::core::Utf16ToUtf8(app.GetUserFolder());
        ASSERT_TRUE(app.Init());

        // Declared and built, nothing loaded before the first draw.
        vx::core::CFontManager& fonts = vx::core::CFontManager::Instance();
        const vx::graphics::CFont* text = fonts.FindFont(game::CDemoWindow::kTextFont);
        const vx::graphics::CFont* title = fonts.FindFont(game::CDemoWindow::kTitleFont);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(title, nullptr);
        ASSERT_NE(text->GetTexture(), nullptr);
        ASSERT_NE(CTextureManager::Instance().GetTexture(game::CDemoWindow::kBackground), nullptr);
        EXPECT_FALSE(SurfaceLoaded(game::CDemoWindow::kBackground));
        EXPECT_FALSE(FontSurfaceLoaded(text));

        app.FrameUpdate();
        app.FrameRender();
        auto window = DemoWindowOf(app);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTextFont(), text);
        EXPECT_EQ(window->GetTitleFont(), title);
        EXPECT_EQ(window->GetTitle(), u"Lanterns of Vellmora");
        EXPECT_EQ(window->GetText(), vx::core::CStringTable::Instance().GetString(game::CDemoWindow::kTextString));
        EXPECT_EQ(window->GetText().find(u"string"), std::u16string::npos) << "the text is the not-found text";
        // The frame drew the scene and both lines (the glyph textures loaded on their first draw).
        EXPECT_TRUE(SurfaceLoaded(game::CDemoWindow::kBackground));
        EXPECT_TRUE(FontSurfaceLoaded(text));
        EXPECT_TRUE(FontSurfaceLoaded(title));

        // Every engine cursor is the demo arrow, drawn by the renderer.
        vx::graphics::CCursorManager& cursors = vx::graphics::CCursorManager::Instance();
        EXPECT_EQ(cursors.GetMode(), 1);
        vx::graphics::CCursorEntry* pointer = cursors.FindCursor(vx::graphics::kCursorPointer);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->SoftwarePicture.GetTexture(), CTextureManager::Instance().GetTexture("cursor_arrow"));
        EXPECT_EQ(cursors.GetSoftwarePicture(), &pointer->SoftwarePicture);
    }
    const std::string log = vx::test::ReadLogFile(userFolder + "/log.vxlog");
    EXPECT_NE(log.find("[texman][0]: Texture information created in"), std::string::npos) << log;
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
    EXPECT_EQ(log.find("demo window: no"), std::string::npos) << log;
    EXPECT_LT(log.find("change screen mode complete"), log.find("Texture information created")) << log;
}

TEST(DemoApplicationStartup, WithoutDataStartsSaysWhatIsMissingAndDraws)
{
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    const DemoControlsAtStart demoControls;
    {
        game::CGameApplication app;
        ASSERT_TRUE(app.Init());
        for (int i = 0; i < 3; ++i) {
            app.FrameUpdate();
            app.FrameRender();
        }
        auto window = DemoWindowOf(app);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTextFont(), nullptr);
        EXPECT_EQ(vx::core::CFontManager::Instance().FindFont(game::CDemoWindow::kTextFont), nullptr);
    }
    const std::string log = vx::test::ReadLogFile(env.UserFolder("Acme", "Garden") + "/log.vxlog");
    EXPECT_NE(log.find("Cannot read textures description \"properties/resources.xml\""), std::string::npos) << log;
    EXPECT_NE(log.find("demo window: no picture \"scene_hall\""), std::string::npos) << log;
    EXPECT_NE(log.find("demo window: no font \"text\""), std::string::npos) << log;
    EXPECT_NE(log.find("shutdown complete..."), std::string::npos) << log;
}

// The screen mode of the player's settings: full screen for mode 1, and when
// there is no readable file (the store's own mode is full screen then).
struct StoredModeCase {
    const char* name;
    const char* file; // null: no settings file
    bool fullscreen;
    bool keptAsBad;
};

void PrintTo(const StoredModeCase& c, std::ostream* os) { *os << c.name; }

class DemoApplicationScreenMode : public ::testing::TestWithParam<StoredModeCase> {};

TEST_P(DemoApplicationScreenMode, ComesFromThePlayersSettings)
{
    vx::test::FrameEnvironment env;
    env.WriteGameXml("company=\"Acme\" product=\"Garden\"");
    env.UsePack();
    const std::string saves = env.UserFolder("Acme", "Garden") + "/saves";
    if (GetParam().file) env.dir.WriteFile("data/Acme/Garden/saves/settings.xml", GetParam().file);
    game::CGameApplication app;
    ASSERT_TRUE(app.Init());
    EXPECT_EQ(app.GetRenderer().IsFullscreen(), GetParam().fullscreen);
    EXPECT_EQ(std::filesystem::exists(saves + "/settings.xml.bad"), GetParam().keptAsBad);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DemoApplicationScreenMode,
    ::testing::Values(
        StoredModeCase{"NoFile", nullptr, true, false},
        StoredModeCase{"FullScreen", "<?xml version=\"1.0\"?>\n<GameSettings screen_mode=\"1\"/>\n", true, false},
        StoredModeCase{"Windowed", "<?xml version=\"1.0\"?>\n<GameSettings screen_mode=\"0\"/>\n", false, false},
        StoredModeCase{"NoMode", "<?xml version=\"1.0\"?>\n<GameSettings current_profile_uid=\"ab\"/>\n", false, false},
        StoredModeCase{"Truncated", "<?xml version=\"1.0\"?>\n<GameSettings screen_mode=\"0\"", true, true},
        StoredModeCase{"Empty", "", true, true}),
    [](const ::testing::TestParamInfo<StoredModeCase>& info) { return std::string(info.param.name); });

} // namespace
