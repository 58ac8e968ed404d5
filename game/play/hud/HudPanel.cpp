/*
 * Animates the bottom panel, whose rock moves between a lit and a dark end position, and handles
 * the strip on it that leads back to another scene. Direction 1 is the run towards the light and 0
 * the run away from it; m_RunTime measures the current run and m_IdleTime the wait before the
 * light returns. Update advances the light from kGoingDark to kDark and from kLighting to kLit,
 * while ResetLight starts the way down. The light, the stone and the strip all follow the rock's
 * offset from its base position.
 */
#include "game/play/hud/HudPanel.h"

#include "anim/ImageObject.h"
#include "core/log/Log.h"
#include "game/play/FrameTime.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/views/MySceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneView.h"

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;
using vx::misc::anim::CClip;

void LoadAt(CClip& clip, const char* name, float x, float y)
{
    if (!clip.Load(name, true))
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "HUD panel: no clip '%s'", name);
    // The position is set even when loading failed; a missing clip is logged and start-up goes on.
    clip.SetPosition({x, y});
}

bool ClipHit(const CClip& clip, const IntVector& point)
{
    const FloatVector p{static_cast<float>(point.X), static_cast<float>(point.Y)};
    for (CClip::ObjectRange it = clip.GetConstObjects(); !it.IsAtEnd(); it.Next())
        if (it->HitTest(p)) return true;
    return false;
}

vx::misc::Color White(float alpha)
{
    // The fade can overshoot a little, so the alpha is limited here. A run of 1003 ms has quarters
    // of 250, and at 1002 ms the alpha comes to 252 / 250 * 255, about 257.
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 255.0f) alpha = 255.0f;
    return vx::misc::Color(static_cast<int>(alpha), 255, 255, 255);
}

// The particles' restart: the game's Pause, Play, Pause and Resume, ending
// held at its current time.
void RestartHeld(CClip& clip)
{
    clip.Play();
    clip.Restart();
    clip.Pause();
}

} // namespace

void CHudPanel::Init(CHud* hud)
{
    m_Hud = hud;
    LoadAt(m_BaseClip, "panel_base", 960, 540);
    LoadAt(m_LightClip, "clip_rock_light_idle", 960, 540);
    LoadAt(m_ParticlesUp, "clip_particles_up", 960, 690);
    LoadAt(m_Burst, "clip_shoting_particles", 960, 540);
    LoadAt(m_Sides, "panel_sides", 960, 540);
    LoadAt(m_HintMarker, "clip_hint_bum", 960, 540);
    // The marker is loaded but invisible until ShowBackHint gives it full alpha.
    m_HintMarker.SetColor(White(0));

    CClip::ObjectRange first = m_BaseClip.GetObjects();
    // The rock is found by its place, not by name: it has to stay the first object of
    // "panel_base".
    m_Rock = first.IsAtEnd() ? nullptr : first.Get();
    m_RockCopy = m_BaseClip.FindObject("rock copy 1");
    const vx::misc::anim::CClipObject* stone = m_LightClip.FindObject("stone");
    const auto* copyImage = dynamic_cast<const vx::misc::anim::CImageObject*>(m_RockCopy);
    // The copy's type and texture are checked here once, and Update relies on that for its static
    // cast and the texture size.
    if (!m_Rock || !stone || !copyImage || !copyImage->GetTexture()) {
        vx::core::CLog::Instance().Write(
            "game", vx::core::CLog::Warning,
            "HUD panel: the rock, 'rock copy 1' or 'stone' is missing; the panel stands still");
        // A null m_Rock is the sign for the other methods that nothing moves, so both pointers are
        // dropped even if only the stone is missing.
        m_Rock = nullptr;
        m_RockCopy = nullptr;
    }
    m_StoneBase = stone ? stone->GetPosition() : FloatVector{960, 540};
    m_LightState = kLit;
    m_IdleTime = 0;
    m_RunTime = 0;
    if (m_Rock) m_Rock->SetDirection(1);
    // Placed relative to the resting stone; DrawOverlay shifts both by the same offset, so they
    // stay together.
    m_HintMarker.SetPosition({m_StoneBase.X - 5, m_StoneBase.Y + 2});
    // The game's Play alone: time 0, held.
    m_BaseClip.Stop();
    m_Burst.Stop();
    RestartHeld(m_ParticlesUp);
}

// The duration must be exceeded, not just reached: at exactly the duration ResetLight still
// refuses.
bool CHudPanel::RunEnded() const { return !m_Rock || m_Rock->GetDuration() < m_RunTime; }

