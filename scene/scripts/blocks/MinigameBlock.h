#pragma once
// The minigame block decides when its puzzle exists and when it counts as
// completed. When the block becomes enabled (unblock inputs complete, not
// blocked, not completed) it reports itself active and has the minigame
// registry create its puzzle, once per activation: a sender that notifies
// again does not make a second puzzle. The puzzle asks for completion
// (CMinigameBase::Complete); the block completes in its next Update, tells
// its outputs and forgets the puzzle, which belongs to the game. A state
// loaded with the completion requested makes no puzzle: the block completes
// in its first Update, holding the level busy until then.
//
// Flags byte, also the saved state: 1 completed, 2 blocked, 4 completion
// requested. The condition inputs and the command tree of the record are kept
// but change nothing.
#include "scene/scripts/blocks/BlockBase.h"

namespace ka {
class CMinigameBase;
} // namespace ka

namespace ka::scripts {

class CMinigameBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kCompleted = 1, kBlocked = 2, kRequested = 4 };

    CMinigameBlock(CSceneScripts& scripts, void* owner, const MinigameBlockRecord& record);

    void Update() override;
    void RefreshActivity() override;
    void Reset() override {}
    // Solves the puzzle when there is one, and asks for completion; no busy
    // period begins here.
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override;
    void Unblock() override;
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    // From the puzzle: begins the completion's busy period, at most once per
    // completion.
    void RequestCompletion();
    bool IsCompleted() const { return (m_Flags & kCompleted) != 0; }
    // Completed, or to complete in the next Update: the puzzle is done and
    // none is made for the block again.
    bool IsCompletionAsked() const { return (m_Flags & (kCompleted | kRequested)) != 0; }
    bool IsEnabled() const;

    const MinigameBlockRecord& GetRecord() const { return m_Record; }
    // The current puzzle, null when none (not owned).
    CMinigameBase* GetMinigame() const { return m_Minigame; }
    CSceneObject* GetHintObject(const char* itemPath) const;
    CSceneObject* GetCheatObject() const;
    bool IsIgnoredByHint() const { return (m_Record.GetFlags() & MinigameBlockRecord::kIgnoredByHint) != 0; }
    std::uint8_t GetFlags() const { return m_Flags; }
    // Blocks completed in the process so far, by their Update or a loaded
    // state: the game looks for completed puzzles only when it has moved.
    static std::uint64_t GetCompletionCount() { return s_Completions; }

private:
    void Activate();
    void Deactivate();

    CInputSet m_Conditions;
    CInputSet m_Unblock;
    const MinigameBlockRecord& m_Record;
    CMinigameBase* m_Minigame = nullptr;
    std::uint8_t m_Flags = 0;
    // Reported active with its puzzle made; not saved (a loaded level
    // activates its blocks again at its start).
    bool m_Activated = false;
    inline static std::uint64_t s_Completions = 0;
};

} // namespace ka::scripts
