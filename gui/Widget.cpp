/*
 * Keeps the widget tree running: child lists, the per-frame update, drawing, anchored resizing and
 * the routing of input. Child lists are ordered with the topmost widget first, so input walks them
 * forwards and drawing walks them backwards. Removal sets a flag that the next update acts on,
 * while adding or moving a child changes the list at once. Changes to a list or an event mask mark
 * cached routes stale up the tree, and the next key or phase 1 event rebuilds them. Parent
 * pointers carry focus requests, events and layer changes upwards.
 */
#include "gui/Widget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/Ascii.h"
#include "graphics/Renderer.h"
#include "gui/GuiHost.h"
#include "gui/GuiXml.h"
#include "gui/LayoutBox.h"
#include "gui/ToolTipHelperWidget.h"
#include "gui/WidgetTesting.h"
#include "gui/Window.h"

#include <algorithm>
#include <cstring>

namespace vx::gui {

using misc::FloatVector;
using misc::IntVector;

namespace {

// -1 reads as the largest layer: ordering compares layers unsigned.
std::uint32_t LayerKey(const CWidget& w) { return static_cast<std::uint32_t>(w.GetLayer()); }

// Half away from zero, then toward zero.
std::int32_t RoundHalfAway(float v) { return misc::TruncateToInt(v > 0.0f ? v + 0.5f : v - 0.5f); }

// The window whose tree holds the widget, or null.
CBaseWindow* WindowOf(CBaseWidget* widget)
{
    // The walk begins with the widget itself, so a window is its own answer.
    while (widget) {
        if (auto* window = dynamic_cast<CBaseWindow*>(widget)) return window;
        auto* w = dynamic_cast<CWidget*>(widget);
        widget = w ? w->GetParent() : nullptr;
    }
    return nullptr;
}

// -1 before the first read; 0 or 1 after it.
int g_DebugRender = -1;

// Counts the routed children of every key dispatch, including those then skipped because they take
// no input.
std::uint64_t g_KeyDispatchVisits = 0;

bool DebugRender()
{
    // The 0 is stored before the host is asked, so a missing host or missing settings also counts
    // as a completed read and leaves the frame off until the reset for tests.
    if (g_DebugRender < 0) {
        g_DebugRender = 0;
        if (IGuiHost* host = GetGuiHost())
            if (const core::CSettingsGroup* settings = host->GetSettings())
                g_DebugRender = settings->GetChild(core::SettingsKey("settings"), true)
                                    ->GetValueAs<bool>(core::SettingsKey("debug_render"));
    }
    return g_DebugRender == 1;
}

void DrawOutline(graphics::CRenderer& renderer, const FloatVector& size, const misc::Color& color)
{
    const FloatVector corners[4] = {{0, 0}, {size.X, 0}, {size.X, size.Y}, {0, size.Y}};
    // (i + 3) % 4 is the previous corner: i = 0 joins corner 0 to corner 3, which closes the
    // outline.
    for (int i = 0; i < 4; ++i) renderer.DrawLine(corners[i], corners[(i + 3) % 4], color);
}

} // namespace

bool EventIs(const char* name, const char* expected) { return name && expected && core::EqualsNoCase(name, expected); }

// ---- CBaseWidget ----

CBaseWidget::CBaseWidget(std::string_view name) : m_Name(name) {}

// The layout box and the children are shared and may outlive this widget, so their plain pointers
// back to it are cleared first. The ownership tests leave alone a box or child that already
// belongs to another widget.
CBaseWidget::~CBaseWidget()
{
    m_Effects.clear();
    if (m_LayoutBox && m_LayoutBox->GetOwner() == this) m_LayoutBox->ClearOwner();
    m_LayoutBox.reset();
    for (const WidgetPtr& child : m_Children)
        if (child->GetParent() == this) child->ClearParent();
    m_Children.clear();
}

void CBaseWidget::ResetDebugRenderForTesting() { g_DebugRender = -1; }

std::uint64_t testing::KeyDispatchVisits() { return g_KeyDispatchVisits; }

void CBaseWidget::SetPosition(float x, float y) { m_Position = {x, y}; }

FloatVector CBaseWidget::GetSize() const { return (m_Flags & kRemoved) ? FloatVector() : m_Size; }

WidgetInsets CBaseWidget::GetInsets() const { return (m_Flags & kRemoved) ? WidgetInsets() : m_Insets; }

void CBaseWidget::SetFlags(std::uint32_t flags)
{
    // XOR leaves the bits that differ, so a hook runs just on a real change. A flag that a hook
    // changes itself is overwritten by the store below.
    if ((flags ^ m_Flags) & kHidden) OnHiddenChanged((flags & kHidden) != 0);
    if ((flags ^ m_Flags) & kDisabled) OnDisabledChanged((flags & kDisabled) != 0);
    m_Flags = flags;
}

void CBaseWidget::SetSize(float width, float height)
{
    // The new size must be stored before the children are told, because they read it from the
    // parent and get just the old size as arguments. The layout box runs even when the size is
    // unchanged; the children's anchors do not.
    const FloatVector old = m_Size;
    m_Size = {width, height};
    if (m_LayoutBox) {
        m_LayoutBox->Distribute();
        m_LayoutBox->Place(0.0f, 0.0f, true);
    }
    if (old.X != width || old.Y != height) {
        const ChildList children = m_Children;
        for (const WidgetPtr& child : children) child->OnParentResize(old.X, old.Y);
    }
}

bool CBaseWidget::HitTest(const IntVector& point) const
{
    const IntVector size(GetSize());
    return point.X >= 0 && point.X < size.X && point.Y >= 0 && point.Y < size.Y;
}

// ---- Children ----

void CBaseWidget::AddChild(const WidgetPtr& child)
{
    if (!child) return;
    // Adding again cancels a pending removal.
    if (std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end()) {
        child->ClearFlags(kRemoved);
        return;
    }
    // The reference may name an entry of the old parent's list.
    const WidgetPtr hold = child;
    // A widget still listed by another parent (removed or not) leaves it now:
    // in two lists it would be drawn and fed twice, and the old list would
    // keep it for ever once its removed flag is cleared below.
    if (CBaseWidget* old = hold->GetParent()) {
        const auto at = std::find(old->m_Children.begin(), old->m_Children.end(), hold);
        if (at != old->m_Children.end()) {
            // Leaves the old list before the release, so the old parent's focus, layout and route
            // updates already see it without the child. The local pointer keeps the child alive
            // meanwhile.
            old->m_Children.erase(at);
            old->ReleaseChild(*hold);
        }
    }
    // A widget added again (or moved here) after a removal must not be dropped
    // by its new parent's next update.
    hold->ClearFlags(kRemoved);
    // Layer 0 means no layer was chosen. The child then takes the layer of the topmost sibling
    // that is not on -1, or 1 if there is none: beside layers -1, 5 and 2 it gets 5.
    if (hold->GetLayer() == 0) {
        std::int32_t layer = 1;
        for (const WidgetPtr& c : m_Children)
            if (c->GetLayer() != -1) {
                layer = c->GetLayer();
                break;
            }
        hold->SetLayer(layer);
    }
    // The child goes in front of the first sibling whose layer is not higher, so it lands on top
    // of its equals: a new 5 among 9, 5, 2 gives 9, new 5, old 5, 2.
    const std::uint32_t key = LayerKey(*hold);
    const auto at =
        std::find_if(m_Children.begin(), m_Children.end(), [key](const WidgetPtr& c) { return LayerKey(*c) <= key; });
    m_Children.insert(at, hold);
    hold->SetParent(this);
    InvalidateRoutes();
}

bool CBaseWidget::RemoveChild(CWidget* child)
{
    // The child stays in the list with its parent pointer set until the next update, so an
    // AddChild before then can still cancel the removal.
    if (!child || child->GetParent() != this) return false;
    child->AddFlags(kRemoved);
    return true;
}

WidgetPtr CBaseWidget::FindChild(const misc::CInternedString& name, bool recursive) const
{
    // Flags are not looked at, so a child waiting for its removal can still be found.
    for (const WidgetPtr& child : m_Children)
        if (child->GetId() == name) return child;
    if (recursive)
        for (const WidgetPtr& child : m_Children)
            if (WidgetPtr found = child->FindChild(name, true)) return found;
    return {};
}

void CBaseWidget::RemoveAllChildren()
{
    // Unlike RemoveChild this takes effect at once. The local list keeps the children alive while
    // the window forgets any focus inside them and their parent pointers are cleared. The layout
    // box goes too, and Layout returns -1 while there is none.
    const ChildList children = std::move(m_Children);
    m_Children.clear();
    InvalidateRoutes();
    CBaseWindow* window = WindowOf(this);
    for (const WidgetPtr& child : children) {
        if (window) window->ForgetFocusIn(child.get());
        child->ClearParent();
    }
    if (m_LayoutBox && m_LayoutBox->GetOwner() == this) m_LayoutBox->ClearOwner();
    m_LayoutBox.reset();
}

void CBaseWidget::MoveChildBefore(CWidget* child, CWidget* other)
{
    if (!child || !other || child == other) return;
    const auto from = std::find(m_Children.begin(), m_Children.end(), child);
    if (from == m_Children.end() || std::find(m_Children.begin(), m_Children.end(), other) == m_Children.end()) return;
    // Taking the other child's layer makes the new place last: the layer change requests a
    // re-sort, and the stable sort keeps equal layers in list order.
    child->SetLayer(other->GetLayer());
    // The erase drops the list's reference, so this one keeps the child alive until it is inserted
    // again.
    const WidgetPtr hold = *from;
    m_Children.erase(from);
    // Searched for again because the erase may have invalidated an earlier iterator.
    m_Children.insert(std::find(m_Children.begin(), m_Children.end(), other), hold);
    InvalidateRoutes();
}

void CBaseWidget::InvalidateRoutes()
{
    CBaseWidget* w = this;
    // Climbs from the widget itself and ends at a node that has no parent.
    while (w && !w->m_RoutesDirty) {
        w->m_RoutesDirty = true;
        const auto* widget = dynamic_cast<const CWidget*>(w);
        w = widget ? widget->GetParent() : nullptr;
    }
}

void CBaseWidget::RefreshRoutes() const
{
    if (!m_RoutesDirty) return;
    m_KeyRoutes.clear();
    m_ChildrenMask = 0;
    // Asking a child for its subtree mask refreshes that child's cache first, so a fresh widget
    // has fresh descendants. InvalidateRoutes relies on this when it stops early. The plain
    // pointers in the routes stay valid because a change to the list marks them stale.
    for (const WidgetPtr& child : m_Children) {
        const std::uint32_t mask = child->GetSubtreeEventMask();
        m_ChildrenMask |= mask;
        if (mask & kKeyEvents) m_KeyRoutes.push_back(child.get());
    }
    m_RoutesDirty = false;
}

std::uint32_t CBaseWidget::GetChildrenEventMask() const
{
    RefreshRoutes();
    return m_ChildrenMask;
}

// The caller has already taken the child out of the list and must hold a reference to it, as
// nothing here keeps it alive.
void CBaseWidget::ReleaseChild(CWidget& child)
{
    InvalidateRoutes();
    if (CBaseWindow* window = WindowOf(this)) window->ForgetFocusIn(&child);
    child.ClearParent();
    if (m_LayoutBox && child.GetLayoutBox()) m_LayoutBox->RemoveItem(child.GetLayoutBox().get());
}

void CBaseWidget::DropRemovedChildren()
{
    // Most frames remove nothing, and this spares them from building two new lists.
    if (std::none_of(m_Children.begin(), m_Children.end(),
                     [](const WidgetPtr& c) { return (c->GetFlags() & kRemoved) != 0; }))
        return;
    ChildList kept;
    ChildList dropped;
    for (const WidgetPtr& child : m_Children) ((child->GetFlags() & kRemoved) ? dropped : kept).push_back(child);
    // The shortened list is in place before the first release, so code reached from there no
    // longer finds the dropped children. The order of the kept ones is unchanged.
    m_Children = std::move(kept);
    for (const WidgetPtr& child : dropped) ReleaseChild(*child);
}

// ---- Frame ----

void CBaseWidget::UpdateTree()
{
    DropRemovedChildren();

    // An effect that finishes during this pass stays attached until the next one, so its draw
    // hooks still run in between.
    std::erase_if(m_Effects, [](const WidgetEffectPtr& e) { return e->m_Finished; });
    const std::vector<WidgetEffectPtr> effects = m_Effects;
    for (const WidgetEffectPtr& effect : effects) effect->Update(*this);

    const ChildList children = m_Children;
    for (const WidgetPtr& child : children) child->UpdateTree();

    // Disabling stops the widget's own step but not its children's, which have run above. The flag
    // is read after them, so a child can disable its parent for the current frame.
    if (!(m_Flags & kDisabled)) Update();

    // Sorting comes last to take in layer changes made by the children and by Update in this pass.
    // The highest unsigned layer comes first, so -1 leads.
    if (m_ResortPending) {
        std::stable_sort(m_Children.begin(), m_Children.end(),
                         [](const WidgetPtr& a, const WidgetPtr& b) { return LayerKey(*a) > LayerKey(*b); });
        m_ResortPending = false;
        InvalidateRoutes();
    }
}

void CBaseWidget::Render(graphics::CRenderer& renderer)
{
    // Transform, colour and clipping set from here on also apply to the children, which are drawn
    // inside Draw, and end with PopState.
    renderer.PushState();
    // Fractions are cut toward zero, so 10.7 draws at 10 and -0.5 at 0. The stored position keeps
    // its fraction, and the point conversions use that.
    FloatVector position = m_Position;
    if (!(m_Flags & kExactPosition))
        position = {static_cast<float>(misc::TruncateToInt(position.X)),
                    static_cast<float>(misc::TruncateToInt(position.Y))};
    // The widget's own transform comes before the translation, so it turns and scales about the
    // widget's top left corner.
    renderer.MultiplyTransform(m_Transform * misc::FloatMatrix::MakeTranslation(position.X, position.Y));
    renderer.SetColor(renderer.GetColor() * m_Color);
    if (m_Flags & kClip) {
        const FloatVector size = GetSize();
        renderer.ClipToRect(misc::FloatQuad(0.0f, 0.0f, size.X, size.Y));
    }
    // One copy serves both loops, so effects attached or cleared while drawing do not upset the
    // pairing of BeforeDraw and AfterDraw.
    const std::vector<WidgetEffectPtr> effects = m_Effects;
    for (const WidgetEffectPtr& effect : effects) effect->BeforeDraw(*this, renderer);
    Draw(renderer);
    for (const WidgetEffectPtr& effect : effects) effect->AfterDraw(*this, renderer);
    renderer.PopState();
}

void CBaseWidget::Draw(graphics::CRenderer& renderer)
{
    if (DebugRender()) DrawOutline(renderer, m_Size, m_Color);
    const ChildList children = m_Children;
    // Backwards, so that the front of the list is painted last and ends up on top. The hidden flag
    // is tested here by the parent; a direct call to Render draws a hidden widget too.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!((*it)->GetFlags() & kHidden)) (*it)->Render(renderer);
}

int CBaseWidget::Layout()
{
    if (!m_LayoutBox) return -1;
    m_LayoutBox->Fit();
    m_LayoutBox->Place(0.0f, 0.0f, true);
    return 0;
}

void CBaseWidget::RepositionChildren()
{
    if (m_LayoutBox) m_LayoutBox->Place(0.0f, 0.0f, true);
}

void CBaseWidget::SizeToContent(bool allowShrinking)
{
    // The base preferred size is (0, 0), so a class that does not override it collapses to nothing
    // when shrinking is allowed and otherwise keeps its size.
    FloatVector size = GetPreferredSize();
    if (!allowShrinking) {
        size.X = std::max(size.X, m_Size.X);
        size.Y = std::max(size.Y, m_Size.Y);
    }
    SetSize(size.X, size.Y);
}

IntVector CBaseWidget::ParentToLocal(const IntVector& point) const
{
    // Undoes LocalToParent in reverse order: position first, then the transform. With no transform
    // and a position of 10.5, point 12 gives 1.5, which rounds to 2.
    const FloatVector p = (FloatVector(point) - m_Position) * m_Transform.Inverse();
    return {RoundHalfAway(p.X), RoundHalfAway(p.Y)};
}

IntVector CBaseWidget::LocalToParent(const IntVector& point) const
{
    const FloatVector p = FloatVector(point) * m_Transform + m_Position;
    return {RoundHalfAway(p.X), RoundHalfAway(p.Y)};
}

misc::FloatQuad CBaseWidget::GetQuad() const
{
    return misc::FloatQuad(0.0f, 0.0f, m_Size.X, m_Size.Y) * m_Transform + m_Position;
}

void CBaseWidget::AddEffect(const WidgetEffectPtr& effect)
{
    if (!effect) return;
    // Listed before Attach runs, so the effect already finds itself among the widget's effects.
    m_Effects.push_back(effect);
    effect->Attach(*this);
}

// ---- Loading ----

void CBaseWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const std::string& id = node.GetValue(core::SettingsKey("id"));
    // Without an id in the node the name from the constructor stays.
    if (!id.empty()) m_Name = id;
    ReadFloatKey(node, "x", m_Position.X);
    ReadFloatKey(node, "y", m_Position.Y);
    ReadColorKey(node, "color", m_Color);

