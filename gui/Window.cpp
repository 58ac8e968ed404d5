/*
 * Implements windows that route input, updates and drawing through a chain of modal windows, and a
 * framed window with dragging, tile snapping, sounds, effects and a tool tip. A window holds at
 * most one modal by counted pointer, while the modal points back through a raw m_ParentWindow that
 * has to be cleared when the link ends. CBaseWindow hands key and pointer events to its modal and
 * reports them as handled. For CWindow, Load reads the template and builds the background and tool
 * tip; ShowModal and CloseModal on the parent later trigger its OnShow and OnHide.
 */
#include "gui/Window.h"

#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "graphics/cursor/CursorManager.h"
#include "gui/GuiHost.h"
#include "gui/GuiXml.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/TileStep.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cstdint>

namespace vx::gui {

using misc::FloatVector;
using misc::IntVector;

// ---- CBaseWindow ----

CBaseWindow::CBaseWindow(std::string_view name) : CBaseWidget(name) {}

CBaseWindow::~CBaseWindow()
{
    // Others may still hold the modal after this window is gone, so its raw back pointer must not
    // survive. The comparison spares a modal that another window has shown in the meantime.
    if (m_ModalWindow && m_ModalWindow->m_ParentWindow == this) m_ModalWindow->m_ParentWindow = nullptr;
}

FloatVector CBaseWindow::GetAbsolutePosition(bool includeWindows) const
{
    // Without windows the origin is this window's own corner, so the result is zero. With them the
    // positions add up along the parents: a dialog at 20,10 over a window at 100,50 gives 120,60.
    if (!includeWindows) return {};
    return m_ParentWindow ? m_Position + m_ParentWindow->GetAbsolutePosition(true) : m_Position;
}

void CBaseWindow::SetFocus(CWidget* widget)
{
    if (widget == m_FocusedWidget) return;
    // A widget that takes no input is not told of the change, yet m_FocusedWidget still moves on.
    // The old widget loses the focus before the new one gains it, and both calls run while the
    // member still names the old one.
    if (m_FocusedWidget && !m_FocusedWidget->TakesNoInput()) m_FocusedWidget->SetFocused(false);
    if (widget && !widget->TakesNoInput()) widget->SetFocused(true);
    m_FocusedWidget = widget;
}

void CBaseWindow::ForgetFocusIn(const CBaseWidget* widget)
{
    // Walks from the focused widget up through its parents, so passing a container also drops a
    // focus held deep inside it. SetFocused is not called on the forgotten widget. The cast gives
    // null at the first parent that is not a CWidget, which ends the walk.
    for (const CWidget* w = m_FocusedWidget; w; w = dynamic_cast<const CWidget*>(w->GetParent()))
        if (w == widget) {
            m_FocusedWidget = nullptr;
            return;
        }
}

CBaseWindow* CBaseWindow::GetInnermostWindow()
{
    // With dialog B over window A and dialog C over B, A returns C; a window without a modal
    // returns itself.
    CBaseWindow* window = this;
    while (window->m_ModalWindow) window = window->m_ModalWindow.get();
    return window;
}

void CBaseWindow::ShowModal(const WindowPtr& window)
{
    if (!window) return;
    // The copy keeps the window alive even if the caller's reference names a pointer that changes
    // below or in OnShow. A removed flag left set would make the next Update close the window
    // again.
    const WindowPtr hold = window;
    // A dialog that closed itself by its removed flag may be shown again.
    hold->ClearFlags(kRemoved);
    // A different modal that is replaced here is only unlinked; its OnHide does not run.
    if (m_ModalWindow && m_ModalWindow != hold && m_ModalWindow->m_ParentWindow == this)
        m_ModalWindow->m_ParentWindow = nullptr;
    m_ModalWindow = hold;
    hold->m_ParentWindow = this;
    // Runs last, so the handler finds the window already linked to its parent.
    hold->OnShow();
}

void CBaseWindow::CloseModal()
{
    if (!m_ModalWindow) return;
    // Keeps the window alive past the reset below, as its back pointer is still touched
    // afterwards.
    const WindowPtr hold = m_ModalWindow;
    // A false from OnHide refuses the close and leaves the link as it was.
    if (!hold->OnHide()) return;
    // OnHide may itself have closed this modal or shown another one, and then the new state must
    // not be undone.
    if (m_ModalWindow == hold) {
        m_ModalWindow.reset();
        if (hold->m_ParentWindow == this) hold->m_ParentWindow = nullptr;
        RefreshPointer();
    }
}

void CBaseWindow::RefreshPointer()
{
    // Only a window that takes the input again: one still covered, or one
    // outside the main window's chain, has nothing under the pointer.
    if (GetTopWindow() != this) return;
    // The move enters at the outermost window, so that ToModal converts the point into each
    // window's own coordinates on the way down the chain.
    CBaseWindow* root = this;
    while (root->m_ParentWindow) root = root->m_ParentWindow;
    // Held while the moves run: a widget's hover handler may close the window.
    const WindowPtr hold = root->GetRefCount() > 0 ? WindowPtr(root) : WindowPtr();
    const IntVector point = graphics::CCursorManager::Instance().GetMousePosition();
    // Both phases, as the window manager sends a move.
    for (bool phase : {false, true}) {
        // Asked before each phase, since handlers in the first one may have changed whether the
        // root takes input.
        if (root->TakesNoInput()) return;
        root->OnMouseMove(point, 0, phase);
    }
}

void CBaseWindow::Update()
{
    CBaseWidget::Update();
    // If OnHide refuses, flag and modal both stay, so the close is tried again on the next update.
    if (m_ModalWindow && (m_ModalWindow->GetFlags() & kRemoved)) CloseModal();
    // The local pointer keeps the modal alive should its own update lead to its closing.
    if (const WindowPtr modal = m_ModalWindow) modal->UpdateTree();
}

void CBaseWindow::Draw(graphics::CRenderer& renderer)
{
    // Hiding covers this window's own content only. The modal is still rendered, and comes last so
    // that it lies on top.
    if (!(m_Flags & kHidden)) CBaseWidget::Draw(renderer);
    if (const WindowPtr modal = m_ModalWindow) modal->Render(renderer);
}

// Returns whether a modal stands in the way of the event, and sets result to true if so. What the
// modal's handler returned is dropped, and a modal that takes no input still keeps the event from
// this window. The local pointer holds the modal while its handler runs.
template <class Call>
bool CBaseWindow::ToModal(const IntVector& point, const Call& call, bool& result)
{
    const WindowPtr modal = m_ModalWindow;
    if (!modal) return false;
    if (!modal->TakesNoInput()) call(*modal, modal->ParentToLocal(point));
    result = true;
    return true;
}

namespace {

// Holds the focused widget for the call when something else holds it too
// (a widget outside any tree has no holder to share).
WidgetPtr HoldFocused(CWidget* focused)
{
    return focused && focused->GetRefCount() > 0 ? WidgetPtr(focused) : WidgetPtr();
}

} // namespace

// Generates the three key handlers. A modal swallows the key whether or not it takes input.
// Otherwise the focused widget gets it first, held for the call because its handler may remove it
// from the tree. The base class then gets the key in either case, but the return value tells only
// whether the focused widget took it.
#define VX_WINDOW_KEY(Op, Arg)                                                                                         \
    bool CBaseWindow::Op(Arg value, int modifiers, std::uint32_t keyData, bool phase)                                  \
    {                                                                                                                  \
        if (const WindowPtr modal = m_ModalWindow) {                                                                   \
            if (!modal->TakesNoInput()) modal->Op(value, modifiers, keyData, phase);                                   \
            return true;                                                                                               \
        }                                                                                                              \
        bool taken = false;                                                                                            \
        if (m_FocusedWidget && !m_FocusedWidget->TakesNoInput()) {                                                     \
            const WidgetPtr hold = HoldFocused(m_FocusedWidget);                                                       \
            taken = m_FocusedWidget->Op(value, modifiers, keyData, phase);                                             \
        }                                                                                                              \
        CBaseWidget::Op(value, modifiers, keyData, phase);                                                             \
        return taken;                                                                                                  \
    }

VX_WINDOW_KEY(OnChar, char16_t)
VX_WINDOW_KEY(OnKeyDown, int)
VX_WINDOW_KEY(OnKeyUp, int)
#undef VX_WINDOW_KEY

bool CBaseWindow::OnMouseMove(const IntVector& p, int modifiers, bool phase)
{
    // With a modal open, r comes back true and the base class is not called, so this window's own
    // children see nothing of the event. The other point handlers below follow the same pattern,
    // each passing the phase on unchanged.
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnMouseMove(q, modifiers, phase); }, r))
        return r;
    return CBaseWidget::OnMouseMove(p, modifiers, phase);
}

