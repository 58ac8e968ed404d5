/*
 * Gives a block its links in the graph, its single running command and its share of the scripts'
 * busy count. StartCommand builds the command, StepCommand advances it and TakeFinished deletes
 * it; the derived block then notifies its outputs and calls EndBusy. A completion travels through
 * NotifyOutputs into each output's ReceiveInput, where a CInputSet records the sender by guid.
 */
#include "scene/scripts/blocks/BlockBase.h"

#include "core/log/Log.h"
#include "scene/Scene.h"
#include "scene/SceneLog.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"

#include <algorithm>

namespace ka {

bool CInputSet::Receive(const scripts::CBlockBase& sender)
{
    // A list that expects nothing stops here and answers false, although IsComplete is true for
    // it.
    if (!Contains(sender)) return false;
    const std::uint64_t guid = sender.GetGuid();
    // Storing a guid once lets IsComplete compare counts: with 3 expected, A, A, B leaves 2 and
    // the answer is false. A repeat to a full set answers true again, so a caller that must react
    // once per round has to Clear it.
    if (std::find(m_Received.begin(), m_Received.end(), guid) == m_Received.end()) m_Received.push_back(guid);
    return IsComplete();
}

bool CInputSet::Contains(const scripts::CBlockBase& block) const
{
    const std::uint64_t guid = block.GetGuid();
    for (std::size_t i = 0; i < m_Expected.count; ++i)
        if (m_Expected[i] == guid) return true;
    return false;
}

namespace scripts {

CBlockBase::CBlockBase(BlockKind kind, CSceneScripts& scripts, void* owner, const BlockRecord& record)
    : m_Kind(kind), m_Scripts(scripts), m_Owner(owner), m_Record(record)
{}

CBlockBase::~CBlockBase() = default;

void CBlockBase::NotifyOutputs(bool restoring)
{
    // Blocks that notify each other back at once (a cycle that is its own
    // loop input, a loop of immediate commands) would recurse without end.
    CLevelScripts& level = m_Scripts.GetLevelScripts();
    if (!level.EnterCascade()) {
        LogRefusal("script block '%s' of scene '%s': its outputs notify it back without end; the cascade stops here",
                   GetId().CStr(), m_Scripts.GetScene().GetName().CStr());
        return;
    }
    // By index: a cascade never changes the outputs, only the blocks' states.
    for (std::size_t i = 0; i < m_Outputs.size(); ++i) m_Outputs[i]->ReceiveInput(*this, restoring);
    level.LeaveCascade();
}

CScene* CBlockBase::GetScene() const { return &m_Scripts.GetScene(); }

CSceneObject* CBlockBase::FindSceneObject(const vx::misc::CHashedString& name) const
{
    return m_Scripts.GetScene().FindObject(name);
}

void CBlockBase::ReportMissing(const char* what, const vx::misc::CHashedString& name) const
{
    LogRefusal("script block '%s' of scene '%s': %s '%s' not found; the block stays inactive", GetId().CStr(),
               m_Scripts.GetScene().GetName().CStr(), what, name.CStr());
}

bool CBlockBase::StartCommand(const CommandNode* tree, bool busy)
{
    if (!tree) return false;
    // The assignment deletes a command still held, even if no new one results, so a caller has to
    // check IsRunning first.
    m_Command = CCommandRegistry::Instance().CreateCommand(*tree, GetScene(), m_Owner);
    if (!m_Command) return false;
    if (busy) BeginBusy();
    return true;
}

void CBlockBase::StepCommand()
{
    if (m_Command && !m_Command->IsFinished()) m_Command->Update();
}

bool CBlockBase::TakeFinished()
{
    if (!m_Command || !m_Command->IsFinished()) return false;
    // Deleted before the caller notifies outputs, so IsRunning is already false when the cascade
    // comes back to this block.
    m_Command.reset();
    return true;
}

void CBlockBase::BeginBusy()
{
    ++m_BusyPeriods;
    m_Scripts.BeginBusy();
}

void CBlockBase::EndBusy()
{
    if (m_BusyPeriods == 0) return;
    --m_BusyPeriods;
    m_Scripts.EndBusy();
}

void CBlockBase::Report(bool active) { m_Scripts.ReportActivity(*this, active); }

} // namespace scripts
} // namespace ka
