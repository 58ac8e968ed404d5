/*
 * Turns draw calls in design coordinates into vertex lists for the batcher, and keeps the Direct3D
 * 9 device usable across mode changes, losses and window resizes. BeginFrame checks or rebuilds
 * the device and opens the scene, the draw calls follow, and EndFrame presents. Shapes are built
 * in the shared m_Vertices buffer and pass through Submit and Queue; a textured rectangle without
 * clipping or rotation goes straight into the batch. Frames, regions and nine-slices first work
 * out texture coordinates, then end in TexturedRect or TexturedQuad. ApplyAspect ties the design
 * size to the screen matrix.
 */
#include "graphics/Renderer.h"

#include "core/log/Log.h"
#include "core/math/Geometry.h"
#include "graphics/D3DDevice.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderStatistics.h"
#include "graphics/RendererTextures.h"
#include "graphics/text/TextRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vx::graphics {

using misc::Color;
using misc::FloatQuad;
using misc::FloatRect;
using misc::FloatVector;
namespace ta = texture_access;

namespace {

constexpr const char* kChannel = "renderer";

// A nine-slice frame with more cells than this is drawn stretched: a tiny
// source cell in a huge rectangle would otherwise queue millions of cells.
constexpr long long kMaxNineSliceCells = 16384;

// Set on the first oversized nine-slice and not cleared here, so a frame drawn every tick logs one
// line instead of thousands.
bool g_NineSliceWarned = false;

bool Finite(float v) { return std::isfinite(v); }

// Rectangles that cover pixels: finite, with a positive width and height.
// Any finite rectangle draws: an empty one shows nothing, a negative width or
// height mirrors the picture as a mirroring transform would.
bool Drawable(const FloatRect& r) { return Finite(r.X) && Finite(r.Y) && Finite(r.Width) && Finite(r.Height); }

// Written field by field in place: a vertex built on the side and copied
// would be read back in wide pieces its narrow stores cannot forward.
inline void SetVertex(RenderVertex& r, float x, float y, std::uint32_t color, float u = 0.0f, float v = 0.0f)
{
    r.X = x;
    r.Y = y;
    r.Z = 0.0f;
    r.Rhw = 1.0f;
    r.Diffuse = color;
    r.Specular = 0;
    r.U = u;
    r.V = v;
}

} // namespace

// Finds the scale and the bar offset that place the design picture in the window. For 1024 by 768
// in 1920 by 1080 the aspects are 1.778 and 1.333, so w becomes 1440, the side bars are 240 wide
// and both scales are 1.40625. Without keepAspect each axis is stretched on its own and the offset
// keeps its default.
AspectFit ComputeAspect(int sourceWidth, int sourceHeight, int width, int height, bool keepAspect)
{
    AspectFit fit;
    // Nothing to fit (also a negative or single zero size, which would divide by 0).
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return fit;
    if (sourceWidth == width && sourceHeight == height) return fit;
    int w = width;
    int h = height;
    if (keepAspect) {
        const float f = static_cast<float>(width) / static_cast<float>(height);
        const float g = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
        // The picture's cut side is computed in double from the float-rounded
        // aspect: 1024 / 1.7777778f is 575.99999..., so 1024 by 768 keeps 575
        // rows, where a float division would round up to 576.
        if (f - g > 0.001f) {
            w = static_cast<int>(static_cast<double>(height) * static_cast<double>(g));
            fit.Offset.X = static_cast<float>(width - w) / 2.0f;
        } else if (g - f > 0.001f) {
            h = static_cast<int>(static_cast<double>(width) / static_cast<double>(g));
            fit.Offset.Y = static_cast<float>(height - h) / 2.0f;
        }
    }
    fit.K = {static_cast<float>(w) / static_cast<float>(sourceWidth),
             static_cast<float>(h) / static_cast<float>(sourceHeight)};
    return fit;
}

CRenderer::CRenderer()
    : m_RenderState(std::make_unique<CRenderState>()),
      m_OwnTextRender(std::make_unique<CTextRender>()),
      m_TextRender(m_OwnTextRender.get()),
      m_VertexBatcher(std::make_unique<CVertexBatcher>())
{
    m_VertexBatcher->SetSnapshotSink(&m_Snapshot);
    // The host is looked up when the folder is asked for, not here, so it may be set after
    // construction. Without a host the folder is empty.
    m_Snapshot.SetFolderSource([this] { return m_Host ? m_Host->GetUserFolder() : std::u16string(); });
}

CRenderer::~CRenderer()
{
    // The full release, since no reset follows: shaders and all surfaces go along with the device.
    ReleaseDeviceResources(false);
    // Takes the batcher's pointer to m_Snapshot away before the members are destroyed.
    m_VertexBatcher->SetSnapshotSink(nullptr);
}

// Null brings back the renderer's own text renderer. A passed one is merely pointed to, so it has
// to outlive its use here.
void CRenderer::SetTextRender(ITextRenderer* textRender)
{
    m_TextRender = textRender ? textRender : m_OwnTextRender.get();
}

// ---- Mode and frame ----

