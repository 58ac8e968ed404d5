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
    static std::string Demo(const char* file)
    {
        return vx::test::ReadFileBytes(std::string(VX_DEMO_DATA_DIR) + "/properties/" + file);
    }
    // From the built images when `binary`, else from the XML.
    void LoadDemo(bool binary)
    {
        CMinigameRegistry::Instance().Register(
            "demo_dial", [](const vx::misc::CHashedString&) -> CMinigameBase* { return new TestPuzzle; });
        if (binary) {
            env.WriteFile("properties/quest.bindump", Demo("quest.bindump"));
            env.WriteFile("properties/quest_script.bindump", Demo("quest_script.bindump"));
        } else {
            env.WriteFile("properties/quest.xml", Demo("quest.xml"));
        }
        CQuestData::Instance().Load();
        CScriptManager::Instance().Load();
        level = CQuestLevel::Create("demo_manor", &saver);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->GetScripts(), nullptr);
        EXPECT_EQ(CQuestData::Instance().IsBuilt(), !binary);
        EXPECT_EQ(CScriptManager::Instance().IsBuilt(), !binary);
    }
    // Opens the gallery, clicks the lantern, steps time; the saved state.
    std::vector<std::uint8_t> Run(bool binary)
    {
        LoadDemo(binary);
        if (!level) return {};
        level->StartScripts();
        level->FindScene("gallery")->Open();
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_TRUE(Click("lantern", "", "gallery"));
        for (int i = 0; i < 60; ++i) Frame();
        return Save();
    }
};

TEST_F(DemoQuestTest, TheBuiltImagesRunLikeTheXml)
{
    const std::vector<std::uint8_t> fromXml = Run(false);
    const std::vector<std::uint8_t> fromImages = Run(true);
    ASSERT_FALSE(fromXml.empty());
    EXPECT_EQ(fromImages, fromXml);
}

TEST_F(DemoQuestTest, TheManorRunsAndItsStateRoundTrips)
{
    LoadDemo(false);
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
