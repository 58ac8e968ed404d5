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

// "play_sound" name, or "play_sound" duration name: plays the sound with the
// values its declaration gives; with a duration (not -1) the command waits
// that long and then stops the sound with a 300 ms fade-out.
class CPlaySoundCommand final : public CCommandBase {
public:
    CPlaySoundCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    // 64 bits, so subtracting frames from any 32-bit duration cannot overflow.
    std::int64_t m_Left = -1;
    std::int32_t m_Sound = 0;
};

// "play_animation" path [time]: restarts a clip, an image's frame sequence or
// a video and waits for the given time, or else for the animation's own
// length; it never stops the animation.
class CPlayAnimationCommand final : public CCommandBase {
public:
    CPlayAnimationCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override;

private:
    std::int32_t m_Left = -1;
};

// "stop_video" name: stops a video object of the command's scene and releases
// its player.
class CStopVideoCommand final : public CCommandBase {
public:
    CStopVideoCommand(const CommandNode& node, CScene* scene, void* owner);
    void Update() override {}
};

} // namespace ka::scripts