    // Loading replaces the box. Someone else may still hold the old one, so it must stop pointing
    // at this widget.
    if (m_LayoutBox && m_LayoutBox->GetOwner() == this) m_LayoutBox->ClearOwner();
    m_LayoutBox = std::make_shared<CLayoutBox>(this);
    m_LayoutBox->Load(node, templates, *this);

    const std::u16string tip = node.ReadWString(core::SettingsKey("tool_tip_text"));
    if (!tip.empty()) {
        boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
        // Position and size are set before the helper is added, so it starts out covering the
        // widget and its anchors then follow later resizes. With layer 0 it lands above siblings
        // of the layer it inherits, which blocks nothing because it declines every event.
        helper->SetText(tip);
        helper->SetPosition(0.0f, 0.0f);
        helper->SetSize(m_Size.X, m_Size.Y);
        AddChild(helper);
    }
}

// ---- Input dispatch ----

template <class Call>
bool CBaseWidget::DispatchPoint(const IntVector& point, bool phase, std::uint32_t bit, const Call& call)
{
    if (phase) return DispatchPhase1(point, bit, call);
    // Front to back, so the topmost hit child is asked first; one that declines passes the point
    // to the next sibling under it. Each level is hit-tested before the point goes deeper, so a
    // part that sticks out of its parent is not reached in this phase.
    const ChildList children = m_Children;
    for (const WidgetPtr& child : children) {
        const IntVector local = child->ParentToLocal(point);
        if (child->TakesNoInput()) continue;
        if (child->HitTest(local) && call(*child, local, false)) return true;
    }
    return false;
}

