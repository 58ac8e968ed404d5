/*
 * Checks how binary scene object records are measured and refused, and how a scene creates objects
 * from a run of them. The size function returns the full byte size of the record at the start of a
 * block, or 0 when the record does not fit the block or contradicts itself. Tests build sound
 * records in memory, then shorten the block or overwrite one field at a known offset. The last
 * test hands several records in a row to a scene, which relies on those sizes to step from one to
 * the next.
 */
#include "record_builder.h"
#include "scene/GroupObject.h"
#include "scene/ObjectRecords.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ka;
using namespace ka::test;

namespace {

const std::vector<std::pair<float, float>> kTriangle = {{0, 0}, {100, 0}, {0, 100}};

// The record bytes with one 32-bit field replaced.
RecordBytes With(RecordBytes r, std::size_t at, std::uint32_t value)
{
    // Works on a by-value copy, so the sound record can serve several cases. The offset is not
    // checked: at + 4 must lie within the record.
    std::memcpy(r.bytes.data() + at, &value, 4);
    return r;
}

} // namespace

TEST(ObjectRecords, SizesOfEachKind)
{
    // A record is a 216-byte header, the padded hint and the payload. "hello" with its terminator
    // is 6 bytes and is padded to 8. An area adds 24 bytes and 8 per point, 264 in all with the
    // header; a group adds 8 bytes and its children, so a group of one such area takes 216 + 8 +
    // 264 = 488.
    struct Case {
        const char* what;
        RecordBytes record;
        std::size_t size;
    } cases[] = {
        {"area of three points", AreaRecord("a", 1, kTriangle), 216 + 24 + 3 * 8},
        {"hint of 5 characters in 8 bytes", ObjectHeader(ObjectRecordType::Other, "o", 1, 0, "hello"), 216 + 8},
        {"empty group", GroupRecord("g", 1, {}), 216 + 8},
        {"group of one area", GroupRecord("g", 1, {AreaRecord("a", 2, kTriangle)}), 216 + 8 + 216 + 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordBlock block(c.record);
        EXPECT_EQ(ObjectRecordSize(block.Data(), block.Size()), c.size);
        EXPECT_EQ(ObjectRecordSize(block.Data(), block.Size() - 1), 0u); // one byte short
    }
}

TEST(ObjectRecords, DamagedRecordsAreRefused)
{
    const RecordBytes area = AreaRecord("a", 1, kTriangle);
    const RecordBytes group = GroupRecord("g", 1, {area});
    RecordBytes unterminated = ObjectHeader(ObjectRecordType::Other, "o", 1, 0, "abcd");
    // "abcd" and its terminator are padded to 8 bytes, so this changes the last padding byte; the
    // check looks at the end of the stored hint.
    unterminated.bytes.back() = 'x';
    // The word at 208 holds the hint length in its low half and the record type in its high half,
    // hence 6 << 16. An area's point count is at 216 + 20; a group's size is at 216 and its child
    // count at 220. The group size covers its own 8 bytes and the children, here 8 + 264. The case
    // with 4 more also appends 4 zero bytes, so the size fits the block and only the children fail
    // to fill it.
    struct Case {
        const char* why;
        RecordBytes record;
    } cases[] = {
        {"point count beyond the block", With(area, 216 + 20, 4)},
        {"huge point count", With(area, 216 + 20, 0x7FFFFFFF)},
        {"hint without terminator", unterminated},
        {"hint length not a multiple of 4", With(ObjectHeader(ObjectRecordType::Other, "o", 1), 208, 3)},
        {"unknown record type", With(area, 208, 6 << 16)},
        {"group size below its header", With(group, 216, 4)},
        {"group size beyond the block", With(group, 216, 0x10000)},
        {"group size larger than its children", With(group, 216, 8 + 264 + 4).Zeros(4)},
        {"group count beyond its children", With(group, 220, 2)},
        {"group size zero", With(group, 216, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RecordBytes padded = c.record;
        const RecordBlock block(padded);
        EXPECT_EQ(ObjectRecordSize(block.Data(), block.Size()), 0u);
    }
}

TEST(ObjectRecords, NestingIsBounded)
{
    RecordBytes nested = AreaRecord("a", 1, kTriangle);
    // The loop runs kMaxGroupDepth + 1 times, so the innermost area lies one group deeper than
    // allowed.
    for (int i = 0; i <= kMaxGroupDepth; ++i) nested = GroupRecord("g", 1, {nested});
    const RecordBlock deep(nested);
    EXPECT_EQ(ObjectRecordSize(deep.Data(), deep.Size()), 0u);
    const RecordBlock fine(GroupRecord("g", 1, {GroupRecord("g", 2, {AreaRecord("a", 3, kTriangle)})}));
    EXPECT_EQ(ObjectRecordSize(fine.Data(), fine.Size()), fine.Size());
}

TEST(ObjectRecords, DamagedNameReadsEmpty)
{
    RecordBytes r = AreaRecord("abc", 1, kTriangle);
    r.bytes[0] = 100; // length beyond the capacity
    const RecordBlock block(r);
    EXPECT_TRUE(block.Record().Id().IsEmpty());
}

TEST(ObjectRecords, SceneSkipsWhatHasNoCreatorAndStopsAtDamage)
{
    RecordBytes records;
    records.Append(AreaRecord("first", 1, kTriangle));
    records.Append(ObjectHeader(ObjectRecordType::Other, "unknown", 2));
    // The custom type has no creator, but its 24 zero bytes form a valid area payload without
    // points. The record can therefore be measured and stepped over to reach "last".
    records.Append(ObjectHeader(ObjectRecordType::Area, "custom", 3, 0, "", "mytype").Zeros(24));
    records.Append(AreaRecord("last", 4, kTriangle));
    const RecordBlock block(records);
    CScene scene;
    std::vector<std::unique_ptr<CSceneObject>> objects;
    // The count of 4 covers the skipped records too; skipping is not a failure.
    EXPECT_TRUE(scene.CreateObjects(block.Data(), block.Size(), 4, objects));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_STREQ(objects[1]->GetName().CStr(), "last");

    objects.clear();
    // Running out of records gives false, but the objects created before that point are kept.
    EXPECT_FALSE(scene.CreateObjects(block.Data(), block.Size(), 5, objects)); // a fifth record is not there
    EXPECT_EQ(objects.size(), 2u);
}
