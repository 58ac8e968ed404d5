// The fair floor of the frame benchmark (scripts/bench-frame.sh): a plain
// SDL2 program that draws the recorded draw list of one demo frame
// (vx_frame_record, bench/FrameDrawList.h) at 60 frames per second with the
// fewest OpenGL calls that give the same pixels: textures and vertices go to
// the device once, and each frame is a clear and one draw per run of batches
// sharing texture, blend and filter. Positions and filtering follow the
// engine's OpenGL device: Direct3D's pixel centres (+0.5) and its nudge of
// the window's rows, nearest sampling where texels map 1:1 onto pixels,
// blending off for the "none" mode and for source-over of an opaque texture
// with opaque vertices, and draws without a texture coloured by their
// vertices alone, sampling nothing. It
// prints the lines the engine logs: when the first frame has been presented,
// how many frames were presented and, at the end, the milliseconds between
// presents ("frame times (ms): ..."), as vxgame's "--report-frames" does.
//
// Usage: vx_frame_replay DRAW-LIST [PPM]
//        vx_frame_replay DRAW-LIST --changed NEXT-DRAW-LIST
// With PPM the first frame's pixels are written there as a binary PPM, the
// way vxgame's "--snapshot-frames" writes them, and the program ends. With
// --changed, the floor of a frame that changes in part: after a first frame
// in full, each frame draws the list again only under the scissor of each
// draw that differs in the next frame's list (its own bounds, in both), and
// swaps: what drawing only the changed draws costs.
#include "bench/FrameDrawList.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The OpenGL 3.3 functions the replay calls, from SDL.
struct Gl {
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLGENSAMPLERSPROC GenSamplers;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri;
    PFNGLBINDSAMPLERPROC BindSampler;
    void(APIENTRY* GenTextures)(GLsizei, GLuint*);
    void(APIENTRY* BindTexture)(GLenum, GLuint);
    void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    void(APIENTRY* Enable)(GLenum);
    void(APIENTRY* Disable)(GLenum);
    void(APIENTRY* BlendFunc)(GLenum, GLenum);
    void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
    void(APIENTRY* Clear)(GLbitfield);
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
    void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei);

    bool Load()
    {
        bool ok = true;
        auto get = [&ok](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(SDL_GL_GetProcAddress(name));
            ok = ok && f;
        };
        get(GenBuffers, "glGenBuffers");
        get(BindBuffer, "glBindBuffer");
        get(BufferData, "glBufferData");
        get(GenVertexArrays, "glGenVertexArrays");
        get(BindVertexArray, "glBindVertexArray");
        get(EnableVertexAttribArray, "glEnableVertexAttribArray");
        get(VertexAttribPointer, "glVertexAttribPointer");
        get(CreateShader, "glCreateShader");
        get(ShaderSource, "glShaderSource");
        get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv");
        get(CreateProgram, "glCreateProgram");
        get(AttachShader, "glAttachShader");
        get(BindAttribLocation, "glBindAttribLocation");
        get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv");
        get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation");
        get(Uniform2f, "glUniform2f");
        get(Uniform1i, "glUniform1i");
        get(GenSamplers, "glGenSamplers");
        get(SamplerParameteri, "glSamplerParameteri");
        get(BindSampler, "glBindSampler");
        get(GenTextures, "glGenTextures");
        get(BindTexture, "glBindTexture");
        get(TexImage2D, "glTexImage2D");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(BlendFunc, "glBlendFunc");
        get(ClearColor, "glClearColor");
        get(Clear, "glClear");
        get(Viewport, "glViewport");
        get(DrawArrays, "glDrawArrays");
        get(ReadPixels, "glReadPixels");
        get(Scissor, "glScissor");
        return ok;
    }
};

// Pre-transformed positions to clip space: Direct3D's pixel centres lie on
// integers, OpenGL's on halves; the window's rows run bottom first, moved up
// by 1/128 of a pixel as the device moves them, so that edges on pixel
// centres keep Direct3D's top-left rule.
const char* const kVertexShader = R"(#version 330 core
uniform vec2 size;
in vec2 position;
in vec4 color;
in vec2 uv;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec2 p = (position + 0.5) / size * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y + 2.0 / 128.0 / size.y, 0.0, 1.0);
    vColor = color;
    vUv = uv;
})";

