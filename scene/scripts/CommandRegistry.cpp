/*
 * Maps names to factory functions for script commands and for minigames, and runs the right
 * factory on request. Composite nodes bypass the command map and are built directly, while an
 * ordinary node is looked up by its keyword. Both lookups report an unknown name in a message box
 * and return null, so callers have to handle a null result.
 */
#include "scene/scripts/CommandRegistry.h"

#include "core/diag/MessageBox.h"
#include "scene/scripts/BuiltinCommands.h"
#include "scene/scripts/MinigameBase.h"

namespace ka {

namespace {

// Adapts a command class to the CommandFactory signature, so T needs a constructor taking node,
// scene and owner. Each instantiation is a plain function whose address goes into the map.
template <typename T>
std::unique_ptr<scripts::CCommandBase> Make(const scripts::CommandNode& node, CScene* scene, void* owner)
{
    return std::make_unique<T>(node, scene, owner);
}

} // namespace

CCommandRegistry& CCommandRegistry::Instance()
{
    // Allocated once and never deleted, so the registry stays usable while other static objects
    // are destroyed at exit.
    static CCommandRegistry* instance = new CCommandRegistry();
    return *instance;
}

CCommandRegistry::CCommandRegistry()
{
    Register("hide", Make<scripts::CHideCommand>);
    Register("show", Make<scripts::CShowCommand>);
    Register("sleep", Make<scripts::CSleepCommand>);
    Register("play_sound", Make<scripts::CPlaySoundCommand>);
    Register("play_animation", Make<scripts::CPlayAnimationCommand>);
    Register("stop_video", Make<scripts::CStopVideoCommand>);
}

void CCommandRegistry::Register(std::string_view keyword, CommandFactory factory)
{
    m_Factories.insert_or_assign(std::string(keyword), factory);
}

std::unique_ptr<scripts::CCommandBase> CCommandRegistry::CreateCommand(const scripts::CommandNode& node, CScene* scene,
                                                                       void* owner) const
{
    // Composites are chosen by kind before any keyword is looked at, so no registration can
    // replace them.
    switch (node.GetKind()) {
    case scripts::NodeKind::Parallel: return std::make_unique<scripts::CParallelCommand>(node, scene, owner);
    case scripts::NodeKind::Sequence: return std::make_unique<scripts::CSequenceCommand>(node, scene, owner);
    case scripts::NodeKind::Command: break;
    }
    // The map's transparent comparison lets the view be searched without building a std::string.
    const auto it = m_Factories.find(node.GetKeyword().ToView());
    if (it == m_Factories.end()) {
        vx::diag::ShowFormattedMessage("Error", "Command is not registered: '%s'", node.GetKeyword().CStr());
        return nullptr;
    }
    return it->second(node, scene, owner);
}

CMinigameRegistry& CMinigameRegistry::Instance()
{
    static CMinigameRegistry* instance = new CMinigameRegistry();
    return *instance;
}

void CMinigameRegistry::Register(std::string_view name, MinigameFactory factory)
{
    m_Factories.insert_or_assign(std::string(name), factory);
}

void CMinigameRegistry::SetCreatedCallback(MinigameCreatedCallback callback, void* context)
{
    m_Created = callback;
    m_Context = context;
}

CMinigameBase* CMinigameRegistry::CreateMinigame(scripts::CMinigameBlock* block,
                                                 const vx::misc::CHashedString& name) const
{
    const auto it = m_Factories.find(std::string_view(name.CStr(), name.Length()));
    if (it == m_Factories.end()) {
        vx::diag::ShowFormattedMessage("Error", "Minigame is not registered: '%s'", name.CStr());
        return nullptr;
    }
    CMinigameBase* minigame = it->second(name);
    if (!minigame) return nullptr;
    // The block is set before the callback runs, so the receiver already gets a minigame that
    // knows its block.
    minigame->SetBlock(block);
    if (m_Created) m_Created(name, minigame, m_Context);
    return minigame;
}

} // namespace ka
