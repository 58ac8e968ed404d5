/*
 * Puts finished frames on the window and tells how old the back buffer's content is, so that a
 * caller can judge how much to redraw. Attach looks at the current GLX or EGL context and records
 * which extensions it can use; BackBufferAge and Present then work from those records. Present
 * copies parts, swaps with damage rectangles or swaps the whole window, in that order of
 * preference. An environment variable can replace the extensions with an emulated swap chain,
 * driven by the swap counter and two saved pictures. Detach frees those pictures and needs their
 * GL context still current.
 */
#include "platform/d3d/GlSwap.h"
#include "platform/d3d/D3D9.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vx::platform::d3d {

namespace {
// Shared by all GlSwap objects and never reset, so a test has to compare two readings.
std::atomic<std::uint64_t> g_Presents{0};
} // namespace

std::uint64_t GlPresentsForTest() { return g_Presents.load(); }

} // namespace vx::platform::d3d

namespace vx::platform::d3d::detail {

namespace {

constexpr int kGlxBackBufferAge = 0x20F4; // GLX_BACK_BUFFER_AGE_EXT
constexpr EGLint kEglBufferAge = 0x313D;  // EGL_BUFFER_AGE_EXT

using GlxQueryDrawable = void (*)(Display*, GLXDrawable, int, unsigned int*);
using GlxCopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
using EglQuerySurface = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint*);
using EglSwapWithDamage = EGLBoolean (*)(EGLDisplay, EGLSurface, const EGLint*, EGLint);

// A whole name in a space-separated extension list.
bool Lists(const char* extensions, const char* name)
{
    // A failed extension query gives null, which counts as nothing supported; strstr must not
    // receive it.
    if (!extensions) return false;
    const std::size_t n = std::strlen(name);
    // A bare substring hit is not enough: "GLX_EXT_buffer_age" inside a longer name must not
    // count. Each miss moves on by the length of the name, so the name must not be empty.
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += n)
        if ((at == extensions || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) return true;
    return false;
}

} // namespace

// Frees no GL objects; Detach has to run before this, while the context is current.
GlSwap::~GlSwap() = default;

// Reads the context current on the calling thread, not the window, so that context must be made
// current first. The table is kept by pointer until Detach. With neither GLX nor EGL current, the
// age is unknown and Present makes plain swaps.
void GlSwap::Attach(SDL_Window*, const GlFunctions* gl)
{
    m_Gl = gl;
    m_Display = nullptr;
    m_Drawable = 0;
    m_Surface = nullptr;
    m_AgeQuery = m_CopyParts = m_SwapParts = nullptr;
    m_Egl = false;
    m_Swaps = 0;
    if (GLXContext context = glXGetCurrentContext()) {
        Display* display = glXGetCurrentDisplay();
        int screen = 0;
        // GLX lists its extensions per screen, so the context's own screen is needed.
        glXQueryContext(display, context, GLX_SCREEN, &screen);
        const char* extensions = glXQueryExtensionsString(display, screen);
        m_Display = display;
        m_Drawable = glXGetCurrentDrawable();
        if (Lists(extensions, "GLX_EXT_buffer_age")) m_AgeQuery = reinterpret_cast<void*>(&glXQueryDrawable);
        // The list is checked first because glXGetProcAddress can return an address even for a
        // function the display does not support.
        if (Lists(extensions, "GLX_MESA_copy_sub_buffer"))
            m_CopyParts =
                reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    } else if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        EGLDisplay display = eglGetCurrentDisplay();
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        m_Egl = true;
        m_Display = display;
        m_Surface = eglGetCurrentSurface(EGL_DRAW);
        if (Lists(extensions, "EGL_EXT_buffer_age")) m_AgeQuery = reinterpret_cast<void*>(&eglQuerySurface);
        // The KHR form wins when both are listed, since the first address found is kept. Both take
        // the same arguments, so Present needs no distinction.
        for (const char* name : {"EGL_KHR_swap_buffers_with_damage", "EGL_EXT_swap_buffers_with_damage"})
            if (!m_SwapParts && Lists(extensions, name))
                m_SwapParts = reinterpret_cast<void*>(eglGetProcAddress(
                    std::strcmp(name, "EGL_KHR_swap_buffers_with_damage") == 0 ? "eglSwapBuffersWithDamageKHR"
                                                                               : "eglSwapBuffersWithDamageEXT"));
    }
    const char* emulation = std::getenv("VX_SWAP_EMULATION");
    const std::string e = emulation ? emulation : "";
    m_Emulation = e == "age2" ? Emulation::Age2 : e == "discard3" ? Emulation::Discard3 : Emulation::Off;
    // Without these pointers Present always reaches the full swap, and the age comes from the
    // counter alone.
    if (m_Emulation != Emulation::Off) m_AgeQuery = m_CopyParts = m_SwapParts = nullptr;
}

void GlSwap::Detach()
{
    // A zero name means the pictures were never created; only the Age2 path of Present creates
    // them.
    if (m_Gl && m_Saved[0]) {
        m_Gl->DeleteFramebuffers(2, m_SavedFramebuffers);
        m_Gl->DeleteTextures(2, m_Saved);
    }
    // Zeroed names make a second Detach harmless and let Present create new ones after another
    // Attach.
    m_Saved[0] = m_Saved[1] = m_SavedFramebuffers[0] = m_SavedFramebuffers[1] = 0;
    m_Gl = nullptr;
    m_AgeQuery = m_CopyParts = m_SwapParts = nullptr;
}

