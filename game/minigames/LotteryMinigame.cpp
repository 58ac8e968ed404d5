/*
 * Pairs the children of two scene groups by position, so button i of a row works lamp i, and keeps
 * the row's lit lamp in m_Lit. Init builds the rows; a press then goes through them in order until
 * one takes it and the click plays. After that the lit lamps' names are compared with the wanted
 * ones, and a match solves the puzzle once. The object pointers are borrowed from the scene, so
 * the rows hold good only as long as its objects do.
 */
#include "game/minigames/LotteryMinigame.h"

#include "core/log/Log.h"
#include "game/minigames/PuzzleCommon.h"
#include "scene/GroupObject.h"
#include "scene/Scene.h"

#include <algorithm>

namespace game {

namespace {

constexpr std::uint16_t kHidden = ka::kObjectHidden;

std::vector<ka::CSceneObject*> FirstChildren(const ka::CScene& scene, const char* group)
{
    std::vector<ka::CSceneObject*> out;
    const ka::CGroupObject* found = scene.GetGroup(group);
    if (!found) return out;
    for (const auto& child : found->GetChildren()) {
        if (out.size() == CLotteryButtonGroup::kButtons) break;
        out.push_back(child.get());
    }
    return out;
}

} // namespace

void CLotteryButtonGroup::Build(const ka::CScene& scene, const char* buttonGroup, const char* lampGroup)
{
    m_Buttons = FirstChildren(scene, buttonGroup);
    m_Lamps = FirstChildren(scene, lampGroup);
    // Trimming both lists to the shorter one keeps index i valid in both: five buttons with four
    // lamps leave four pairs, and the fifth button no longer reacts.
    const std::size_t pairs = std::min(m_Buttons.size(), m_Lamps.size());
    if (pairs < kButtons)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "lottery: '%s' and '%s' give %zu buttons of %zu", buttonGroup, lampGroup,
                                         pairs, kButtons);
    m_Buttons.resize(pairs);
    m_Lamps.resize(pairs);
    m_Lit = nullptr;
    for (ka::CSceneObject* lamp : m_Lamps) {
        if (lamp->HasFlag(kHidden)) continue;
        if (m_Lit)
            lamp->AddFlags(kHidden);
        else
            m_Lit = lamp;
    }
}

bool CLotteryButtonGroup::Press(const vx::misc::IntVector& point)
{
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        if (!m_Buttons[i]->HitTest(point)) continue;
        // Out before on: pressing the button of the lamp already lit hides it and shows it again.
        // The other order would leave it dark.
        if (m_Lit) m_Lit->AddFlags(kHidden);
        m_Lit = m_Lamps[i];
        m_Lit->ClearFlags(kHidden);
        return true;
    }
    return false;
}

std::string CLotteryButtonGroup::GetLitName() const { return m_Lit ? std::string(m_Lit->GetName().CStr()) : ""; }

void CLotteryMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    CheckSoundDeclared(kTypeName, kClickSound);
    m_Rows.clear();
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    for (std::size_t i = 0; i < kRows; ++i) {
        auto row = std::make_unique<CLotteryButtonGroup>();
        row->Build(*scene, kButtonGroups[i], kLampGroups[i]);
        m_Rows.push_back(std::move(row));
    }
}

bool CLotteryMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    bool pressed = false;
    for (const auto& row : m_Rows) {
        if (!row->Press(at)) continue;
        // A new player for each press: the click starts from the beginning.
        m_Click = std::make_unique<vx::sound::TSoundPlayer>(kClickSound);
        m_Click->Play();
        pressed = true;
        break;
    }
    // Tested even when no button was hit, so a pattern already lit in the scene is solved by the
    // first press anywhere.
    if (!m_Solved && IsPatternMatched()) {
        m_Solved = true;
        SolvePuzzle(*this, kTypeName);
    }
    return pressed;
}

bool CLotteryMinigame::IsPatternMatched() const
{
    // Without rows the loop below would find no mismatch and report a match.
    if (m_Rows.empty()) return false;
    for (std::size_t i = 0; i < m_Rows.size() && i < kRows; ++i)
        if (m_Rows[i]->GetLitName() != kWantedLamps[i]) return false;
    return true;
}

} // namespace game
