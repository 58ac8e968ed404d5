/*
 * Runs a click-to-match puzzle in which each numbered scene object is wrapped in a paper that
 * handles its own fade, highlight and sparkle. Init builds the papers, pointer calls pick one
 * through FindHit, and a second click on a matching paper calls Remove on both. Update then
 * advances the fades; a finished one sets the done flag on the scene object, which IsGone reads
 * and the solved check waits for. The selected and hovered pointers are borrowed from the paper
 * list, which owns the papers.
 */
#include "game/minigames/DoskaMinigame.h"

#include "core/time/TimeSystem.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>

namespace game {

namespace {

constexpr int kAdditive = 3;

} // namespace

// ---- A paper ----

CDoskaPaper::CDoskaPaper(ka::CSceneObject& object)
    : m_Object(&object),
      m_Image(object.GetType() == ka::SceneObjectType::Image ? static_cast<ka::CImageObject*>(&object) : nullptr),
      m_Number(ParseLeadingInt(object.GetName().CStr())),
      m_Particles(vx::core::CTimeSystem::Instance().CreateTimer())
{}

// Detaches the timer before destroying it, because m_Particles is itself destroyed only after this
// body and must not be left holding a dead timer.
CDoskaPaper::~CDoskaPaper()
{
    vx::core::CTimer* timer = m_Particles.GetTimer();
    m_Particles.SetTimer(nullptr);
    if (timer) vx::core::CTimeSystem::Instance().DestroyTimer(timer);
}

bool CDoskaPaper::IsGone() const { return m_Object->HasFlag(ka::kObjectDone); }

bool CDoskaPaper::CanBeHit(const vx::misc::IntVector& point) const
{
    return !IsGone() && !m_Removing && m_Object->HitTest(point);
}

// Zeroes m_Elapsed, which Update advances even for an untouched paper, so the fade is measured
// from the click. CanBeHit refuses the paper from here on, while IsGone turns true only when the
// fade ends.
void CDoskaPaper::Remove(bool withParticles)
{
    m_Removing = true;
    m_Elapsed = 0.0f;
    m_Hover = false;
    // Load is not called when no particles are wanted. If it fails, the paper still fades, only
    // without a sparkle.
    m_ParticlesLoaded = withParticles && m_Particles.Load(CDoskaMinigame::kSparkle);
    if (!m_ParticlesLoaded) return;
    using vx::misc::anim::CParticleSystem;
    m_Particles.SetFlags(m_Particles.GetFlags() | CParticleSystem::kEmissionStopped);
    m_Particles.SetFlags(m_Particles.GetFlags() & ~CParticleSystem::kEmissionStopped);
    m_Particles.MoveTo(m_Object->GetPosition());
    m_Particles.SetEmitterSize(m_Object->GetSize());
    m_Particles.Reset();
    m_ParticlesFresh = true;
}

void CDoskaPaper::Update(float dt)
{
    // IsGone is not tested, so a sparkle longer than the fade plays on after the paper has
    // vanished.
    if (m_ParticlesLoaded && (m_ParticlesFresh || !m_Particles.IsFinished())) m_Particles.Update();
    m_ParticlesFresh = false;
    m_Elapsed += dt;
    if (m_Removing && m_Elapsed > kFadeSeconds) {
        m_Elapsed = kFadeSeconds;
        m_Removing = false;
        m_Object->AddFlags(ka::kObjectDone);
        m_Particles.SetFlags(m_Particles.GetFlags() | vx::misc::anim::CParticleSystem::kEmissionStopped);
    }
    // Moves by 2 per second between 0 and 0.25, so a full rise or fall takes 0.125 s. Remove
    // clears the hover, so the highlight sinks while the paper fades.
    m_Highlight = m_Hover ? std::min(kMaxHighlight, m_Highlight + 2.0f * dt) : std::max(0.0f, m_Highlight - 2.0f * dt);
}

void CDoskaPaper::DrawTexture(vx::graphics::CRenderer& renderer) const
{
    vx::graphics::CTexture* texture = m_Image ? m_Image->GetImage() : nullptr;
    if (!texture) return;
    const vx::misc::FloatVector at = m_Object->GetPosition();
    // Integer division drops the odd pixel: a texture 101 wide is shifted by 50, not 50.5.
    const int halfWidth = static_cast<int>(texture->GetWidth()) / 2;
    const int halfHeight = static_cast<int>(texture->GetHeight()) / 2;
    // In the state's colour.
    renderer.DrawFrameAt(texture, at.X - static_cast<float>(halfWidth), at.Y - static_cast<float>(halfHeight), 0,
                         vx::misc::Color());
}

void CDoskaPaper::Draw(vx::graphics::CRenderer& renderer) const
{
    renderer.PushState();
    vx::misc::Color color;
    // At 0.1 s this gives (1 - 0.30003) * 255, cut to 178. Update ends the removal once 0.333 is
    // passed, just below the divisor, so the alpha cannot turn negative.
    if (m_Removing) color.A = static_cast<std::int16_t>((1.0f - m_Elapsed / 0.3333f) * 255.0f);
    renderer.SetColor(color);
    if (!IsGone()) {
        DrawTexture(renderer);
        vx::misc::Color highlight = color;
        // Scaled by the fade's alpha so that both vanish together; at full alpha and full
        // highlight, 255 * 0.25 is cut to 63.
        highlight.A = static_cast<std::int16_t>(static_cast<float>(color.A) * m_Highlight);
        renderer.SetColor(highlight);
        renderer.SetBlendMode(kAdditive);
        DrawTexture(renderer);
    }
    renderer.PopState();
}

void CDoskaPaper::DrawGlow(vx::graphics::CRenderer& renderer, const vx::misc::Color& color) const
{
    if (IsGone()) return;
    renderer.PushBlendMode();
    renderer.PushColor();
    renderer.SetColor(color);
    renderer.SetBlendMode(kAdditive);
    DrawTexture(renderer);
    renderer.PopColor();
    renderer.PopBlendMode();
}

// ---- The board ----

CDoskaMinigame::CDoskaMinigame() : m_MatchSound(kMatchSound) {}
CDoskaMinigame::~CDoskaMinigame() = default;

void CDoskaMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kMatchSound);
    m_SparkleDeclared = CheckParticlesDeclared(kTypeName, kSparkle);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (const auto& object : scene->GetObjects()) {
        if (ParseLeadingInt(object->GetName().CStr()) <= 0) continue;
        object->AddFlags(ka::kObjectHidden);
        // Papers whose done flag is already set are added too; they count as gone from the first
        // update.
        m_Papers.push_back(std::make_unique<CDoskaPaper>(*object));
    }
}

