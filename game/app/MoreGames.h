#pragma once
// The main menu's more-games offer. CMoreGamesLink reads "pmg.xml" from the
// program folder (a text file, not an XML document: only its markers
// count), builds the "more_games_button" button, opens the dialog and opens
// the link the player chose. CMoreGamesDialog shows the file's picture;
// rectangles on it are links.
//
// The file is outside input: its text is cut at kMaxTextChars characters,
// at most kMaxLinks links are kept, every attribute of a link is looked for
// only inside its own entry (up to the entry's ">"), a missing attribute,
// quote or "</URL>" or a number that is not a decimal integer ends the list,
// and only http and https addresses reach the platform's opener.
#include "core/math/Rect.h"
#include "graphics/texture/Texture.h"
#include "gui/Window.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::graphics {
class CSurface;
} // namespace vx::graphics

namespace vx::gui {
class CButtonWidget;
} // namespace vx::gui

namespace game {

struct MoreGamesLink {
    vx::misc::FloatRect rect;
    std::u16string address;
};

class CMoreGamesLink {
public:
    static constexpr const char* kFile = "pmg.xml";
    static constexpr const char* kButtonId = "more_games_button";
    static constexpr std::size_t kMaxTextChars = 8191;
    static constexpr int kMaxLinks = 20;
    // A picture this small in either direction is no picture.
    static constexpr std::uint32_t kMinImageSide = 2;

    CMoreGamesLink();
    ~CMoreGamesLink();
    CMoreGamesLink(const CMoreGamesLink&) = delete;
    CMoreGamesLink& operator=(const CMoreGamesLink&) = delete;

    // Reads the file, loads its picture and adds the button to the owner;
    // false (no button) when any part of the file is missing or empty.
    bool Load(vx::gui::CBaseWindow& owner, const char* path = kFile);
    // The dialog, modally over the owner.
    void ShowDialog();
    // Opens the selected link's address (after the dialog has closed).
    void OpenLink();

    // The file's bytes as the parser reads them: UTF-8, a CR before an LF
    // dropped, cut at kMaxTextChars characters (one log line).
    static std::u16string DecodeText(std::string_view bytes);
    // The picture the file names, without a word in the log (empty for
    // none): what the start-up decodes ahead of Load.
    static std::string PeekImageFile(const char* path = kFile);
    // The texts and links of the file, without the picture; false when a
    // title, the image path or the links are missing or give no link.
    bool ParseText(std::u16string_view text);

    // The first link (in file order) whose rectangle holds the point
    // becomes the selected one; -1 when none does.
    int SelectLinkAt(const vx::misc::IntVector& point);

    bool HasData() const { return m_HasData; }
    const std::u16string& GetButtonTitle() const { return m_ButtonTitle; }
    const std::u16string& GetDialogTitle() const { return m_DialogTitle; }
    const std::u16string& GetImageFile() const { return m_ImageFile; }
    int GetLinkCount() const { return m_LinkCount; }
    const MoreGamesLink& GetLink(int index) const { return m_Links[static_cast<std::size_t>(index)]; }
    int GetSelectedLink() const { return m_SelectedLink; }
    void SetSelectedLink(int index) { m_SelectedLink = index; }
    const std::u16string& GetChosenAddress() const { return m_ChosenAddress; }
    vx::gui::CButtonWidget* GetButton() const { return m_Button.get(); }
    const vx::graphics::CTexture& GetImage() const { return m_Image; }

private:
    // The file's first bytes, as many as can hold kMaxTextChars characters;
    // false when it does not open.
    static bool ReadFile(const char* path, std::string& bytes);
    bool LoadImage();
    void ParseLinks(std::u16string_view list);
    void ReleaseImage();

    vx::gui::CBaseWindow* m_Owner = nullptr;
    boost::intrusive_ptr<vx::gui::CButtonWidget> m_Button;
    std::u16string m_ButtonTitle;
    std::u16string m_ImageFile;
    std::u16string m_DialogTitle;
    bool m_HasData = false;
    std::u16string m_ChosenAddress;
    vx::misc::FloatVector m_ButtonPosition;
    vx::graphics::CSurface* m_Surface = nullptr;
    vx::graphics::CTexture m_Image;
    std::array<MoreGamesLink, kMaxLinks> m_Links;
    int m_LinkCount = 0;
    int m_SelectedLink = -1;
};

class CMoreGamesDialog final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "more_games_dialog";
    static constexpr const char* kCloseButton = "button_close";
    static constexpr float kImageX = 40.0f;
    static constexpr float kImageY = 38.0f;

    explicit CMoreGamesDialog(CMoreGamesLink& link);

    // The middle of the design screen, whatever the ancestors' positions
    // and horizontal scales.
    void Centre();
    vx::gui::CBaseWidget* GetCloseButton() const { return m_Close; }

    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    bool OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    void Draw(vx::graphics::CRenderer& renderer) override;

private:
    vx::gui::CBaseWidget* m_Close = nullptr;
    CMoreGamesLink* m_Link;
};

} // namespace game
