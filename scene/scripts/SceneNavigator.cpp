#include "scene/scripts/SceneNavigator.h"

#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "scene/scripts/blocks/SceneBlocks.h"

#include <algorithm>
#include <cstring>

namespace ka {

namespace {

template <typename T>
void Track(std::vector<T*>& list, T* block, bool active)
{
    const auto it = std::find(list.begin(), list.end(), block);
    if (!active) {
        if (it != list.end()) list.erase(it);
    } else if (it == list.end()) {
        list.push_back(block);
    }
}

// Byte-wise, as unsigned characters.
bool ExpectsBefore(const scripts::CActionBlock& a, const scripts::CActionBlock& b)
{
    return std::strcmp(a.GetActiveObject().CStr(), b.GetActiveObject().CStr()) < 0;
}

} // namespace

CSceneNavigator::CSceneNavigator(CSceneScripts& scripts) : m_Scripts(scripts)
{
    m_Actions.reserve(scripts.GetBlockCount(BlockKind::Action));
    m_Exits.reserve(scripts.GetBlockCount(BlockKind::Scene));
    m_Minigames.reserve(scripts.GetBlockCount(BlockKind::Minigame));
}

void CSceneNavigator::ReportActivity(scripts::CBlockBase& block, bool active)
{
    switch (block.GetKind()) {
    case BlockKind::Action: {
        auto* action = static_cast<scripts::CActionBlock*>(&block);
        const auto it = std::find(m_Actions.begin(), m_Actions.end(), action);
        if (!active) {
            if (it != m_Actions.end()) m_Actions.erase(it);
        } else if (it == m_Actions.end()) {
            // After the last block that expects the same item.
            const auto at = std::upper_bound(m_Actions.begin(), m_Actions.end(), action,
                                             [](const auto* a, const auto* b) { return ExpectsBefore(*a, *b); });
            m_Actions.insert(at, action);
        }
        break;
    }
    case BlockKind::Scene: Track(m_Exits, static_cast<scripts::CSceneBlock*>(&block), active); break;
    case BlockKind::Minigame: Track(m_Minigames, static_cast<scripts::CMinigameBlock*>(&block), active); break;
    default: break;
    }
}

void CSceneNavigator::UpdateCursorTarget(const vx::misc::IntVector&, const vx::misc::CHashedString&)
{
    m_TargetObject = nullptr;
    m_TargetKind = 0;
    m_TargetScene = nullptr;
}

std::int32_t CSceneNavigator::GetCursorTarget(CSceneObject*& object) const
{
    object = m_TargetObject;
    return m_TargetKind;
}

CSceneObject* CSceneNavigator::FindHintObject(const vx::misc::CHashedString&, bool) const { return nullptr; }

bool CSceneNavigator::HasHintObject(const vx::misc::CHashedString&) const { return false; }

CScene* CSceneNavigator::FindHintScene(const vx::misc::CHashedString&, std::int32_t* hops) const
{
    if (hops) *hops = kNoHintRoute;
    return nullptr;
}

std::int32_t CSceneNavigator::GetExitScenes(CScene**, std::int32_t) const { return 0; }
std::int32_t CSceneNavigator::GetExitObjects(CSceneObject**, std::int32_t) const { return 0; }
std::int32_t CSceneNavigator::GetCloseupScenes(CScene**, std::int32_t) const { return 0; }
std::int32_t CSceneNavigator::GetCloseupObjects(CSceneObject**, std::int32_t) const { return 0; }

scripts::CMinigameBlock* CSceneNavigator::GetFirstActiveMinigameBlock() const
{
    return m_Minigames.empty() ? nullptr : m_Minigames.front();
}

} // namespace ka
