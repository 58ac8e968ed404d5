#pragma once
// The engine's one 2-D renderer. It keeps the display mode, maps the design
// space (the source size) onto the back buffer with letter-box bars, offers the
// drawing operations, exposes the render-state stacks that every drawing
// operation reads, and drives the frame: device check and reset, begin, end and
// present. Every vertex goes through the current transform, the screen matrix
// and the clip polygon (CRenderState) into the vertex batcher. Main thread only.
//
// The renderer stands below the application frame: what it needs of the frame
// (the main window, its client size, screen-mode requests, the window
// manager's viewport, the user folder) it asks through IRendererHost.
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Quad.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderSnapshot.h"
#include "graphics/RenderState.h"
#include "graphics/RenderVertex.h"
#include "graphics/ShortRect.h"
#include "graphics/VertexBatcher.h"
#include "graphics/texture/TextureTable.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::platform {
class NativeWindow;
} // namespace vx::platform

namespace vx::graphics {

class CFont;
class CPixelShader;
class CRenderer;
class CSurface;
class CTextRender;
class CTexture;

// A rectangle of texture coordinates: left, top, right, bottom.
using UvRect = TexturePartRect;

// What the renderer asks of the application that owns it.
class IRendererHost {
public:
    // The window the device draws into; null while there is none.
    virtual platform::NativeWindow* GetRenderWindow() = 0;
    // The main window's client size; false when there is no window.
    virtual bool GetClientSize(int& width, int& height) = 0;
    // The game picture inside the back buffer and pixels per design unit.
    virtual void OnViewportChanged(const misc::FloatRect& viewport, const misc::FloatVector& scale) = 0;
    // CApplication::SetScreenMode; a size of 0 by 0 asks for full screen at the desktop size.
    virtual void RequestScreenMode(bool fullscreen, bool is32Bit, int width, int height) = 0;
    // The size of the last screen-mode request.
    virtual void GetScreenModeSize(int& width, int& height) = 0;
    // Where developer reports go; empty when there is none.
    virtual std::u16string GetUserFolder() = 0;

protected:
    ~IRendererHost() = default;
};

// The text renderer as the renderer's text operations use it.
class ITextRenderer {
public:
    // Lays the text out in the rectangle and draws it; false when the
    // arguments are refused.
    virtual bool RenderText(CRenderer& renderer, CRenderState& state, const CFont* font, const char16_t* text,
                            const misc::IntRect& rect, std::uint32_t flags, int length, const misc::Color& textColor,
                            const misc::Color& backColor, const misc::Color& selectedColor,
                            const misc::Color& selectionBackColor, int selectionFirst, int selectionLast) = 0;

protected:
    ~ITextRenderer() = default;
};

// The aspect fit of a source size into a back buffer: scale K and letter-box
// offset, so that a design point p lands at p * K + offset.
struct AspectFit {
    misc::FloatVector K{1.0f, 1.0f};
    misc::FloatVector Offset{0.0f, 0.0f};
};
AspectFit ComputeAspect(int sourceWidth, int sourceHeight, int width, int height, bool keepAspect);

class CRenderer {
public:
    enum BlendMode { BlendNone = 1, BlendNormal = 2, BlendAdditive = 3 };

    // Text layout flags the renderer itself sets (see the text renderer).
    static constexpr std::uint32_t kTextCenter = 0x40;
    static constexpr std::uint32_t kTextRight = 0x80;
    static constexpr std::uint32_t kTextMiddle = 0x200;
    static constexpr std::uint32_t kTextBottom = 0x400;

    // Vertices one draw may hold after clipping.
    static constexpr int kVertexBuffer = CRenderState::kMaxClipVertices;

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    void SetHost(IRendererHost* host) { m_Host = host; }
    IRendererHost* GetHost() const { return m_Host; }
    // The renderer's own text renderer, which the text operations use unless
    // another is put in its place (null puts the own one back).
    CTextRender& GetTextRender() { return *m_OwnTextRender; }
    void SetTextRender(ITextRenderer* textRender);

    // ---- Mode and frame ----
    // Every 32-bit mode of the default adapter, in its order, one entry per refresh rate.
    bool EnumerateDisplayModes();
    const std::vector<CDisplayMode>& GetDisplayModes() const { return m_DisplayModes; }
    // Stores the mode and (re)creates the device for it; nothing happens when the
    // values are the current ones and the device is working.
    bool SetMode(bool fullscreen, bool is32Bit, int width, int height);
    // False when the device could not be created or reset for the mode (the
    // next frame's device check tries again).
    bool InitGraphics();
    void RequestModeReapply(bool is32Bit);
    void ApplyPendingModeChange();
    // False when nothing can be drawn this frame.
    bool BeginFrame();
    bool EndFrame();
    // Every `frames` presented frames (0: never) the count goes to the log
    // at once, so a frame benchmark can pair it with the process's CPU time.
    void SetFrameReportInterval(long long frames) { m_FrameReportInterval = frames > 0 ? frames : 0; }
    // beforeReset: only the render targets and the back-buffer reference go;
    // otherwise every surface, every device shader, the device and Direct3D.
    void ReleaseDeviceResources(bool beforeReset);
    // Also makes the device again, at the new size, when the window's client
    // size has changed, so the letter-box and the pointer mapping follow it.
    bool CheckDevice();

