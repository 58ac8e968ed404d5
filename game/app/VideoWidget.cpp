/*
 * Lets a widget own one looping video: Play replaces it, Update advances it, and Draw stretches it
 * over m_Size before the base class draws.
 */
#include "game/app/VideoWidget.h"

namespace game {

CVideoWidget::CVideoWidget(std::string_view name) : CWidget(name, 0, 0) {}

CVideoWidget::~CVideoWidget() = default;

bool CVideoWidget::Play(const char* path)
{
    bool opened = false;
    std::unique_ptr<vx::graphics::CVideo> video(vx::graphics::CreateOpaqueVideo(path, &opened));
    // A failed open leaves the earlier video in place and playing.
    if (!opened) return false;
    video->SetLooping(true);
    m_Video = std::move(video);
    return true;
}

void CVideoWidget::Update()
{
    if (m_Video) m_Video->Update();
    CWidget::Update();
}

void CVideoWidget::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Video) m_Video->Draw(renderer, 0.0f, 0.0f, m_Size.X, m_Size.Y);
    CWidget::Draw(renderer);
}

} // namespace game
