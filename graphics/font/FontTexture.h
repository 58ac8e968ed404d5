#pragma once
// How fonts reach their textures. A font holds the texture manager's handle of
// its image and never looks inside it; the glyph rectangles need only the size
// of the handle's surface, which is known from the texture table without
// loading any pixels. The texture manager (or a stand-in in tests and tools)
// implements this and is installed with CFontManager::SetTextureSource.
namespace vx::graphics {

class CTexture; // the texture manager's handle

class IFontTextureSource {
public:
    // The handle of the named image, or null when there is none.
    virtual CTexture* GetTexture(const char* image) = 0;
    // The width and height of the handle's surface; false when it has none.
    virtual bool GetSurfaceSize(const CTexture* texture, int& width, int& height) = 0;

protected:
    ~IFontTextureSource() = default;
};

} // namespace vx::graphics
