#pragma once
namespace vx::platform {
// Opens an empty window and returns when it is closed (SDL backend); the
// headless backend returns at once.
void RunEmptyWindow(const char* title);
} // namespace vx::platform
