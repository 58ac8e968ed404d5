/*
 * Keeps one host pointer for the toolkit and reads it afresh in each query, so a replaced host
 * counts from the next call.
 */
#include "gui/GuiHost.h"

namespace vx::gui {

namespace {
IGuiHost* g_Host = nullptr;
} // namespace

void SetGuiHost(IGuiHost* host) { g_Host = host; }
IGuiHost* GetGuiHost() { return g_Host; }

CBaseWindow* GetTopWindow() { return g_Host ? g_Host->GetTopWindow() : nullptr; }

misc::IntVector GetDesignSize() { return g_Host ? g_Host->GetDesignSize() : misc::IntVector(1920, 1080); }

} // namespace vx::gui
