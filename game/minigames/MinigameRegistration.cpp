/*
 * Connects the type name of each puzzle class with a function that creates an object of that
 * class. One call walks a constant table and hands every row to the registry singleton; nothing
 * else is kept here. A further puzzle needs its header included above and a row in the table.
 */
#include "game/minigames/MinigameRegistration.h"

#include "game/minigames/BardachekMinigame.h"
#include "game/minigames/BlocksMinigame.h"
#include "game/minigames/CakeMinigame.h"
#include "game/minigames/CameraProvodaMinigame.h"
#include "game/minigames/CrossMinigame.h"
#include "game/minigames/DoskaMinigame.h"
#include "game/minigames/DragonMinigame.h"
#include "game/minigames/GlassMinigame.h"
#include "game/minigames/HogMinigame.h"
#include "game/minigames/LiansMinigame.h"
#include "game/minigames/Lock2Minigame.h"
#include "game/minigames/LockMinigame.h"
#include "game/minigames/LotteryMinigame.h"
#include "game/minigames/LukMinigame.h"
#include "game/minigames/MermaidMinigame.h"
#include "game/minigames/MicroMinigame.h"
#include "game/minigames/Nochniki.h"
#include "game/minigames/OpenKolbi.h"
#include "game/minigames/Panel.h"
#include "game/minigames/RosaryMinigame.h"
#include "game/minigames/SafeCodeMinigame.h"
#include "game/minigames/SecurityMinigame.h"
#include "game/minigames/SixMinigame.h"
#include "game/minigames/TruckMinigame.h"
#include "game/play/minigame/Hog.h"
#include "scene/scripts/CommandRegistry.h"

namespace game {

namespace {

// A factory ignores the requested name: it makes one object of its class.
template <class T>
ka::CMinigameBase* Make(const vx::misc::CHashedString&)
{
    // T must be a complete class that converts to ka::CMinigameBase, which is why the puzzle
    // headers are included here. Nothing in this code keeps or deletes the object.
    return new T;
}

// Pairs the name a class declares as its own with the Make instance for the same class.
struct Row {
    const char* name;
    ka::MinigameFactory factory;
};

} // namespace

void RegisterGameMinigames()
{
    // Name and factory both come from the class, so a name changed in its header follows here
    // without an edit. Both halves of a row must name the same class, as the compiler does not
    // compare them.
    static constexpr Row kRows[] = {
        {CLiansMinigame::kTypeName, &Make<CLiansMinigame>},
        {CCakeMinigame::kTypeName, &Make<CCakeMinigame>},
        {CLukMinigame::kTypeName, &Make<CLukMinigame>},
        {CLockMinigame::kTypeName, &Make<CLockMinigame>},
        {CLock2Minigame::kTypeName, &Make<CLock2Minigame>},
        {CLotteryMinigame::kTypeName, &Make<CLotteryMinigame>},
        {CCrossMinigame::kTypeName, &Make<CCrossMinigame>},
        {CHogMinigame::kTypeName, &Make<CHogMinigame>},
        {CHog::kTypeName, &Make<CHog>},
        {CDoskaMinigame::kTypeName, &Make<CDoskaMinigame>},
        {CMermaidMinigame::kTypeName, &Make<CMermaidMinigame>},
        {CTruckMinigame::kTypeName, &Make<CTruckMinigame>},
        {CDragonMinigame::kTypeName, &Make<CDragonMinigame>},
        {CSafeCodeMinigame::kTypeName, &Make<CSafeCodeMinigame>},
        {CBardachekMinigame::kTypeName, &Make<CBardachekMinigame>},
        {COpenKolbi::kTypeName, &Make<COpenKolbi>},
        {CCameraProvodaMinigame::kTypeName, &Make<CCameraProvodaMinigame>},
        {CSecurityMinigame::kTypeName, &Make<CSecurityMinigame>},
        {CSixMinigame::kTypeName, &Make<CSixMinigame>},
        {CNochniki::kTypeName, &Make<CNochniki>},
        {CMicroMinigame::kTypeName, &Make<CMicroMinigame>},
        {CPanel::kTypeName, &Make<CPanel>},
        {CRosaryMinigame::kTypeName, &Make<CRosaryMinigame>},
        {CBlocksMinigame::kTypeName, &Make<CBlocksMinigame>},
        {CGlassMinigame::kTypeName, &Make<CGlassMinigame>},
    };
    // The temporary KeyString lives until the end of the statement, so the view into it is good
    // only during the call to Register.
    for (const Row& row : kRows)
        ka::CMinigameRegistry::Instance().Register(ka::KeyString(row.name).ToView(), row.factory);
}

} // namespace game
