#pragma once
// Child processes and the process environment, for tools and for the tests
// that run the real executable (headless or on an X server of their own).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::platform {

// Sets (or, with a null value, removes) a variable of this process's environment.
bool SetEnvironmentVariable(const char* name, const char* value);
// The full path of a program found on $PATH; empty when there is none.
std::string FindProgram(const std::string& name);
// The running executable's full path; empty when unknown.
std::string CurrentExecutablePath();

// Sends SIGTERM, SIGINT or SIGKILL to a process of the user's (for tests
// and tools that look after processes they did not start); false when it
// cannot be sent (no such process).
enum class ProcessSignal { Terminate, Interrupt, Kill };
bool SignalProcess(int pid, ProcessSignal signal);

class CChildProcess {
public:
    // Variables to set in the child's environment (nullopt removes one).
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    CChildProcess() = default;
    // A child still running is killed and reaped.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts argv[0] (a path, or a name looked up on $PATH) with the
    // arguments. With captureOutput its standard output can be read with
    // ReadLine; otherwise it is inherited. workingFolder empty: ours.
    bool Start(const std::vector<std::string>& argv, const Environment& environment = {}, bool captureOutput = false,
               const std::string& workingFolder = {});
    bool IsRunning();
    int Pid() const { return m_Pid; }

    bool Terminate(); // SIGTERM
    bool Interrupt(); // SIGINT
    bool Kill();      // SIGKILL

    // Waits up to timeoutMs (negative: without limit) for the end. True when
    // it ended; then exitCode is its status, or -signal when a signal ended it.
    bool Wait(int timeoutMs, int* exitCode = nullptr);
    // One line of the captured output without its line feed; false at the
    // end of the output or when none came within timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);

private:
    int m_Pid = -1;
    int m_Output = -1;
    bool m_Ended = false;
    int m_Status = 0;
    std::string m_Buffer;
};

} // namespace vx::platform
