/*
 * Trades coloured stones between holders until the stones of each holder share its first two
 * letters. Init collects the holders, then hangs each stone on the holder its hint names. Two
 * picks start a fade-out; once both are gone, Update calls Exchange, which trades places and
 * starts the fade-in. m_Ready is false while a stone fades and shuts out input, and the finish
 * waits for it too. The stones' scene objects are hidden and Draw paints them instead, but they
 * still serve for hit tests. Holders and picks point to stones that m_Stones owns.
 */
#include "game/minigames/MermaidMinigame.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "core/time/TimeSystem.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

constexpr int kAdditive = 3;
constexpr const char* kColourLetters = "pbywgor";

ka::CImageObject* AsImage(ka::CSceneObject& object)
{
    // The cast is valid only for image objects, so the type is tested first and callers must
    // expect null.
    return object.GetType() == ka::SceneObjectType::Image ? static_cast<ka::CImageObject*>(&object) : nullptr;
}

vx::misc::FloatVector PlacedAt(ka::CSceneObject& object)
{
    return AsImage(object) ? object.GetPosition() : vx::misc::FloatVector();
}

bool SamePair(const std::string& a, const std::string& b)
{
    // Only the first two characters count: stone "pb1" fits holder "pbstone". A name shorter than
    // two fits nothing.
    return a.size() >= 2 && b.size() >= 2 && a.compare(0, 2, b, 0, 2) == 0;
}

} // namespace

// ---- A stone ----

CMermaidStone::CMermaidStone(const ka::CScene& scene, ka::CSceneObject& object, CMermaidHolder& place)
    : m_Object(&object),
      m_Image(AsImage(object)),
      m_Name(object.GetName().CStr()),
      m_Position(PlacedAt(object)),
      m_Place(&place),
      m_Final1(scene.GetImage((m_Name + "_1").c_str())),
      m_Final2(scene.GetImage((m_Name + "_2").c_str()))
{
    // The two final pictures, "pb1_1" and "pb1_2" for a stone "pb1", start at the stone's place;
    // ShowFinalPictures later moves the chosen one to where the stone ended up.
    for (ka::CImageObject* picture : {m_Final1, m_Final2}) picture->SetPosition(m_Position.X, m_Position.Y);
}

bool CMermaidStone::CanPick(const vx::misc::IntVector& point) const
{
    // m_Selectable turns false when the stone's holder is complete, so a finished holder cannot be
    // broken up again.
    return !m_FadingOut && m_Selectable && m_Object->HitTest(point);
}

void CMermaidStone::FadeOut()
{
    m_FadingOut = true;
    m_FadeTime = 0.0f;
}

void CMermaidStone::FadeIn()
{
    // Cleared so that Update no longer sees the stone as waiting for an exchange.
    m_FadedOut = false;
    m_FadingIn = true;
    m_FadeTime = 0.0f;
}

// Returns true for a stone at rest and false while it fades, including the frame in which a
// fade-out ends. A stone that has faded out also counts as at rest on the next call, so the
// exchange has to come before that.
bool CMermaidStone::UpdateFade(float dt)
{
    if (m_FadingOut) {
        m_FadeTime += dt;
        if (m_FadeTime > kFadeSeconds) {
            // Held at the full time so that the alpha ends at exactly 0 and does not go negative.
            m_FadeTime = kFadeSeconds;
            m_FadingOut = false;
            m_FadedOut = true;
        }
        m_Alpha = 1.0f - m_FadeTime / kFadeSeconds;
        return false;
    }
    if (m_FadingIn) {
        m_FadeTime += dt;
        if (m_FadeTime > kFadeSeconds) {
            m_FadeTime = kFadeSeconds;
            m_FadingIn = false;
            m_Alpha = 1.0f;
            return true;
        }
        m_Alpha = m_FadeTime / kFadeSeconds;
        return false;
    }
    return true;
}

void CMermaidStone::MoveTo(const vx::misc::FloatVector& position)
{
    m_Position = position;
    // The hidden scene image moves along because CanPick hit-tests the object and Solve shows it
    // again.
    if (m_Image) m_Image->SetPosition(position.X, position.Y);
}

// ---- A holder ----

CMermaidHolder::CMermaidHolder(ka::CSceneObject& object)
    : m_Object(&object),
      m_Name(object.GetName().CStr()),
      m_ClipName("clip_" + m_Name + "2"),
      m_Position(PlacedAt(object)),
      m_Chime(CMermaidMinigame::kChimeSound)
{}

