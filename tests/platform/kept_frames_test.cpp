// The frame kept for the present, on its own: tables of recorded frames and
// what the present must draw for each, without a device.
#include "platform/d3d/KeptFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace vx::platform::d3d;
using namespace vx::platform::d3d::detail;
using Redraw = KeptFrames::Redraw;

constexpr UINT kWidth = 200;
constexpr UINT kHeight = 100;

struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse;
};

struct Sprite {
    float x, y, w, h;
    DWORD color = 0xFFFFFFFFu;
};

// One command of a frame: a clear of `clear` when it has no sprites, else a
// draw of its sprites as one batch in the engine's default state (texture
// times vertex colour, source-over) with the given changes.
struct Command {
    std::vector<Sprite> sprites;
    RECT clear{};
    D3DCOLOR color = 0xFF000000u;
    std::uint64_t content = 0; // the sampled texture's, 0: none
    bool opaqueTexture = false;
    DWORD address = D3DTADDRESS_CLAMP;
    DWORD cull = D3DCULL_NONE;
    DWORD blend = TRUE;
};
using Frame = std::vector<Command>;

Command S(float x, float y, float w, float h, DWORD color = 0xFFFFFFFFu) { return {{{x, y, w, h, color}}}; }
Command Clear(RECT r, D3DCOLOR color = 0xFF000000u)
{
    Command c;
    c.clear = r;
    c.color = color;
    return c;
}
Command ClearAll(D3DCOLOR color = 0xFF000000u) { return Clear({0, 0, LONG(kWidth), LONG(kHeight)}, color); }
// A quad over the whole target, as the engine draws one (pixel centres on integers).
Command Cover(DWORD color = 0xFFFFFFFFu) { return S(-0.5f, -0.5f, kWidth, kHeight, color); }
Command Textured(Command c, std::uint64_t content, bool opaque = false)
{
    c.content = content;
    c.opaqueTexture = opaque;
    return c;
}

DrawState StateOf(const Command& c)
{
    DrawState d;
    d.blendEnable = c.blend;
    d.srcBlend = D3DBLEND_SRCALPHA;
    d.destBlend = D3DBLEND_INVSRCALPHA;
    d.blendOp = D3DBLENDOP_ADD;
    d.cull = c.cull;
    d.colorWrite = 0xF;
    d.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    d.stage[0] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT};
    d.stage[0].addressU = d.stage[0].addressV = c.address;
    d.stage[0].content = c.content;
    d.stage[1].colorOp = d.stage[1].alphaOp = D3DTOP_DISABLE;
    return d;
}

void Record(KeptFrames& frames, const Frame& frame)
{
    for (const Command& command : frame) {
        FrameCommand c;
        if (command.sprites.empty()) {
            c.clear = true;
            c.color = command.color;
            c.bounds = command.clear;
            frames.Record(c, nullptr, 0);
            continue;
        }
        std::vector<Vertex> v;
        for (const Sprite& s : command.sprites) {
            const float x1 = s.x + s.w, y1 = s.y + s.h;
            for (const auto& [x, y] : {std::array{s.x, s.y}, std::array{x1, s.y}, std::array{s.x, y1},
                                       std::array{s.x, y1}, std::array{x1, s.y}, std::array{x1, y1}})
                v.push_back({x, y, 0.0f, 1.0f, s.color});
        }
        const auto* bytes = reinterpret_cast<const BYTE*>(v.data());
        c.stride = sizeof(Vertex);
        c.count = static_cast<UINT>(v.size());
        c.bounds = DrawBounds(bytes, c.count, c.stride, kWidth, kHeight);
        c.state = StateOf(command);
        c.textureOpaque = command.opaqueTexture;
        frames.Record(c, bytes, v.size() * sizeof(Vertex));
    }
}

using Box = std::array<LONG, 4>;
std::vector<Box> Boxes(const std::vector<RECT>& rects)
{
    std::vector<Box> b;
    for (const RECT& r : rects) b.push_back({r.left, r.top, r.right, r.bottom});
    std::sort(b.begin(), b.end());
    return b;
}

struct Shown {
    KeptFrames::Decision decision;
    std::vector<RECT> presented; // the boxes the present shows alone
};

// One frame through the present as the device takes it: recorded, resolved,
// kept and, where anything was drawn, presented and swapped (the window's own
// back buffer) with the back buffer's age as the driver tells it.
struct Presents {
    int age = 1;
    bool offScreen = true;
    bool compare = true;
    KeptFrames frames;

