#pragma once
// The credits: titled sections of names from "properties/credits.xml" (only
// string-table numbers: each top-level element's "id" is a title, each of its
// children's "val" a line), drawn as centred rows at 1.5 times their size in a
// clipped area. They stand still for five seconds, then scroll up at 25 units
// a second; once the block has passed the top of the area it comes in again
// from below, without a new pause, until the player presses "ok".
#include "core/math/Vector.h"
#include "gui/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::graphics {
class CFont;
} // namespace vx::graphics

namespace game {

// A templated window: only a CWindow reads its declaration's window template,
// the frame the base window draws behind the rows.
class CCreditsWindow final : public vx::gui::CWindow {
public:
    static constexpr const char* kWindowId = "credits";
    static constexpr const char* kFile = "properties/credits.xml";
    static constexpr const char* kFont = "arno_bold_italic_25";
    static constexpr std::int32_t kHatString = 348;
    static constexpr float kPauseSeconds = 5.0f;
    static constexpr float kSpeed = 25.0f;
    // One row in text units; drawn at kScale, so it takes 37.5 window units.
    static constexpr float kRowHeight = 25.0f;
    static constexpr float kScale = 1.5f;
    static constexpr float kClipX = 100.0f;
    static constexpr float kClipY = 120.0f;
    static constexpr float kClipWidth = 650.0f;
    static constexpr float kClipHeight = 305.0f;
    static constexpr float kTextWidth = 450.0f;
    // Where the block comes in again, below the area.
    static constexpr float kRestartY = kClipY + 375.0f;

    struct Section {
        std::u16string title;
        std::vector<std::u16string> lines;
    };

    CCreditsWindow();

    // Closes at once when the declaration has no "ok".
    void OnShow() override;
    void OnEvent(const char* name, vx::gui::CBaseWidget* sender) override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;

    // The offset below which the block has left the area: its bottom at the
    // area's top.
    float GetWrapY() const { return kClipY - kRowHeight * kScale * static_cast<float>(m_LineCount); }

    const std::vector<Section>& GetSections() const { return m_Sections; }
    int GetLineCount() const { return m_LineCount; }
    float GetTime() const { return m_Time; }
    const vx::misc::FloatVector& GetOffset() const { return m_Offset; }
    const vx::graphics::CFont* GetFont() const { return m_Font; }

private:
    void ReadCredits();

    std::vector<Section> m_Sections;
    float m_Time = 0.0f;
    vx::misc::FloatVector m_Offset;
    vx::misc::FloatVector m_Start{kClipX, kClipY};
    const vx::graphics::CFont* m_Font = nullptr;
    int m_LineCount = 0;
    vx::gui::CBaseWidget* m_Ok = nullptr;
};

} // namespace game
