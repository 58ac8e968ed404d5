#pragma once
// The frame kept for the present, without OpenGL: the GL device records a
// frame's clears and draws of the back buffer as commands (their states, the
// content ids of the textures they sample, their vertices and the rectangles
// they can touch), and this unit compares them with the frame on screen. What
// comes out is a decision, to redraw nothing, some boxes or everything, and
// the damaged area, a few boxes that do not overlap; the device only records
// and replays. Whatever an opaque rectangle over the whole target hides is
// cut before the comparison. Internal to platform/.
#include "platform/d3d/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::platform::d3d::detail {

// Everything besides the vertices that decides the pixels of a draw: the
// blend, cull, colour-write and alpha-test states, both texture stages with
// their samplers and the content of their textures, the shader and format.
struct DrawState {
    struct Stage {
        DWORD colorOp = 0, colorArg1 = 0, colorArg2 = 0, texCoord = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        DWORD addressU = 0, addressV = 0, minFilter = 0, magFilter = 0, mipFilter = 0, border = 0;
        std::uint64_t content = 0; // 0: no texture
        bool operator==(const Stage&) const = default;
    };
    DWORD blendEnable = 0, separate = 0, srcBlend = 0, destBlend = 0, srcBlendAlpha = 0, destBlendAlpha = 0;
    DWORD blendOp = 0, blendOpAlpha = 0, cull = 0, colorWrite = 0, alphaTest = 0, alphaFunc = 0, alphaRef = 0;
    DWORD factor = 0, fvf = 0;
    const void* shader = nullptr;
    Stage stage[2];
    bool operator==(const DrawState&) const = default;
};

// One clear or draw of the back buffer, recorded for the present.
struct FrameCommand {
    bool clear = false;
    D3DCOLOR color = 0;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT stride = 0;
    std::size_t offset = 0; // of the vertices in the frame's bytes
    UINT count = 0;         // vertices
    UINT first = 0;         // the vertices before it lie under an opaque cover
    RECT bounds{};          // the pixels it can touch
    DrawState state;
    bool exact = false;
    bool opaque = false;        // the texture and every vertex have alpha 255
    bool textureOpaque = false; // the texture alone
    void* textures[2] = {};     // the device's own, until the command has run; never compared
};

struct RecordedFrame {
    std::vector<FrameCommand> commands;
    std::vector<BYTE> vertices;
    UINT width = 0, height = 0;
    const BYTE* At(const FrameCommand& c) const { return vertices.data() + c.offset; }
};

bool Meets(const RECT& a, const RECT& b);

// True when every vertex of the draw has diffuse alpha 255 (no diffuse colour
// is opaque white).
bool VerticesOpaque(UINT count, const BYTE* vertices, UINT stride, DWORD fvf);

// The pixels a draw's vertices can reach (pixel centres on integers, one
// pixel of margin for lines, points and rounding), inside the target.
RECT DrawBounds(const BYTE* vertices, UINT count, UINT stride, UINT width, UINT height);

// The first vertex of the last pair of triangles in the list that fill the
// whole target as one rectangle; -1 when there is none.
long LastCover(const BYTE* vertices, UINT count, UINT stride, UINT width, UINT height);

// The blend state and stage 0 make source-over a plain copy for a source of
// alpha 255 everywhere.
bool SourceOverIsCopy(const DrawState& d);

// Whatever lies below, a draw of this state writes its own colour into every
// pixel it covers: its source replaces the target in full.
bool Replaces(const DrawState& d, bool opaqueSource);

// Cuts what the last opaque clear or cover of the whole target (width by
// height) hides: the commands before it go, and a cover drawn in a batch keeps
// only its own vertices and those after. The commands cut are handed back, so
// that the caller can let go of what they hold.
std::vector<FrameCommand> CutCovered(RecordedFrame& frame, UINT width, UINT height);

// Unites the boxes that meet or come within 16 pixels of each other, then the
// pairs whose union adds the least, until at most 8 remain; none of them
// overlap.
void MergeBoxes(std::vector<RECT>& boxes);

// Over most of the target a scissor saves nothing.
bool MostOf(const std::vector<RECT>& boxes, UINT width, UINT height);

// The boxes where `now` can differ from `shown`, merged: the bounds, in both
// frames, of the commands (or of the triangles of a batch) that differ.
std::vector<RECT> FrameDamage(const RecordedFrame& now, const RecordedFrame& shown);

} // namespace vx::platform::d3d::detail
