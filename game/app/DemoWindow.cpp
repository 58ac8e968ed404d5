/*
 * Draws the demo scene as layers: the picture, the title, the text line and last what the base
 * window draws. The constructor fetches everything once, and Draw only tests what it got. A
 * missing picture or font thus costs one warning at construction and not one in each frame.
 */
#include "game/app/DemoWindow.h"

#include "core/log/Log.h"
#include "core/text/StringTable.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"

namespace game {

namespace {

constexpr const char* kChannel = "app";

// Passes null on after logging it; Draw takes a null font as the sign to skip that text.
const vx::graphics::CFont* FindFont(const char* id)
{
    const vx::graphics::CFont* font = vx::core::CFontManager::Instance().FindFont(id);
    if (!font) vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "demo window: no font \"%s\"", id);
    return font;
}

} // namespace

CDemoWindow::CDemoWindow()
    : CBaseWindow("demo"),
      m_Background(vx::graphics::CTextureManager::Instance().GetTexture(kBackground)),
      m_TextFont(FindFont(kTextFont)),
      m_TitleFont(FindFont(kTitleFont))
{
    if (!m_Background.GetTexture())
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning, "demo window: no picture \"%s\"",
                                         kBackground);
    const vx::core::CStringTable& strings = vx::core::CStringTable::Instance();
    m_Title = strings.GetString(kTitleString);
    m_Text = strings.GetString(kTextString);
}

void CDemoWindow::Draw(vx::graphics::CRenderer& r)
{
    // Asked for in each frame, so the picture fills the renderer's current source size, while the
    // two text rectangles are fixed.
    const vx::misc::IntVector design = r.GetSourceSize();
    if (m_Background.GetTexture())
        m_Background.DrawInRect(
            r, vx::misc::FloatRect(0.0f, 0.0f, static_cast<float>(design.X), static_cast<float>(design.Y)));
    const vx::misc::Color white(0xFFFFFFFFu);
    const vx::misc::Color none(0u);
    if (m_TitleFont) r.DrawText(m_TitleFont, m_Title, kTitleRect, kTitleFlags, 0, white, none, white, none, -1, -1);
    if (m_TextFont) r.DrawText(m_TextFont, m_Text, kTextRect, kTextFlags, 0, white, none, white, none, -1, -1);
    // The controls window over the scene.
    CBaseWindow::Draw(r);
}

} // namespace game
