// vx-scriptwriter <quest.xml> <quest_script.bindump>: turns the scripts of the
// quest XML into the binary script image that the game uses in place.
#include "scene/scripts/ScriptImage.h"
#include "tools/questwriter/DataWriter.h"

int main(int argc, char** argv)
{
    return tools::WriteDataImage(argc, argv, "vx-scriptwriter", "quest_script.bindump", ka::BuildScriptImage,
                                 ka::ReadScriptLevels);
}
