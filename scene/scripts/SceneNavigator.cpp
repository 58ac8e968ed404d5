/*
 * Keeps the blocks of a scene that are active now in three lists and answers from them what the
 * cursor points at, where a hint leads and which scenes the exits reach. ReportActivity is the way
 * into the lists, and the queries walk them in list order, so that order settles ties and early
 * exits. UpdateCursorTarget stores its answer in members that the getters return, so it has to run
 * again after the pointer, the held item or the lists change. Hints look in this scene first and
 * then ask the level for the shortest route through an active exit.
 */
#include "scene/scripts/SceneNavigator.h"

#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/quest/QuestRecords.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "scene/scripts/blocks/SceneBlocks.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace ka {

namespace {

// Repeated reports change nothing: an active block is entered once, and an inactive one that is
// not listed is ignored. Erasing keeps the order of the rest.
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
    // Room for the scene's block count of each kind is taken at once, since a list holds a block
    // at most once.
    m_Actions.reserve(scripts.GetBlockCount(BlockKind::Action));
    m_Exits.reserve(scripts.GetBlockCount(BlockKind::Scene));
    m_Minigames.reserve(scripts.GetBlockCount(BlockKind::Minigame));
}

void CSceneNavigator::ReportActivity(scripts::CBlockBase& block, bool active)
{
    // The casts below rely on GetKind naming the block's real class. Kinds without a list, such as
    // groups, reach the default and leave the navigator unchanged.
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

void CSceneNavigator::UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    m_TargetObject = nullptr;
    m_TargetKind = 0;
    m_TargetScene = nullptr;
    const bool emptyHand = heldItem.Length() == 0;
    // Blocks that expect no item sort first. With an empty hand the first of them hit wins at
    // once; if none is hit, the first hit of the rest stays as kind 1. With an item held, such a
    // hit is provisional: a later mismatch replaces it with kind 1, and a match ends the search
    // with kind 2.
    for (scripts::CActionBlock* block : m_Actions) {
        CSceneObject* object = block->GetObject();
        if (!object || !object->HitTest(point)) continue;
        const KeyString& wanted = block->GetActiveObject();
        if (wanted.Length() == 0) {
            if (emptyHand) {
                m_TargetKind = 3;
                m_TargetObject = object;
                return;
            }
            if (!m_TargetObject) {
                m_TargetKind = 3;
                m_TargetObject = object;
            }
        } else if (wanted.Equals(heldItem)) {
            m_TargetKind = 2;
            m_TargetObject = object;
            return;
        } else if (!emptyHand || !m_TargetObject) {
            m_TargetKind = 1;
            m_TargetObject = object;
        }
    }
    // Exits count only where no action block was hit, even if that block wants another item.
    if (m_TargetKind != 0) return;
    const CLevelScripts& level = m_Scripts.GetLevelScripts();
    for (scripts::CSceneBlock* block : m_Exits) {
        CSceneObject* object = block->GetObject();
        if (!object || !object->HitTest(point)) continue;
        CScene* scene = level.FindScene(block->GetTargetScene());
        if (!scene) continue;
        m_TargetObject = object;
        m_TargetScene = scene;
        m_TargetKind = scene->HasFlag(kSceneCloseup) ? 5 : 4;
        return;
    }
}

std::int32_t CSceneNavigator::GetCursorTarget(CSceneObject*& object) const
{
    object = m_TargetObject;
    return m_TargetKind;
}

CSceneObject* CSceneNavigator::FindLocalHint(const vx::misc::CHashedString& heldItem) const
{
    // An empty hand finds the blocks that expect no item, because both strings are then empty.
    for (const scripts::CActionBlock* block : m_Actions)
        if (!block->IsIgnoredByHint() && block->GetActiveObject().Equals(heldItem)) return block->GetObject();
    for (const scripts::CMinigameBlock* block : m_Minigames) {
        if (block->IsIgnoredByHint()) continue;
        if (CSceneObject* object = block->GetHintObject(heldItem.CStr())) return object;
    }
    return nullptr;
}

