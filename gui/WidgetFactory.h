#pragma once
// Widgets in XML declarations are named by element: the factory maps element
// names ("button_widget") to creators of empty widgets, which then read their
// own element. Names are compared exactly. The registry is process-wide,
// empty until RegisterStandardWidgets, read-only after it. Main thread only.
//
// Most classes take their look from a template: the widget's element names a
// template id in an attribute named after the template kind
// ("button_template"), and the template is the first direct child of the
// templates root with that element name and id.
#include "core/settings/SettingsGroup.h"
#include "core/strings/HashedString.h"
#include "gui/Widget.h"

#include <functional>
#include <string_view>
#include <vector>

namespace vx::gui {

class CWidgetFactoryRegistry {
public:
    using Name = misc::THashedString<char, 88>;
    using Creator = std::function<CWidget*()>;

    static CWidgetFactoryRegistry& Instance();

    // False, keeping the first creator, when the name is present.
    bool Register(std::string_view name, Creator creator);
    bool Has(std::string_view name) const;
    // A new widget without holder; null for a name without an entry.
    CWidget* Create(std::string_view name) const;
    std::size_t Count() const { return m_Entries.size(); }

private:
    CWidgetFactoryRegistry() = default;
    struct Entry {
        Name name;
        Creator creator;
    };
    // Ordered by the names' Compare.
    std::vector<Entry> m_Entries;
    const Entry* Find(const Name& name) const;
};

// Registers the standard widget types of the toolkit (once, at start-up).
void RegisterStandardWidgets();

// The template of kind named by node, or the shared empty group.
const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, std::string_view kind,
                                         const core::CSettingsGroup& node);

} // namespace vx::gui