template <class Call>
bool CBaseWidget::DispatchPhase1(const IntVector& point, std::uint32_t bit, const Call& call)
{
    bool taken = false;
    const ChildList children = m_Children;
    for (const WidgetPtr& child : children) {
        // The cached subtree mask prunes whole branches without a subscriber.
        if (child->TakesNoInput() || !(child->GetSubtreeEventMask() & bit)) continue;
        const IntVector local = child->ParentToLocal(point);
        // A subscriber gets the call itself and is then in charge of passing it to its own
        // children, as the base handlers do. A child that does not subscribe is passed through
        // without its handler being called. The |= does not short-circuit, so a taker does not
        // stop the walk.
        if (child->GetEventMask() & bit)
            taken |= call(*child, local, true);
        else
            taken |= child->DispatchPhase1(local, bit, call);
    }
    return taken;
}

template <class Call>
bool CBaseWidget::DispatchKey(const Call& call)
{
    // Routes include children that merely have a key subscriber somewhere below them; their own
    // handlers run as well and carry the key down through the base version.
    RefreshRoutes();
    if (m_KeyRoutes.empty()) return false;
    // Held for the calls: a handler may change the child list.
    const ChildList routes(m_KeyRoutes.begin(), m_KeyRoutes.end());
    g_KeyDispatchVisits += routes.size();
    // Flags are not part of the cached routes, so they are tested right before each call. This
    // also covers a sibling disabled or removed by an earlier handler.
    for (const WidgetPtr& child : routes)
        if (!child->TakesNoInput()) call(*child);
    return false;
}

