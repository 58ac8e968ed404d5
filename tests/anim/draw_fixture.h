#pragma once
// Animation objects drawn into the null device: a renderer whose design space
// is its 800 x 600 back buffer, the texture manager with one declared 20 x 20
// texture "a" in a program folder and the time system on a test clock.
#include "anim_fixture.h"

#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "tests/graphics/renderer_fixture.h"
#include "tests/graphics/texture_manager_fixture.h"

namespace vx::test {

class AnimDrawTest : public RendererTest {
protected:
    TempDir folder;
    LogCapture log;
    graphics::CTextureDeclarationTable textures;
    double clockMs = 1000.0;

    void SetUp() override
    {
        RendererTest::SetUp();
        diag::SuppressMessageBoxes(true);
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        core::CTimeSystem::Instance().SetClock([this] { return clockMs; });
        folder.WriteFile("pics/a.png", PngOf(20, 20, PatternPixel));
        folder.WriteFile("properties/resources.xml", R"(<?xml version="1.0"?><resources><surfaces>
            <surface path="pics/a.png"/></surfaces><group id="g"><image id="a" path="pics/a.png"/></group></resources>)");
        ASSERT_TRUE(textures.BuildFromXml(graphics::kTextureXmlFile));
        graphics::CTextureManager::Instance().BuildTextureInformation(textures);
        StartFrame();
    }
    void TearDown() override
    {
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        misc::anim::CClipTable::Instance().Release();
        misc::anim::CParticleTable::Instance().Release();
        RendererTest::TearDown();
    }
    void Advance(double ms)
    {
        clockMs += ms;
        core::CTimeSystem::Instance().Update();
    }
};

} // namespace vx::test
