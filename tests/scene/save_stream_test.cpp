/*
 * Checks the bytes a CSaveWriter lays down and what a CSaveReader makes of them, whether the block
 * is whole, cut short or damaged. The round-trip tests size a writer with Allocate, write fields
 * in order and hand the same buffer to a reader, which has to ask for the fields in that same
 * order because nothing in the block names their types. Both sides keep a position and a failure
 * state: after a failed access, later writes are dropped and later reads give zero. The tests for
 * bad input build the block by hand, some of them in a heap buffer of its exact size.
 */
#include "scene/SaveStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ka::CSaveReader;
using ka::CSaveWriter;
using ka::KeyString;

namespace {

// Counts n from the start of the buffer, not from the write position, so a test can also look at
// bytes that were never written. The caller has to keep n within the allocated size.
std::vector<std::uint8_t> Bytes(const CSaveWriter& w, std::size_t n)
{
    return std::vector<std::uint8_t>(w.GetData(), w.GetData() + n);
}

// Exactly n bytes on the heap, so AddressSanitizer sees any read past them.
std::unique_ptr<std::uint8_t[]> HeapCopy(const std::vector<std::uint8_t>& bytes)
{
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

} // namespace

TEST(SaveStream, PrimitivesAreLittleEndian)
{
    CSaveWriter w;
    // 17 bytes are 8 for the 64-bit value, 4 for the int, 4 for the bool and 1 for the byte: a
    // bool takes a whole 32-bit word.
    w.Allocate(17);
    w.WriteInt64((std::uint64_t{1} << 32) | 2); // high 1, low 2
    w.WriteInt32(-2);
    w.WriteBool(true);
    w.WriteByte(0xAB);
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(Bytes(w, 17),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0xAB}));

    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_EQ(r.ReadInt64(), (std::uint64_t{1} << 32) | 2);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadByte(), 0xAB);
    // Zero left over shows that the reader takes exactly as many bytes for each type as the writer
    // put down.
    EXPECT_EQ(r.GetRemaining(), 0);
    EXPECT_FALSE(r.Failed());
}

TEST(SaveStream, BoolIsAnyNonZeroWord)
{
    // 256 has a zero low byte, so a reader that tested only the first byte of the word would
    // wrongly give false.
    const std::uint8_t block[] = {0, 1, 0, 0, 0, 0, 0, 0}; // 256, then 0
    CSaveReader r(block, sizeof block);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
}