bool CBaseWidget::OnChar(char16_t c, int modifiers, std::uint32_t keyData, bool)
{
    // The incoming phase is ignored: keys go down as phase 1, and the handlers' results are
    // dropped.
    return DispatchKey([&](CWidget& w) { w.OnChar(c, modifiers, keyData, true); });
}

bool CBaseWidget::OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool)
{
    return DispatchKey([&](CWidget& w) { w.OnKeyDown(key, modifiers, keyData, true); });
}

bool CBaseWidget::OnKeyUp(int key, int modifiers, std::uint32_t keyData, bool)
{
    return DispatchKey([&](CWidget& w) { w.OnKeyUp(key, modifiers, keyData, true); });
}

bool CBaseWidget::OnMouseMove(const IntVector& p, int modifiers, bool phase)
{
    // This base version is the way down to the children, so an override that does not call it cuts
    // its subtree off from the event.
    return DispatchPoint(p, phase, kMouseMove,
                         [&](CWidget& w, const IntVector& q, bool ph) { return w.OnMouseMove(q, modifiers, ph); });
}

bool CBaseWidget::OnMouseDown(const IntVector& p, int button, int modifiers, bool phase)
{
    return DispatchPoint(p, phase, kMouseDown, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnMouseDown(q, button, modifiers, ph);
    });
}

