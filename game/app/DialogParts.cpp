/*
 * Helpers that dialogs share for loading their declaration, finding their widgets, reading texts
 * and placing themselves. A missing declaration or widget is logged and reported through the
 * return value, so a dialog can carry on with the parts it has.
 */
#include "game/app/DialogParts.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "frame/Application.h"
#include "game/play/GuiDeclaration.h"
#include "game/play/dialogs/WindowFader.h"
#include "graphics/Renderer.h"
#include "gui/Window.h"

namespace game {

bool LoadDialogDeclaration(vx::gui::CBaseWidget& dialog, const char* windowId)
{
    if (LoadWindowDeclaration(dialog, windowId)) return true;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "no window \"%s\" in the GUI declarations",
                                     windowId);
    return false;
}

// Returns a borrowed pointer: the dialog's widget tree keeps the widget alive. A widget of the
// wrong kind is treated like a missing one, and the warning tells the two apart.
vx::gui::CBaseWidget* FindDialogPart(const vx::gui::CBaseWidget& dialog, const char* windowId, const char* id,
                                     bool (*isKind)(const vx::gui::CBaseWidget*))
{
    vx::gui::CBaseWidget* widget = dialog.FindChild(vx::misc::CInternedString(id), true).get();
    if (widget && isKind(widget)) return widget;
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "window \"%s\" has no %s \"%s\": left out",
                                     windowId, widget ? "usable widget" : "widget", id);
    return nullptr;
}

std::u16string StringText(std::int32_t id)
{
    const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
    // Building a string from a null pointer is undefined, so an id without text becomes an empty
    // string.
    return text ? std::u16string(text) : std::u16string();
}

vx::misc::IntVector DesignSize()
{
    const vx::core::CApplication* app = vx::core::CApplication::Instance();
    return app ? app->GetRenderer().GetSourceSize() : vx::misc::IntVector(1920, 1080);
}

vx::gui::CBaseWindow* GetOpener(const vx::gui::CBaseWindow& dialog)
{
    vx::gui::CBaseWindow* parent = dialog.GetParentWindow();
    // A fader may stand between a dialog and its opener; its own parent is then the window wanted.
    // A null parent fails the cast and is returned as null.
    if (dynamic_cast<const CWindowFader*>(parent)) return parent->GetParentWindow();
    return parent;
}

void CentreOnDesignScreen(vx::gui::CBaseWindow& dialog)
{
    const vx::misc::IntVector design = DesignSize();
    const vx::misc::FloatVector size = dialog.GetSize();
    const vx::gui::CBaseWindow* parent = dialog.GetParentWindow();
    const vx::misc::FloatVector at = parent ? parent->GetAbsolutePosition(true) : vx::misc::FloatVector();
    // The position is relative to the parent, so the parent's place is subtracted. A 600 by 400
    // dialog on 1920 by 1080 belongs at (660, 340); under a parent at (100, 50) it is set to (560,
    // 290).
    dialog.SetPosition((static_cast<float>(design.X) - size.X) / 2.0f - at.X,
                       (static_cast<float>(design.Y) - size.Y) / 2.0f - at.Y);
}

} // namespace game
