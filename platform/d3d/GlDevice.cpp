// The OpenGL 3.3 core backend of the Direct3D 9-shaped device.
//
// Everything is drawn into framebuffer objects whose row 0 is the top row, as
// Direct3D's surfaces are: the back buffer is a texture of its own, blitted
// upside down into the window at Present, and render-target textures are
// sampled the right way up with no flipping anywhere else. Pre-transformed
// positions are moved by +0.5 pixel, because Direct3D 9 samples pixel centres
// at integer coordinates and OpenGL at half-integers; together with the
// engine's own -0.5 shift a 1:1 textured quad reads back its texels exactly.
// When the back buffer has the window's size it is the window's own default
// framebuffer instead, drawn with y flipped, and Present is a plain swap.
//
// The fixed-function texture stages (two of them) and the alpha test become
// one small fragment shader per combination of operations, arguments, bound
// textures and test, made on first use: a software rasteriser runs every side
// of a branch, so one shader that branches on uniforms costs what all of its
// paths cost together.
#include "platform/NativeWindow.h"
#include "platform/d3d/DeviceBase.h"
#include "platform/d3d/GlFunctions.h"
#include "platform/d3d/GlSwap.h"
#include "platform/d3d/KeptFrames.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vx::platform::d3d::detail {

namespace {

constexpr GLenum kCompressedDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedDxt3 = 0x83F2; // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
constexpr GLenum kCompressedDxt5 = 0x83F3; // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
constexpr GLint kScratchUnit = 2;          // texture unit for uploads, never used for drawing
constexpr GLuint kNone = 0xFFFFFFFFu;      // "unknown" in the applied-state cache

struct GlFormat {
    GLint internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool noAlpha = false; // render targets: alpha is not written
};

bool MapFormat(D3DFORMAT f, GlFormat& g)
{
    g = GlFormat{};
    switch (f) {
    case D3DFMT_A8R8G8B8:
        g.internalFormat = GL_RGBA8;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_BYTE;
        return true;
    case D3DFMT_X8R8G8B8:
        g.internalFormat = GL_RGBA8;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_BYTE;
        g.swizzle[3] = GL_ONE;
        g.noAlpha = true;
        return true;
    case D3DFMT_A8B8G8R8:
        g.internalFormat = GL_RGBA8;
        g.format = GL_RGBA;
        g.type = GL_UNSIGNED_BYTE;
        return true;
    case D3DFMT_X8B8G8R8:
        g.internalFormat = GL_RGBA8;
        g.format = GL_RGBA;
        g.type = GL_UNSIGNED_BYTE;
        g.swizzle[3] = GL_ONE;
        return true;
    case D3DFMT_R8G8B8:
        g.internalFormat = GL_RGB8;
        g.format = GL_BGR;
        g.type = GL_UNSIGNED_BYTE;
        return true;
    case D3DFMT_A4R4G4B4:
        g.internalFormat = GL_RGBA4;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        return true;
    case D3DFMT_X4R4G4B4:
        g.internalFormat = GL_RGBA4;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        g.swizzle[3] = GL_ONE;
        return true;
    case D3DFMT_R5G6B5:
        g.internalFormat = GL_RGB8;
        g.format = GL_RGB;
        g.type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case D3DFMT_A1R5G5B5:
        g.internalFormat = GL_RGB5_A1;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        return true;
    case D3DFMT_X1R5G5B5:
        g.internalFormat = GL_RGB5_A1;
        g.format = GL_BGRA;
        g.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        g.swizzle[3] = GL_ONE;
        return true;
    case D3DFMT_A8:
        g.internalFormat = GL_R8;
        g.format = GL_RED;
        g.type = GL_UNSIGNED_BYTE;
        g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_ZERO;
        g.swizzle[3] = GL_RED;
        return true;
    case D3DFMT_L8:
        g.internalFormat = GL_R8;
        g.format = GL_RED;
        g.type = GL_UNSIGNED_BYTE;
        g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_RED;
        g.swizzle[3] = GL_ONE;
        return true;
    case D3DFMT_DXT1:
        g.internalFormat = kCompressedDxt1;
        g.compressed = true;
        return true;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        g.internalFormat = kCompressedDxt3;
        g.compressed = true;
        return true;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        g.internalFormat = kCompressedDxt5;
        g.compressed = true;
        return true;
    default: return false;
    }
}

GLenum BlendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLint AddressMode(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t)
{
    switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aUv0;
layout(location = 4) in vec2 aUv1;
uniform vec4 uViewport; // pixel centre to clip space: scale x, y, offset x, y
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vUv0;
out vec2 vUv1;
void main()
{
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 p = (aPosition.xy + 0.5) * uViewport.xy + uViewport.zw;
    gl_Position = vec4(p * w, 0.0, w);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vUv0 = aUv0;
    vUv1 = aUv1;
}
)";

// What decides the fragment shader: per stage the colour operation and its
// two arguments, the coordinate set, the alpha operation and its arguments and
// whether a texture is bound; then the alpha-test comparison (0: no test).
struct ShaderKey {
    static constexpr int kStageFields = 8;
    GLint v[2 * kStageFields + 1] = {};
    bool operator<(const ShaderKey& o) const
    {
        return std::lexicographical_compare(std::begin(v), std::end(v), std::begin(o.v), std::end(o.v));
    }
};

// A texture-stage argument: the source, then complement and alpha replicate.
std::string ArgExpression(GLint a, const std::string& tex)
{
    const int source = a & 15;
    std::string v = source == 0   ? "vDiffuse"
                    : source == 2 ? tex
                    : source == 3 ? "uFactor"
                    : source == 4 ? "vSpecular"
                                  : "current";
    if (a & 16) v = "(vec4(1.0) - " + v + ")";
    if (a & 32) v = "vec4(" + v + ".a)";
    return v;
}

std::string OpExpression(GLint op, const std::string& a1, const std::string& a2, const std::string& tex)
{
    switch (op) {
    case 3: return a2;
    case 4: return a1 + " * " + a2;
    case 5: return a1 + " * " + a2 + " * 2.0";
    case 6: return a1 + " * " + a2 + " * 4.0";
    case 7: return a1 + " + " + a2;
    case 8: return a1 + " + " + a2 + " - 0.5";
    case 9: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case 10: return a1 + " - " + a2;
    case 11: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case 12: return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case 13: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case 14: return "mix(" + a2 + ", " + a1 + ", uFactor.a)";
    case 15: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case 16: return "mix(" + a2 + ", " + a1 + ", current.a)";
    default: return a1; // SELECTARG1 and what the stages do not know
    }
}

const char* const kAlphaPasses[] = {"",
                                    "false",
                                    "a < uAlphaRef",
                                    "a == uAlphaRef",
                                    "a <= uAlphaRef",
                                    "a > uAlphaRef",
                                    "a != uAlphaRef",
                                    "a >= uAlphaRef"};

std::string FragmentSource(const ShaderKey& key)
{
    std::string s = "#version 330 core\n"
                    "in vec4 vDiffuse;\nin vec4 vSpecular;\nin vec2 vUv0;\nin vec2 vUv1;\n"
                    "uniform sampler2D uTex0;\nuniform sampler2D uTex1;\nuniform vec4 uFactor;\n"
                    "uniform float uAlphaRef;\nout vec4 fragColor;\n"
                    "void main()\n{\n    vec4 current = vDiffuse;\n";
    for (int stage = 0; stage < 2; ++stage) {
        const GLint* k = key.v + stage * ShaderKey::kStageFields;
        if (k[0] == 1) break; // DISABLE ends the cascade
        const std::string n = std::to_string(stage);
        const std::string tex = "tex" + n;
        s += "    vec4 " + tex + " = " +
             (k[7] ? "texture(uTex" + n + (k[3] == 1 ? ", vUv1)" : ", vUv0)") : std::string("vec4(1.0)")) + ";\n";
        s += "    vec4 c" + n + " = " + OpExpression(k[0], ArgExpression(k[1], tex), ArgExpression(k[2], tex), tex) +
             ";\n";
        if (k[4] == 1)
            s += "    float a" + n + " = current.a;\n";
        else
            s += "    float a" + n + " = (" +
                 OpExpression(k[4], ArgExpression(k[5], tex), ArgExpression(k[6], tex), tex) + ").a;\n";
        s += "    current = clamp(vec4(c" + n + ".rgb, a" + n + "), 0.0, 1.0);\n";
    }
    const GLint test = key.v[2 * ShaderKey::kStageFields];
    if (test > 0 && test < 8)
        s += std::string("    float a = current.a;\n    if (!(") + kAlphaPasses[test] + ")) discard;\n";
    return s + "    fragColor = current;\n}\n";
}

// Where the first texture coordinate set lies in a pre-transformed vertex of
// that format; 0 when it has none.
UINT FirstUvOffset(DWORD fvf)
{
    if ((fvf & D3DFVF_TEXCOUNT_MASK) == 0) return 0;
    UINT offset = 16;
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) offset += 4;
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    return offset;
}

