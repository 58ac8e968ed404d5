#pragma once
// The demo played through in chapters, in order. Each chapter starts from the
// user folder (profiles, settings, saved game) that the chapter before it
// left in the build tree, so a failure points at one part of the game, and
// CTest runs none of the chapters after a failed one.
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace vx::test {

// Where chapter N leaves its user folder for chapter N + 1.
inline std::filesystem::path StoryFolder(int chapter)
{
    return std::filesystem::path(VX_BINARY_DIR) / "story" / ("after_chapter_" + std::to_string(chapter));
}

// Fills the fresh home with the user folder the previous chapter left (the
// first chapter starts on an empty one). The previous chapter's log and
// snapshots stay behind, so nothing of its run can pass for this one's.
// False with the reason when there is nothing to start from.
inline bool StartChapter(const GameHome& home, int chapter, std::string& error)
{
    namespace fs = std::filesystem;
    if (chapter <= 1) return true;
    const fs::path from = StoryFolder(chapter - 1);
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        error = "chapter " + std::to_string(chapter - 1) + " left no user folder at " + from.string();
        return false;
    }
    const fs::path to = home.UserFolder();
    fs::create_directories(to, ec);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "copying " + from.string() + ": " + ec.message();
        return false;
    }
    fs::remove(to / "log.vxlog", ec);
    fs::remove_all(to / "snapshots", ec);
    return true;
}

// Keeps the home's user folder for the next chapter, in place of what an
// earlier run of this chapter left. False with the reason.
inline bool KeepChapter(const GameHome& home, int chapter, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path to = StoryFolder(chapter);
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::create_directories(to, ec);
    fs::copy(home.UserFolder(), to, fs::copy_options::recursive, ec);
    if (ec) {
        error = "keeping " + home.UserFolder() + " as " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Reports a chapter's wall time when it ends, on standard output and as a
// property of the test's result.
class ChapterTimer {
public:
    explicit ChapterTimer(int chapter) : m_Chapter(chapter) {}
    ~ChapterTimer()
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
        std::printf("story chapter %d: %.1f s of wall time\n", m_Chapter, seconds);
        ::testing::Test::RecordProperty("wall_time_s", std::to_string(seconds));
    }
    ChapterTimer(const ChapterTimer&) = delete;
    ChapterTimer& operator=(const ChapterTimer&) = delete;

private:
    int m_Chapter;
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

} // namespace vx::test