bool CSceneNavigator::HasHintObject(const vx::misc::CHashedString& heldItem) const
{
    return FindLocalHint(heldItem) != nullptr;
}

scripts::CSceneBlock* CSceneNavigator::FindBestExit(const vx::misc::CHashedString& heldItem, std::int32_t& hops) const
{
    CLevelScripts& level = m_Scripts.GetLevelScripts();
    scripts::CSceneBlock* best = nullptr;
    hops = kNoHintRoute;
    // The strict comparison keeps the first exit on ties and leaves best null when no route is
    // shorter than kNoHintRoute. Routes of 3, 2 and 2 pick the second exit; a route of 1 ends the
    // search.
    for (scripts::CSceneBlock* block : m_Exits) {
        const std::int32_t d = level.FindHintPath(m_Scripts, block->GetTargetScene(), heldItem);
        if (d < hops) {
            hops = d;
            best = block;
        }
        if (d == 1) break;
    }
    return best;
}

CSceneObject* CSceneNavigator::FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly) const
{
    // A busy level gives no hint here. FindHintScene and HasHintObject do not make this test, so
    // their callers get an answer even then.
    if (m_Scripts.GetLevelScripts().IsBusy()) return nullptr;
    CSceneObject* hint = FindLocalHint(heldItem);
    if (hint || thisSceneOnly) return hint;
    std::int32_t hops = 0;
    scripts::CSceneBlock* exit = FindBestExit(heldItem, hops);
    return exit ? exit->GetObject() : nullptr;
}

CScene* CSceneNavigator::FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops) const
{
    std::int32_t d = 0;
    scripts::CSceneBlock* exit = FindBestExit(heldItem, d);
    if (hops) *hops = d;
    return exit ? m_Scripts.GetLevelScripts().FindScene(exit->GetTargetScene()) : nullptr;
}

template <typename T>
std::int32_t CSceneNavigator::CollectExits(T** out, std::int32_t max, bool closeups) const
{
    const CLevelScripts& level = m_Scripts.GetLevelScripts();
    // max limits the exits looked at, not the matches. With max 2 and exits to a close-up, a scene
    // and another scene, asking for scenes gives 1. A negative max counts as 0.
    const std::size_t looked = std::min(m_Exits.size(), static_cast<std::size_t>(std::max(max, 0)));
    // One exit without its scene makes the whole answer empty; what was
    // written into `out` before it lies beyond the count returned.
    std::int32_t count = 0;
    for (std::size_t i = 0; i < looked; ++i) {
        CScene* scene = level.FindScene(m_Exits[i]->GetTargetScene());
        if (!scene) return 0;
        if (scene->HasFlag(kSceneCloseup) != closeups) continue;
        // An exit without an object is left out of the object answer but not of the scene answer,
        // so the same index in the two arrays need not mean the same exit.
        if constexpr (std::is_same_v<T, CScene>) {
            out[count++] = scene;
        } else if (CSceneObject* object = m_Exits[i]->GetObject()) {
            out[count++] = object;
        }
    }
    return count;
}

std::int32_t CSceneNavigator::GetExitScenes(CScene** out, std::int32_t max) const
{
    return CollectExits(out, max, false);
}
std::int32_t CSceneNavigator::GetExitObjects(CSceneObject** out, std::int32_t max) const
{
    return CollectExits(out, max, false);
}
std::int32_t CSceneNavigator::GetCloseupScenes(CScene** out, std::int32_t max) const
{
    return CollectExits(out, max, true);
}
std::int32_t CSceneNavigator::GetCloseupObjects(CSceneObject** out, std::int32_t max) const
{
    return CollectExits(out, max, true);
}

scripts::CMinigameBlock* CSceneNavigator::GetFirstActiveMinigameBlock() const
{
    return m_Minigames.empty() ? nullptr : m_Minigames.front();
}

} // namespace ka