// True when every pixel of the rectangle has alpha 255 (A8R8G8B8 level bytes).
bool RectOpaque(const BYTE* bytes, UINT pitch, const RECT& r)
{
    for (LONG y = r.top; y < r.bottom; ++y) {
        const BYTE* row = bytes + static_cast<std::size_t>(y) * pitch;
        for (LONG x = r.left; x < r.right; ++x)
            if (row[static_cast<std::size_t>(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

// True when every triangle of the draw maps pixels to texels 1:1 with texel
// centres on pixel centres (Direct3D's pixel centres lie on integers, texel
// centres on halves), so linear filtering would read exactly one texel each.
bool TexelExact(D3DPRIMITIVETYPE type, UINT count, const BYTE* vertices, UINT stride, DWORD fvf, float width,
                float height)
{
    const UINT uv = FirstUvOffset(fvf);
    if (!vertices || uv == 0 || stride < uv + 8 || count < 3 || width <= 0.0f || height <= 0.0f) return false;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) return false;
    constexpr float kTolerance = 1.0f / 1024.0f;
    auto read = [&](UINT i, UINT at) {
        float f;
        std::memcpy(&f, vertices + static_cast<std::size_t>(i) * stride + at, sizeof f);
        return f;
    };
    // The texel offset of one vertex: texel position less pixel position.
    auto offset = [&](UINT i, float& kx, float& ky) {
        kx = read(i, uv) * width - read(i, 0);
        ky = read(i, uv + 4) * height - read(i, 4);
        return read(i, 12) == 1.0f && std::isfinite(kx) && std::isfinite(ky);
    };
    auto half = [&](float k) { return std::fabs(k - 0.5f - std::round(k - 0.5f)) < kTolerance; };
    // A list shares one offset per triangle; strips and fans one per draw.
    const UINT group = type == D3DPT_TRIANGLELIST ? 3 : count;
    for (UINT first = 0; first + group <= count; first += group) {
        float kx0, ky0;
        if (!offset(first, kx0, ky0) || !half(kx0) || !half(ky0)) return false;
        for (UINT i = first + 1; i < first + group; ++i) {
            float kx, ky;
            if (!offset(i, kx, ky) || std::fabs(kx - kx0) >= kTolerance || std::fabs(ky - ky0) >= kTolerance)
                return false;
        }
    }
    return true;
}

// The ids of texture contents, unique over the process.
std::uint64_t g_LastContent = 0;
std::uint64_t NewContent() { return ++g_LastContent; }

} // namespace

class GlDevice;

class GlTexture : public TextureBase {
public:
    GlTexture(GlDevice* owner, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~GlTexture() override;
    void DetachFromDevice() override;

    GLuint name = 0;
    GLuint framebuffer = 0;
    GlFormat gl;
    // Every texel of level 0 has alpha 255 (known from the uploads): drawn
    // source-over with opaque vertices it hides what lies below, so the draw
    // needs no blending.
    bool opaque = false;
    // Names the texels: new at every upload and every draw into the texture,
    // so two frames that sample equal numbers sample equal pixels.
    std::uint64_t content = 0;
    // Commands of the frame being recorded that sample the texture.
    int pending = 0;

protected:
    void OnUnlocked(UINT level, const RECT& rect) override;
    void OnLocking(UINT level, DWORD flags) override;
};

class GlQuery : public RefCounted<IDirect3DQuery9>, public Resource {
public:
    explicit GlQuery(GlDevice* owner);
    ~GlQuery() override;
    bool InDefaultPool() const override { return false; }
    void DetachFromDevice() override;
    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;
    void DropSync();

private:
    GLsync m_Sync = nullptr;
};

class GlDirect3D : public RefCounted<IDirect3D9> {
public:
    GlDirect3D();
    ~GlDirect3D() override;
    bool VideoReady() const { return m_VideoReady; }

    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // What the last context told about itself.
    bool compressedFormats = true;
    UINT maxTextureSize = 8192;

private:
    std::vector<D3DDISPLAYMODE> Modes() const;
    bool m_VideoReady = false;
};

class GlDevice : public DeviceBase {
public:
    GlDevice(GlDirect3D* direct3D, HWND focusWindow, SDL_Window* window, DWORD behaviorFlags)
        : DeviceBase(direct3D, focusWindow, behaviorFlags), m_Direct3DGl(direct3D), m_Window(window)
    {
        AddNativeWindowListener(focusWindow, &GlDevice::WindowGone, this);
        const char* every = std::getenv("VX_REDRAW_EVERY_FRAME");
        m_Reuse = !(every && *every && std::strcmp(every, "0") != 0);
        SDL_AddEventWatch(&GlDevice::WatchWindow, this);
    }
    ~GlDevice() override
    {
        SDL_DelEventWatch(&GlDevice::WatchWindow, this);
        RemoveNativeWindowListener(m_FocusWindow, this);
    }

    HRESULT CreateContext();
    bool EnsureCurrent();
    const GlFunctions& Gl() const { return gl; }

    void CreateGlTexture(GlTexture& t);
    void DeleteGlTexture(GlTexture& t);
    void UploadLevel(GlTexture& t, UINT level, const RECT& rect);
    void ReadLevel(GlTexture& t, UINT level);
    void ReadBackBuffer(BackBuffer& surface, BYTE* bytes, UINT pitch) override;
    void WriteBackBuffer(BackBuffer& surface, const BYTE* bytes, UINT pitch, const RECT& rect) override;
    // The recorded commands that sample a texture about to change or go run now.
    void BeforeTextureChange(const GlTexture& t)
    {
        if (t.pending > 0) FlushRecorded();
    }
    // A fence follows the frame's own drawing: what is recorded runs first.
    void BeforeFence()
    {
        if (m_Immediate) return;
        ResolveRecorded(false);
        m_Immediate = true;
    }

protected:
    HRESULT BackendReset(const D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT BackendClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color) override;
    HRESULT BackendDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* vertices,
                        UINT stride) override;
    HRESULT BackendPresent() override;
    TextureBase* BackendCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      HRESULT* result) override;
    HRESULT BackendCreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    HRESULT BackendCreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    bool FormatSupported(D3DFORMAT format, DWORD usage) const override;
    UINT MaxTextureSize() const override { return m_MaxTextureSize; }
    HRESULT BackendCooperation() override { return m_Context ? D3D_OK : D3DERR_DEVICELOST; }
    void BackendShutdown() override;

private:
    // The window's hook: it is going, and the context with it.
    static void WindowGone(void* device, NativeWindow* window);

    struct Applied {
        GLuint framebuffer = kNone;
        UINT width = kNone;
        UINT height = kNone;
        int flipped = -1; // drawing into the window's own framebuffer, y up
        int blend = -1;
        GLenum blendFactors[4] = {kNone, kNone, kNone, kNone};
        GLenum blendEquations[2] = {kNone, kNone};
        DWORD cull = kNone;
        DWORD colorMask = kNone;
        GLuint texture[2] = {kNone, kNone};
        GLint sampler[2][5];
        DWORD fvf = kNone;
        UINT stride = kNone;
        bool noAlpha = false;
    };
    // One linked fragment-shader combination and the uniform values it holds.
    struct Program {
        GLuint name = 0;
        GLint viewport = -1, factor = -1, alphaRef = -1;
        GLfloat viewportValue[4] = {0, 0, 0, 0};
        D3DCOLOR factorValue = kNone;
        DWORD alphaRefValue = kNone;
    };

    bool CompileVertexShader(std::string* error);
    Program* ProgramFor(const ShaderKey& key);
    void UseProgram(Program* program, UINT width, UINT height, const DrawState& state);
    void UpdateDirect();
    // The off-screen back buffer at the back buffer's size; black when made.
    HRESULT EnsureBackTexture();
    void TearDownGl();
    void ForgetApplied();
    bool BindTarget(SurfaceBase* target, UINT* width, UINT* height, bool* noAlpha);
    // BindTarget for a clear or draw: the target's content changes.
    bool BindForWriting(SurfaceBase* target, UINT* width, UINT* height, bool* noAlpha);
    DrawState CurrentDrawState() const;
    // opaqueSource: the bound texture and every vertex have alpha 255.
    bool ApplyDrawState(const DrawState& state, GlTexture* const textures[2], bool texelExact, bool opaqueSource);
    void ApplyColorMask(DWORD mask);
    bool SetVertexLayout(DWORD fvf, UINT stride);
    HRESULT ClearNow(SurfaceBase* target, DWORD count, const D3DRECT* rects, D3DCOLOR color);
    HRESULT DrawNow(SurfaceBase* target, const DrawState& state, GlTexture* const textures[2], D3DPRIMITIVETYPE type,
                    UINT vertexCount, const BYTE* vertices, UINT stride, bool exact, bool opaque);

    // ---- The frame kept for the present ----
    // Draws and clears of the back buffer are recorded and run at the present
    // as m_Frames decides (see KeptFrames.h).
    static int SDLCALL WatchWindow(void* device, SDL_Event* event);
    bool Recording() const { return m_Reuse && !m_Immediate && CurrentRenderTarget() == CurrentBackBuffer(); }
    void Record(const FrameCommand& command, const BYTE* vertices, std::size_t bytes);
    // Runs what is recorded, in full, and the rest of the frame at once.
    void FlushRecorded();
    // The recorded frame onto the back buffer, as little of it as keeps the
    // pixels those of a full run; false when nothing had to be drawn.
    bool ResolveRecorded(bool needPixels);
    void RunCommand(const FrameCommand& command, const BYTE* vertices, const RECT* scissor);
    // The frame's commands that reach the boxes, under their scissors; all of
    // them without a scissor when `whole`.
    void RunRecorded(const RecordedFrame& frame, const std::vector<RECT>& boxes, bool whole);
    // Lets go of the textures the commands hold.
    void DropRecorded(std::vector<FrameCommand>& commands);
    // The window's back buffer's age after the last swap, from the driver or,
    // where it does not tell, the probe; 0 when neither knows.
    int WindowBufferAge();
    // Without the driver's word on the buffer's age: the window's back
    // buffer, read before and after a swap of a picture, tells whether the
    // swap keeps it. Real frames serve, so the player never sees a probe.
    // About kProbeRows rows spread over the window are read, not all of it:
    // a whole-window read after the swap cost a frame of its own. A buffer
    // handed back in place of the kept one shows on those rows too (an older
    // picture differs there from the one before it, or the probe waits for a
    // frame where it does). A small window is read whole.
    static constexpr UINT kProbeRows = 64;
    UINT ProbeRowStep() const { return std::max(1u, m_BackHeight / kProbeRows); }
    void ReadWindow(std::vector<BYTE>& pixels);
    void JudgeProbe();
    void ForgetProbe();

    GlDirect3D* m_Direct3DGl;
    SDL_Window* m_Window;
    SDL_GLContext m_Context = nullptr;
    GlFunctions gl;
    UINT m_MaxTextureSize = 8192;
    bool m_Compressed = false;
    GLuint m_VertexShader = 0;
    std::map<ShaderKey, Program> m_Programs;
    Program* m_CurrentProgram = nullptr;
    GLuint m_Vao = 0;
    GLuint m_Vbo = 0;
    GLuint m_Samplers[2] = {};
    GLuint m_BackTexture = 0;
    GLuint m_BackFramebuffer = 0;
    UINT m_BackTextureWidth = 0; // the size m_BackTexture has storage for
    UINT m_BackTextureHeight = 0;
    UINT m_BackWidth = 0;
    UINT m_BackHeight = 0;
    // The back buffer is the window's default framebuffer (it has the
    // drawable's size); otherwise it is m_BackTexture, blitted at Present.
    bool m_Direct = false;
    Applied m_Applied;

    bool m_Reuse = true;      // off: every frame drawn in full, as recorded
    bool m_Immediate = false; // this frame's back-buffer commands run as they come
    bool m_Drawn = false;     // this frame changed the back buffer: the present swaps
    bool m_Resolved = false;  // this frame's record already ran (a read of the back buffer)
    bool m_ForceFull = false; // the window was exposed: the next present draws and swaps all
    int m_FullAfterReset = 0; // presents after a reset or reconfiguration still drawn in full
    KeptFrames m_Frames;
    GlSwap m_Swap;
    SwapProbe m_Probe = SwapProbe::Unknown;
    std::vector<BYTE> m_ProbeBefore, m_ProbeLast;
};

// ---- textures ----

GlTexture::GlTexture(GlDevice* owner, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureBase(owner, width, height, levels, usage, format, pool)
{
    MapFormat(format, gl);
}

GlTexture::~GlTexture()
{
    if (m_Owner) {
        static_cast<GlDevice*>(m_Owner)->BeforeTextureChange(*this);
        static_cast<GlDevice*>(m_Owner)->DeleteGlTexture(*this);
    }
}

void GlTexture::DetachFromDevice()
{
    if (m_Owner) {
        static_cast<GlDevice*>(m_Owner)->BeforeTextureChange(*this);
        static_cast<GlDevice*>(m_Owner)->DeleteGlTexture(*this);
    }
    TextureBase::DetachFromDevice();
}

void GlTexture::OnUnlocked(UINT level, const RECT& rect)
{
    if (m_Owner) static_cast<GlDevice*>(m_Owner)->UploadLevel(*this, level, rect);
}

void GlTexture::OnLocking(UINT level, DWORD flags)
{
    if (m_Owner && IsRenderTarget() && !(flags & D3DLOCK_DISCARD))
        static_cast<GlDevice*>(m_Owner)->ReadLevel(*this, level);
}

// ---- queries ----

GlQuery::GlQuery(GlDevice* owner) : Resource(owner) {}

GlQuery::~GlQuery() { DropSync(); }

void GlQuery::DropSync()
{
    if (m_Sync && m_Owner) {
        auto* d = static_cast<GlDevice*>(m_Owner);
        if (d->EnsureCurrent()) d->Gl().DeleteSync(m_Sync);
    }
    m_Sync = nullptr;
}

void GlQuery::DetachFromDevice()
{
    DropSync();
    Resource::DetachFromDevice();
}

HRESULT GlQuery::Issue(DWORD flags)
{
    if (!(flags & D3DISSUE_END)) return D3D_OK;
    DropSync();
    auto* d = static_cast<GlDevice*>(m_Owner);
    if (!d || !d->EnsureCurrent()) return D3DERR_DEVICELOST;
    d->BeforeFence();
    m_Sync = d->Gl().FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return D3D_OK;
}

HRESULT GlQuery::GetData(void* data, DWORD size, DWORD flags)
{
    auto* d = static_cast<GlDevice*>(m_Owner);
    if (!d) return D3DERR_DEVICELOST;
    if (m_Sync) {
        if (!d->EnsureCurrent()) return D3DERR_DEVICELOST;
        const GLenum r = d->Gl().ClientWaitSync(m_Sync, (flags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (r == GL_TIMEOUT_EXPIRED) return S_FALSE;
        if (r == GL_WAIT_FAILED) return D3DERR_DEVICELOST;
    }
    if (data && size) {
        const BOOL done = TRUE;
        std::memcpy(data, &done, size < sizeof done ? size : sizeof done);
    }
    return S_OK;
}

// ---- the Direct3D object ----

GlDirect3D::GlDirect3D()
{
    // Once up, SDL's video stays up for the process: a device made again after
    // a loss should not reload the display driver, and a driver unloaded
    // before exit leaves its allocations unattributable.
    static bool s_VideoUp = false;
    if (!s_VideoUp) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            s_VideoUp = true;
            // SDL unloads the GL driver with the last GL window otherwise.
            SDL_GL_LoadLibrary(nullptr);
        } else {
            SetLastDeviceError(std::string("SDL video: ") + SDL_GetError());
        }
    }
    m_VideoReady = s_VideoUp;
}

GlDirect3D::~GlDirect3D() = default;

std::vector<D3DDISPLAYMODE> GlDirect3D::Modes() const
{
    std::vector<D3DDISPLAYMODE> modes;
    if (!m_VideoReady) return modes;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BITSPERPIXEL(m.format) < 24 || m.w <= 0 || m.h <= 0) continue;
        modes.push_back(D3DDISPLAYMODE{static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                                       static_cast<UINT>(std::max(0, m.refresh_rate)), D3DFMT_X8R8G8B8});
    }
    // Smallest first, as the adapter lists them.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        return a.RefreshRate < b.RefreshRate;
    });
    return modes;
}

