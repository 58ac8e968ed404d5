#pragma once
// The draw list of one recorded frame, as vx_frame_record writes it and
// vx_frame_replay reads it (little-endian, field by field):
//   "VXDL", version 1, back-buffer width and height (32-bit each);
//   the texture count, then per texture its width, height and width x height
//   pixels 0xAARRGGBB, rows top first;
//   the draw count, then per draw: texture index (-1: none), blend mode
//   (1 none, 2 normal, 3 additive), primitive type (2 line list, 4 triangle
//   list), vertex count, and the vertices as the renderer hands them to the
//   device: x, y, z, rhw, diffuse 0xAARRGGBB, specular, u, v (32 bytes).
// Header-only and free of the engine, so the replay program stays plain.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vx::bench {

struct DrawListVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(DrawListVertex) == 32, "the renderer's vertex layout");

struct DrawListTexture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

struct DrawListDraw {
    std::int32_t texture = -1;
    std::uint32_t blend = 2;
    std::uint32_t primitive = 4;
    std::uint32_t first = 0; // index of the first vertex in DrawList::vertices
    std::uint32_t count = 0;
};

struct DrawList {
    std::uint32_t width = 0, height = 0;
    std::vector<DrawListTexture> textures;
    std::vector<DrawListDraw> draws;
    std::vector<DrawListVertex> vertices;
};

inline constexpr std::uint32_t kDrawListVersion = 1;

inline bool WriteDrawList(const DrawList& list, const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = true;
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        ok = ok && std::fwrite(b, 1, 4, f) == 4;
    };
    auto f32 = [&](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    ok = std::fwrite("VXDL", 1, 4, f) == 4;
    u32(kDrawListVersion);
    u32(list.width);
    u32(list.height);
    u32(static_cast<std::uint32_t>(list.textures.size()));
    for (const DrawListTexture& t : list.textures) {
        u32(t.width);
        u32(t.height);
        for (std::uint32_t p : t.pixels) u32(p);
    }
    u32(static_cast<std::uint32_t>(list.draws.size()));
    for (const DrawListDraw& d : list.draws) {
        u32(static_cast<std::uint32_t>(d.texture));
        u32(d.blend);
        u32(d.primitive);
        u32(d.count);
        for (std::uint32_t i = 0; i < d.count; ++i) {
            const DrawListVertex& v = list.vertices[d.first + i];
            f32(v.x);
            f32(v.y);
            f32(v.z);
            f32(v.rhw);
            u32(v.diffuse);
            u32(v.specular);
            f32(v.u);
            f32(v.v);
        }
    }
    return std::fclose(f) == 0 && ok;
}

// False for a file that is not a whole draw list of this version, or whose
// sizes or indices are out of bounds.
inline bool ReadDrawList(const char* path, DrawList& list)
{
    list = DrawList{};
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = true;
    auto u32 = [&]() -> std::uint32_t {
        unsigned char b[4] = {};
        ok = ok && std::fread(b, 1, 4, f) == 4;
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    };
    auto f32 = [&]() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    };
    char magic[4] = {};
    ok = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "VXDL", 4) == 0 && u32() == kDrawListVersion;
    list.width = u32();
    list.height = u32();
    const std::uint32_t textures = u32();
    ok = ok && list.width > 0 && list.width <= 16384 && list.height > 0 && list.height <= 16384 && textures <= 65536;
    for (std::uint32_t i = 0; ok && i < textures; ++i) {
        DrawListTexture t;
        t.width = u32();
        t.height = u32();
        ok = ok && t.width > 0 && t.width <= 16384 && t.height > 0 && t.height <= 16384;
        if (!ok) break;
        t.pixels.resize(std::size_t(t.width) * t.height);
        for (std::uint32_t& p : t.pixels) p = u32();
        list.textures.push_back(std::move(t));
    }
    const std::uint32_t draws = ok ? u32() : 0;
    ok = ok && draws <= (1u << 20);
    for (std::uint32_t i = 0; ok && i < draws; ++i) {
        DrawListDraw d;
        d.texture = static_cast<std::int32_t>(u32());
        d.blend = u32();
        d.primitive = u32();
        d.count = u32();
        d.first = static_cast<std::uint32_t>(list.vertices.size());
        ok = ok && d.texture >= -1 && d.texture < static_cast<std::int32_t>(list.textures.size()) && d.blend >= 1 &&
             d.blend <= 3 && (d.primitive == 2 || d.primitive == 4) && d.count <= (1u << 20);
        for (std::uint32_t k = 0; ok && k < d.count; ++k) {
            DrawListVertex v;
            v.x = f32();
            v.y = f32();
            v.z = f32();
            v.rhw = f32();
            v.diffuse = u32();
            v.specular = u32();
            v.u = f32();
            v.v = f32();
            list.vertices.push_back(v);
        }
        list.draws.push_back(d);
    }
    std::fclose(f);
    return ok;
}

} // namespace vx::bench