void CMermaidHolder::Replace(CMermaidStone* from, CMermaidStone* to)
{
    // The newcomer takes the same position in the list, which keeps first and last meaningful for
    // ShowFinalPictures.
    std::replace(m_Stones.begin(), m_Stones.end(), from, to);
}

void CMermaidHolder::Exchange(CMermaidStone* a, CMermaidStone* b)
{
    // One pass changes each entry at most once. Two calls of Replace would not do: from (a, b) the
    // first gives (b, b) and the second (a, a).
    for (CMermaidStone*& stone : m_Stones) {
        if (stone == a)
            stone = b;
        else if (stone == b)
            stone = a;
    }
}

bool CMermaidHolder::CheckDone()
{
    // True is returned just once, at the moment of completion, so the effect, clip and chime start
    // a single time.
    if (m_Complete) return false;
    for (const CMermaidStone* stone : m_Stones)
        if (!SamePair(stone->GetName(), m_Name)) return false;
    // Locked only after the loop above has passed every stone; a partly filled holder stays open.
    for (CMermaidStone* stone : m_Stones) stone->SetSelectable(false);
    m_Complete = true;
    return true;
}

void CMermaidHolder::ShowFinalPictures() const
{
    if (m_Stones.empty()) return;
    const CMermaidStone& e = *m_Stones.front();
    const CMermaidStone& f = *m_Stones.back();
    const char last = e.GetName().empty() ? '\0' : e.GetName().back();
    if (last != '1' && last != '2') return;
    const bool lower = f.GetPosition().Y > e.GetPosition().Y;
    // One picture number serves the whole holder. If the first stone's name ends in 1 and the last
    // stone has the greater Y, it is 1; if their heights are the other way round, it is 2. A first
    // name ending in 2 reverses both results.
    const int which = (last == '1') == lower ? 1 : 2;
    for (const CMermaidStone* stone : m_Stones) {
        ka::CImageObject* picture = stone->GetFinal(which);
        picture->SetPosition(stone->GetPosition().X, stone->GetPosition().Y);
        picture->ClearFlags(ka::kObjectHidden);
    }
}

// ---- The effect over a completed holder ----

CStoneEffect::CStoneEffect(const CMermaidHolder& holder) : m_Particles(vx::core::CTimeSystem::Instance().CreateTimer())
{
    using vx::misc::anim::CParticleSystem;
    m_Loaded = m_Particles.Load(CMermaidMinigame::kParticles);
    // A failed load leaves the effect empty; its first Update then marks it finished and the
    // puzzle drops it.
    if (!m_Loaded) return;
    m_Particles.SetFlags(m_Particles.GetFlags() & ~CParticleSystem::kEmissionStopped);
    m_Particles.Reset();
    m_Particles.MoveTo(holder.GetPosition());
    m_Particles.SetEmitterSize(holder.GetObject().GetSize() * CMermaidMinigame::kEmitterShare);
}

CStoneEffect::~CStoneEffect()
{
    vx::core::CTimer* timer = m_Particles.GetTimer();
    // The timer made in the constructor is detached before it is destroyed, because the particle
    // system is a member and outlives this body; it must not keep a dead pointer.
    m_Particles.SetTimer(nullptr);
    if (timer) vx::core::CTimeSystem::Instance().DestroyTimer(timer);
}

void CStoneEffect::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Loaded) m_Particles.Render(renderer);
}

void CStoneEffect::Update(float)
{
    if (!m_Loaded) {
        SetFinished(true);
        return;
    }
    // A burst counts as finished until its first step has emitted it.
    if (!m_HasRun || !m_Particles.IsFinished()) {
        m_HasRun = true;
        m_Particles.Update();
    }
    if (m_Particles.IsFinished()) SetFinished(true);
}

// ---- The puzzle ----

CMermaidMinigame::CMermaidMinigame() = default;
CMermaidMinigame::~CMermaidMinigame() = default;

bool CMermaidMinigame::IsHolderName(const std::string& name)
{
    // Leaving out "clip" keeps the holders' own clips, named "clip_" plus the holder's name plus
    // "2", from being taken for holders.
    return name.find("stone") != std::string::npos && name.find("clip") == std::string::npos;
}

