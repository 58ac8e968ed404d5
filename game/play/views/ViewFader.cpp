/*
 * Animates one close-up growing in or shrinking away. The fader copies the scene and the centre of
 * the view when it is made, Update moves scale and alpha with time, and BeginDraw applies both to
 * what is drawn next. The constructor and destructor keep the list of living faders that
 * GetCurrent reads.
 */
#include "game/play/views/ViewFader.h"

#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/views/ViewSwitcher.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {
// Every living fader, the newest last: several close-ups may fade at once.
std::vector<CViewFader*>& Living()
{
    static std::vector<CViewFader*> faders;
    return faders;
}
} // namespace

vx::misc::FloatMatrix ZoomAbout(const vx::misc::FloatVector& centre, float scale)
{
    // The factors apply from left to right. With the centre at (960, 540) and scale 0.7, the point
    // (1060, 540) becomes (100, 0), then (70, 0), then (1030, 540).
    return vx::misc::FloatMatrix::MakeTranslation(-centre.X, -centre.Y) *
           vx::misc::FloatMatrix::MakeScale(scale, scale) * vx::misc::FloatMatrix::MakeTranslation(centre.X, centre.Y);
}

CViewFader::CViewFader(CMinisceneView& closeup, CViewManager& views, bool opening)
    : m_Opening(opening),
      m_Alpha(opening ? 0.0f : 1.0f),
      m_Scale(opening ? kSmallScale : 1.0f),
      m_Views(views),
      m_Scene(closeup.GetScene())
{
    // The view must already hold its scene here, since neither the scene nor the rectangle is read
    // again.
    const vx::misc::IntRect& r = closeup.GetViewRect();
    m_Centre = {static_cast<float>(r.X) + static_cast<float>(r.Width) / 2.0f,
                static_cast<float>(r.Y) + static_cast<float>(r.Height) / 2.0f};
    Living().push_back(this);
}

CViewFader::~CViewFader() { std::erase(Living(), this); }

CViewFader* CViewFader::GetCurrent() { return Living().empty() ? nullptr : Living().back(); }

void CViewFader::Update(float seconds)
{
    m_Elapsed += seconds;
    const bool switching = CViewSwitcher::GetCurrent() != nullptr;
    if (m_Opening) {
        // From 0.7 at 0.9 a second, full size comes after a third of a second, just before the
        // fader ends; the alpha takes as long.
        m_Scale = std::min(m_Scale + kScaleSpeed * seconds, 1.0f);
        // During a switch of main scenes the alpha jumps to its end value, while the scale goes on
        // moving.
        m_Alpha = switching ? 1.0f : std::min(m_Alpha + kAlphaSpeed * seconds, 1.0f);
    } else {
        m_Scale = std::max(m_Scale - kScaleSpeed * seconds, kSmallScale);
        m_Alpha = switching ? 0.0f : std::max(m_Alpha - kAlphaSpeed * seconds, 0.0f);
    }
    if (m_Elapsed > kDuration) {
        // Marked finished before the close-up is removed, so HasViewFader no longer counts this
        // fader when the window hears of the change.
        SetFinished(true);
        if (!m_Opening) m_Views.CloseCloseups(m_Scene);
    }
}

void CViewFader::BeginDraw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    renderer.MultiplyTransform(ZoomAbout(m_Centre, m_Scale));
    renderer.SetColor(vx::misc::Color(static_cast<int>(std::clamp(m_Alpha, 0.0f, 1.0f) * 255.0f), 255, 255, 255));
}

} // namespace game
