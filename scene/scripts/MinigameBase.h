#pragma once
// What every puzzle implements: the game's minigame base class builds on it.
// A minigame is created by type name through CMinigameRegistry when its
// minigame block activates, learns its block at once, and is then
// initialised by the block. The operations that forward to the block (scene,
// arguments, completion) come with the minigame block.
namespace ka {

class CSceneObject;
namespace scripts {
class CMinigameBlock;
}

class CMinigameBase {
public:
    virtual ~CMinigameBase() = default;
    // Sets the puzzle up; called once, right after creation.
    virtual void Init() = 0;
    // The object a hint points at while the player holds the item with that
    // path (empty: an empty hand); null when none.
    virtual CSceneObject* GetHintObject(const char* itemPath) = 0;
    // Solves the puzzle at once (the developer overlay's execute).
    virtual void Solve() = 0;
    // The object the developer overlay marks for the puzzle; none by default.
    virtual CSceneObject* GetCheatObject() { return nullptr; }

    // Set right after creation, never changed.
    void SetBlock(scripts::CMinigameBlock* block) { m_Block = block; }
    scripts::CMinigameBlock* GetBlock() const { return m_Block; }

private:
    scripts::CMinigameBlock* m_Block = nullptr;
};

} // namespace ka