UINT GlDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
    return static_cast<UINT>(Modes().size());
}

HRESULT GlDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    if (!out || adapter != 0 || format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    const auto modes = Modes();
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    if (!out || adapter != 0 || !m_VideoReady) return D3DERR_INVALIDCALL;
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return D3DERR_NOTAVAILABLE;
    *out = D3DDISPLAYMODE{static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                          static_cast<UINT>(std::max(0, m.refresh_rate)), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                      D3DFORMAT format)
{
    GlFormat g;
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!MapFormat(format, g) || (g.compressed && !compressedFormats)) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (!caps || adapter != 0) return D3DERR_INVALIDCALL;
    *caps = D3DCAPS9{};
    caps->DeviceType = type;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->MaxTextureWidth = maxTextureSize;
    caps->MaxTextureHeight = maxTextureSize;
    caps->MaxTextureBlendStages = 2;
    caps->MaxSimultaneousTextures = 2;
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (device) *device = nullptr;
    if (!device || !parameters || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    SDL_Window* sdl = GetSdlWindow(window);
    if (!sdl) {
        SetLastDeviceError("the device window is not an SDL window");
        return D3DERR_INVALIDCALL;
    }
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) {
        SetLastDeviceError("the SDL window was not created with SDL_WINDOW_OPENGL");
        return D3DERR_INVALIDCALL;
    }
    auto* d = new GlDevice(this, window, sdl, behaviorFlags);
    HRESULT hr = d->CreateContext();
    if (SUCCEEDED(hr)) hr = d->Initialise(parameters);
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *device = d;
    return D3D_OK;
}

// ---- the device ----

bool GlDevice::EnsureCurrent()
{
    if (!m_Context) return false;
    if (SDL_GL_GetCurrentContext() != m_Context && SDL_GL_MakeCurrent(m_Window, m_Context) != 0) return false;
    return true;
}

