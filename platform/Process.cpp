/*
 * Starts, signals and reaps child processes with fork, execve and waitpid, next to helpers for the
 * environment and program paths. Start resolves the program through FindProgram, then leaves the
 * pid and, when capturing, the pipe's read end in the object. IsRunning and Wait can both reap the
 * child; the one that does stores the status and sets m_Ended, after which the object sends no
 * more signals, since the system may give the pid to another process. ReadLine depends on the pipe
 * alone, so output can still be read after the child has ended.
 */
#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vx::platform {

bool SetEnvironmentVariable(const char* name, const char* value)
{
    if (!name || !*name) return false;
    return value ? ::setenv(name, value, 1) == 0 : ::unsetenv(name) == 0;
}

std::string FindProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The last entry sets end to the size, so start becomes size + 1 and the loop stops. Empty
    // entries are skipped, not read as the current folder.
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        const std::string dir = paths.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            struct stat st {};
            // A folder can pass the X_OK test too, so the candidate must also be a regular file.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string CurrentExecutablePath()
{
    char buffer[4096];
    // readlink writes no terminating null; the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool SignalProcess(int pid, ProcessSignal signal)
{
    const int number = signal == ProcessSignal::Terminate   ? SIGTERM
                       : signal == ProcessSignal::Interrupt ? SIGINT
                                                            : SIGKILL;
    // kill gives zero and negative pids a meaning of their own (process groups), so they are
    // refused.
    return pid > 0 && ::kill(pid, number) == 0;
}

CChildProcess::~CChildProcess()
{
    if (m_Pid > 0 && !m_Ended) {
        ::kill(m_Pid, SIGKILL);
        // The wait after SIGKILL keeps the child from staying behind as a zombie.
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
    }
    if (m_Output >= 0) ::close(m_Output);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const Environment& environment, bool captureOutput,
                          const std::string& workingFolder)
{
    // One object starts one child: m_Pid stays set after the end, so a second Start fails.
    if (m_Pid > 0 || argv.empty()) return false;
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are made.
    std::vector<std::string> env;
    // Inherited variables named in the changes are left out here and those with a value appended
    // below, so a nullopt entry simply disappears.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& change : environment)
            if (change.first == key) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& change : environment)
        if (change.second) env.push_back(change.first + "=" + *change.second);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must not change from here on.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC closes both pipe ends at execve; the copy dup2 makes on standard output lacks the
    // flag and stays open.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;

    const pid_t pid = ::fork();
    if (pid < 0) {
        if (captureOutput) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return false;
    }
    if (pid == 0) {
        if (captureOutput) ::dup2(pipeFds[1], STDOUT_FILENO);
        // Start has already succeeded for the caller by then; a failed chdir or execve shows up as
        // exit code 127 from Wait.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argp.data(), envp.data());
        ::_exit(127);
    }
    // Were the write end kept open here, read would never report the end of the output.
    if (captureOutput) {
        ::close(pipeFds[1]);
        m_Output = pipeFds[0];
    }
    m_Pid = pid;
    m_Ended = false;
    return true;
}

bool CChildProcess::IsRunning()
{
    if (m_Pid <= 0 || m_Ended) return false;
    int status = 0;
    const pid_t r = ::waitpid(m_Pid, &status, WNOHANG);
    if (r == m_Pid) {
        m_Ended = true;
        m_Status = status;
        return false;
    }
    // 0 means still running; an error (-1) counts as not running.
    return r == 0;
}

bool CChildProcess::Terminate() { return m_Pid > 0 && !m_Ended && ::kill(m_Pid, SIGTERM) == 0; }
bool CChildProcess::Interrupt() { return m_Pid > 0 && !m_Ended && ::kill(m_Pid, SIGINT) == 0; }
bool CChildProcess::Kill() { return m_Pid > 0 && !m_Ended && ::kill(m_Pid, SIGKILL) == 0; }

bool CChildProcess::Wait(int timeoutMs, int* exitCode)
{
    if (m_Pid <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!m_Ended) {
        int status = 0;
        // A negative timeout blocks in waitpid; otherwise the child is polled every 5 ms until the
        // deadline.
        const pid_t r = ::waitpid(m_Pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == m_Pid) {
            m_Ended = true;
            m_Status = status;
            break;
        }
        if (r < 0 && errno != EINTR) return false;
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An exit with 3 gives 3, an end by SIGKILL gives -9.
    if (exitCode) *exitCode = WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -WTERMSIG(m_Status);
    return true;
}

bool CChildProcess::ReadLine(std::string& line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer comes first: when "a\nb\n" arrives in one read, the next call gets "b"
        // without touching the pipe.
        const std::size_t nl = m_Buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_Buffer.substr(0, nl);
            m_Buffer.erase(0, nl + 1);
            return true;
        }
        if (m_Output < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // With a timeout of 0 nothing is read, and only a line already buffered is returned.
        if (left.count() <= 0) return false;
        pollfd p{m_Output, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[512];
        const ssize_t n = ::read(m_Output, buf, sizeof(buf));
        if (n <= 0) {
            ::close(m_Output);
            m_Output = -1;
            // Text after the last line feed is given out as a final line; the next call then
            // returns false.
            if (!m_Buffer.empty()) {
                line = m_Buffer;
                m_Buffer.clear();
                return true;
            }
            return false;
        }
        m_Buffer.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace vx::platform
