// Fuzzes tab and table declarations beyond loading: the input's root element
// is the templates root; every "tab_widget" and "table_widget" child is loaded
// into a window, then driven by operations whose indices and points come from
// the last bytes of the input (selections, rows added and removed by code,
// presses, double clicks, wheels, resizes, clearing).
#include "core/settings/SettingsGroup.h"
#include "gui/TabWidget.h"
#include "gui/TableWidget.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using vx::gui::CTableWidget;
using vx::gui::CTabWidget;

// Signed small numbers from the script bytes, cycling.
struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int Next() { return size ? static_cast<int>(static_cast<std::int8_t>(data[at++ % size])) : 0; }
};

void DriveTable(CTableWidget& table, Script& s)
{
    for (int step = 0; step < 24; ++step) {
        const int n = s.Next();
        switch (step % 8) {
        case 0: table.SelectRow(n % 8); break;
        case 1: table.RemoveRow(n % 8); break;
        case 2: table.AddDeclaredRow(n % 4); break;
        case 3: table.ResizeToPreferred(); break;
        case 4: table.OnMouseDown({n, s.Next()}, 0, 0, (n & 1) != 0); break;
        case 5: table.OnMouseDoubleClick({n, s.Next()}, 0, false); break;
        case 6: table.OnMouseWheel({n, s.Next()}, n % 3, 0, false); break;
        default: table.SetSize(static_cast<float>(n * 4), static_cast<float>(s.Next() * 4)); break;
        }
        table.GetCell(s.Next() % 6, s.Next() % 6);
    }
    table.UpdateTree();
    table.Clear();
    table.UpdateTree();
}

void DriveTabs(CTabWidget& tabs, Script& s)
{
    for (int step = 0; step < 12; ++step) {
        const int n = s.Next();
        if (step % 3 == 0)
            tabs.SelectPanel(n % 5);
        else {
            tabs.OnMouseDown({n, s.Next()}, 0, 0, false);
            tabs.OnMouseUp({n, s.Next()}, 0, 0, false);
        }
        tabs.GetPanel(s.Next() % 5);
    }
    tabs.UpdateTree();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (vx::gui::RegisterStandardWidgets(), true);
    (void)registered;

    // The XML ends at the last '>'; what follows scripts the operations.
    std::size_t xmlSize = size;
    while (xmlSize > 0 && data[xmlSize - 1] != '>') --xmlSize;
    Script script{data + xmlSize, size - xmlSize};

    std::unique_ptr<char[]> text(new char[xmlSize ? xmlSize : 1]);
    if (xmlSize) std::memcpy(text.get(), data, xmlSize);
    auto root = boost::make_shared<vx::core::CSettingsGroup>();
    root->ParseXmlText(text.get(), xmlSize);
    const vx::core::CSettingsGroupPtr top = root->FindFirstChild();
    if (!top) return 0;

    boost::intrusive_ptr<vx::gui::CBaseWindow> window(new vx::gui::CBaseWindow("fuzz"));
    window->SetSize(800, 600);
    int widgets = 0;
    for (const vx::core::CSettingsGroupPtr& child : top->GetChildren()) {
        if (++widgets > 8) break;
        if (child->GetName() == "table_widget") {
            boost::intrusive_ptr<CTableWidget> table(new CTableWidget("", 0, 0));
            window->AddChild(table);
            table->Load(*child, *top);
            DriveTable(*table, script);
        } else if (child->GetName() == "tab_widget") {
            boost::intrusive_ptr<CTabWidget> tabs(new CTabWidget("", 0, 0));
            window->AddChild(tabs);
            tabs->Load(*child, *top);
            DriveTabs(*tabs, script);
        }
    }
    window->UpdateTree();
    window->RemoveAllChildren();
    return 0;
}
