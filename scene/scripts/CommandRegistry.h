#pragma once
// Script commands by keyword, and minigames by type name. The engine
// registers its built-in keywords when the command registry is first used;
// the game registers its own commands and minigames at start-up, before any
// level exists. A later registration of a name replaces the earlier one;
// names compare exactly (case-sensitive). Main thread only.
#include "scene/scripts/Command.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ka {

class CMinigameBase;
namespace scripts {
class CMinigameBlock;
} // namespace scripts

// Makes the command of a node (or null when it cannot); the caller owns it.
using CommandFactory = std::unique_ptr<scripts::CCommandBase> (*)(const scripts::CommandNode& node, CScene* scene,
                                                                  void* owner);

class CCommandRegistry {
public:
    // The first call registers the built-in keywords.
    static CCommandRegistry& Instance();

    CCommandRegistry(const CCommandRegistry&) = delete;
    CCommandRegistry& operator=(const CCommandRegistry&) = delete;

    void Register(std::string_view keyword, CommandFactory factory);
    bool IsRegistered(std::string_view keyword) const { return m_Factories.contains(keyword); }
    // A parallel (kind 0) or sequence (kind 1) over the node's children, or the
    // command of the node's keyword. An unregistered keyword shows "Command is
    // not registered: '%s'" and gives null, as does a factory that makes none.
    std::unique_ptr<scripts::CCommandBase> CreateCommand(const scripts::CommandNode& node, CScene* scene,
                                                         void* owner) const;

private:
    CCommandRegistry();
    ~CCommandRegistry() = default;

    std::map<std::string, CommandFactory, std::less<>> m_Factories;
};

// Makes a minigame of the requested type (or null).
using MinigameFactory = CMinigameBase* (*)(const vx::misc::CHashedString& name);
// Told of every minigame the registry creates; it takes the minigame into its care.
using MinigameCreatedCallback = void (*)(const vx::misc::CHashedString& name, CMinigameBase* minigame, void* context);

class CMinigameRegistry {
public:
    static CMinigameRegistry& Instance();

    CMinigameRegistry(const CMinigameRegistry&) = delete;
    CMinigameRegistry& operator=(const CMinigameRegistry&) = delete;

    void Register(std::string_view name, MinigameFactory factory);
    bool IsRegistered(std::string_view name) const { return m_Factories.contains(name); }
    void SetCreatedCallback(MinigameCreatedCallback callback, void* context);
    // The minigame of that type for the block: made by its factory, given its
    // block, handed to the created-callback, then returned; the block calls
    // its Init afterwards. The registry keeps nothing: the minigame belongs to
    // whoever the callback gave it to. An unregistered name shows "Minigame is
    // not registered: '%s'" and gives null, as does a factory that makes none.
    CMinigameBase* CreateMinigame(scripts::CMinigameBlock* block, const vx::misc::CHashedString& name) const;

private:
    CMinigameRegistry() = default;
    ~CMinigameRegistry() = default;

    std::map<std::string, MinigameFactory, std::less<>> m_Factories;
    MinigameCreatedCallback m_Created = nullptr;
    void* m_Context = nullptr;
};

} // namespace ka