// The engine's one texture stage: texture times diffuse, colour and alpha.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D picture;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(picture, vUv) * vColor; })";

// Without a texture the stage reads white: the vertex colour alone.
const char* const kPlainFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

GLuint Compile(const Gl& gl, GLenum type, const char* source)
{
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// The engine's OpenGL device samples with nearest filtering where every
// triangle maps pixels to texels 1:1 with texel centres on pixel centres.
bool TexelExact(const vx::bench::DrawList& list, const vx::bench::DrawListDraw& d)
{
    if (d.primitive != 4 || d.texture < 0) return false;
    const auto& t = list.textures[static_cast<std::size_t>(d.texture)];
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    constexpr float kTolerance = 1.0f / 1024.0f;
    auto half = [](float k) { return std::fabs(k - 0.5f - std::round(k - 0.5f)) < kTolerance; };
    for (std::uint32_t first = d.first; first + 3 <= d.first + d.count; first += 3) {
        const auto& a = list.vertices[first];
        const float kx0 = a.u * w - a.x, ky0 = a.v * h - a.y;
        if (a.rhw != 1.0f || !half(kx0) || !half(ky0)) return false;
        for (std::uint32_t i = first + 1; i < first + 3; ++i) {
            const auto& v = list.vertices[i];
            if (v.rhw != 1.0f || std::fabs(v.u * w - v.x - kx0) >= kTolerance ||
                std::fabs(v.v * h - v.y - ky0) >= kTolerance)
                return false;
        }
    }
    return true;
}

// The pixels a draw can reach, as the engine's device bounds them.
struct Box {
    int x0, y0, x1, y1;
};

Box Bounds(const vx::bench::DrawList& list, const vx::bench::DrawListDraw& d)
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::uint32_t i = d.first; i < d.first + d.count; ++i) {
        x0 = std::min(x0, list.vertices[i].x), x1 = std::max(x1, list.vertices[i].x);
        y0 = std::min(y0, list.vertices[i].y), y1 = std::max(y1, list.vertices[i].y);
    }
    auto clampTo = [](float v, std::uint32_t limit) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    return {clampTo(std::floor(x0) - 1.0f, list.width), clampTo(std::floor(y0) - 1.0f, list.height),
            clampTo(std::ceil(x1) + 2.0f, list.width), clampTo(std::ceil(y1) + 2.0f, list.height)};
}

bool SameDraw(const vx::bench::DrawList& a, const vx::bench::DrawListDraw& da, const vx::bench::DrawList& b,
              const vx::bench::DrawListDraw& db)
{
    if (da.blend != db.blend || da.primitive != db.primitive || da.count != db.count ||
        (da.texture < 0) != (db.texture < 0))
        return false;
    if (da.texture >= 0) {
        const auto& ta = a.textures[static_cast<std::size_t>(da.texture)];
        const auto& tb = b.textures[static_cast<std::size_t>(db.texture)];
        if (ta.width != tb.width || ta.height != tb.height || ta.pixels != tb.pixels) return false;
    }
    return std::memcmp(&a.vertices[da.first], &b.vertices[db.first], da.count * sizeof(vx::bench::DrawListVertex)) == 0;
}

// The bounds of the draws that differ between the two lists: paired one by
// one when both have as many, else all between the equal ends.
std::vector<Box> ChangedBoxes(const vx::bench::DrawList& a, const vx::bench::DrawList& b)
{
    const std::size_t n = a.draws.size(), m = b.draws.size();
    std::size_t head = 0, tail = 0;
    while (head < n && head < m && SameDraw(a, a.draws[head], b, b.draws[head])) ++head;
    while (tail < n - head && tail < m - head && SameDraw(a, a.draws[n - 1 - tail], b, b.draws[m - 1 - tail])) ++tail;
    std::vector<Box> boxes;
    for (std::size_t i = head; i < n - tail; ++i)
        if (n != m || !SameDraw(a, a.draws[i], b, b.draws[i])) {
            boxes.push_back(Bounds(a, a.draws[i]));
            if (n == m) boxes.push_back(Bounds(b, b.draws[i]));
        }
    if (n != m)
        for (std::size_t i = head; i < m - tail; ++i) boxes.push_back(Bounds(b, b.draws[i]));
    return boxes;
}

