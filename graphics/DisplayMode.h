#pragma once
#include "platform/DisplayMode.h"

namespace vx::graphics {

using platform::CDisplayMode;

} // namespace vx::graphics
