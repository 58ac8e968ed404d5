#pragma once
namespace vx::platform {
// The kernel's release as major and minor numbers ("6.1.0-13-amd64" gives 6
// and 1). False (both 0) when it cannot be read.
bool GetSystemVersion(int& major, int& minor);
} // namespace vx::platform
