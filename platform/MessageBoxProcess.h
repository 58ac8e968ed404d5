#pragma once
// The SDL backend's message box as a process of its own: this executable
// started again under the name "vx-message-box", which shows the box before
// anything else of the program runs and ends when it is closed. SDL shows its
// X11 box from a child it forks; forked from the program, that child would
// take on the program's signal handlers (and ignore SIGTERM), hold its log
// file and pipes, and outlive it. The box process dies with the program
// (and SDL's child with it), has the default signal handlers, no descriptor
// of the program's but /dev/null for its standard ones, and a UTF-8 locale,
// so the box draws its text right whatever the program's locale.
#include <string>

namespace vx::platform::detail {

// The box's process id, or -1 when it cannot be started.
int StartMessageBoxProcess(const std::string& caption, const std::string& text);
// Waits for its end, leaving it to be reaped (so its id names no other
// process while EndMessageBoxProcess may still be called): true when the box
// was shown and closed.
bool WaitMessageBoxProcess(int pid);
void ReapMessageBoxProcess(int pid);
// Ends it (and its box) at once.
void EndMessageBoxProcess(int pid);

} // namespace vx::platform::detail