bool CBaseWindow::OnMouseDown(const IntVector& p, int button, int modifiers, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnMouseDown(q, button, modifiers, phase); }, r))
        return r;
    return CBaseWidget::OnMouseDown(p, button, modifiers, phase);
}

bool CBaseWindow::OnMouseUp(const IntVector& p, int button, int modifiers, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnMouseUp(q, button, modifiers, phase); }, r))
        return r;
    return CBaseWidget::OnMouseUp(p, button, modifiers, phase);
}

bool CBaseWindow::OnMouseDoubleClick(const IntVector& p, int modifiers, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnMouseDoubleClick(q, modifiers, phase); }, r))
        return r;
    return CBaseWidget::OnMouseDoubleClick(p, modifiers, phase);
}

bool CBaseWindow::OnMouseWheel(const IntVector& p, int notches, int modifiers, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnMouseWheel(q, notches, modifiers, phase); }, r))
        return r;
    return CBaseWidget::OnMouseWheel(p, notches, modifiers, phase);
}

bool CBaseWindow::OnPointEventA(const IntVector& p, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointEventA(q, phase); }, r))
        return r;
    return CBaseWidget::OnPointEventA(p, phase);
}

bool CBaseWindow::OnPointEventB(const IntVector& p, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointEventB(q, phase); }, r))
        return r;
    return CBaseWidget::OnPointEventB(p, phase);
}

