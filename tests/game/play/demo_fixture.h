#pragma once
// The demo's data from game.pack for the tests that play it in the real game
// window: the texture, particle, clip, quest and script tables, and a test
// "open_scene" command (the game's own comes with the game's commands) that
// opens the scene a block names through the window's views.
#include "anim/ClipTable.h"
#include "anim/ParticleTable.h"
#include "core/pack/PackFileSystem.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TextureTable.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/Command.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game::demotest {

class OpenNamedScene final : public ka::scripts::CCommandBase {
public:
    OpenNamedScene(const ka::scripts::CommandNode& node, ka::CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        const std::string name(ka::scripts::ParameterValue(node, 0));
        static_cast<CGameWindow*>(owner)->GetViewManager().OpenSceneByName(name.c_str());
        Finish();
    }
    void Update() override {}
};

// The tables from the demo's game.pack, and "open_scene".
inline void LoadDemoData()
{
    vx::core::CPackFileSystem::Init(VX_DEMO_DIR, "");
    vx::graphics::CTextureDeclarationTable& textures = vx::graphics::CTextureDeclarationTable::Instance();
    ASSERT_TRUE(textures.LoadDefault());
    vx::graphics::CTextureManager::Instance().BuildTextureInformation(textures);
    ASSERT_TRUE(vx::misc::anim::CParticleTable::Instance().Load());
    ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    ka::CCommandRegistry::Instance().Register("open_scene",
                                              [](const ka::scripts::CommandNode& node, ka::CScene* scene,
                                                 void* owner) -> std::unique_ptr<ka::scripts::CCommandBase> {
                                                  return std::make_unique<OpenNamedScene>(node, scene, owner);
                                              });
}

} // namespace game::demotest
