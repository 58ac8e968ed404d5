#pragma once
// The script layer of a running level. CLevelScripts (one per level) makes a
// CSceneScripts for every scene section of the level's script section, wires
// every block's outputs, starts the blocks, updates them every frame, keeps
// the busy counter and asks the level for a save whenever the last command
// chain ends. CSceneScripts (one per scene) owns the scene's blocks,
// dispatches clicks on the scene's objects to them, passes the scene's open
// and close events on, answers the scene's cursor and hint questions through
// its navigator and saves its blocks.
//
// Saved state (inside the level's block): scene set count (int32); per scene
// set its scene guid (int64), block count (int32), and per block its guid
// (int64) and state (1 byte): 4 + sum of (12 + 9 n) bytes.
#include "scene/SceneScripts.h"
#include "scene/scripts/CheatOverlay.h"
#include "scene/scripts/SceneNavigator.h"
#include "scene/scripts/ScriptRecords.h"
#include "scene/scripts/blocks/BlockBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ka {

class CLevelScripts;
class CQuestLevel;

class CSceneScripts final : public ISceneScripts {
public:
    // Makes the section's blocks kind by kind and attaches itself to the scene.
    CSceneScripts(CLevelScripts& level, const SceneScriptsHeader& header, CScene& scene, void* owner);
    // Detaches from the scene; the blocks delete their running commands.
    ~CSceneScripts() override;
    CSceneScripts(const CSceneScripts&) = delete;
    CSceneScripts& operator=(const CSceneScripts&) = delete;

    void Update();
    // RefreshActivity of every block, in block order.
    void RefreshAll();

    // ---- What the scene asks ----
    // Refused while the level is busy; otherwise correct, incorrect and item
    // list clicks of the action blocks, then environment blocks, then exits.
    bool DispatchClick(CSceneObject& object, const vx::misc::CHashedString& heldItem) override;
    void GetExpectedItems(const CSceneObject& object, std::vector<KeyString>& out) const override;
    void ReopenPickUp(const CSceneObject& object) override;
    void SendSceneEvent(bool open) override;
    bool UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem) override;
    std::int32_t GetCursorTarget(CSceneObject*& object) const override;
    CScene* GetCursorTargetScene() const override;
    CSceneObject* FindHintObject(const vx::misc::CHashedString& heldItem, bool thisSceneOnly) override
    {
        return m_Navigator.FindHintObject(heldItem, thisSceneOnly);
    }
    CScene* FindHintScene(const vx::misc::CHashedString& heldItem, std::int32_t* hops) override
    {
        return m_Navigator.FindHintScene(heldItem, hops);
    }
    std::int32_t GetExitScenes(CScene** out, std::int32_t max) override { return m_Navigator.GetExitScenes(out, max); }
    std::int32_t GetExitObjects(CSceneObject** out, std::int32_t max) override
    {
        return m_Navigator.GetExitObjects(out, max);
    }
    std::int32_t GetCloseupObjects(CSceneObject** out, std::int32_t max) override
    {
        return m_Navigator.GetCloseupObjects(out, max);
    }
    std::int32_t GetCloseupScenes(CScene** out, std::int32_t max) const
    {
        return m_Navigator.GetCloseupScenes(out, max);
    }
    bool HasHintObject(const vx::misc::CHashedString& heldItem) const { return m_Navigator.HasHintObject(heldItem); }
    scripts::CMinigameBlock* GetFirstActiveMinigameBlock() const { return m_Navigator.GetFirstActiveMinigameBlock(); }
    std::int32_t GetActiveMinigameBlockCount() const { return m_Navigator.GetActiveMinigameBlockCount(); }
    void SetOverlayVisible(bool visible) override { m_Overlay.SetVisible(visible); }
    void DrawOverlay(vx::graphics::CRenderer& renderer) override { m_Overlay.Draw(renderer); }
    bool ClickOverlay(const vx::misc::IntVector& point) override { return m_Overlay.Click(point); }

    // The blocks' only way to report their activity: to the navigator's lists
    // and the overlay's markers.
    void ReportActivity(scripts::CBlockBase& block, bool active);

    std::span<const std::unique_ptr<scripts::CBlockBase>> GetBlocks() const { return m_Blocks; }
    std::size_t GetBlockCount() const { return m_Blocks.size(); }
    std::size_t GetBlockCount(BlockKind kind) const { return m_Count[static_cast<int>(kind)]; }
    // Block i of a kind, in record order.
    scripts::CBlockBase& GetBlock(BlockKind kind, std::size_t i) const
    {
        return *m_Blocks[m_First[static_cast<int>(kind)] + i];
    }
    CScene& GetScene() const { return m_Scene; }
    CLevelScripts& GetLevelScripts() const { return m_Level; }
    std::uint64_t GetGuid() const { return m_Guid; }
    CSceneNavigator& GetNavigator() { return m_Navigator; }
    const CSceneNavigator& GetNavigator() const { return m_Navigator; }
    const CCheatOverlay& GetOverlay() const { return m_Overlay; }
    void BeginBusy();
    void EndBusy();

    void SaveState(CSaveWriter& writer) const;
    // The set's part of a saved state: false (logged) for another block count
    // or guid, or a stream that ran out. Without apply no block is touched,
    // the part is only checked; with it every block takes its byte.
    bool ReadState(CSaveReader& reader, bool apply);
    std::int32_t GetStateSize() const { return 4 + 9 * static_cast<std::int32_t>(m_Blocks.size()); }

