#pragma once
// Termination requests: SIGTERM and SIGINT set a flag (async-signal-safe) that
// the message pump polls; it then posts WM_ENDSESSION to the main window, so
// the program quits through its ordinary path.
namespace vx::platform {

// Installs the handlers for SIGTERM and SIGINT. Later calls do nothing.
void InstallTerminationHandler();
// True once for each request that arrived since the last call.
bool TakeTerminationRequest();
// The same as a signal, for code that wants the program to end that way.
void RequestTermination();

} // namespace vx::platform