bool CRenderer::EnumerateDisplayModes()
{
    if (CD3DDevice::Instance().GetDirect3D()) {
        m_VertexBatcher->GetDisplayModes(m_DisplayModes);
        return true;
    }
    // After a full release the device layer has no Direct3D object until the
    // next device is made: ask a short-lived one.
    m_DisplayModes.clear();
    if (d3d::IDirect3D9* direct3D = d3d::Direct3DCreate9(CD3DDevice::kSdkVersion)) {
        const d3d::UINT n = direct3D->GetAdapterModeCount(0, d3d::D3DFMT_X8R8G8B8);
        for (d3d::UINT i = 0; i < n; ++i) {
            d3d::D3DDISPLAYMODE mode{};
            // A mode the driver fails to describe is left out, and the list goes on with the next
            // one.
            if (d3d::FAILED(direct3D->EnumAdapterModes(0, d3d::D3DFMT_X8R8G8B8, i, &mode))) continue;
            m_DisplayModes.push_back(
                CDisplayMode{static_cast<std::int32_t>(mode.Width), static_cast<std::int32_t>(mode.Height), 1});
        }
        direct3D->Release();
    }
    // True even when no Direct3D object could be made; the caller then finds an empty list.
    return true;
}

bool CRenderer::SetMode(bool fullscreen, bool is32Bit, int width, int height)
{
    const bool same = fullscreen == m_IsFullscreen && is32Bit == m_Is32Bit && width == m_Width && height == m_Height;
    // A device released in full (after a loss in full screen) is made again
    // even for the same mode.
    if (same && !m_DeviceLost && CD3DDevice::Instance().GetDevice()) return true;
    // The wanted mode is stored before the attempt and kept if it fails, so CheckDevice can try
    // the same mode again on a later frame.
    m_IsFullscreen = fullscreen;
    m_Is32Bit = is32Bit;
    m_Width = width;
    m_Height = height;
    return InitGraphics();
}

// Keeps the previous size when there is no host or it cannot give a client size.
void CRenderer::UpdateWindowSize()
{
    int w = 0, h = 0;
    if (m_Host && m_Host->GetClientSize(w, h)) {
        m_Width = w;
        m_Height = h;
    }
}

// Makes or resets the device for the stored mode. What blocks a reset is released first, then a
// windowed mode takes the real client size, then the device is made and its states are set. On
// failure the device stays marked as lost, which makes CheckDevice call this again.
bool CRenderer::InitGraphics()
{
    ReleaseDeviceResources(true);
    if (!m_IsFullscreen) UpdateWindowSize();
    core::CLog& log = core::CLog::Instance();
    // A retry of the same failed mode (once per frame) logs nothing new.
    const bool quiet = m_InitFailed && m_FailedMode[0] == m_Width && m_FailedMode[1] == m_Height &&
                       m_FailedMode[2] == static_cast<int>(m_IsFullscreen);
    if (!quiet)
        log.Write(kChannel, core::CLog::Info,
                  "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i m_Height=%i "
                  "m_IsFullscreen=%i",
                  m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen ? 1 : 0);
    // Set before the attempt, so a failure needs no clean-up of the flag; the success path at the
    // end alone clears it.
    m_DeviceLost = true;
    m_VertexBatcher->PrepareReset();
    platform::NativeWindow* window = m_Host ? m_Host->GetRenderWindow() : nullptr;
    const bool created = CD3DDevice::Instance().CreateOrReset(window, m_Width, m_Height, m_IsFullscreen);
    // Runs whether or not a device was made: the size may have changed, and the screen matrix and
    // the host have to follow it.
    ApplyAspect();
    if (!quiet || created)
        log.Write(kChannel, core::CLog::Info, "aspect k=(%f, %f) offset=(%f, %f)", static_cast<double>(m_AspectK.X),
                  static_cast<double>(m_AspectK.Y), static_cast<double>(m_AspectOffset.X),
                  static_cast<double>(m_AspectOffset.Y));
    if (!created) {
        // The device stays lost: the next frame's device check tries again.
        if (!quiet) log.Write(kChannel, core::CLog::Error, "CRenderer::InitGraphics: no device for this mode");
        // Remembers the failing size and mode. The next attempt compares against them and stays
        // silent while they are the same; a different mode is logged again.
        m_InitFailed = true;
        m_FailedMode[0] = m_Width;
        m_FailedMode[1] = m_Height;
        m_FailedMode[2] = static_cast<int>(m_IsFullscreen);
        return false;
    }
    // A new or reset Direct3D 9 device starts with default states, so the batcher has to set its
    // own again before anything is drawn.
    if (CD3DDevice::Instance().GetDevice()) m_VertexBatcher->InitDeviceState();
    m_InitFailed = false;
    m_DeviceLost = false;
    return true;
}

// Only records the wish. In a window ApplyPendingModeChange carries it out; in full screen it
// waits until CheckDevice finds the device lost.
void CRenderer::RequestModeReapply(bool is32Bit)
{
    m_ReapplyPending = true;
    m_ReapplyIs32Bit = is32Bit;
}

void CRenderer::ApplyPendingModeChange()
{
    // In full screen the request stays pending here, because CheckDevice needs it to tell a
    // display change from an ordinary loss.
    if (!m_ReapplyPending || m_IsFullscreen) return;
    // Cleared before the host is called, so a new request made from within that call is not wiped
    // out afterwards.
    m_ReapplyPending = false;
    if (!m_Host) return;
    int w = 0, h = 0;
    m_Host->GetScreenModeSize(w, h);
    m_Host->RequestScreenMode(false, m_ReapplyIs32Bit, w, h);
}

