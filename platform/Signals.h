#pragma once
// Termination requests: SIGTERM and SIGINT set a flag (async-signal-safe) that
// the message pump polls; it then posts WM_ENDSESSION to the main window, so
// the program quits through its ordinary path.
namespace vx::platform {

// Installs the handlers for SIGTERM and SIGINT. Later calls do nothing.
void InstallTerminationHandler();
// Gives both signals their default action back (when the program's run ends
// before the process does); pending requests are dropped.
void RemoveTerminationHandler();
// True once for each request that arrived since the last call.
bool TakeTerminationRequest();
// A request is waiting for TakeTerminationRequest (it stays waiting).
bool IsTerminationRequested();
// The same as a signal, for code that wants the program to end that way.
void RequestTermination();

} // namespace vx::platform
