#pragma once
// The game's commands that move the game on: scenes opened and closed, the
// level or the game ended, cut-scenes, the input block, minigames activated
// and the tutorial started or asked for. The waiting ones time themselves
// with the game's frame time (at most 100 ms a frame).
#include "game/play/commands/ObjectCommands.h"

#include <cstdint>

namespace game {

// "open_scene" scene= instantly=: opens a scene and, for a main scene it
// opened, waits until the view switch has happened. It never waits for a
// scene it did not open (the main scene's back neighbour is left to the
// player), since a waiting chain keeps the level busy and the back strip
// refuses clicks while it is.
class COpenSceneCommand final : public CCommandBase {
public:
    COpenSceneCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    void Update() override;

private:
    ka::CScene* m_Target = nullptr;
    bool m_Waiting = false;
};

// "close_miniscene" scene: that close-up closes with its fade.
class CCloseMinisceneCommand final : public CInstantCommand {
public:
    CCloseMinisceneCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "complete_level": the next level starts in the window's next update.
class CCompleteLevelCommand final : public CInstantCommand {
public:
    CCompleteLevelCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "end_game": the window ends the game at the end of its update.
class CEndGameCommand final : public CInstantCommand {
public:
    CEndGameCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "show_film" name: plays the cut-scene and waits until it ended or was skipped.
class CCutSceneCommand final : public CCommandBase {
public:
    CCutSceneCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    void Update() override;
};

// "block" ms: clicks into the scenes are refused until more than that time
// has passed (at least until the next update with frame time).
class CBlockCommand final : public CCommandBase {
public:
    CBlockCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    // A chain deleted while it waits (a level change) must not leave the
    // views refusing every click.
    ~CBlockCommand() override;
    void Update() override;

private:
    std::int32_t m_Elapsed = 0;
    std::int32_t m_Duration = 0;
};

// "update_minigame": after 0.12 s the top scene's created minigames activate.
class CUpdateMinigameCommand final : public CCommandBase {
public:
    static constexpr float kDelaySeconds = 0.12f;

    CUpdateMinigameCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    void Update() override;

private:
    float m_Elapsed = 0.0f;
};

// "show_tutorial" name: the tutorial starts, then the save image is rebuilt.
class CTutorCommand final : public CInstantCommand {
public:
    CTutorCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "ask_tutorial": the hard player gets no tutorials; anyone else is asked
// (texts 55 and 56), and the command waits until the profile's tutorial
// mode is set.
class CAskTutorCommand final : public CCommandBase {
public:
    static constexpr std::int32_t kMessageText = 55;
    static constexpr std::int32_t kTitleText = 56;

    CAskTutorCommand(const CommandNode& node, ka::CScene* scene, void* owner);
    void Update() override;
};

} // namespace game
