#pragma once
// The game's one message and question box: a window built from the template
// "generic_dialog_with_title" or "generic_dialog_without_title", with texts
// from the string table, one or two buttons and two callbacks. It is shown
// through a CWindowFader; the first button press runs at most one callback
// (while the dialog is still on screen) and closes it:
//
//     auto dialog = CGenericDialog::CreateWithTitle(CGenericDialog::kYesNo);
//     dialog->SetMessage(19).SetTitle(325).SetOnAccept(&Quit);
//     owner.ShowModal(new CWindowFader(dialog));
//
// A template that lacks the buttons of its mode (or the labels) would make
// a modal box nothing can close: such a dialog is not shown, says so in one
// log line and counts as declined.
#include "gui/Window.h"

#include <cstdint>

namespace vx::gui {
class CLabelWidget;
} // namespace vx::gui

namespace game {

class CGenericDialog final : public vx::gui::CWindow {
public:
    enum Mode : int { kOk = 0, kOkCancel = 1, kYesNo = 2 };
    using Callback = void (*)(CGenericDialog& dialog, void* userData);
    using Ptr = boost::intrusive_ptr<CGenericDialog>;

    static constexpr const char* kTitledTemplate = "generic_dialog_with_title";
    static constexpr const char* kPlainTemplate = "generic_dialog_without_title";

    static Ptr CreateWithTitle(int mode);
    static Ptr Create(int mode);

    // The texts of the string table's entries; SetTitle needs the titled template.
    CGenericDialog& SetMessage(std::int32_t stringId);
    CGenericDialog& SetTitle(std::int32_t stringId);
    CGenericDialog& SetOnAccept(Callback callback);
    CGenericDialog& SetOnDecline(Callback callback);
    CGenericDialog& SetUserData(void* userData);

    int GetMode() const { return m_Mode; }
    std::int32_t GetMessageId() const { return m_MessageId; }
    std::int32_t GetTitleId() const { return m_TitleId; }
    // False when the template lacked a widget the mode needs.
    bool IsUsable() const { return m_Usable; }
    vx::gui::CBaseWidget* GetButton(const char* id) const;

    // Lays the buttons out on the yes button's row and centres the dialog on
    // the screen; an unusable dialog declines and closes instead. The
    // window's opening sound and show effect do not run.
    void OnShow() override;
    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;

private:
    CGenericDialog(int mode, bool titled);
    void LayOutButtons();
    void Close();

    int m_Mode = kOk;
    Callback m_OnAccept = nullptr;
    Callback m_OnDecline = nullptr;
    vx::gui::CBaseWidget* m_Ok = nullptr;
    vx::gui::CBaseWidget* m_Cancel = nullptr;
    vx::gui::CBaseWidget* m_Yes = nullptr;
    vx::gui::CBaseWidget* m_No = nullptr;
    vx::gui::CLabelWidget* m_Title = nullptr;
    vx::gui::CLabelWidget* m_Message = nullptr;
    void* m_UserData = nullptr;
    std::int32_t m_MessageId = 0;
    std::int32_t m_TitleId = 0;
    bool m_Usable = false;
};

} // namespace game