bool CMermaidMinigame::IsStoneName(const std::string& name)
{
    // The underscore test keeps out final pictures such as "pb1_1", and the length test comes
    // before the two letters are read.
    if (name.find("stone") != std::string::npos || name.find("clip") != std::string::npos ||
        name.find('_') != std::string::npos || name.size() < 2)
        return false;
    return std::strchr(kColourLetters, name[0]) && std::strchr(kColourLetters, name[1]);
}

CMermaidStone* CMermaidMinigame::FindStone(const std::string& name) const
{
    for (const auto& stone : m_Stones)
        if (stone->GetName() == name) return stone.get();
    return nullptr;
}

void CMermaidMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kChimeSound);
    CheckParticlesDeclared(kTypeName, kParticles);
    m_Stones.clear();
    m_Holders.clear();
    // These point to stones just destroyed and must not outlive them.
    m_FirstPick = m_SecondPick = m_Hovered = nullptr;
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // Holders come in a pass of their own, since a stone may stand before its holder in the
    // scene's list.
    for (const auto& object : scene->GetObjects())
        if (IsHolderName(object->GetName().CStr())) m_Holders.push_back(std::make_unique<CMermaidHolder>(*object));
    for (const auto& object : scene->GetObjects()) {
        const std::string name = object->GetName().CStr();
        if (!IsStoneName(name)) continue;
        const std::string hint = object->GetHint();
        CMermaidHolder* holder = nullptr;
        for (const auto& h : m_Holders)
            if (!hint.empty() && h->GetName().find(hint) != std::string::npos) {
                holder = h.get();
                break;
            }
        // Without a holder it could never be swapped back: it is no part of
        // the puzzle.
        if (!holder) {
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "rusalki: stone '%s' names no holder ('%s'), it is left out", name.c_str(),
                                             hint.c_str());
            continue;
        }
        auto stone = std::make_unique<CMermaidStone>(*scene, *object, *holder);
        // The holder gets a plain pointer. It stays valid when ownership moves into m_Stones,
        // because the stone itself does not move in memory.
        holder->AddStone(stone.get());
        m_Stones.push_back(std::move(stone));
    }
    m_FinishClip.Load(kFinishClip, true);
    m_FinishClip.SetPosition({kFinishX, kFinishY});
    m_AllComplete = false;
}

void CMermaidMinigame::Solve()
{
    // The scene's stones were hidden for the puzzle to draw them; after a
    // skip they stay in the close-up.
    for (const auto& stone : m_Stones) stone->GetObject().ClearFlags(ka::kObjectHidden);
    OnSolved(false);
}

CMermaidStone* CMermaidMinigame::StoneAt(const vx::misc::IntVector& point) const
{
    for (const auto& stone : m_Stones)
        if (stone->CanPick(point)) return stone.get();
    return nullptr;
}

bool CMermaidMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    if (!m_Ready) return false;
    m_Hovered = StoneAt(ToScenePoint(*this, point));
    return m_Hovered != nullptr;
}

bool CMermaidMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    return m_Ready && StoneAt(ToScenePoint(*this, point));
}

bool CMermaidMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    if (!m_Ready) return false;
    CMermaidStone* stone = StoneAt(ToScenePoint(*this, point));
    if (!stone) return false;
    // Pressing the picked stone again keeps it picked; a different stone completes the pair.
    if (m_FirstPick && m_FirstPick != stone) {
        m_SecondPick = stone;
        // Shut at once, not at the next Update, so another press in the same frame cannot change
        // the pair.
        m_Ready = false;
        m_FirstPick->FadeOut();
        m_SecondPick->FadeOut();
        return true;
    }
    m_FirstPick = stone;
    return true;
}