FloatVector CHudPanel::GetRockPosition() const { return m_Rock ? m_Rock->GetPosition() : FloatVector{}; }

FloatVector CHudPanel::RockOffset() const
{
    if (!m_Rock) return {};
    const FloatVector rock = m_Rock->GetPosition();
    return {rock.X - m_RockBase.X, rock.Y - m_RockBase.Y};
}

void CHudPanel::Update(bool lightAllowed)
{
    m_BaseClip.Update();
    m_LightClip.Update();
    m_ParticlesUp.Update();
    m_Sides.Update();
    m_HintMarker.Update();
    const std::int32_t dt = GetFrameDeltaMs();
    m_IdleTime += dt;
    m_RunTime += dt;
    // Without a rock the clips still play, but the light state and the inventory rectangle stay as
    // they are.
    if (!m_Rock) return;

    // An X of 0 means that the base position has not been taken yet. Once it is set, later runs
    // are measured against it.
    if (m_IdleTime > 7 && m_RockBase.X == 0.0f) m_RockBase = m_Rock->GetPosition();
    const std::int32_t duration = m_Rock->GetDuration();
    // The light returns only from the dark end, after a finished run and a long enough wait. Both
    // clocks start again so that the new run is timed from zero.
    if (lightAllowed && m_IdleTime > kIdleBeforeLightMs && m_Rock->GetDirection() == 0 && duration < m_RunTime) {
        m_IdleTime = 0;
        m_RunTime = 0;
        m_Rock->SetDirection(1);
        m_LightState = kLighting;
        m_BaseClip.Restart();
    }
    // The rectangle follows the rock only during a run and keeps its last value at rest.
    if (m_RunTime < duration) {
        const auto* copy = static_cast<const vx::misc::anim::CImageObject*>(m_RockCopy);
        const FloatVector rock = m_Rock->GetPosition();
        m_InventoryRect.Width = copy->GetTexture()->GetWidth();
        m_InventoryRect.Height = copy->GetTexture()->GetHeight();
        // Centred on the rock and raised by 8: a picture of 800 by 120 on a rock at (960, 1000)
        // gives X 560, Y 932.
        m_InventoryRect.X = static_cast<std::int32_t>(rock.X - static_cast<float>(m_InventoryRect.Width) / 2);
        m_InventoryRect.Y = static_cast<std::int32_t>(rock.Y - static_cast<float>(m_InventoryRect.Height) / 2 - 8);
        const std::int32_t e = duration / 4;
        // The fade fills the last quarter of the run. With 1000 ms it starts after 750, and at 875
        // t is 0.5, an alpha of 127 in either direction.
        if ((m_LightState == kLighting || m_LightState == kGoingDark) && m_RunTime > 3 * e) {
            // A rock shorter than 4 ms has no fade: the end alpha at once.
            const float t = e > 0 ? static_cast<float>(m_RunTime - 3 * e) / static_cast<float>(e) : 1.0f;
            m_LightClip.SetColor(White((m_LightState == kLighting ? t : 1.0f - t) * 255.0f));
        }
    } else if (m_LightState == kLighting) {
        m_LightState = kLit;
        m_ParticlesUp.ReloadResources();
        RestartHeld(m_ParticlesUp);
    } else if (m_LightState == kGoingDark) {
        m_LightState = kDark;
    }
    // A request that KeepLightOff could not carry out is tried again each frame until ResetLight
    // accepts it.
    if (m_LightOffPending && ResetLight()) m_LightOffPending = false;
}

bool CHudPanel::ResetLight()
{
    // Only a light that has fully come up can be put out; a run in progress is never reversed
    // halfway.
    if (!m_Rock || m_Rock->GetDirection() != 1 || !RunEnded()) return false;
    m_IdleTime = 0;
    m_RunTime = 0;
    m_Rock->SetDirection(0);
    m_BaseClip.Restart();
    m_Burst.ReloadResources();
    m_Burst.Restart();
    m_LightState = kGoingDark;
    // The game's Pause: the particles run on.
    m_ParticlesUp.Play();
    return true;
}

void CHudPanel::KeepLightOff()
{
    if (!ResetLight()) m_LightOffPending = true;
}

void CHudPanel::DrawBase(vx::graphics::CRenderer& renderer) { m_BaseClip.Render(renderer); }