HRESULT GlDevice::CreateContext()
{
    PrepareGlWindowAttributes();
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context) {
        SetLastDeviceError(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    std::string missing;
    if (SDL_GL_MakeCurrent(m_Window, m_Context) != 0 || !gl.Load(&missing)) {
        SetLastDeviceError(missing.empty() ? std::string(SDL_GetError()) : "missing " + missing);
        TearDownGl();
        return D3DERR_NOTAVAILABLE;
    }
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        SetLastDeviceError("OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3");
        TearDownGl();
        return D3DERR_NOTAVAILABLE;
    }
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_MaxTextureSize = static_cast<UINT>(std::clamp(maxSize, 1024, 16384));
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, "GL_EXT_texture_compression_s3tc") == 0) m_Compressed = true;
    }
    m_Direct3DGl->compressedFormats = m_Compressed;
    m_Direct3DGl->maxTextureSize = m_MaxTextureSize;

    std::string error;
    if (!CompileVertexShader(&error)) {
        SetLastDeviceError(error);
        TearDownGl();
        return D3DERR_NOTAVAILABLE;
    }
    gl.GenVertexArrays(1, &m_Vao);
    gl.BindVertexArray(m_Vao);
    gl.GenBuffers(1, &m_Vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    gl.GenSamplers(2, m_Samplers);
    gl.BindSampler(0, m_Samplers[0]);
    gl.BindSampler(1, m_Samplers[1]);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    m_Swap.Attach(m_Window, &gl);
    ForgetApplied();
    return D3D_OK;
}

namespace {

GLuint CompileShader(const GlFunctions& gl, GLenum kind, const char* source, std::string* error)
{
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &source, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

bool GlDevice::CompileVertexShader(std::string* error)
{
    m_VertexShader = CompileShader(gl, GL_VERTEX_SHADER, kVertexShader, error);
    if (!m_VertexShader) return false;
    // The default stage setup must link, or nothing could be drawn at all.
    ShaderKey modulate;
    const GLint stage0[ShaderKey::kStageFields] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0,
                                                   D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 1};
    std::copy(stage0, stage0 + ShaderKey::kStageFields, modulate.v);
    modulate.v[ShaderKey::kStageFields] = D3DTOP_DISABLE;
    if (ProgramFor(modulate)) return true;
    if (error) *error = "the default fragment shader does not link";
    return false;
}

GlDevice::Program* GlDevice::ProgramFor(const ShaderKey& key)
{
    auto found = m_Programs.find(key);
    if (found != m_Programs.end()) return found->second.name ? &found->second : nullptr;
    Program& p = m_Programs[key]; // a failed combination stays as name 0, tried once
    std::string error;
    const std::string source = FragmentSource(key);
    const GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, source.c_str(), &error);
    if (!fs) {
        SetLastDeviceError(error);
        return nullptr;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, m_VertexShader);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DetachShader(program, m_VertexShader);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        SetLastDeviceError(std::string("program: ") + log);
        gl.DeleteProgram(program);
        return nullptr;
    }
    p.name = program;
    gl.UseProgram(program);
    m_CurrentProgram = &p;
    gl.Uniform1i(gl.GetUniformLocation(program, "uTex0"), 0);
    gl.Uniform1i(gl.GetUniformLocation(program, "uTex1"), 1);
    p.viewport = gl.GetUniformLocation(program, "uViewport");
    p.factor = gl.GetUniformLocation(program, "uFactor");
    p.alphaRef = gl.GetUniformLocation(program, "uAlphaRef");
    return &p;
}

// Makes the program current with the uniforms of the current target and state.
void GlDevice::UseProgram(Program* p, UINT width, UINT height, const DrawState& state)
{
    if (p != m_CurrentProgram) {
        gl.UseProgram(p->name);
        m_CurrentProgram = p;
    }
    // Pixel centres to clip space; the window's framebuffer has its row 0 at
    // the bottom. Flipped, the rasteriser's tie rule would drop a pixel whose
    // centre lies on a top edge (a fill clamped to the screen's edge has one)
    // and keep one on a bottom edge, where Direct3D does the opposite: a nudge
    // of a fraction of the sub-pixel grid up the screen keeps Direct3D's rule.
    constexpr GLfloat kTieNudge = 1.0f / 128.0f;
    const bool flipped = m_Applied.flipped == 1;
    const GLfloat h = static_cast<GLfloat>(height);
    const GLfloat viewport[4] = {2.0f / static_cast<GLfloat>(width), (flipped ? -2.0f : 2.0f) / h, -1.0f,
                                 flipped ? 1.0f + 2.0f * kTieNudge / h : -1.0f};
    if (!std::equal(viewport, viewport + 4, p->viewportValue)) {
        gl.Uniform4f(p->viewport, viewport[0], viewport[1], viewport[2], viewport[3]);
        std::copy(viewport, viewport + 4, p->viewportValue);
    }
    const D3DCOLOR factor = state.factor;
    if (p->factor >= 0 && factor != p->factorValue) {
        gl.Uniform4f(p->factor, static_cast<float>((factor >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((factor >> 8) & 0xFF) / 255.0f, static_cast<float>(factor & 0xFF) / 255.0f,
                     static_cast<float>((factor >> 24) & 0xFF) / 255.0f);
        p->factorValue = factor;
    }
    const DWORD ref = state.alphaRef & 0xFF;
    if (p->alphaRef >= 0 && ref != p->alphaRefValue) {
        gl.Uniform1f(p->alphaRef, static_cast<float>(ref) / 255.0f);
        p->alphaRefValue = ref;
    }
}

void GlDevice::ForgetApplied()
{
    m_Applied = Applied{};
    for (auto& s : m_Applied.sampler) std::fill(std::begin(s), std::end(s), -1);
    m_CurrentProgram = nullptr;
    for (auto& [key, p] : m_Programs) {
        std::fill(std::begin(p.viewportValue), std::end(p.viewportValue), 0.0f);
        p.factorValue = kNone;
        p.alphaRefValue = kNone;
    }
}

void GlDevice::TearDownGl()
{
    DropRecorded(m_Frames.Recorded().commands);
    m_Frames.ClearRecorded();
    m_Frames.ForgetShown();
    if (!m_Context) return;
    // After SDL has shut down the context went with it.
    if (SDL_WasInit(SDL_INIT_VIDEO) && EnsureCurrent()) {
        m_Swap.Detach();
        for (Resource* r : m_Resources) {
            if (auto* t = dynamic_cast<GlTexture*>(r))
                DeleteGlTexture(*t);
            else if (auto* q = dynamic_cast<GlQuery*>(r))
                q->DropSync();
        }
        if (m_BackFramebuffer) gl.DeleteFramebuffers(1, &m_BackFramebuffer);
        if (m_BackTexture) gl.DeleteTextures(1, &m_BackTexture);
        if (m_Samplers[0]) gl.DeleteSamplers(2, m_Samplers);
        if (m_Vbo) gl.DeleteBuffers(1, &m_Vbo);
        if (m_Vao) gl.DeleteVertexArrays(1, &m_Vao);
        for (auto& [key, p] : m_Programs)
            if (p.name) gl.DeleteProgram(p.name);
        if (m_VertexShader) gl.DeleteShader(m_VertexShader);
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
    }
    m_BackFramebuffer = m_BackTexture = m_Vbo = m_Vao = m_VertexShader = 0;
    m_BackTextureWidth = m_BackTextureHeight = 0;
    m_Programs.clear();
    m_CurrentProgram = nullptr;
    m_Samplers[0] = m_Samplers[1] = 0;
    m_Context = nullptr;
}

void GlDevice::BackendShutdown()
{
    TearDownGl();
    RemoveNativeWindowListener(m_FocusWindow, this);
}

void GlDevice::WindowGone(void* device, NativeWindow*)
{
    // The context cannot outlive its window: the device is lost for good.
    auto* d = static_cast<GlDevice*>(device);
    d->TearDownGl();
    d->m_FocusWindow = nullptr;
    d->m_Window = nullptr;
}

HRESULT GlDevice::BackendReset(const D3DPRESENT_PARAMETERS& p)
{
    if (!EnsureCurrent()) return D3DERR_DEVICELOST;
    if (!p.Windowed) {
        SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, static_cast<int>(p.BackBufferWidth),
                             static_cast<int>(p.BackBufferHeight), static_cast<int>(p.FullScreen_RefreshRateInHz),
                             nullptr};
        SDL_SetWindowDisplayMode(m_Window, &mode);
        SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN);
    } else if (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(m_Window, 0);
    }
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // Some drivers (Mesa's software GLX) learn a window's new size only at a
    // swap, so the first frame after a resize would land at the old size.
    // When the window's back buffer holds the picture on screen, swapping it
    // teaches them and shows nothing new (never a picture of our own).
    const auto age = [this] { return WindowBufferAge(); };
    if (m_Direct && m_Reuse && m_Frames.BackBufferHolds(false, age) == static_cast<std::int64_t>(m_Frames.Picture())) {
        gl.Disable(GL_SCISSOR_TEST);
        m_Swap.Present(m_Window, {}, 0);
    }

    const UINT oldWidth = m_BackWidth, oldHeight = m_BackHeight;
    m_BackWidth = p.BackBufferWidth;
    m_BackHeight = p.BackBufferHeight;
    // A reset starts the back buffer afresh, whichever holds it.
    m_BackTextureWidth = m_BackTextureHeight = 0;
    UpdateDirect();
    // The off-screen buffer is made when the window cannot hold the back
    // buffer (or a write needs it), not on every start-up.
    if (!m_Direct) {
        const HRESULT hr = EnsureBackTexture();
        if (FAILED(hr)) {
            m_BackWidth = oldWidth;
            m_BackHeight = oldHeight;
            return hr;
        }
    } else {
        // A new back buffer starts black with the alpha an X8 surface reads.
        // Handed to the driver now: a software rasteriser clears it while the
        // first frame is made, not in that frame's swap.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Flush();
    }
    ForgetApplied();
    DropRecorded(m_Frames.Recorded().commands);
    m_Frames.ClearRecorded();
    m_Immediate = m_Resolved = m_Drawn = false;
    m_Frames.Reset();
    m_ForceFull = true;
    m_FullAfterReset = 2;
    ForgetProbe();
    return D3D_OK;
}

