// Chapter 1's two runs twice, headless, each time from an empty user folder
// with one seed: the saved game the chapter leaves is the same byte for
// byte, and each run's log the same line for line once times are masked.
// The first run ends with the system's quit, which arrives after however
// many idle frames the machine ran by then: the count of frames in its log
// is a time too, and so is the play timer in the save that quit writes,
// which the second run replaces.
#include "tests/e2e/GameRun.h"
#include "tests/e2e/UntimedLog.h"
#include "tests/story/StorySteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vx::test::story;

std::vector<std::string> WithoutFrameCount(std::vector<std::string> lines)
{
    for (std::string& line : lines)
        if (line.ends_with(" frames presented")) line = "[renderer][1]: N frames presented";
    return lines;
}

TEST(DemoStoryTwice, TheFirstStartTwiceLeavesTheSameSaveAndLogs)
{
    struct Run {
        std::vector<std::string> firstLog, secondLog;
        std::string save;
    } runs[2];
    // The first run's end: the frame its last snapshot would show (headless,
    // the log names it all the same).
    const int last = FrameOfClick(FirstStart::kEnd);
    for (Run& run : runs) {
        vx::test::GameHome home;
        ASSERT_TRUE(RunRecordingUntil(home, FirstStartRecording(), "snapshot of frame " + std::to_string(last),
                                      {game::kSnapshotFramesOption, std::to_string(last)}, vx::test::Headless()))
            << home.Log();
        run.firstLog = WithoutFrameCount(vx::test::UntimedLog(home.Log(), home.dir.Utf8()));
        ASSERT_TRUE(vx::test::RunRecording(home, TutorialEndRecording())) << home.Log();
        run.secondLog = vx::test::UntimedLog(home.Log(), home.dir.Utf8());
        run.save = SaveBytes(home);
    }
    ASSERT_GE(runs[0].save.size(), 212u);
    EXPECT_TRUE(runs[0].save == runs[1].save) << "the saves differ";
    for (auto log : {&Run::firstLog, &Run::secondLog}) {
        const std::vector<std::string>&a = runs[0].*log, &b = runs[1].*log;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "line " << i;
    }
}

} // namespace
