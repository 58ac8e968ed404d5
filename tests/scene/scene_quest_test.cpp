// A scene of a small quest.xml built through the quest data, as the game
// builds it, and drawn into the null device.
#include "scene/GroupObject.h"
#include "scene/quest/QuestData.h"
#include "scene_fixture.h"
#include "tests/support/TempDir.h"

using namespace ka;
using namespace ka::test;

TEST_F(SceneTest, QuestSceneDrawsItsObjectsInOrder)
{
    env.WriteFile("properties/quest.xml",
                  vx::test::ReadFileBytes(std::string(VX_SOURCE_DIR) + "/tests/scene/data/scene_quest.xml"));
    CQuestData::Instance().Load();
    const std::unique_ptr<CQuestLevel> l = CQuestLevel::Create("tests", nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(CQuestLevel::Create("elsewhere", nullptr), nullptr);
    CScene& room = *l->GetStartScene();
    ASSERT_EQ(room.GetObjectCount(), 6u);
    EXPECT_EQ(env.CountLog("not_declared"), 1); // the missing texture: one line

    env.BeginFrame();
    room.Draw(env.Renderer());
    // Last record first: floor; the hidden secret is skipped; the ghost draws
    // nothing; the group draws its children last to first (book2, book1); the
    // lamp on top. Floor and book2 share a texture and go to the device as one
    // batch.
    std::vector<const void*> textures;
    std::vector<unsigned> quads;
    for (const auto& d : env.Draws()) {
        textures.push_back(d.textures[0]);
        quads.push_back(d.primitiveCount / 2);
    }
    EXPECT_EQ(textures,
              (std::vector<const void*>{DeviceTextureOf("blue"), DeviceTextureOf("green"), DeviceTextureOf("red")}));
    EXPECT_EQ(quads, (std::vector<unsigned>{2, 1, 1}));

    EXPECT_NE(l->FindObjectByPath("room/books.book2"), nullptr);
    EXPECT_EQ(l->GetStateSize(), 4 + (8 + 8 + 12 + (16 + 24) + 12 + 12 + 12 + 12) + (8 + 8));
}
