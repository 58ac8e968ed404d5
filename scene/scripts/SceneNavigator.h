#pragma once
// The scene navigator of a scene script set: the lists of the scene's blocks
// that are active right now, kept from the blocks' activity reports, and the
// cursor, hint and exit answers computed from them.
// Action blocks are kept sorted by the item they expect (byte-wise, equal
// items in the order reported), scene and minigame blocks in the order
// reported.
//
// Cursor kinds: 0 nothing, 1 the object needs another item, 2 the held item
// fits, 3 clickable without an item, 4 exit to a scene, 5 exit to a close-up.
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

    // The first local hint for the item: an active action block expecting it,
    // else a minigame's hint; null when none.
    CSceneObject* FindLocalHint(const vx::misc::CHashedString& heldItem) const;

    scripts::CMinigameBlock* GetFirstActiveMinigameBlock() const;
    std::int32_t GetActiveMinigameBlockCount() const { return static_cast<std::int32_t>(m_Minigames.size()); }

    std::span<scripts::CActionBlock* const> GetActiveActionBlocks() const { return m_Actions; }
    std::span<scripts::CSceneBlock* const> GetActiveSceneBlocks() const { return m_Exits; }
    std::span<scripts::CMinigameBlock* const> GetActiveMinigameBlocks() const { return m_Minigames; }

private:
    // The active exit with the shortest route to a hint, the first on ties;
    // null with hops kNoHintRoute when none.
    scripts::CSceneBlock* FindBestExit(const vx::misc::CHashedString& heldItem, std::int32_t& hops) const;
    // The first max exits' scenes or objects toward close-ups or not; 0 when
    // any of their scenes is missing.
    template <typename T>
    std::int32_t CollectExits(T** out, std::int32_t max, bool closeups) const;

    CSceneScripts& m_Scripts;
    std::vector<scripts::CActionBlock*> m_Actions;
    std::vector<scripts::CSceneBlock*> m_Exits;
    std::vector<scripts::CMinigameBlock*> m_Minigames;
    CSceneObject* m_TargetObject = nullptr;
    std::int32_t m_TargetKind = 0;
    CScene* m_TargetScene = nullptr;
};

} // namespace ka
