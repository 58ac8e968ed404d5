#pragma once
// Windows of the game are loaded from the "window" declarations of the GUI
// settings group, with "GUITemplates" as their templates. The application
// holds both; a window made without one (tools, tests) reads the files.
#include "gui/Widget.h"

namespace game {

// Loads the widget from the window declaration of that id; false (and the
// widget stays as it is) when there is none.
bool LoadWindowDeclaration(vx::gui::CBaseWidget& widget, const char* id);
// The same for a top-level declaration of another tag ("button_widget").
bool LoadWidgetDeclaration(vx::gui::CBaseWidget& widget, const char* tag, const char* id);

} // namespace game
