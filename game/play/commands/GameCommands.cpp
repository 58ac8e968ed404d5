/*
 * Pairs each script keyword with a factory that builds its command, and hands the pairs to the
 * scene engine's registry. One template produces all the factories, so a command class needs only
 * a constructor taking node, scene and owner. The table is compared with kGameKeywords at compile
 * time, so a new command has to be added to both lists at the same position.
 */
#include "game/play/commands/GameCommands.h"

#include "game/play/commands/FlowCommands.h"
#include "game/play/commands/ObjectCommands.h"
#include "game/play/commands/TalkCommands.h"
#include "scene/scripts/CommandRegistry.h"

#include <memory>

namespace game {

namespace {

// The command that comes back may already be finished, since instant commands do their work in the
// constructor.
template <typename T>
std::unique_ptr<ka::scripts::CCommandBase> Make(const ka::scripts::CommandNode& node, ka::CScene* scene, void* owner)
{
    return std::make_unique<T>(node, scene, owner);
}

struct Entry {
    std::string_view keyword;
    ka::CommandFactory factory;
};

// In the order of kGameKeywords.
constexpr Entry kEntries[] = {
    {"take", Make<CTakeCommand>},
    {"say_bubble", Make<CSayBubbleCommand>},
    {"say", Make<CSayCommand>},
    {"remove", Make<CRemoveCommand>},
    {"open_scene", Make<COpenSceneCommand>},
    {"close_miniscene", Make<CCloseMinisceneCommand>},
    {"complete_level", Make<CCompleteLevelCommand>},
    {"set_visible", Make<CSetVisibleCommand>},
    {"terminate_clip", Make<CTerminateClipCommand>},
    {"show_film", Make<CCutSceneCommand>},
    {"hog_activate", Make<CSetHogActivateCommand>},
    {"hog_complete", Make<CSetHogCompleteCommand>},
    {"set_aura", Make<CAuraCommand>},
    {"check_hog_effect", Make<CCheckHogEffect>},
    {"catch", Make<CCatchCommand>},
    {"put_back", Make<CPutBackCommand>},
    {"add_page", Make<CAddPageCommand>},
    {"show_tutorial", Make<CTutorCommand>},
    {"ask_tutorial", Make<CAskTutorCommand>},
    {"set_disable", Make<CSetDisableCommand>},
    {"set_loop_sound", Make<CSetLoopSoundCommand>},
    {"set_music", Make<CSetMusicCommand>},
    {"block", Make<CBlockCommand>},
    {"update_minigame", Make<CUpdateMinigameCommand>},
    {"carry", Make<CCarryCommand>},
    {"set_flags", Make<CSetFlagsCommand>},
    {"add_flags", Make<CAddFlagsCommand>},
    {"end_game", Make<CEndGameCommand>},
    {"rnd_say", Make<CRndSayCommand>},
    {"uncatch_from_hand", Make<CUncatchFromHandCommand>},
};
// Equal counts let InKeywordOrder use one index for both lists. Without this test a surplus entry
// at the table's end would go unnoticed, because that loop stops at the keyword count.
static_assert(std::size(kEntries) == kGameKeywords.size());

// Compares the text, not the pointers. If "say_bubble" and "say" were swapped in one list, index 1
// would differ and the build would stop.
constexpr bool InKeywordOrder()
{
    for (std::size_t i = 0; i < kGameKeywords.size(); ++i)
        if (kEntries[i].keyword != kGameKeywords[i]) return false;
    return true;
}
static_assert(InKeywordOrder());

} // namespace

void RegisterGameCommands()
{
    ka::CCommandRegistry& registry = ka::CCommandRegistry::Instance();
    for (const Entry& entry : kEntries) registry.Register(entry.keyword, entry.factory);
}

} // namespace game