bool CBaseWindow::OnPointValueEventA(const IntVector& p, int value, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointValueEventA(q, value, phase); }, r))
        return r;
    return CBaseWidget::OnPointValueEventA(p, value, phase);
}

bool CBaseWindow::OnPointValueEventB(const IntVector& p, int value, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointValueEventB(q, value, phase); }, r))
        return r;
    return CBaseWidget::OnPointValueEventB(p, value, phase);
}

bool CBaseWindow::OnPointDeltaEventA(const IntVector& p, float dx, float dy, int value, bool phase)
{
    // Only the point is converted for the modal; dx and dy reach it as they came.
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointDeltaEventA(q, dx, dy, value, phase); }, r))
        return r;
    return CBaseWidget::OnPointDeltaEventA(p, dx, dy, value, phase);
}

bool CBaseWindow::OnPointDeltaEventB(const IntVector& p, float dx, float dy, int value, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointDeltaEventB(q, dx, dy, value, phase); }, r))
        return r;
    return CBaseWidget::OnPointDeltaEventB(p, dx, dy, value, phase);
}

bool CBaseWindow::OnPointScaleEvent(const IntVector& p, float scale, int value, bool phase)
{
    bool r = false;
    if (ToModal(
            p, [&](CBaseWindow& m, const IntVector& q) { m.OnPointScaleEvent(q, scale, value, phase); }, r))
        return r;
    return CBaseWidget::OnPointScaleEvent(p, scale, value, phase);
}

// ---- CWindowEffectRegistry ----

CWindowEffectRegistry& CWindowEffectRegistry::Instance()
{
    static CWindowEffectRegistry registry;
    return registry;
}

bool CWindowEffectRegistry::Register(const std::u16string& name, Creator creator)
{
    // The first creator registered under a name wins, and an empty one is refused because Create
    // calls it without a check.
    if (!creator || Has(name)) return false;
    m_Creators.emplace(name, std::move(creator));
    return true;
}

WidgetEffectPtr CWindowEffectRegistry::Create(const std::u16string& name) const
{
    const auto it = m_Creators.find(name);
    // Runs the creator on each call, so every request gets its own result; an unknown name gives a
    // null pointer.
    return it == m_Creators.end() ? WidgetEffectPtr() : WidgetEffectPtr(it->second());
}

// ---- CWindow ----

CWindow::CWindow() : CBaseWindow("") {}

// Sizes the window at once from its image, whereas a window from the default constructor has no
// background until Load creates one.
CWindow::CWindow(const char* imageName, std::string_view name) : CBaseWindow(name)
{
    m_Background = new CImageWidget(imageName, "", 0, 0);
    AttachBackground();
}

CWindow::~CWindow() = default;

void CWindow::AttachBackground()
{
    // The window first takes the size of the image's rectangle. SetSize may then snap it to tile
    // steps, which is why the background is given m_Size and not the rectangle's size. Anchored on
    // all four sides, it follows later resizing. m_Background has to be set before this call.
    const misc::FloatRect& r = m_Background->GetImage().GetRect();
    SetSize(r.Width, r.Height);
    m_Background->SetSize(m_Size.X, m_Size.Y);
    m_Background->SetAnchor(CWidget::kAnchorLeft | CWidget::kAnchorRight | CWidget::kAnchorTop |
                            CWidget::kAnchorBottom);
    m_Background->GetImage().SetFlags(graphics::CImage::kNineSlice | graphics::CImage::kPixelSnap);
    AddChild(m_Background);
}

