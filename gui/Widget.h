#pragma once
// The bottom of every widget tree: CBaseWidget, the node (geometry, transform,
// colour, flags, the ordered child list, the layout box, effects, the frame's
// update, drawing, loading from XML, input dispatch in two phases) and
// CWidget, a node with a parent (layer, event mask, anchoring, focus flag,
// events and focus requests forwarded upwards).
//
// Ownership: a widget lives as long as an intrusive pointer holds it; its
// parent's child list is one holder. The parent pointer of a CWidget is plain
// and valid while the widget sits in that parent's list. Removal is deferred:
// the removed flag takes the widget out of input and size queries at once,
// the parent's next UpdateTree detaches it.
//
// Every call into a child (input, update, drawing) walks a copy of the child
// list, so a handler that removes siblings, closes its own dialog or drops the
// last other hold on a widget never frees something whose method still runs.
// A widget is in at most one child list: adding it to another parent takes it
// out of the old one at once.
//
// Subtree event masks, and the children through which keys are routed, are
// cached per widget and rebuilt on first use after a child list or an event
// mask below changed, so a key costs the subscribers, not every sibling.
//
// Input arrives in two phases: phase 0 (false) goes to the topmost child under
// the point that takes it; phase 1 (true) to every child whose event mask
// subscribes to the event, wherever the point is. Points are always in the
// receiver's own coordinates. Main thread only.
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Quad.h"
#include "core/math/Vector.h"
#include "core/strings/InternedString.h"
#include "gui/RefCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vx::core {
class CSettingsGroup;
} // namespace vx::core
namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace vx::gui {

class CBaseWidget;
class CWidget;

// Margins a widget's layout box keeps free inside it.
struct WidgetInsets {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
    bool operator==(const WidgetInsets&) const = default;
};

// Something a widget runs while attached (show and hide effects of windows).
class IWidgetEffect : public misc::CRefCountedObj {
public:
    virtual void Attach(CBaseWidget& widget) {}
    virtual void Update(CBaseWidget& widget) {}
    virtual void BeforeDraw(CBaseWidget& widget, graphics::CRenderer& renderer) {}
    virtual void AfterDraw(CBaseWidget& widget, graphics::CRenderer& renderer) {}

    // While set, the widget drops the effect at its next update.
    bool m_Finished = false;
};

using WidgetPtr = boost::intrusive_ptr<CWidget>;
using WidgetEffectPtr = boost::intrusive_ptr<IWidgetEffect>;

class CBaseWidget : public misc::CRefCountedObj {
public:
    class CLayoutBox;
    using LayoutBoxPtr = std::shared_ptr<CLayoutBox>;
    using ChildList = std::vector<WidgetPtr>;

    enum Flags : std::uint32_t {
        kHidden = 0x01,        // not drawn; still updated and still takes input
        kDisabled = 0x02,      // no own Update, no input for the subtree
        kClip = 0x04,          // drawing clipped to the widget's rectangle
        kRemoved = 0x08,       // dropped by the parent's next UpdateTree
        kExactPosition = 0x10, // drawn at the fractional position
        kNoInput = kDisabled | kRemoved,
    };

    // One bit per input operation (keys share one).
    enum EventMask : std::uint32_t {
        kKeyEvents = 0x0001,
        kMouseMove = 0x0008,
        kMouseDown = 0x0020,
        kMouseUp = 0x0040,
        kMouseDoubleClick = 0x0080,
        kMouseWheel = 0x0100,
        kPointEventA = 0x0200,
        kPointEventB = 0x0400,
        kPointValueEventA = 0x0800,
        kPointValueEventB = 0x1000,
        kPointDeltaEventA = 0x2000,
        kPointDeltaEventB = 0x4000,
        kPointScaleEvent = 0x8000,
    };

    explicit CBaseWidget(std::string_view name);
    ~CBaseWidget() override;

    // ---- Virtual operations, in slot order ----
    virtual void SetPosition(float x, float y);
    // Relative to the widget's window (false) or in design space (true).
    virtual misc::FloatVector GetAbsolutePosition(bool includeWindows) const = 0;
    virtual void SetSize(float width, float height);
    virtual misc::FloatVector GetPreferredSize() const { return {}; }
    virtual void SetTransform(const misc::FloatMatrix& matrix) { m_Transform = matrix; }
    virtual void SetColor(const misc::Color& color) { m_Color = color; }
    virtual void SetFocus(CWidget* widget) {}
    // Receivers compare names without regard to case (EventIs).
    virtual void OnEvent(const char* name, CBaseWidget* sender) {}
    virtual void OnChildLayerChanged(CWidget* child) { m_ResortPending = true; }
    virtual void OnHiddenChanged(bool hidden) {}
    virtual void OnDisabledChanged(bool disabled) {}
    virtual bool OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase);
    virtual bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase);
    virtual bool OnKeyUp(int key, int modifiers, std::uint32_t keyData, bool phase);
    virtual bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase);
    virtual bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase);
    virtual bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase);
    virtual bool OnMouseDoubleClick(const misc::IntVector& point, int modifiers, bool phase);
    virtual bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase);
    virtual bool OnPointEventA(const misc::IntVector& point, bool phase);
    virtual bool OnPointEventB(const misc::IntVector& point, bool phase);
    virtual bool OnPointValueEventA(const misc::IntVector& point, int value, bool phase);
    virtual bool OnPointValueEventB(const misc::IntVector& point, int value, bool phase);
    virtual bool OnPointDeltaEventA(const misc::IntVector& point, float dx, float dy, int value, bool phase);
    virtual bool OnPointDeltaEventB(const misc::IntVector& point, float dx, float dy, int value, bool phase);
    virtual bool OnPointScaleEvent(const misc::IntVector& point, float scale, int value, bool phase);
    virtual void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
    // 0 <= x < width and 0 <= y < height, the size cut to whole units.
    virtual bool HitTest(const misc::IntVector& point) const;
    // The widget's own content; the base draws the debug frame and the children.
    virtual void Draw(graphics::CRenderer& renderer);
    virtual void Update() {}

    // ---- Identity, geometry, flags ----
    const misc::CInternedString& GetId() const { return m_Name; }
    const misc::FloatVector& GetPosition() const { return m_Position; }
    // (0, 0) while removed.
    misc::FloatVector GetSize() const;
    const misc::FloatMatrix& GetTransform() const { return m_Transform; }
    const misc::Color& GetColor() const { return m_Color; }
    // All zero while removed.
    WidgetInsets GetInsets() const;
    void SetInsets(const WidgetInsets& insets) { m_Insets = insets; }
    std::uint32_t GetFlags() const { return m_Flags; }
    // The hidden and disabled hooks run before the new value is stored.
    void SetFlags(std::uint32_t flags);
    void AddFlags(std::uint32_t bits) { SetFlags(m_Flags | bits); }
    void ClearFlags(std::uint32_t bits) { SetFlags(m_Flags & ~bits); }
    bool TakesNoInput() const { return (m_Flags & kNoInput) != 0; }

    // ---- Children ----
    const ChildList& GetChildren() const { return m_Children; }
    // An empty pointer changes nothing; a child already in the list only
    // loses a pending removal. A child of another parent moves here.
    void AddChild(const WidgetPtr& child);
    // Marks the child removed; false when it is not this widget's child.
    bool RemoveChild(CWidget* child);
    bool RemoveChild(const WidgetPtr& child) { return RemoveChild(child.get()); }
    // Direct children first, then depth first in list order.
    WidgetPtr FindChild(const misc::CInternedString& name, bool recursive) const;
    void RemoveAllChildren();
    void MoveChildBefore(CWidget* child, CWidget* other);
    // The children's subtree event masks (cached, see above).
    std::uint32_t GetChildrenEventMask() const;

    // ---- Frame, drawing, layout ----
    void UpdateTree();
    // Transform, colour, clipping and effects around Draw.
    void Render(graphics::CRenderer& renderer);
    // Fits the layout box to its content and places it; -1 without a box.
    int Layout();
    void RepositionChildren();
    void SizeToContent(bool allowShrinking);
    const LayoutBoxPtr& GetLayoutBox() const { return m_LayoutBox; }

    misc::IntVector ParentToLocal(const misc::IntVector& point) const;
    misc::IntVector LocalToParent(const misc::IntVector& point) const;
    // The outline in the parent's coordinates.
    misc::FloatQuad GetQuad() const;

    void AddEffect(const WidgetEffectPtr& effect);
    const std::vector<WidgetEffectPtr>& GetEffects() const { return m_Effects; }
    void ClearEffects() { m_Effects.clear(); }

    // Whether "debug_render" is read as on (for tests; read once otherwise).
    static void ResetDebugRenderForTesting();

