/*
 * Lets the player clear vines by picking the flowers on them. Init builds the vines from the
 * scene's images and groups and sorts them from top to bottom; a press goes down that list until a
 * vine reports a hit. Unfinished picks are kept on one vine at a time, because picking on another
 * resets the one before. With its last flower picked a vine is complete and fades, and Update
 * solves the puzzle when all vines have faded.
 */
#include "game/minigames/LiansMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleCommon.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/SaveStream.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using vx::misc::FloatVector;

float Length(const FloatVector& v) { return std::hypot(v.X, v.Y); }

// An alpha moved toward 0 (falling) or 1 (rising) by step; an image without
// an override (-1) counts as already there when falling.
float Falling(float alpha, float step) { return alpha > 0.0f ? std::max(0.0f, alpha - step) : 0.0f; }
float Rising(float alpha, float step) { return alpha < 1.0f ? std::min(1.0f, alpha + step) : 1.0f; }

} // namespace

// ---- The pick effect ----

CFlowerEffect::CFlowerEffect(const FloatVector& position)
{
    if (!m_Clip.Load(kClip, true))
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "lians: no clip '%s', a pick shows nothing",
                                         kClip);
    m_Clip.SetPosition(position);
    m_Clip.Restart();
}

void CFlowerEffect::Update(float seconds)
{
    m_Clip.Update();
    m_Elapsed += seconds;
    if (m_Elapsed > kSeconds) SetFinished(true);
}

// ---- A flower ----

CLiansFlower::CLiansFlower(ka::CImageObject* flower, ka::CImageObject* open, ka::CImageObject* bud)
    : m_Flower(flower), m_Open(open), m_Bud(bud), m_FullSize(flower->GetSize())
{}

// Size and open picture are not touched here: clearing m_Picked makes Update grow the flower back
// and fade the open picture, while the bud returns at once.
void CLiansFlower::Reset()
{
    if (m_Bud) m_Bud->SetAlpha(1.0f);
    m_Picked = false;
}

bool CLiansFlower::Pick(const vx::misc::IntVector& point)
{
    if (!m_Flower->HitTest(point)) return false;
    // A flower already picked still counts as hit, so the press stops at this vine, but the sound
    // does not play again.
    if (m_Picked) return true;
    if (m_Bud) m_Bud->SetAlpha(0.0f);
    m_Picked = true;
    if (!m_PickSound) m_PickSound = std::make_unique<vx::sound::TSoundPlayer>(kPickSound);
    m_PickSound->Play();
    return true;
}

void CLiansFlower::Update(float dt)
{
    const float step = kSpeed * dt;
    if (m_VineDone) {
        m_Open->SetAlpha(Falling(m_Open->GetAlpha(), step));
        m_Flower->SetAlpha(0.0f);
        if (m_Bud) m_Bud->SetAlpha(0.0f);
        return;
    }
    const FloatVector size = m_Flower->GetSize();
    if (m_Picked) {
        // Never below a pixel: a step past it would turn the picture over.
        FloatVector next(1.0f, 1.0f);
        // The step is a share of the full size, so width and height shrink in proportion: at 80 by
        // 40 and a step of 0.1, a frame takes off 8 by 4. When either side is down to a pixel,
        // both are set to 1.
        if (size.X > 1.0f && size.Y > 1.0f)
            next =
                FloatVector(std::max(1.0f, size.X - m_FullSize.X * step), std::max(1.0f, size.Y - m_FullSize.Y * step));
        m_Flower->SetSize(next.X, next.Y);
        m_Open->SetAlpha(Rising(m_Open->GetAlpha(), step));
        return;
    }
    FloatVector next = m_FullSize;
    // Growth is judged by the diagonal: 76 by 38 plus 8 by 4 gives 84 by 42, longer than 80 by 40,
    // so the full size is set exactly.
    if (Length(m_FullSize) > Length(size)) {
        next = FloatVector(size.X + m_FullSize.X * step, size.Y + m_FullSize.Y * step);
        if (Length(next) > Length(m_FullSize)) next = m_FullSize;
    }
    m_Flower->SetSize(next.X, next.Y);
    // On an image without an alpha override this also writes 0, so that Rising later starts from 0
    // and not from -1.
    m_Open->SetAlpha(Falling(m_Open->GetAlpha(), step));
}

// ---- A vine ----

CLiansVine::CLiansVine(ka::CScene& scene, const std::string& letter,
                       const std::map<const ka::CSceneObject*, int>& indices)
    : m_Letter(letter), m_Image(scene.GetImage((letter + "_lian").c_str()))
{
    if (const auto it = indices.find(m_Image); it != indices.end()) m_Depth = it->second;
    for (int n = 1;; ++n) {
        const std::string groupName = letter + "_" + std::to_string(n);
        ka::CGroupObject* group = nullptr;
        // The walk ends at the first group the lookup does not find; the first
        // one missing is reported.
        if (!scene.FindGroup(groupName.c_str(), group)) {
            if (n == 1) scene.GetGroup(groupName.c_str());
            break;
        }
        // For letter a and n = 2 the group is a_2 and the images are a_02_1 (or plain a_02),
        // a_02_2 and a_02_3. Without the last, the flower simply has no bud.
        const std::string stem = letter + "_0" + std::to_string(n);
        ka::CImageObject* flower = nullptr;
        ka::CImageObject* open = nullptr;
        ka::CImageObject* bud = nullptr;
        if (!group->FindImage(ka::KeyString((stem + "_1").c_str()), flower) &&
            !group->FindImage(ka::KeyString(stem.c_str()), flower))
            flower = nullptr;
        if (!group->FindImage(ka::KeyString((stem + "_2").c_str()), open)) open = nullptr;
        if (!group->FindImage(ka::KeyString((stem + "_3").c_str()), bud)) bud = nullptr;
        if (!flower || !open) {
            vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                             "lians: group '%s' has no image '%s_1' or '%s_2'; the flower is left out",
                                             groupName.c_str(), stem.c_str(), stem.c_str());
            continue;
        }
        m_Flowers.push_back(std::make_unique<CLiansFlower>(flower, open, bud));
    }
    Reset();
}