// Decides once per frame whether drawing can go on, and rebuilds the device where possible. True
// does not promise a device: a rebuild may have failed or have been passed to the application, so
// BeginFrame asks for the device again.
bool CRenderer::CheckDevice()
{
    CD3DDevice& d3d = CD3DDevice::Instance();
    if (d3d::IDirect3DDevice9* device = d3d.GetDevice()) {
        const d3d::HRESULT hr = device->TestCooperativeLevel();
        if (CheckD3DResult(hr, "Test cooperative level", 0)) {
            m_DeviceLost = true;
            // Lost for now: skip the frame. Ready for a reset: go on below.
            if (hr != d3d::D3DERR_DEVICENOTRESET) return false;
        }
    }
    if (m_DeviceLost && m_ReapplyPending && m_IsFullscreen) {
        // Lost in full screen after a display change: everything goes, and the
        // application sets full screen again (at the desktop size).
        m_ReapplyPending = false;
        // The full release rather than the one before a reset: the mode is about to be set anew,
        // and SetMode makes a device again when none exists, even for an unchanged mode.
        ReleaseDeviceResources(false);
        if (m_Host) m_Host->RequestScreenMode(true, m_ReapplyIs32Bit, 0, 0);
    } else if (m_DeviceLost || !d3d.GetDevice() || WindowSizeChanged()) {
        // A window manager or the player may resize the window whatever size
        // it declares: the back buffer takes the new client size, so the
        // picture keeps its aspect with bars and the pointer mapping follows.
        InitGraphics();
    }
    return true;
}

// Compares the window with the back buffer size. Full screen never counts as changed, since its
// size comes from the chosen mode and not from the window.
bool CRenderer::WindowSizeChanged() const
{
    int w = 0, h = 0;
    if (m_IsFullscreen || !m_Host || !m_Host->GetClientSize(w, h)) return false;
    // A minimised window keeps its last size; an empty one has nothing to draw on.
    return w > 0 && h > 0 && (w != m_Width || h != m_Height);
}

bool CRenderer::BeginFrame()
{
    if (!CheckDevice()) return false;
    if (!CD3DDevice::Instance().GetDevice()) return false;
    if (!m_VertexBatcher->BeginScene()) {
        // A scene that does not open is treated as a lost device, so the next CheckDevice rebuilds
        // it.
        m_DeviceLost = true;
        return false;
    }
    // Reached only with an open scene. A skipped frame therefore neither resets the drawing state
    // nor pushes an empty entry into the statistics.
    m_RenderState->Reset();
    CRenderStatistics::Instance().BeginFrame();
    return true;
}

bool CRenderer::EndFrame()
{
    m_VertexBatcher->Present();
    CRenderStatistics::Instance().EndFrame();
    // Start-up and frame-rate measurements read these from the log.
    ++m_FramesPresented;
    if (!m_FirstFramePresented) {
        m_FirstFramePresented = true;
        core::CLog::Instance().Write(kChannel, core::CLog::Info, "first frame presented");
        // Written out at once, so a program waiting for this line sees it without delay.
        core::CLog::Instance().Flush();
    }
    // The test also protects ReportFrame, which takes the frame count modulo this interval and
    // would divide by zero.
    if (m_FrameReportInterval > 0) ReportFrame();
    return true;
}

// Collects the time of each frame and writes them as one line per interval. With an interval of 60
// from the start, the first line holds 59 times, since frame 1 has no predecessor, and later lines
// hold 60. A full release sets the count back to 0, so the gap across it is not taken for a frame
// time either.
void CRenderer::ReportFrame()
{
    // Each frame's time is the wait between two presents, what the player
    // sees; the benchmarks take its percentiles from these lines.
    const auto now = std::chrono::steady_clock::now();
    // The first present after the reports were asked for starts the clock.
    if (m_LastPresent != std::chrono::steady_clock::time_point{} && m_FramesPresented > 1) {
        char ms[16];
        // Every entry but the first brings its own leading blank, so the finished line needs no
        // trimming.
        std::snprintf(ms, sizeof ms, "%s%.1f", m_FrameTimes.empty() ? "" : " ",
                      std::chrono::duration<double, std::milli>(now - m_LastPresent).count());
        m_FrameTimes += ms;
    }
    m_LastPresent = now;
    if (m_FramesPresented % m_FrameReportInterval != 0) return;
    core::CLog& log = core::CLog::Instance();
    log.Write(kChannel, core::CLog::Info, "%lld frames presented", m_FramesPresented);
    if (!m_FrameTimes.empty()) log.Write(kChannel, core::CLog::Info, "frame times (ms): %s", m_FrameTimes.c_str());
    m_FrameTimes.clear();
    log.Flush();
}

// Has two depths. Before a reset only the render targets and whatever the device layer must drop
// are released, and the other textures and the shaders stay. Otherwise everything goes, the device
// included, and the count of presented frames is logged and starts over.
void CRenderer::ReleaseDeviceResources(bool beforeReset)
{
    // The batcher's cache holds references on the textures it names; they must
    // go first, or a released render target would outlive the reset.
    m_VertexBatcher->PrepareReset();
    if (beforeReset) {
        // Direct3D 9 refuses a reset while render target textures still exist.
        ta::ReleaseRenderTargets();
        CD3DDevice::Instance().Release(true);
        return;
    }
    CPixelShader::ReleaseAll();
    ta::ReleaseAllSurfaces();
    CD3DDevice::Instance().Release(false);
    if (m_FramesPresented > 0)
        core::CLog::Instance().Write(kChannel, core::CLog::Info, "%lld frames presented",
                                     static_cast<long long>(m_FramesPresented));
    m_FramesPresented = 0;
}

// ---- Design space ----

void CRenderer::SetSourceSize(int width, int height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    ApplyAspect();
}

void CRenderer::SetKeepAspect(bool keepAspect)
{
    m_KeepAspect = keepAspect;
    ApplyAspect();
}

