/*
 * Builds the script blocks of a level from its records and runs them: the level object owns one
 * set per scene, and each set owns its blocks. Construction goes in two steps, first all sets,
 * then the links between blocks, because a block may list inputs from another scene. Clicks,
 * cursor queries and scene events enter through a set, while the busy and opening counters on the
 * level decide when a save is requested. Saving and loading walk sets and blocks in the same fixed
 * order, with guids checked along the way.
 */
#include "scene/scripts/LevelScripts.h"

#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneLog.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "scene/scripts/blocks/LogicBlocks.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "scene/scripts/blocks/SceneBlocks.h"

#include <algorithm>

namespace ka {

using namespace scripts;

namespace {

// The record is cast without a check, so kind must be the one whose section the record came from.
// The switch has no default, which lets the compiler warn when a new kind is not handled.
std::unique_ptr<CBlockBase> MakeBlock(BlockKind kind, CSceneScripts& set, void* owner, const BlockRecord& r)
{
    switch (kind) {
    case BlockKind::Action: return std::make_unique<CActionBlock>(set, owner, static_cast<const ActionBlockRecord&>(r));
    case BlockKind::Environment:
        return std::make_unique<CEnvironmentBlock>(set, owner, static_cast<const EnvironmentBlockRecord&>(r));
    case BlockKind::AutoAction:
        return std::make_unique<CAutoActionBlock>(set, owner, static_cast<const AutoActionBlockRecord&>(r));
    case BlockKind::Scene: return std::make_unique<CSceneBlock>(set, owner, static_cast<const SceneBlockRecord&>(r));
    case BlockKind::Minigame:
        return std::make_unique<CMinigameBlock>(set, owner, static_cast<const MinigameBlockRecord&>(r));
    case BlockKind::SceneEvent:
        return std::make_unique<CSceneEventBlock>(set, owner, static_cast<const SceneEventBlockRecord&>(r));
    case BlockKind::Group: return std::make_unique<CGroupBlock>(set, owner, static_cast<const GroupBlockRecord&>(r));
    case BlockKind::Cycle: return std::make_unique<CCycleBlock>(set, owner, static_cast<const CycleBlockRecord&>(r));
    case BlockKind::Or: return std::make_unique<COrBlock>(set, owner, static_cast<const OrBlockRecord&>(r));
    }
    return nullptr;
}

} // namespace

// ---- Scene set ----

CSceneScripts::CSceneScripts(CLevelScripts& level, const SceneScriptsHeader& header, CScene& scene, void* owner)
    : m_Scene(scene), m_Level(level), m_Overlay(*this), m_Navigator(*this), m_Guid(header.GetSceneGuid())
{
    // Blocks of all kinds share one vector, and m_First holds where each kind starts. With counts
    // 3, 0, 2 for the first three kinds, the starts are 0, 3, 3, and block 1 of the third kind is
    // m_Blocks[4].
    std::size_t total = 0;
    for (int k = 0; k < kBlockKindCount; ++k) {
        m_First[k] = total;
        m_Count[k] = header.GetBlockCount(static_cast<BlockKind>(k));
        total += m_Count[k];
    }
    m_Blocks.reserve(total);
    // The set is attached before any block exists, so a block constructor can already reach it
    // through the scene.
    scene.SetScripts(this);
    for (int k = 0; k < kBlockKindCount; ++k) {
        const auto kind = static_cast<BlockKind>(k);
        if (m_Count[k] == 0) continue;
        const BlockRecord* record = header.GetFirstBlock(kind);
        for (std::size_t i = 0; i < m_Count[k]; ++i) {
            m_Blocks.push_back(MakeBlock(kind, *this, owner, *record));
            // The step to the next record is taken only when one follows, so nothing is read past
            // the last record of the kind.
            if (i + 1 < m_Count[k]) record = record->GetNext();
        }
    }
}

CSceneScripts::~CSceneScripts()
{
    // Another set may have been attached to the scene since; only this set's own attachment is
    // cleared.
    if (m_Scene.GetScripts() == this) m_Scene.SetScripts(nullptr);
}

void CSceneScripts::Update()
{
    for (std::size_t i = 0; i < m_Blocks.size(); ++i) m_Blocks[i]->Update();
}

void CSceneScripts::RefreshAll()
{
    for (std::size_t i = 0; i < m_Blocks.size(); ++i) m_Blocks[i]->RefreshActivity();
}

bool CSceneScripts::DispatchClick(CSceneObject& object, const vx::misc::CHashedString& heldItem)
{
    if (m_Level.IsBusy()) return false;
    // Each kind of click gets a full pass over the action blocks before the next kind is tried. A
    // correct click on the last block therefore wins over an incorrect click that an earlier block
    // would have accepted. Within a pass the first block in record order takes the click.
    const std::size_t actions = GetBlockCount(BlockKind::Action);
    for (std::size_t i = 0; i < actions; ++i)
        if (Get<CActionBlock>(BlockKind::Action, i).TryCorrectClick(object, heldItem)) return true;
    for (std::size_t i = 0; i < actions; ++i)
        if (Get<CActionBlock>(BlockKind::Action, i).TryIncorrectClick(object, heldItem)) return true;
    for (std::size_t i = 0; i < actions; ++i)
        if (Get<CActionBlock>(BlockKind::Action, i).TryItemListClick(object, heldItem)) return true;
    for (std::size_t i = 0; i < GetBlockCount(BlockKind::Environment); ++i)
        if (Get<CEnvironmentBlock>(BlockKind::Environment, i).TryClick(object, heldItem)) return true;
    for (std::size_t i = 0; i < GetBlockCount(BlockKind::Scene); ++i)
        if (Get<CSceneBlock>(BlockKind::Scene, i).TryClick(object)) return true;
    return false;
}

void CSceneScripts::GetExpectedItems(const CSceneObject& object, std::vector<KeyString>& out) const
{
    for (std::size_t i = 0; i < GetBlockCount(BlockKind::Action); ++i) {
        const auto& block = Get<CActionBlock>(BlockKind::Action, i);
        // Entries are appended and out is not cleared. A block with an empty active object adds an
        // empty key, and two matching blocks with the same item add it twice.
        if (block.IsActive() && block.IsOnObject(object)) out.emplace_back(block.GetActiveObject());
    }
}

void CSceneScripts::ReopenPickUp(const CSceneObject& object)
{
    for (std::size_t i = 0; i < GetBlockCount(BlockKind::Action); ++i) {
        auto& block = Get<CActionBlock>(BlockKind::Action, i);
        // An empty active object marks the blocks that need no held item; blocks on the same
        // object that expect one are left alone.
        if (block.IsOnObject(object) && block.GetActiveObject().IsEmpty()) block.Reopen();
    }
}

void CSceneScripts::SendSceneEvent(bool open)
{
    for (std::size_t i = 0; i < GetBlockCount(BlockKind::SceneEvent); ++i)
        Get<CSceneEventBlock>(BlockKind::SceneEvent, i).Trigger(open);
}

bool CSceneScripts::UpdateCursorTarget(const vx::misc::IntVector& point, const vx::misc::CHashedString& heldItem)
{
    // A marker under the pointer hides the scene beneath it: the navigator is not updated then and
    // keeps its previous target.
    if (m_Overlay.IsVisible() && m_Overlay.Hover(point)) return true;
    m_Navigator.UpdateCursorTarget(point, heldItem);
    return false;
}

std::int32_t CSceneScripts::GetCursorTarget(CSceneObject*& object) const { return m_Navigator.GetCursorTarget(object); }

CScene* CSceneScripts::GetCursorTargetScene() const { return m_Navigator.GetCursorTargetScene(); }

void CSceneScripts::ReportActivity(CBlockBase& block, bool active)
{
    m_Navigator.ReportActivity(block, active);
    m_Overlay.ReportActivity(block, active);
}

void CSceneScripts::BeginBusy() { m_Level.BeginBusy(); }

void CSceneScripts::EndBusy() { m_Level.EndBusy(); }

void CSceneScripts::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt32(static_cast<std::int32_t>(m_Blocks.size()));
    for (const auto& block : m_Blocks) {
        writer.WriteInt64(block->GetGuid());
        block->SaveState(writer);
    }
}

