/*
 * Builds small levels from generated XML and drives them frame by frame, with commands that leave
 * a readable trace. LevelXml joins scenes, areas and script blocks into a quest; BlockTest::Load
 * writes it, loads the quest and script data and creates the level. Click and Frame then move the
 * blocks along, while the commands append to the shared Marks list, which tests compare through
 * JoinedMarks. Marks and Puzzles outlive a test, so SetUp empties them before anything is loaded.
 */
#pragma once
// Levels with scripts made from a quest.xml on the real services: scene
// sets, blocks and the busy counter as the game meets them, with a few test
// commands ("mark" notes its value, "wait" waits n frames, "open_scene"
// stands in for the game's) and a test puzzle type "puzzle".
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/LevelScripts.h"
#include "scene/scripts/MinigameBase.h"
#include "scene/scripts/ScriptManager.h"
#include "scene/scripts/blocks/ActionBlock.h"
#include "scene/scripts/blocks/LogicBlocks.h"
#include "scene/scripts/blocks/MinigameBlock.h"
#include "scene/scripts/blocks/SceneBlocks.h"
#include "tests/scene/quest_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ka::test {

// A local static in an inline function is one list for the whole program, so commands and tests in
// different source files see the same marks.
inline std::vector<std::string>& Marks()
{
    static std::vector<std::string> marks;
    return marks;
}

// Marks are separated by single spaces, so "a" and "b" give "a b" and an empty list gives an empty
// string.
inline std::string JoinedMarks()
{
    std::string out;
    for (const std::string& m : Marks()) out += (out.empty() ? "" : " ") + m;
    return out;
}

// Finishes while it is being constructed, so a tree of marks alone can complete inside the call
// that starts it.
class MarkCommand final : public scripts::CCommandBase {
public:
    MarkCommand(const scripts::CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        Marks().emplace_back(scripts::ParameterValue(node, 0));
        Finish();
    }
    void Update() override {}
};

// Counts its own updates: n=2 finishes on the second Update, and n=0 or less finishes in the
// constructor without waiting at all.
class WaitCommand final : public scripts::CCommandBase {
public:
    WaitCommand(const scripts::CommandNode& node, CScene* scene, void* owner)
        : CCommandBase(scene, owner), m_Frames(static_cast<int>(scripts::ParameterNumber(node, 0)))
    {
        if (m_Frames <= 0) Finish();
    }
    void Update() override
    {
        if (--m_Frames <= 0) Finish();
    }

private:
    int m_Frames;
};