// The single place where scale and offset are derived. Any change of the design size, the window
// size or the aspect setting has to pass through here, or drawing and the host's view of the
// picture would drift apart.
void CRenderer::ApplyAspect()
{
    const AspectFit fit = ComputeAspect(m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_KeepAspect);
    m_AspectK = fit.K;
    m_AspectOffset = fit.Offset;
    m_RenderState->SetScreenMatrix(m_AspectK, m_AspectOffset);
    if (m_Host) m_Host->OnViewportChanged(GetViewportRect(), m_AspectK);
}

// The part of the window between the bars. The bars are equal on both sides, so twice the offset
// is taken off: 1920 - 2 * 240 = 1440.
FloatRect CRenderer::GetViewportRect() const
{
    return {m_AspectOffset.X, m_AspectOffset.Y, static_cast<float>(m_Width) - 2.0f * m_AspectOffset.X,
            static_cast<float>(m_Height) - 2.0f * m_AspectOffset.Y};
}

// ---- Drawing ----

inline bool CRenderer::VertexColor(const Color& own, bool modulateAlways, std::uint32_t& packed) const
{
    // Combines the colour of the call with the top of the colour stack. False tells the caller to
    // draw nothing.
    const Color& current = m_RenderState->GetColor();
    // An alpha of 0 or less on either side ends the draw, whatever the blend mode is.
    if (own.A <= 0 || current.A <= 0) return false;
    if (own.IsOpaqueWhite() && current.IsOpaqueWhite()) {
        packed = 0xFFFFFFFFu; // nearly every sprite
        return true;
    }
    // With modulateAlways off, an opaque white call colour means no tint of its own, and the stack
    // colour is used without a multiplication.
    const Color c = modulateAlways || !own.IsOpaqueWhite() ? own * current : current;
    // Clamped: a channel out of 0..255 must not spill into its neighbours.
    packed = c.ToArgbClamped();
    return true;
}

// Clipping can make the list longer than it came in, so vertices must have room for kVertexBuffer
// entries, not just for count. Callers pass m_Vertices.
void CRenderer::Submit(RenderVertex* vertices, int count, Primitive primitive, CTexture* texture, bool clampToScreen)
{
    // Changes count as well as the vertices; a draw clipped away entirely comes back too short and
    // ends in Queue.
    m_RenderState->TransformAndClip(vertices, count, m_ClippingOff, kVertexBuffer);
    Queue(vertices, count, primitive, texture, clampToScreen);
}

void CRenderer::Queue(RenderVertex* vertices, int count, Primitive primitive, CTexture* texture, bool clampToScreen)
{
    // Fewer vertices than one line or one triangle: nothing is left to draw, and no state needs to
    // be bound.
    if (count < (primitive == Primitive::Lines ? 2 : 3)) return;
    // Moves each vertex to the nearest point of the screen and leaves its texture coordinates
    // alone. FillQuad asks for this, and it has no texture to distort.
    if (clampToScreen) {
        const float w = static_cast<float>(m_Width);
        const float h = static_cast<float>(m_Height);
        for (int i = 0; i < count; ++i) {
            vertices[i].X = std::clamp(vertices[i].X, 0.0f, w);
            vertices[i].Y = std::clamp(vertices[i].Y, 0.0f, h);
        }
    }
    if (!BindDrawState(texture)) return;
    m_VertexBatcher->DrawPrimitive(primitive == Primitive::Lines ? d3d::D3DPT_LINELIST : d3d::D3DPT_TRIANGLELIST,
                                   vertices, count);
}

// Hands the top shader and blend mode and the given texture to the batcher. A null texture means
// an untextured draw and succeeds; a texture without a device texture returns false before any
// state is touched.
inline bool CRenderer::BindDrawState(CTexture* texture)
{
    d3d::IDirect3DTexture9* deviceTexture = nullptr;
    if (texture) {
        // Loads the surface on its first draw. A surface without pixels on the
        // device draws nothing rather than a plain coloured box.
        deviceTexture = ta::DeviceTexture(texture);
        if (!deviceTexture) return false;
    }
    const CPixelShader* shader = m_RenderState->GetPixelShader();
    m_VertexBatcher->SetPixelShader(shader ? CPixelShader::GetDeviceShader(shader) : nullptr);
    m_VertexBatcher->SetBlendMode(m_RenderState->GetBlendMode());
    m_VertexBatcher->SetTexture(0, deviceTexture);
    return true;
}

// Takes the first two entries of the shared buffer, as the other shapes do, so a shape has to be
// submitted before the next one is built.
void CRenderer::DrawLine(const FloatVector& from, const FloatVector& to, const Color& color)
{
    std::uint32_t c = 0;
    if (!VertexColor(color, true, c)) return;
    RenderVertex* v = m_Vertices.data();
    SetVertex(v[0], from.X, from.Y, c);
    SetVertex(v[1], to.X, to.Y, c);
    Submit(v, 2, Primitive::Lines, nullptr, false);
}

// Each line runs from a corner to the one before it, and the four close the outline. Every line is
// transformed and clipped on its own.
void CRenderer::DrawRect(const FloatRect& rect, const Color& color)
{
    if (!Drawable(rect)) return;
    const FloatQuad q(rect);
    DrawLine(q[0], q[3], color);
    DrawLine(q[1], q[0], color);
    DrawLine(q[2], q[1], color);
    DrawLine(q[3], q[2], color);
}

void CRenderer::FillQuad(const FloatQuad& quad, const Color& color)
{
    std::uint32_t c = 0;
    if (!VertexColor(color, true, c)) return;
    RenderVertex* v = m_Vertices.data();
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) SetVertex(v[i], quad[order[i]].X, quad[order[i]].Y, c);
    Submit(v, 6, Primitive::Triangles, nullptr, true);
}

