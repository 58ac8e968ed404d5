/*
 * Draws and turns four digit wheels and solves the puzzle when their digits match the combination.
 * Init builds the pictures and wheels; m_Drawables owns them all, while m_Wheels points at the
 * wheels among them. A press becomes a direction through GetTurnDirection and starts a scroll with
 * Turn; each frame the lock first moves the scrolls on, which changes a digit when its scroll
 * ends, and then compares the digits.
 */
#include "game/minigames/LockMinigame.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "core/math/Quad.h"
#include "game/minigames/PuzzleCommon.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "sound/AudioManager.h"
#include "sound/SoundPlayer.h"

#include <algorithm>

namespace game {

namespace {

const vx::misc::Color kWhite(0xFFFFFFFFu);

// Drops the odd half pixel: 75 gives 37.
int HalfDown(int size) { return size / 2; }

} // namespace

// ---- A picture of the lock ----

void CLockDrawable::Attach(ka::CSceneObject* object)
{
    if (!object) return;
    if (object->GetType() == ka::SceneObjectType::Image) {
        m_Texture = static_cast<ka::CImageObject*>(object)->GetImage();
        m_Position = object->GetPosition();
    } else if (object->GetType() == ka::SceneObjectType::Area) {
        m_Position = object->GetPosition();
    }
}

void CLockDrawable::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Texture) return;
    renderer.DrawFrameAt(m_Texture, m_Position.X - static_cast<float>(HalfDown(m_Texture->GetWidth())),
                         m_Position.Y - static_cast<float>(HalfDown(m_Texture->GetHeight())), 0, kWhite);
}

// ---- A wheel ----

CLockWheel::CLockWheel(int target) : m_Target(target)
{
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    m_Texture = textures.GetTexture(kStrip);
    m_Strip2 = textures.GetTexture(kStrip2);
}

void CLockWheel::Attach(ka::CSceneObject* object)
{
    CLockDrawable::Attach(object);
    if (!object || object->GetType() != ka::SceneObjectType::Area) return;
    const float h1 = m_Texture ? static_cast<float>(m_Texture->GetHeight()) : 0.0f;
    const float h2 = m_Strip2 ? static_cast<float>(m_Strip2->GetHeight()) : 0.0f;
    // The two strips together carry the ten digits, so one digit takes a tenth of their joint
    // height: two strips of 500 px give a step of 100.
    m_Step = {0.0f, (h1 + h2) / 10.0f};
    m_Area = static_cast<ka::CAreaObject*>(object);
    m_Digit = 9;
    float top = 2000.0f, bottom = 0.0f;
    for (std::size_t i = 0; i < m_Area->GetPointCount(); ++i) {
        top = std::min(top, m_Area->GetPoint(i).Y);
        bottom = std::max(bottom, m_Area->GetPoint(i).Y);
    }
    // Shifts the strip up by half the height it has beyond the area, then down by m_Lift: a 500 px
    // strip over an area 100 px tall goes up 200 and down 107, ending 93 px above the area's
    // position.
    m_Position = m_Position - vx::misc::FloatVector(0.0f, (h1 - (bottom - top)) / 2.0f) + m_Lift;
    // Placeholders for the start and end of a scroll; Turn overwrites both by index.
    m_Scroll.AddKey(0.0f, {}, 0.0f);
    m_Scroll.AddKey(kScrollSeconds, {}, 0.0f);
}

void CLockWheel::Draw(vx::graphics::CRenderer& renderer)
{
    if (!m_Texture || !m_Strip2) return;
    const float h1 = static_cast<float>(m_Texture->GetHeight()), h2 = static_cast<float>(m_Strip2->GetHeight());
    const float half = static_cast<float>(HalfDown(m_Texture->GetHeight()));
    const float x = m_Position.X - static_cast<float>(m_Texture->GetWidth()) / 2.0f;
    const float y = m_Position.Y - half;
    struct Row {
        vx::graphics::CTexture* strip;
        float top;
    };
    // Here y is the top of a strip centred on the position. With both strips h high the tops run
    // from y - 3h to y + 2h, alternating without gaps, so there are digits above and below the
    // position while the wheel scrolls.
    const Row rows[] = {{m_Texture, y - h1 - h2}, {m_Strip2, y - 2 * h1 - h2}, {m_Texture, y},
                        {m_Strip2, y - h1},       {m_Strip2, y + h2},          {m_Texture, y + h1 + h2}};
    for (const Row& row : rows) renderer.DrawFrameAt(row.strip, x, row.top, 0, kWhite);
}

void CLockWheel::Turn(int direction, bool silent)
{
    if (m_Direction != 0) return;
    m_Elapsed = 0.0f;
    m_Direction = direction;
    m_Scroll.SetKey(0, 0.0f, m_Position);
    m_Scroll.SetKey(1, kScrollSeconds, m_Position - m_Step * static_cast<float>(direction));
    if (!silent) vx::sound::CAudioManager::Instance().PlaySound(kSound);
}

