/*
 * Keeps a sorted vector that maps element names to functions creating empty widgets, and fills it
 * with the standard types. Registration and lookup share one binary search, so the vector has to
 * stay in the order of the names' Compare. RegisterStandardWidgets has to run before the first
 * Create, because a name without an entry yields null. FindTemplate works apart from the registry
 * and picks the settings group that a widget's element refers to.
 */
#include "gui/WidgetFactory.h"

#include "gui/ButtonWidget.h"
#include "gui/ClipWidget.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/FlashWidget.h"
#include "gui/ImageBoxWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/ProgressBarWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/SliderWidget.h"
#include "gui/TabWidget.h"
#include "gui/TableWidget.h"

#include <algorithm>

namespace vx::gui {

CWidgetFactoryRegistry& CWidgetFactoryRegistry::Instance()
{
    // Constructed on the first call, so code that registers during static initialisation already
    // finds a usable registry.
    static CWidgetFactoryRegistry registry;
    return registry;
}

const CWidgetFactoryRegistry::Entry* CWidgetFactoryRegistry::Find(const Name& name) const
{
    // The lower bound is the first entry not less than name, which may be a greater name or the
    // end, hence the second Compare. The returned pointer leads into the vector and may dangle
    // after the next successful Register.
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), name,
                                     [](const Entry& e, const Name& n) { return e.name.Compare(n) < 0; });
    return it != m_Entries.end() && it->name.Compare(name) == 0 ? &*it : nullptr;
}

bool CWidgetFactoryRegistry::Register(std::string_view name, Creator creator)
{
    const Name key(name);
    // An empty creator is refused here because calling an empty std::function in Create would
    // throw.
    if (Find(key) || !creator) return false;
    // Inserting at the lower bound keeps the order Find relies on. That order is whatever Compare
    // defines and need not be alphabetical.
    const auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                     [](const Entry& e, const Name& n) { return e.name.Compare(n) < 0; });
    m_Entries.insert(at, Entry{key, std::move(creator)});
    return true;
}

bool CWidgetFactoryRegistry::Has(std::string_view name) const { return Find(Name(name)) != nullptr; }

CWidget* CWidgetFactoryRegistry::Create(std::string_view name) const
{
    const Entry* entry = Find(Name(name));
    return entry ? entry->creator() : nullptr;
}

void RegisterStandardWidgets()
{
    CWidgetFactoryRegistry& r = CWidgetFactoryRegistry::Instance();
    // The results are ignored: on a repeated call each name is already present, so the first
    // creators stay.
    r.Register("label_widget", [] { return new CLabelWidget(); });
    r.Register("image_widget", [] { return new CImageWidget("", "", 0, 0); });
    r.Register("button_widget", [] { return new CButtonWidget(graphics::CImage(), nullptr, "", 0, 0); });
    r.Register("checkbox_widget", [] {
        const graphics::CImage none;
        return new CCheckboxWidget(none, none, nullptr, u"", "", 0, 0);
    });
    r.Register("scroll_widget", [] {
        const graphics::CImage none;
        return new CScrollWidget(none, none, none, none, true, "", 0, 0);
    });
    r.Register("combobox_widget", [] { return new CComboBoxWidget("", 0, 0); });
    r.Register("edit_widget", [] {
        const graphics::CImage none;
        return new CEditWidget(none, none, u"", nullptr, misc::Insets(), "", 0, 0);
    });
    r.Register("list_widget", [] { return new CListWidget(graphics::CImage(), nullptr, nullptr, "", 0, 0); });
    r.Register("slider_widget", [] { return new CSliderWidget(graphics::CImage(), graphics::CImage(), "", 0, 0); });
    // Media widgets; a flash widget shows no movie until it is opened.
    r.Register("image_box_widget", [] { return new CImageBoxWidget("", "", 0, 0); });
    r.Register("progress_bar_widget", [] { return new CProgressBarWidget("", 0, 0); });
    r.Register("clip_widget", [] { return new CClipWidget("", 0, 0); });
    r.Register("flash_widget", [] { return new CFlashWidget(u"", 0, 0, "", "", 0, 0); });
    r.Register("tab_widget", [] { return new CTabWidget("", 0, 0); });
    r.Register("table_widget", [] { return new CTableWidget("", 0, 0); });
}

const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, std::string_view kind,
                                         const core::CSettingsGroup& node)
{
    // One key serves as both the attribute name in node and the element name under templates. With
    // kind "button_template" and a node holding button_template="ok", the match is the
    // button_template child whose id is "ok". The result is a reference, so the templates tree has
    // to outlive its use.
    const core::SettingsKey key(kind);
    const core::CSettingsGroupPtr found =
        templates.FindChildWithValue(key, core::SettingsKey("id"), node.GetValue(key));
    return found ? *found : *core::CSettingsGroup::EmptyGroup();
}

} // namespace vx::gui
