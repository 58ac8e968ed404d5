#pragma once
// The players' dialogs of the main menu. CProfilesWindow lists the profiles
// of the store, creates, renames and deletes them through dialogs of its own
// and makes the chosen one current; it is closed only by accepting ("ok" or
// Enter), which saves the store. CEditProfileWindow asks for a name: for a
// new profile (made as the dialog opens and removed again by cancel) or to
// rename one. Every one of them is shown in a CWindowFader.
//
// Names are compared exactly, after every "$" became "S" (labels read "$" as
// a string-table reference); a name of spaces alone is refused like a taken
// one. In the name dialog Enter is "ok", and a typed character the field
// refuses (not a letter, digit or space, one the font lacks, or one past the
// limit) plays the refusal sound. Nothing is written before the profiles
// dialog is accepted.
#include "gui/Window.h"

#include <cstdint>

namespace vx::gui {
class CButtonWidget;
class CEditWidget;
class CListWidget;
} // namespace vx::gui

namespace game {

class CGenericDialog;
class CProfile;

class CProfilesWindow final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "user_profiles";
    static constexpr std::int32_t kDeleteQuestionString = 12;
    static constexpr std::int32_t kDeleteTitleString = 13;

    CProfilesWindow();

    // One line per profile in the store's order, the current one selected.
    void Refill();
    void UpdateButtons();
    // The selected profile (with no selected line: the current one) becomes
    // current, the store is saved, the opener hears
    // "current_profile_changed" and the dialog closes.
    void Accept();
    // The delete confirmation's accept: deletes the selected profile.
    static void DeleteSelected(CGenericDialog& dialog, void* profilesWindow);

    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    bool OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase) override;
    void OnShow() override;

    vx::gui::CListWidget* GetList() const { return m_List; }
    vx::gui::CButtonWidget* GetButton(const char* id) const;

private:
    void ShowInFader(const vx::gui::WindowPtr& dialog);

    vx::gui::CListWidget* m_List = nullptr;
    vx::gui::CButtonWidget* m_New = nullptr;
    vx::gui::CButtonWidget* m_Rename = nullptr;
    vx::gui::CButtonWidget* m_Delete = nullptr;
    vx::gui::CButtonWidget* m_Ok = nullptr;
};

class CEditProfileWindow final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "edit_profile";
    enum Mode : std::int32_t { kNew = 0, kRename = 1 };
    static constexpr std::int32_t kNewNameString = 11;
    static constexpr std::int32_t kTakenTitleString = 14;
    static constexpr std::int32_t kTakenMessageString = 15;
    static constexpr std::int32_t kBlankTitleString = 20;
    static constexpr std::int32_t kBlankMessageString = 21;
    static constexpr const char* kRefusedSound = "edit_refused";
    using Ptr = boost::intrusive_ptr<CEditProfileWindow>;

    // A new profile named by string 11 exists from here on. With ten
    // profiles none can be made: the dialog closes as soon as it is shown.
    static Ptr CreateNew();
    static Ptr CreateRename(CProfile& profile);

    // Names the profile after the edit text, unless another profile has
    // that name already or it is spaces alone (then a message says so and
    // the dialog stays).
    void Accept();

    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    bool OnChar(char16_t character, int modifiers, std::uint32_t keyData, bool phase) override;
    // How many typed characters the field refused.
    int GetRefusedCount() const { return m_Refused; }
    void OnShow() override;

    std::int32_t GetMode() const { return m_Mode; }
    CProfile* GetProfile() const { return m_Profile; }
    vx::gui::CEditWidget* GetEdit() const { return m_Edit; }
    vx::gui::CButtonWidget* GetButton(const char* id) const;

private:
    CEditProfileWindow(std::int32_t mode, CProfile* profile);
    void Close();

    std::int32_t m_Mode;
    vx::gui::CEditWidget* m_Edit = nullptr;
    vx::gui::CButtonWidget* m_Ok = nullptr;
    vx::gui::CButtonWidget* m_Cancel = nullptr;
    CProfile* m_Profile;
    int m_Refused = 0;
};

} // namespace game