HRESULT GlDevice::EnsureBackTexture()
{
    if (m_BackTexture && m_BackTextureWidth == m_BackWidth && m_BackTextureHeight == m_BackHeight) return D3D_OK;
    m_BackTextureWidth = m_BackTextureHeight = 0;
    if (!m_BackTexture) gl.GenTextures(1, &m_BackTexture);
    gl.ActiveTexture(GL_TEXTURE0 + kScratchUnit);
    gl.BindTexture(GL_TEXTURE_2D, m_BackTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    while (gl.GetError() != GL_NO_ERROR) {}
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_BackWidth), static_cast<GLsizei>(m_BackHeight), 0,
                  GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (gl.GetError() == GL_OUT_OF_MEMORY) return D3DERR_OUTOFVIDEOMEMORY;
    if (!m_BackFramebuffer) gl.GenFramebuffers(1, &m_BackFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_BackFramebuffer);
    m_Applied.framebuffer = kNone;
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_BackTexture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return D3DERR_NOTAVAILABLE;
    // A new back buffer starts black with the alpha an X8 surface reads.
    ApplyColorMask(0xF);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    m_BackTextureWidth = m_BackWidth;
    m_BackTextureHeight = m_BackHeight;
    return D3D_OK;
}

bool GlDevice::FormatSupported(D3DFORMAT format, DWORD) const
{
    GlFormat g;
    return MapFormat(format, g) && (!g.compressed || m_Compressed);
}

TextureBase* GlDevice::BackendCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, HRESULT* result)
{
    auto* t = new GlTexture(this, width, height, levels, usage, format, pool);
    *result = t->Allocated() ? D3D_OK : E_OUTOFMEMORY;
    if (*result == D3D_OK && pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) {
        CreateGlTexture(*t);
        if (EnsureCurrent() && gl.GetError() == GL_OUT_OF_MEMORY) *result = D3DERR_OUTOFVIDEOMEMORY;
    }
    return t;
}

void GlDevice::CreateGlTexture(GlTexture& t)
{
    t.content = NewContent();
    if (!EnsureCurrent()) return;
    while (gl.GetError() != GL_NO_ERROR) {}
    gl.GenTextures(1, &t.name);
    gl.ActiveTexture(GL_TEXTURE0 + kScratchUnit);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.LevelCount() - 1));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, t.gl.swizzle[0]);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, t.gl.swizzle[1]);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, t.gl.swizzle[2]);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, t.gl.swizzle[3]);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    for (std::size_t i = 0; i < t.LevelCount(); ++i) {
        const TextureBase::Level& l = t.LevelAt(i);
        if (t.gl.compressed)
            gl.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLenum>(t.gl.internalFormat),
                                    static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0,
                                    static_cast<GLsizei>(l.Size()), l.bytes.get());
        else
            gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), t.gl.internalFormat, static_cast<GLsizei>(l.width),
                          static_cast<GLsizei>(l.height), 0, t.gl.format, t.gl.type, l.bytes.get());
    }
}

void GlDevice::DeleteGlTexture(GlTexture& t)
{
    if (!t.name && !t.framebuffer) return;
    if (EnsureCurrent()) {
        if (t.framebuffer) {
            if (m_Applied.framebuffer == t.framebuffer) m_Applied.framebuffer = kNone;
            gl.DeleteFramebuffers(1, &t.framebuffer);
        }
        // Deleting a bound texture unbinds it; the cache must say so too, or a
        // new texture given the same name would never be bound.
        for (GLuint& applied : m_Applied.texture)
            if (applied == t.name) applied = kNone;
        if (t.name) gl.DeleteTextures(1, &t.name);
    }
    t.name = 0;
    t.framebuffer = 0;
}

void GlDevice::UploadLevel(GlTexture& t, UINT level, const RECT& r)
{
    if (!t.name || level >= t.LevelCount() || !EnsureCurrent()) return;
    BeforeTextureChange(t);
    t.content = NewContent();
    const TextureBase::Level& l = t.LevelAt(level);
    gl.ActiveTexture(GL_TEXTURE0 + kScratchUnit);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    if (t.gl.compressed) {
        // Block data goes up a whole level at a time.
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                                   static_cast<GLsizei>(l.height), static_cast<GLenum>(t.gl.internalFormat),
                                   static_cast<GLsizei>(l.Size()), l.bytes.get());
        return;
    }
    // Rows of the copy are 4-byte aligned, as GL_UNPACK_ALIGNMENT 4 expects.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.width));
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, r.left);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, r.top);
    gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                     t.gl.format, t.gl.type, l.bytes.get());
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    if (level == 0) {
        // A part stays opaque only while every part written so far was.
        const bool whole = r.left == 0 && r.top == 0 && static_cast<UINT>(r.right) == l.width &&
                           static_cast<UINT>(r.bottom) == l.height;
        if (t.Format() == D3DFMT_X8R8G8B8)
            t.opaque = true;
        else
            t.opaque = t.Format() == D3DFMT_A8R8G8B8 && !t.IsRenderTarget() && (whole || t.opaque) &&
                       RectOpaque(l.bytes.get(), l.pitch, r);
    }
}

void GlDevice::ReadLevel(GlTexture& t, UINT level)
{
    if (!t.name || t.gl.compressed || level >= t.LevelCount() || !EnsureCurrent()) return;
    TextureBase::Level& l = t.LevelAt(level);
    // llvmpipe's rasteriser threads may still be drawing into the texture
    // once another target is bound, and its read does not wait for them.
    gl.Finish();
    gl.ActiveTexture(GL_TEXTURE0 + kScratchUnit);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), t.gl.format, t.gl.type, l.bytes.get());
    if (t.gl.noAlpha && t.Format() == D3DFMT_X8R8G8B8) {
        // The alpha of an X8 surface is not kept; it reads as opaque.
        for (UINT y = 0; y < l.rows; ++y)
            for (UINT x = 0; x < l.width; ++x) l.bytes[static_cast<std::size_t>(y) * l.pitch + x * 4 + 3] = 0xFF;
    }
}

void GlDevice::ReadBackBuffer(BackBuffer& surface, BYTE* bytes, UINT pitch)
{
    if (&surface != CurrentBackBuffer() || !EnsureCurrent()) return;
    // The frame recorded so far goes into the buffer first; what follows in
    // this frame is drawn at once.
    if (!m_Immediate) {
        ResolveRecorded(true);
        m_Immediate = true;
    }
    // The buffer's drawing may still be under way in the rasteriser's threads
    // when a render target is bound for drawing: the read waits for it.
    gl.Finish();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Direct ? 0 : m_BackFramebuffer);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    gl.ReadPixels(0, 0, static_cast<GLsizei>(m_BackWidth), static_cast<GLsizei>(m_BackHeight), GL_BGRA,
                  GL_UNSIGNED_BYTE, bytes);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    m_Applied.framebuffer = kNone;
    if (!m_Direct) return;
    // The window's rows come bottom first; an X8 buffer reads as opaque.
    std::vector<BYTE> row(static_cast<std::size_t>(m_BackWidth) * 4);
    for (UINT y = 0; y < m_BackHeight / 2; ++y) {
        BYTE* top = bytes + static_cast<std::size_t>(y) * pitch;
        BYTE* bottom = bytes + static_cast<std::size_t>(m_BackHeight - 1 - y) * pitch;
        std::memcpy(row.data(), top, row.size());
        std::memcpy(top, bottom, row.size());
        std::memcpy(bottom, row.data(), row.size());
    }
    if (surface.Format() == D3DFMT_X8R8G8B8)
        for (UINT y = 0; y < m_BackHeight; ++y)
            for (UINT x = 0; x < m_BackWidth; ++x) bytes[static_cast<std::size_t>(y) * pitch + x * 4 + 3] = 0xFF;
}

void GlDevice::WriteBackBuffer(BackBuffer& surface, const BYTE* bytes, UINT pitch, const RECT& r)
{
    if (&surface != CurrentBackBuffer() || !EnsureCurrent()) return;
    FlushRecorded();
    if (FAILED(EnsureBackTexture())) return;
    m_Frames.ForgetShown();
    m_Drawn = true;
    gl.ActiveTexture(GL_TEXTURE0 + kScratchUnit);
    gl.BindTexture(GL_TEXTURE_2D, m_BackTexture);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, r.left);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, r.top);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA, GL_UNSIGNED_BYTE,
                     bytes);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    if (!m_Direct) return;
    // The pixels went to the off-screen texture; the window's framebuffer
    // takes them from there, turned upside down.
    const GLint h = static_cast<GLint>(m_BackHeight);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    ApplyColorMask(0xF);
    gl.BlitFramebuffer(r.left, r.top, r.right, r.bottom, r.left, h - r.top, r.right, h - r.bottom, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    m_Applied.framebuffer = kNone;
}