protected:
    // Phase 0: the topmost hit child that takes it; phase 1: every subscriber.
    // call(child, localPoint) invokes the child's operation of the same slot.
    template <class Call>
    bool DispatchPoint(const misc::IntVector& point, bool phase, std::uint32_t bit, const Call& call);
    template <class Call>
    bool DispatchPhase1(const misc::IntVector& point, std::uint32_t bit, const Call& call);
    // Keys in phase 1 to every subscribed child; always false.
    template <class Call>
    bool DispatchKey(const Call& call);

    misc::CInternedString m_Name;
    misc::FloatVector m_Position;
    misc::FloatVector m_Size;
    misc::FloatMatrix m_Transform;
    misc::Color m_Color;
    std::uint32_t m_Flags = 0;
    WidgetInsets m_Insets;
    ChildList m_Children;
    LayoutBoxPtr m_LayoutBox;
    bool m_ResortPending = false;
    std::vector<WidgetEffectPtr> m_Effects;

    // Takes the children with the removed flag out now (the first step of
    // UpdateTree), for widgets that rebuild their parts while loading.
    void DropRemovedChildren();

private:
    friend class CWidget;

    // Detaches a child that has just left the list (focus, parent, layout box).
    void ReleaseChild(CWidget& child);
    // Marks the caches of this widget and its ancestors stale. A stale widget
    // always has stale ancestors, so the walk stops at the first stale one.
    void InvalidateRoutes();
    void RefreshRoutes() const;

    mutable std::vector<CWidget*> m_KeyRoutes; // children whose subtree takes keys, in list order
    mutable std::uint32_t m_ChildrenMask = 0;
    mutable bool m_RoutesDirty = true;
};

