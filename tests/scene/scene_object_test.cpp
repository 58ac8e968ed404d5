/*
 * Tests the behaviour scene objects share, using ProbeObject, which notes the colour it was drawn
 * with. A record is built as bytes, held by a RecordBlock and bound to the object by address, so
 * the block has to outlive the object. Name, guid, hint and starting flags come from that record;
 * alpha, depth and flag changes belong to the object. Saved state holds only the guid and the
 * flags, and the guid has to match the bound record before the flags are taken over.
 */
#include "graphics/Renderer.h"
#include "probe_object.h"
#include "record_builder.h"
#include "scene/AreaObject.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

using namespace ka;
using namespace ka::test;

TEST(SceneObject, WithoutARecord)
{
    ProbeObject object(nullptr, "p");
    EXPECT_TRUE(object.GetName().IsEmpty());
    EXPECT_EQ(object.GetGuid(), 0u);
    EXPECT_STREQ(object.GetHint(), "");
    EXPECT_EQ(object.GetFlags(), 0);
    // A negative alpha means that none is set, and the object is then drawn in the renderer's
    // colour unchanged.
    EXPECT_FLOAT_EQ(object.GetAlpha(), -1.0f);
    EXPECT_TRUE(object.GetPath() == "/");
}

TEST(SceneObject, BindsItsRecord)
{
    const RecordBlock block(ObjectHeader(ObjectRecordType::Image, "vase", 0x1234, 0x12345 | 32, "a hint"));
    ProbeObject object(nullptr, "p");
    object.BindRecord(&block.Record());
    EXPECT_STREQ(object.GetName().CStr(), "vase");
    EXPECT_EQ(object.GetGuid(), 0x1234u);
    EXPECT_STREQ(object.GetHint(), "a hint");
    // 0x12345 | 32 is 0x12365, so 0x2365 is left.
    EXPECT_EQ(object.GetFlags(), (0x12345 | 32) & 0xFFFF); // the low 16 bits only

    const RecordBlock plain(ObjectHeader(ObjectRecordType::Image, "cup", 1));
    // Binding a second record to the same object shows that the first record's hint doesn't
    // linger.
    object.BindRecord(&plain.Record());
    EXPECT_STREQ(object.GetHint(), ""); // no hint area: empty, never null
}

TEST(SceneObject, InteractiveAndActiveFlags)
{
    // Disabled blocks interaction but leaves the object active; hidden and done end both.
    struct Case {
        std::uint16_t flags;
        bool interactive, active;
    } cases[] = {
        {0, true, true},
        {kObjectDisabled, false, true},
        {kObjectHidden, false, false},
        {kObjectDone, false, false},
        {8 | 32 | 0x8000, true, true}, // the game's bits mean nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ProbeObject object(nullptr, "p");
        object.SetFlags(c.flags);
        EXPECT_EQ(object.IsInteractive(), c.interactive);
        EXPECT_EQ(object.IsActive(), c.active);
    }
    ProbeObject object(nullptr, "p");
    object.AddFlags(2 | 64);
    object.ClearFlags(2);
    EXPECT_EQ(object.GetFlags(), 64);
    // One matching bit is enough: 64 is set and 1 is not, yet the combined mask gives true.
    EXPECT_TRUE(object.HasFlag(64 | 1));
    EXPECT_FALSE(object.HasFlag(1));
}

