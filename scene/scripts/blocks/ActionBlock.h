#pragma once
// The action block: a click on its object with the right item (or an empty
// hand) runs its correct commands once and completes it; the same click while
// conditions are missing runs its incorrect commands, and another item runs
// that item's command list, as often as the player repeats them.
//
// enabled: unblock inputs complete, no command running, not executed, not
//          blocked; active: enabled, conditions complete, not done;
// waiting: enabled, conditions missing.
// Saved state: the flags byte (1 done, 2 blocked).
#include "scene/scripts/blocks/BlockBase.h"

namespace ka::scripts {

class CActionBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kDone = 1, kBlocked = 2 };

    CActionBlock(CSceneScripts& scripts, void* owner, const ActionBlockRecord& record);

    void Update() override;
    void RefreshActivity() override;
    void Reset() override;
    // A done block takes its click again, its inputs kept.
    void Reopen();
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override;
    void Unblock() override;
    void SaveState(CSaveWriter& writer) const override;
    bool LoadState(CSaveReader& reader) override;

    // The click handlers of the scene set's dispatch; true when the block
    // took the click. heldItem is the path of the item in the hand, empty for
    // an empty hand.
    bool TryCorrectClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem);
    bool TryIncorrectClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem);
    bool TryItemListClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem);

    // The object the block answers clicks on; null when the scene lacks it.
    CSceneObject* GetObject() const;
    bool IsOnObject(const CSceneObject& object) const;
    // The path of the item the block expects; empty for an empty hand.
    const KeyString& GetActiveObject() const { return m_Record.GetActiveObject(); }
    bool IsIgnoredByHint() const { return (m_Record.GetFlags() & ActionBlockRecord::kIgnoredByHint) != 0; }
    bool IsEnabled() const;
    bool IsActive() const;
    bool IsWaiting() const;
    bool IsDone() const { return (m_Flags & kDone) != 0; }
    std::uint8_t GetFlags() const { return m_Flags; }

private:
    // True when a command resulted.
    bool RunCorrect();
    // Starts an incorrect or list tree (no completion).
    void RunOther(const CommandNode* tree);
    void FinishCheck();

    CInputSet m_Conditions;
    CInputSet m_Unblock;
    bool m_Executed = false;
    const ActionBlockRecord& m_Record;
    std::uint8_t m_Flags = 0;
    bool m_ObjectMissing = false;
};

} // namespace ka::scripts
