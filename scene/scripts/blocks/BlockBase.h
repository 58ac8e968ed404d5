#pragma once
// A scene's behaviour is a graph of script blocks. A block lists the guids of
// the blocks it waits for (its inputs, CInputSet per list); when it completes
// it tells every block that lists it (its outputs, wired once by the level's
// script set). Clicks, scene events and these completions drive the blocks,
// and the blocks run command trees of the script image.
//
// Busy periods: every command chain a block starts holds one busy period of
// the level's scripts while it runs. A block ends only periods it began
// itself (BeginBusy / EndBusy count them per block), so a late or repeated
// ending can never take the level's counter below 0 or leave it raised.
#include "scene/SaveStream.h"
#include "scene/scripts/Command.h"
#include "scene/scripts/ScriptRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ka {

class CScene;
class CSceneObject;
class CSceneScripts;

namespace scripts {
class CBlockBase;
} // namespace scripts

// The arrived inputs of one input list of a block. Complete when every
// expected guid has arrived once; a list that expects nothing is complete
// from the start.
class CInputSet {
public:
    CInputSet() = default;
    explicit CInputSet(const GuidList& expected) : m_Expected(expected) {}

    // False when the sender is not expected; otherwise it is recorded (a
    // repeat changes nothing) and the answer is whether the set is complete.
    bool Receive(const scripts::CBlockBase& sender);
    bool Contains(const scripts::CBlockBase& block) const;
    bool IsComplete() const { return m_Received.size() == m_Expected.count; }
    bool IsEmpty() const { return m_Expected.count == 0; }
    void Clear() { m_Received.clear(); }

private:
    GuidList m_Expected{nullptr, 0, 0};
    std::vector<std::uint64_t> m_Received;
};

namespace scripts {

class CBlockBase {
public:
    // The record lies in the script image, which outlives every level.
    CBlockBase(BlockKind kind, CSceneScripts& scripts, void* owner, const BlockRecord& record);
    // Deletes a running command.
    virtual ~CBlockBase();
    CBlockBase(const CBlockBase&) = delete;
    CBlockBase& operator=(const CBlockBase&) = delete;

    virtual void Update() = 0;
    // Re-evaluates whether the block is active and reports it.
    virtual void RefreshActivity() = 0;
    // Forgets arrived inputs and completion.
    virtual void Reset() = 0;
    // Runs the block's main commands (the developer overlay's execute).
    virtual void Execute() = 0;
    // The block's guid is among this block's inputs (any list).
    virtual bool HasInput(const CBlockBase& block) const = 0;
    // An input completed; restoring while a saved game is loaded, when the
    // block records the input without reacting.
    virtual void ReceiveInput(CBlockBase& sender, bool restoring) = 0;
    virtual void Block() = 0;
    virtual void Unblock() = 0;
    // One byte per block.
    virtual void SaveState(CSaveWriter& writer) const = 0;
    virtual bool LoadState(CSaveReader& reader) = 0;

    // ReceiveInput (this, restoring) on every output, in output order.
    void NotifyOutputs(bool restoring);

    BlockKind GetKind() const { return m_Kind; }
    std::uint64_t GetGuid() const { return m_Record.GetGuid(); }
    const KeyString& GetId() const { return m_Record.GetId(); }
    CScene* GetScene() const;
    CSceneScripts& GetScripts() const { return m_Scripts; }
    void* GetOwner() const { return m_Owner; }
    void SetOutputs(std::vector<CBlockBase*> outputs) { m_Outputs = std::move(outputs); }
    std::span<CBlockBase* const> GetOutputs() const { return m_Outputs; }
    bool IsRunning() const { return m_Command != nullptr; }
    // The busy periods this block holds now.
    int GetBusyPeriods() const { return m_BusyPeriods; }

protected:
    // The scene object of that name, null when the scene lacks it.
    CSceneObject* FindSceneObject(const vx::misc::CHashedString& name) const;
    // Logs, once at construction, a name the block needs that the level lacks.
    void ReportMissing(const char* what, const vx::misc::CHashedString& name) const;

    // The tree becomes the running command; false when no command results
    // (no tree, or the registry made none). With busy, the chain holds a busy
    // period until EndBusy. The node may be a temporary (commands copy what
    // they need while they are built).
    bool StartCommand(const CommandNode* tree, bool busy = true);
    // One frame of an unfinished running command.
    void StepCommand();
    // True, with the command deleted, when the running command has finished.
    bool TakeFinished();
    void BeginBusy();
    // Ends a period this block began; nothing when it holds none.
    void EndBusy();
    // The blocks' only way to tell their script set.
    void Report(bool active);

private:
    BlockKind m_Kind;
    std::vector<CBlockBase*> m_Outputs;
    CSceneScripts& m_Scripts;
    void* m_Owner;
    const BlockRecord& m_Record;
    std::unique_ptr<CCommandBase> m_Command;
    int m_BusyPeriods = 0;
};

} // namespace scripts
} // namespace ka