void CWindow::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    // One snap suffices; a size beyond what 32-bit units hold would never
    // come back a whole number of tiles, and must not recurse for ever.
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_Background || m_Snapping) return;
    FloatVector snapped;
    // The image is drawn as nine slices, so a third of its size stands for one tile: a 96 by 96
    // background passes 32 by 32. A false result means there is no snapped size to apply.
    if (!SnapToTileSteps(m_Size, m_Background->GetImage().GetSize() / 3, m_TileStepX, m_TileStepY, snapped)) return;
    // The nested SetSize goes through the base class again with the snapped size, and this flag
    // makes it return before snapping a second time.
    m_Snapping = true;
    SetSize(snapped.X, snapped.Y);
    m_Snapping = false;
}

FloatVector CWindow::GetPreferredSize() const
{
    // This is the size of the background's image, not the current size of the window; without a
    // background it is zero.
    return m_Background ? FloatVector(m_Background->GetImage().GetSize()) : FloatVector();
}

bool CWindow::OnMouseDown(const IntVector& p, int button, int modifiers, bool phase)
{
    // An open modal makes this true, so a covered window cannot start a drag. The same holds when
    // one of its own widgets takes the press.
    if (CBaseWindow::OnMouseDown(p, button, modifiers, phase)) return true;
    // Dragging starts in the phase where phase is false, after the children have had their chance.
    if (phase) return false;
    // The point is local and the far edges are excluded: with a width of 300, X from 0 to 299
    // grabs the window and 300 does not.
    m_Dragging =
        m_Moveable && p.X >= 0 && static_cast<float>(p.X) < m_Size.X && p.Y >= 0 && static_cast<float>(p.Y) < m_Size.Y;
    m_GrabPoint = FloatVector(p);
    return m_Dragging;
}

bool CWindow::OnMouseMove(const IntVector& p, int modifiers, bool phase)
{
    if (!m_Dragging) return CBaseWindow::OnMouseMove(p, modifiers, phase);
    // The point is local to a window that moves along, so the grab point stays fixed during the
    // drag. Grabbed at 10 with the pointer now at 25, the window moves by 15, and the same pointer
    // position then reads as 10 again.
    FloatVector move = FloatVector(p) - m_GrabPoint;
    const FloatVector absolute = GetAbsolutePosition(true);
    const FloatVector design(GetDesignSize());
    // The limits apply to the absolute position. On a design width of 800, a 300 wide window aimed
    // at 600 stops at 500; one 1000 wide has an upper limit of -200, which the outer max raises to
    // 0.
    FloatVector target = absolute + move;
    // Kept wholly on the screen; a window larger than the screen stays at 0.
    target.X = std::max(0.0f, std::min(target.X, design.X - m_Size.X));
    target.Y = std::max(0.0f, std::min(target.Y, design.Y - m_Size.Y));
    // Turns the clamped target back into an offset, because m_Position is relative to the parent
    // window and not to the screen.
    move = target - absolute;
    SetPosition(m_Position.X + move.X, m_Position.Y + move.Y);
    return true;
}

bool CWindow::OnMouseUp(const IntVector& p, int button, int modifiers, bool phase)
{
    // Cleared before the event goes on, so the drag ends even if a modal or a child takes the
    // release.
    m_Dragging = false;
    return CBaseWindow::OnMouseUp(p, button, modifiers, phase);
}

