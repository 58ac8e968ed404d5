#pragma once
// The panel that opens when every item of a hidden-object scene is found:
// a darkened screen, the background "screens_hog_background" zooming in with
// the title (string 50) and the button "screens_hog_button" with its text
// (string 51). It shows once and hides once, each over a third of a second.
// Without the button picture every click on the shown panel counts as the
// button, so the scene can always be finished.
#include "core/math/Vector.h"

#include <cstdint>
#include <string>

namespace vx::graphics {
class CRenderer;
class CTexture;
} // namespace vx::graphics

namespace game {

class CHog;

// Loads the picture's device texture now (nothing without one): the room's
// end pictures load with the room, since decoded in the frame the last find
// opens the panel they made that frame three times as long.
void LoadPictureNow(vx::graphics::CTexture* texture);

class CHogRewardPanel {
public:
    static constexpr float kAnimationSeconds = 0.3333f;
    static constexpr std::int32_t kTitleText = 50;
    static constexpr std::int32_t kButtonText = 51;

    // Fills the panel for its scene, hidden; returns its top-left corner P.
    vx::misc::FloatVector Init(CHog& owner);
    void Show();
    void Hide();
    void Update();
    int GetAlpha() const;
    void Draw(vx::graphics::CRenderer& renderer);
    // The hover test, shifted by a quarter of the button's width; never
    // consumes the move.
    void OnPointerMove(const vx::misc::IntVector& point, bool shown);
    bool IsButtonHovered() const;
    bool IsVisible() const { return m_Visible; }

    vx::misc::FloatVector GetPosition() const { return m_Position; }
    bool IsShowing() const { return m_Showing; }
    bool IsHiding() const { return m_Hiding; }
    float GetTime() const { return m_Time; }

private:
    bool m_Visible = false;
    vx::misc::IntVector m_TitleOffset{130, 40};
    vx::misc::IntVector m_ButtonOffset{210, 320};
    std::u16string m_Title;
    std::u16string m_ButtonText;
    vx::graphics::CTexture* m_Background = nullptr;
    vx::graphics::CTexture* m_Button = nullptr;
    std::int32_t m_ButtonX = 0, m_ButtonY = 0, m_ButtonWidth = 0, m_ButtonHeight = 0;
    bool m_Hovered = false;
    CHog* m_Owner = nullptr;
    float m_Time = 0.0f;
    bool m_Showing = true;
    bool m_Hiding = false;
    vx::misc::FloatVector m_Position;
};

} // namespace game
