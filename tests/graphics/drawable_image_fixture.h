#pragma once
// Pictures of a program folder declared in a texture table, built into the
// process's texture manager (the one image names are looked up in), and drawn
// by a renderer on the null device whose frame has begun.
#include "renderer_fixture.h"
#include "texture_manager_fixture.h"

#include "core/pack/PackFileSystem.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

struct DrawnRect {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    std::uint32_t color;
};

class DrawableImageTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        StartFrame();
    }
    void TearDown() override
    {
        graphics::CTextureManager::Instance().ReleaseAllSurfaces();
        RendererTest::TearDown();
    }

    void WritePng(const std::string& relative, std::uint32_t w, std::uint32_t h, const PixelFunction& f = PatternPixel)
    {
        folder.WriteFile(relative, PngOf(w, h, f));
    }
    // The table from a resources.xml body, built into the texture manager.
    void Build(const std::string& body)
    {
        folder.WriteFile("properties/resources.xml",
                         "<?xml version=\"1.0\"?>\n<resources>\n" + body + "\n</resources>\n");
        ASSERT_TRUE(table.BuildFromXml(graphics::kTextureXmlFile));
        graphics::CTextureManager::Instance().BuildTextureInformation(table);
        ASSERT_TRUE(graphics::CTextureManager::Instance().IsBuilt());
    }
    graphics::CTexture* Texture(const char* name) { return graphics::CTextureManager::Instance().GetTexture(name); }

    // What was drawn since the last call, one entry per six-vertex rectangle
    // in design units (the half-pixel shift taken off).
    std::vector<DrawnRect> TakeRects()
    {
        std::vector<DrawnRect> out;
        const auto v = Vertices();
        Null()->ClearRecords();
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            const graphics::RenderVertex& tl = v[i];
            const graphics::RenderVertex& br = v[i + 5];
            out.push_back({tl.X + 0.5f, tl.Y + 0.5f, br.X + 0.5f, br.Y + 0.5f, tl.U, tl.V, br.U, br.V, tl.Diffuse});
        }
        return out;
    }

    TempDir folder; // the program folder
    graphics::CTextureDeclarationTable table;
};

} // namespace vx::test
