#pragma once
// The game's commands for what the player hears, reads and is told: the
// speech line and bubble under the aura rule, the aura itself, diary pages,
// the music and its loop sounds. None of them waits.
#include "game/play/commands/ObjectCommands.h"

namespace game {

// "say_bubble" text x y: the text in a bubble pointing at the scene point.
class CSayBubbleCommand final : public CInstantCommand {
public:
    CSayBubbleCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "say" text: the text in the speech line, unless an aura of another number is set.
class CSayCommand final : public CInstantCommand {
public:
    CSayCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "rnd_say" a b c: one of the three, equally likely, as "say" shows it.
class CRndSayCommand final : public CInstantCommand {
public:
    CRndSayCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_aura" n: the HUD's aura number (0 clears it).
class CAuraCommand final : public CInstantCommand {
public:
    CAuraCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "add_page" page open: a diary page, opened at once when open > 0.
class CAddPageCommand final : public CInstantCommand {
public:
    CAddPageCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_loop_sound" list sound add: a loop sound added to or taken from a
// background list.
class CSetLoopSoundCommand final : public CInstantCommand {
public:
    CSetLoopSoundCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

// "set_music" name: the music list, started again.
class CSetMusicCommand final : public CInstantCommand {
public:
    static constexpr const char* kCakeMusic = "gameplay_music_cake";
    static constexpr const char* kCakeAura = "clip_tort_aura";

    CSetMusicCommand(const CommandNode& node, ka::CScene* scene, void* owner);
};

} // namespace game
