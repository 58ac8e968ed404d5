#pragma once
// The main window of the demo until the main menu arrives: the demo scene over
// the whole design frame, the game's title and a line of text in the demo
// fonts. The cursor and the letter-box bars are the frame's.
#include "core/math/Rect.h"
#include "graphics/image/Image.h"
#include "graphics/text/TextLayout.h"
#include "gui/Window.h"

#include <cstdint>
#include <string>

namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace game {

class CDemoWindow final : public vx::gui::CBaseWindow {
public:
    static constexpr const char* kBackground = "scene_hall";
    static constexpr const char* kTitleFont = "title";
    static constexpr const char* kTextFont = "text";
    static constexpr std::int32_t kTitleString = 6;
    static constexpr std::int32_t kTextString = 10;
    // Design units. The title sits in the sky, the line on the grass below
    // the lanterns, both centred across the frame; the middle stays free for
    // the pointer.
    static constexpr vx::misc::IntRect kTitleRect{0, 70, 1920, 100};
    static constexpr vx::misc::IntRect kTextRect{0, 960, 1920, 60};
    // Layout flags: centred across, from the top of the rectangle (the line),
    // or centred both ways (the title).
    static constexpr std::uint32_t kTextFlags = vx::graphics::kTextAlignCenter | vx::graphics::kTextAlignTop;
    static constexpr std::uint32_t kTitleFlags = vx::graphics::kTextAlignCenter | vx::graphics::kTextAlignMiddle;

    // Looks the picture, the fonts and the texts up once; what is missing is
    // logged here and left out of every frame.
    CDemoWindow();

    void Draw(vx::graphics::CRenderer& renderer) override;

    const vx::graphics::CFont* GetTextFont() const { return m_TextFont; }
    const vx::graphics::CFont* GetTitleFont() const { return m_TitleFont; }
    const std::u16string& GetText() const { return m_Text; }
    const std::u16string& GetTitle() const { return m_Title; }

private:
    vx::graphics::CImage m_Background;
    const vx::graphics::CFont* m_TextFont = nullptr;
    const vx::graphics::CFont* m_TitleFont = nullptr;
    std::u16string m_Title;
    std::u16string m_Text;
};

} // namespace game
