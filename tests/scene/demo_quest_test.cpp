// The demo quest's second level on the real services: its scenes open, a
// click by object name runs the blocks, and the saved state reloads into a
// fresh level that saves the same bytes again.
#include "tests/scene/block_fixture.h"
#include "tests/support/TempDir.h"

using namespace ka;
using namespace ka::test;

namespace {

class DemoQuestTest : public BlockTest {
protected:
    void LoadDemo()
    {
        CMinigameRegistry::Instance().Register("demo_dial", [](const vx::misc::CHashedString&) -> CMinigameBase* {
            return new TestPuzzle;
        });
        const std::string xml = vx::test::ReadFileBytes(std::string(VX_DEMO_DATA_DIR) + "/properties/quest.xml");
        ASSERT_FALSE(xml.empty());
        env.WriteFile("properties/quest.xml", xml);
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        level = CQuestLevel::Create("demo_manor", &saver);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->GetScripts(), nullptr);
    }
};

TEST_F(DemoQuestTest, TheManorRunsAndItsStateRoundTrips)
{
    LoadDemo();
    for (const char* scene : {"gallery", "cellar", "study", "chest_closeup"})
        EXPECT_NE(level->FindScene(scene), nullptr) << scene;
    level->StartScripts();
    level->FindScene("gallery")->Open();
    for (int i = 0; i < 60; ++i) Frame();
    const std::vector<std::uint8_t> before = Save();
    EXPECT_TRUE(Click("lantern", "", "gallery"));
    for (int i = 0; i < 60; ++i) Frame();
    const std::vector<std::uint8_t> state = Save();
    ASSERT_FALSE(state.empty());
    EXPECT_NE(state, before) << "the click is in the saved state";
    level = CQuestLevel::Create("demo_manor", &saver);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->LoadState(state.data(), static_cast<std::int32_t>(state.size())));
    level->StartScripts();
    EXPECT_EQ(Save(), state);
}

} // namespace