TEST(SaveStream, CountedBytes)
{
    CSaveWriter w;
    // 4 bytes for the count of the empty array, then 4 for the second count and 3 for its data.
    w.Allocate(11);
    // A null pointer is accepted when the count is zero; the count is still written, so the reader
    // finds an array there.
    w.WriteBytes(nullptr, 0);
    const std::uint8_t three[] = {7, 8, 9};
    w.WriteBytes(three, 3);
    EXPECT_EQ(w.GetPosition(), 11);
    EXPECT_EQ(Bytes(w, 11), (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 7, 8, 9}));

    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_TRUE(r.ReadBytes().empty());
    EXPECT_EQ(r.GetPosition(), 4);
    EXPECT_EQ(r.ReadBytes(), (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_FALSE(r.Failed());
}

TEST(SaveStream, NamesAreTheirMemoryImage)
{
    CSaveWriter w;
    // One name takes 96 bytes: 8 of header (length at 0, capacity at 2, hash at 4) and 88 of text
    // starting at offset 8.
    w.Allocate(2 * 96);
    w.WriteName(KeyString());
    KeyString name("lamp");
    // The memcmp below covers the hash bytes as well as the text, so the hash is computed before
    // the name is written.
    name.ComputeHash();
    w.WriteName(name);
    ASSERT_EQ(w.GetPosition(), 192);
    const std::vector<std::uint8_t> empty = Bytes(w, 96);
    EXPECT_EQ(empty[0], 0);  // length
    EXPECT_EQ(empty[2], 88); // capacity
    EXPECT_EQ(std::memcmp(w.GetData() + 96, &name, 96), 0);

    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_TRUE(r.ReadName().IsEmpty());
    const KeyString back = r.ReadName();
    EXPECT_TRUE(back == name);
    EXPECT_FALSE(r.Failed());
}

TEST(SaveStream, LongNamesAreCutToTheField)
{
    // A name of a larger capacity than the field: 87 characters and a terminator.
    const std::string text(120, 'x');
    const vx::misc::THashedString<char, 128> longName(text.c_str());
    CSaveWriter w;
    // The name field stays 96 bytes even though the source string has room for 128 characters; the
    // last 4 bytes are for the int that follows.
    w.Allocate(96 + 4);
    w.WriteName(longName);
    w.WriteInt32(0x11223344); // the next field is untouched by the name
    ASSERT_FALSE(w.Failed());
    EXPECT_EQ(w.GetData()[0], 87);
    // Offset 95 is the last byte of the field, so the terminator still fits inside it.
    EXPECT_EQ(w.GetData()[8 + 87], 0);
    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_EQ(r.ReadName().ToView(), std::string(87, 'x'));
    EXPECT_EQ(r.ReadInt32(), 0x11223344);
}

TEST(SaveStream, DamagedNamesReadAsEmptyAndFail)
{
    // Four characters put the terminator at text index 4, which is block offset 8 + 4 = 12. The
    // third case overwrites just that byte, while the first claims a length of 88 that leaves no
    // room for a terminator.
    KeyString good("door");
    struct Case {
        const char* why;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"length at capacity", 0, 88},
        {"capacity not 88", 2, 40},
        {"no terminator", 8 + 4, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> block(96);
        std::memcpy(block.data(), &good, 96);
        // One byte changes per case and the rest stays a valid name, so a failure can only come
        // from that byte.
        block[c.at] = c.value;
        const auto heap = HeapCopy(block);
        CSaveReader r(heap.get(), 96);
        EXPECT_TRUE(r.ReadName().IsEmpty());
        EXPECT_TRUE(r.Failed());
    }
}

TEST(SaveStream, StoredHashIsNotTrusted)
{
    KeyString name("key");
    name.ComputeHash();
    std::vector<std::uint8_t> block(96);
    std::memcpy(block.data(), &name, 96);
    block[4] ^= 0x5A; // a bit-flipped hash
    CSaveReader r(block.data(), 96);
    // The comparison could fail if the reader had kept the flipped hash, since the original
    // carries a computed one.
    EXPECT_TRUE(r.ReadName() == name);
}

TEST(SaveStream, NameAtAnOddOffset)
{
    CSaveWriter w;
    // The leading byte puts the name at offset 1, where its numeric fields are misaligned. The
    // reader therefore can't rely on the address being suitable for a direct access to a
    // KeyString.
    w.Allocate(1 + 96);
    w.WriteByte(1);
    w.WriteName(KeyString("odd"));
    CSaveReader r(w.GetData(), w.GetSize());
    r.ReadByte();
    EXPECT_TRUE(r.ReadName() == "odd");
    EXPECT_FALSE(r.Failed());
}

TEST(SaveStream, ReadsPastTheBlockFailAndGiveZeros)
{
    // Every primitive on a block that is one byte short of it.
    struct Case {
        const char* what;
        std::size_t size;
        void (*read)(CSaveReader&);
    } cases[] = {
        {"int32", 3, [](CSaveReader& r) { EXPECT_EQ(r.ReadInt32(), 0); }},
        {"int64", 7, [](CSaveReader& r) { EXPECT_EQ(r.ReadInt64(), 0u); }},
        {"byte", 0, [](CSaveReader& r) { EXPECT_EQ(r.ReadByte(), 0); }},
        {"name", 95, [](CSaveReader& r) { EXPECT_TRUE(r.ReadName().IsEmpty()); }},
        {"bytes count", 3, [](CSaveReader& r) { EXPECT_TRUE(r.ReadBytes().empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 0xFF so that a partial read would give something other than zero; the zeros
        // expected here can't come from the data by luck.
        const auto heap = HeapCopy(std::vector<std::uint8_t>(c.size, 0xFF));
        CSaveReader r(heap.get(), static_cast<std::int32_t>(c.size));
        c.read(r);
        EXPECT_TRUE(r.Failed());
        // Once failed, everything reads as zero, even what would fit.
        EXPECT_EQ(r.ReadByte(), 0);
    }
}

TEST(SaveStream, ByteCountsAreCheckedBeforeAnyAllocation)
{
    // Four bytes follow the count, so 5 is the smallest count that is too large. The huge one
    // would overflow a signed sum of position and count (4 + 2147483647), and the negative one
    // would turn into a giant size if converted to unsigned.
    struct Case {
        const char* why;
        std::int32_t count;
    } cases[] = {
        {"more than remains", 5},
        {"huge", 0x7FFFFFFF},
        {"negative", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> block = {0, 0, 0, 0, 1, 2, 3, 4};
        std::memcpy(block.data(), &c.count, 4);
        const auto heap = HeapCopy(block);
        CSaveReader r(heap.get(), 8);
        EXPECT_TRUE(r.ReadBytes().empty());
        EXPECT_TRUE(r.Failed());
    }
}

TEST(SaveStream, WritesBeyondTheCapacityAreDropped)
{
    CSaveWriter w;
    // The first int leaves 2 bytes and the second needs 4. It is dropped whole: bytes 4 and 5 stay
    // zero and the position stays at 4.
    w.Allocate(6);
    w.WriteInt32(1);
    w.WriteInt32(2); // does not fit
    EXPECT_TRUE(w.Failed());
    w.WriteByte(3); // would fit, but the save is already broken
    EXPECT_EQ(w.GetPosition(), 4);
    EXPECT_EQ(Bytes(w, 6), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0}));

    // A writer that was never given a buffer has capacity 0, so even its first write has to fail
    // without touching memory.
    CSaveWriter none;
    none.WriteInt32(1);
    EXPECT_TRUE(none.Failed());
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(SaveStream, RawBytesHaveNoCountAndMustFit)
{
    const std::uint8_t block[] = {7, 8, 9};
    CSaveWriter w;
    // After 1 + 3 bytes one is left, so the later two-byte write can't fit and not even its first
    // byte may land.
    w.Allocate(5);
    w.WriteByte(1);
    w.WriteRaw(block, 3);
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.GetPosition(), 4);
    EXPECT_EQ(Bytes(w, 5), (std::vector<std::uint8_t>{1, 7, 8, 9, 0}));
    w.WriteRaw(block, 2); // one byte too many: nothing is copied
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(Bytes(w, 5), (std::vector<std::uint8_t>{1, 7, 8, 9, 0}));

    // A null source with a positive count and a negative count are refused even though the buffer
    // has room.
    CSaveWriter refused;
    refused.Allocate(8);
    refused.WriteRaw(nullptr, 1);
    EXPECT_TRUE(refused.Failed());
    refused.Rewind();
    refused.WriteRaw(block, -1);
    EXPECT_TRUE(refused.Failed());
}

TEST(SaveStream, AllocateKeepsThePositionAndRewindResets)
{
    CSaveWriter w;
    w.Allocate(8);
    w.WriteInt32(5);
    // Allocating again replaces the contents but not the position: the 5 written before is gone,
    // yet the next write would land at offset 4. Rewind is needed before a new save starts in the
    // buffer.
    w.Allocate(16);
    EXPECT_EQ(w.GetPosition(), 4);
    EXPECT_EQ(w.GetData()[0], 0); // the new buffer is zeroed
    w.Rewind();
    EXPECT_EQ(w.GetPosition(), 0);
    w.WriteInt32(9);
    EXPECT_EQ(w.GetSize(), 16); // the capacity, whatever one save wrote
}