// Tries the short way first: TransformRectEdges turns the four edges into device coordinates, and
// the vertices are written directly into the batch. If it refuses, l, t, r and b are unchanged and
// the usual way through m_Vertices and Submit is taken.
void CRenderer::TexturedRect(CTexture* texture, const FloatRect& rect, const UvRect& uv, const Color& color)
{
    if (!texture) return;
    std::uint32_t c = 0;
    if (!VertexColor(color, false, c)) return;
    float l = rect.X, t = rect.Y, r = rect.X + rect.Width, b = rect.Y + rect.Height;
    // Without a clip region or a rotation the four edges carry the transform,
    // which then need not run over the six vertices. Edges that are not all
    // finite take the general path, which refuses them.
    const bool transformed = m_RenderState->TransformRectEdges(l, t, r, b, m_ClippingOff);
    // Needed only on the general path, since edges that were transformed have already been found
    // finite.
    if (!transformed && !Drawable(rect)) return;
    // Nothing can cut a transformed rectangle: its six vertices go straight
    // into the batch.
    RenderVertex* v = transformed ? nullptr : m_Vertices.data();
    if (transformed) {
        // Bound before space is reserved, so a texture that cannot be drawn leaves no unwritten
        // vertices in the batch.
        if (!BindDrawState(texture)) return;
        v = m_VertexBatcher->ReserveVertices(d3d::D3DPT_TRIANGLELIST, 6);
        if (!v) return;
    }
    // The triangles share the edge from top right to bottom left. All six vertices must be filled:
    // on the short way they already count as part of the batch.
    SetVertex(v[0], l, t, c, uv.left, uv.top);
    SetVertex(v[1], r, t, c, uv.right, uv.top);
    SetVertex(v[2], l, b, c, uv.left, uv.bottom);
    SetVertex(v[3], l, b, c, uv.left, uv.bottom);
    SetVertex(v[4], r, t, c, uv.right, uv.top);
    SetVertex(v[5], r, b, c, uv.right, uv.bottom);
    // On the short way the vertices are in device coordinates and in the batch; submitting them
    // would transform and draw them a second time.
    if (!transformed) Submit(v, 6, Primitive::Triangles, texture, false);
}

void CRenderer::TexturedQuad(CTexture* texture, const FloatQuad& quad, const UvRect& uv, const Color& color)
{
    if (!texture) return;
    std::uint32_t c = 0;
    if (!VertexColor(color, false, c)) return;
    const FloatVector centre = misc::MapUnitPointToQuad(quad, FloatVector(0.5f, 0.5f));
    // Same order as the corners of the quad: top left, top right, bottom right, bottom left.
    const FloatVector cornerUv[4] = {
        {uv.left, uv.top}, {uv.right, uv.top}, {uv.right, uv.bottom}, {uv.left, uv.bottom}};
    const float cu = (uv.left + uv.right) / 2.0f;
    const float cv = (uv.top + uv.bottom) / 2.0f;
    // Four triangles meeting at the centre, so a quad that is not a
    // parallelogram bends its texture evenly instead of along one diagonal.
    RenderVertex* v = m_Vertices.data();
    for (int i = 0; i < 4; ++i) {
        // The corner before i, wrapping from 0 to 3. The triangles thus cover the edges 0-3, 1-0,
        // 2-1 and 3-2, twelve vertices in all.
        const int j = i == 0 ? 3 : i - 1;
        SetVertex(v[3 * i], centre.X, centre.Y, c, cu, cv);
        SetVertex(v[3 * i + 1], quad[i].X, quad[i].Y, c, cornerUv[i].X, cornerUv[i].Y);
        SetVertex(v[3 * i + 2], quad[j].X, quad[j].Y, c, cornerUv[j].X, cornerUv[j].Y);
    }
    Submit(v, 12, Primitive::Triangles, texture, false);
}

void CRenderer::DrawTextureRect(CTexture* texture, const FloatRect& rect, const UvRect& uv, const Color& color)
{
    TexturedRect(texture, rect, uv, color);
}

void CRenderer::DrawTextureQuad(CTexture* texture, const FloatQuad& quad, const UvRect& uv, const Color& color)
{
    TexturedQuad(texture, quad, uv, color);
}

