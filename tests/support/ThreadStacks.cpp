/*
 * Builds a text report on a process from two sources. The kernel's view comes first, one line per
 * thread read from /proc, and then gdb attaches and its backtraces are appended line by line. When
 * gdb is absent or does not start, the kernel's part is still returned with a note.
 */
#include "tests/support/ThreadStacks.h"

#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <sstream>

namespace vx::test {

namespace {
// A /proc file's first line.
std::string FirstLine(const std::filesystem::path& path)
{
    const std::string text = ReadFileBytes(path);
    return text.substr(0, text.find('\n'));
}

// The state letter of a /proc stat line: the field after the name's closing bracket.
std::string StateOf(const std::string& stat)
{
    // The name may itself hold brackets, so the last one counts: in "12 (a) b) S 1" it is the one
    // after b, and two places on stands "S". A line that is empty or too short gives "?".
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? "?" : stat.substr(close + 2, 1);
}

std::string KernelView(int pid)
{
    std::ostringstream out;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // If the folder can't be opened, the error code leaves an end iterator and the text stays
    // empty.
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec))
        out << "  thread " << task.path().filename().string() << " " << FirstLine(task.path() / "comm") << ": state "
            << StateOf(FirstLine(task.path() / "stat")) << ", waits in " << FirstLine(task.path() / "wchan") << "\n";
    return out.str();
}
} // namespace

std::string ThreadStacks(int pid)
{
    if (pid <= 0 || !std::filesystem::exists("/proc/" + std::to_string(pid)))
        return "\n(the process has ended: no stacks)\n";
    // The kernel's view is taken before gdb attaches, since attaching stops the threads and would
    // change the states shown.
    std::string text = "\nthreads of process " + std::to_string(pid) + ":\n" + KernelView(pid);
    if (platform::FindProgram("gdb").empty()) return text + "(no gdb: no user stacks)\n";
    platform::CChildProcess gdb;
    if (!gdb.Start({"gdb", "-nx", "-batch", "-p", std::to_string(pid), "-ex", "set pagination off", "-ex",
                    "thread apply all bt 40"},
                   {}, true))
        return text + "(gdb did not start)\n";
    // A stuck gdb must not hold the test up: it gets a minute.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The time is checked between lines only, so the last read can run past the minute by its own
    // limit.
    std::string line;
    while (std::chrono::steady_clock::now() < end && gdb.ReadLine(line, 5000)) text += line + "\n";
    if (!gdb.Wait(5000)) gdb.Kill();
    return text;
}

} // namespace vx::test
