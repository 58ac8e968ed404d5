#pragma once
// How the window's swap treats its back buffer and whether it can show parts
// of it, from the extensions of the window system that holds SDL's context
// (GLX or EGL). Internal to platform/.
//
// VX_SWAP_EMULATION makes the swap behave as other drivers' do, for tests:
// "age2", a chain of two buffers whose swap leaves the picture of the
// present before last in the back buffer; "discard3", a back buffer kept
// through two swaps and cleared after each one from the third on. Both tell
// the buffer's age and present whole frames only.
#include "platform/d3d/D3D9Types.h"
#include "platform/d3d/GlFunctions.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace vx::platform::d3d::detail {

class GlSwap {
public:
    ~GlSwap();
    // With the window's context current; again after the context changes.
    void Attach(SDL_Window* window, const GlFunctions* gl);
    // With the context current, before it goes.
    void Detach();

    // Whether the driver tells the age of the back buffer.
    bool TellsAge() const { return m_AgeQuery != nullptr || m_Emulation != Emulation::Off; }
    // The back buffer's age after the last swap: 1 it holds the picture that
    // swap showed, n the one shown n - 1 swaps before, 0 nothing known; -1
    // when the driver does not tell.
    int BackBufferAge();
    // Whether Present can show parts of the back buffer, and whether doing so
    // copies them out, leaving the back buffer as it was.
    bool ShowsParts() const { return m_CopyParts != nullptr || m_SwapParts != nullptr; }
    bool PartsAreCopied() const { return m_CopyParts != nullptr; }
    // Shows the boxes of the back buffer (rows counted from the top of a
    // drawable `height` rows high) or, with none, all of it.
    void Present(SDL_Window* window, const std::vector<RECT>& boxes, int height);

private:
    enum class Emulation { Off, Age2, Discard3 };
    void AfterEmulatedSwap();

    const GlFunctions* m_Gl = nullptr;
    // GLX or EGL, as void pointers: their headers stay in GlSwap.cpp.
    void* m_Display = nullptr;
    std::uintptr_t m_Drawable = 0;
    void* m_Surface = nullptr;
    void* m_AgeQuery = nullptr;  // glXQueryDrawable or eglQuerySurface
    void* m_CopyParts = nullptr; // glXCopySubBufferMESA
    void* m_SwapParts = nullptr; // eglSwapBuffersWithDamageKHR/EXT
    bool m_Egl = false;

    Emulation m_Emulation = Emulation::Off;
    std::uint64_t m_Swaps = 0;
    // The pictures of the last two swaps, for "age2".
    GLuint m_Saved[2] = {};
    GLuint m_SavedFramebuffers[2] = {};
    int m_SavedWidth = 0, m_SavedHeight = 0;
};

} // namespace vx::platform::d3d::detail