// One glDrawArrays: consecutive batches of one texture, blend, filter and
// primitive type.
struct Run {
    GLuint texture;
    std::uint32_t blend;
    bool nearest;
    GLenum mode;
    GLint first;
    GLsizei count;
};

} // namespace

int main(int argc, char** argv)
{
    const bool changed = argc == 4 && std::string(argv[2]) == "--changed";
    if (argc != 2 && argc != 3 && !changed) {
        std::fprintf(stderr, "usage: vx_frame_replay DRAW-LIST [PPM | --changed NEXT-DRAW-LIST]\n");
        return 2;
    }
    vx::bench::DrawList list, nextList;
    if (!vx::bench::ReadDrawList(argv[1], list) || (changed && !vx::bench::ReadDrawList(argv[3], nextList))) {
        std::fprintf(stderr, "vx_frame_replay: %s is not a draw list\n", argv[changed ? 3 : 1]);
        return 2;
    }
    const std::vector<Box> boxes = changed ? ChangedBoxes(list, nextList) : std::vector<Box>{};
    if (changed) {
        long long area = 0;
        for (const Box& b : boxes) area += static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
        std::printf("%zu changed draws' boxes, %lld pixels\n", boxes.size(), area);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vx_frame_replay: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int width = static_cast<int>(list.width), height = static_cast<int>(list.height);
    SDL_Window* window = SDL_CreateWindow("frame replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    Gl gl{};
    if (!context || !gl.Load()) {
        std::fprintf(stderr, "vx_frame_replay: no OpenGL 3.3: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    // Two programs: texture times vertex colour, and the vertex colour alone.
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, kVertexShader);
    GLuint programs[2] = {};
    for (int i = 0; i < 2; ++i) {
        const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, i ? kPlainFragmentShader : kFragmentShader);
        const GLuint program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, fs);
        gl.BindAttribLocation(program, 0, "position");
        gl.BindAttribLocation(program, 1, "color");
        gl.BindAttribLocation(program, 2, "uv");
        gl.LinkProgram(program);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!vs || !fs || !linked) {
            std::fprintf(stderr, "vx_frame_replay: the shaders did not build\n");
            SDL_Quit();
            return 1;
        }
        gl.UseProgram(program);
        gl.Uniform2f(gl.GetUniformLocation(program, "size"), static_cast<float>(width), static_cast<float>(height));
        if (!i) gl.Uniform1i(gl.GetUniformLocation(program, "picture"), 0);
        programs[i] = program;
    }

    // Every picture once; name 0 stands for no texture.
    std::vector<GLuint> names(list.textures.size());
    if (!names.empty()) gl.GenTextures(static_cast<GLsizei>(names.size()), names.data());
    for (std::size_t i = 0; i < names.size(); ++i) {
        gl.BindTexture(GL_TEXTURE_2D, names[i]);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(list.textures[i].width),
                      static_cast<GLsizei>(list.textures[i].height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      list.textures[i].pixels.data());
    }
    GLuint samplers[2];
    gl.GenSamplers(2, samplers);
    for (int i = 0; i < 2; ++i) {
        const GLint filter = i ? GL_NEAREST : GL_LINEAR;
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, filter);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, filter);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.SamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Every vertex once, in one buffer.
    GLuint vao = 0, vbo = 0;
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(vx::bench::DrawListVertex)),
                  list.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(vx::bench::DrawListVertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));

    // Source-over of an opaque texture with opaque vertices is a plain copy.
    std::vector<bool> opaque;
    for (const auto& t : list.textures) {
        bool all = true;
        for (std::uint32_t p : t.pixels) all = all && (p >> 24) == 0xFF;
        opaque.push_back(all);
    }
    auto copies = [&](const vx::bench::DrawListDraw& d) {
        if (d.blend != 2 || d.texture < 0 || !opaque[static_cast<std::size_t>(d.texture)]) return false;
        for (std::uint32_t i = d.first; i < d.first + d.count; ++i)
            if ((list.vertices[i].diffuse >> 24) != 0xFF) return false;
        return true;
    };
    std::vector<Run> runs;
    for (const auto& d : list.draws) {
        const Run r{d.texture < 0 ? 0u : names[static_cast<std::size_t>(d.texture)],
                    copies(d) ? 1u : d.blend,
                    TexelExact(list, d),
                    d.primitive == 2 ? GLenum(GL_LINES) : GLenum(GL_TRIANGLES),
                    static_cast<GLint>(d.first),
                    static_cast<GLsizei>(d.count)};
        Run* last = runs.empty() ? nullptr : &runs.back();
        if (last && last->texture == r.texture && last->blend == r.blend && last->nearest == r.nearest &&
            last->mode == r.mode && last->first + last->count == r.first)
            last->count += r.count;
        else
            runs.push_back(r);
    }
    std::printf("%zu draws in %zu runs, %zu textures\n", list.draws.size(), runs.size(), list.textures.size());

    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0, 0, 0, 1);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    long long frames = 0;
    Uint64 presented = 0;
    std::string times;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        // The whole frame first; with --changed, then the changed boxes alone.
        const std::size_t passes = changed && frames > 0 ? boxes.size() : 1;
        for (std::size_t pass = 0; pass < passes; ++pass) {
            if (changed && frames > 0) {
                const Box& b = boxes[pass];
                gl.Enable(GL_SCISSOR_TEST);
                gl.Scissor(b.x0, height - b.y1, b.x1 - b.x0, b.y1 - b.y0);
            }
            gl.Clear(GL_COLOR_BUFFER_BIT);
            GLuint texture = 0xFFFFFFFFu;
            std::uint32_t blend = 0;
            int sampler = -1;
            for (const Run& r : runs) {
                if (r.texture != texture) {
                    if ((r.texture == 0) != (texture == 0) || texture == 0xFFFFFFFFu)
                        gl.UseProgram(programs[r.texture == 0 ? 1 : 0]);
                    if (r.texture) gl.BindTexture(GL_TEXTURE_2D, r.texture);
                    texture = r.texture;
                }
                if (static_cast<int>(r.nearest) != sampler) gl.BindSampler(0, samplers[sampler = r.nearest]);
                if (r.blend != blend) {
                    if (r.blend == 1) {
                        gl.Disable(GL_BLEND);
                    } else {
                        if (blend <= 1) gl.Enable(GL_BLEND);
                        gl.BlendFunc(GL_SRC_ALPHA, r.blend == 3 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                    }
                    blend = r.blend;
                }
                gl.DrawArrays(r.mode, r.first, r.count);
            }
            gl.Disable(GL_SCISSOR_TEST);
        }
        if (argc == 3 && !changed) {
            // The window's rows come bottom first, each padded to 4 bytes.
            const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
            std::vector<unsigned char> rgb(row * static_cast<std::size_t>(height));
            gl.ReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            std::FILE* out = std::fopen(argv[2], "wb");
            bool written = out && std::fprintf(out, "P6\n%d %d\n255\n", width, height) > 0;
            for (int y = height - 1; written && y >= 0; --y)
                written = std::fwrite(&rgb[static_cast<std::size_t>(y) * row], 3, static_cast<std::size_t>(width),
                                      out) == static_cast<std::size_t>(width);
            if (out) written = std::fclose(out) == 0 && written;
            if (!written) std::fprintf(stderr, "vx_frame_replay: cannot write %s\n", argv[2]);
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return written ? 0 : 1;
        }
        SDL_GL_SwapWindow(window);
        const Uint64 swapped = SDL_GetPerformanceCounter();
        if (++frames == 1) {
            std::printf("first frame presented\n");
            std::fflush(stdout);
        } else {
            char ms[16];
            std::snprintf(ms, sizeof ms, " %.1f", static_cast<double>(swapped - presented) * 1000.0 / frequency);
            times += ms;
        }
        presented = swapped;
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
        else
            next = now;
    }
    std::printf("%lld frames presented\n", frames);
    if (!times.empty()) std::printf("frame times (ms):%s\n", times.c_str());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
