#pragma once
// The scene navigator of a scene script set: the lists of the scene's blocks
// that are active right now, kept from the blocks' activity reports, and the
// cursor, hint and exit answers computed from them.
//
// For now it keeps the lists (action blocks sorted by the item they expect,
// scene and minigame blocks in the order reported) and answers the minigame
// questions from them; the cursor targets, hints and exits are not computed
// yet: it answers "nothing" (kind 0, no object, no scene, no exits).
#include "core/math/Vector.h"
#include "scene/SaveStream.h"

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace ka {

class CScene;
class CSceneObject;
class CSceneScripts;
namespace scripts {
class CActionBlock;
class CBlockBase;
class CMinigameBlock;
class CSceneBlock;
} // namespace scripts

inline constexpr std::int32_t kNoHintRoute = INT_MAX;

class CSceneNavigator {
public:
    explicit CSceneNavigator(CSceneScripts& scripts);

    void ReportActivity(scripts::CBlockBase& block, bool active);

    void UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem);
    std::int32_t GetCursorTarget(CSceneObject*& object) const;
    CScene* GetCursorTargetScene() const { return m_TargetScene; }
    CSceneObject* FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly) const;
    bool HasHintObject(const vx::misc::CHashedString& heldItem) const;
    CScene* FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops) const;
    std::int32_t GetExitScenes(CScene** out, std::int32_t max) const;
    std::int32_t GetExitObjects(CSceneObject** out, std::int32_t max) const;
    std::int32_t GetCloseupScenes(CScene** out, std::int32_t max) const;
    std::int32_t GetCloseupObjects(CSceneObject** out, std::int32_t max) const;

    scripts::CMinigameBlock* GetFirstActiveMinigameBlock() const;
    std::int32_t GetActiveMinigameBlockCount() const { return static_cast<std::int32_t>(m_Minigames.size()); }

    std::span<scripts::CActionBlock* const> GetActiveActionBlocks() const { return m_Actions; }
    std::span<scripts::CSceneBlock* const> GetActiveSceneBlocks() const { return m_Exits; }
    std::span<scripts::CMinigameBlock* const> GetActiveMinigameBlocks() const { return m_Minigames; }

private:
    [[maybe_unused]] CSceneScripts& m_Scripts;
    std::vector<scripts::CActionBlock*> m_Actions;
    std::vector<scripts::CSceneBlock*> m_Exits;
    std::vector<scripts::CMinigameBlock*> m_Minigames;
    CSceneObject* m_TargetObject = nullptr;
    std::int32_t m_TargetKind = 0;
    CScene* m_TargetScene = nullptr;
};

} // namespace ka
