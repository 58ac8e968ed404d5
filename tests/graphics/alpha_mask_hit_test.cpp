// Hit tests of the alpha-mask table: runs in both scan orders, uniform
// entries, the image's borders, and the search, which must look only at
// entries inside the table.
#include "tests/graphics/alpha_mask_fixture.h"

#include <string>
#include <vector>

namespace {

using namespace vx::graphics;
using namespace vx::test;

struct RunCase {
    const char* name;
    std::uint16_t width, height;
    std::uint8_t order;
    std::vector<std::uint16_t> runs;
    const char* answers; // row by row, rows separated by '|'
};

TEST_F(AlphaMaskTest, RunsAnswerInScanOrder)
{
    const std::vector<RunCase> cases = {
        {"rows_3t_2o", 5, 1, kAlphaScanRows, {T(3), O(2)}, "00011"},
        {"columns_3t_2o", 1, 5, kAlphaScanColumns, {T(3), O(2)}, "0|0|0|1|1"},
        // Index x + y*width against y + x*height on a picture that is not square.
        {"rows_2x3", 2, 3, kAlphaScanRows, {T(1), O(2), T(3)}, "01|10|00"},
        {"columns_2x3", 2, 3, kAlphaScanColumns, {T(1), O(2), T(3)}, "00|10|10"},
        // Any order other than 1 scans columns.
        {"order_7", 2, 3, 7, {T(1), O(2), T(3)}, "00|10|10"},
        // Runs of length 0 are skipped, whatever their answer.
        {"zero_runs", 5, 1, kAlphaScanRows, {O(0), T(3), O(0), T(0), O(2)}, "00011"},
        // Past the sum of all runs: transparent.
        {"short_runs", 5, 1, kAlphaScanRows, {T(1), O(2)}, "01100"},
        {"no_runs", 3, 1, kAlphaScanRows, {}, "000"},
    };
    std::vector<AlphaMaskRecord> records;
    for (const RunCase& c : cases) records.push_back(Runs(c.name, c.width, c.height, c.order, c.runs));
    ASSERT_TRUE(LoadBlock(BuildImage(records)));
    for (const RunCase& c : cases) EXPECT_EQ(Answers(c.name, c.width, c.height), c.answers) << c.name;
}

TEST_F(AlphaMaskTest, UniformEntriesReadNoRunData)
{
    Bytes image = BuildImage({Uniform("clear", 4, 3, false), Uniform("solid", 4, 3, true)});
    // Offsets that point nowhere: a uniform entry must not look at them.
    for (std::size_t i = 0; i < 2; ++i) {
        PutU32(image, EntryAt(i) + 100, 0xFFFFFFF0u);
        PutU32(image, EntryAt(i) + 104, 0xFFFFFFF0u);
    }
    ASSERT_TRUE(LoadBlock(image));
    EXPECT_EQ(Answers("solid", 4, 3), "1111|1111|1111");
    EXPECT_EQ(Answers("clear", 4, 3), "0000|0000|0000");
}

TEST_F(AlphaMaskTest, PixelsOutsideThePictureAreNoHit)
{
    // Row 0 transparent, row 1 opaque: (3, 0) would be index 3, the first
    // pixel of row 1, if the width were not respected.
    ASSERT_TRUE(
        LoadBlock(BuildImage({Runs("rows", 3, 2, kAlphaScanRows, {T(3), O(3)}),
                              Runs("columns", 3, 2, kAlphaScanColumns, {T(2), O(4)}), Uniform("solid", 3, 2, true)})));
    EXPECT_EQ(Answers("rows", 3, 2), "000|111");
    EXPECT_EQ(Answers("columns", 3, 2), "011|011");
    for (const char* id : {"rows", "columns", "solid"}) {
        EXPECT_TRUE(table.HitTest(id, 2, 1)) << id; // the last pixel inside
        for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {3, 1}, {2, 2}, {-1, 1}, {2, -1}, {INT32_MAX, 1}, {INT32_MIN, 0}})
            EXPECT_FALSE(table.HitTest(id, x, y)) << id << " " << x << "," << y;
    }
}