bool GlDevice::BindTarget(SurfaceBase* rt, UINT* width, UINT* height, bool* noAlpha)
{
    if (!rt) return false;
    GLuint fbo = 0;
    if (TextureBase* parent = rt->ParentTexture()) {
        auto* t = static_cast<GlTexture*>(parent);
        if (!t->name) return false;
        if (!t->framebuffer) {
            gl.GenFramebuffers(1, &t->framebuffer);
            gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
            m_Applied.framebuffer = t->framebuffer;
        }
        fbo = t->framebuffer;
        *noAlpha = t->gl.noAlpha;
    } else {
        fbo = m_Direct ? 0 : m_BackFramebuffer;
        *noAlpha = rt->Format() == D3DFMT_X8R8G8B8;
    }
    *width = rt->Width();
    *height = rt->Height();
    if (m_Applied.framebuffer != fbo) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        m_Applied.framebuffer = fbo;
    }
    m_Applied.flipped = fbo == 0 ? 1 : 0;
    m_Applied.noAlpha = *noAlpha;
    if (m_Applied.width != *width || m_Applied.height != *height) {
        gl.Viewport(0, 0, static_cast<GLsizei>(*width), static_cast<GLsizei>(*height));
        m_Applied.width = *width;
        m_Applied.height = *height;
    }
    return true;
}

bool GlDevice::BindForWriting(SurfaceBase* target, UINT* width, UINT* height, bool* noAlpha)
{
    if (!target) return false;
    // What is recorded to sample a target texture runs before it changes.
    if (TextureBase* parent = target->ParentTexture()) {
        BeforeTextureChange(*static_cast<GlTexture*>(parent));
        static_cast<GlTexture*>(parent)->content = NewContent();
    } else {
        m_Drawn = true;
    }
    return BindTarget(target, width, height, noAlpha);
}

void GlDevice::ApplyColorMask(DWORD mask)
{
    if (m_Applied.colorMask == mask) return;
    gl.ColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
                 (mask & 8) ? GL_TRUE : GL_FALSE);
    m_Applied.colorMask = mask;
}

HRESULT GlDevice::BackendClear(DWORD count, const D3DRECT* rects, DWORD, D3DCOLOR color)
{
    if (!EnsureCurrent()) return D3D_OK;
    if (Recording()) {
        const RECT whole{0, 0, static_cast<LONG>(m_BackWidth), static_cast<LONG>(m_BackHeight)};
        FrameCommand c;
        c.clear = true;
        c.color = color;
        if (count == 0) {
            c.bounds = whole;
            Record(c, nullptr, 0);
        }
        for (DWORD i = 0; i < count; ++i) {
            c.bounds = RECT{std::max<LONG>(0, rects[i].x1), std::max<LONG>(0, rects[i].y1),
                            std::min<LONG>(whole.right, rects[i].x2), std::min<LONG>(whole.bottom, rects[i].y2)};
            if (c.bounds.right > c.bounds.left && c.bounds.bottom > c.bounds.top) Record(c, nullptr, 0);
        }
        return D3D_OK;
    }
    if (CurrentRenderTarget() == CurrentBackBuffer()) m_Frames.ForgetShown();
    return ClearNow(CurrentRenderTarget(), count, rects, color);
}

HRESULT GlDevice::ClearNow(SurfaceBase* target, DWORD count, const D3DRECT* rects, D3DCOLOR color)
{
    UINT w = 0, h = 0;
    bool noAlpha = false;
    if (!BindForWriting(target, &w, &h, &noAlpha)) return D3D_OK;
    ApplyColorMask(0xF);
    gl.ClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(color & 0xFF) / 255.0f,
                  noAlpha ? 1.0f : static_cast<float>((color >> 24) & 0xFF) / 255.0f);
    if (count == 0) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return D3D_OK;
    }
    // Rows of our targets run top first in GL's own order, so rectangles need no flip.
    gl.Enable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
        const LONG x1 = std::max<LONG>(0, rects[i].x1), y1 = std::max<LONG>(0, rects[i].y1);
        const LONG x2 = std::min<LONG>(static_cast<LONG>(w), rects[i].x2);
        const LONG y2 = std::min<LONG>(static_cast<LONG>(h), rects[i].y2);
        if (x2 <= x1 || y2 <= y1) continue;
        // The window's framebuffer counts rows from the bottom.
        gl.Scissor(x1, m_Applied.flipped == 1 ? static_cast<LONG>(h) - y2 : y1, x2 - x1, y2 - y1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.Disable(GL_SCISSOR_TEST);
    return D3D_OK;
}

DrawState GlDevice::CurrentDrawState() const
{
    DrawState d;
    d.blendEnable = RenderStateValue(D3DRS_ALPHABLENDENABLE);
    d.separate = RenderStateValue(D3DRS_SEPARATEALPHABLENDENABLE);
    d.srcBlend = RenderStateValue(D3DRS_SRCBLEND);
    d.destBlend = RenderStateValue(D3DRS_DESTBLEND);
    d.srcBlendAlpha = RenderStateValue(D3DRS_SRCBLENDALPHA);
    d.destBlendAlpha = RenderStateValue(D3DRS_DESTBLENDALPHA);
    d.blendOp = RenderStateValue(D3DRS_BLENDOP);
    d.blendOpAlpha = RenderStateValue(D3DRS_BLENDOPALPHA);
    d.cull = RenderStateValue(D3DRS_CULLMODE);
    d.colorWrite = RenderStateValue(D3DRS_COLORWRITEENABLE);
    d.alphaTest = RenderStateValue(D3DRS_ALPHATESTENABLE);
    d.alphaFunc = RenderStateValue(D3DRS_ALPHAFUNC);
    d.alphaRef = RenderStateValue(D3DRS_ALPHAREF);
    d.factor = RenderStateValue(D3DRS_TEXTUREFACTOR);
    d.fvf = CurrentFVF();
    d.shader = CurrentPixelShader();
    for (DWORD s = 0; s < 2; ++s) {
        DrawState::Stage& g = d.stage[s];
        g.colorOp = StageStateValue(s, D3DTSS_COLOROP);
        g.colorArg1 = StageStateValue(s, D3DTSS_COLORARG1);
        g.colorArg2 = StageStateValue(s, D3DTSS_COLORARG2);
        g.texCoord = StageStateValue(s, D3DTSS_TEXCOORDINDEX);
        g.alphaOp = StageStateValue(s, D3DTSS_ALPHAOP);
        g.alphaArg1 = StageStateValue(s, D3DTSS_ALPHAARG1);
        g.alphaArg2 = StageStateValue(s, D3DTSS_ALPHAARG2);
        g.addressU = SamplerStateValue(s, D3DSAMP_ADDRESSU);
        g.addressV = SamplerStateValue(s, D3DSAMP_ADDRESSV);
        g.minFilter = SamplerStateValue(s, D3DSAMP_MINFILTER);
        g.magFilter = SamplerStateValue(s, D3DSAMP_MAGFILTER);
        g.mipFilter = SamplerStateValue(s, D3DSAMP_MIPFILTER);
        g.border = SamplerStateValue(s, D3DSAMP_BORDERCOLOR);
        const auto* t = static_cast<const GlTexture*>(BoundTexture(s));
        g.content = t && t->name ? t->content : 0;
    }
    return d;
}