private:
    template <typename T>
    T& Get(BlockKind kind, std::size_t i) const
    {
        return static_cast<T&>(GetBlock(kind, i));
    }

    CScene& m_Scene;
    CLevelScripts& m_Level;
    std::array<std::size_t, kBlockKindCount> m_First{};
    std::array<std::size_t, kBlockKindCount> m_Count{};
    std::vector<std::unique_ptr<scripts::CBlockBase>> m_Blocks;
    CCheatOverlay m_Overlay;
    CSceneNavigator m_Navigator;
    std::uint64_t m_Guid;
};

class CLevelScripts {
public:
    // Scene sets for the sections whose scene the level has (others are
    // skipped with a log line), then the wiring: every block's outputs are
    // the blocks that list it, and groups and cycles find their members.
    CLevelScripts(const ScriptLevelRecord& section, CQuestLevel& level, void* owner);
    ~CLevelScripts();
    CLevelScripts(const CLevelScripts&) = delete;
    CLevelScripts& operator=(const CLevelScripts&) = delete;

    // Starts the scripts on the first call, then updates every scene set.
    void Update();
    // Every block re-evaluates its activity (first Update, or after a load).
    void Start();
    bool IsStarted() const { return m_Started; }

    // The busy counter: one period per running command chain of a block.
    // Each block ends only the periods it began (CBlockBase), so the counter
    // never falls below 0 and never stays up after its chains ended. When
    // it returns to 0 the level is asked for a save, unless a scene is
    // opening: then the save waits until the opening has ended, so that it
    // captures the scene that opened.
    void BeginBusy() { ++m_Busy; }
    void EndBusy();
    bool IsBusy() const { return m_Busy > 0; }
    // Busy beyond the minigames' requested completions: a requested
    // completion runs no command yet, and a state saved then resumes by
    // completing the block, its chain run from the start.
    bool IsRunningChain() const;
    std::int32_t GetBusyCount() const { return m_Busy; }
    // A scene block's opening stage (not busy).
    void BeginOpening() { ++m_Openings; }
    void EndOpening();

    // Nested notifications; false when they are nested too deep to be
    // anything but a loop of blocks that notify each other at once.
    bool EnterCascade() { return m_Cascade < kMaxCascade ? (++m_Cascade, true) : false; }
    void LeaveCascade() { --m_Cascade; }

    void SaveState(CSaveWriter& writer) const;
    // False (logged) for another scene set count, guid or block count, or a
    // stream that ran out. The whole part is checked before any block takes
    // its byte: a done block notifies its outputs as it loads, and inputs
    // that arrived from a state refused later could not be taken back.
    bool LoadState(CSaveReader& reader);
    std::int32_t GetStateSize() const;

    CScene* FindScene(const vx::misc::CHashedString& name) const;
    // The number of exits from the start along the first route the search
    // meets to a scene with a local hint for the item (1: the target itself);
    // kNoHintRoute when none. Each scene is visited once per search; nothing
    // is allocated.
    std::int32_t FindHintPath(const CSceneScripts& start, const vx::misc::CHashedString& target,
                              const vx::misc::CHashedString& heldItem);
    CQuestLevel& GetLevel() const { return m_Level; }
    std::span<const std::unique_ptr<CSceneScripts>> GetSceneSets() const { return m_Sets; }
    std::uint32_t GetBlockTotal() const { return m_BlockTotal; }

private:
    void RequestSave();
    // Every scene set's part; without apply only checked.
    bool ReadState(CSaveReader& reader, bool apply);
    std::int32_t SearchHintPath(const vx::misc::CHashedString& target, const vx::misc::CHashedString& heldItem);

    CQuestLevel& m_Level;
    std::vector<std::unique_ptr<CSceneScripts>> m_Sets;
    bool m_Started = false;
    std::uint32_t m_BlockTotal = 0;
    std::int32_t m_Busy = 0;
    std::int32_t m_Openings = 0;
    bool m_SaveDue = false;
    static constexpr std::int32_t kMaxCascade = 256;
    std::int32_t m_Cascade = 0;
    // Scratch of the route search: one byte per scene set, and its depth.
    std::vector<std::uint8_t> m_Visited;
    std::int32_t m_Depth = 0;
};

} // namespace ka
