// One copy per user and product: the lock, the wake-up and its files.
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vx::platform::CInstanceLock;

// Each test gets a fresh runtime folder, so its lock and socket files cannot meet those of a
// running copy or of another test.
struct InstanceLock : ::testing::Test {
    vx::test::TempDir runtime;
    void SetUp() override { vx::platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", runtime.Utf8().c_str()); }
};

TEST_F(InstanceLock, SecondHolderFailsAndWakesTheFirst)
{
    // Both holders live in one process and must still exclude each other.
    CInstanceLock first, second;
    ASSERT_TRUE(first.Acquire("GardenMutexVX"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(first.TakeWakeUp());
    // The failed attempt is itself the knock: nothing else is called before the first holder sees
    // its wake-up.
    EXPECT_FALSE(second.Acquire("GardenMutexVX"));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(first.TakeWakeUp());
    EXPECT_FALSE(first.TakeWakeUp()) << "one knock, one wake-up";
    // Another product is another lock.
    CInstanceLock other;
    EXPECT_TRUE(other.Acquire("OrchardMutexVX"));
    first.Release();
    // An object whose Acquire failed can be used again once the holder lets go.
    EXPECT_TRUE(second.Acquire("GardenMutexVX"));
}

TEST_F(InstanceLock, FilesLiveInTheRuntimeFolderAndAStaleSocketIsReplaced)
{
    // The name holds a space, slashes and "..", which must not lead the file out of the folder or
    // into a subfolder.
    const std::string lock = CInstanceLock::LockPath("Garden MutexVX/../x");
    const std::string socket = CInstanceLock::SocketPath("Garden MutexVX/../x");
    EXPECT_EQ(std::filesystem::path(lock).parent_path(), runtime.Path());
    EXPECT_EQ(std::filesystem::path(lock).filename().string().find('/'), std::string::npos);
    EXPECT_NE(lock, CInstanceLock::LockPath("Garden MutexVX/../y")) << "names differ by their hash";
    {
        // The inner block ends the lock's life without a call to Release, so the check after it
        // shows that destruction removes the socket.
        CInstanceLock a;
        ASSERT_TRUE(a.Acquire("Garden MutexVX/../x"));
        EXPECT_TRUE(std::filesystem::exists(socket));
    }
    EXPECT_FALSE(std::filesystem::exists(socket));
    // Without a private runtime folder the names carry the user id.
    vx::platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", nullptr);
    const std::filesystem::path shared = CInstanceLock::LockPath("GardenMutexVX");
    EXPECT_EQ(shared.parent_path(), std::filesystem::path(vx::platform::TemporaryFolder()));
    // The pattern is the name, eight hex digits of hash and the user id; in a folder shared by all
    // users the id keeps their locks apart.
    EXPECT_THAT(shared.filename().string(), testing::MatchesRegex("GardenMutexVX-[0-9a-f]{8}-[0-9]+\\.lock"));
}

TEST_F(InstanceLock, AnotherProcessIsRefused)
{
    CInstanceLock first;
    ASSERT_TRUE(first.Acquire("GardenMutexVX"));
    // A shell in another process cannot take the lock (flock -n fails).
    const std::string flock = vx::platform::FindProgram("flock");
    if (flock.empty()) GTEST_SKIP() << "flock(1) is not installed";
    vx::platform::CChildProcess child;
    // With -n, flock gives up at once with a non-zero code instead of waiting; when it gets the
    // lock it runs "true", which exits with 0.
    ASSERT_TRUE(child.Start({flock, "-n", CInstanceLock::LockPath("GardenMutexVX"), "true"}));
    int code = 0;
    ASSERT_TRUE(child.Wait(10000, &code));
    EXPECT_NE(code, 0);
    first.Release();
    vx::platform::CChildProcess again;
    // The same command succeeds after the release, which shows that the refusal above came from
    // the held lock and not from a broken call.
    ASSERT_TRUE(again.Start({flock, "-n", CInstanceLock::LockPath("GardenMutexVX"), "true"}));
    ASSERT_TRUE(again.Wait(10000, &code));
    EXPECT_EQ(code, 0);
}

} // namespace
