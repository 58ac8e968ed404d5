// Texture handles: frames at a time, sequence times, part rectangles, record
// ownership on copies, and pixel addresses in the surface's pixel copy.
#include "texture_manager_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using vx::graphics::CSurface;
using vx::graphics::CTexture;
using vx::graphics::TextureTableImage;
using vx::test::PatternPixel;
using TextureHandle = vx::test::TextureManagerTest;

// Every file 40 by 10.
bool FortyByTen(const char*, std::uint32_t& w, std::uint32_t& h, std::uint8_t& format)
{
    // One size for every path, so four columns give parts 10 wide and the tests need no picture
    // files.
    w = 40;
    h = 10;
    format = 1;
    return true;
}

// The byte offset of an image's record inside a table image.
std::uint32_t RecordOffset(std::vector<unsigned char>& image, const char* id)
{
    // Returns 0 when the image can't be read or the id isn't found, so callers must check for 0
    // before they write at the offset.
    TextureTableImage view;
    if (!view.Attach(image.data(), image.size())) return 0;
    const auto* entry = view.FindImageEntry(id);
    return entry ? entry->RecordOffset() : 0;
}

void PutFloat(std::vector<unsigned char>& image, std::size_t at, float value)
{
    // Copied bytewise because the target is a plain byte buffer, with no float object or alignment
    // promised at that offset.
    std::memcpy(image.data() + at, &value, sizeof value);
}

TEST_F(TextureHandle, FramesFollowTheSequenceAndItsDurations)
{
    // A delay list shorter than the sequence repeats its last value: "100, 50" over four frames
    // lasts 100, 50, 50 and 50, or 250 in total. The pingpong image plays 0, 1, 2, 3, 2, 1 at 10
    // each and starts again at 60.
    BuildTableWith(R"(<surfaces><surface path="s.png"/></surfaces><group id="g">
        <image id="loop" path="s.png" cols="4" rows="1" anim_type="loop" frame_delay="100, 50"/>
        <image id="once" path="s.png" cols="4" rows="1" anim_type="once" frame_delay="100, 50"/>
        <image id="pingpong" path="s.png" cols="4" rows="1" anim_type="pingpong" frame_delay="10"/>
        <image id="still" path="s.png" cols="4" rows="1"/>
        <image id="nodelay" path="s.png" cols="2" rows="1" anim_type="loop"/></group>)",
                   FortyByTen);
    BuildInformation();
    struct Case {
        const char* image;
        int time;
        int frame;
    };
    // Times at and just before a frame change pin the boundaries: 99 is still frame 0 and 100 is
    // frame 1. Past the end, loop wraps (350 - 250 = 100, frame 1) while once stays on frame 3. A
    // negative time gives frame 0. Without delays, time 0 gives -1 and a later time gives 0.
    const Case cases[] = {
        {"loop", 0, 0},      {"loop", 99, 0},  {"loop", 100, 1},    {"loop", 149, 1},    {"loop", 249, 3},
        {"loop", 250, 0},    {"loop", 350, 1}, {"loop", -5, 0},     {"once", 249, 3},    {"once", 250, 3},
        {"once", 9999, 3},   {"once", 120, 1}, {"pingpong", 35, 3}, {"pingpong", 45, 2}, {"pingpong", 55, 1},
        {"pingpong", 60, 0}, {"still", 0, 0},  {"still", 500, 0},   {"nodelay", 0, -1},  {"nodelay", 50, 0},
    };
    for (const Case& c : cases) {
        CTexture* t = manager->GetTexture(c.image);
        ASSERT_NE(t, nullptr) << c.image;
        EXPECT_EQ(t->GetFrameAtTime(c.time), c.frame) << c.image << " at " << c.time;
    }

    CTexture* loop = manager->GetTexture("loop");
    EXPECT_TRUE(loop->IsAnimated());
    EXPECT_FALSE(manager->GetTexture("still")->IsAnimated());
    EXPECT_EQ(loop->GetWidth(), 10);
    // The time at which the given number of frames has passed: three frames take 100 + 50 + 50 =
    // 200. A count of 4, the whole sequence, gives 0, as does a negative one.
    for (auto [count, time] :
         {std::pair{0, 0}, std::pair{1, 100}, std::pair{3, 200}, std::pair{4, 0}, std::pair{-1, 0}})
        EXPECT_EQ(loop->GetSequenceTime(count), time) << count;

    ASSERT_EQ(loop->GetPartCount(), 4);
    // Part 2 covers columns 20 to 30 of 40, which is 0.5 to 0.75 in surface coordinates.
    const auto third = loop->GetPartRect(2);
    EXPECT_FLOAT_EQ(third.left, 0.5f);
    EXPECT_FLOAT_EQ(third.right, 0.75f);
    // An index outside the four parts falls back to part 0, whose right edge is 10 / 40 = 0.25.
    for (int outside : {-1, 4, 200}) EXPECT_FLOAT_EQ(loop->GetPartRect(outside).right, 0.25f) << outside;
    EXPECT_FLOAT_EQ(manager->GetTexture("still")->GetFirstPartRect().right, 1.0f);

    // A handle with neither surface nor record must answer with these neutral values.
    CTexture empty;
    EXPECT_EQ(empty.GetFrameAtTime(10), -1);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetFirstPartRect().right, 0.0f);
    EXPECT_EQ(empty.GetPixelAddress(0, 0), nullptr);
}

