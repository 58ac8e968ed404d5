#pragma once
// The engine's own commands: the two composites that give command trees their
// shape, and the leaf commands that work on scene objects without any game
// knowledge. Leaf commands read their parameters by position and finish at
// once, doing nothing, when the count is not one they accept or the object
// they name is missing. Times are milliseconds of the time system's frame
// length (FrameStep).
#include "scene/scripts/Command.h"

#include <memory>
#include <vector>

namespace ka::scripts {

// Its children one after another: the next starts in the call in which the
// previous one finished, and a child that finishes at once is passed at once,
// so a chain of waits adds up without losing frames.
class CSequenceCommand final : public CCommandBase {
public:
    CSequenceCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    void StartNext();

    const CommandNode* m_Next;
    std::uint32_t m_Left;
    std::unique_ptr<CCommandBase> m_Current;
};

// Its children side by side; finished when the last of them has finished.
class CParallelCommand final : public CCommandBase {
public:
    CParallelCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    std::vector<std::unique_ptr<CCommandBase>> m_Running;
};

// "hide" path [fade]: hides a shown object, fading its alpha from 1 to 0 over
// a fade above 0.
class CHideCommand final : public CCommandBase {
public:
    CHideCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    std::int32_t m_Fade = 0;
    std::int32_t m_Left = 0;
    CSceneObject* m_Object = nullptr;
};

// "show" path [fade]: shows a hidden object, fading its alpha from 0 to 1
// over a fade above 0.
class CShowCommand final : public CCommandBase {
public:
    CShowCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    std::int32_t m_Left = 0;
    std::int32_t m_Fade = 0;
    CSceneObject* m_Object = nullptr;
};

// "sleep" time: waits; below 0.1 not at all.
class CSleepCommand final : public CCommandBase {
public:
    CSleepCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    std::int32_t m_Left = 0;
};

} // namespace ka::scripts
