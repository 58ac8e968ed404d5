/*
 * Runs the command trees behind clicks, arriving inputs and scene changes, and tells the waiting
 * blocks when they end. A start goes through StartCommand, Update steps the command, and
 * TakeFinished lets the end be handled either there or right after the start. The flags byte is
 * written and the outputs told before EndBusy, because the end of the last busy period can make
 * the level save. LoadState takes that byte back and sends the notification again as a restoring
 * one, which the receivers here count without starting anything.
 */
#include "scene/scripts/blocks/SceneBlocks.h"

#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/scripts/LevelScripts.h"

#include <cstring>

namespace ka::scripts {

namespace {

// The first command list for the held item, or null.
const CommandListRecord* ListFor(const EnvironmentBlockRecord& record, const vx::misc::CHashedString& heldItem)
{
    // The lists are chained, so GetNext is asked only when a further list is counted: with 3 lists
    // it is called after the first and the second, not after the third. A record with no lists
    // gives null.
    const std::uint32_t lists = record.GetCommandListCount();
    const CommandListRecord* list = lists ? record.GetFirstCommandList() : nullptr;
    for (std::uint32_t i = 0; i < lists; ++i) {
        if (list->GetActiveObject().Equals(heldItem)) return list;
        if (i + 1 < lists) list = list->GetNext();
    }
    return nullptr;
}

// A 300-byte command node "open_scene" with the one parameter "scene".
struct OpenSceneNode {
    // Aligned to 8 because Node reads this buffer as a CommandNode; zeroed so that bytes no field
    // covers are defined.
    alignas(8) unsigned char bytes[kCommandNodeSize] = {};

    explicit OpenSceneNode(const vx::misc::CHashedString& scene)
    {
        // Size, kind and command name come first, then the parameter count at 104 and the
        // parameter at 108. That leaves 96 bytes for the command name (8 to 104) and 192 for the
        // parameter's name and value together (108 to 300).
        const std::uint32_t size = kCommandNodeSize, kind = 2, count = 1;
        std::memcpy(bytes, &size, 4);
        std::memcpy(bytes + 4, &kind, 4);
        PutName(8, KeyString("open_scene"));
        std::memcpy(bytes + 104, &count, 4);
        PutName(108, KeyString("scene"));
        KeyString value;
        value.AssignString(scene);
        PutName(108 + kSavedNameSize, value);
    }
    void PutName(std::size_t at, KeyString name)
    {
        // The name is taken by value, so the hash is computed in the copy, before its raw bytes go
        // into the node.
        name.ComputeHash();
        std::memcpy(bytes + at, &name, sizeof name);
    }
    // A view into bytes, good only while this struct lives.
    const CommandNode& Node() const { return *reinterpret_cast<const CommandNode*>(bytes); }
};

} // namespace

// ---- Environment block ----

CEnvironmentBlock::CEnvironmentBlock(CSceneScripts& scripts, void* owner, const EnvironmentBlockRecord& record)
    : CBlockBase(BlockKind::Environment, scripts, owner, record),
      m_Record(record),
      m_BlockInputs(record.GetBlockInputs()),
      m_Unblock(record.GetUnblockInputs())
{
    // Nothing has been received yet, so only a set that counts as complete without any input
    // leaves the block open from the start.
    if (!m_Unblock.IsComplete()) m_Flags |= kHeldBack;
    if (!FindSceneObject(record.GetObject())) ReportMissing("object", record.GetObject());
}

void CEnvironmentBlock::Update()
{
    StepCommand();
    FinishCheck();
}

// The bit is set and the outputs are told before EndBusy. An auto-action block that starts on this
// input is then already running when this busy period ends, and a save made at that point contains
// kNotified.
void CEnvironmentBlock::FinishCheck()
{
    if (!TakeFinished()) return;
    m_Flags |= kNotified;
    NotifyOutputs(false);
    EndBusy();
}

// Both sets start afresh and kHeldBack is worked out again as in the constructor. kBlocked,
// kNotified and a running command are left as they are.
void CEnvironmentBlock::Reset()
{
    m_BlockInputs.Clear();
    m_Unblock.Clear();
    m_Flags &= ~kHeldBack;
    if (!m_Unblock.IsComplete()) m_Flags |= kHeldBack;
}

bool CEnvironmentBlock::HasInput(const CBlockBase& block) const
{
    return m_BlockInputs.Contains(block) || m_Unblock.Contains(block);
}

void CEnvironmentBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    // While restoring, inputs are only counted: whether the block is held back comes from its own
    // saved byte.
    if (restoring) {
        m_BlockInputs.Receive(sender);
        m_Unblock.Receive(sender);
        return;
    }
    // The block set is handled first, so a sender that completes both sets leaves the block open.
    // A completed set is cleared, and must arrive in full again before it has another effect.
    if (m_BlockInputs.Receive(sender)) {
        m_Flags |= kHeldBack;
        m_BlockInputs.Clear();
    }
    if (m_Unblock.Receive(sender)) {
        m_Flags &= ~kHeldBack;
        m_Unblock.Clear();
    }
}

