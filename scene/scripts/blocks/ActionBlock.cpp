/*
 * Turns clicks on one scene object into command chains and tracks whether the block has completed.
 * ReceiveInput fills the two input sets; once both are complete, TryCorrectClick starts the
 * correct tree, Update steps it, and FinishCheck marks the block done and notifies its outputs.
 * Incorrect and item-list trees take the same path through RunOther but leave m_Executed false,
 * which is how FinishCheck tells them apart.
 */
#include "scene/scripts/blocks/ActionBlock.h"

#include "scene/SceneObject.h"

namespace ka::scripts {

CActionBlock::CActionBlock(CSceneScripts& scripts, void* owner, const ActionBlockRecord& record)
    : CBlockBase(BlockKind::Action, scripts, owner, record),
      m_Conditions(record.GetConditionInputs()),
      m_Unblock(record.GetUnblockInputs()),
      m_Record(record)
{
    if (!GetObject()) {
        m_ObjectMissing = true;
        ReportMissing("object", record.GetObject());
    }
}

bool CActionBlock::IsEnabled() const
{
    return m_Unblock.IsComplete() && !IsRunning() && !m_Executed && !(m_Flags & kBlocked);
}

// A block whose object the scene lacks could never be clicked: it is kept
// out of the cursor and hint lists.
bool CActionBlock::IsActive() const
{
    return m_Conditions.IsComplete() && IsEnabled() && !IsDone() && !m_ObjectMissing;
}

bool CActionBlock::IsWaiting() const { return !m_Conditions.IsComplete() && IsEnabled(); }

CSceneObject* CActionBlock::GetObject() const { return FindSceneObject(m_Record.GetObject()); }

bool CActionBlock::IsOnObject(const CSceneObject& object) const
{
    return object.GetName().Equals(1, m_Record.GetObject());
}

void CActionBlock::Update()
{
    if (!IsRunning()) return;
    StepCommand();
    FinishCheck();
}

void CActionBlock::RefreshActivity() { Report(IsActive()); }

void CActionBlock::Reset()
{
    m_Conditions.Clear();
    m_Unblock.Clear();
    m_Executed = false;
    m_Flags &= ~kDone;
    RefreshActivity();
}

void CActionBlock::Reopen()
{
    // Execute can run a done block again; clearing m_Executed under that chain would make
    // FinishCheck drop its completion.
    if (!IsDone() || IsRunning()) return;
    m_Executed = false;
    m_Flags &= ~kDone;
    RefreshActivity();
}

void CActionBlock::Execute() { RunCorrect(); }

bool CActionBlock::RunCorrect()
{
    // A second chain would orphan the busy period of the running one.
    if (IsRunning() || !StartCommand(m_Record.GetCorrectTree())) return false;
    m_Executed = true;
    // Reported only now that something runs: a tree that made no command
    // leaves the block as it was, active included.
    Report(false);
    // A command may be finished as soon as it is built; the block then completes within this call,
    // without waiting for Update.
    FinishCheck();
    return true;
}

void CActionBlock::RunOther(const CommandNode* tree)
{
    if (IsRunning() || !StartCommand(tree)) return;
    FinishCheck();
}

void CActionBlock::FinishCheck()
{
    if (!TakeFinished()) return;
    if (m_Executed) {
        // Set before the outputs hear of it: a cycle in that cascade may Reset this block, and
        // setting the bit afterwards would mark it done again.
        m_Flags |= kDone;
        NotifyOutputs(false);
    }
    EndBusy();
}

bool CActionBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_Conditions.Contains(block);
}

void CActionBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    m_Unblock.Receive(sender);
    m_Conditions.Receive(sender);
    if (!restoring && IsActive()) Report(true);
}

void CActionBlock::Block()
{
    // Asked before the flag is set, as IsActive is false from then on and the change would not be
    // reported. A running chain goes on.
    if (IsActive()) Report(false);
    m_Flags |= kBlocked;
}

void CActionBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    if (IsActive()) Report(true);
}

void CActionBlock::SaveState(CSaveWriter& writer) const { writer.WriteByte(m_Flags & (kDone | kBlocked)); }

bool CActionBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte() & (kDone | kBlocked);
    if (IsDone()) {
        m_Executed = true;
        // Received inputs are not saved; a done block sends its completion again and so refills
        // the sets of its outputs, which must be wired by now.
        NotifyOutputs(true);
    }
    return true;
}

bool CActionBlock::TryCorrectClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem)
{
    if (!IsOnObject(object) || !(m_Record.GetFlags() & ActionBlockRecord::kCorrectTree) || !IsActive() ||
        !GetActiveObject().Equals(heldItem))
        return false;
    RunCorrect();
    return true;
}

bool CActionBlock::TryIncorrectClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem)
{
    if (!IsOnObject(object) || !IsWaiting() || !(m_Record.GetFlags() & ActionBlockRecord::kIncorrectTree) ||
        !GetActiveObject().Equals(heldItem))
        return false;
    RunOther(m_Record.GetIncorrectTree());
    return true;
}

bool CActionBlock::TryItemListClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem)
{
    const std::uint16_t lists = m_Record.GetCommandListCount();
    if (lists == 0 || !IsEnabled() || !IsOnObject(object) || GetActiveObject().Equals(heldItem)) return false;
    const CommandListRecord* list = m_Record.GetFirstCommandList();
    for (std::uint16_t i = 0; i < lists; ++i) {
        if (list->GetActiveObject().Equals(heldItem)) {
            // A list without a tree still takes the click: StartCommand refuses the null and
            // nothing runs.
            RunOther(list->HasTree() ? list->GetTree() : nullptr);
            return true;
        }
        // The last list is not asked for a next one: with 2 lists, GetNext runs once, after i = 0.
        if (i + 1 < lists) list = list->GetNext();
    }
    return false;
}

} // namespace ka::scripts
