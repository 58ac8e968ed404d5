#pragma once
// What the toolkit asks of the application that drives it. The application
// frame stands above the toolkit, so the toolkit reaches it only through this
// interface: the frame installs itself with SetGuiHost. Without a host there
// is no top window and no settings, and the design space is 1920 by 1080.
#include "core/math/Vector.h"

namespace vx::core {
class CSettingsGroup;
} // namespace vx::core

namespace vx::gui {

class CBaseWindow;

class IGuiHost {
public:
    // The window that receives input: the main window's innermost modal
    // window; null when there is none.
    virtual CBaseWindow* GetTopWindow() = 0;
    // The application's settings tree; null when there is none.
    virtual const core::CSettingsGroup* GetSettings() = 0;
    // The design space the windows are composed in (the renderer's source size).
    virtual misc::IntVector GetDesignSize() = 0;

protected:
    ~IGuiHost() = default;
};

// The host is not owned; it must outlive every call into the toolkit, or be
// set back to null first.
void SetGuiHost(IGuiHost* host);
IGuiHost* GetGuiHost();

CBaseWindow* GetTopWindow();
misc::IntVector GetDesignSize();

} // namespace vx::gui
