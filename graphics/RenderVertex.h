#pragma once
#include <cstdint>

namespace vx::graphics {

// A pre-transformed vertex of the renderer's format 0x1C4 (position with rhw,
// diffuse colour, a second colour, one texture coordinate pair): 32 bytes.
struct RenderVertex {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float Rhw = 1.0f;
    std::uint32_t Diffuse = 0; // 0xAARRGGBB
    std::uint32_t Specular = 0;
    float U = 0.0f;
    float V = 0.0f;
};
static_assert(sizeof(RenderVertex) == 32, "the device format is 32 bytes per vertex");

constexpr std::uint32_t kRenderVertexFormat = 0x1C4;

} // namespace vx::graphics
