#pragma once
// Windows: the roots of widget trees. CBaseWindow adds a chain of modal
// windows (a modal window takes every event of both phases of the window
// under it and is drawn over it), the keyboard focus, and the show and hide
// hooks. CWindow adds the look of a "window_template": a nine-slice
// background that sizes the window, open and close sounds, show and hide
// effects by name, snapping of the inner size to tile steps, dragging, and
// the tooltip that CToolTipHelperWidget children show and hide.
//
// A window closes its dialog with CloseModal, or the dialog sets its own
// removed flag and the owner closes it in its next Update. Calls into the
// modal window hold it, so a dialog may close itself from its own handler.
// Main thread only.
#include "core/math/Rect.h"
#include "core/strings/HashedString.h"
#include "gui/GuiSound.h"
#include "gui/Widget.h"

#include <functional>
#include <map>
#include <string>

namespace vx::gui {

class CBaseWindow;
class CImageWidget;
class CLabelWidget;
using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

class CBaseWindow : public CBaseWidget {
public:
    explicit CBaseWindow(std::string_view name);
    ~CBaseWindow() override;

    // (0, 0) relative to itself; in design space with the parent windows.
    misc::FloatVector GetAbsolutePosition(bool includeWindows) const override;
    void SetFocus(CWidget* widget) override;
    bool OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase) override;
    bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase) override;
    bool OnKeyUp(int key, int modifiers, std::uint32_t keyData, bool phase) override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseDoubleClick(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseWheel(const misc::IntVector& point, int notches, int modifiers, bool phase) override;
    bool OnPointEventA(const misc::IntVector& point, bool phase) override;
    bool OnPointEventB(const misc::IntVector& point, bool phase) override;
    bool OnPointValueEventA(const misc::IntVector& point, int value, bool phase) override;
    bool OnPointValueEventB(const misc::IntVector& point, int value, bool phase) override;
    bool OnPointDeltaEventA(const misc::IntVector& point, float dx, float dy, int value, bool phase) override;
    bool OnPointDeltaEventB(const misc::IntVector& point, float dx, float dy, int value, bool phase) override;
    bool OnPointScaleEvent(const misc::IntVector& point, float scale, int value, bool phase) override;
    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;

    // Shows the window modally over this one (a previous one is released
    // without OnHide); an empty pointer changes nothing.
    virtual void ShowModal(const WindowPtr& window);
    // Closes the modal window when its OnHide agrees; the widgets it
    // uncovers then see the pointer where it is (RefreshPointer).
    virtual void CloseModal();
    virtual void OnShow() {}
    // False keeps the window shown.
    virtual bool OnHide() { return true; }

    WindowPtr GetModalWindow() const { return m_ModalWindow; }
    // The innermost window of the modal chain (this one without a modal window).
    CBaseWindow* GetInnermostWindow();
    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }
    CWidget* GetFocusedWidget() const { return m_FocusedWidget; }
    // Forgets the focused widget when it is the widget or lies in its subtree
    // (the widget is leaving the tree).
    void ForgetFocusIn(const CBaseWidget* widget);

protected:
    // When this window takes the input again (the host's top window), the
    // pointer's place goes once more as a move, in both phases, through the
    // main window: a hover that began before a dialog opened ends, and one
    // under the pointer begins, without waiting for the pointer to move.
    void RefreshPointer();
    // Input for the modal window: swallowed when it is disabled or removed,
    // otherwise passed on with the point in its coordinates. False without one.
    template <class Call>
    bool ToModal(const misc::IntVector& point, const Call& call, bool& result);

    CBaseWindow* m_ParentWindow = nullptr;
    WindowPtr m_ModalWindow;
    CWidget* m_FocusedWidget = nullptr;
};

// Show and hide effects by name. Nothing registers one in the engine, so
// windows with effect names show and hide without effects unless a game adds
// its own.
class CWindowEffectRegistry {
public:
    using Creator = std::function<IWidgetEffect*()>;
    static CWindowEffectRegistry& Instance();
    bool Register(const std::u16string& name, Creator creator);
    bool Has(const std::u16string& name) const { return m_Creators.count(name) != 0; }
    // Null for a name without a creator.
    WidgetEffectPtr Create(const std::u16string& name) const;
    void Clear() { m_Creators.clear(); }

private:
    std::map<std::u16string, Creator> m_Creators;
};

class CWindow : public CBaseWindow {
public:
    CWindow();
    // The background from a given image; the window takes its size.
    CWindow(const char* imageName, std::string_view name);
    ~CWindow() override;

    void SetSize(float width, float height) override;
    misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseDown(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;
    // Hides this window's tooltip first: a dialog must not open under it.
    void ShowModal(const WindowPtr& window) override;
    void CloseModal() override;
    void OnShow() override;
    bool OnHide() override;

    // The point in window coordinates; the tooltip is centred below it and
    // kept inside the window.
    void ShowToolTip(const misc::IntVector& point, std::u16string_view text);
    void HideToolTip();
    void SetMoveable(bool moveable) { m_Moveable = moveable; }
    bool IsMoveable() const { return m_Moveable; }
    bool IsDragging() const { return m_Dragging; }

    CImageWidget* GetBackground() const { return m_Background.get(); }
    CLabelWidget* GetToolTipLabel() const { return m_ToolTipLabel.get(); }
    CImageWidget* GetToolTipBackground() const { return m_ToolTipBackground.get(); }
    const SoundId& GetOpenSound() const { return m_OpenSound; }
    const SoundId& GetCloseSound() const { return m_CloseSound; }
    misc::IntVector GetTileStep() const { return {m_TileStepX, m_TileStepY}; }

private:
    void AttachBackground();
    void StartEffect(std::u16string& name);

    boost::intrusive_ptr<CImageWidget> m_Background;
    boost::intrusive_ptr<CImageWidget> m_ToolTipBackground;
    misc::Insets m_ToolTipInsets;
    boost::intrusive_ptr<CLabelWidget> m_ToolTipLabel;
    bool m_Moveable = true;
    bool m_Dragging = false;
    misc::FloatVector m_GrabPoint;
    std::u16string m_ShowEffect;
    std::u16string m_HideEffect;
    SoundId m_OpenSound;
    SoundId m_CloseSound;
    std::int32_t m_TileStepX = 0;
    std::int32_t m_TileStepY = 0;
    bool m_Snapping = false;
};

} // namespace vx::gui