// Takes the first hit in list order. The second pass in Draw runs backwards, so where papers
// overlap this is also the one painted on top.
CDoskaPaper* CDoskaMinigame::FindHit(const vx::misc::IntVector& scenePoint) const
{
    for (const auto& paper : m_Papers)
        if (paper->CanBeHit(scenePoint)) return paper.get();
    return nullptr;
}

bool CDoskaMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    CDoskaPaper* clicked = FindHit(ToScenePoint(*this, point));
    if (!clicked) return false;
    // Comparing the pointers keeps a second click on the same paper from pairing it with itself;
    // it just stays selected.
    if (m_Selected && m_Selected != clicked && m_Selected->GetNumber() == clicked->GetNumber()) {
        m_Selected->Remove(m_SparkleDeclared);
        clicked->Remove(m_SparkleDeclared);
        // DrawGlow skips only papers that are gone, so a pointer kept here would go on glowing
        // over a fading paper.
        if (m_Hovered == m_Selected || m_Hovered == clicked) m_Hovered = nullptr;
        m_MatchSound.Play();
        m_Selected = nullptr;
        return true;
    }
    m_Selected = clicked;
    return true;
}

bool CDoskaMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    return FindHit(ToScenePoint(*this, point)) != nullptr;
}

bool CDoskaMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    if (m_Hovered) m_Hovered->SetHover(false);
    m_Hovered = FindHit(ToScenePoint(*this, point));
    if (!m_Hovered) return false;
    m_Hovered->SetHover(true);
    return true;
}

void CDoskaMinigame::Update()
{
    const float dt = FrameSeconds();
    for (const auto& paper : m_Papers) paper->Update(dt);
    // all_of is true for an empty list, so a board without papers counts as solved on its first
    // update.
    const bool allGone = std::all_of(m_Papers.begin(), m_Papers.end(), [](const auto& p) { return p->IsGone(); });
    if (!allGone || m_Solved) return;
    m_Solved = true;
    SolvePuzzle(*this, kTypeName);
}

void CDoskaMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const auto& paper : m_Papers) paper->Draw(renderer);
    for (auto it = m_Papers.rbegin(); it != m_Papers.rend(); ++it) (*it)->Draw(renderer);
    // After both passes, or the second would paint over them.
    if (m_Selected) m_Selected->DrawGlow(renderer, vx::misc::Color(kSelectedGlowAlpha, 255, 255, 255));
    // A paper that is both chosen and hovered gets the stronger glow alone, not the two added up.
    if (m_Hovered && m_Hovered != m_Selected)
        m_Hovered->DrawGlow(renderer, vx::misc::Color(kHoverGlowAlpha, 255, 255, 255));
    for (const auto& paper : m_Papers) paper->DrawParticles(renderer);
}

} // namespace game
