#include "core/time/FrameTimer.h"

#include <gtest/gtest.h>

using namespace vx::core;

namespace {

// `frames` frames: all but the last in the first milliseconds from 0, the last
// one at `span`.
void CountFrames(CFrameStatistics& stats, int frames, std::int32_t span)
{
    for (int i = 0; i < frames - 1; ++i) stats.CountFrame(i);
    stats.CountFrame(span);
}

} // namespace

TEST(FrameTimerStatistics, RatesAreTruncatedAndLowOnesNotRecorded)
{
    struct Case {
        int frames;
        std::int32_t span;
        std::int16_t rate;
        bool recorded;
    };
    for (const Case c :
         {Case{60, 1016, 59, true}, Case{5, 1500, 3, true}, Case{4, 1500, 2, false}, Case{61, 1000, 61, true}}) {
        CFrameStatistics stats;
        CountFrames(stats, c.frames, c.span);
        EXPECT_EQ(stats.GetLastRate(), c.rate) << c.frames << " over " << c.span;
        EXPECT_EQ(stats.GetHistory()[0], c.recorded ? c.rate : 0) << c.frames;
    }
}

TEST(FrameTimerStatistics, NothingBeforeASecondHasPassed)
{
    CFrameStatistics stats;
    CountFrames(stats, 100, 999);
    EXPECT_EQ(stats.GetLastRate(), 0);
    EXPECT_EQ(stats.GetHistory()[0], 0);
}

TEST(FrameTimerStatistics, HistoryKeepsTheNewestSixtyFirst)
{
    CFrameStatistics stats;
    CountFrames(stats, 100, 1000); // the first sample: 100
    std::int32_t now = 1000;
    for (int rate = 10; rate < 70; ++rate) {
        // `rate` frames in the next second, the last one at its end
        for (int i = 1; i <= rate; ++i) stats.CountFrame(now + 1000 * i / rate);
        now += 1000;
    }
    const auto& history = stats.GetHistory();
    EXPECT_EQ(history[0], 69);
    EXPECT_EQ(history[1], 68);
    EXPECT_EQ(history[59], 10); // the first sample has dropped out
}

TEST(FrameTimerStatistics, ATimeWrapStillMeasuresTheSample)
{
    CFrameStatistics stats;
    const std::int32_t start = 0x7FFFFF00;
    stats.CountFrame(start);
    for (int i = 1; i <= 30; ++i) {
        const std::int64_t t = static_cast<std::int64_t>(start) + 1000 * i / 30;
        stats.CountFrame(static_cast<std::int32_t>(static_cast<std::uint32_t>(t)));
    }
    EXPECT_EQ(stats.GetLastRate(), 31); // 31 frames counted over exactly 1000 ms
}
