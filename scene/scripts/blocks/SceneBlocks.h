#pragma once
// The blocks that answer the player or the scene besides the action block:
// the environment block (a reusable click response per held item), the
// auto-action block (runs as soon as its inputs are there), the scene block
// (an exit: commands before, the scene opened, commands after) and the
// scene-event block (commands when the scene opens or closes). Each saves its
// flags byte.
//
// Environment and scene blocks are never done, so nothing in their saved
// state used to say that they had told their outputs. They keep that in bit
// 128 of their flags byte (kNotified), and a loaded block with the bit re-sends
// its input (restoring), so a block waiting on an exit that was used before
// the save still gets it. Saves without the bit load as before.
#include "scene/scripts/blocks/BlockBase.h"

namespace ka::scripts {

inline constexpr std::uint8_t kNotified = 128;

class CEnvironmentBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kHeldBack = 1, kBlocked = 2 };

    CEnvironmentBlock(CSceneScripts& scripts, void* owner, const EnvironmentBlockRecord& record);

    void Update() override;
    void RefreshActivity() override {}
    void Reset() override;
    void Execute() override {}
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override { m_Flags &= ~kBlocked; }
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    // Runs the first command list for the held item when the click is on the
    // block's object and the block is neither held back nor blocked.
    bool TryClick(const CSceneObject& object, const vx::misc::CHashedString& heldItem);
    std::uint8_t GetFlags() const { return m_Flags; }

private:
    void FinishCheck();

    const EnvironmentBlockRecord& m_Record;
    CInputSet m_BlockInputs;
    CInputSet m_Unblock;
    std::uint8_t m_Flags = 0;
};

class CAutoActionBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kDone = 1, kBlocked = 2 };

    CAutoActionBlock(CSceneScripts& scripts, void* owner, const AutoActionBlockRecord& record);

    void Update() override;
    void RefreshActivity() override { TryStart(); }
    void Reset() override;
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override { return m_Unblock.Contains(block); }
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override;
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    std::uint8_t GetFlags() const { return m_Flags; }

private:
    void TryStart();
    void FinishCheck();

    const AutoActionBlockRecord& m_Record;
    CInputSet m_Unblock;
    std::uint8_t m_Flags = 0;
};

class CSceneBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t {
        kHeldBack = 1,
        kBlocked = 2,
        kIdle = 4,
        kPreOpen = 8,
        kOpening = 16,
        kPostOpen = 32,
        kStages = kIdle | kPreOpen | kOpening | kPostOpen,
    };

    CSceneBlock(CSceneScripts& scripts, void* owner, const SceneBlockRecord& record);

    void Update() override;
    void RefreshActivity() override;
    void Reset() override;
    void Execute() override { Use(); }
    bool HasInput(const CBlockBase& block) const override;
    void ReceiveInput(CBlockBase& sender, bool restoring) override;
    void Block() override;
    void Unblock() override;
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    bool TryClick(const CSceneObject& object);
    // The object that leads to the scene; null when the scene lacks it.
    CSceneObject* GetObject() const;
    // The name of the scene the exit opens.
    const KeyString& GetTargetScene() const { return m_Record.GetScene(); }
    bool IsEnabled() const { return !(m_Flags & (kHeldBack | kBlocked)); }
    std::uint8_t GetFlags() const { return m_Flags; }
    std::uint8_t GetStage() const { return m_Flags & kStages; }

private:
    // True when a chain started.
    bool Use();
    // "open_scene" with the record's scene; false when no command results.
    bool OpenScene();
    void SetStage(std::uint8_t stage) { m_Flags = static_cast<std::uint8_t>((m_Flags & ~kStages) | stage); }
    void StageStep();
    void Finished();
    void ReportEnabled() { Report(IsEnabled() && !m_Missing); }

    std::uint8_t m_Flags = kIdle;
    const SceneBlockRecord& m_Record;
    CInputSet m_BlockInputs;
    CInputSet m_Unblock;
    bool m_Missing = false;
};

class CSceneEventBlock final : public CBlockBase {
public:
    enum Flags : std::uint8_t { kDone = 1, kBlocked = 2 };

    CSceneEventBlock(CSceneScripts& scripts, void* owner, const SceneEventBlockRecord& record);

    void Update() override;
    void RefreshActivity() override {}
    void Reset() override;
    void Execute() override;
    bool HasInput(const CBlockBase& block) const override { return m_Unblock.Contains(block); }
    void ReceiveInput(CBlockBase& sender, bool) override { m_Unblock.Receive(sender); }
    void Block() override { m_Flags |= kBlocked; }
    void Unblock() override { m_Flags &= ~kBlocked; }
    void SaveState(CSaveWriter& writer) const override { writer.WriteByte(m_Flags); }
    bool LoadState(CSaveReader& reader) override;

    // The scene entered (true) or left (false) a view.
    void Trigger(bool open);
    std::uint8_t GetFlags() const { return m_Flags; }

private:
    void FinishCheck();

    std::uint8_t m_Flags = 0;
    const SceneEventBlockRecord& m_Record;
    CInputSet m_Unblock;
};

} // namespace ka::scripts