    // ---- Design space and viewport ----
    void SetSourceSize(int width, int height);
    void SetKeepAspect(bool keepAspect);
    misc::IntVector GetSourceSize() const { return {m_SourceWidth, m_SourceHeight}; }
    misc::FloatRect GetViewportRect() const;
    misc::FloatVector GetAspectK() const { return m_AspectK; }
    misc::FloatVector GetAspectOffset() const { return m_AspectOffset; }

    bool IsFullscreen() const { return m_IsFullscreen; }
    bool Is32Bit() const { return m_Is32Bit; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsDeviceLost() const { return m_DeviceLost; }
    bool IsClippingOff() const { return m_ClippingOff; }
    bool IsReapplyPending() const { return m_ReapplyPending; }

    // ---- Render state ----
    void SetBlendMode(int mode) { m_RenderState->SetBlendMode(mode); }
    int GetBlendMode() const { return m_RenderState->GetBlendMode(); }
    void MultiplyTransform(const misc::FloatMatrix& matrix) { m_RenderState->MultiplyTransform(matrix); }
    const misc::FloatMatrix& GetTransform() const { return m_RenderState->GetTransform(); }
    void SetColor(const misc::Color& color) { m_RenderState->SetColor(color); }
    const misc::Color& GetColor() const { return m_RenderState->GetColor(); }
    void ClipToRect(const misc::FloatQuad& quad) { m_RenderState->ClipToQuad(quad); }
    void SetPixelShader(CPixelShader* shader) { m_RenderState->SetPixelShader(shader); }
    void PushState() { m_RenderState->PushState(); }
    void PopState() { m_RenderState->PopState(); }
    void PushTransform() { m_RenderState->PushTransform(); }
    void PopTransform() { m_RenderState->PopTransform(); }
    void PushBlendMode() { m_RenderState->PushBlendMode(); }
    void PopBlendMode() { m_RenderState->PopBlendMode(); }
    void PushColor() { m_RenderState->PushColor(); }
    void PopColor() { m_RenderState->PopColor(); }

    // ---- Drawing (design units) ----
    void DrawLine(const misc::FloatVector& from, const misc::FloatVector& to, const misc::Color& color);
    void DrawRect(const misc::FloatRect& rect, const misc::Color& color);
    void FillQuad(const misc::FloatQuad& quad, const misc::Color& color);
    void DrawTextureRect(CTexture* texture, const misc::FloatRect& rect, const UvRect& uv, const misc::Color& color);
    void DrawTextureQuad(CTexture* texture, const misc::FloatQuad& quad, const UvRect& uv, const misc::Color& color);
    void DrawTextureNineSlice(CTexture* texture, const misc::FloatRect& rect, const UvRect& uv,
                              const misc::Color& color);
    void DrawFrameAt(CTexture* texture, float x, float y, int frame, const misc::Color& color);
    void DrawFrame(CTexture* texture, const misc::FloatRect& rect, int frame, const misc::Color& color);
    void DrawFrameQuad(CTexture* texture, const misc::FloatQuad& quad, int frame, const misc::Color& color);
    void DrawFrameNineSlice(CTexture* texture, const misc::FloatRect& rect, int frame, const misc::Color& color);
    void DrawRegion(CTexture* texture, const misc::FloatRect& rect, const CShortRect& region, const misc::Color& color);
    void DrawRegionAt(CTexture* texture, float x, float y, const CShortRect& region, const misc::Color& color);
    void DrawRegionNineSlice(CTexture* texture, const misc::FloatRect& rect, const CShortRect& region,
                             const misc::Color& color);
    void DrawRegionQuad(CTexture* texture, const misc::FloatQuad& quad, const CShortRect& region,
                        const misc::Color& color);
    void DrawTexturedTriangle(CTexture* texture, const misc::FloatVector points[3], const misc::FloatVector uvs[3],
                              const misc::Color& color);

    // Text through the text renderer; false without one or when it refuses.
    // A length of 0 means the whole text.
    bool DrawText(const CFont* font, const std::u16string& text, const misc::IntRect& rect, std::uint32_t flags,
                  int length, const misc::Color& textColor, const misc::Color& backColor,
                  const misc::Color& selectedColor, const misc::Color& selectionBackColor, int selectionFirst,
                  int selectionLast);
    bool DrawTextPtr(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags,
                     int length, const misc::Color& textColor, const misc::Color& backColor,
                     const misc::Color& selectedColor, const misc::Color& selectionBackColor, int selectionFirst,
                     int selectionLast);
    // Anchors: 0 centre, 1 right (bottom), anything else left (top).
    bool DrawTextAt(const CFont* font, const std::u16string& text, float x, float y, int horizontalAnchor,
                    int verticalAnchor, const misc::Color& textColor, const misc::Color& backColor);
    bool DrawTextAtPtr(const CFont* font, const char16_t* text, float x, float y, int horizontalAnchor,
                       int verticalAnchor, const misc::Color& textColor, const misc::Color& backColor);
    // The text in the outline colour one unit off in each of the eight
    // directions, then in the text colour over it; no background.
    bool DrawTextAtOutlined(const CFont* font, const std::u16string& text, float x, float y, int horizontalAnchor,
                            int verticalAnchor, const misc::Color& textColor, const misc::Color& outlineColor);
    // The layout box and flags DrawTextAt uses.
    static misc::IntRect TextAnchorBox(float x, float y, int horizontalAnchor, int verticalAnchor,
                                       std::uint32_t& flags);

    // ---- Without a caller in the game ----
    void Flush();
    void Clear(const misc::Color& color);
    // Null returns to the back buffer; a render-target surface becomes the
    // target; any other surface is ignored.
    void SetRenderTarget(CSurface* surface);
    // Back-buffer pixels (0xAARRGGBB, rows top first) of a design-space region;
    // a region of width or height 0 is the whole back buffer.
    bool CaptureRegion(std::vector<std::uint32_t>& pixels, int& width, int& height, const misc::IntRect& region);

private:
    // The batcher, state and snapshot accessors (graphics/RendererInternal.h).
    friend struct CRendererInternal;

    enum class Primitive { Lines, Triangles };
    // The colour packed for the device; false when the draw is invisible.
    bool VertexColor(const misc::Color& own, bool modulateAlways, std::uint32_t& packed) const;
    // Transform, clip, and queue; texture null for untextured draws.
    void Submit(RenderVertex* vertices, int count, Primitive primitive, CTexture* texture, bool clampToScreen);
    // Submit's part after the transform: vertices already in device pixels.
    void Queue(RenderVertex* vertices, int count, Primitive primitive, CTexture* texture, bool clampToScreen);
    // The batcher's texture, blend and shader for the next draw; false when
    // the texture has no pixels on the device (the draw shows nothing).
    bool BindDrawState(CTexture* texture);
    void TexturedRect(CTexture* texture, const misc::FloatRect& rect, const UvRect& uv, const misc::Color& color);
    void TexturedQuad(CTexture* texture, const misc::FloatQuad& quad, const UvRect& uv, const misc::Color& color);
    bool RegionToUv(CTexture* texture, const CShortRect& region, bool zeroMeansFirstPart, UvRect& uv) const;
    void ApplyAspect();
    void UpdateWindowSize();
    // In a window: the main window's client size is known, not empty, and not
    // the back buffer's any more (the window was resized from outside).
    bool WindowSizeChanged() const;

    bool m_KeepAspect = true;
    bool m_IsFullscreen = false;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    bool m_Is32Bit = false;
    std::vector<CDisplayMode> m_DisplayModes;
    std::unique_ptr<CRenderState> m_RenderState;
    std::unique_ptr<CTextRender> m_OwnTextRender;
    ITextRenderer* m_TextRender = nullptr;
    std::unique_ptr<CVertexBatcher> m_VertexBatcher;
    bool m_DeviceLost = false;
    bool m_ClippingOff = false;
    std::int32_t m_SourceWidth = 0;
    std::int32_t m_SourceHeight = 0;
    misc::FloatVector m_AspectK{1.0f, 1.0f};
    misc::FloatVector m_AspectOffset{0.0f, 0.0f};
    bool m_ReapplyPending = false;
    bool m_ReapplyIs32Bit = false;
    // The vertices of the draw being built: kept, so a draw does not clear
    // a whole buffer for the handful it uses.
    std::array<RenderVertex, kVertexBuffer> m_Vertices;
    void ReportFrame();
    // Frames presented since the device was last released in full.
    long long m_FramesPresented = 0;
    long long m_FrameReportInterval = 0;
    // With the frame reports on: when the last frame was presented, and the
    // milliseconds between presents since the last report.
    std::chrono::steady_clock::time_point m_LastPresent{};
    std::string m_FrameTimes;
    bool m_FirstFramePresented = false;

    IRendererHost* m_Host = nullptr;
    RenderSnapshot m_Snapshot;
    // The last InitGraphics failed (for this width, height and full-screen
    // flag): a retry of the same mode does not log again.
    bool m_InitFailed = false;
    int m_FailedMode[3] = {};
};

} // namespace vx::graphics