bool CSceneScripts::ReadState(CSaveReader& reader, bool apply)
{
    const std::int32_t count = reader.ReadInt32();
    // The count must match exactly, since blocks are matched by position and their guids only
    // confirm the order.
    if (reader.Failed() || count != static_cast<std::int32_t>(m_Blocks.size()))
        return LogRefusal("scripts of scene '%s': saved state has %i blocks, the scene %zu", m_Scene.GetName().CStr(),
                          count, m_Blocks.size());
    for (const auto& block : m_Blocks) {
        const std::uint64_t guid = reader.ReadInt64();
        // The byte is checked before the block sees it: a short state is
        // refused, never read as zeros.
        if (reader.Failed() || guid != block->GetGuid() || reader.GetRemaining() < 1)
            return LogRefusal("scripts of scene '%s': saved state names another block in place of '%s'",
                              m_Scene.GetName().CStr(), block->GetId().CStr());
        // The checking pass still consumes the state byte, so that the next read starts at the
        // following block's guid.
        if (!apply) {
            reader.ReadByte();
            continue;
        }
        if (!block->LoadState(reader) || reader.Failed())
            return LogRefusal("scripts of scene '%s': block '%s' refuses its saved state", m_Scene.GetName().CStr(),
                              block->GetId().CStr());
    }
    return true;
}

