#pragma once
// What every puzzle implements: the game's minigame base class builds on it.
// A minigame is created by type name through CMinigameRegistry when its
// minigame block activates, learns its block at once, and is then
// initialised by the block. What a puzzle asks of its block (its scene, its
// type name and arguments, completion) is forwarded to the block.
#include "scene/SaveStream.h"

#include <cstddef>

namespace ka {

class CScene;
class CSceneObject;
struct MinigameArgument;
namespace scripts {
class CMinigameBlock;
} // namespace scripts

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

    // The close-up the puzzle lives in: the scene of the block's script set.
    CScene* GetScene() const;
    // The type name of the block's record.
    const vx::misc::CHashedString& GetMinigameName() const;
    // The first of the record's arguments (key and value, in record order),
    // null when there are none; the others follow it.
    const MinigameArgument* GetArguments() const;
    std::size_t GetArgumentCount() const;
    // Asks for completion: the block completes in the scripts' next Update,
    // and the level is busy from now until then. A puzzle calls it once per
    // completion; a repeat, or a call after the block completed, is ignored.
    void Complete();
    bool IsCompleted() const;

private:
    scripts::CMinigameBlock* m_Block = nullptr;
};

} // namespace ka
