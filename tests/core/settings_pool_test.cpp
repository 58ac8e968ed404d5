/*
 * Checks the shared pool behind settings values: equal texts are stored once and counted, and
 * unused ones are collected only when the pool is large enough and too much of it is unused.
 * Groups filled with texts of a fixed size are made and dropped to steer the byte counts exactly.
 * The pool outlives the groups, so the tests measure from the totals at their start.
 */
#include "core/settings/SettingsGroup.h"
#include "core/settings/SettingsValue.h"
#include "tests/core/settings_log_capture.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

namespace {

using vx::core::CSettingsGroup;
using vx::core::CSettingsRefCountedConstString;
using Pool = vx::core::CSettingsRefCountedConstString;

// A window's worth of distinct values: count texts of 99 characters (100 bytes each).
boost::shared_ptr<CSettingsGroup> Window(const std::string& prefix, int count)
{
    auto g = boost::make_shared<CSettingsGroup>("window");
    for (int i = 0; i < count; ++i) {
        std::string value = prefix + std::to_string(i);
        // Evens out the width of the number, so each text costs the same. The prefix has to be
        // short enough for the number to survive, or the texts would no longer be distinct.
        value.resize(99, '.');
        g->AddValue("k" + std::to_string(i), value);
    }
    return g;
}

// Has to match the logged line to the letter, since Count compares whole lines.
std::string GcLine(const char* phase, std::size_t bytes)
{
    return "[core][0]: CSettingsRefCountedConstString strings gc " + std::string(phase) +
           ". bytes: " + std::to_string(bytes);
}

TEST(SettingsPool, ValuesAreSharedAndCounted)
{
    const std::size_t total = Pool::PoolTotalBytes();
    const std::size_t referenced = Pool::PoolReferencedBytes();
    {
        CSettingsGroup a("a"), b("b");
        a.AddValue("x", "shared");
        b.AddValue("y", "shared");
        b.AddValue("z", "");
        EXPECT_EQ(Pool::PoolReferenceCount("shared"), 2u);
        EXPECT_EQ(&a.GetValue("x"), &b.GetValue("y")); // one pooled copy
        // "shared" with its closing zero takes 7 bytes, counted once despite two references, and
        // the empty text takes 1. Keys and group names add nothing.
        EXPECT_EQ(Pool::PoolTotalBytes(), total + 7 + 1);
        EXPECT_EQ(Pool::PoolReferencedBytes(), referenced + 7 + 1);

        CSettingsRefCountedConstString copy = a.FindValue("x")->value;
        EXPECT_EQ(Pool::PoolReferenceCount("shared"), 3u);
        copy = "other";
        EXPECT_EQ(Pool::PoolReferenceCount("shared"), 2u);
        EXPECT_TRUE(copy == "other");
        EXPECT_TRUE(CSettingsRefCountedConstString() == CSettingsRefCountedConstString(""));
        EXPECT_TRUE(CSettingsRefCountedConstString("a") < CSettingsRefCountedConstString("b"));
    }
    // Unreferenced texts stay pooled while they are few.
    EXPECT_EQ(Pool::PoolReferenceCount("shared"), 0u);
    EXPECT_EQ(Pool::PoolReferencedBytes(), referenced);
    // "other" adds 6 bytes, "a" and "b" 2 each; with the 8 from above that makes 18.
    EXPECT_EQ(Pool::PoolTotalBytes(), total + 7 + 1 + 6 + 2 + 2);
}

TEST(SettingsPool, NothingIsCollectedBelowTheMinimumSize)
{
    vx::test::LogCapture log;
    const std::size_t total = Pool::PoolTotalBytes();
    // With everything unused the share is far past a tenth, so only the minimum size can hold the
    // collection back.
    auto window = Window("w", 40); // 4000 bytes, all unused once it goes
    window.reset();
    EXPECT_EQ(Pool::PoolTotalBytes(), total + 4000);
    EXPECT_EQ(log.CountContaining("strings gc"), 0u);
    // The same texts come back without new entries.
    const std::size_t entries = Pool::PoolEntryCount();
    window = Window("w", 40);
    EXPECT_EQ(Pool::PoolEntryCount(), entries);
    EXPECT_EQ(Pool::PoolReferencedBytes(), Pool::PoolTotalBytes());
}

TEST(SettingsPool, CollectsOnlyPastATenthUnused)
{
    vx::test::LogCapture log;
    // Unused texts from before would count towards the share and shift the limits worked out
    // below.
    ASSERT_EQ(Pool::PoolTotalBytes(), Pool::PoolReferencedBytes()); // nothing unused yet
    const std::size_t base = Pool::PoolTotalBytes();
    auto keep = Window("keep", 50); // 5000 bytes stay referenced

    // 500 of 5500 unused (9 %): kept.
    Window("one", 5).reset();
    EXPECT_EQ(Pool::PoolTotalBytes(), base + 5500);
    // 600 of 5600 (10 % in integer arithmetic): still kept.
    Window("two", 1).reset();
    // 600 * 100 / 5600 is 10 in whole numbers, and the share has to exceed 10.
    EXPECT_EQ(Pool::PoolTotalBytes(), base + 5600);
    EXPECT_EQ(log.CountContaining("strings gc"), 0u);

    // 700 of 5700 (12 %): every unused text goes.
    Window("three", 1).reset();
    // Dropping a single text crosses the limit in one step, 700 * 100 / 5700 = 12, and the one
    // collection takes the 700 bytes of all three dropped windows.
    EXPECT_EQ(Pool::PoolTotalBytes(), base + 5000);
    EXPECT_EQ(Pool::PoolReferencedBytes(), base + 5000);
    EXPECT_EQ(log.Count(GcLine("start", base + 5700)), 1u);
    EXPECT_EQ(log.Count(GcLine("end", base + 5000)), 1u);
    EXPECT_EQ(Pool::PoolReferenceCount("one0" + std::string(95, '.')), 0u);
    // The referenced values are untouched.
    EXPECT_EQ(keep->GetValue("k7"), "keep7" + std::string(94, '.'));
}

} // namespace
