#pragma once
// The box model that arranges widgets declared in XML: a box lays its items
// (nested boxes or the boxes of child widgets) out along one axis, shares the
// free space among flexible items by weight, aligns them on the cross axis,
// packs them at the start, centre or end, and keeps insets free inside. A box
// with an owner mirrors that widget's size and insets; nested "vbox", "hbox"
// and "spacer" boxes have none. Nothing is rounded: positions stay fractional.
//
// The box does not hold its owner; the owner's destructor clears the pointer.
// Main thread only.
#include "gui/Widget.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vx::gui {

// Bounds of building widgets from declarations. Elements nest at most this
// deep (templates that name other templates included); an element used
// inside itself (a template naming itself, directly or through others) is not
// built again; and one outermost declaration makes at most this many widgets,
// which bounds templates used several times at every level. Each refusal
// writes one line on "gui".
inline constexpr std::size_t kMaxWidgetNesting = 128;
inline constexpr std::size_t kMaxWidgetsPerDeclaration = 65536;

class CBaseWidget::CLayoutBox {
public:
    enum Pack { kPackStart = 0, kPackCenter = 1, kPackEnd = 2 };
    enum Align { kAlignStretch = 0, kAlignStart = 1, kAlignCenter = 2, kAlignEnd = 3 };

    explicit CLayoutBox(CBaseWidget* owner) : m_Owner(owner) {}

    // Box keys and items from a widget's (or nested box's) element; widgets
    // declared inside become children of receiver, within the bounds above.
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates, CBaseWidget& receiver);

    // The owner's size, for a box with an owner.
    misc::FloatVector GetSize();
    // The minimum only grows; the size is raised to it.
    void SetMinimumSize(float width, float height);
    const misc::FloatVector& GetMinimumSize() const { return m_MinimumSize; }
    void SetBoxSize(float width, float height);
    WidgetInsets GetInsets();
    void SetInsets(const WidgetInsets& insets);
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }

    // Shares the inner size among the items.
    void Distribute();
    // Places the items (and the owner, unless this is the root).
    void Place(float x, float y, bool isRoot);
    // Sizes the tree from the leaves up to what the items need.
    void Fit();
    // The preferred size, computed without changing anything.
    misc::FloatVector Measure();
    // Takes the box out of this box's items and every nested box's.
    void RemoveItem(const CLayoutBox* box);

    CBaseWidget* GetOwner() const { return m_Owner; }
    void ClearOwner() { m_Owner = nullptr; }
    const std::vector<LayoutBoxPtr>& GetItems() const { return m_Items; }
    bool IsAbsolute() const { return m_Absolute; }
    bool IsHorizontal() const { return m_Horizontal; }
    int GetPack() const { return m_Pack; }
    int GetAlign() const { return m_Align; }
    std::uint32_t GetFlex() const { return m_Flex; }

private:
    float Main(const misc::FloatVector& v) const { return m_Horizontal ? v.X : v.Y; }
    float Cross(const misc::FloatVector& v) const { return m_Horizontal ? v.Y : v.X; }
    misc::FloatVector InnerSize();
    // Width and height for a main-axis need and a cross-axis extent.
    misc::FloatVector FromAxes(float need, float cross, const WidgetInsets& insets) const;
    // What the counted items need (their sizes, or their measures), with the
    // insets and the owner's preferred size; false without counted items.
    bool ItemsNeed(bool measured, misc::FloatVector& size);

    CBaseWidget* m_Owner = nullptr;
    std::vector<LayoutBoxPtr> m_Items;
    misc::FloatVector m_Size;
    misc::FloatVector m_MinimumSize;
    bool m_Horizontal = true;
    bool m_Absolute = false;
    int m_Pack = kPackStart;
    int m_Align = kAlignStretch;
    std::uint32_t m_Flex = 0;
    WidgetInsets m_Insets;
};

} // namespace vx::gui
