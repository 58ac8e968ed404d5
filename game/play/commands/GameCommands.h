/*
 * Gives the list of command names and the one call that makes them known to the script engine. The
 * list is a compile-time constant, so the table that pairs names with factories can be checked
 * against it during the build, and other code can read the names without including a command
 * class. The list by itself registers nothing; that takes the call.
 */
#pragma once
// The game's own script keywords. RegisterGameCommands runs once at start-up,
// after the scene engine's built-ins exist and before the scripts load, and
// registers the thirty keywords in the order of kGameKeywords; each factory
// only makes its command, which does its work as it is constructed.
#include <array>
#include <string_view>

namespace game {

// Position matters: entry i must name the same command as entry i of the factory table, as
// "open_scene" does at index 4 in both. The size is part of the type, so a thirty-first name does
// not compile. A name left out would shift those after it and leave an empty view at the end,
// which the table's order check rejects.
inline constexpr std::array<std::string_view, 30> kGameKeywords = {"take",
                                                                   "say_bubble",
                                                                   "say",
                                                                   "remove",
                                                                   "open_scene",
                                                                   "close_miniscene",
                                                                   "complete_level",
                                                                   "set_visible",
                                                                   "terminate_clip",
                                                                   "show_film",
                                                                   "hog_activate",
                                                                   "hog_complete",
                                                                   "set_aura",
                                                                   "check_hog_effect",
                                                                   "catch",
                                                                   "put_back",
                                                                   "add_page",
                                                                   "show_tutorial",
                                                                   "ask_tutorial",
                                                                   "set_disable",
                                                                   "set_loop_sound",
                                                                   "set_music",
                                                                   "block",
                                                                   "update_minigame",
                                                                   "carry",
                                                                   "set_flags",
                                                                   "add_flags",
                                                                   "end_game",
                                                                   "rnd_say",
                                                                   "uncatch_from_hand"};

// Returns nothing, so a caller cannot learn from it whether the registry accepted a keyword.
void RegisterGameCommands();

} // namespace game