    Shown Show(const Frame& frame, bool needPixels = false)
    {
        Record(frames, frame);
        Shown s;
        s.decision = frames.Resolve(kWidth, kHeight, compare, needPixels, offScreen, [this] { return age; });
        frames.Keep();
        const bool drawn = s.decision.changes || s.decision.redraw != Redraw::Nothing;
        s.presented = frames.Present(drawn);
        if (drawn && !offScreen) frames.Swapped();
        return s;
    }
};

const Frame kScene = {ClearAll(), S(10, 10, 8, 8), S(100, 50, 8, 8)};

// Each frame after kScene (or after the one given), on a back buffer that
// holds the picture on screen: the boxes drawn are the boxes that differ.
TEST(KeptFrameRecord, AFrameIsDrawnWhereItDiffersFromTheOneOnScreen)
{
    const Frame batch = {ClearAll(), {{{10, 10, 8, 8}, {40, 10, 8, 8}, {70, 10, 8, 8}, {100, 10, 8, 8}}}};
    Frame moved = batch;
    moved[1].sprites[2].y = 14;
    const Frame covered = {ClearAll(), S(10, 10, 8, 8), Cover()};
    // A panel of twelve sprites in one place, ahead of a layer over everything.
    Frame withPanel = {ClearAll(), S(10, 10, 8, 8)};
    for (DWORD k = 0; k < 12; ++k) withPanel.push_back(S(150, 70, 8, 8, 0xFF000000u | k));
    withPanel.push_back(Cover(0x80FFFFFFu));
    withPanel.push_back(S(100, 50, 8, 8));
    struct Case {
        const char* what;
        Frame before, now;
        Redraw redraw;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {"the same frame again: nothing drawn, nothing swapped", kScene, kScene, Redraw::Nothing, {}},
        {"a sprite moved a little: its old and new places, one box",
         kScene,
         {ClearAll(), S(14, 10, 8, 8), S(100, 50, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 24, 20}}},
        {"two changes far apart: a box each",
         {ClearAll(), S(10, 10, 8, 8), S(150, 70, 8, 8)},
         {ClearAll(), S(10, 10, 8, 8, 0xFF00FF00u), S(150, 70, 8, 8, 0xFF00FF00u)},
         Redraw::Boxes,
         {{9, 9, 20, 20}, {149, 69, 160, 80}}},
        {"two changes 9 pixels apart: one box, a scissor of its own costs more",
         {ClearAll(), S(10, 10, 8, 8), S(30, 10, 8, 8)},
         {ClearAll(), S(10, 10, 8, 8, 0xFF00FF00u), S(30, 10, 8, 8, 0xFF00FF00u)},
         Redraw::Boxes,
         {{9, 9, 40, 20}}},
        {"a sprite added at the end",
         kScene,
         {ClearAll(), S(10, 10, 8, 8), S(100, 50, 8, 8), S(60, 30, 8, 8)},
         Redraw::Boxes,
         {{59, 29, 70, 40}}},
        {"a sprite added between two that stay",
         kScene,
         {ClearAll(), S(10, 10, 8, 8), S(60, 30, 8, 8), S(100, 50, 8, 8)},
         Redraw::Boxes,
         {{59, 29, 70, 40}}},
        {"a sprite gone", kScene, {ClearAll(), S(10, 10, 8, 8)}, Redraw::Boxes, {{99, 49, 110, 60}}},
        {"a sprite moved and one added, a layer over everything between them: a box each",
         {ClearAll(), S(10, 10, 8, 8), Cover(0x80FFFFFFu), S(100, 50, 8, 8)},
         {ClearAll(), S(14, 10, 8, 8), Cover(0x80FFFFFFu), S(100, 50, 8, 8), S(150, 70, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 24, 20}, {149, 69, 160, 80}}},
        {"a sprite moved and one gone, a layer over everything between them: a box each",
         {ClearAll(), S(10, 10, 8, 8), Cover(0x80FFFFFFu), S(100, 50, 8, 8), S(150, 70, 8, 8)},
         {ClearAll(), S(14, 10, 8, 8), Cover(0x80FFFFFFu), S(100, 50, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 24, 20}, {149, 69, 160, 80}}},
        {"a sprite moved and a panel of twelve gone ahead of a layer over everything: a box each",
         withPanel,
         {ClearAll(), S(14, 10, 8, 8), Cover(0x80FFFFFFu), S(100, 50, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 24, 20}, {149, 69, 160, 80}}},
        {"two sprites added on either side of a layer over everything: a box each",
         {ClearAll(), Cover(0x80FFFFFFu)},
         {ClearAll(), S(10, 10, 8, 8), Cover(0x80FFFFFFu), S(150, 70, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 20, 20}, {149, 69, 160, 80}}},
        {"new texels in a texture: where it is drawn",
         {ClearAll(), Textured(S(10, 10, 8, 8), 5), S(100, 50, 8, 8)},
         {ClearAll(), Textured(S(10, 10, 8, 8), 6), S(100, 50, 8, 8)},
         Redraw::Boxes,
         {{9, 9, 20, 20}}},
        {"one sprite of a batch moved: only its places, not the batch's bounds",
         batch,
         moved,
         Redraw::Boxes,
         {{69, 9, 80, 24}}},
        {"the whole background changed: everything, without scissors",
         kScene,
         {ClearAll(0xFF0000FFu), S(10, 10, 8, 8), S(100, 50, 8, 8)},
         Redraw::Everything,
         {}},
        {"a sprite moved under an opaque cover: nothing shows",
         covered,
         {ClearAll(), S(50, 10, 8, 8), Cover()},
         Redraw::Nothing,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Presents run;
        const Shown first = run.Show(c.before);
        EXPECT_EQ(first.decision.redraw, Redraw::Everything) << "nothing is on screen before the first frame";
        const Shown s = run.Show(c.now);
        EXPECT_EQ(s.decision.redraw, c.redraw);
        EXPECT_EQ(s.decision.changes, c.redraw != Redraw::Nothing);
        EXPECT_EQ(Boxes(s.decision.boxes), c.boxes);
        // Where the driver can, the present shows those boxes alone; over most
        // of the target it shows all of it.
        EXPECT_EQ(Boxes(s.presented), c.boxes);
    }
}

// What an opaque clear or quad over the whole target hides is cut before the
// comparison: it can never show, so a change there draws nothing.
TEST(KeptFrameRecord, WhatAnOpaqueCoverOfTheWholeTargetHidesIsCut)
{
    Command batch = S(10, 10, 8, 8);
    batch.sprites.push_back(Cover().sprites[0]);
    Command unblended = Cover(0x80FFFFFFu);
    unblended.blend = FALSE;
    Command bordered = Textured(Cover(), 7, true);
    bordered.address = D3DTADDRESS_BORDER;
    Command culled = Cover();
    culled.cull = D3DCULL_CW;
    struct Case {
        const char* what;
        Command cover;
        std::size_t cut; // commands before the cover that go
        UINT first;      // of the cover's vertices, those it keeps
    };
    const Case cases[] = {
        {"an opaque clear of the whole target", ClearAll(), 2, 0},
        {"a clear of a part hides nothing", Clear({0, 0, 100, 100}), 0, 0},
        {"an opaque untextured quad", Cover(), 2, 0},
        {"a half-transparent quad hides nothing", Cover(0x80FFFFFFu), 0, 0},
        {"blending off, the source replaces whatever its alpha", unblended, 2, 0},
        {"an opaque texture", Textured(Cover(), 7, true), 2, 0},
        {"a texture with transparent texels hides nothing", Textured(Cover(), 7, false), 0, 0},
        {"a texture whose border colour can show at the edges hides nothing", bordered, 0, 0},
        {"a culled quad may not be drawn at all and hides nothing", culled, 0, 0},
        {"a quad a pixel short of the right edge hides nothing", S(-0.5f, -0.5f, kWidth - 1, kHeight), 0, 0},
        {"a cover at the end of a batch: the batch keeps only the cover", batch, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptFrames frames;
        Record(frames, {S(20, 20, 8, 8), S(40, 40, 8, 8), c.cover, S(60, 60, 8, 8)});
        const auto d = frames.Resolve(kWidth, kHeight, true, false, true, [] { return 1; });
        EXPECT_EQ(d.cut.size(), c.cut);
        const auto& left = frames.Recorded().commands;
        ASSERT_EQ(left.size(), 4 - c.cut);
        EXPECT_EQ(left[2 - c.cut].first, c.first);
        EXPECT_EQ(left.back().first, 0u);
    }
}

// On the window's own back buffer the frame is drawn over what the buffer
// holds after the swaps, as the driver tells its age: the boxes of every
// picture since, or everything where that is not known.
TEST(KeptFrameRecord, TheBackBufferGetsTheBoxesOfEveryPictureSinceTheOneItHolds)
{
    const Frame p1 = {ClearAll(), S(10, 10, 8, 8)};
    const Frame p2 = {ClearAll(), S(60, 10, 8, 8)};
    const Frame p3 = {ClearAll(), S(110, 10, 8, 8)};
    const std::vector<Box> p2ToP3 = {{59, 9, 70, 20}, {109, 9, 120, 20}};
    struct Case {
        const char* what;
        int age;
        bool offScreen;
        bool compare;
        bool again; // the third frame is the second again, read back
        Redraw redraw;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {"the swap keeps the buffer: the last change", 1, false, true, false, Redraw::Boxes, p2ToP3},
        {"two buffers trade places: the last two changes",
         2,
         false,
         true,
         false,
         Redraw::Boxes,
         {{9, 9, 20, 20}, {59, 9, 70, 20}, {109, 9, 120, 20}}},
        {"a buffer older than the swaps known", 3, false, true, false, Redraw::Everything, {}},
        {"the driver tells nothing", 0, false, true, false, Redraw::Everything, {}},
        {"the off-screen back buffer is never swapped", 0, true, true, false, Redraw::Boxes, p2ToP3},
        {"the window was exposed: nothing on screen is trusted", 1, false, false, false, Redraw::Everything, {}},
        {"a read of an unchanged frame on a kept buffer", 1, false, true, true, Redraw::Nothing, {}},
        {"a read of an unchanged frame on a traded buffer",
         2,
         false,
         true,
         true,
         Redraw::Boxes,
         {{9, 9, 20, 20}, {59, 9, 70, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Presents run;
        run.age = c.age;
        run.offScreen = c.offScreen;
        run.Show(p1);
        run.Show(p2);
        run.compare = c.compare;
        const Shown s = run.Show(c.again ? p2 : p3, c.again);
        EXPECT_EQ(s.decision.redraw, c.redraw);
        EXPECT_EQ(Boxes(s.decision.boxes), c.boxes);
        // The present shows the new picture's own change alone.
        if (c.redraw == Redraw::Boxes && !c.again) {
            EXPECT_EQ(Boxes(s.presented), p2ToP3);
        }
    }
}

// A picture drawn outside the record is known nowhere else: a buffer that
// holds it or one before it is drawn in full.
TEST(KeptFrameRecord, APictureDrawnOutsideTheRecordIsDrawnInFullAfterwards)
{
    Presents run;
    run.age = 2;
    run.offScreen = false;
    run.Show({ClearAll(), S(10, 10, 8, 8)});
    run.Show({ClearAll(), S(60, 10, 8, 8)});
    // Drawn as it came (a write into the back buffer), presented and swapped.
    run.frames.ForgetShown();
    EXPECT_TRUE(run.frames.Present(true).empty());
    run.frames.Swapped();
    EXPECT_EQ(run.Show({ClearAll(), S(60, 10, 8, 8)}).decision.redraw, Redraw::Everything);
    // The buffer holds that picture now: no boxes lead from it.
    EXPECT_EQ(run.Show({ClearAll(), S(110, 10, 8, 8)}).decision.redraw, Redraw::Everything);
    // Two recorded pictures later the boxes are known again.
    EXPECT_EQ(run.Show({ClearAll(), S(160, 10, 8, 8)}).decision.redraw, Redraw::Boxes);
}

// The probe of a swap that does not tell the buffer's age: the window's back
// buffer read before and after the swap of a picture, and at the probe before.
TEST(KeptFrameRecord, TheProbeTellsAKeptBufferOnlyFromAPictureThatCannotBeAnOlderOne)
{
    const std::vector<BYTE> black(16, 0), picture = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 9, 9, 9, 9};
    std::vector<BYTE> older = picture;
    older[12] = 0;
    struct Case {
        const char* what;
        std::vector<BYTE> before, after, last;
        SwapProbe verdict;
    };
    const Case cases[] = {
        {"another picture after the swap", picture, older, older, SwapProbe::NotKept},
        {"the same picture, the first probe: an older buffer may hold it too",
         picture,
         picture,
         {},
         SwapProbe::Unknown},
        {"the same picture as at the probe before", picture, picture, picture, SwapProbe::Unknown},
        {"one colour: any buffer may hold it", black, black, older, SwapProbe::Unknown},
        {"the same picture, new since the probe before", picture, picture, older, SwapProbe::Kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JudgeSwap(c.before, c.after, c.last), c.verdict);
    }
}

TEST(KeptFrameRecord, MergedBoxesAreAtMostEightAndNeverOverlap)
{
    std::vector<RECT> boxes;
    for (LONG i = 0; i < 12; ++i) boxes.push_back({i * 40 % 190, i * 27 % 90, i * 40 % 190 + 6, i * 27 % 90 + 6});
    boxes.push_back({5, 5, 5, 20}); // empty
    const std::vector<RECT> input = boxes;
    MergeBoxes(boxes);
    EXPECT_LE(boxes.size(), 8u);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(Meets(boxes[i], boxes[j])) << i << " " << j;
    // Every box given lies inside one merged box.
    for (const RECT& r : input) {
        if (r.right <= r.left) continue;
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                [&](const RECT& b) {
                                    return b.left <= r.left && b.top <= r.top && b.right >= r.right &&
                                           b.bottom >= r.bottom;
                                }))
            << r.left << "," << r.top;
    }
}

} // namespace
