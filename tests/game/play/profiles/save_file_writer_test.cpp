// The saved games' writer on real files: the write runs on a thread of its
// own and the file is whole once the writer is waited for or ends; a newer
// image queued while a slow write runs replaces the older queued one, and one
// write runs at a time, in the order asked.
#include "game/play/profiles/SaveFileWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::CSaveFileWriter;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

Bytes ReadBytes(const std::u16string& path)
{
    const std::string text = vx::test::ReadFileBytes(std::filesystem::path(path));
    return Bytes(text.begin(), text.end());
}

// The atomic write, slowed and watched: each write says what it wrote and
// on which thread, and the first one holds until released.
struct WatchedWrites {
    std::mutex mutex;
    std::condition_variable changed;
    bool holdFirst = false;
    bool firstStarted = false;
    bool released = false;
    int running = 0;
    int mostAtOnce = 0;
    std::vector<std::pair<std::u16string, std::uint8_t>> written; // path and first byte, in order
    std::vector<std::thread::id> threads;

    CSaveFileWriter::WriteFunction Function()
    {
        return [this](const std::u16string& path, const Bytes& bytes, bool& outOfSpace) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                mostAtOnce = std::max(mostAtOnce, ++running);
                threads.push_back(std::this_thread::get_id());
                const bool first = !firstStarted;
                firstStarted = true;
                changed.notify_all();
                if (first && holdFirst) changed.wait(lock, [this] { return released; });
            }
            const std::string text(bytes.begin(), bytes.end());
            std::filesystem::path temp = std::filesystem::path(path).string() + ".part";
            {
                std::ofstream(temp, std::ios::binary) << text;
            }
            std::filesystem::rename(temp, std::filesystem::path(path));
            const std::lock_guard<std::mutex> lock(mutex);
            written.emplace_back(path, bytes.empty() ? 0 : bytes[0]);
            --running;
            outOfSpace = false;
            return true;
        };
    }
    void WaitForFirst()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return firstStarted; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST(SaveFileWriter, WritesOffTheCallersThreadAndTheFileIsWholeOnceWaitedForOrEnded)
{
    vx::test::TempDir dir;
    const std::u16string path = dir.Wide("a.save");
    const Bytes image = Pattern(3 << 20, 0x11); // larger than any one write call takes
    {
        CSaveFileWriter writer; // the real atomic write
        writer.Queue(path, image);
        writer.Wait();
        EXPECT_EQ(ReadBytes(path), image);
        const auto outcomes = writer.TakeOutcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].Written);
        EXPECT_EQ(outcomes[0].Path, path);
        EXPECT_TRUE(writer.TakeOutcomes().empty()) << "each outcome is taken once";
    }
    WatchedWrites watch;
    const Bytes second = Pattern(1000, 0x22);
    {
        CSaveFileWriter writer(watch.Function());
        writer.Queue(path, second);
        // Ended without a wait: the write still lands.
    }
    EXPECT_EQ(ReadBytes(path), second);
    ASSERT_EQ(watch.threads.size(), 1u);
    EXPECT_NE(watch.threads[0], std::this_thread::get_id());
    EXPECT_EQ(dir.List(), std::vector<std::string>{"a.save"}) << "no temporary file is left";
}

TEST(SaveFileWriter, ANewerImageQueuedBehindASlowWriteWinsAndWritesRunOneAtATime)
{
    vx::test::TempDir dir;
    const std::u16string save = dir.Wide("a.save"), other = dir.Wide("b.save");
    WatchedWrites watch;
    watch.holdFirst = true;
    CSaveFileWriter writer(watch.Function());
    writer.Queue(save, Pattern(64, 1));
    watch.WaitForFirst();
    // While the first write holds: two newer images of the same file, and
    // another profile's file between them.
    writer.Queue(save, Pattern(64, 2));
    writer.Queue(other, Pattern(64, 9));
    writer.Queue(save, Pattern(64, 3));
    watch.Release();
    writer.Wait();

    const std::vector<std::pair<std::u16string, std::uint8_t>> expected{{save, 1}, {save, 3}, {other, 9}};
    EXPECT_EQ(watch.written, expected) << "the newest image took the older one's place, and its turn";
    EXPECT_EQ(ReadBytes(save), Pattern(64, 3));
    EXPECT_EQ(ReadBytes(other), Pattern(64, 9));
    EXPECT_EQ(watch.mostAtOnce, 1) << "never two writers at once";
    EXPECT_EQ(writer.TakeOutcomes().size(), 3u);
}

} // namespace
