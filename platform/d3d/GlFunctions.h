/*
 * Keeps one macro list of GL entry points and builds a table of function pointers from it. The
 * struct expands the list into fields, and Load expands the same list into lookups, so a field
 * cannot exist without its lookup. The fields start null, and a Load that returns true has set
 * each of them. Code that draws then calls through the table, as in gl.Clear(mask), so Load has to
 * succeed first, with a GL context current.
 */
#pragma once
// The OpenGL 3.3 core functions the device backend calls, loaded through
// SDL_GL_GetProcAddress once a context is current. Internal to platform/.
#include <GL/glcorearb.h>

#include <string>

namespace vx::platform::d3d::detail {

// Each entry gives a pointer type and the GL name without its "gl" prefix. X(PFNGLCLEARPROC,
// Clear) becomes the field "PFNGLCLEARPROC Clear = nullptr;" in the struct and a lookup of
// "glClear" in Load. The name must therefore match the GL spelling exactly, including suffixes
// such as the 4f in VertexAttrib4f, because a misspelt one still compiles and shows up only at run
// time. The type must belong to the same function too: Load uses reinterpret_cast, so the compiler
// cannot notice a mismatch, and the call would pass its arguments wrongly.
#define VX_GL_FUNCTIONS(X)                                                                                             \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                                   \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                                                           \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                     \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                                   \
    X(PFNGLSCISSORPROC, Scissor)                                                                                       \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                           \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                                                             \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)                                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                                                         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                   \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                                                                                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                   \
    X(PFNGLUNIFORM4IPROC, Uniform4i)                                                                                   \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                                               \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                                         \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                               \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                                   \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                                                                 \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                                                   \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                                                 \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                                         \
    X(PFNGLFLUSHPROC, Flush)                                                                                           \
    X(PFNGLFINISHPROC, Finish)

// A plain table that owns no GL objects and needs no cleanup. Users such as GlSwap hold a pointer
// to it, so it has to outlive them or be detached from them first. After a failed Load it is only
// partly filled: if glGetError were the first one missing, GetString, GetStringi and GetIntegerv
// would be set, GetError would be null, and Viewport and the rest would keep what they held
// before, which is null in a new table. Calling through a null field is undefined behaviour, so a
// table whose Load returned false must not be used.
struct GlFunctions {
// The semicolon belongs to this macro because the list puts nothing between its entries; any other
// macro passed to the list has to end its own statements in the same way. The null initializer
// gives a table that was never loaded a defined state instead of stray addresses.
#define VX_GL_DECLARE(type, name) type name = nullptr;
    // Produces one public field per entry, in list order, from GetString to Finish. Adding a
    // function takes one new line in the list and no edit here or in Load, but the entry then
    // becomes mandatory: Load fails wherever the lookup returns null. A function the program can
    // do without therefore does not fit in this list. The order matters only for the field layout
    // and for which name is reported when several are missing.
    VX_GL_FUNCTIONS(VX_GL_DECLARE)
#undef VX_GL_DECLARE

    // Loads every function of the current context; false names the first one missing.
    bool Load(std::string* missing);
};

} // namespace vx::platform::d3d::detail
