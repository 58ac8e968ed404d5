/*
 * Checks that an address is a plain http or https one and passes it to xdg-open in a detached
 * process. The address travels as a single program argument, with no shell to interpret it. The
 * caller waits only for a short-lived middle process, not for the browser.
 */
#include "platform/OpenUrl.h"

#include "platform/Platform.h"
#include "platform/Process.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vx::platform {

namespace {

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool IsWebAddress(std::string_view address)
{
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    if (address.size() <= rest) return false;
    // Refuses spaces and control characters. The cast keeps bytes from 0x80 up, as in UTF-8, from
    // comparing as negative.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

UrlOpenResult OpenWebAddress(std::string_view address)
{
    if (!IsWebAddress(address)) return UrlOpenResult::Refused;
    if (ActiveBackend() == Backend::Headless) return UrlOpenResult::Headless;
    const std::string program = FindProgram("xdg-open");
    if (program.empty()) return UrlOpenResult::Failed;

    // Prepared before fork: after it only async-signal-safe calls are made.
    std::string path = program;
    std::string name = "xdg-open";
    std::string url(address);
    char* argv[] = {name.data(), url.data(), nullptr};

    // The middle child starts xdg-open and ends at once, so the browser is
    // never this process's child and leaves no zombie behind.
    const pid_t middle = ::fork();
    if (middle < 0) return UrlOpenResult::Failed;
    if (middle == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execv(path.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        // Retried when a signal interrupts it, so the middle child is still reaped.
        waited = ::waitpid(middle, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != middle) return UrlOpenResult::Failed;
    // Success means the second fork worked; how xdg-open itself fares is not reported.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? UrlOpenResult::Opened : UrlOpenResult::Failed;
}

} // namespace vx::platform
