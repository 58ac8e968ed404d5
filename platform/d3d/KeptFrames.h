#pragma once
// The frame kept for the present, without OpenGL: the GL device records a
// frame's clears and draws of the back buffer as commands (their states, the
// content ids of the textures they sample, their vertices and the rectangles
// they can touch), and this unit compares them with the frame on screen. What
// comes out is a decision, to redraw nothing, some boxes or everything, and
// the damaged area, a few boxes that do not overlap; the device only records
// and replays. Whatever an opaque rectangle over the whole target hides is
// cut before the comparison. The judgement of the swap probe's reads is here
// too; the reads are the device's. Internal to platform/.
#include "platform/d3d/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
// frames, of the commands (or of the triangles of a batch) that differ, and
// of the commands that one frame has and the other lacks.
std::vector<RECT> FrameDamage(const RecordedFrame& now, const RecordedFrame& shown);

// What the probe tells of the window's swap.
enum class SwapProbe { Unknown, Kept, NotKept };

// Swaps copy the back buffer out on some systems and trade it for another on
// others. From the window's back buffer read before and after a swap (and
// before the swap of the probe before it, `last`, empty at the first): after
// the swap of a picture that differs from the one before it and is not one
// colour, the buffer holds that picture again only if it was kept; any other
// picture after the swap, it was not.
SwapProbe JudgeSwap(const std::vector<BYTE>& before, const std::vector<BYTE>& after, const std::vector<BYTE>& last);

// The frames on both sides of the present: the one being recorded and the one
// on screen, the pictures shown since the last reset (numbered, each with the
// boxes where it differs from the one before) and what the window's back
// buffer holds after the swaps. A frame whose commands equal those on screen
// needs nothing drawn and no swap; one that differs in part needs, under the
// scissor of each box of what differs, the commands that touch it, on a back
// buffer that holds the picture on screen or a known older one (the boxes of
// the pictures since are drawn too), and where the driver can, only those
// boxes presented.
class KeptFrames {
public:
    static constexpr std::int64_t kUnknown = -1;

    // The window's back buffer's age after the last swap, as the driver or the
    // probe tells it: 1 it holds the picture that swap showed, n the one shown
    // n - 1 swaps before, 0 nothing known. Asked only when a swap since the
    // last question left it open.
    using BufferAge = std::function<int()>;

    enum class Redraw { Nothing, Boxes, Everything };
    struct Decision {
        Redraw redraw = Redraw::Nothing;
        std::vector<RECT> boxes;       // with Boxes: the scissors, merged
        bool changes = false;          // the picture differs from the one on screen
        std::vector<FrameCommand> cut; // hidden under a cover: for the caller to let go of
    };

    // The frame being recorded. Its commands hold the caller's textures until
    // the caller lets go of them.
    RecordedFrame& Recorded() { return m_Recorded; }
    FrameCommand& Record(const FrameCommand& command, const BYTE* vertices, std::size_t bytes);
    // Empties the record; what its commands held is let go of already.
    void ClearRecorded();

    // What a target of width by height needs drawn so that it shows the
    // recorded frame (needPixels: a read wants it in the buffer even when the
    // picture stays), after the cover's cut. `compare` false: the frame on
    // screen may not be trusted (the window was exposed). offScreen: the back
    // buffer is a texture of its own, never swapped. Counts a new picture
    // when it changes; the back buffer holds the frame from then on.
    Decision Resolve(UINT width, UINT height, bool compare, bool needPixels, bool offScreen, const BufferAge& age);
    // The record, resolved, becomes the frame on screen; a new record starts.
    void Keep();
    // The back buffer was drawn outside the record: the frame on screen is not known.
    void ForgetShown() { m_ShownValid = false; }

    // The present of a frame (drawn: the back buffer changed): returns the
    // boxes it may show alone, none when it shows all of it. A frame drawn
    // as it came is a picture known nowhere else.
    std::vector<RECT> Present(bool drawn);
    // After each swap of the window's back buffer.
    void Swapped();
    // Another buffer holds the picture now (the back buffer became or stopped
    // being the window's own).
    void BufferChanged();
    // A new back buffer: nothing is known of what was shown before.
    void Reset();

    // The number of the picture the back buffer holds, or kUnknown.
    std::int64_t BackBufferHolds(bool offScreen, const BufferAge& age);
    // The number of the picture on screen.
    std::uint64_t Picture() const { return m_Picture; }

private:
    static constexpr std::int64_t kAfterSwap = -2; // the driver's age or the probe tells
    struct Damage {
        std::uint64_t picture = 0;
        std::vector<RECT> boxes; // where it differs from the picture before
        bool whole = false;      // everywhere, or not known
    };
    // Adds the boxes of the pictures after `held` up to the one on screen;
    // false when one of them is not known in boxes.
    bool DamageSince(std::int64_t held, std::vector<RECT>& boxes) const;
    void NewPicture(std::vector<RECT> damage, bool whole);

    RecordedFrame m_Recorded;
    RecordedFrame m_Shown;
    bool m_ShownValid = false; // m_Shown is the picture on screen
    std::uint64_t m_Picture = 0;
    std::deque<Damage> m_History;
    std::deque<std::uint64_t> m_SwapPictures; // the picture each recent swap showed, newest last
    std::int64_t m_BackHolds = kUnknown;      // the window's back buffer
    bool m_PresentParts = false;              // the present shows m_PresentBoxes only
    std::vector<RECT> m_PresentBoxes;
};

} // namespace vx::platform::d3d::detail
