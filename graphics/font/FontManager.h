#pragma once
// The font manager: every font declared in "properties/fonts.xml", loaded at
// start-up and kept by declaration id. Glyphs come from the font's description
// XML (the declaration's file) or from its binary cache (the file name followed
// by ".bindump"); fonts naming the same description share one block.
//
// Main thread only.
#include "core/resources/Declaration.h"
#include "graphics/font/Font.h"
#include "graphics/font/FontData.h"
#include "graphics/font/FontTexture.h"
#include "graphics/font/ResourceManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vx::core {

class CFontManager : public CResourceManager<graphics::CFont, FontDeclaration> {
public:
    // Created on first use.
    static CFontManager& Instance();
    // Ends the process's instance; the next Instance makes a fresh one (tests
    // run whole in one process this way).
    static void Shutdown();

    CFontManager() = default;
    ~CFontManager() override = default;

    bool LoadResource(const FontDeclaration& declaration, graphics::CFont& font) override
    {
        return LoadFont(declaration, font);
    }
    bool ReloadResource(const FontDeclaration& declaration, graphics::CFont& font, bool flag) override
    {
        return ReloadFont(declaration, font, flag);
    }

    // Name, colour and texture from the declaration, then the glyph block: the
    // cached one, else the binary cache (a damaged one is refused with the
    // "Error" box), else the description XML. False, with a line on "font",
    // when the texture or the description is missing.
    bool LoadFont(const FontDeclaration& declaration, graphics::CFont& font);
    // LoadFont on the same font; always true.
    bool ReloadFont(const FontDeclaration& declaration, graphics::CFont& font, bool flag);

    // The font stored under the id, or null.
    graphics::CFont* FindFont(std::string_view id) { return Find(id); }

    // Writes every block built from XML to its description path followed by
    // ".bindump" (relative to the current folder). Nothing in the running game
    // calls it; tools do. False when any file could not be written (logged).
    bool SaveFontCaches() const;

    // Where textures come from; null leaves every font without a texture.
    void SetTextureSource(graphics::IFontTextureSource* source) { m_TextureSource = source; }
    graphics::IFontTextureSource* GetTextureSource() const { return m_TextureSource; }

    struct CachedData {
        std::uint8_t owned = 0; // 1: built from XML here; 0: a block of the pack
        const graphics::FontData* data = nullptr;
    };
    // The cached block of a description path, or null.
    const CachedData* FindCachedData(std::string_view path) const;

    // Forgets every font and cached block, handing pack blocks back. For tests
    // and tools, before the pack is set up afresh.
    void Reset();

private:
    struct CacheEntry {
        CachedData cached;
        std::vector<unsigned char> bytes; // the owned block
        const void* packBlock = nullptr;  // what the pack returned, handed back on Reset
    };

    bool ReadBinaryCache(const std::string& path);

    std::map<std::string, CacheEntry, std::less<>> m_Cache;
    graphics::IFontTextureSource* m_TextureSource = nullptr;
};

} // namespace vx::core