// Needs both picks set and faded out. It trades their positions, holder entries and drawing order
// while neither can be seen.
void CMermaidMinigame::Exchange()
{
    CMermaidStone* a = m_FirstPick;
    CMermaidStone* b = m_SecondPick;
    const vx::misc::FloatVector at = a->GetPosition();
    a->MoveTo(b->GetPosition());
    b->MoveTo(at);
    CMermaidHolder* ha = a->GetPlace();
    CMermaidHolder* hb = b->GetPlace();
    // A trade within one holder leaves its set of stones unchanged and cannot complete it, so the
    // check is made only for two different holders.
    if (ha == hb) {
        ha->Exchange(a, b);
    } else {
        ha->Replace(a, b);
        hb->Replace(b, a);
        // Both holders must have their new stones before either is checked, since one trade can
        // complete the two together.
        for (CMermaidHolder* holder : {ha, hb}) {
            if (!holder->CheckDone()) continue;
            m_Effects.push_back(std::make_unique<CStoneEffect>(*holder));
            if (ka::CClipObject* clip = GetScene()->GetClip(holder->GetClipName().c_str())) clip->Restart();
            holder->PlayChime();
        }
    }
    auto ia = std::find_if(m_Stones.begin(), m_Stones.end(), [a](const auto& s) { return s.get() == a; });
    auto ib = std::find_if(m_Stones.begin(), m_Stones.end(), [b](const auto& s) { return s.get() == b; });
    // Draw follows the order of m_Stones, so each stone takes over the other's layer along with
    // its place. Only the owning pointers trade; the stones' addresses stay as they were.
    std::iter_swap(ia, ib);
    a->SetPlace(hb);
    b->SetPlace(ha);
    a->FadeIn();
    b->FadeIn();
    m_FirstPick = m_SecondPick = m_Hovered = nullptr;
    // This only notes completion. Update holds back the finish until the last two stones have
    // faded in.
    m_AllComplete = std::all_of(m_Holders.begin(), m_Holders.end(), [](const auto& h) { return h->IsComplete(); });
}

void CMermaidMinigame::Update()
{
    const float dt = FrameSeconds();
    if (m_FirstUpdate) {
        m_FirstUpdate = false;
        for (const auto& stone : m_Stones) stone->GetObject().AddFlags(ka::kObjectHidden);
    }
    // Comes before the fade loop, which would take two faded-out stones for stones at rest and
    // open input while they are invisible. The exchange starts their fade-in first, so m_Ready
    // stays false throughout.
    if (m_FirstPick && m_SecondPick && m_FirstPick->IsFadedOut() && m_SecondPick->IsFadedOut()) Exchange();
    m_Ready = true;
    // The loop does not stop at the first fading stone, because the call also advances the fade
    // and both stones of a pair need it.
    for (const auto& stone : m_Stones)
        if (!stone->UpdateFade(dt)) m_Ready = false;
    if (m_AllComplete && m_Ready && !m_Solved) {
        m_AllComplete = false;
        m_Solved = true;
        m_FinishClip.Restart();
        m_Finishing = true;
        for (const auto& holder : m_Holders) holder->ShowFinalPictures();
        SolvePuzzle(*this, kTypeName);
    }
    // The finish clip plays on while it shows.
    if (m_Finishing) m_FinishClip.Update();
    for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) (*it)->Update(dt);
    // At most one finished effect is removed per frame, after the update loop, so no iterator in
    // use is invalidated. Two that end together leave in successive frames.
    const auto done = std::find_if(m_Effects.begin(), m_Effects.end(), [](const auto& e) { return e->IsFinished(); });
    if (done != m_Effects.end()) m_Effects.erase(done);
}

void CMermaidMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const auto& stone : m_Stones) {
        vx::graphics::CTexture* texture = stone->GetImage() ? stone->GetImage()->GetImage() : nullptr;
        if (!texture) continue;
        const vx::misc::FloatVector& at = stone->GetPosition();
        // The stone's position is its centre and drawing starts at the corner. Halves are whole
        // pixels: a width of 65 shifts by 32.
        const float x = at.X - static_cast<float>(texture->GetWidth() / 2);
        const float y = at.Y - static_cast<float>(texture->GetHeight() / 2);
        const int alpha = static_cast<int>(std::clamp(stone->GetAlpha(), 0.0f, 1.0f) * 255.0f);
        renderer.DrawFrameAt(texture, x, y, 0, vx::misc::Color(alpha, 255, 255, 255));
        // The picked stone glows at 128 even when it is hovered too, and a merely hovered one at
        // 64. The glow is a second, additive pass of the same picture, whose blend mode and colour
        // are restored before the next stone.
        const int glow = stone.get() == m_FirstPick ? 128 : stone.get() == m_Hovered ? 64 : 0;
        if (glow == 0) continue;
        renderer.PushBlendMode();
        renderer.PushColor();
        renderer.SetBlendMode(kAdditive);
        renderer.DrawFrameAt(texture, x, y, 0, vx::misc::Color(glow, 255, 255, 255));
        renderer.PopColor();
        renderer.PopBlendMode();
    }
    // Effects are drawn after the stones and the finish clip last, so they lie on top.
    for (const auto& effect : m_Effects) effect->Draw(renderer);
    if (m_Finishing) m_FinishClip.Render(renderer);
}

} // namespace game