bool CBaseWidget::OnMouseUp(const IntVector& p, int button, int modifiers, bool phase)
{
    return DispatchPoint(p, phase, kMouseUp, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnMouseUp(q, button, modifiers, ph);
    });
}

bool CBaseWidget::OnMouseDoubleClick(const IntVector& p, int modifiers, bool phase)
{
    return DispatchPoint(p, phase, kMouseDoubleClick, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnMouseDoubleClick(q, modifiers, ph);
    });
}

bool CBaseWidget::OnMouseWheel(const IntVector& p, int notches, int modifiers, bool phase)
{
    // The event's own bit selects the phase 1 subscribers, so it has to match the handler called
    // in the lambda.
    return DispatchPoint(p, phase, kMouseWheel, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnMouseWheel(q, notches, modifiers, ph);
    });
}

bool CBaseWidget::OnPointEventA(const IntVector& p, bool phase)
{
    return DispatchPoint(p, phase, kPointEventA,
                         [&](CWidget& w, const IntVector& q, bool ph) { return w.OnPointEventA(q, ph); });
}

bool CBaseWidget::OnPointEventB(const IntVector& p, bool phase)
{
    return DispatchPoint(p, phase, kPointEventB,
                         [&](CWidget& w, const IntVector& q, bool ph) { return w.OnPointEventB(q, ph); });
}

