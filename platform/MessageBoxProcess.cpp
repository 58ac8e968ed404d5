#include "platform/MessageBoxProcess.h"

#include "platform/Process.h"

#include <SDL.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vx::platform::detail {

namespace {

constexpr const char* kProcessName = "vx-message-box";
// The box process's exit codes.
constexpr int kClosed = 0, kNotShown = 1;

pid_t g_BoxProcess = 0;

// SDL's child, which shows the box, dies with the box process too.
void DieWithTheBoxProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_BoxProcess) _exit(kNotShown);
}

// Runs before anything else of the program (glibc hands the main program's
// initialisers the arguments) when this is the box process.
void RunAsBoxProcess(int argc, char** argv, char**)
{
    if (argc != 3 || !argv || !argv[0] || std::strcmp(argv[0], kProcessName) != 0) return;
    // SDL's box takes its locale from the environment and draws UTF-8 text
    // right only in a UTF-8 one.
    const char* locale = std::setlocale(LC_ALL, "");
    if (!locale || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setenv("LC_ALL", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    g_BoxProcess = getpid();
    pthread_atfork(nullptr, nullptr, DieWithTheBoxProcess);
    const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, argv[1], argv[2], nullptr);
    _exit(shown == 0 ? kClosed : kNotShown);
}

[[gnu::used, gnu::section(".init_array")]] void (*const kRunAsBoxProcess)(int, char**, char**) = RunAsBoxProcess;

} // namespace

int StartMessageBoxProcess(const std::string& caption, const std::string& text)
{
    const std::string program = CurrentExecutablePath();
    if (program.empty()) return -1;
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls until exec.
    std::string name = kProcessName, c = caption, t = text;
    char* argv[] = {name.data(), c.data(), t.data(), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid > 0) return pid;
    // The box goes when the program goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kNotShown);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int s = 1; s < NSIG; ++s) sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0)
        for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    if (close_range(3, ~0u, 0) != 0)
        for (int fd = 3; fd < 4096; ++fd) close(fd);
    execve(program.c_str(), argv, environ);
    _exit(kNotShown);
}

bool WaitMessageBoxProcess(int pid)
{
    siginfo_t info{};
    int r;
    do {
        r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    return r == 0 && info.si_code == CLD_EXITED && info.si_status == kClosed;
}

void ReapMessageBoxProcess(int pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

void EndMessageBoxProcess(int pid)
{
    if (pid > 0) kill(pid, SIGKILL);
}

} // namespace vx::platform::detail
