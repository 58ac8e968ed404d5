/*
 * Hands a movie to m_Flash, steps it in Update and draws its texture stretched over the widget.
 * The constructor goes through Open, which can also load another movie later.
 */
#include "gui/FlashWidget.h"

#include "graphics/Renderer.h"

namespace vx::gui {

CFlashWidget::CFlashWidget(const std::u16string& moviePath, int width, int height, const char* soundName,
                           std::string_view name, std::int32_t layer, std::uint32_t eventMask)
    : CWidget(name, layer, eventMask)
{
    // A virtual call in a constructor stays in this class: an override of Open in a derived class
    // is not reached from here.
    Open(moviePath, width, height, soundName);
}

bool CFlashWidget::Open(const std::u16string& moviePath, int width, int height, const char* soundName)
{
    const bool loaded = m_Flash.LoadMovie(moviePath, width, height, soundName);
    SetSize(static_cast<float>(width), static_cast<float>(height));
    return loaded;
}

void CFlashWidget::Draw(graphics::CRenderer& renderer)
{
    CBaseWidget::Draw(renderer);
    graphics::CTexture* texture = m_Flash.GetTexture(true);
    if (!texture || texture->IsEmpty()) return;
    int width = 0, height = 0;
    m_Flash.GetSize(width, height);
    // The source is the movie's own size, the target the widget's: a 640 by 480 movie in a 320 by
    // 240 widget is drawn at half scale.
    renderer.DrawRegion(texture, misc::FloatRect(0.0f, 0.0f, m_Size.X, m_Size.Y),
                        graphics::CShortRect(0, 0, width, height), misc::Color());
}

void CFlashWidget::Update()
{
    CWidget::Update();
    m_Flash.Update();
}

} // namespace vx::gui
