// Fuzzes the window and template declarations through the widget factory:
// the input's root element is the templates root, and each of its "window"
// children is loaded as a window (as is the root element itself), laid out,
// updated, resized and fed a few events in both phases, keys included.
#include "core/settings/SettingsGroup.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void Exercise(const vx::core::CSettingsGroup& node, const vx::core::CSettingsGroup& templates)
{
    boost::intrusive_ptr<vx::gui::CWindow> window(new vx::gui::CWindow);
    window->Load(node, templates);
    window->Layout();
    window->UpdateTree();
    for (int phase = 0; phase < 2; ++phase) {
        const bool p = phase == 1;
        window->OnMouseMove({10, 10}, 0, p);
        window->OnMouseDown({10, 10}, 0, 0, p);
        window->OnMouseUp({12, 12}, 0, 0, p);
        window->OnMouseWheel({5, 5}, 1, 0, p);
        for (int key : {65, 10000, 10001, 10002, 10003, 10004, 10005, 10009, 10011, 10012, 90, 89})
            window->OnKeyDown(key, phase ? 2 : 1, 0, p);
        window->OnChar(u'a', 0, 0, p);
    }
    // Focus each widget in turn, so keys reach edit fields too.
    for (const vx::gui::WidgetPtr& child : vx::gui::CBaseWidget::ChildList(window->GetChildren())) {
        window->SetFocus(child.get());
        window->OnKeyDown(10011, 0, 0, false);
        window->OnChar(u'z', 0, 0, false);
    }
    window->SetFocus(nullptr);
    window->SetSize(window->GetSize().X * 2 + 1, window->GetSize().Y + 3);
    window->ShowToolTip({4, 4}, u"tip");
    window->UpdateTree();
    window->RemoveAllChildren();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (vx::gui::RegisterStandardWidgets(), true);
    (void)registered;

    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);
    auto root = boost::make_shared<vx::core::CSettingsGroup>();
    root->ParseXmlText(text.get(), size);
    const vx::core::CSettingsGroupPtr top = root->FindFirstChild();
    if (!top) return 0;
    Exercise(*top, *top);
    int windows = 0;
    for (const vx::core::CSettingsGroupPtr& child : top->GetChildren())
        if (child->GetName() == "window" && ++windows <= 8) Exercise(*child, *top);
    return 0;
}