void CHudPanel::DrawOverlay(vx::graphics::CRenderer& renderer)
{
    // The sides are drawn before the shift and so stand still while the light, the particles and
    // the marker move with the rock.
    m_Sides.Render(renderer);
    renderer.PushState();
    const FloatVector offset = RockOffset();
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(offset.X, offset.Y));
    m_LightClip.Render(renderer);
    m_ParticlesUp.Render(renderer);
    m_HintMarker.Render(renderer);
    renderer.PopState();
}

void CHudPanel::OnPointerMove(const IntVector& point)
{
    // Stored even without a rock, because IsBackUnderPointer tests this point later.
    m_LastPointer = point;
    if (m_Rock && m_Rock->HitTest({static_cast<float>(point.X), static_cast<float>(point.Y)})) {
        // Each move over the rock starts the wait again, even when ResetLight refuses. A pointer
        // resting there sends no moves and lets the wait run on.
        m_IdleTime = 0;
        ResetLight();
    }
}

bool CHudPanel::IsHit(const IntVector& point) const { return ClipHit(m_BaseClip, point) || ClipHit(m_Sides, point); }

FloatVector CHudPanel::GetStonePosition() const
{
    const FloatVector offset = RockOffset();
    return {m_StoneBase.X + offset.X, m_StoneBase.Y + offset.Y};
}

vx::misc::IntRect CHudPanel::GetBackStrip() const
{
    const FloatVector stone = GetStonePosition();
    // With the stone at (960, 1000) the strip starts at (310, 955).
    return {static_cast<std::int32_t>(stone.X - 650), static_cast<std::int32_t>(stone.Y - 45), kStripWidth,
            kStripHeight};
}

namespace {
bool InRect(const vx::misc::IntRect& r, const IntVector& p)
{
    // The right and bottom edges lie outside: X 10 with width 5 covers 10 to 14.
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}
} // namespace

const std::string& CHudPanel::GetBackScene() const
{
    static const std::string none;
    CGameWindow* window = CGameWindow::Instance();
    if (!window) return none;
    const ka::CSceneView* main = window->GetViewManager().GetMainView();
    const ka::CScene* scene = main ? main->GetScene() : nullptr;
    const char* name = scene ? scene->GetName().CStr() : "";
    // The window is asked again only when the main scene's name changes. m_BackKnown is needed as
    // well, because an empty name would otherwise match the empty start value.
    if (!m_BackKnown || m_BackOf != name) {
        m_BackOf = name;
        m_BackScene = window->GetBackScene();
        m_BackKnown = true;
    }
    return m_BackScene;
}

bool CHudPanel::IsBackUnderPointer() const
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window || !InRect(GetBackStrip(), m_LastPointer) || GetBackScene().empty()) return false;
    CViewManager& views = window->GetViewManager();
    // With another view on top of the main one, or during a view switch, the strip does not count
    // as a way back.
    return !views.HasViewSwitcher() && views.GetTopView() == views.GetMainView();
}

bool CHudPanel::OnPointerDown(const IntVector& point)
{
    CGameWindow* window = CGameWindow::Instance();
    // A copy, because the reference leads to the cache, which may be refilled while the scene
    // changes below.
    const std::string back = GetBackScene();
    // A name that is not empty also proves that the window exists, since GetBackScene returns an
    // empty one without it; the test must stay first.
    if (!back.empty() && InRect(GetBackStrip(), point) && !window->GetViewManager().HasViewSwitcher()) {
        // With a busy level or an aura set, the press falls through to the plain hit test and does
        // not lead back.
        if (!window->IsLevelBusy() && (!m_Hud || m_Hud->GetAura() == 0)) {
            CViewManager& views = window->GetViewManager();
            // The press is taken but leads nowhere while another view covers the main one.
            if (views.GetTopView() != views.GetMainView()) return true;
            if (m_Hud && m_Hud->GetMode() == CHud::kHogMode) {
                CHand& hand = m_Hud->GetHand();
                if (ka::CSceneObject* held = hand.GetHeldObject()) {
                    // The held object is made visible again before the hand lets go of it, so it
                    // does not stay hidden in the scene being left.
                    held->ClearFlags(ka::kObjectHidden);
                    hand.Release();
                }
                m_Hud->PopMode();
            }
            views.OpenSceneByName(back.c_str());
            return true;
        }
    }
    return IsHit(point);
}

void CHudPanel::ShowBackHint()
{
    m_HintMarker.SetColor(White(255));
    // Started from the beginning, so a repeated hint plays in full again.
    m_HintMarker.Restart();
}

} // namespace game