void CWindow::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // Look, sounds, effects and tile steps come from the template, whereas moveable is read from
    // the window's own element. Without a matching template, tmpl is the shared empty group.
    const core::CSettingsGroup& tmpl = FindTemplate(templates, "window_template", node);
    m_OpenSound = tmpl.GetValue(core::SettingsKey("open_sound"));
    m_CloseSound = tmpl.GetValue(core::SettingsKey("close_sound"));
    m_ShowEffect = tmpl.ReadWString(core::SettingsKey("show_effect"));
    m_HideEffect = tmpl.ReadWString(core::SettingsKey("hide_effect"));
    ReadIntKey(tmpl, "tile_step_x", m_TileStepX);
    ReadIntKey(tmpl, "tile_step_y", m_TileStepY);
    WidgetInsets insets;
    ReadInsetsChild(tmpl, "insets", insets.Left, insets.Top, insets.Right, insets.Bottom);
    SetInsets(insets);
    ReadBoolKey(node, "moveable", m_Moveable);

    m_Background = new CImageWidget(tmpl.GetValue(core::SettingsKey("background")).c_str(), "", 0, 0);

    // The tool tip exists only if the template names a label template. Label and frame are not
    // added as children; ShowToolTip, Update and Draw handle them directly.
    if (!tmpl.GetValue(core::SettingsKey("label_template")).empty()) {
        m_ToolTipLabel = new CLabelWidget();
        // The window template itself serves as the label's element, so its label_template
        // attribute selects the label's look. The calls after it override what Load may have set.
        m_ToolTipLabel->Load(tmpl, templates);
        m_ToolTipLabel->SetAlignment(0, -1);
        m_ToolTipLabel->SetFlags(kHidden);
        m_ToolTipLabel->SetInsets({});
        m_ToolTipLabel->SetTextFrame(false);
        const std::string& tipBackground = tmpl.GetValue(core::SettingsKey("tool_tip_background"));
        if (!tipBackground.empty()) {
            m_ToolTipBackground = new CImageWidget(tipBackground.c_str(), "", 0, 0);
            m_ToolTipBackground->GetImage().SetNineSlice(true);
            m_ToolTipLabel->SetTextFrame(false);

            float left = 0, top = 0, right = 0, bottom = 0;
            ReadInsetsChild(tmpl, "tool_tip_background_insets", left, top, right, bottom);
            m_ToolTipInsets = misc::Insets(misc::TruncateToInt(left), misc::TruncateToInt(top),
                                           misc::TruncateToInt(right), misc::TruncateToInt(bottom));
            // Justification is found by substring, with left and top winning over right and
            // bottom. "right bottom" gives 1 and 1, "top" alone gives 0 and -1. It is read only
            // for a tip with a background; other tips keep 0 and -1.
            const std::string& j = tmpl.GetValue(core::SettingsKey("label_justification"));
            const auto has = [&j](const char* word) { return j.find(word) != std::string::npos; };
            const int horizontal = has("left") ? -1 : has("right") ? 1 : 0;
            const int vertical = has("top") ? -1 : has("bottom") ? 1 : 0;
            m_ToolTipLabel->SetAlignment(horizontal, vertical);
            bool multiLine = false;
            ReadBoolKey(tmpl, "multi_string_flag", multiLine);
            m_ToolTipLabel->SetMultiLine(multiLine);
            if (multiLine) {
                // A multi-line tip starts with the template's width and no height; ShowToolTip
                // fits it to the content once there is text.
                float width = 0.0f;
                ReadFloatKey(tmpl, "label_width", width);
                m_ToolTipLabel->SetSize(width, 0.0f);
            }
        }
        misc::Color color;
        // The colours are set only if their keys are present and readable, so otherwise the label
        // keeps those from its own template.
        if (!tmpl.GetValue(core::SettingsKey("tool_tip_color")).empty() && ReadColorKey(tmpl, "tool_tip_color", color))
            m_ToolTipLabel->SetColor(color);
        if (!tmpl.GetValue(core::SettingsKey("tool_tip_bkcolor")).empty() &&
            ReadColorKey(tmpl, "tool_tip_bkcolor", color))
            m_ToolTipLabel->SetBackgroundColor(color);
    }

    // Comes after the tile steps are read, so this first sizing is already snapped, and before the
    // base class reads node, so that the image's size does not overwrite what is loaded there.
    AttachBackground();
    CBaseWidget::Load(node, templates);
}

