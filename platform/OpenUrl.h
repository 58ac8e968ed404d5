#pragma once
// Opening a web address in the user's browser. Only http and https addresses
// are opened: anything else (a file, a program, another scheme) could make
// the desktop run what the address names. The address goes to xdg-open as
// one argument of an argument vector, never through a shell. The headless
// backend opens nothing and tells the caller so, which logs the address.
#include <string_view>

namespace vx::platform {

enum class UrlOpenResult {
    Opened,   // xdg-open was started
    Headless, // the headless backend: nothing was started
    Refused,  // not an http or https address
    Failed,   // xdg-open could not be started
};

// "http://" or "https://" (scheme in any case) followed by at least one
// character, and no space or control character anywhere.
bool IsWebAddress(std::string_view address);

// Starts xdg-open on the address and does not wait for the browser.
UrlOpenResult OpenWebAddress(std::string_view address);

} // namespace vx::platform
