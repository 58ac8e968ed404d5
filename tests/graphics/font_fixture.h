#pragma once
// A program folder in a temporary directory with the pack on it (loose files),
// the log captured, a font manager of the test's own with stand-in textures,
// and helpers to write descriptions and declare fonts.
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"
#include "core/resources/Declaration.h"
#include "core/text/Utf.h"
#include "graphics/font/FontManager.h"
#include "platform/Platform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace vx::test {

// Named images with a surface size (or none). The handles are addresses of the
// entries, never looked into by the fonts.
class FakeFontTextures : public graphics::IFontTextureSource {
public:
    void Add(const std::string& name, int width, int height, bool hasSurface = true)
    {
        m_Entries.push_back({name, width, height, hasSurface});
    }
    graphics::CTexture* GetTexture(const char* image) override
    {
        for (Entry& e : m_Entries)
            if (image && e.name == image) return reinterpret_cast<graphics::CTexture*>(&e);
        return nullptr;
    }
    bool GetSurfaceSize(const graphics::CTexture* texture, int& width, int& height) override
    {
        const auto* e = reinterpret_cast<const Entry*>(texture);
        if (!e->hasSurface) return false;
        width = e->width;
        height = e->height;
        return true;
    }

private:
    struct Entry {
        std::string name;
        int width;
        int height;
        bool hasSurface;
    };
    std::deque<Entry> m_Entries;
};

class FontTest : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    TempDir logDir;
    FakeFontTextures textures;
    core::CFontManager fonts;
    core::CDeclarationGroup root;

    void SetUp() override
    {
        ASSERT_TRUE(core::CLog::Instance().Open(core::Utf8ToUtf16(logDir.Utf8("log.vxlog")).c_str()));
        OpenPack("");
        platform::ClearRecordedMessageBoxes();
        textures.Add("font_tex", 256, 128);
        fonts.SetTextureSource(&textures);
    }
    void TearDown() override
    {
        fonts.Reset();
        core::CLog::Instance().Close();
    }

    void OpenPack(const char* language)
    {
        fonts.Reset();
        core::CPackFileSystem::Init(folder.Utf8().c_str(), language);
    }

    std::string LogText()
    {
        core::CLog::Instance().Flush();
        return ReadFileBytes(logDir.Path() / "log.vxlog");
    }
    bool LogHas(const std::string& text) { return LogText().find(text) != std::string::npos; }

    // A description file: the declaration, then body as the document.
    void WriteDescription(const std::string& path, const std::string& body)
    {
        folder.WriteFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body + "\n");
    }

    const core::FontDeclaration& Declare(const std::string& id, const std::string& file,
                                         const std::string& image = "font_tex")
    {
        core::FontDeclaration& d = root.AddFont();
        d.SetAttribute("id", id);
        d.SetAttribute("image", image);
        d.SetAttribute("file", file);
        return d;
    }

    // Declares and loads one font into font; the result of the load.
    bool Load(graphics::CFont& font, const std::string& file, const std::string& id = "f",
              const std::string& image = "font_tex")
    {
        return fonts.LoadFont(Declare(id, file, image), font);
    }

    // Writes a description and loads it; fails the test when it does not load.
    graphics::CFont LoadText(const std::string& body, const std::string& path = "fonts/f.xml")
    {
        WriteDescription(path, body);
        graphics::CFont font;
        EXPECT_TRUE(Load(font, path)) << LogText();
        return font;
    }

    std::size_t BoxCount() const { return platform::RecordedMessageBoxes().size(); }

    // The bytes of a block.
    static std::vector<unsigned char> Bytes(const graphics::FontData* data)
    {
        if (!data) return {};
        return std::vector<unsigned char>(data->Base(), data->Base() + data->TotalSize());
    }
};

} // namespace vx::test
