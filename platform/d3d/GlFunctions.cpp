/*
 * Fills the function table by expanding the shared list into one SDL lookup per entry, stopping at
 * the first name that has no address.
 */
#include "platform/d3d/GlFunctions.h"

#include <SDL.h>

namespace vx::platform::d3d::detail {

bool GlFunctions::Load(std::string* missing)
{
// The #name operator turns Clear into "Clear", which joins "gl" to make "glClear". The return
// leaves Load itself, so later entries stay unloaded.
#define VX_GL_LOAD(type, name)                                                                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    if (!name) {                                                                                                       \
        if (missing) *missing = "gl" #name;                                                                            \
        return false;                                                                                                  \
    }
    VX_GL_FUNCTIONS(VX_GL_LOAD)
#undef VX_GL_LOAD
    return true;
}

} // namespace vx::platform::d3d::detail