bool CEnvironmentBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    if (m_Flags & kNotified) NotifyOutputs(true);
    return true;
}

// True means that the click was used up, even if the list for the held item has no tree or its
// command did not start. False lets the caller offer the click elsewhere.
bool CEnvironmentBlock::TryClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem)
{
    if (!object.GetName().Equals(1, m_Record.GetObject()) || IsRunning() || (m_Flags & (kHeldBack | kBlocked)))
        return false;
    const CommandListRecord* list = ListFor(m_Record, heldItem);
    if (!list) return false;
    // A command that has already ended when StartCommand returns is closed here instead of in the
    // next Update.
    if (list->HasTree() && StartCommand(list->GetTree())) FinishCheck();
    return true;
}

// ---- Auto-action block ----

CAutoActionBlock::CAutoActionBlock(CSceneScripts& scripts, void* owner, const AutoActionBlockRecord& record)
    : CBlockBase(BlockKind::AutoAction, scripts, owner, record), m_Record(record), m_Unblock(record.GetUnblockInputs())
{}

// The one gate for automatic starts, tried whenever a condition may have changed: an input, an
// unblock, a reset or a refresh. Execute skips the done, blocked and input tests and refuses only
// while a command runs.
void CAutoActionBlock::TryStart()
{
    if (!(m_Flags & (kDone | kBlocked)) && !IsRunning() && m_Unblock.IsComplete()) Execute();
}

// May start the tree again at once if the emptied set counts as complete.
void CAutoActionBlock::Reset()
{
    m_Unblock.Clear();
    m_Flags &= ~kDone;
    TryStart();
}

void CAutoActionBlock::Execute()
{
    if (IsRunning() || !StartCommand(m_Record.GetTree())) return;
    FinishCheck();
}

void CAutoActionBlock::Update()
{
    StepCommand();
    FinishCheck();
}

void CAutoActionBlock::FinishCheck()
{
    if (!TakeFinished()) return;
    m_Flags |= kDone;
    NotifyOutputs(false);
    EndBusy();
}

void CAutoActionBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    // The input is counted even while restoring, but the start is then left to a later TryStart,
    // such as the one in RefreshActivity.
    m_Unblock.Receive(sender);
    if (!restoring) TryStart();
}

void CAutoActionBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    TryStart();
}

// A block saved while its command ran has no kDone, so after loading TryStart can run the tree
// again from its beginning.
bool CAutoActionBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    if (m_Flags & kDone) NotifyOutputs(true);
    return true;
}

// ---- Scene block ----

