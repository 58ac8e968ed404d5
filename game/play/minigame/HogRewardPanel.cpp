/*
 * Lays out, times and draws the reward panel of a hidden-object scene. Init binds the owner,
 * fetches texts and pictures and fixes all positions; Show and Hide raise flags and restart the
 * clock. Update advances that clock, from which GetAlpha and Draw derive opacity and zoom, so they
 * all share m_Time, m_Showing and m_Hiding. Init has to run first, as the hover test and the
 * drawing use the rectangle it stores.
 */
#include "game/play/minigame/HogRewardPanel.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "game/play/BaseEffect.h"
#include "game/play/FrameTime.h"
#include "game/play/minigame/Hog.h"
#include "game/play/minigame/Minigame.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

namespace game {

namespace {
constexpr const char* kBackground = "screens_hog_background";
constexpr const char* kButton = "screens_hog_button";
constexpr std::uint32_t kTextFlags = 72;
constexpr float kCentreX = 960.0f;
constexpr float kCentreY = 540.0f;

std::u16string Text(std::int32_t id)
{
    const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
    return text ? text : u"";
}

int Width(const vx::graphics::CTexture* texture) { return texture ? texture->GetWidth() : 0; }
int Height(const vx::graphics::CTexture* texture) { return texture ? texture->GetHeight() : 0; }
} // namespace

void LoadPictureNow(vx::graphics::CTexture* texture)
{
    if (vx::graphics::CSurface* surface = texture ? texture->GetSurface() : nullptr) surface->GetD3DTexture();
}

vx::misc::FloatVector CHogRewardPanel::Init(CHog& owner)
{
    m_Owner = &owner;
    m_Title = Text(kTitleText);
    m_ButtonText = Text(kButtonText);
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    m_Background = textures.GetTexture(kBackground);
    m_Button = textures.GetTexture(kButton);
    LoadPictureNow(m_Background);
    LoadPictureNow(m_Button);
    // A missing button leaves a size of 0, so the hover rectangle is empty and IsButtonHovered
    // answers true instead.
    if (!m_Button)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "CHogRewardPanel: no texture '%s': any click on the panel is the button",
                                         kButton);
    const vx::misc::IntVector design = GetDesignSize();
    // Centred across, but with a third of the spare height above: a 1000 by 600 picture in a 1920
    // by 1080 design lands at (460, 160), which puts the button's base at (670, 480).
    m_Position = {static_cast<float>(design.X - Width(m_Background)) / 2.0f,
                  static_cast<float>(design.Y - Height(m_Background)) / 3.0f};
    m_ButtonX = static_cast<std::int32_t>(m_Position.X + static_cast<float>(m_ButtonOffset.X));
    m_ButtonY = static_cast<std::int32_t>(m_Position.Y + static_cast<float>(m_ButtonOffset.Y));
    m_ButtonWidth = Width(m_Button);
    m_ButtonHeight = Height(m_Button);
    m_Showing = true;
    m_Hiding = false;
    m_Time = 0.0f;
    m_Hovered = false;
    m_Visible = false;
    return m_Position;
}

void CHogRewardPanel::Show()
{
    m_Showing = true;
    m_Visible = true;
    m_Time = 0.0f;
}

void CHogRewardPanel::Hide()
{
    m_Hiding = true;
    m_Time = 0.0f;
}

void CHogRewardPanel::Update()
{
    if (!m_Showing && !m_Hiding) return;
    m_Time += static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    // m_Hiding is left set: with the clock held at its limit GetAlpha stays at 0 after a hide,
    // whereas clearing the flag would bring back 255.
    if (m_Time > kAnimationSeconds) {
        m_Time = kAnimationSeconds;
        m_Showing = false;
    }
}

int CHogRewardPanel::GetAlpha() const
{
    // Three times the clock reaches about 1 at 0.3333 s: 0.1 s gives 76, and once Update clears
    // m_Showing the value is 255.
    if (m_Showing) return static_cast<int>(m_Time * 3.0f * 255.0f);
    if (!m_Hiding) return 255;
    if (m_Time < 0.35f) return static_cast<int>((1.0f - 3.0f * m_Time) * 255.0f);
    return 0;
}

void CHogRewardPanel::OnPointerMove(const vx::misc::IntVector& point, bool shown)
{
    // Matches Draw, which puts the picture a quarter of its width left of m_ButtonX. With
    // m_ButtonX 670 and width 200 the picture starts at 620, and 620 + 50 just meets the edge.
    const int x = point.X + m_ButtonWidth / 4;
    m_Hovered = shown && x >= m_ButtonX && x < m_ButtonX + m_ButtonWidth && point.Y >= m_ButtonY &&
                point.Y < m_ButtonY + m_ButtonHeight;
}

bool CHogRewardPanel::IsButtonHovered() const { return m_Hovered || !m_Button; }

void CHogRewardPanel::Draw(vx::graphics::CRenderer& renderer)
{
    const int a = GetAlpha();
    // Drawn before the transform, so the darkening does not zoom with the panel; its full strength
    // is 180 / 255, about 0.71.
    DrawBlackOver(renderer, static_cast<float>(a * 180 / 255) / 255.0f);
    renderer.PushState();
    if (m_Showing || m_Hiding) {
        // Opening grows from 0.7 to about 1 by 0.3333 s, closing shrinks from 1 to about 0.7.
        const float scale = m_Showing ? 0.7f + 0.9f * m_Time : 1.0f - 0.9f * m_Time;
        // Moving the centre to the origin and back keeps it fixed; a bare scale would pull the
        // panel towards the corner.
        renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-kCentreX, -kCentreY) *
                                   vx::misc::FloatMatrix::MakeScale(scale, scale) *
                                   vx::misc::FloatMatrix::MakeTranslation(kCentreX, kCentreY));
    }
    const vx::misc::Color white(a, 255, 255, 255);
    renderer.DrawFrameAt(m_Background, m_Position.X, m_Position.Y, 0, white);
    const vx::graphics::CFont* font = m_Owner ? m_Owner->GetFont() : nullptr;
    DrawTextBox(renderer, font, m_Title,
                vx::misc::IntRect(m_Position.X + static_cast<float>(m_TitleOffset.X),
                                  m_Position.Y + static_cast<float>(m_TitleOffset.Y), 300.0f, 100.0f),
                kTextFlags, white);
    renderer.DrawFrameAt(m_Button, static_cast<float>(m_ButtonX - m_ButtonWidth / 4), static_cast<float>(m_ButtonY), 0,
                         white);
    DrawTextBox(renderer, font, m_ButtonText,
                vx::misc::IntRect(m_Position.X + static_cast<float>(m_ButtonOffset.X - 75),
                                  m_Position.Y + static_cast<float>(m_ButtonOffset.Y + 30), 300.0f, 100.0f),
                kTextFlags, white);
    renderer.PopState();
}

} // namespace game