bool GlDevice::ApplyDrawState(const DrawState& d, GlTexture* const textures[2], bool texelExact, bool opaqueSource)
{
    const UINT w = m_Applied.width, h = m_Applied.height;
    const bool noAlpha = m_Applied.noAlpha;

    // Source-over of a source with alpha 1 everywhere writes the source: a
    // software rasteriser saves reading and mixing every covered pixel.
    const bool copy = opaqueSource && SourceOverIsCopy(d);
    const int blend = d.blendEnable && !copy ? 1 : 0;
    if (blend != m_Applied.blend) {
        if (blend)
            gl.Enable(GL_BLEND);
        else
            gl.Disable(GL_BLEND);
        m_Applied.blend = blend;
    }
    if (blend) {
        const bool separate = d.separate != 0;
        const GLenum f[4] = {BlendFactor(d.srcBlend), BlendFactor(d.destBlend),
                             BlendFactor(separate ? d.srcBlendAlpha : d.srcBlend),
                             BlendFactor(separate ? d.destBlendAlpha : d.destBlend)};
        if (!std::equal(f, f + 4, m_Applied.blendFactors)) {
            gl.BlendFuncSeparate(f[0], f[1], f[2], f[3]);
            std::copy(f, f + 4, m_Applied.blendFactors);
        }
        const GLenum e[2] = {BlendEquation(d.blendOp), BlendEquation(separate ? d.blendOpAlpha : d.blendOp)};
        if (e[0] != m_Applied.blendEquations[0] || e[1] != m_Applied.blendEquations[1]) {
            gl.BlendEquationSeparate(e[0], e[1]);
            m_Applied.blendEquations[0] = e[0];
            m_Applied.blendEquations[1] = e[1];
        }
    }

    // Our targets keep Direct3D's y-down orientation, so a triangle that is
    // clockwise on screen has a positive area for GL.
    // Drawn into the window's framebuffer with y flipped, the sides swap.
    const DWORD cull = d.cull | (m_Applied.flipped == 1 ? 0x100u : 0u);
    if (cull != m_Applied.cull) {
        const DWORD mode = cull & 0xFF;
        if (mode == D3DCULL_CW || mode == D3DCULL_CCW) {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace((mode == D3DCULL_CW) != (m_Applied.flipped == 1) ? GL_FRONT : GL_BACK);
        } else {
            gl.Disable(GL_CULL_FACE);
        }
        m_Applied.cull = cull;
    }
    ApplyColorMask(d.colorWrite & (noAlpha ? 0x7u : 0xFu));

    ShaderKey key;
    bool cascade = true; // the stages up to the first disabled one take part
    for (int s = 0; s < 2; ++s) {
        const GlTexture* t = textures[s];
        const DrawState::Stage& g = d.stage[s];
        const GLuint name = t ? t->name : 0;
        const GLint colorOp = static_cast<GLint>(g.colorOp);
        cascade = cascade && colorOp != D3DTOP_DISABLE;
        GLint* k = key.v + s * ShaderKey::kStageFields;
        if (cascade) {
            const GLint v[ShaderKey::kStageFields] = {colorOp,
                                                      static_cast<GLint>(g.colorArg1),
                                                      static_cast<GLint>(g.colorArg2),
                                                      static_cast<GLint>(g.texCoord & 0xFFFF) == 1 ? 1 : 0,
                                                      static_cast<GLint>(g.alphaOp),
                                                      static_cast<GLint>(g.alphaArg1),
                                                      static_cast<GLint>(g.alphaArg2),
                                                      name != 0 ? 1 : 0};
            std::copy(v, v + ShaderKey::kStageFields, k);
        } else {
            k[0] = D3DTOP_DISABLE;
        }
        if (name != m_Applied.texture[s]) {
            gl.ActiveTexture(GL_TEXTURE0 + s);
            gl.BindTexture(GL_TEXTURE_2D, name);
            m_Applied.texture[s] = name;
        }
        const bool mips = t && t->LevelCount() > 1;
        const DWORD mip = mips ? g.mipFilter : D3DTEXF_NONE;
        // Texel centres on pixel centres: nearest gives the same pixels as linear.
        const bool exact = s == 0 && texelExact && !mips;
        const bool minLinear = !exact && g.minFilter >= D3DTEXF_LINEAR;
        const bool magLinear = !exact && g.magFilter >= D3DTEXF_LINEAR;
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= D3DTEXF_LINEAR)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        const GLint p[5] = {AddressMode(g.addressU), AddressMode(g.addressV), minFilter,
                            magLinear ? GL_LINEAR : GL_NEAREST, static_cast<GLint>(g.border)};
        if (!std::equal(p, p + 5, m_Applied.sampler[s])) {
            gl.SamplerParameteri(m_Samplers[s], GL_TEXTURE_WRAP_S, p[0]);
            gl.SamplerParameteri(m_Samplers[s], GL_TEXTURE_WRAP_T, p[1]);
            gl.SamplerParameteri(m_Samplers[s], GL_TEXTURE_MIN_FILTER, p[2]);
            gl.SamplerParameteri(m_Samplers[s], GL_TEXTURE_MAG_FILTER, p[3]);
            const DWORD b = static_cast<DWORD>(p[4]);
            const GLfloat border[4] = {
                static_cast<float>((b >> 16) & 0xFF) / 255.0f, static_cast<float>((b >> 8) & 0xFF) / 255.0f,
                static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>((b >> 24) & 0xFF) / 255.0f};
            gl.SamplerParameterfv(m_Samplers[s], GL_TEXTURE_BORDER_COLOR, border);
            std::copy(p, p + 5, m_Applied.sampler[s]);
        }
    }

    const GLint func = static_cast<GLint>(d.alphaFunc);
    key.v[2 * ShaderKey::kStageFields] =
        d.alphaTest && func >= GLint(D3DCMP_NEVER) && func < GLint(D3DCMP_ALWAYS) ? func : 0;
    Program* program = ProgramFor(key);
    if (!program) return false;
    UseProgram(program, w, h, d);
    return true;
}

bool GlDevice::SetVertexLayout(DWORD fvf, UINT stride)
{
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return false; // only pre-transformed vertices
    UINT offset = 16;
    if (fvf & D3DFVF_PSIZE) offset += 4;
    const UINT diffuse = offset;
    if (fvf & D3DFVF_DIFFUSE) offset += 4;
    const UINT specular = offset;
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    const UINT uv = offset;
    offset += 8 * sets;
    if (stride < offset) return false;
    if (fvf == m_Applied.fvf && stride == m_Applied.stride) return true;
    auto at = [](UINT o) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(o)); };
    const GLsizei s = static_cast<GLsizei>(stride);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, s, at(0));
    if (fvf & D3DFVF_DIFFUSE) {
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(diffuse));
    } else {
        gl.DisableVertexAttribArray(1);
        gl.VertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (fvf & D3DFVF_SPECULAR) {
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(specular));
    } else {
        gl.DisableVertexAttribArray(2);
        gl.VertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (GLuint i = 0; i < 2; ++i) {
        if (i < sets) {
            gl.EnableVertexAttribArray(3 + i);
            gl.VertexAttribPointer(3 + i, 2, GL_FLOAT, GL_FALSE, s, at(uv + 8 * i));
        } else {
            gl.DisableVertexAttribArray(3 + i);
            gl.VertexAttrib4f(3 + i, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    m_Applied.fvf = fvf;
    m_Applied.stride = stride;
    return true;
}

HRESULT GlDevice::BackendDraw(D3DPRIMITIVETYPE type, UINT, UINT vertexCount, const void* vertices, UINT stride)
{
    if (!EnsureCurrent()) return D3D_OK;
    const DWORD fvf = CurrentFVF();
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const BYTE*>(vertices);
    auto* t0 = static_cast<GlTexture*>(BoundTexture(0));
    const bool exact = t0 && TexelExact(type, vertexCount, bytes, stride, fvf, static_cast<float>(t0->Width()),
                                        static_cast<float>(t0->Height()));
    const bool opaque = t0 && t0->opaque && VerticesOpaque(vertexCount, bytes, stride, fvf);
    GlTexture* textures[2] = {t0, static_cast<GlTexture*>(BoundTexture(1))};
    for (GlTexture*& t : textures)
        if (t && !t->name) t = nullptr;
    if (Recording()) {
        FrameCommand c;
        c.type = type;
        c.stride = stride;
        c.count = vertexCount;
        c.bounds = DrawBounds(bytes, vertexCount, stride, m_BackWidth, m_BackHeight);
        c.state = CurrentDrawState();
        c.exact = exact;
        c.opaque = opaque;
        c.textureOpaque = t0 && t0->opaque;
        c.textures[0] = textures[0];
        c.textures[1] = textures[1];
        Record(c, bytes, static_cast<std::size_t>(vertexCount) * stride);
        return D3D_OK;
    }
    if (CurrentRenderTarget() == CurrentBackBuffer()) m_Frames.ForgetShown();
    return DrawNow(CurrentRenderTarget(), CurrentDrawState(), textures, type, vertexCount, bytes, stride, exact,
                   opaque);
}

HRESULT GlDevice::DrawNow(SurfaceBase* target, const DrawState& state, GlTexture* const textures[2],
                          D3DPRIMITIVETYPE type, UINT vertexCount, const BYTE* vertices, UINT stride, bool exact,
                          bool opaque)
{
    UINT w = 0, h = 0;
    bool noAlpha = false;
    if (!BindForWriting(target, &w, &h, &noAlpha)) return D3D_OK;
    if (!ApplyDrawState(state, textures, exact, opaque)) return D3DERR_INVALIDCALL;
    gl.BindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, vertices, GL_STREAM_DRAW);
    if (!SetVertexLayout(state.fvf, stride)) return D3DERR_INVALIDCALL;
    gl.DrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertexCount));
    return D3D_OK;
}

// ---- the frame kept for the present ----

int SDLCALL GlDevice::WatchWindow(void* device, SDL_Event* event)
{
    auto* d = static_cast<GlDevice*>(device);
    if (event->type != SDL_WINDOWEVENT || !d->m_Window || event->window.windowID != SDL_GetWindowID(d->m_Window))
        return 0;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED: d->m_ForceFull = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Reconfigured, the window may be swapped another way (a compositor
        // that stops redirecting a full-screen window flips its buffers).
        d->m_ForceFull = true;
        d->m_FullAfterReset = 2;
        d->ForgetProbe();
        break;
    default: break;
    }
    return 0;
}

void GlDevice::Record(const FrameCommand& command, const BYTE* vertices, std::size_t bytes)
{
    for (void* t : m_Frames.Record(command, vertices, bytes).textures)
        if (t) ++static_cast<GlTexture*>(t)->pending;
}

