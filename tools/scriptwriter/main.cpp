// vx-scriptwriter [--warnings-as-errors] <quest.xml> <quest_script.bindump>: turns the scripts of the
// quest XML into the binary script image that the game uses in place. The
// game's command keywords and minigame types are registered first, so a name
// the game would not know is found now, not when the script runs.
#include "game/minigames/MinigameRegistration.h"
#include "game/play/commands/GameCommands.h"
#include "scene/scripts/ScriptImage.h"
#include "tools/questwriter/DataWriter.h"

int main(int argc, char** argv)
{
    game::RegisterGameCommands();
    game::RegisterGameMinigames();
    const bool warningsAsErrors = tools::TakeWarningsAsErrors(argc, argv);
    return tools::WriteDataImage(argc, argv, warningsAsErrors, "vx-scriptwriter", "quest_script.bindump",
                                 ka::BuildScriptImage, ka::ReadScriptLevels);
}
