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

namespace vx::test {

class DemoContentTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        core::CPackFileSystem::Init(VX_DEMO_DATA_DIR, "");
        graphics::CTextureDeclarationTable& table = graphics::CTextureDeclarationTable::Instance();
        ASSERT_TRUE(table.LoadDefault());
        graphics::CTextureManager::Instance().BuildTextureInformation(table);
        declarations.LoadFile("properties/fonts.xml");
        fontTextures = std::make_unique<graphics::CTextureManagerFontSource>(graphics::CTextureManager::Instance());
        core::CFontManager::Instance().SetTextureSource(fontTextures.get());
        core::CFontManager::Instance().LoadDeclarations(declarations);
        ASSERT_NE(core::CFontManager::Instance().FindFont("text"), nullptr);
        renderer->SetTextRender(&text);
        gui::RegisterStandardWidgets();
        settings = boost::make_shared<core::CSettingsGroup>();
        ASSERT_TRUE(settings->LoadXml("properties/guitemplates.xml"));
        ASSERT_TRUE(settings->LoadXml("properties/gui.xml"));
        templates = settings->GetChild(core::SettingsKey("GUITemplates"));
        gui = settings->GetChild(core::SettingsKey("GUI"));
    }
    void TearDown() override
    {
        core::CFontManager::Instance().SetTextureSource(nullptr);
        core::CFontManager::Instance().Reset();
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        RendererTest::TearDown();
    }
    // A window declaration of "properties/gui.xml", loaded and laid out.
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
    graphics::CTextRender text;
    core::CSettingsGroupPtr settings, templates, gui;
};

} // namespace vx::test
