/*
 * Routes completions between blocks without starting commands: groups and cycles block and unblock
 * their members, and an or block passes on the first arrival. CMemberBlocks does the member work
 * for groups and cycles; SetMembers has to run before inputs arrive, since it links the members
 * and sets their first blocked state. A cycle also resets its members when its loop inputs are
 * complete. While a save is restored, inputs are recorded without a reaction.
 */
#include "scene/scripts/blocks/LogicBlocks.h"

namespace ka::scripts {

bool CMemberBlocks::Wire(const GuidList& guids, std::span<CBlockBase* const> all, const CInputSet& unblock)
{
    m_Members.clear();
    for (CBlockBase* block : all)
        for (std::size_t i = 0; i < guids.count; ++i)
            if (guids[i] == block->GetGuid()) {
                m_Members.push_back(block);
                break;
            }
    // An empty unblock list is complete at once, so the members start open; a list that expects
    // inputs keeps them blocked until those arrive.
    if (unblock.IsComplete()) return false;
    BlockAll();
    return true;
}

bool CMemberBlocks::Receive(const CBlockBase& sender, CInputSet& block, CInputSet& unblock, std::uint8_t& flags) const
{
    if (block.Receive(sender)) {
        flags |= 1;
        BlockAll();
        // Emptied for the next round. With A and B expected, B completes the set; left full, a
        // later A alone would block the members again.
        block.Clear();
    }
    // Checked second, so a sender that completes both lists leaves the members unblocked.
    if (!unblock.Receive(sender)) return false;
    flags &= ~1;
    UnblockAll();
    unblock.Clear();
    return true;
}

void CMemberBlocks::BlockAll() const
{
    for (CBlockBase* member : m_Members) member->Block();
}

void CMemberBlocks::UnblockAll() const
{
    for (CBlockBase* member : m_Members) member->Unblock();
}

void CMemberBlocks::ResetAll() const
{
    for (CBlockBase* member : m_Members) member->Reset();
}

// ---- Group ----

CGroupBlock::CGroupBlock(CSceneScripts& scripts, void* owner, const GroupBlockRecord& record)
    : CBlockBase(BlockKind::Group, scripts, owner, record),
      m_Record(record),
      m_BlockInputs(record.GetBlockInputs()),
      m_Unblock(record.GetUnblockInputs())
{}

void CGroupBlock::SetMembers(std::span<CBlockBase* const> all)
{
    if (m_Members.Wire(m_Record.GetMembers(), all, m_Unblock)) m_Flags |= kMembersBlocked;
}

bool CGroupBlock::HasInput(const CBlockBase& block) const
{
    return m_BlockInputs.Contains(block) || m_Unblock.Contains(block);
}

void CGroupBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    if (restoring) {
        m_BlockInputs.Receive(sender);
        m_Unblock.Receive(sender);
        return;
    }
    m_Members.Receive(sender, m_BlockInputs, m_Unblock, m_Flags);
}

bool CGroupBlock::LoadState(CSaveReader& reader)
{
    // The members are not touched here; an action block restores its blocked bit from its own
    // byte.
    m_Flags = reader.ReadByte();
    return true;
}

// ---- Cycle ----

CCycleBlock::CCycleBlock(CSceneScripts& scripts, void* owner, const CycleBlockRecord& record)
    : CBlockBase(BlockKind::Cycle, scripts, owner, record),
      m_Record(record),
      m_BlockInputs(record.GetBlockInputs()),
      m_Unblock(record.GetUnblockInputs()),
      m_Loop(record.GetLoopInputs())
{}

void CCycleBlock::SetMembers(std::span<CBlockBase* const> all)
{
    if (m_Members.Wire(m_Record.GetMembers(), all, m_Unblock)) m_Flags |= kMembersBlocked;
}

void CCycleBlock::RefreshActivity()
{
    if (!(m_Flags & kMembersBlocked)) NotifyOutputs(false);
}

void CCycleBlock::Reset()
{
    // Members go first: an action block's Reset clears its received inputs, so a notice sent
    // earlier would be lost to a member that lists this cycle as an input.
    m_Members.ResetAll();
    if (!(m_Flags & kMembersBlocked)) NotifyOutputs(false);
}

bool CCycleBlock::HasInput(const CBlockBase& block) const
{
    return m_BlockInputs.Contains(block) || m_Unblock.Contains(block) || m_Loop.Contains(block);
}

void CCycleBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    if (restoring) {
        m_BlockInputs.Receive(sender);
        m_Unblock.Receive(sender);
        m_Loop.Receive(sender);
        return;
    }
    if (m_Members.Receive(sender, m_BlockInputs, m_Unblock, m_Flags)) NotifyOutputs(false);
    if (m_Loop.Receive(sender)) {
        Reset();
        m_Loop.Clear();
    }
}

bool CCycleBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    return true;
}

// ---- Or ----

COrBlock::COrBlock(CSceneScripts& scripts, void* owner, const OrBlockRecord& record)
    : CBlockBase(BlockKind::Or, scripts, owner, record), m_Inputs(record.GetInputs())
{}

void COrBlock::Fire()
{
    if ((m_Flags & kArrived) && !(m_Flags & (kFired | kBlocked))) {
        // Set before notifying, so an input that comes back within the cascade does not fire the
        // block a second time.
        m_Flags |= kFired;
        NotifyOutputs(false);
    }
}

void COrBlock::ReceiveInput(CBlockBase&, bool restoring)
{
    m_Flags |= kArrived;
    if (!restoring) Fire();
}

void COrBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    // An input that arrived while the block was blocked left only kArrived; it is passed on now.
    Fire();
}

bool COrBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    if (m_Flags & kFired) NotifyOutputs(true);
    return true;
}

} // namespace ka::scripts
