// The main view's two halves of a scene switch: CloseScene closes the old
// scene and shows the new one unopened, ReopenScene opens it.
#include "game/play/views/MySceneView.h"
#include "tests/game/play/play_fixture.h"
#include "tests/scene/scene_fixture.h"

using namespace game::test;

namespace {

// The two recorders stand in for the scenes' own scripts: events[0] notes what happens to "hall",
// events[1] what happens to "yard".
class MySceneViewTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        Load(PlayLevelXml({{"hall", "H", "", "", 1}, {"yard", "Y", "", "", 0, "2400 1080"}}));
        for (const char* name : {"hall", "yard"}) {
            ka::CScene& scene = Scene(name);
            // The push comes before the index is taken, so saved.size() - 1 is 0 for "hall" and 1
            // for "yard", and saved and events share their numbering.
            saved.push_back(scene.GetScripts());
            scene.SetScripts(&events[saved.size() - 1]);
        }
        view.SetSize(1920, 1080);
    }
    void TearDown() override
    {
        // The recorders are members of this fixture, so the scenes get their own scripts back
        // before the base class takes the level down.
        Scene("hall").SetScripts(saved[0]);
        Scene("yard").SetScripts(saved[1]);
        PlayTest::TearDown();
    }

    ka::CMySceneView view;
    ka::test::ScriptedScene events[2];
    std::vector<ka::ISceneScripts*> saved;
};

TEST_F(MySceneViewTest, CloseSceneShowsTheNewSceneUnopenedAndReopenOpensItOnce)
{
    view.SetScene(&Scene("hall"));
    ASSERT_EQ(events[0].events, std::vector<std::string>{"open"});

    view.CloseScene(&Scene("yard"));
    EXPECT_EQ(view.GetScene(), &Scene("yard"));
    EXPECT_EQ(events[0].events, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(events[1].events.empty()) << "not opened yet";
    EXPECT_EQ(Scene("yard").GetOpenCount(), 0);
    // "yard" is 2400 wide in a 1920 wide view: 1920 / 2400 = 0.8.
    EXPECT_FLOAT_EQ(view.GetScale().X, 0.8f) << "drawn at its own size while black";

    view.ReopenScene(&Scene("yard"));
    EXPECT_EQ(view.GetScene(), &Scene("yard"));
    EXPECT_EQ(events[1].events, std::vector<std::string>{"open"}) << "opened, not closed first";
    EXPECT_EQ(events[0].events.size(), 2u) << "the old scene is not closed twice";
    EXPECT_EQ(Scene("yard").GetOpenCount(), 1);
}

TEST_F(MySceneViewTest, CloseSceneWithNothingShownOnlyShows)
{
    // With no old scene there is nothing to close, and the new one still waits for ReopenScene.
    view.CloseScene(&Scene("hall"));
    EXPECT_EQ(view.GetScene(), &Scene("hall"));
    EXPECT_TRUE(events[0].events.empty());
}

} // namespace