// Notes "open <scene>", waits one frame and notes whether the level was busy then.
class OpenSceneCommand final : public scripts::CCommandBase {
public:
    OpenSceneCommand(const scripts::CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
    {
        // Notes the parameter's name as well as its value, so scene="yard" gives "open scene=yard"
        // and a test sees both.
        Marks().push_back("open " + std::string(node.GetParameter(0).GetName().CStr()) + "=" +
                          std::string(scripts::ParameterValue(node, 0)));
    }
    void Update() override
    {
        // Read before Finish, while the opening is still under way; finishing first could let the
        // next stage change the busy state.
        Marks().push_back(GetScene()->GetLevel()->IsBusy() ? "opening-busy" : "opening-idle");
        Finish();
    }
};

// Turns a command's constructor into a plain function that the registry can store; the caller owns
// the result.
template <typename T>
std::unique_ptr<scripts::CCommandBase> Make(const scripts::CommandNode& node, CScene* scene, void* owner)
{
    return std::make_unique<T>(node, scene, owner);
}

class TestPuzzle final : public CMinigameBase {
public:
    void Init() override { ++inits; }
    CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override
    {
        if (completeOnSolve) Complete();
    }
    int inits = 0;
    // Static because the registry creates the puzzle, so a test can choose the behaviour before
    // one exists. The value is kept from one test to the next.
    inline static bool completeOnSolve = false;
};

// The puzzles the registry made, owned here as the game's manager would.
inline std::vector<std::unique_ptr<CMinigameBase>>& Puzzles()
{
    // The list keeps puzzles past the level that asked for them: the fixture's level dies with the
    // fixture, the puzzles at the next SetUp.
    static std::vector<std::unique_ptr<CMinigameBase>> puzzles;
    return puzzles;
}

// A right triangle with legs of 10. Areas made here all cover the same spot, so a position cannot
// tell two objects apart.
inline std::string Area(const std::string& id)
{
    return "<area id=\"" + id + "\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"0 10\"/></area>";
}

struct SceneXml {
    std::string name, guid;
    std::vector<std::string> objects;
    std::string scripts;
    int flags = 0;
};

// Level "L" with these scenes.
inline std::string LevelXml(const std::vector<SceneXml>& scenes)
{
    // The scene list and the scene contents are built side by side and tied together by guid, so
    // each scene needs its own.
    std::string structure = "<level id=\"L\">", contents;
    for (const SceneXml& s : scenes) {
        structure += "<scene id=\"" + s.name + "\" guid=\"" + s.guid + "\" flags=\"" + std::to_string(s.flags) + "\"/>";
        contents += "<scene_content guid=\"" + s.guid + "\"><objects>";
        for (const std::string& o : s.objects) contents += Area(o);
        contents += "</objects><scripts>" + s.scripts + "</scripts></scene_content>";
    }
    return QuestXml(structure + "</level>", contents);
}

// An input list element.
inline std::string Inputs(const char* tag, const std::vector<std::string>& guids)
{
    std::string out = std::string("<") + tag + ">";
    for (const std::string& g : guids) out += "<i guid=\"" + g + "\"/>";
    return out + "</" + tag + ">";
}

// Counts save requests and reports success, so a test can tell when a save was asked for.
class Saver final : public CSavableState {
public:
    bool SaveState() override
    {
        ++saves;
        return true;
    }
    int saves = 0;
};

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Marks().clear();
        Puzzles().clear();
        CCommandRegistry::Instance().Register("mark", Make<MarkCommand>);
        CCommandRegistry::Instance().Register("wait", Make<WaitCommand>);
        CCommandRegistry::Instance().Register("open_scene", Make<OpenSceneCommand>);
        CMinigameRegistry::Instance().Register(
            "puzzle", [](const vx::misc::CHashedString&) -> CMinigameBase* { return new TestPuzzle; });
        // The factory returns a raw pointer; this callback takes ownership of it, whichever puzzle
        // type was created.
        CMinigameRegistry::Instance().SetCreatedCallback(
            [](const vx::misc::CHashedString&, CMinigameBase* puzzle, void*) { Puzzles().emplace_back(puzzle); },
            nullptr);
    }

    // Writes the quest, loads both images and builds level "L".
    void Load(const std::string& xml)
    {
        // The old level goes first, before the quest and script data it was built from are loaded
        // anew.
        level.reset();
        env.WriteFile("properties/quest.xml", xml);
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        level = CQuestLevel::Create("L", &saver);
        // A failed ASSERT leaves only this function; the test body that called Load goes on.
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->GetScripts(), nullptr);
    }
    // One scene "hall" with these objects and scripts.
    void LoadHall(const std::vector<std::string>& objects, const std::string& scripts)
    {
        Load(LevelXml({{"hall", "H", objects, scripts, 1}}));
    }

    void Frame()
    {
        env.Step(16);
        level->Update();
    }
    CSceneScripts& Set(const char* scene = "hall") const
    {
        return static_cast<CSceneScripts&>(*level->FindScene(scene)->GetScripts());
    }
    template <typename T>
    T& Get(BlockKind kind, std::size_t i = 0, const char* scene = "hall") const
    {
        // Unchecked cast: T has to be the class that belongs to kind, and i counts blocks of that
        // kind only.
        return static_cast<T&>(Set(scene).GetBlock(kind, i));
    }
    bool Click(const char* object, const char* held = "", const char* scene = "hall") const
    {
        CSceneObject* o = level->FindScene(scene)->FindObject(object);
        EXPECT_NE(o, nullptr) << object;
        // Hands the object straight to the scripts, without a hit test. An unknown name fails the
        // test and returns false.
        return o && Set(scene).DispatchClick(*o, KeyString(held));
    }
    std::int32_t Busy() const { return level->GetScripts()->GetBusyCount(); }
    std::size_t ActiveActions(const char* scene = "hall") const
    {
        return Set(scene).GetNavigator().GetActiveActionBlocks().size();
    }

    // The level's saved state.
    std::vector<std::uint8_t> Save() const
    {
        CSaveWriter w;
        w.Allocate(level->GetStateSize());
        level->SaveState(w);
        EXPECT_FALSE(w.Failed());
        // The buffer is sized from GetStateSize, so this catches a block that writes less than it
        // announced, and Failed covers the writer's own errors.
        EXPECT_EQ(w.GetPosition(), level->GetStateSize());
        return {w.GetData(), w.GetData() + w.GetSize()};
    }
    // A fresh level of the same quest with the state loaded, then started.
    bool Restore(const std::vector<std::uint8_t>& state)
    {
        level = CQuestLevel::Create("L", &saver);
        // State is loaded before the scripts start. If loading fails, the new level stays in place
        // with its scripts not started.
        if (!level->LoadState(state.data(), static_cast<std::int32_t>(state.size()))) return false;
        level->StartScripts();
        return true;
    }

    vx::test::EngineEnvironment env;
    Saver saver;
    // Declared last and so destroyed first, while the saver it was given and the environment still
    // exist.
    std::unique_ptr<CQuestLevel> level;
};

} // namespace ka::test