// Draws a frame whose corners keep their size while edges and middle are repeated. The source is
// cut into thirds each way, and the cells are laid out row by row through TexturedRect, so each
// cell is transformed and clipped on its own.
void CRenderer::DrawTextureNineSlice(CTexture* texture, const FloatRect& rect, const UvRect& uv, const Color& color)
{
    if (!texture || !Drawable(rect)) return;
    const UvRect first = ta::FirstPartRect(texture);
    // Size of the uv area in texture units, scaled from the first part. If that part is 30 wide
    // and spans 0.5 in u, an area spanning 0.25 is 15 wide.
    const float sw = static_cast<float>(ta::Width(texture)) * (uv.right - uv.left) / (first.right - first.left);
    const float sh = static_cast<float>(ta::Height(texture)) * (uv.bottom - uv.top) / (first.bottom - first.top);
    // Also a first part without width or height, which gives no size at all.
    if (!Finite(sw) || !Finite(sh) || sw <= 0.0f || sh <= 0.0f) return;
    const float dw = rect.Width;
    const float dh = rect.Height;
    // A target smaller than the source in either direction has no room for whole corners, and one
    // of exactly the same size needs no cutting. Both are drawn as one rectangle, and so is a
    // mirrored one with a negative size.
    if (!(sw <= dw && sh <= dh) || (sw == dw && sh == dh)) {
        TexturedRect(texture, rect, uv, color);
        return;
    }
    const float cw = sw / 3.0f;
    const float ch = sh / 3.0f;
    const float ua = uv.left + (uv.right - uv.left) / 3.0f;
    const float ub = uv.left + 2.0f * (uv.right - uv.left) / 3.0f;
    const float va = uv.top + (uv.bottom - uv.top) / 3.0f;
    const float vb = uv.top + 2.0f * (uv.bottom - uv.top) / 3.0f;
    // Whole middle cells that fit between the corners. A source 30 wide gives cells of 10; in a
    // rectangle 75 wide floor((75 - 20) / 10) is 5.
    const float nf = std::floor((dw - 2.0f * cw) / cw);
    const float mf = std::floor((dh - 2.0f * ch) / ch);
    // Tested while still floating point, since converting a value too large for int is undefined.
    // The 3 stands for two border cells and a possible partial one, so 125 by 125 middle cells
    // give 128 * 128 = 16384 and are still tiled.
    if (!Finite(nf) || !Finite(mf) || nf < 0.0f || mf < 0.0f ||
        (static_cast<double>(nf) + 3.0) * (static_cast<double>(mf) + 3.0) > static_cast<double>(kMaxNineSliceCells)) {
        if (!g_NineSliceWarned) {
            g_NineSliceWarned = true;
            core::CLog::Instance().Write(kChannel, core::CLog::Warning,
                                         "nine-slice of %.0f by %.0f cells too many, drawn stretched",
                                         static_cast<double>(nf), static_cast<double>(mf));
        }
        TexturedRect(texture, rect, uv, color);
        return;
    }
    const int n = static_cast<int>(nf);
    const int m = static_cast<int>(mf);
    // What the whole cells leave over: 75 - 7 * 10 = 5 in the example above, which shows half of
    // the middle third. A remainder below one unit gets no cell.
    const float partialWidth = dw - static_cast<float>(n + 2) * cw;
    const float partialHeight = dh - static_cast<float>(m + 2) * ch;
    const bool partialColumn = partialWidth >= 1.0f;
    const bool partialRow = partialHeight >= 1.0f;
    // A partial cell shows the leading part of its third.
    const float uPartial = ua + (ub - ua) * partialWidth / cw;
    const float vPartial = va + (vb - va) * partialHeight / ch;

    // One row of cells: its top, height and texture rows.
    auto row = [&](float y, float height, float v0, float v1) {
        float x = rect.X;
        TexturedRect(texture, FloatRect(x, y, cw, height), UvRect{uv.left, v0, ua, v1}, color);
        x += cw;
        // Middle cells repeat the same third at its own size. x moves on by the width just drawn,
        // so the right border joins whatever came before it.
        for (int i = 0; i < n; ++i, x += cw)
            TexturedRect(texture, FloatRect(x, y, cw, height), UvRect{ua, v0, ub, v1}, color);
        if (partialColumn) {
            TexturedRect(texture, FloatRect(x, y, partialWidth, height), UvRect{ua, v0, uPartial, v1}, color);
            x += partialWidth;
        }
        TexturedRect(texture, FloatRect(x, y, cw, height), UvRect{ub, v0, uv.right, v1}, color);
    };
    float y = rect.Y;
    row(y, ch, uv.top, va);
    y += ch;
    // The middle rows follow the same pattern downwards: m whole rows, then perhaps a partial one,
    // then the bottom border.
    for (int j = 0; j < m; ++j, y += ch) row(y, ch, va, vb);
    if (partialRow) {
        row(y, partialHeight, va, vPartial);
        y += partialHeight;
    }
    row(y, ch, vb, uv.bottom);
}

void CRenderer::DrawFrameAt(CTexture* texture, float x, float y, int frame, const Color& color)
{
    if (!texture) return;
    // Drawn at the size the texture reports, which does not depend on the frame number; the frame
    // only selects the texture coordinates.
    TexturedRect(texture,
                 FloatRect(x, y, static_cast<float>(ta::Width(texture)), static_cast<float>(ta::Height(texture))),
                 ta::PartRect(texture, frame), color);
}

void CRenderer::DrawFrame(CTexture* texture, const FloatRect& rect, int frame, const Color& color)
{
    if (!texture) return;
    DrawTextureRect(texture, rect, ta::PartRect(texture, frame), color);
}

void CRenderer::DrawFrameQuad(CTexture* texture, const FloatQuad& quad, int frame, const Color& color)
{
    if (!texture) return;
    DrawTextureQuad(texture, quad, ta::PartRect(texture, frame), color);
}

void CRenderer::DrawFrameNineSlice(CTexture* texture, const FloatRect& rect, int frame, const Color& color)
{
    if (!texture) return;
    DrawTextureNineSlice(texture, rect, ta::PartRect(texture, frame), color);
}

// Converts a region in surface pixels to texture coordinates. With zeroMeansFirstPart a region
// without width or height stands for the whole first part, which needs no surface size. False
// means there is nothing to draw.
bool CRenderer::RegionToUv(CTexture* texture, const CShortRect& region, bool zeroMeansFirstPart, UvRect& uv) const
{
    if (!texture) return false;
    if (zeroMeansFirstPart && (region.Width == 0 || region.Height == 0)) {
        uv = ta::FirstPartRect(texture);
        return true;
    }
    int sw = 0, sh = 0;
    // Without a known size the division below has no meaning.
    if (!ta::SurfaceSize(texture, sw, sh) || sw <= 0 || sh <= 0) return false;
    const float w = static_cast<float>(sw);
    const float h = static_cast<float>(sh);
    // On a surface 256 wide, X 64 and Width 32 give 0.25 to 0.375. Nothing is clamped, so a region
    // reaching past the surface gives coordinates beyond 1.
    uv = UvRect{static_cast<float>(region.X) / w, static_cast<float>(region.Y) / h,
                static_cast<float>(region.X + region.Width) / w, static_cast<float>(region.Y + region.Height) / h};
    return true;
}

