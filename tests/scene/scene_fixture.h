#pragma once
// A level built from hand-written records on the real engine services, a
// script set that records what the scene offers it, and pictures of one
// colour each (red, green, blue) to tell draws apart.
#include "graphics/texture/TextureManager.h"
#include "record_builder.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneScripts.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ka::test {

// Takes clicks on the objects named in `takes`; the action blocks it claims
// to have are listed in `expects` (object name -> expected item paths).
class ScriptedScene final : public ISceneScripts {
public:
    bool DispatchClick(CSceneObject& object, const vx::misc::CHashedString& held) override
    {
        offered.push_back(object.GetName().CStr() + std::string(held.IsEmpty() ? "" : " with ") + held.CStr());
        for (const std::string& name : takes)
            if (name == object.GetName().CStr()) return true;
        return false;
    }
    void GetExpectedItems(const CSceneObject& object, std::vector<KeyString>& out) const override
    {
        const auto it = expects.find(object.GetName().CStr());
        if (it == expects.end()) return;
        for (const std::string& path : it->second) out.emplace_back(path.c_str());
    }
    void SendSceneEvent(bool open) override { events.push_back(open ? "open" : "close"); }
    void SetOverlayVisible(bool visible) override { overlay = visible; }
    void DrawOverlay(vx::graphics::CRenderer&) override { ++overlayDraws; }

    std::vector<std::string> takes;
    std::map<std::string, std::vector<std::string>> expects;
    std::vector<std::string> offered;
    std::vector<std::string> events;
    bool overlay = false;
    int overlayDraws = 0;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteSolidPng("pics/red.png", 10, 10, 0xFFFF0000u);
        env.WriteSolidPng("pics/green.png", 10, 10, 0xFF00FF00u);
        env.WriteSolidPng("pics/blue.png", 10, 10, 0xFF0000FFu);
        ASSERT_TRUE(env.LoadTextures(
            R"(<surfaces><surface path="pics/red.png"/><surface path="pics/green.png"/><surface path="pics/blue.png"/>)"
            R"(</surfaces><group id="g"><image id="red" path="pics/red.png"/><image id="green" path="pics/green.png"/>)"
            R"(<image id="blue" path="pics/blue.png"/></group>)"));
    }

    // Builds the level from its record (kept alive with the level).
    CQuestLevel& Build(const RecordBytes& levelRecord)
    {
        block = std::make_unique<RecordBlock>(levelRecord);
        level = std::make_unique<CQuestLevel>();
        level->Build(reinterpret_cast<const LevelRecord*>(block->Data()), nullptr);
        return *level;
    }

    // The device texture of a declared picture, to tell draws apart.
    static const void* DeviceTextureOf(const char* image)
    {
        auto* texture = vx::graphics::CTextureManager::Instance().GetTexture(image);
        return texture && texture->GetSurface() ? texture->GetSurface()->GetD3DTexture() : nullptr;
    }

    vx::test::EngineEnvironment env;
    std::unique_ptr<RecordBlock> block;
    std::unique_ptr<CQuestLevel> level;
};

inline const std::vector<std::pair<float, float>> kSquare100 = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

} // namespace ka::test
