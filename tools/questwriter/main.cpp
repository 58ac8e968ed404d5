// vx-questwriter <quest.xml> <quest.bindump>: turns the quest XML into the
// binary quest image that the game uses in place.
#include "scene/quest/QuestImage.h"
#include "tools/questwriter/DataWriter.h"

int main(int argc, char** argv)
{
    return tools::WriteDataImage(argc, argv, "vx-questwriter", "quest.bindump", ka::BuildQuestImage,
                                 ka::ReadQuestLevels);
}