// Returns -1 when the age cannot be known, 0 when the content is undefined, and n when the buffer
// holds the picture from n swaps ago.
int GlSwap::BackBufferAge()
{
    switch (m_Emulation) {
    case Emulation::Age2: return m_Swaps >= 2 ? 2 : 0;
    // Swaps 1 and 2 report age 1; from the third on the buffer counts as discarded, matching the
    // clear in AfterEmulatedSwap.
    case Emulation::Discard3: return m_Swaps >= 1 && m_Swaps <= 2 ? 1 : 0;
    case Emulation::Off: break;
    }
    if (!m_AgeQuery) return -1;
    if (m_Egl) {
        EGLint age = 0;
        if (!reinterpret_cast<EglQuerySurface>(m_AgeQuery)(m_Display, m_Surface, kEglBufferAge, &age)) return 0;
        return age;
    }
    unsigned int age = 0;
    // This query returns no status, so the zero set above is what remains if it writes nothing.
    reinterpret_cast<GlxQueryDrawable>(m_AgeQuery)(static_cast<Display*>(m_Display), m_Drawable, kGlxBackBufferAge,
                                                   &age);
    return static_cast<int>(age);
}

// The boxes have their origin at the top left, GL at the bottom left, so height turns them over:
// with height 600, a box from top 100 to bottom 150 starts at y 450 and is 50 high. Empty boxes
// ask for the whole window.
void GlSwap::Present(SDL_Window* window, const std::vector<RECT>& boxes, int height)
{
    ++g_Presents;
    if (!boxes.empty() && m_CopyParts) {
        auto copy = reinterpret_cast<GlxCopySubBuffer>(m_CopyParts);
        for (const RECT& b : boxes)
            copy(static_cast<Display*>(m_Display), m_Drawable, b.left, height - b.bottom, b.right - b.left,
                 b.bottom - b.top);
        // The copy leaves the back buffer in place, so this does not count as a swap.
        return;
    }
    if (!boxes.empty() && m_SwapParts) {
        std::vector<EGLint> rects;
        for (const RECT& b : boxes)
            rects.insert(rects.end(), {b.left, height - b.bottom, b.right - b.left, b.bottom - b.top});
        // Each box takes four integers, but the last argument counts rectangles: two boxes give
        // eight integers and a count of 2.
        reinterpret_cast<EglSwapWithDamage>(m_SwapParts)(m_Display, m_Surface, rects.data(),
                                                         static_cast<EGLint>(boxes.size()));
        ++m_Swaps;
        return;
    }
    if (m_Emulation == Emulation::Age2 && m_Gl) {
        // Keeps the picture this swap shows, for the swap after the next.
        int w = 0, h = 0;
        // The size in pixels, which can differ from the window size on high-density displays.
        SDL_GL_GetDrawableSize(window, &w, &h);
        const GlFunctions& gl = *m_Gl;
        if (!m_Saved[0] || w != m_SavedWidth || h != m_SavedHeight) {
            if (!m_Saved[0]) {
                gl.GenTextures(2, m_Saved);
                gl.GenFramebuffers(2, m_SavedFramebuffers);
            }
            for (int i = 0; i < 2; ++i) {
                // Unit 2 stays active with the second texture bound, so later drawing cannot rely
                // on earlier texture state.
                gl.ActiveTexture(GL_TEXTURE2);
                gl.BindTexture(GL_TEXTURE_2D, m_Saved[i]);
                gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                gl.BindFramebuffer(GL_FRAMEBUFFER, m_SavedFramebuffers[i]);
                gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Saved[i], 0);
            }
            m_SavedWidth = w;
            m_SavedHeight = h;
        }
        // An enabled scissor test would clip the blit and save only part of the picture.
        gl.Disable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The slots alternate: the first Present, with the counter at 0, writes slot 1, and the
        // second writes slot 0. This must precede the swap, after which the back buffer's content
        // is no longer assured.
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_SavedFramebuffers[(m_Swaps + 1) % 2]);
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    SDL_GL_SwapWindow(window);
    // Counted before the call below, which picks its slot from the new value.
    ++m_Swaps;
    if (m_Emulation != Emulation::Off) AfterEmulatedSwap();
}

// Gives the new back buffer the content that BackBufferAge will report for it.
void GlSwap::AfterEmulatedSwap()
{
    if (!m_Gl) return;
    const GlFunctions& gl = *m_Gl;
    // The clear below obeys both the scissor and the colour mask, and the blit obeys the scissor.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // After the second swap the counter is 2, so slot 1 is read, which the first Present wrote: a
    // picture two swaps old when the next frame starts. After the first swap there is no earlier
    // picture, so control goes on to the clear, in line with age 0.
    if (m_Emulation == Emulation::Age2 && m_Swaps >= 2) {
        // The other buffer of the chain: the picture of the swap before.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_SavedFramebuffers[(m_Swaps - 1) % 2]);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, m_SavedWidth, m_SavedHeight, 0, 0, m_SavedWidth, m_SavedHeight, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
        return;
    }
    if (m_Emulation == Emulation::Discard3 && m_Swaps <= 2) return;
    // A buffer whose content is undefined: a colour no frame would leave.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Magenta makes any area that the next frame fails to redraw easy to see. The clear colour
    // stays changed afterwards.
    gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

} // namespace vx::platform::d3d::detail