void GlDevice::DropRecorded(std::vector<FrameCommand>& commands)
{
    for (FrameCommand& c : commands)
        for (void*& t : c.textures) {
            if (t) --static_cast<GlTexture*>(t)->pending;
            t = nullptr;
        }
}

void GlDevice::FlushRecorded()
{
    if (m_Immediate) return;
    m_Immediate = true;
    RecordedFrame& recorded = m_Frames.Recorded();
    if (recorded.commands.empty() && !m_Resolved) return;
    if (!m_Resolved) {
        for (const FrameCommand& c : recorded.commands) RunCommand(c, recorded.At(c), nullptr);
        m_Drawn = true;
    }
    DropRecorded(recorded.commands);
    m_Frames.ClearRecorded();
    m_Frames.ForgetShown();
}

void GlDevice::RunCommand(const FrameCommand& c, const BYTE* vertices, const RECT* scissor)
{
    SurfaceBase* back = CurrentBackBuffer();
    if (c.clear) {
        RECT r = c.bounds;
        if (scissor) {
            r.left = std::max(r.left, scissor->left);
            r.top = std::max(r.top, scissor->top);
            r.right = std::min(r.right, scissor->right);
            r.bottom = std::min(r.bottom, scissor->bottom);
            if (r.right <= r.left || r.bottom <= r.top) return;
        }
        const bool whole = !scissor && r.left == 0 && r.top == 0 && static_cast<UINT>(r.right) == m_BackWidth &&
                           static_cast<UINT>(r.bottom) == m_BackHeight;
        const D3DRECT d{r.left, r.top, r.right, r.bottom};
        ClearNow(back, whole ? 0 : 1, &d, c.color);
        if (scissor) {
            // The clear leaves the scissor test off.
            gl.Enable(GL_SCISSOR_TEST);
            const LONG h = static_cast<LONG>(m_BackHeight);
            gl.Scissor(scissor->left, m_Applied.flipped == 1 ? h - scissor->bottom : scissor->top,
                       scissor->right - scissor->left, scissor->bottom - scissor->top);
        }
        return;
    }
    GlTexture* textures[2] = {static_cast<GlTexture*>(c.textures[0]), static_cast<GlTexture*>(c.textures[1])};
    const std::size_t skip = static_cast<std::size_t>(c.first) * c.stride;
    DrawNow(back, c.state, textures, c.type, c.count - c.first, vertices + skip, c.stride, c.exact, c.opaque);
}

bool GlDevice::ResolveRecorded(bool needPixels)
{
    if (m_Resolved || m_Immediate) return false;
    m_Resolved = true;
    KeptFrames::Decision d = m_Frames.Resolve(m_BackWidth, m_BackHeight, !m_ForceFull, needPixels, !m_Direct,
                                              [this] { return WindowBufferAge(); });
    DropRecorded(d.cut);
    RecordedFrame& now = m_Frames.Recorded();
    if (d.redraw != KeptFrames::Redraw::Nothing) RunRecorded(now, d.boxes, d.redraw == KeptFrames::Redraw::Everything);
    if (d.changes) m_Drawn = true;
    DropRecorded(now.commands);
    m_Frames.Keep();
    return d.redraw != KeptFrames::Redraw::Nothing;
}

void GlDevice::RunRecorded(const RecordedFrame& frame, const std::vector<RECT>& boxes, bool whole)
{
    if (whole) {
        for (const FrameCommand& c : frame.commands) RunCommand(c, frame.At(c), nullptr);
        return;
    }
    UINT w = 0, h = 0;
    bool noAlpha = false;
    for (const RECT& box : boxes) {
        if (!BindTarget(CurrentBackBuffer(), &w, &h, &noAlpha)) return;
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(box.left, m_Applied.flipped == 1 ? static_cast<LONG>(h) - box.bottom : box.top, box.right - box.left,
                   box.bottom - box.top);
        for (const FrameCommand& c : frame.commands)
            if (Meets(c.bounds, box)) RunCommand(c, frame.At(c), &box);
        gl.Disable(GL_SCISSOR_TEST);
    }
}

int GlDevice::WindowBufferAge()
{
    const int age = m_Swap.BackBufferAge();
    if (age >= 0) return age;
    return m_Probe == SwapProbe::Kept ? 1 : 0;
}

void GlDevice::ReadWindow(std::vector<BYTE>& pixels)
{
    const std::size_t row = static_cast<std::size_t>(m_BackWidth) * 4;
    const UINT step = ProbeRowStep();
    pixels.resize(row * ((m_BackHeight + step - 1) / step));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (step == 1)
        gl.ReadPixels(0, 0, static_cast<GLsizei>(m_BackWidth), static_cast<GLsizei>(m_BackHeight), GL_RGBA,
                      GL_UNSIGNED_BYTE, pixels.data());
    else
        for (UINT y = 0; y < m_BackHeight; y += step)
            gl.ReadPixels(0, static_cast<GLint>(y), static_cast<GLsizei>(m_BackWidth), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data() + row * (y / step));
    m_Applied.framebuffer = kNone;
}

// Until the probe can tell, the pixels read before this swap are kept for the next.
void GlDevice::JudgeProbe()
{
    std::vector<BYTE> after;
    ReadWindow(after);
    m_Probe = JudgeSwap(m_ProbeBefore, after, m_ProbeLast);
    if (m_Probe == SwapProbe::Unknown) {
        m_ProbeLast.swap(m_ProbeBefore);
        return;
    }
    m_ProbeLast = std::vector<BYTE>();
    m_ProbeBefore = std::vector<BYTE>();
}

void GlDevice::ForgetProbe()
{
    m_Probe = SwapProbe::Unknown;
    m_ProbeLast = std::vector<BYTE>();
    m_ProbeBefore = std::vector<BYTE>();
}

// The back buffer is the window's framebuffer while the two have one size.
void GlDevice::UpdateDirect()
{
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
    const bool direct =
        m_BackWidth > 0 && static_cast<UINT>(dw) == m_BackWidth && static_cast<UINT>(dh) == m_BackHeight;
    if (direct != m_Direct) {
        // Another buffer holds the picture now: the next frame draws it all.
        m_Frames.BufferChanged();
        m_ForceFull = true;
        ForgetProbe();
    }
    m_Direct = direct;
    if (!direct && m_BackWidth > 0 && FAILED(EnsureBackTexture()))
        SetLastDeviceError("no off-screen back buffer of the window's size");
}

HRESULT GlDevice::BackendPresent()
{
    if (!EnsureCurrent()) return D3DERR_DEVICELOST;
    ResolveRecorded(false);
    std::vector<RECT> boxes = m_Frames.Present(m_Drawn);
    if (m_ForceFull || !m_Reuse) boxes.clear();
    const bool drawn = m_Drawn || m_ForceFull || !m_Reuse;
    m_Immediate = m_Resolved = m_Drawn = false;
    if (!drawn) {
        // Nothing changed: the window keeps showing the last picture.
        UpdateDirect();
        return D3D_OK;
    }
    // The first swap after a reset or a reconfiguration may land at the
    // window's old size (see BackendReset) and the driver may give the next
    // frame a new buffer: the frame after it is drawn and swapped in full too,
    // and neither tells whether swaps keep the buffer.
    const bool settling = m_FullAfterReset > 0;
    m_ForceFull = m_FullAfterReset > 0 && --m_FullAfterReset > 0;
    ApplyColorMask(0xF);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
    if (m_Direct) {
        if (!boxes.empty() && m_Swap.ShowsParts()) {
            m_Swap.Present(m_Window, boxes, dh);
            if (!m_Swap.PartsAreCopied()) m_Frames.Swapped();
        } else {
            const bool probe = m_Reuse && !settling && !m_Swap.TellsAge() && m_Probe == SwapProbe::Unknown;
            if (probe) ReadWindow(m_ProbeBefore);
            m_Swap.Present(m_Window, {}, dh);
            m_Frames.Swapped();
            if (probe) JudgeProbe();
        }
    } else {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The back buffer's row 0 is the top row; the window's is the bottom one.
        const GLenum filter =
            (static_cast<UINT>(dw) == m_BackWidth && static_cast<UINT>(dh) == m_BackHeight) ? GL_NEAREST : GL_LINEAR;
        gl.BlitFramebuffer(0, 0, static_cast<GLint>(m_BackWidth), static_cast<GLint>(m_BackHeight), 0, dh, dw, 0,
                           GL_COLOR_BUFFER_BIT, filter);
        m_Swap.Present(m_Window, {}, dh);
        m_Frames.Swapped();
    }
    UpdateDirect();
    m_Applied.framebuffer = kNone;
    m_Applied.colorMask = kNone;
    return D3D_OK;
}

HRESULT GlDevice::BackendCreateQuery(D3DQUERYTYPE, IDirect3DQuery9** query)
{
    if (query) *query = new GlQuery(this);
    return D3D_OK;
}

HRESULT GlDevice::BackendCreatePixelShader(const DWORD*, IDirect3DPixelShader9**)
{
    // Direct3D shader byte code cannot run here.
    return D3DERR_NOTAVAILABLE;
}

IDirect3D9* CreateGlDirect3D()
{
    auto* d = new GlDirect3D();
    if (!d->VideoReady()) {
        d->Release();
        return nullptr;
    }
    return d;
}

} // namespace vx::platform::d3d::detail