void CLiansVine::Reset()
{
    if (m_Complete) return;
    for (const auto& flower : m_Flowers) flower->Reset();
}

CLiansFlower* CLiansVine::Pick(const vx::misc::IntVector& point)
{
    if (m_Complete) return nullptr;
    CLiansFlower* hit = nullptr;
    // Assumed complete until a flower is found unpicked. The loop runs on past a hit because the
    // others must be looked at too; where flowers overlap, all those hit are picked and the last
    // is returned.
    m_Complete = true;
    for (const auto& flower : m_Flowers) {
        if (flower->Pick(point)) hit = flower.get();
        if (!flower->IsPicked()) m_Complete = false;
    }
    if (m_Complete)
        for (const auto& flower : m_Flowers) flower->SetVineDone();
    return hit;
}

void CLiansVine::Complete()
{
    m_Complete = true;
    for (const auto& flower : m_Flowers) flower->SetVineDone();
}

void CLiansVine::Update(float dt)
{
    for (const auto& flower : m_Flowers) flower->Update(dt);
    if (!m_Complete) return;
    // The absolute value turns -1, no override, into 1, so such an image fades from full. IsFaded
    // reads the alpha the same way and does not take it for faded.
    const float a = std::fabs(m_Image->GetAlpha());
    m_Image->SetAlpha(a > 0.0f ? std::max(0.0f, a - CLiansFlower::kSpeed * dt) : 0.0f);
}

bool CLiansVine::IsFaded() const { return std::fabs(m_Image->GetAlpha()) < 0.05f; }

// ---- The puzzle ----

CLiansMinigame::CLiansMinigame() : m_BranchSound(kBranchSound) {}

CLiansMinigame::~CLiansMinigame() = default;

void CLiansMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    ka::CScene* scene = GetScene();
    if (!scene) return;
    m_Selected = nullptr;
    int index = 0;
    // Filled before the vines are made, as their constructor looks up its image's index here for
    // the sort.
    for (const auto& object : scene->GetObjects()) m_Indices[object.get()] = index++;
    for (const char* letter : kLetters) m_Vines.push_back(std::make_unique<CLiansVine>(*scene, letter, m_Indices));
    // The scene draws index 0 on top: the list runs from the top vine down.
    std::stable_sort(m_Vines.begin(), m_Vines.end(),
                     [](const auto& a, const auto& b) { return a->GetDepth() < b->GetDepth(); });
    m_Solved = false;
}

CLiansVine* CLiansMinigame::FindVine(const std::string& letter) const
{
    for (const auto& vine : m_Vines)
        if (vine->GetLetter() == letter) return vine.get();
    return nullptr;
}

void CLiansMinigame::Solve()
{
    // This only starts the fading; Update reports the puzzle solved once the vines are gone.
    for (const auto& vine : m_Vines) vine->Complete();
}

bool CLiansMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    CLiansVine* picked = nullptr;
    CLiansFlower* flower = nullptr;
    for (const auto& vine : m_Vines) {
        // A complete vine answers null, so the press reaches the vines below it even while it is
        // still fading.
        flower = vine->Pick(at);
        if (flower) {
            picked = vine.get();
            break;
        }
    }
    if (!picked) return false;
    // Moving to another vine loses the picks on an unfinished one; a finished one ignores Reset.
    if (m_Selected && m_Selected != picked) m_Selected->Reset();
    m_Selected = picked;
    if (picked->IsComplete()) m_BranchSound.Play();
    m_Effects.push_back(std::make_unique<CFlowerEffect>(flower->GetFlower()->GetPosition()));
    return true;
}

void CLiansMinigame::Update()
{
    const float dt = FrameSeconds();
    for (const auto& vine : m_Vines) vine->Update(dt);
    // The vines stay faded in the frames after, so m_Solved keeps this to one call.
    if (!m_Solved && std::all_of(m_Vines.begin(), m_Vines.end(),
                                 [](const auto& vine) { return vine->IsComplete() && vine->IsFaded(); })) {
        m_Solved = true;
        SolvePuzzle(*this, kTypeName);
    }
    for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
        (*it)->Update(dt);
        if ((*it)->IsFinished()) {
            // The later effects wait for the next frame.
            m_Effects.erase(it);
            break;
        }
    }
}

void CLiansMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const auto& effect : m_Effects) effect->Render(renderer);
}

} // namespace game
