#pragma once
// The demo data's pictures, fonts and GUI files loaded as the application
// loads them, drawn by a renderer on the null device (the design space is the
// 800 by 600 back buffer).
#include "gui_fixture.h"

#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "graphics/font/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "gui/WidgetFactory.h"
#include "tests/graphics/renderer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vx::test {

// The demo data's texture table, fonts and GUI files, loaded as the
// application loads them; the pack is set up on the demo data folder.
struct DemoContent {
    bool Load()
    {
        core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
        graphics::CTextureDeclarationTable& table = graphics::CTextureDeclarationTable::Instance();
        if (!table.LoadDefault()) return false;
        graphics::CTextureManager::Instance().BuildTextureInformation(table);
        declarations.LoadFile("properties/fonts.xml");
        fontTextures = std::make_unique<graphics::CTextureManagerFontSource>(graphics::CTextureManager::Instance());
        core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        core::CFontManager::Instance().LoadDeclarations(declarations);
        gui::RegisterStandardWidgets();
        settings = boost::make_shared<core::CSettingsGroup>();
        if (!settings->LoadXml("properties/guitemplates.xml") || !settings->LoadXml("properties/gui.xml")) return false;
        templates = settings->GetChild(core::SettingsKey("GUITemplates"));
        gui = settings->GetChild(core::SettingsKey("GUI"));
        return core::CFontManager::Instance().FindFont("text") != nullptr;
    }
    ~DemoContent()
    {
        core::CFontManager::Instance().SetTextureSource(nullptr);
        core::CFontManager::Instance().Reset();
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
    }
    // A window declaration of "properties/gui.xml", loaded and laid out as a
    // screen does.
    gui::WindowPtr LoadWindow(const char* id)
    {
        const core::CSettingsGroupPtr node =
            gui->GetChildWithValue(core::SettingsKey("window"), core::SettingsKey("id"), id);
        boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow);
        window->Load(*node, *templates);
        window->Layout();
        return window;
    }

    core::CDeclarationGroup declarations;
    std::unique_ptr<graphics::CTextureManagerFontSource> fontTextures;
    core::CSettingsGroupPtr settings, templates, gui;
};

class DemoContentTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_TRUE(content->Load());
        renderer->SetTextRender(&text);
    }
    void TearDown() override
    {
        content.reset();
        RendererTest::TearDown();
    }
    gui::WindowPtr LoadWindow(const char* id) { return content->LoadWindow(id); }

    std::optional<DemoContent> content{std::in_place};
    graphics::CTextRender text;
};

} // namespace vx::test
