#pragma once
// The blocks of pure logic: the group blocks and unblocks a set of member
// blocks, the cycle also restarts them when its loop inputs have arrived, and
// the or-block completes at the first of its inputs. Each saves its flags byte.
#include "scene/scripts/blocks/BlockBase.h"

namespace ka::scripts {

// What the group and the cycle share: members resolved by guid from all the
// level's blocks once while the level is wired, blocked and unblocked together.
class CMemberBlocks {
public:
    // The blocks whose guid is in the list, in the level's block order; a
    // guid that names no block is skipped.
    // When the unblock inputs are missing, the members are blocked at once
    // and the answer is true.
    bool Wire(const GuidList& guids, std::span<CBlockBase* const> all, const CInputSet& unblock);
    // A sender that completes the block set blocks the members (flag 1 set),
    // one that completes the unblock set unblocks them (flag 1 cleared); each
    // set starts afresh. True when the members were unblocked.
    bool Receive(const CBlockBase& sender, CInputSet& block, CInputSet& unblock, std::uint8_t& flags) const;
    void BlockAll() const;
    void UnblockAll() const;
    void ResetAll() const;
    std::span<CBlockBase* const> Get() const { return m_Members; }

private:
    std::vector<CBlockBase*> m_Members;
};

class CGroupBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kMembersBlocked = 1 };

    CGroupBlock(CSceneScripts& scripts, void* owner, const GroupBlockRecord& record);

    void Update() override {}
    void RefreshActivity() override {}
    void Reset() override {}
    void Execute() override {}
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override {}
    void Unblock() override {}
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    // Touches no member: each restores its own blocked bit.
    bool LoadState(CSaveReader& reader) override;

    // Called once while the level is wired; blocks the members at once when
    // the unblock inputs are missing.
    void SetMembers(std::span<CBlockBase* const> all);
    std::span<CBlockBase* const> GetMembers() const { return m_Members.Get(); }
    std::uint8_t GetFlags() const { return m_Flags; }

private:
    const GroupBlockRecord& m_Record;
    CInputSet m_BlockInputs;
    CInputSet m_Unblock;
    CMemberBlocks m_Members;
    std::uint8_t m_Flags = 0;
};

class CCycleBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kMembersBlocked = 1 };

    CCycleBlock(CSceneScripts& scripts, void* owner, const CycleBlockRecord& record);

    void Update() override {}
    void RefreshActivity() override;
    // Resets every member, then re-notifies the outputs unless blocked.
    void Reset() override;
    void Execute() override {}
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override {}
    void Unblock() override {}
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    void SetMembers(std::span<CBlockBase* const> all);
    std::span<CBlockBase* const> GetMembers() const { return m_Members.Get(); }
    std::uint8_t GetFlags() const { return m_Flags; }

private:
    const CycleBlockRecord& m_Record;
    CInputSet m_BlockInputs;
    CInputSet m_Unblock;
    CInputSet m_Loop;
    CMemberBlocks m_Members;
    std::uint8_t m_Flags = 0;
};

class COrBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kFired = 1, kBlocked = 2, kArrived = 4 };

    COrBlock(CSceneScripts& scripts, void* owner, const OrBlockRecord& record);

    void Update() override {}
    void RefreshActivity() override { Fire(); }
    void Reset() override { m_Flags &= ~(kFired | kArrived); }
    void Execute() override {}
    bool HasInput(const CBlockBase& block) const override { return m_Inputs.Contains(block); }
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override;
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    std::uint8_t GetFlags() const { return m_Flags; }

private:
    void Fire();

    // Only membership counts: the or-block fires at any one of them.
    CInputSet m_Inputs;
    std::uint8_t m_Flags = 0;
};

} // namespace ka::scripts