bool CBaseWidget::OnPointValueEventA(const IntVector& p, int value, bool phase)
{
    return DispatchPoint(p, phase, kPointValueEventA,
                         [&](CWidget& w, const IntVector& q, bool ph) { return w.OnPointValueEventA(q, value, ph); });
}

bool CBaseWidget::OnPointValueEventB(const IntVector& p, int value, bool phase)
{
    return DispatchPoint(p, phase, kPointValueEventB,
                         [&](CWidget& w, const IntVector& q, bool ph) { return w.OnPointValueEventB(q, value, ph); });
}

bool CBaseWidget::OnPointDeltaEventA(const IntVector& p, float dx, float dy, int value, bool phase)
{
    // The point is converted at each level, but dx and dy pass through unchanged, so a scaled
    // child still receives them in the units of the first caller.
    return DispatchPoint(p, phase, kPointDeltaEventA, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnPointDeltaEventA(q, dx, dy, value, ph);
    });
}

bool CBaseWidget::OnPointDeltaEventB(const IntVector& p, float dx, float dy, int value, bool phase)
{
    return DispatchPoint(p, phase, kPointDeltaEventB, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnPointDeltaEventB(q, dx, dy, value, ph);
    });
}

bool CBaseWidget::OnPointScaleEvent(const IntVector& p, float scale, int value, bool phase)
{
    // The scale, too, arrives as it was sent, without regard to the transforms on the way.
    return DispatchPoint(p, phase, kPointScaleEvent, [&](CWidget& w, const IntVector& q, bool ph) {
        return w.OnPointScaleEvent(q, scale, value, ph);
    });
}