CSceneBlock::CSceneBlock(CSceneScripts& scripts, void* owner, const SceneBlockRecord& record)
    : CBlockBase(BlockKind::Scene, scripts, owner, record),
      m_Record(record),
      m_BlockInputs(record.GetBlockInputs()),
      m_Unblock(record.GetUnblockInputs())
{
    // The object is looked up first, so when both are absent only the object is reported.
    // m_Missing then refuses clicks and keeps ReportEnabled from reporting the exit active.
    if (!GetObject()) {
        m_Missing = true;
        ReportMissing("object", record.GetObject());
    } else if (!scripts.GetLevelScripts().FindScene(record.GetScene())) {
        m_Missing = true;
        ReportMissing("scene", record.GetScene());
    }
}

CSceneObject* CSceneBlock::GetObject() const { return FindSceneObject(m_Record.GetObject()); }

void CSceneBlock::RefreshActivity()
{
    // Only adds the flag; Reset clears it before coming here. ReceiveInput does not clear a set
    // completed while restoring, so such a set still passes this test.
    if (!m_Unblock.IsComplete()) m_Flags |= kHeldBack;
    ReportEnabled();
}

void CSceneBlock::Reset()
{
    m_BlockInputs.Clear();
    m_Unblock.Clear();
    m_Flags &= ~kHeldBack;
    RefreshActivity();
}

bool CSceneBlock::HasInput(const CBlockBase& block) const
{
    return m_BlockInputs.Contains(block) || m_Unblock.Contains(block);
}

void CSceneBlock::ReceiveInput(CBlockBase& sender, bool restoring)
{
    if (restoring) {
        m_BlockInputs.Receive(sender);
        m_Unblock.Receive(sender);
        return;
    }
    if (m_BlockInputs.Receive(sender)) {
        // Asked before the flag changes, since IsEnabled reads that flag: an exit that was already
        // off is not reported off twice.
        if (IsEnabled()) Report(false);
        m_Flags |= kHeldBack;
        m_BlockInputs.Clear();
    }
    if (m_Unblock.Receive(sender)) {
        m_Flags &= ~kHeldBack;
        m_Unblock.Clear();
        // Still false while kBlocked is set; Unblock then makes the report.
        if (IsEnabled()) ReportEnabled();
    }
}

void CSceneBlock::Block()
{
    if (IsEnabled()) Report(false);
    m_Flags |= kBlocked;
}

void CSceneBlock::Unblock()
{
    m_Flags &= ~kBlocked;
    if (IsEnabled()) ReportEnabled();
}

bool CSceneBlock::TryClick(const CSceneObject& object)
{
    if (m_Missing || !IsEnabled() || IsRunning() || !object.GetName().Equals(1, m_Record.GetObject())) return false;
    Use();
    return true;
}

// Starts the chain at its first stage that exists. If the pre-open command does not start, the
// scene is not opened either and the exit stays idle.
bool CSceneBlock::Use()
{
    if (IsRunning()) return false;
    if (const CommandNode* preOpen = m_Record.GetPreOpenTree()) {
        if (!StartCommand(preOpen)) return false;
        // Reported only once something runs; the end of the chain reports
        // the exit active again.
        Report(false);
        // Set before StageStep, which picks its case by the stage and may find the command already
        // ended.
        SetStage(kPreOpen);
        StageStep();
        return true;
    }
    return OpenScene();
}

bool CSceneBlock::OpenScene()
{
    const OpenSceneNode node(m_Record.GetScene());
    // Started with false because the opening is no busy period; hence the kOpening case has no
    // EndBusy.
    if (!StartCommand(&node.Node(), false)) return false;
    // After a pre-open stage Use has already reported the exit off.
    if (GetStage() == kIdle) Report(false);
    SetStage(kOpening);
    // A save that falls due while the scene opens waits until it has opened.
    GetScripts().GetLevelScripts().BeginOpening();
    StageStep();
    return true;
}

void CSceneBlock::Update()
{
    StepCommand();
    StageStep();
}