// ---- Level ----

CLevelScripts::CLevelScripts(const ScriptLevelRecord& section, CQuestLevel& level, void* owner)
    : m_Level(level), m_BlockTotal(section.GetBlockTotal())
{
    const std::uint32_t scenes = section.GetSceneCount();
    m_Sets.reserve(scenes);
    // Collects the blocks of all sets, in set order, for the wiring below. The recorded total also
    // counts blocks of skipped scenes, so it is an upper bound for the reservation, not the final
    // size.
    std::vector<CBlockBase*> all;
    all.reserve(m_BlockTotal);
    const SceneScriptsHeader* header = scenes ? section.GetFirstScene() : nullptr;
    for (std::uint32_t i = 0; i < scenes; ++i) {
        if (CScene* scene = level.FindSceneById(header->GetSceneGuid())) {
            m_Sets.push_back(std::make_unique<CSceneScripts>(*this, *header, *scene, owner));
            for (const auto& block : m_Sets.back()->GetBlocks()) all.push_back(block.get());
        } else {
            // A skipped section leaves no entry in m_Sets, so the counts in a saved state cover
            // only the sets that were made.
            LogRefusal("scripts of level '%s': no scene with guid %llu; its blocks are skipped", level.GetName().CStr(),
                       static_cast<unsigned long long>(header->GetSceneGuid()));
        }
        if (i + 1 < scenes) header = header->GetNext();
    }
    // Sized once here, one mark per set, so that the route search only has to reset it.
    m_Visited.assign(m_Sets.size(), 0);
    // Every block against every other, once per level build.
    for (CBlockBase* x : all) {
        // An output of x is a block that names x among its inputs, so the links are found by
        // asking all blocks, in other scenes too. This takes n * n questions: 200 blocks make
        // 40000.
        std::vector<CBlockBase*> outputs;
        for (CBlockBase* y : all)
            if (y->HasInput(*x)) outputs.push_back(y);
        x->SetOutputs(std::move(outputs));
        // Groups and cycles receive the whole list of the level, not just their own scene's
        // blocks, and pick their members from it.
        if (x->GetKind() == BlockKind::Group) static_cast<CGroupBlock*>(x)->SetMembers(all);
        if (x->GetKind() == BlockKind::Cycle) static_cast<CCycleBlock*>(x)->SetMembers(all);
    }
}

CLevelScripts::~CLevelScripts() = default;

std::int32_t CLevelScripts::FindHintPath(const CSceneScripts& start, const vx::misc::CHashedString& target,
                                         const vx::misc::CHashedString& heldItem)
{
    // The marks and the depth are shared by the whole recursion and must be reset before each
    // search. The start is marked so that the route does not expand through it again.
    std::fill(m_Visited.begin(), m_Visited.end(), std::uint8_t{0});
    m_Depth = 0;
    for (std::size_t i = 0; i < m_Sets.size(); ++i)
        if (m_Sets[i].get() == &start) m_Visited[i] = 1;
    return SearchHintPath(target, heldItem);
}

// Depth-first search over the active exits, where m_Depth is the number of exits taken so far. If
// the target has a hint itself the result is 1; if it has none but an exit of it leads to a scene
// that has one, the result is 2. An unknown scene name gives kNoHintRoute, which has to be larger
// than any real depth for std::min to work.
std::int32_t CLevelScripts::SearchHintPath(const vx::misc::CHashedString& target,
                                           const vx::misc::CHashedString& heldItem)
{
    ++m_Depth;
    std::int32_t result = kNoHintRoute;
    std::size_t found = m_Sets.size();
    for (std::size_t i = 0; i < m_Sets.size(); ++i)
        if (m_Sets[i]->GetScene().GetName().Equals(target)) {
            found = i;
            break;
        }
    if (found < m_Sets.size()) {
        const CSceneScripts& set = *m_Sets[found];
        // The hint test comes before the visited test, so a scene that was already expanded can
        // still end a route; the mark only stops its exits from being followed again, which keeps
        // loops of scenes finite.
        if (set.HasHintObject(heldItem)) {
            result = m_Depth;
        } else if (!m_Visited[found]) {
            m_Visited[found] = 1;
            for (const CSceneBlock* exit : set.GetNavigator().GetActiveSceneBlocks()) {
                result = std::min(result, SearchHintPath(exit->GetTargetScene(), heldItem));
                // No route through this scene can be shorter than one more exit, so the remaining
                // exits need not be searched.
                if (result == m_Depth + 1) break;
            }
        }
    }
    // Undone on the way out, so that sibling exits are searched at the same depth.
    --m_Depth;
    return result;
}

