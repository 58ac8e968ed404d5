#pragma once
// A video played into a texture and drawn like any image. Callers (video
// objects of scenes, cut-scenes) call Update once per frame and one of the
// draws when drawing. A video keeps its own play time, which advances by the
// time system's frame delta while it is not paused; it plays no sound.
//
// Main thread only. The WebM videos may decode on a thread-pool worker
// meanwhile, but never touch their state from the caller's thread while that
// runs.
#include "core/math/Color.h"
#include "graphics/texture/Texture.h"

#include <cstdint>

namespace vx::graphics {

class CRenderer;
class CSurface;

class CVideo {
public:
    virtual ~CVideo() = default;

    // Releases decoder, buffers, task and texture; the video can be opened again.
    virtual void Close() = 0;
    // Counts one pause; the play time stands still while any pause is counted.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Seek(std::uint32_t ms) = 0;
    // A negative width or height is the frame's own.
    virtual void DrawTinted(CRenderer& renderer, float x, float y, float width, float height,
                            const misc::Color& color) = 0;
    void Draw(CRenderer& renderer, float x, float y, float width, float height);
    void DrawNatural(CRenderer& renderer, float x, float y);
    virtual void Update() = 0;
    virtual std::uint32_t GetTime() const = 0;
    virtual std::int64_t GetDuration() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetLooping(bool looping) = 0;

    // The surface the frames are uploaded into (null before the first open).
    const CSurface* GetSurface() const { return m_Surface; }

protected:
    // Draws the texture into the rectangle (negative sizes: the surface's).
    void DrawFrameTexture(CRenderer& renderer, float x, float y, float width, float height, const misc::Color& color);
    // The surface of the frame's size, made on first use, and the handle on it.
    bool EnsureSurface(int width, int height);
    // Empties the handle and lets the texture manager drop the surface.
    void ReleaseSurface();
    // The pixels into the surface (width x height of the surface).
    void UploadFrame(const std::uint32_t* pixels);
    int SurfaceWidth() const;
    int SurfaceHeight() const;

    CSurface* m_Surface = nullptr;
    CTexture m_Texture;
};

// The play time that every video keeps: it advances by the time system's
// frame delta while no pause is counted.
class CTimedVideo : public CVideo {
public:
    void Pause() override { ++m_PauseCount; }
    // The count is not kept from going below 0.
    void Resume() override { --m_PauseCount; }
    std::uint32_t GetTime() const override { return m_Time; }
    void SetLooping(bool looping) override { m_Looping = looping; }

protected:
    // False while paused; otherwise the play time moves on by the frame delta
    // (never backwards: the time is unsigned and a first step may be below 0).
    bool StepPlayTime();

    std::uint32_t m_Time = 0;
    std::int32_t m_PauseCount = 0;
    bool m_Looping = false;
};

// A video for the file: Theora when the path contains ".ogv" (as written,
// case-sensitive), else WebM. The object comes back opened or not; success
// (when given) tells which, and a failed open has shown its message box. The
// caller owns the object either way.
CVideo* CreateOpaqueVideo(const char* path, bool* success);
CVideo* CreateTranslucentVideo(const char* colorPath, const char* alphaPath, bool* success);

} // namespace vx::graphics