void CLockWheel::Update(float dt)
{
    if (m_Direction == 0) return;
    m_Elapsed += dt;
    m_Position = m_Scroll.Evaluate(m_Elapsed);
    if (!(m_Elapsed > kScrollSeconds)) return;
    // The digit changes only after the scroll, so until then the wheel counts as showing its old
    // one. Forward from 9 gives 10, which wraps to 0; back from 0 gives -1, which wraps to 9.
    m_Digit += m_Direction;
    if (m_Digit == 10) m_Digit = 0;
    // A whole turn of ten digits looks the same: the strip jumps back by it.
    if (m_Digit == 4) m_Position = m_Position + m_Step * (10.0f * static_cast<float>(m_Direction));
    if (m_Digit == -1) m_Digit = 9;
    m_Direction = 0;
}

int CLockWheel::GetTurnDirection(const vx::misc::IntVector& point) const
{
    if (!m_Area || !m_Area->HitTest(point)) return 0;
    // With the middle at 300, a press at 300 gives -1 and one at 301 gives 1.
    return static_cast<float>(point.Y) > m_Area->GetPosition().Y ? 1 : -1;
}

// ---- The lock ----

void CLockMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, CLockWheel::kSound);
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    // The demo's own place first, else the lock area of whichever scene has one.
    if (ka::CQuestLevel* level = scene->GetLevel()) {
        m_LockArea = level->FindObjectByPath(kLockAreaPath);
        for (std::size_t i = 0; !m_LockArea && i < level->GetSceneCount(); ++i)
            m_LockArea = level->GetScene(i)->FindObject(kLockArea);
    }
    if (!m_LockArea)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "lock: no scene of the level has an object '%s' (flag 64 on it holds the "
                                         "lock in '%s' shut), so the combination alone opens it",
                                         kLockArea, scene->GetName().CStr());
    // The order of adding is the order of painting: the wheels go over "back" and under "castle"
    // and "shadow".
    AddDrawable(std::make_unique<CLockDrawable>(), "back");
    static constexpr const char* kAreas[kWheels] = {"1", "2", "3", "4"};
    for (int i = 0; i < kWheels; ++i) {
        auto wheel = std::make_unique<CLockWheel>(kCombination[static_cast<std::size_t>(i)]);
        // The plain pointer is taken before the move below leaves the unique_ptr empty.
        m_Wheels.push_back(wheel.get());
        AddDrawable(std::move(wheel), kAreas[i]);
    }
    AddDrawable(std::make_unique<CLockDrawable>(), "castle");
    AddDrawable(std::make_unique<CLockDrawable>(), "shadow");
    // From 9 one digit forward, so that each wheel rests on 0.
    for (CLockWheel* wheel : m_Wheels) {
        // Four updates of 0.1 seconds make 0.4, past the 0.35 a scroll takes, so the turn has
        // ended before the first frame. The third wheel, whose target is 0, thus starts at its
        // target.
        wheel->Turn(1, true);
        for (int i = 0; i < 4; ++i) wheel->Update(0.1f);
    }
}

void CLockMinigame::AddDrawable(std::unique_ptr<CLockDrawable> drawable, const char* name)
{
    ka::CSceneObject* object = GetScene()->FindObject(name);
    if (!object) vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "lock: no object '%s'", name);
    drawable->Attach(object);
    m_Drawables.push_back(std::move(drawable));
}

void CLockMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    renderer.PushState();
    // Cuts off the strips where they reach outside the frame; the pushed state keeps the clip from
    // whatever is drawn afterwards.
    renderer.ClipToRect(vx::misc::FloatQuad(0.0f, 0.0f, 1200.0f, 900.0f));
    for (const auto& drawable : m_Drawables) drawable->Draw(renderer);
    renderer.PopState();
}

bool CLockMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    if (m_Solved) return true;
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    for (CLockWheel* wheel : m_Wheels)
        if (const int direction = wheel->GetTurnDirection(at)) wheel->Turn(direction, false);
    return false;
}

bool CLockMinigame::IsPieceAt(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    return !m_Solved && std::any_of(m_Wheels.begin(), m_Wheels.end(),
                                    [&at](const CLockWheel* w) { return w->GetTurnDirection(at); });
}

void CLockMinigame::Update()
{
    const float dt = FrameSeconds();
    // The wheels move on even while the area's flag holds the lock shut, so a combination set by
    // then opens it in the first update after the flag is gone.
    for (CLockWheel* wheel : m_Wheels) wheel->Update(dt);
    // A missing lock area counts as open.
    if (m_LockArea && m_LockArea->HasFlag(kLockedFlag)) return;
    // all_of is true for an empty list, so without the check for wheels a lock that has none would
    // solve itself.
    if (m_Solved || m_Wheels.empty()) return;
    if (!std::all_of(m_Wheels.begin(), m_Wheels.end(), [](const CLockWheel* w) { return w->IsAtTarget(); })) return;
    m_Solved = true;
    SolvePuzzle(*this, kTypeName, true);
}

} // namespace game