void CWindow::ShowToolTip(const IntVector& point, std::u16string_view text)
{
    if (!m_ToolTipLabel) return;
    CLabelWidget& label = *m_ToolTipLabel;
    label.SetText(text);
    // Drops all flags, the hidden one included, so the tip shows from the next Draw.
    label.SetFlags(0);
    label.SizeToContent(true);
    // Centres the label on the point and puts its top there: at X 100, a 60 wide label starts at
    // 70.
    label.SetPosition(static_cast<float>(point.X) - label.GetSize().X / 2.0f, static_cast<float>(point.Y));

    const misc::Insets& in = m_ToolTipInsets;
    const bool framed = m_ToolTipBackground != nullptr;
    misc::FloatRect r(label.GetPosition().X, label.GetPosition().Y, label.GetSize().X, label.GetSize().Y);
    // With a frame, the frame's rectangle is what has to fit the window. Negative insets make it
    // larger than the label: with -4 left and right, a label at 70 and 60 wide has a frame at 66
    // that is 68 wide.
    if (framed) {
        r.X += static_cast<float>(in.Left);
        r.Y += static_cast<float>(in.Top);
        r.Width -= static_cast<float>(in.Left + in.Right);
        r.Height -= static_cast<float>(in.Top + in.Bottom);
    }
    // Pushes the rectangle back inside the window. In a window 200 wide, a frame at 150 and 68
    // wide would end at 218, so it moves to 132.
    if (r.X < 0.0f)
        r.X = 0.0f;
    else if (r.X + r.Width > m_Size.X)
        r.X = m_Size.X - r.Width;
    if (r.Y < 0.0f)
        r.Y = 0.0f;
    else if (r.Y + r.Height > m_Size.Y)
        r.Y = m_Size.Y - r.Height;
    // Goes back from the frame to the label by undoing the inset shift; a frame at 132 with a left
    // inset of -4 puts the label at 136.
    if (framed) {
        r.X -= static_cast<float>(in.Left);
        r.Y -= static_cast<float>(in.Top);
    }
    label.SetPosition(r.X, r.Y);
}

void CWindow::HideToolTip()
{
    if (m_ToolTipLabel) m_ToolTipLabel->AddFlags(kHidden);
}

void CWindow::Update()
{
    if (m_ToolTipBackground && m_ToolTipLabel) {
        // Fits the frame to the box around all four corners of the label's quad, so it encloses
        // the label even if the quad is not upright. This repeats on each update, and ShowToolTip
        // therefore need not place the frame.
        const misc::FloatQuad q = m_ToolTipLabel->GetQuad();
        float left = q[0].X, top = q[0].Y, right = q[0].X, bottom = q[0].Y;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, q[i].X);
            right = std::max(right, q[i].X);
            top = std::min(top, q[i].Y);
            bottom = std::max(bottom, q[i].Y);
        }
        // Applies the same insets as ShowToolTip, so the frame drawn matches the rectangle that
        // was kept inside the window. The integer rectangle puts it on whole units.
        const misc::Insets& in = m_ToolTipInsets;
        const misc::IntRect r(left + static_cast<float>(in.Left), top + static_cast<float>(in.Top),
                              right - left - static_cast<float>(in.Left + in.Right),
                              bottom - top - static_cast<float>(in.Top + in.Bottom));
        m_ToolTipBackground->SetPosition(static_cast<float>(r.X), static_cast<float>(r.Y));
        m_ToolTipBackground->SetSize(static_cast<float>(r.Width), static_cast<float>(r.Height));
    }
    CBaseWindow::Update();
}

void CWindow::Draw(graphics::CRenderer& renderer)
{
    CBaseWindow::Draw(renderer);
    // The tip is drawn after the base class and so above the children and any modal. Its frame
    // goes first to lie behind the text, and the label's hidden flag governs both.
    if (m_ToolTipLabel && !(m_ToolTipLabel->GetFlags() & kHidden)) {
        if (m_ToolTipBackground) m_ToolTipBackground->Render(renderer);
        m_ToolTipLabel->Render(renderer);
    }
}

void CWindow::ShowModal(const WindowPtr& window)
{
    // An open tip would otherwise be drawn over the dialog. A null window is ignored by the base
    // class, so the tip stays in that case.
    if (window) HideToolTip();
    CBaseWindow::ShowModal(window);
}

void CWindow::CloseModal() { CBaseWindow::CloseModal(); }

void CWindow::StartEffect(std::u16string& name)
{
    // Takes the member by reference and clears it, so the effect starts at most once until Load
    // fills the name again. A name missing from the registry is dropped in the same way.
    if (name.empty()) return;
    if (CWindowEffectRegistry::Instance().Has(name)) AddEffect(CWindowEffectRegistry::Instance().Create(name));
    name.clear();
}

void CWindow::OnShow()
{
    PlayGuiSound(m_OpenSound);
    StartEffect(m_ShowEffect);
}

bool CWindow::OnHide()
{
    // CloseModal calls this while the window is still linked to its parent; returning true lets
    // the close go ahead.
    PlayGuiSound(m_CloseSound);
    StartEffect(m_HideEffect);
    return true;
}

} // namespace vx::gui