TEST_F(AlphaMaskTest, TrailingHalfWordIsNoRun)
{
    Bytes image = BuildImage({Runs("odd", 2, 1, kAlphaScanRows, {T(1), O(1)})});
    PutU32(image, EntryAt(0) + 104, 3);
    ASSERT_TRUE(LoadBlock(image));
    EXPECT_EQ(Answers("odd", 2, 1), "00");
}

TEST_F(AlphaMaskTest, FindsEveryIdAndNothingElse)
{
    // Prefixes, bytes above 0x7F and lengths that sort apart from their text.
    const std::vector<std::string> ids = {"a",
                                          "ab",
                                          "abc",
                                          "b",
                                          "ba",
                                          "item_01",
                                          "item_02",
                                          "item_10",
                                          "Z",
                                          "_",
                                          "\xC3\xA9t\xC3\xA9",
                                          "\xFF",
                                          std::string(87, 'q')};
    std::vector<AlphaMaskRecord> records;
    for (std::size_t i = 0; i < ids.size(); ++i)
        records.push_back(Uniform(ids[i], static_cast<std::uint16_t>(i + 1), 1, true));
    ASSERT_TRUE(LoadBlock(BuildImage(records)));
    ASSERT_EQ(table.EntryCount(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const AlphaMaskEntry* entry = table.Find(ids[i].c_str());
        ASSERT_NE(entry, nullptr) << ids[i];
        EXPECT_EQ(entry->Width(), i + 1) << ids[i];
        EXPECT_TRUE(table.HitTest(ids[i].c_str(), 0, 0)) << ids[i];
        AlphaMaskIdKey key(ids[i].c_str());
        EXPECT_EQ(table.Find(key), entry) << ids[i];
    }
    for (const std::string& absent :
         {std::string(), std::string("0"), std::string("aa"), std::string("abcd"), std::string("item_1"),
          std::string("\xFF\xFF"), std::string("zzz"), std::string(88, 'q')}) {
        EXPECT_EQ(table.Find(absent.c_str()), nullptr) << absent;
        EXPECT_FALSE(table.HitTest(absent.c_str(), 0, 0)) << absent;
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

// The bytes after the last entry are run data, not entries: a search for a key
// beyond every id must not test them. Each case puts a forged entry for the
// key right after the table's entries, where an entry N would be.
TEST_F(AlphaMaskTest, SearchStaysInsideTheTable)
{
    struct Case {
        const char* name;
        std::vector<AlphaMaskRecord> records;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one", {Uniform("m", 1, 1, false)}},
        {"two", {Uniform("a", 1, 1, false), Uniform("m", 1, 1, false)}},
        {"five",
         {Uniform("a", 1, 1, false), Uniform("b", 1, 1, false), Uniform("c", 1, 1, false), Uniform("d", 1, 1, false),
          Uniform("m", 1, 1, false)}},
    };
    const Bytes forged = BuildImage({Uniform("zzz", 1, 1, true)});
    for (const Case& c : cases) {
        Bytes image = BuildImage(c.records);
        image.insert(image.end(), forged.begin() + EntryAt(0), forged.begin() + EntryAt(1));
        ASSERT_TRUE(LoadBlock(image)) << c.name;
        EXPECT_EQ(table.EntryCount(), c.records.size()) << c.name;
        EXPECT_EQ(table.Find("zzz"), nullptr) << c.name;
        EXPECT_FALSE(table.HitTest("zzz", 0, 0)) << c.name;
        EXPECT_EQ(table.GetEntry(c.records.size()), nullptr) << c.name;

        // And with the block ending right after the entries, nothing past it is read.
        ASSERT_TRUE(LoadBlock(BuildImage(c.records))) << c.name;
        EXPECT_FALSE(table.HitTest("zzz", 0, 0)) << c.name;
        EXPECT_FALSE(table.HitTest("", 0, 0)) << c.name;
    }
}

TEST_F(AlphaMaskTest, NothingLoadedAnswersFalse)
{
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.Find("a"), nullptr);
    EXPECT_FALSE(table.HitTest("a", 0, 0));
    EXPECT_EQ(table.GetEntry(0), nullptr);
}

} // namespace
