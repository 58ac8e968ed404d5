/*
 * Builds a tree of boxes and widgets from declared elements, then sizes and places it. Load reads
 * a box's keys and recurses into nested boxes and, through the widget factory, child widgets; a
 * stack of open elements and a widget counter, shared by the nested calls, bound that recursion.
 * Fit works from the leaves up with ItemsNeed, and SetBoxSize passes space back down, through
 * Distribute or the owner's SetSize. Place only reads sizes, so it has to run after them. Measure
 * asks what Fit asks, without resizing.
 */
#include "gui/LayoutBox.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "gui/GuiXml.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace vx::gui {

using misc::FloatVector;

namespace {

// The elements whose children are being built, outermost first. Templates
// are elements too, so a template that names itself, directly or through
// others, shows here as an element built inside itself.
std::vector<const core::CSettingsGroup*> g_Building;
// Widgets made since the outermost element began.
std::size_t g_Made = 0;
bool g_BudgetReported = false;

// Keeps one element on g_Building while its children are built. The destructor pops on every way
// out, so the stack stays balanced; a copy would pop an entry it never pushed.
class CBuildScope {
public:
    explicit CBuildScope(const core::CSettingsGroup& node)
    {
        // Only an empty stack marks an outermost element. Nested Load calls find it filled and go
        // on counting into the same g_Made.
        if (g_Building.empty()) {
            g_Made = 0;
            g_BudgetReported = false;
        }
        g_Building.push_back(&node);
    }
    ~CBuildScope() { g_Building.pop_back(); }
    CBuildScope(const CBuildScope&) = delete;
    CBuildScope& operator=(const CBuildScope&) = delete;
};

// False, with one line, when the element's children must not be built here.
bool MayBuildChildren(const core::CSettingsGroup& node)
{
    // Compared by address. A template used twice side by side passes, because the first use is
    // popped before the second begins.
    if (std::find(g_Building.begin(), g_Building.end(), &node) != g_Building.end())
        return core::CLog::Instance().Fail("gui", core::CLog::Warning,
                                           "<%s id=\"%s\"> is used inside itself: its widgets are not built again",
                                           node.GetName().CStr(), node.GetValue(core::SettingsKey("id")).c_str());
    // With 128 elements open, the next one that has children is refused and reported as 129 deep.
    if (g_Building.size() >= kMaxWidgetNesting)
        return core::CLog::Instance().Fail("gui", core::CLog::Warning,
                                           "<%s> lies %zu elements deep: its widgets are not built",
                                           node.GetName().CStr(), g_Building.size() + 1);
    return true;
}

// False, with one line per outermost element, past the widget budget.
bool MayMakeWidget()
{
    if (g_Made < kMaxWidgetsPerDeclaration) {
        ++g_Made;
        return true;
    }
    if (!g_BudgetReported) {
        g_BudgetReported = true;
        core::CLog::Instance().Write("gui", core::CLog::Warning,
                                     "a declaration makes more than %zu widgets: the rest are not built",
                                     kMaxWidgetsPerDeclaration);
    }
    return false;
}

} // namespace

FloatVector CBaseWidget::CLayoutBox::GetSize()
{
    // The owner is asked afresh each time, since a widget can be resized without its box. After
    // ClearOwner the last copy stays in use.
    if (m_Owner) m_Size = m_Owner->GetSize();
    return m_Size;
}

WidgetInsets CBaseWidget::CLayoutBox::GetInsets()
{
    if (m_Owner) m_Insets = m_Owner->GetInsets();
    return m_Insets;
}

void CBaseWidget::CLayoutBox::SetInsets(const WidgetInsets& insets)
{
    m_Insets = insets;
    if (m_Owner) m_Owner->SetInsets(insets);
}

FloatVector CBaseWidget::CLayoutBox::InnerSize()
{
    const FloatVector size = GetSize();
    const WidgetInsets in = GetInsets();
    return {size.X - (in.Left + in.Right), size.Y - (in.Top + in.Bottom)};
}

// The reverse of InnerSize: the insets are added back. In a vertical box a need of 60 goes into
// the height and a cross of 40 into the width.
FloatVector CBaseWidget::CLayoutBox::FromAxes(float need, float cross, const WidgetInsets& in) const
{
    return {in.Left + in.Right + (m_Horizontal ? need : cross), in.Top + in.Bottom + (m_Horizontal ? cross : need)};
}

void CBaseWidget::CLayoutBox::SetMinimumSize(float width, float height)
{
    m_MinimumSize.X = std::max(width, m_MinimumSize.X);
    m_MinimumSize.Y = std::max(height, m_MinimumSize.Y);
    const FloatVector size = GetSize();
    const FloatVector raised(std::max(size.X, m_MinimumSize.X), std::max(size.Y, m_MinimumSize.Y));
    if (raised != size) SetBoxSize(raised.X, raised.Y);
}