// ---- CWidget ----

CWidget::CWidget(std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CBaseWidget(name), m_Layer(layer), m_EventMask(eventMask)
{}

void CWidget::SetEventMask(std::uint32_t mask)
{
    m_EventMask = mask;
    // This widget's own mask sits in the parent's cache, while its own cache covers just its
    // children. That is why the parent is marked stale and not the widget.
    if (m_Parent) m_Parent->InvalidateRoutes();
}

FloatVector CWidget::GetAbsolutePosition(bool includeWindows) const
{
    // Adds up positions alone; transforms on the way up are not applied.
    return m_Parent ? m_Position + m_Parent->GetAbsolutePosition(includeWindows) : m_Position;
}

void CWidget::SetFocus(CWidget* widget)
{
    // The request climbs until a class that overrides this handles it; without a parent it is
    // dropped.
    if (m_Parent) m_Parent->SetFocus(widget);
}

void CWidget::OnEvent(const char* name, CBaseWidget* sender)
{
    // The sender is passed on unchanged, so a receiver further up still sees where the event
    // began.
    if (m_Parent) m_Parent->OnEvent(name, sender);
}

void CWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(node, templates);
    // Written straight to the field, without telling the parent. AddChild reads it to find the
    // place in the list, so load a widget before adding it.
    ReadIntKey(node, "layer", m_Layer);
}

void CWidget::SetLayer(std::int32_t layer)
{
    m_Layer = layer;
    // Without a parent the layer is just stored; AddChild relies on this when it assigns one
    // before setting the parent, and no re-sort is requested.
    if (m_Parent) m_Parent->OnChildLayerChanged(this);
}

void CWidget::OnParentResize(float oldWidth, float oldHeight)
{
    if (!m_Parent) return;
    const FloatVector parent = m_Parent->GetSize();
    // Works on copies, so both axes are computed from the old geometry before a setter runs.
    float x = m_Position.X, y = m_Position.Y, w = m_Size.X, h = m_Size.Y;

    // One axis: near and far anchors, position and extent along it. A
    // proportional anchor with an old parent extent of 0 has nothing to scale
    // by, so the widget keeps its place.
    const auto follow = [](std::uint32_t nearBit, std::uint32_t farBit, float newExtent, float oldExtent, float& pos,
                           float& extent) {
        // Example with the parent going from 100 to 140, position 10 and extent 80: the far gap is
        // 10. Both anchors keep both gaps, giving extent 120; the far anchor alone keeps the
        // extent and moves the position to 50. The near anchor alone changes nothing.
        if (nearBit && farBit)
            extent = newExtent - (oldExtent - (pos + extent)) - pos;
        else if (farBit)
            pos = newExtent - (oldExtent - (pos + extent)) - extent;
        else if (!nearBit && oldExtent != 0.0f) {
            // With neither anchor both values scale: k = 1.4 turns position 10 and extent 80 into
            // 14 and 112.
            const float k = newExtent / oldExtent;
            pos *= k;
            extent *= k;
        }
    };
    follow(m_Anchor & kAnchorLeft, m_Anchor & kAnchorRight, parent.X, oldWidth, x, w);
    follow(m_Anchor & kAnchorTop, m_Anchor & kAnchorBottom, parent.Y, oldHeight, y, h);

    // The virtual setters run just for values that changed. SetSize then passes the resize on to
    // this widget's own children.
    if (x != m_Position.X || y != m_Position.Y) SetPosition(x, y);
    if (w != m_Size.X || h != m_Size.Y) SetSize(w, h);
}

} // namespace vx::gui