TEST_F(TextureHandle, CopiesOwnACopyOfTheRecordUnlessItIsShared)
{
    BuildTableWith(R"(<surfaces><surface path="s.png"/><surface path="t.png"/></surfaces><group id="g">
        <image id="own" path="s.png" cols="2" rows="1" anim_type="loop" frame_delay="40"/>
        <image id="shared" path="t.png"/></group>)",
                   FortyByTen, [](std::vector<unsigned char>& image) {
                       // The table image is patched here, ahead of BuildInformation, so the
                       // handles see the changed record. A failed ASSERT leaves only this lambda,
                       // which still keeps the write below from landing at a wrong offset.
                       const std::uint32_t at = RecordOffset(image, "shared");
                       ASSERT_NE(at, 0u);
                       image[at + 100] |= vx::graphics::kTextureShared;
                   });
    BuildInformation();
    CTexture* own = manager->GetTexture("own");
    CTexture* shared = manager->GetTexture("shared");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    CSurface* s = own->GetSurface();
    // The baseline for the counts below: "own" is the one handle on this surface.
    ASSERT_EQ(s->GetRefCount(), 1);
    {
        CTexture copy(*own);
        EXPECT_TRUE(copy.OwnsRecord());
        EXPECT_NE(copy.GetRecord(), own->GetRecord());
        ASSERT_EQ(copy.GetRecord()->ByteSize(), own->GetRecord()->ByteSize());
        EXPECT_EQ(std::memcmp(copy.GetRecord(), own->GetRecord(), own->GetRecord()->ByteSize()), 0);
        // With a delay of 40, frame 1 runs from 40 to 79, so the copied record must carry the
        // delays too.
        EXPECT_EQ(copy.GetFrameAtTime(45), 1);
        EXPECT_EQ(s->GetRefCount(), 2);

        CTexture other(*shared);
        EXPECT_FALSE(other.OwnsRecord());
        EXPECT_EQ(other.GetRecord(), shared->GetRecord());
        // Assignment moves the reference from one surface to the other.
        other = copy;
        // The three holders are own, copy and other; the surface that other held before is back to
        // its single handle.
        EXPECT_EQ(s->GetRefCount(), 3);
        EXPECT_EQ(shared->GetSurface()->GetRefCount(), 1);
        EXPECT_TRUE(other.OwnsRecord());
        CTexture& self = other; // assigned to itself through a second name
        // Releasing the old record before copying from the source would destroy the source here.
        // The unchanged count and the frame read from "moved" below show that surface and record
        // survive.
        other = self;
        EXPECT_EQ(s->GetRefCount(), 3);
        // The count stays at 3 while "other" still exists, so the move hands its reference over
        // instead of adding one.
        CTexture moved(std::move(other));
        EXPECT_EQ(s->GetRefCount(), 3);
        EXPECT_EQ(moved.GetFrameAtTime(45), 1);
    }
    // The handles of the inner block are gone and have given back their references.
    EXPECT_EQ(s->GetRefCount(), 1);

    CSurface* memory = manager->CreateSurface(6, 4);
    ASSERT_NE(memory, nullptr);
    CTexture handle;
    // A handle made straight from a surface has no table entry behind it: its name is empty, and
    // it has one part over the whole surface that is shown at any time.
    handle.CreateFromSurface(memory);
    EXPECT_EQ(memory->GetRefCount(), 1);
    EXPECT_EQ(handle.GetWidth(), 6);
    EXPECT_EQ(handle.GetHeight(), 4);
    EXPECT_STREQ(handle.GetName(), "");
    EXPECT_EQ(handle.GetPartCount(), 1);
    EXPECT_EQ(handle.GetPartRect(0).bottom, 1.0f);
    EXPECT_EQ(handle.GetFrameAtTime(12345), 0);
    handle.SetSurface(nullptr);
    // The surface is still read after its last handle let go, so a count of 0 must not delete it.
    EXPECT_EQ(memory->GetRefCount(), 0);
}