void CLevelScripts::Update()
{
    if (!m_Started) Start();
    for (std::size_t i = 0; i < m_Sets.size(); ++i) m_Sets[i]->Update();
}

void CLevelScripts::Start()
{
    // All sets are refreshed before the first block update of the level, so blocks start from a
    // settled activity. Setting the flag afterwards keeps Update from refreshing again when Start
    // was called directly.
    for (std::size_t i = 0; i < m_Sets.size(); ++i) m_Sets[i]->RefreshAll();
    m_Started = true;
}

// Subtracts the busy periods held by minigame blocks from the total. With a count of 3 and one
// such period a chain is running; with 1 and 1 the level is busy but no chain runs.
bool CLevelScripts::IsRunningChain() const
{
    std::int32_t requests = 0;
    for (const std::unique_ptr<CSceneScripts>& set : m_Sets)
        for (std::size_t i = 0; i < set->GetBlockCount(BlockKind::Minigame); ++i)
            requests += set->GetBlock(BlockKind::Minigame, i).GetBusyPeriods();
    return m_Busy > requests;
}

void CLevelScripts::EndBusy()
{
    // A surplus call is ignored; going below 0 would make the next BeginBusy leave the level
    // looking idle.
    if (m_Busy == 0) return;
    if (--m_Busy == 0) RequestSave();
}

void CLevelScripts::EndOpening()
{
    if (m_Openings == 0) return;
    // If a chain is still running when the last opening ends, nothing is requested here: the
    // EndBusy that brings the counter to 0 does it.
    if (--m_Openings == 0 && m_SaveDue && m_Busy == 0) RequestSave();
}

void CLevelScripts::RequestSave()
{
    if (m_Openings > 0) {
        // Several requests during an opening collapse into this one flag, and so into a single
        // save.
        m_SaveDue = true;
        return;
    }
    // Cleared before the level is asked, so the end of a later opening does not repeat a request
    // already made.
    m_SaveDue = false;
    m_Level.RequestSave();
}

void CLevelScripts::SaveState(CSaveWriter& writer) const
{
    writer.WriteInt32(static_cast<std::int32_t>(m_Sets.size()));
    for (const auto& set : m_Sets) {
        writer.WriteInt64(set->GetGuid());
        set->SaveState(writer);
    }
}

bool CLevelScripts::LoadState(CSaveReader& reader)
{
    // The checking pass advances a copy, which leaves the caller's reader at the start of the part
    // for the applying pass.
    CSaveReader check = reader;
    return ReadState(check, false) && ReadState(reader, true);
}

bool CLevelScripts::ReadState(CSaveReader& reader, bool apply)
{
    const std::int32_t count = reader.ReadInt32();
    if (reader.Failed() || count != static_cast<std::int32_t>(m_Sets.size()))
        return LogRefusal("scripts of level '%s': saved state has %i scene sets, the level %zu",
                          m_Level.GetName().CStr(), count, m_Sets.size());
    for (const auto& set : m_Sets) {
        const std::uint64_t guid = reader.ReadInt64();
        if (reader.Failed() || guid != set->GetGuid())
            return LogRefusal("scripts of level '%s': saved state names another scene in place of '%s'",
                              m_Level.GetName().CStr(), set->GetScene().GetName().CStr());
        // The set has already logged its reason, so the failure is only passed on.
        if (!set->ReadState(reader, apply)) return false;
    }
    return true;
}

std::int32_t CLevelScripts::GetStateSize() const
{
    // Has to agree with what SaveState writes: 4 bytes for the set count, then 8 for each scene
    // guid plus the set's own size. One scene with 3 blocks gives 4 + 8 + (4 + 27) = 43.
    std::int32_t size = 4;
    for (const auto& set : m_Sets) size += 8 + set->GetStateSize();
    return size;
}

CScene* CLevelScripts::FindScene(const vx::misc::CHashedString& name) const
{
    return m_Level.FindScene(std::string_view(name.CStr(), name.Length()));
}

} // namespace ka
