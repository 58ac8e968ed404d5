#pragma once
// What the front-end dialogs share: loading a window declaration with a log
// line when it is missing, finding the named widgets of a declaration (a
// missing one, or one of another kind, is logged once and left null, so a
// dialog uses only the parts it has), string-table texts, and centring a
// dialog on the design screen under its parent window.
#include "gui/Widget.h"

#include <cstdint>
#include <string>

namespace vx::gui {
class CBaseWindow;
} // namespace vx::gui

namespace game {

// Loads the window declaration of that id; false with a log line without one.
bool LoadDialogDeclaration(vx::gui::CBaseWidget& dialog, const char* windowId);

// The widget of that id anywhere in the dialog, or null with a log line.
vx::gui::CBaseWidget* FindDialogPart(const vx::gui::CBaseWidget& dialog, const char* windowId, const char* id,
                                     bool (*isKind)(const vx::gui::CBaseWidget*));

template <class T>
T* FindDialogPart(const vx::gui::CBaseWidget& dialog, const char* windowId, const char* id)
{
    return static_cast<T*>(FindDialogPart(dialog, windowId, id, [](const vx::gui::CBaseWidget* widget) {
        return dynamic_cast<const T*>(widget) != nullptr;
    }));
}

// The string-table text of that id; empty when the table has none.
std::u16string StringText(std::int32_t id);

// The renderer's design size (1920 by 1080 without an application).
vx::misc::IntVector DesignSize();

// The window that opened the dialog: the parent of the window fader the
// dialog is shown in, or its parent window when it is shown without one.
vx::gui::CBaseWindow* GetOpener(const vx::gui::CBaseWindow& dialog);

// Places the dialog so that it stands in the middle of the design screen
// while its parent window is where it is.
void CentreOnDesignScreen(vx::gui::CBaseWindow& dialog);

} // namespace game