void CBaseWidget::CLayoutBox::SetBoxSize(float width, float height)
{
    width = std::max(width, m_MinimumSize.X);
    height = std::max(height, m_MinimumSize.Y);
    m_Size = {width, height};
    if (m_Owner) {
        // The owner's SetSize runs Distribute for its own box, so it is not called here. The size
        // is read back because the widget may settle on another one.
        m_Owner->SetSize(width, height);
        m_Size = m_Owner->GetSize();
    } else {
        Distribute();
    }
}

// Fixed items keep their main size and flexible ones split the rest by weight. With 500 inside, a
// fixed item of 100 and weights 1 and 3, the shares are (500 - 100) x 1/4 = 100 and 300. A share
// below an item's minimum, even a negative one, is raised in SetBoxSize, and the other shares are
// not recomputed.
void CBaseWidget::CLayoutBox::Distribute()
{
    float fixed = 0.0f;
    std::uint32_t flexSum = 0;
    for (const LayoutBoxPtr& item : m_Items) {
        if (item->m_Absolute) continue;
        if (item->m_Flex == 0) fixed += Main(item->GetSize());
        flexSum += item->m_Flex;
    }
    const FloatVector inner = InnerSize();
    // The items may change while they are sized (a widget's SetSize runs its own box).
    const std::vector<LayoutBoxPtr> items = m_Items;
    for (const LayoutBoxPtr& item : items) {
        if (item->m_Absolute) continue;
        const FloatVector size = item->GetSize();
        float main = Main(size);
        float cross = Cross(size);
        if (item->m_Flex != 0) {
            const float share = static_cast<float>(item->m_Flex) / static_cast<float>(flexSum);
            main = (Main(inner) - fixed) * share;
            if (m_Align == kAlignStretch) cross = Cross(inner);
        } else if (m_Align == kAlignStretch) {
            cross = Cross(inner);
        } else {
            continue;
        }
        item->SetBoxSize(m_Horizontal ? main : cross, m_Horizontal ? cross : main);
    }
}

// An owned box moves its widget and restarts at 0, 0, because its items are positioned inside that
// widget. A nested box without an owner passes its offset on, since its widgets are children of
// the same receiver as those around it.
void CBaseWidget::CLayoutBox::Place(float x, float y, bool isRoot)
{
    if (m_Owner && !isRoot) {
        m_Owner->SetPosition(x, y);
        x = y = 0.0f;
    }
    FloatVector total;
    for (const LayoutBoxPtr& item : m_Items)
        if (!item->m_Absolute) total += item->GetSize();

    const WidgetInsets in = GetInsets();
    const FloatVector inner = InnerSize();
    float cursor = m_Horizontal ? x + in.Left : y + in.Top;
    const float crossStart = m_Horizontal ? y + in.Top : x + in.Left;
    // Free space goes before the first item: 300 inside and items of 200 give an offset of 50 for
    // centre and 100 for end. Items longer than the inside make the offset negative.
    if (m_Pack == kPackCenter)
        cursor += (Main(inner) - Main(total)) * 0.5f;
    else if (m_Pack == kPackEnd)
        cursor += Main(inner) - Main(total);

    const std::vector<LayoutBoxPtr> items = m_Items;
    for (const LayoutBoxPtr& item : items) {
        if (item->m_Absolute) continue;
        const FloatVector size = item->GetSize();
        float cross = crossStart;
        if (m_Align == kAlignCenter)
            cross += (Cross(inner) - Cross(size)) * 0.5f;
        else if (m_Align == kAlignEnd)
            cross += Cross(inner) - Cross(size);
        if (m_Horizontal)
            item->Place(cursor, cross, false);
        else
            item->Place(cross, cursor, false);
        cursor += Main(size);
    }
}

// Finds a size at which Distribute gives each counted item at least its own. Flexible items of 50
// and 90 with weights 1 and 3 need max(50 x 4/1, 90 x 4/3) = 200, shared out as 50 and 150. On
// false, size is untouched.
bool CBaseWidget::CLayoutBox::ItemsNeed(bool measured, FloatVector& size)
{
    std::uint32_t flexSum = 0;
    bool counted = false;
    for (const LayoutBoxPtr& item : m_Items)
        if (!item->m_Absolute) {
            counted = true;
            flexSum += item->m_Flex;
        }
    if (!counted) return false;

    // main x flexSum / flex is the flexible total at which that item's share
    // reaches its size: the largest gives every flexible item at least its own.
    float flexNeed = 0.0f, fixed = 0.0f, cross = 0.0f;
    for (const LayoutBoxPtr& item : m_Items) {
        if (item->m_Absolute) continue;
        const FloatVector m = measured ? item->Measure() : item->GetSize();
        if (item->m_Flex != 0)
            flexNeed = std::max(flexNeed, Main(m) * static_cast<float>(flexSum) / static_cast<float>(item->m_Flex));
        else
            fixed += Main(m);
        cross = std::max(cross, Cross(m));
    }
    size = FromAxes(flexNeed + fixed, cross, GetInsets());
    if (m_Owner) {
        const FloatVector preferred = m_Owner->GetPreferredSize();
        size = {std::max(size.X, preferred.X), std::max(size.Y, preferred.Y)};
    }
    return true;
}

