/*
 * Finds a declaration by tag and id and loads a widget from it. LoadWindowDeclaration is the same
 * search with the tag fixed to "window". The application's settings come first, and the two XML
 * files are read only when those have no "GUI" group.
 */
#include "game/play/GuiDeclaration.h"

#include "core/settings/SettingsGroup.h"
#include "frame/Application.h"

namespace game {

namespace {
constexpr const char* kTemplatesFile = "properties/guitemplates.xml";
constexpr const char* kGuiFile = "properties/gui.xml";
} // namespace

bool LoadWindowDeclaration(vx::gui::CBaseWidget& widget, const char* id)
{
    return LoadWidgetDeclaration(widget, "window", id);
}

bool LoadWidgetDeclaration(vx::gui::CBaseWidget& widget, const char* tag, const char* id)
{
    const vx::core::CApplication* app = vx::core::CApplication::Instance();
    const vx::core::CSettingsGroup* settings = app ? app->GetSettings() : nullptr;
    // Declared outside the if because settings may point at it until the function returns.
    vx::core::CSettingsGroup files;
    if (!settings || !settings->FindChild(vx::core::SettingsKey("GUI"))) {
        files.LoadXml(kTemplatesFile);
        files.LoadXml(kGuiFile);
        settings = &files;
    }
    const vx::core::CSettingsGroupPtr templates = settings->FindChild(vx::core::SettingsKey("GUITemplates"));
    const vx::core::CSettingsGroupPtr gui = settings->FindChild(vx::core::SettingsKey("GUI"));
    const vx::core::CSettingsGroupPtr node =
        gui ? gui->FindChildWithValue(vx::core::SettingsKey(tag), vx::core::SettingsKey("id"), id) : nullptr;
    // Tested before widget.Load, so a missing group or id leaves the widget untouched.
    if (!node) return false;
    widget.Load(*node, templates ? *templates : *vx::core::CSettingsGroup::EmptyGroup());
    return true;
}

} // namespace game
