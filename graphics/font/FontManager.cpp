/*
 * Turns font declarations into usable fonts. Glyph blocks are kept in one map keyed by description
 * path, so a block is read or built once and later fonts with the same path are given the same
 * pointer. LoadFont fills the map on a miss, first through ReadBinaryCache and then from XML, and
 * SaveFontCaches writes the XML-built blocks out in the form ReadBinaryCache accepts. Blocks stay
 * in the map until Reset, which must run before the pack goes away.
 */
#include "graphics/font/FontManager.h"

#include "core/diag/MessageBox.h"
#include "core/log/Log.h"
#include "core/pack/PackFileSystem.h"

#include <cstdio>

namespace vx::core {

using graphics::CFont;
using graphics::kFontLogChannel;

namespace {
CFontManager* g_FontManager = nullptr;
} // namespace

CFontManager& CFontManager::Instance()
{
    // Not destroyed at exit: fonts are looked up until the process ends.
    if (!g_FontManager) g_FontManager = new CFontManager();
    return *g_FontManager;
}

void CFontManager::Shutdown()
{
    // The default destructor would free the map but not hand pack blocks back, so Reset has to
    // come before the delete.
    if (g_FontManager) g_FontManager->Reset();
    delete g_FontManager;
    g_FontManager = nullptr;
}

const CFontManager::CachedData* CFontManager::FindCachedData(std::string_view path) const
{
    // The map's transparent comparator lets a string_view be looked up without building a string.
    // The returned pointer stays good until Reset, because map nodes do not move when others are
    // added.
    const auto it = m_Cache.find(path);
    return it == m_Cache.end() ? nullptr : &it->second.cached;
}

void CFontManager::Reset()
{
    // Fonts go first, since they were given pointers into the blocks released below.
    m_Resources.clear();
    for (auto& [path, entry] : m_Cache)
        if (entry.packBlock) CPackFileSystem::Instance().Release(entry.packBlock);
    m_Cache.clear();
}

// The binary cache enters the cache when it passes every check; otherwise the
// user is told and the description XML is used.
bool CFontManager::ReadBinaryCache(const std::string& path)
{
    CPackFileSystem& pack = CPackFileSystem::Instance();
    // A localized description path skips the binary cache altogether, so LoadFont goes on to the
    // XML.
    if (pack.IsLocalized(path.c_str())) return false;
    const std::string binary = path + graphics::kFontCacheSuffix;
    std::uint32_t size = 0;
    const void* block = pack.Read(binary.c_str(), &size);
    if (!block) return false;
    std::string reason;
    const graphics::FontData* data = graphics::CheckFontData(block, size, &reason);
    if (!data) {
        CLog::Instance().Write(kFontLogChannel, CLog::Warning, "'%s' is refused: %s", binary.c_str(), reason.c_str());
        vx::diag::ShowFormattedMessage("Error", "'%s' has wrong format version or is corrupted.", binary.c_str());
        pack.Release(block);
        return false;
    }
    CacheEntry& entry = m_Cache[path];
    // The view points straight into the pack's block, so the block is held in packBlock rather
    // than released here; only the refusal path above gives it back at once.
    entry.cached = {0, data};
    entry.packBlock = block;
    return true;
}

bool CFontManager::LoadFont(const FontDeclaration& declaration, CFont& font)
{
    // Name, colour and texture are set before anything can fail, so a false return still leaves
    // them changed on the font.
    font.SetName(declaration.GetId().ToView());
    font.SetColor(declaration.GetColor());
    graphics::CTexture* texture =
        m_TextureSource ? m_TextureSource->GetTexture(declaration.GetImage().CStr()) : nullptr;
    font.SetTexture(texture);
    if (!texture) {
        CLog::Instance().Write(kFontLogChannel, CLog::Error, "Cannot find '%s' font's texture '%s'",
                               declaration.GetId().CStr(), declaration.GetImage().CStr());
        return false;
    }

    const std::string& path = declaration.GetFile();
    auto cached = m_Cache.find(path);
    // ReadBinaryCache reports success only after adding the entry, so the second find succeeds.
    if (cached == m_Cache.end() && ReadBinaryCache(path)) cached = m_Cache.find(path);
    if (cached != m_Cache.end()) {
        font.SetData(cached->second.cached.data);
        return true;
    }

    CPackFileSystem& pack = CPackFileSystem::Instance();
    std::uint32_t size = 0;
    const void* text = pack.Read(path.c_str(), &size);
    if (!text) {
        CLog::Instance().Write(kFontLogChannel, CLog::Error, "Cannot find '%s' font's properties file '%s'",
                               declaration.GetId().CStr(), path.c_str());
        return false;
    }
    int width = 0;
    int height = 0;
    // m_TextureSource cannot be null here: without a source the texture is null and the function
    // has already returned.
    if (!m_TextureSource->GetSurfaceSize(texture, width, height)) {
        pack.Release(text);
        CLog::Instance().Write(kFontLogChannel, CLog::Error, "Font '%s' has no texture", declaration.GetId().CStr());
        return false;
    }
    std::vector<unsigned char> bytes;
    const bool built =
        graphics::BuildFontData(static_cast<const char*>(text), size, width, height, bytes, path.c_str());
    // Released before the result is tested, so a failed build gives the text back too.
    pack.Release(text);
    if (!built) return false;

    CacheEntry& entry = m_Cache[path];
    entry.bytes = std::move(bytes);
    // The pointer is taken from entry.bytes after the move, so it refers to the vector that lives
    // in the map.
    entry.cached = {1, reinterpret_cast<const graphics::FontData*>(entry.bytes.data())};
    font.SetData(entry.cached.data);
    return true;
}

bool CFontManager::ReloadFont(const FontDeclaration& declaration, CFont& font, bool)
{
    // The result is dropped. A description already in m_Cache is not read again, so a reload then
    // renews the name, colour and texture but keeps the glyph block.
    LoadFont(declaration, font);
    return true;
}

bool CFontManager::SaveFontCaches() const
{
    bool ok = true;
    for (const auto& [path, entry] : m_Cache) {
        // Blocks with owned 0 came from a ".bindump" in the pack, so only XML-built ones are
        // written.
        if (!entry.cached.owned) continue;
        const std::string binary = path + graphics::kFontCacheSuffix;
        std::FILE* file = std::fopen(binary.c_str(), "wb");
        bool written = file != nullptr;
        if (file) {
            written = std::fwrite(entry.bytes.data(), 1, entry.bytes.size(), file) == entry.bytes.size();
            // Buffered bytes may reach the disk only at fclose, so its result counts as well. It
            // stands on the left of && so that the file is closed even after a short write.
            written = (std::fclose(file) == 0) && written;
        }
        if (!written) {
            CLog::Instance().Write(kFontLogChannel, CLog::Error, "Cannot write the font cache '%s'", binary.c_str());
            // One failure does not stop the loop; the remaining blocks are still written.
            ok = false;
        }
    }
    return ok;
}

} // namespace vx::core