void CBaseWidget::CLayoutBox::Fit()
{
    const std::vector<LayoutBoxPtr> items = m_Items;
    // Children go first, because ItemsNeed(false) reads their current sizes. The copied list also
    // keeps the boxes alive if a resize drops one from m_Items.
    for (const LayoutBoxPtr& item : items) item->Fit();

    FloatVector need;
    // With counted items the box can shrink as well as grow; a widget without any is only raised
    // to its preferred size.
    if (ItemsNeed(false, need)) {
        SetBoxSize(need.X, need.Y);
    } else if (m_Owner) {
        const FloatVector size = GetSize();
        const FloatVector preferred = m_Owner->GetPreferredSize();
        const FloatVector raised(std::max(size.X, preferred.X), std::max(size.Y, preferred.Y));
        if (raised != size) SetBoxSize(raised.X, raised.Y);
    }
}

FloatVector CBaseWidget::CLayoutBox::Measure()
{
    FloatVector need;
    // ItemsNeed leaves the minimum out. Fit gets it from SetBoxSize, so here it is applied by
    // hand.
    if (ItemsNeed(true, need)) return {std::max(need.X, m_MinimumSize.X), std::max(need.Y, m_MinimumSize.Y)};
    if (m_Owner) {
        const FloatVector size = GetSize();
        const FloatVector preferred = m_Owner->GetPreferredSize();
        return {std::max({size.X, preferred.X, m_MinimumSize.X}), std::max({size.Y, preferred.Y, m_MinimumSize.Y})};
    }
    return {};
}

void CBaseWidget::CLayoutBox::RemoveItem(const CLayoutBox* box)
{
    std::erase_if(m_Items, [box](const LayoutBoxPtr& item) { return item.get() == box; });
    for (const LayoutBoxPtr& item : m_Items) item->RemoveItem(box);
}

void CBaseWidget::CLayoutBox::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates,
                                   CBaseWidget& receiver)
{
    float width = 0.0f, height = 0.0f;
    ReadFloatKey(node, "width", width);
    ReadFloatKey(node, "height", height);
    SetMinimumSize(width, height);
    ReadBoolKey(node, "abs_pos", m_Absolute);

    // For orient, align and pack, an absent or unknown word keeps the current setting.
    const std::string& orient = node.GetValue(core::SettingsKey("orient"));
    if (orient == "horizontal")
        m_Horizontal = true;
    else if (orient == "vertical")
        m_Horizontal = false;

    int flex = static_cast<int>(m_Flex);
    if (ReadIntKey(node, "flex", flex)) m_Flex = static_cast<std::uint32_t>(flex);

    const std::string& align = node.GetValue(core::SettingsKey("align"));
    if (align == "stretch")
        m_Align = kAlignStretch;
    else if (align == "start")
        m_Align = kAlignStart;
    else if (align == "center")
        m_Align = kAlignCenter;
    else if (align == "end")
        m_Align = kAlignEnd;

    const std::string& pack = node.GetValue(core::SettingsKey("pack"));
    if (pack == "start")
        m_Pack = kPackStart;
    else if (pack == "center")
        m_Pack = kPackCenter;
    else if (pack == "end")
        m_Pack = kPackEnd;

    WidgetInsets in;
    if (ReadInsetsChild(node, "insets", in.Left, in.Top, in.Right, in.Bottom)) SetInsets(in);

    // The empty test comes first, so an element without children is never logged or put on the
    // stack, and the depth limit does not touch it.
    if (node.GetChildren().empty() || !MayBuildChildren(node)) return;
    const CBuildScope scope(node);
    const CWidgetFactoryRegistry& factory = CWidgetFactoryRegistry::Instance();
    for (const core::CSettingsGroupPtr& child : node.GetChildren()) {
        const std::string_view tag = child->GetName().ToView();
        if (tag == "vbox" || tag == "hbox" || tag == "spacer") {
            auto box = std::make_shared<CLayoutBox>(nullptr);
            // Set before Load, so that an orient key in the element overrides the tag. vbox and
            // spacer start vertical.
            box->m_Horizontal = tag == "hbox";
            box->Load(*child, templates, receiver);
            m_Items.push_back(std::move(box));
        } else if (factory.Has(tag)) {
            // Ends this element's loop only. Enclosing loops go on, but the widgets they reach are
            // refused as well.
            if (!MayMakeWidget()) break;
            WidgetPtr widget(factory.Create(tag));
            if (!widget) continue;
            widget->Load(*child, templates);
            receiver.AddChild(widget);
            // A widget without a box still becomes a child of receiver, but this box neither sizes
            // nor places it.
            if (widget->GetLayoutBox()) m_Items.push_back(widget->GetLayoutBox());
        }
    }
}

} // namespace vx::gui
