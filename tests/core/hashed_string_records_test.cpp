#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/strings/HashedString.h"

using namespace vx::misc;

namespace {

// A record as a table image stores it, with no hash yet. A namespace-scope
// constant lives in read-only memory: a comparison that wrote into it would
// fault.
alignas(2) const unsigned char kReadOnlyImage[] = {
    3,   0,   8,   0, 0, 0, 0, 0, // Length 3, Capacity 8, Hash 0, reserved
    'a', 'b', 'c', 0, 0, 0, 0, 0,
};

// Bytes of a narrow record: header then `capacity` cells.
std::vector<unsigned char> Record(unsigned length, unsigned capacity, const char* text, unsigned width = 1)
{
    std::vector<unsigned char> bytes(8 + capacity * width, 0);
    bytes[0] = length & 0xFF;
    bytes[1] = length >> 8;
    bytes[2] = capacity & 0xFF;
    bytes[3] = capacity >> 8;
    for (unsigned i = 0; text[i] && 8 + (i + 1) * width <= bytes.size(); ++i)
        bytes[8 + i * width] = static_cast<unsigned char>(text[i]);
    return bytes;
}

} // namespace

TEST(HashedStringRecords, EqualityNeverWritesIntoARecord)
{
    const CHashedString* record = HashedStringAt(kReadOnlyImage, sizeof kReadOnlyImage, 0, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->CStr(), "abc");

    const THashedString<char, 88> probe("abc");
    EXPECT_TRUE(probe.Equals(*record));
    EXPECT_TRUE(record->Equals(1, probe));
    EXPECT_FALSE((THashedString<char, 88>("abd").Equals(*record)));
    EXPECT_EQ(record->GetHash(1), 0xB193);
    EXPECT_EQ(record->Hash(), 0) << "the record's hash field must stay untouched";
    EXPECT_EQ(probe.Hash(), 0) << "nor may the other operand be written";

    // A copy the caller owns takes the computed hash.
    THashedString<char, 88> owned;
    owned.AssignString(*record);
    EXPECT_EQ(owned.ComputeHash(), 0xB193);
    EXPECT_TRUE(owned.Equals(*record));
}

TEST(HashedStringRecords, StoredHashDecidesBeforeCharacters)
{
    // A record whose stored hash does not belong to its text: hashed-string
    // equality trusts the hash, equality with a plain text looks at characters.
    std::vector<unsigned char> bytes = Record(3, 8, "abc");
    bytes[4] = 0x34;
    bytes[5] = 0x12;
    const CHashedString* record = HashedStringAt(bytes.data(), bytes.size(), 0, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE((THashedString<char, 88>("abc").Equals(*record)));
    EXPECT_TRUE(record->EqualsText(1, "abc"));
}

TEST(HashedStringRecords, RecordWrittenByTheProgramReadsBackInPlace)
{
    THashedString<char, 112> name("properties/strings.bindump");
    name.ComputeHash();
    THashedString<char16_t, 28> wide(u"arrow");
    std::vector<unsigned char> image(4 + sizeof name + sizeof wide);
    std::memcpy(image.data() + 4, &name, sizeof name);
    std::memcpy(image.data() + 4 + sizeof name, &wide, sizeof wide);

    const CHashedString* a = HashedStringAt(image.data(), image.size(), 4, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Capacity(), 112u);
    EXPECT_EQ(a->Hash(), name.Hash());
    EXPECT_TRUE(name.Equals(*a));
    const CHashedString* w = HashedStringAt(image.data(), image.size(), 4 + sizeof name, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(wide.Equals(*w));
    EXPECT_EQ(std::u16string_view(w->WStr(), w->Length()), u"arrow");
}

TEST(HashedStringRecords, DamagedRecordsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::size_t offset;
        int width;
        std::size_t size; // 0: the whole buffer
    };
    std::vector<unsigned char> badTerminator = Record(2, 4, "abcd");
    std::vector<Case> cases = {
        {"header cut short", Record(0, 4, ""), 0, 1, 6},
        {"cells cut short", Record(1, 4, "a"), 0, 1, 11},
        {"wide cells cut short", Record(1, 4, "a"), 0, 2, 0},
        {"length equals capacity", Record(4, 4, "abcd"), 0, 1, 0},
        {"length beyond capacity", Record(900, 4, "abc"), 0, 1, 0},
        {"no terminator", badTerminator, 0, 1, 0},
        {"capacity zero", Record(0, 0, ""), 0, 1, 0},
        {"offset past the end", Record(0, 4, ""), 13, 1, 0},
        {"huge offset", Record(0, 4, ""), SIZE_MAX, 1, 0},
        {"bad width", Record(1, 4, "a"), 0, 3, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t size = c.size ? c.size : c.bytes.size();
        EXPECT_EQ(HashedStringAt(c.bytes.data(), size, c.offset, c.width), nullptr);
    }
    EXPECT_EQ(HashedStringAt(nullptr, 100, 0, 1), nullptr);

    // The same records, whole and well formed, are accepted.
    std::vector<unsigned char> good = Record(3, 4, "abc");
    EXPECT_NE(HashedStringAt(good.data(), good.size(), 0, 1), nullptr);
    std::vector<unsigned char> wideGood = Record(1, 4, "a", 2);
    EXPECT_NE(HashedStringAt(wideGood.data(), wideGood.size(), 0, 2), nullptr);

    // A record at an odd address cannot be read in place.
    std::vector<unsigned char> shifted(1 + good.size());
    std::memcpy(shifted.data() + 1, good.data(), good.size());
    EXPECT_EQ(HashedStringAt(shifted.data(), shifted.size(), 1, 1), nullptr);
}