// Moves the chain on by one stage when its command has ended. With all stages present the stage
// bits go 4, 8, 16, 32 and back to 4. The starts inside call this again, so several stages can
// pass in one call when their commands end at once.
void CSceneBlock::StageStep()
{
    if (!TakeFinished()) return;
    CLevelScripts& level = GetScripts().GetLevelScripts();
    switch (GetStage()) {
    case kPreOpen: {
        // The pre-open period ends before the opening (which is not busy),
        // and the save it makes due is held until the scene has opened.
        level.BeginOpening();
        EndBusy();
        // When the opening does not start, the exit becomes usable again without kNotified and
        // without telling its outputs.
        if (!OpenScene()) {
            SetStage(kIdle);
            ReportEnabled();
        }
        // Pairs with the BeginOpening of this case. OpenScene took a second hold of its own, which
        // the kOpening case gives back.
        level.EndOpening();
        break;
    }
    case kOpening:
        // The post-open command starts, or Finished runs, before EndOpening. A save that was held
        // back therefore either waits for the new busy period or finds the exit idle and marked as
        // used.
        if (StartCommand(m_Record.GetPostOpenTree())) {
            SetStage(kPostOpen);
            level.EndOpening();
            StageStep();
        } else {
            Finished();
            level.EndOpening();
        }
        break;
    case kPostOpen:
        Finished();
        EndBusy();
        break;
    default: break;
    }
}

// The report comes last because an output may have blocked this exit during NotifyOutputs, and
// ReportEnabled must read the flags as they are then.
void CSceneBlock::Finished()
{
    SetStage(kIdle);
    m_Flags |= kNotified;
    NotifyOutputs(false);
    ReportEnabled();
}

bool CSceneBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    // Commands do not survive a save: an exit saved while its scene was
    // opening counts as used, and waits idle again.
    if (GetStage() == kOpening || GetStage() == kPostOpen) m_Flags |= kNotified;
    // A byte of 16 (opening) becomes 144 with kNotified and ends as 132, idle and used. A byte of
    // 8 (pre-open) ends as plain 4, so that exit has to be used again.
    if (GetStage() != kIdle) SetStage(kIdle);
    if (m_Flags & kNotified) NotifyOutputs(true);
    return true;
}

// ---- Scene-event block ----

CSceneEventBlock::CSceneEventBlock(CSceneScripts& scripts, void* owner, const SceneEventBlockRecord& record)
    : CBlockBase(BlockKind::SceneEvent, scripts, owner, record), m_Record(record), m_Unblock(record.GetUnblockInputs())
{}

// An event that comes while the block is blocked, running or short of inputs is dropped, not kept
// for later. After a finished tree kDone refuses further events until Reset.
void CSceneEventBlock::Trigger(bool open)
{
    if ((m_Flags & (kDone | kBlocked)) || m_Record.IsOpenEvent() != open) return;
    if (m_Unblock.IsComplete() && !IsRunning()) Execute();
}

void CSceneEventBlock::Execute()
{
    if (IsRunning()) return;
    if (!m_Record.GetTree()) {
        // A chain that begins and ends at once: the outputs hear of it, and
        // the level saves when nothing else runs. The block is not done.
        BeginBusy();
        NotifyOutputs(false);
        EndBusy();
        return;
    }
    if (StartCommand(m_Record.GetTree())) FinishCheck();
}

void CSceneEventBlock::Update()
{
    StepCommand();
    FinishCheck();
}

void CSceneEventBlock::FinishCheck()
{
    if (!TakeFinished()) return;
    m_Flags |= kDone;
    NotifyOutputs(false);
    EndBusy();
}

// Starts nothing by itself: the next matching event does, once the inputs are complete again.
void CSceneEventBlock::Reset()
{
    m_Unblock.Clear();
    m_Flags &= ~kDone;
}

bool CSceneEventBlock::LoadState(CSaveReader& reader)
{
    m_Flags = reader.ReadByte();
    if (m_Flags & kDone) NotifyOutputs(true);
    return true;
}

} // namespace ka::scripts
