// The demo's navigation arrows match its levels: loading them with a saved
// game of either level shows no message.
#include "game/play/views/NavigationArrows.h"

#include "scene/QuestLevel.h"
#include "tests/game/play/demo_fixture.h"
#include "tests/scene/block_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

namespace game::demotest {
namespace {

TEST(DemoNavigationArrows, EveryLevelAndSceneIsKnown)
{
    vx::test::EngineEnvironment env;
    LoadDemoData();
    ka::test::Saver saver;
    for (const char* name : {"demo_level", "demo_manor"}) {
        SCOPED_TRACE(name);
        env.ClearMessageBoxes();
        std::unique_ptr<ka::CQuestLevel> level = ka::CQuestLevel::Create(name, &saver);
        ASSERT_NE(level, nullptr);
        CNavigationArrows arrows;
        arrows.Load(*level);
        for (const auto& box : env.MessageBoxes()) ADD_FAILURE() << box.caption << " / " << box.text;
        ASSERT_GT(arrows.GetSetCount(), 0);
        for (const CNavigationArrows::SceneSet& set : arrows.GetSets()) {
            EXPECT_NE(set.scene, nullptr);
            for (const CNavigationArrows::Arrow& arrow : set.arrows) EXPECT_NE(arrow.target, nullptr);
        }
    }
    // The clips point into the pack, which goes with the environment.
    vx::misc::anim::CClipTable::Instance().Release();
}

} // namespace
} // namespace game::demotest