TEST(SceneObject, StateIsGuidAndFlags)
{
    const RecordBlock block(ObjectHeader(ObjectRecordType::Image, "vase", (std::uint64_t{1} << 32) | 2));
    ProbeObject object(nullptr, "p");
    object.BindRecord(&block.Record());
    object.SetFlags(0x8000 | 256 | 32 | kObjectDone); // flags above 4 survive
    CSaveWriter w;
    w.Allocate(object.GetStateSize());
    object.SaveState(w);
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.GetPosition(), 12);
    // The guid goes low word first, then the flags as a 32-bit word: 0x8000 + 0x100 + 0x20 + 4 is
    // 0x8124, stored as 24 81 00 00.
    EXPECT_EQ(std::vector<std::uint8_t>(w.GetData(), w.GetData() + 12),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0x24, 0x81, 0, 0}));

    ProbeObject restored(nullptr, "q");
    // Bound to the same record first, because LoadState compares the stored guid with the
    // record's.
    restored.BindRecord(&block.Record());
    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_TRUE(restored.LoadState(r));
    EXPECT_EQ(restored.GetFlags(), 0x8000 | 256 | 32 | kObjectDone);
}

TEST(SceneObject, GuidMismatchReadsOnlyTheGuid)
{
    const RecordBlock mine(ObjectHeader(ObjectRecordType::Image, "vase", 7, 2));
    ProbeObject object(nullptr, "p");
    object.BindRecord(&mine.Record());
    CSaveWriter w;
    w.Allocate(12);
    w.WriteInt64(8);
    w.WriteInt32(0);
    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_FALSE(object.LoadState(r));
    // The reader stops after the 8 guid bytes, the 4 flag bytes stay unread and the object keeps
    // its flags.
    EXPECT_EQ(r.GetPosition(), 8);
    EXPECT_EQ(object.GetFlags(), 2);
}

TEST(SceneObject, TruncatedStateIsRefused)
{
    const RecordBlock mine(ObjectHeader(ObjectRecordType::Image, "vase", 0, 2));
    ProbeObject object(nullptr, "p");
    object.BindRecord(&mine.Record());
    // Ten bytes hold the guid and half of the flags word. A failed read gives 0, so storing it
    // without checking for failure would wipe the object's flags.
    const std::uint8_t block[10] = {}; // guid 0 matches, the flags are cut
    CSaveReader r(block, sizeof block);
    EXPECT_FALSE(object.LoadState(r));
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(object.GetFlags(), 2);
}

TEST(SceneObject, AlphaScalesTheRenderColour)
{
    // Alpha becomes a byte first, then scales the colour's own alpha, with fractions dropped both
    // times: 0.5 * 255 gives 127, and 127 * 100 / 255 gives 49, not 50. Red, green and blue are
    // left alone.
    struct Case {
        float alpha;
        vx::misc::Color top, expected;
    } cases[] = {
        {-1.0f, vx::misc::Color(200, 10, 20, 30), vx::misc::Color(200, 10, 20, 30)}, // untouched
        {0.5f, vx::misc::Color(), vx::misc::Color(127, 255, 255, 255)},
        {0.5f, vx::misc::Color(100, 10, 20, 30), vx::misc::Color(49, 10, 20, 30)},
        {0.0f, vx::misc::Color(), vx::misc::Color(0, 255, 255, 255)},
        {1e30f, vx::misc::Color(), vx::misc::Color()}, // saturates, no overflow
    };
    vx::graphics::CRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        renderer.SetColor(c.top);
        ProbeObject object(nullptr, "p");
        object.SetAlpha(c.alpha);
        object.Render(renderer);
        EXPECT_EQ(object.drawnColor, c.expected);
        EXPECT_EQ(renderer.GetColor(), c.top); // popped again
    }
}

TEST(SceneObject, ClonesKeepIdentityAndState)
{
    const RecordBlock block(ObjectHeader(ObjectRecordType::Image, "vase", 9, 1));
    ProbeObject object(nullptr, "p");
    object.BindRecord(&block.Record());
    object.SetAlpha(0.25f);
    object.SetDepth(-3.0f);
    const auto clone = object.Clone();
    // The clone shares the record by address instead of copying it, so the record has to outlive
    // both objects.
    EXPECT_EQ(clone->GetRecord(), &block.Record());
    EXPECT_EQ(clone->GetFlags(), 1);
    EXPECT_FLOAT_EQ(clone->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(clone->GetDepth(), -3.0f);
}