void CRenderer::DrawRegion(CTexture* texture, const FloatRect& rect, const CShortRect& region, const Color& color)
{
    UvRect uv;
    if (RegionToUv(texture, region, true, uv)) TexturedRect(texture, rect, uv, color);
}

void CRenderer::DrawRegionAt(CTexture* texture, float x, float y, const CShortRect& region, const Color& color)
{
    // One region pixel becomes one design unit. A region without a size therefore gives an empty
    // rectangle, although DrawRegion would choose the first part for it.
    DrawRegion(texture, FloatRect(x, y, static_cast<float>(region.Width), static_cast<float>(region.Height)), region,
               color);
}

void CRenderer::DrawRegionNineSlice(CTexture* texture, const FloatRect& rect, const CShortRect& region,
                                    const Color& color)
{
    if (!texture || !ta::HasSurface(texture)) return;
    UvRect uv;
    // Passes false, so an empty region is not replaced by the first part; its size comes out as 0
    // and the nine-slice draws nothing.
    if (RegionToUv(texture, region, false, uv)) DrawTextureNineSlice(texture, rect, uv, color);
}

void CRenderer::DrawRegionQuad(CTexture* texture, const FloatQuad& quad, const CShortRect& region, const Color& color)
{
    UvRect uv;
    if (RegionToUv(texture, region, true, uv)) TexturedQuad(texture, quad, uv, color);
}

void CRenderer::DrawTexturedTriangle(CTexture* texture, const FloatVector points[3], const FloatVector uvs[3],
                                     const Color& color)
{
    if (!texture || !points || !uvs) return;
    std::uint32_t c = 0;
    // Passes true, unlike the other textured shapes, so the call's colour is multiplied with the
    // stack colour even when it is opaque white.
    if (!VertexColor(color, true, c)) return;
    RenderVertex* v = m_Vertices.data();
    for (int i = 0; i < 3; ++i) SetVertex(v[i], points[i].X, points[i].Y, c, uvs[i].X, uvs[i].Y);
    Submit(v, 3, Primitive::Triangles, texture, false);
}

// ---- Text ----

bool CRenderer::DrawTextPtr(const CFont* font, const char16_t* text, const misc::IntRect& rect, std::uint32_t flags,
                            int length, const Color& textColor, const Color& backColor, const Color& selectedColor,
                            const Color& selectionBackColor, int selectionFirst, int selectionLast)
{
    if (!m_TextRender) return false;
    return m_TextRender->RenderText(*this, *m_RenderState, font, text, rect, flags, length, textColor, backColor,
                                    selectedColor, selectionBackColor, selectionFirst, selectionLast);
}

bool CRenderer::DrawText(const CFont* font, const std::u16string& text, const misc::IntRect& rect, std::uint32_t flags,
                         int length, const Color& textColor, const Color& backColor, const Color& selectedColor,
                         const Color& selectionBackColor, int selectionFirst, int selectionLast)
{
    return DrawTextPtr(font, text.c_str(), rect, flags, length, textColor, backColor, selectedColor, selectionBackColor,
                       selectionFirst, selectionLast);
}

// Builds a 1000 by 1000 box around the anchor point and the flags that align the text inside it.
// Anchor 0 centres, 1 aligns right or bottom, and any other value leaves the text at left or top.
// Centred at x = 300 the box runs from -200 to 800, so its middle is the anchor. The incoming
// flags are overwritten.
misc::IntRect CRenderer::TextAnchorBox(float x, float y, int horizontalAnchor, int verticalAnchor, std::uint32_t& flags)
{
    flags = 0;
    float left = x;
    float top = y;
    if (horizontalAnchor == 0) {
        flags |= kTextCenter;
        left = x - 500.0f;
    } else if (horizontalAnchor == 1) {
        flags |= kTextRight;
        left = x - 1000.0f;
    }
    if (verticalAnchor == 0) {
        flags |= kTextMiddle;
        top = y - 500.0f;
    } else if (verticalAnchor == 1) {
        flags |= kTextBottom;
        top = y - 1000.0f;
    }
    return misc::IntRect::FromFloatPosition(FloatVector(left, top), 1000, 1000);
}

bool CRenderer::DrawTextAtPtr(const CFont* font, const char16_t* text, float x, float y, int horizontalAnchor,
                              int verticalAnchor, const Color& textColor, const Color& backColor)
{
    // Empty text counts as not drawn and gives false, the same as a missing font.
    if (!font || !text || !*text) return false;
    std::uint32_t flags = 0;
    const misc::IntRect box = TextAnchorBox(x, y, horizontalAnchor, verticalAnchor, flags);
    const Color none(0, 0, 0, 0);
    return DrawTextPtr(font, text, box, flags, 0, textColor, backColor, none, none, -1, -1);
}

bool CRenderer::DrawTextAt(const CFont* font, const std::u16string& text, float x, float y, int horizontalAnchor,
                           int verticalAnchor, const Color& textColor, const Color& backColor)
{
    return DrawTextAtPtr(font, text.c_str(), x, y, horizontalAnchor, verticalAnchor, textColor, backColor);
}

