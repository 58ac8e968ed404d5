#include "scene/AreaObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene_fixture.h"

#include <cstring>

using namespace ka;
using namespace ka::test;

namespace {

// Two scenes with 3 and 1 plain objects; "hall" holds a group "box" with the
// children "lid" and "lid.2".
RecordBytes TwoScenes()
{
    return LevelRecordBytes(
        "level", {SceneRecordBytes(
                      "hall", 100, kSceneStart, 1920, 1080,
                      {AreaRecord("door", 1, kSquare100), AreaRecord("", 2, kSquare100),
                       GroupRecord("box", 3, {AreaRecord("lid", 4, kSquare100), AreaRecord("lid.2", 5, kSquare100)})}),
                  SceneRecordBytes("yard", 200, 0, 1920, 1080, {AreaRecord("tree", 6, kSquare100)})});
}

class Saver final : public CSavableState {
public:
    bool SaveState() override { return ++saves > 0; }
    int saves = 0;
};

} // namespace

TEST_F(SceneTest, LevelStateSizeMatchesWhatItWrites)
{
    // Plain objects only: 4 + (8 + 8 + 36) + (8 + 8 + 12) = 84 with no scripts.
    CQuestLevel& plain = Build(
        LevelRecordBytes("level", {SceneRecordBytes("a", 1, kSceneStart, 10, 10,
                                                    {AreaRecord("x", 1, kSquare100), AreaRecord("y", 2, kSquare100),
                                                     AreaRecord("z", 3, kSquare100)}),
                                   SceneRecordBytes("b", 2, 0, 10, 10, {AreaRecord("w", 4, kSquare100)})}));
    EXPECT_EQ(plain.GetStateSize(), 84);
    CSaveWriter w;
    w.Allocate(plain.GetStateSize());
    plain.SaveState(w);
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.GetPosition(), 84);
}

TEST_F(SceneTest, LevelStateRoundTripAndRefusals)
{
    CQuestLevel& l = Build(TwoScenes());
    l.FindObjectByPath("yard/tree")->SetFlags(4 | 128);
    l.FindScene("hall")->Open();
    CSaveWriter w;
    w.Allocate(l.GetStateSize() + 16); // the game hands the rest of the file too
    l.SaveState(w);
    ASSERT_FALSE(w.Failed());
    const std::vector<std::uint8_t> saved(w.GetData(), w.GetData() + w.GetSize());

    {
        CQuestLevel fresh;
        RecordBlock again(TwoScenes());
        fresh.Build(reinterpret_cast<const LevelRecord*>(again.Data()), nullptr);
        EXPECT_TRUE(fresh.LoadState(saved.data(), static_cast<std::int32_t>(saved.size())));
        EXPECT_EQ(fresh.FindObjectByPath("yard/tree")->GetFlags(), 4 | 128);
        EXPECT_EQ(fresh.FindScene("hall")->GetOpenCount(), 1);
    }

    // A refused state leaves the level as it was, also when it fails only
    // after an earlier scene has taken its part.
    l.FindObjectByPath("yard/tree")->SetFlags(4);
    l.FindObjectByPath("hall/door")->SetFlags(4 | 64);
    CSaveWriter before;
    before.Allocate(l.GetStateSize());
    l.SaveState(before);
    ASSERT_FALSE(before.Failed());
    const std::vector<std::uint8_t> kept(before.GetData(), before.GetData() + before.GetSize());

    const std::size_t hallState = 8 + 12 + 12 + (16 + 12 + 12);
    const Damage cases[] = {
        {"another scene count", 0, 3, saved.size()},
        {"another guid of the first scene", 4, 101, saved.size()},
        {"another guid of the second scene", 4 + 8 + hallState, 201, saved.size()},
        {"an object of another guid", 4 + 8 + 8, 9, saved.size()},
        {"a short block", 0, 2, static_cast<std::size_t>(l.GetStateSize()) - 1},
        {"an empty block", 0, 2, 0},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<std::uint8_t> bad = Damaged(saved, c);
        auto heap = std::make_unique<std::uint8_t[]>(bad.size() + 1);
        if (!bad.empty()) std::memcpy(heap.get(), bad.data(), bad.size());
        EXPECT_FALSE(l.LoadState(heap.get(), static_cast<std::int32_t>(bad.size())));
        CSaveWriter after;
        after.Allocate(l.GetStateSize());
        l.SaveState(after);
        EXPECT_EQ(std::vector<std::uint8_t>(after.GetData(), after.GetData() + after.GetSize()), kept);
    }
    EXPECT_GE(env.CountLog("level 'level'"), 6);
}

TEST_F(SceneTest, ObjectPaths)
{
    CQuestLevel& l = Build(TwoScenes());
    struct Case {
        const char* path;
        const char* found; // name, or null for none
    } cases[] = {
        {"hall/door", "door"},       {"yard/tree", "tree"},         {"hall/", ""}, // the object with an empty name
        {"door", nullptr},                                                         // no slash
        {"cellar/door", nullptr},                                                  // no such scene
        {"hall/tree", nullptr},                                                    // another scene's object
        {"hall/box.lid", "lid"},                                                   // a group's child
        {"hall/box.lid.2", "lid.2"}, {"hall/box.nothing", nullptr}, {"hall/door.lid", nullptr}, // not a group
        {"hall/lid", nullptr},    // children only through the dot
        {"hall/door/x", nullptr}, // only the first slash splits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSceneObject* object = l.FindObjectByPath(c.path);
        if (!c.found) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetName().CStr(), c.found);
    }
    EXPECT_EQ(l.FindSceneById(200), l.FindScene("yard"));
    EXPECT_EQ(l.FindSceneById(7), nullptr);
}

// The whole text after the slash names an object first; only when no object
// of the scene has that name does the dot reach into a group.
TEST_F(SceneTest, ObjectPathsWithDotsInTopLevelNames)
{
    CQuestLevel& l = Build(LevelRecordBytes(
        "level",
        {SceneRecordBytes(
            "hall", 1, kSceneStart, 10, 10,
            {AreaRecord("lamp.2", 1, kSquare100), AreaRecord("box.lid", 2, kSquare100),
             GroupRecord("box", 3, {AreaRecord("lid", 4, kSquare100), AreaRecord("hinge", 5, kSquare100)})})}));
    struct Case {
        const char* path;
        std::uint64_t guid; // of the object found, 0 for none
    } cases[] = {
        {"hall/lamp.2", 1},    // a top-level name with a dot, no group "lamp"
        {"hall/box.lid", 2},   // the top-level object, not the group's child of that name
        {"hall/box.hinge", 5}, // no such top-level name: the group's child
        {"hall/lamp.3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSceneObject* object = l.FindObjectByPath(c.path);
        EXPECT_EQ(object ? object->GetGuid() : 0, c.guid);
    }
}

TEST_F(SceneTest, LevelWithoutScriptsAndItsSaveRequest)
{
    Saver saver;
    block = std::make_unique<RecordBlock>(TwoScenes());
    CQuestLevel l(&saver);
    l.Build(reinterpret_cast<const LevelRecord*>(block->Data()), &saver);
    EXPECT_FALSE(l.IsBusy());
    EXPECT_TRUE(l.RequestSave());
    EXPECT_EQ(saver.saves, 1);
    EXPECT_STREQ(l.GetName().CStr(), "level");
    EXPECT_EQ(l.GetStartScene(), l.FindScene("hall"));
    EXPECT_EQ(l.GetPlaceholders().Image()->GetScene(), l.FindScene("hall"));
    CQuestLevel none;
    EXPECT_FALSE(none.RequestSave());
}
