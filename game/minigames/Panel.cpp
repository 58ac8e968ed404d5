/*
 * Lights a figure for each button pressed and judges the choice once kChoice figures are lit.
 * OnPointerDown fills m_Lit and, at the fourth figure, stores the verdict in m_Correct and sets
 * m_Judging; Update then runs the delay, acts on the verdict and empties m_Lit, which Draw renders
 * meanwhile. Presses are ignored while m_Judging is set, so the choice cannot change between
 * verdict and result.
 */
#include "game/minigames/Panel.h"

#include "game/minigames/PuzzleCommon.h"
#include "scene/GroupObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

std::vector<ka::CSceneObject*> Children(const ka::CScene& scene, const char* group)
{
    std::vector<ka::CSceneObject*> out;
    if (const ka::CGroupObject* found = scene.GetGroup(group))
        for (const auto& child : found->GetChildren()) out.push_back(child.get());
    return out;
}

bool IsWanted(const ka::CSceneObject& figure)
{
    const char* name = figure.GetName().CStr();
    return std::any_of(std::begin(CPanel::kWantedFigures), std::end(CPanel::kWantedFigures),
                       [name](const char* wanted) { return std::strcmp(name, wanted) == 0; });
}

} // namespace

CPanel::CPanel() : m_ButtonSound(kButtonSound) {}

void CPanel::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kButtonSound);
    m_JudgeTimer = 0.0f;
    m_Judging = m_Correct = false;
    m_Lit.clear();
    m_Scene = GetScene();
    if (!m_Scene) return;
    m_Figures = Children(*m_Scene, kFigureGroup);
    m_Buttons = Children(*m_Scene, kButtonGroup);
}

bool CPanel::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    if (m_Judging) return false;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        if (!m_Buttons[i]->HitTest(at)) continue;
        // Buttons and figures pair by their order in the two groups; a button past the last figure
        // only plays its sound.
        if (i < m_Figures.size()) {
            ka::CSceneObject* figure = m_Figures[i];
            const bool lit = std::any_of(m_Lit.begin(), m_Lit.end(), [figure](const ka::CSceneObject* other) {
                return std::strcmp(other->GetName().CStr(), figure->GetName().CStr()) == 0;
            });
            if (!lit) m_Lit.push_back(figure);
        }
        m_ButtonSound.Play();
        break;
    }
    if (m_Lit.size() == kChoice) {
        m_Judging = true;
        // The lit names all differ, so four wanted ones can only be the full set, whatever their
        // order.
        m_Correct = std::all_of(m_Lit.begin(), m_Lit.end(), [](const ka::CSceneObject* f) { return IsWanted(*f); });
    }
    return false;
}

void CPanel::Update()
{
    if (m_Judging) m_JudgeTimer += FrameSeconds();
    // The timer stays at 0 outside judging, so this return also covers ordinary frames.
    if (m_JudgeTimer < kJudgeDelaySeconds) return;
    m_Judging = false;
    if (m_Correct) {
        m_Correct = false;
        SolvePuzzle(*this, kTypeName);
    }
    m_Lit.clear();
    m_JudgeTimer = 0.0f;
}

void CPanel::Draw(vx::graphics::CRenderer& renderer)
{
    for (ka::CSceneObject* figure : m_Lit) figure->Render(renderer);
}

} // namespace game