// Draws eight copies in the outline colour, each one unit off, and then the text itself. The order
// matters, because later draws cover earlier ones. The first copy that fails ends the call with
// false, and copies already drawn stay.
bool CRenderer::DrawTextAtOutlined(const CFont* font, const std::u16string& text, float x, float y,
                                   int horizontalAnchor, int verticalAnchor, const Color& textColor,
                                   const Color& outlineColor)
{
    static constexpr float kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    const Color none(0, 0, 0, 0);
    for (const auto& d : kOffsets)
        if (!DrawTextAt(font, text, x + d[0], y + d[1], horizontalAnchor, verticalAnchor, outlineColor, none))
            return false;
    return DrawTextAt(font, text, x, y, horizontalAnchor, verticalAnchor, textColor, none);
}

// ---- Without a caller in the game ----

void CRenderer::Flush() { m_VertexBatcher->Flush(); }

void CRenderer::Clear(const Color& color)
{
    // Draws queued earlier have to reach their target before the clear, or they would appear on
    // top of the cleared picture.
    Flush();
    // A render target chosen since the last draw must be the one cleared.
    m_VertexBatcher->ApplyStates(false);
    // A copy, because Clamp works in place and the caller's colour must stay as it is.
    Color c = color;
    c.Clamp();
    m_VertexBatcher->Clear(c);
}

// Null is passed on to the batcher to leave the current target. A surface that yields no render
// target texture changes nothing, and drawing goes on into the target set before.
void CRenderer::SetRenderTarget(CSurface* surface)
{
    if (!surface) {
        m_VertexBatcher->SetRenderTarget(nullptr);
        return;
    }
    d3d::IDirect3DTexture9* texture = nullptr;
    if (ta::RenderTargetTexture(surface, texture) && texture) m_VertexBatcher->SetRenderTarget(texture);
}

// Copies a part of the back buffer into pixels, row after row without gaps, one 32-bit value per
// pixel. The outputs are emptied first and filled only on success, so a failed capture leaves no
// pixels and a size of 0.
bool CRenderer::CaptureRegion(std::vector<std::uint32_t>& pixels, int& width, int& height, const misc::IntRect& region)
{
    pixels.clear();
    width = 0;
    height = 0;
    if (m_DeviceLost) return false;
    d3d::IDirect3DDevice9* device = CD3DDevice::Instance().GetDevice();
    if (!device) return false;
    d3d::IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference to the surface. From here on there must be no early return,
    // so that the Release at the end is reached; a back buffer still referenced would also block a
    // device reset.
    if (d3d::FAILED(device->GetBackBuffer(0, 0, d3d::D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return false;

    int x0 = 0, y0 = 0, x1 = m_Width, y1 = m_Height;
    // A region without width or height means the whole back buffer.
    if (region.Width != 0 && region.Height != 0) {
        // The region is in design units, so it is cut to the design size and then scaled and
        // shifted like a drawing. With scale 1.40625 and offset 240, x from 0 to 100 becomes 240
        // to 380.625, cut to 380: 140 pixels.
        const misc::IntRect r = region.Intersect(misc::IntRect(0, 0, m_SourceWidth, m_SourceHeight));
        const float ax = static_cast<float>(r.X) * m_AspectK.X + m_AspectOffset.X;
        const float ay = static_cast<float>(r.Y) * m_AspectK.Y + m_AspectOffset.Y;
        const float bx = static_cast<float>(r.X + r.Width) * m_AspectK.X + m_AspectOffset.X;
        const float by = static_cast<float>(r.Y + r.Height) * m_AspectK.Y + m_AspectOffset.Y;
        x0 = misc::TruncateToInt(std::min(ax, bx));
        y0 = misc::TruncateToInt(std::min(ay, by));
        x1 = misc::TruncateToInt(std::max(ax, bx));
        y1 = misc::TruncateToInt(std::max(ay, by));
    }
    // Never outside the surface, whatever the mode and region say.
    d3d::D3DSURFACE_DESC desc{};
    // If this fails, desc stays zero, the clamps below make every edge 0, and the capture ends
    // with false.
    back->GetDesc(&desc);
    x0 = std::clamp(x0, 0, static_cast<int>(desc.Width));
    x1 = std::clamp(x1, 0, static_cast<int>(desc.Width));
    y0 = std::clamp(y0, 0, static_cast<int>(desc.Height));
    y1 = std::clamp(y1, 0, static_cast<int>(desc.Height));
    bool ok = false;
    if (x1 > x0 && y1 > y0) {
        // Sends queued draws to the device first, so that the copy contains everything drawn so
        // far.
        Flush();
        d3d::D3DLOCKED_RECT locked{};
        // The pitch test makes sure that each row really holds 4 bytes per pixel before the copy
        // relies on it.
        if (!d3d::FAILED(back->LockRect(&locked, nullptr, d3d::D3DLOCK_READONLY)) && locked.pBits &&
            locked.Pitch >= static_cast<int>(desc.Width) * 4) {
            width = x1 - x0;
            height = y1 - y0;
            pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            const auto* bits = static_cast<const unsigned char*>(locked.pBits);
            // Copied row by row, because the pitch may be larger than the visible width and the
            // region may start anywhere within a row.
            for (int y = 0; y < height; ++y)
                std::memcpy(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                            bits + static_cast<std::ptrdiff_t>(y0 + y) * locked.Pitch +
                                static_cast<std::ptrdiff_t>(x0) * 4,
                            static_cast<std::size_t>(width) * 4);
            back->UnlockRect();
            ok = true;
        }
    }
    back->Release();
    return ok;
}

} // namespace vx::graphics