TEST_F(TextureHandle, PixelAddressesStayInsideTheFrameAndTheSurface)
{
    WritePng("pics/grid.png", 8, 4);
    BuildTable(R"(<surfaces><surface path="pics/grid.png"/></surfaces><group id="g">
        <image id="grid" path="pics/grid.png" cols="2" rows="1" anim_type="loop" frame_delay="10"/></group>)");
    BuildInformation();
    CTexture* grid = manager->GetTexture("grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPixelAddress(0, 0), nullptr) << "no pixel copy yet";
    ASSERT_TRUE(grid->AllocatePixelCopy());
    ASSERT_TRUE(grid->ReadBackPixels());

    // px is the surface column expected for x: frame 1 starts at column 4, so x 1 gives 5. Frames
    // -1 and 9 lie outside the sequence and use part 0.
    for (auto [x, y, frame, px] :
         {std::tuple{0, 0, 0, 0}, std::tuple{1, 2, 1, 5}, std::tuple{3, 3, -1, 3}, std::tuple{2, 1, 9, 2}}) {
        const std::uint32_t* p = grid->GetPixelAddress(x, y, frame);
        ASSERT_NE(p, nullptr) << x << "," << y << " frame " << frame;
        EXPECT_EQ(*p, PatternPixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(y)));
    }
    // Column 4 exists on the surface, which is 8 wide, but belongs to the next frame, so the limit
    // tested is the frame's width of 4.
    for (auto [x, y] : {std::pair{4, 0}, std::pair{0, 4}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_EQ(grid->GetPixelAddress(x, y, 0), nullptr) << x << "," << y;
}

// A damaged table may put a frame anywhere: the address stays on the surface.
TEST_F(TextureHandle, PartsOutsideTheSurfaceGiveNoPixel)
{
    BuildTableWith(R"(<surfaces><surface path="s.png"/></surfaces><group id="g">
        <image id="bad" path="s.png" cols="4" rows="1" anim_type="loop" frame_delay="10"/></group>)",
                   FortyByTen, [](std::vector<unsigned char>& image) {
                       const std::uint32_t at = RecordOffset(image, "bad");
                       ASSERT_NE(at, 0u);
                       // The part rectangles start 220 bytes into the record, four floats each,
                       // with left first and top second. A left of 5.0 lies at column 200 of a
                       // surface 40 wide.
                       PutFloat(image, at + 220 + 16 * 1, 5.0f);                                    // part 1 left
                       PutFloat(image, at + 220 + 16 * 2 + 4, -1.0f);                               // part 2 top
                       // NaN makes every ordered comparison false, so a check that only looks for
                       // values below or above the limits would let it through.
                       PutFloat(image, at + 220 + 16 * 3, std::numeric_limits<float>::quiet_NaN()); // part 3 left
                   });
    BuildInformation();
    CTexture* bad = manager->GetTexture("bad");
    ASSERT_NE(bad, nullptr);
    CSurface* s = bad->GetSurface();
    ASSERT_NE(s->GetD3DTexture(), nullptr); // no file: drawn empty
    ASSERT_TRUE(bad->AllocatePixelCopy());
    // Part 0 is undamaged, and (9, 9) is its last pixel, which shows that the refusals below come
    // from the rectangles and not from a missing pixel copy.
    EXPECT_NE(bad->GetPixelAddress(9, 9, 0), nullptr);
    for (int frame : {1, 2, 3}) EXPECT_EQ(bad->GetPixelAddress(0, 0, frame), nullptr) << frame;
}

} // namespace
