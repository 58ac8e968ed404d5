#include "scene/scripts/blocks/MinigameBlock.h"

#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/MinigameBase.h"

namespace ka {

CScene* CMinigameBase::GetScene() const { return m_Block ? m_Block->GetScene() : nullptr; }

const vx::misc::CHashedString& CMinigameBase::GetMinigameName() const
{
    static const KeyString none;
    return m_Block ? m_Block->GetRecord().GetMinigame() : none;
}

const MinigameArgument* CMinigameBase::GetArguments() const
{
    return GetArgumentCount() ? &m_Block->GetRecord().GetArgument(0) : nullptr;
}

std::size_t CMinigameBase::GetArgumentCount() const { return m_Block ? m_Block->GetRecord().GetArgumentCount() : 0; }

void CMinigameBase::Complete()
{
    if (m_Block) m_Block->RequestCompletion();
}

bool CMinigameBase::IsCompleted() const { return m_Block && m_Block->IsCompleted(); }

namespace scripts {

CMinigameBlock::CMinigameBlock(CSceneScripts& scripts, void* owner, const MinigameBlockRecord& record)
    : CBlockBase(BlockKind::Minigame, scripts, owner, record),
      m_Conditions(record.GetConditionInputs()),
      m_Unblock(record.GetUnblockInputs()),
      m_Record(record)
{}

bool CMinigameBlock::IsEnabled() const { return !(m_Flags & (kBlocked | kCompleted)) && m_Unblock.IsComplete(); }

void CMinigameBlock::Activate()
{
    // A completion asked for before the state was saved: the puzzle was done
    // and its look is in the saved objects, which a new puzzle's Init would
    // undo. The block completes in its next Update without one.
    if (m_Activated || (m_Flags & kRequested)) return;
    m_Activated = true;
    m_Minigame = CMinigameRegistry::Instance().CreateMinigame(this, m_Record.GetMinigame());
    if (m_Minigame) m_Minigame->Init();
    // After the puzzle exists: the overlay asks it for its cheat object.
    Report(true);
}

void CMinigameBlock::Deactivate()
{
    m_Activated = false;
    Report(false);
}

void CMinigameBlock::RefreshActivity()
{
    if (IsCompleted()) return;
    if (IsEnabled())
        Activate();
    else
        Deactivate();
}

void CMinigameBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    const bool unblocked = m_Unblock.Receive(sender);
    m_Conditions.Receive(sender);
    if (!restoring && unblocked && IsEnabled()) Activate();
}

void CMinigameBlock::Block()
{
    if (IsEnabled()) Deactivate();
    m_Flags |= kBlocked;
}

void CMinigameBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    if (IsEnabled()) Activate();
}

void CMinigameBlock::Execute()
{
    if (IsCompleted()) return;
    if (m_Minigame) m_Minigame->Solve();
    m_Flags |= kRequested;
}

void CMinigameBlock::RequestCompletion()
{
    if (m_Flags & (kCompleted | kRequested)) return;
    m_Flags |= kRequested;
    BeginBusy();
}

void CMinigameBlock::Update()
{
    if (!(m_Flags & kRequested) || IsCompleted()) return;
    m_Flags |= kCompleted;
    ++s_Completions;
    NotifyOutputs(false);
    // Nothing when the completion came from Execute alone.
    EndBusy();
    m_Minigame = nullptr;
    Deactivate();
}

bool CMinigameBlock::HasInput(const CBlockBase& block) const
{
    return m_Unblock.Contains(block) || m_Conditions.Contains(block);
}

bool CMinigameBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    if (IsCompleted()) {
        ++s_Completions;
        NotifyOutputs(true);
    } else if (m_Flags & kRequested) {
        // The level stays busy until the completion, as it was when saved.
        BeginBusy();
    }
    return true;
}

CSceneObject* CMinigameBlock::GetHintObject(const char* itemPath) const
{
    return m_Minigame ? m_Minigame->GetHintObject(itemPath) : nullptr;
}

CSceneObject* CMinigameBlock::GetCheatObject() const { return m_Minigame ? m_Minigame->GetCheatObject() : nullptr; }

} // namespace scripts
} // namespace ka