class CWidget : public CBaseWidget {
public:
    enum Anchor : std::uint32_t {
        kAnchorLeft = 1,
        kAnchorRight = 2,
        kAnchorTop = 4,
        kAnchorBottom = 8,
        kAnchorAll = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom
    };

    CWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask);

    misc::FloatVector GetAbsolutePosition(bool includeWindows) const override;
    void SetFocus(CWidget* widget) override;
    void OnEvent(const char* name, CBaseWidget* sender) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    virtual void SetParent(CBaseWidget* parent) { m_Parent = parent; }
    virtual void ClearParent() { m_Parent = nullptr; }
    virtual void SetFocused(bool focused) { m_Focused = focused; }
    // Follows the parent's resize by the anchors.
    virtual void OnParentResize(float oldWidth, float oldHeight);

    CBaseWidget* GetParent() const { return m_Parent; }
    std::int32_t GetLayer() const { return m_Layer; }
    // Tells the parent, which re-sorts its children at the end of its next update.
    void SetLayer(std::int32_t layer);
    std::uint32_t GetEventMask() const { return m_EventMask; }
    // The own mask and those of the whole subtree.
    std::uint32_t GetSubtreeEventMask() const { return m_EventMask | GetChildrenEventMask(); }
    std::uint32_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(std::uint32_t bits) { m_Anchor = bits; }
    bool IsFocused() const { return m_Focused; }

protected:
    // Keeps the parent's routing caches right.
    void SetEventMask(std::uint32_t mask);

    CBaseWidget* m_Parent = nullptr;
    std::int32_t m_Layer = 0;
    std::uint32_t m_Anchor = kAnchorLeft | kAnchorTop;
    bool m_Focused = false;

private:
    std::uint32_t m_EventMask = 0;
};

// Event names are compared without regard to case.
bool EventIs(const char* name, const char* expected);

} // namespace vx::gui
