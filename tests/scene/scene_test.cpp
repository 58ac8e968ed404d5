/*
 * Runs small levels, built from records in memory, through drawing, clicking, lookups and opening,
 * and checks the draw calls, script calls and message boxes that result. Record order rules the
 * scene: it is drawn from the last record to the first, while clicks are offered from the first to
 * the last, so what is seen on top is also asked first. ScriptedScene stands in for the game's
 * scripts, noting each object it is offered and taking only those a test names. Lookups that fail
 * hand back a placeholder instead of null.
 */
#include "scene/AreaObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/SceneView.h"
#include "scene_fixture.h"

using namespace ka;
using namespace ka::test;

namespace {

// Two pictures on the same spot (the earlier record on top) and an area under
// both; scene "room" is the start scene.
RecordBytes OverlapLevel()
{
    // The image rectangles give a centre and a size, so both pictures span 0 to 100 on each axis,
    // the same square as the area. A click at (50, 50) therefore hits all three objects.
    return LevelRecordBytes("level", {SceneRecordBytes("room", 11, kSceneStart, 1920, 1080,
                                                       {ImageRecord("top", 1, "red", {50, 50, 100, 100}),
                                                        ImageRecord("below", 2, "blue", {50, 50, 100, 100}),
                                                        AreaRecord("floor", 3, kSquare100)})});
}

// The callback receives nothing but the item, so what it saw has to go through a global; tests
// clear it before each click they check.
std::vector<std::string> g_WrongItems;
void RecordWrongItem(const vx::misc::CHashedString& item) { g_WrongItems.push_back(item.CStr()); }

} // namespace

TEST_F(SceneTest, BuiltFromItsRecord)
{
    CQuestLevel& l = Build(LevelRecordBytes(
        "level",
        {SceneRecordBytes("room", 0x1234, kSceneStart | kSceneCloseup, 2400, 1080,
                          {AreaRecord("a", 1, kSquare100), AreaRecord("b", 2, kSquare100)}, {100, 20, 1800, 1000})}));
    CScene* scene = l.FindScene("room");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetGuid(), 0x1234u);
    EXPECT_EQ(scene->GetSize(), vx::misc::IntVector(2400, 1080));
    EXPECT_EQ(scene->GetWorkArea(), vx::misc::IntRect(100, 20, 1800, 1000));
    EXPECT_TRUE(scene->HasFlag(kSceneCloseup));
    ASSERT_EQ(scene->GetObjectCount(), 2u);
    // Depth is the negated record position counted from 1, so the first object gets -1 and the
    // second -2.
    EXPECT_FLOAT_EQ(scene->GetObjects()[0]->GetDepth(), -1.0f);
    EXPECT_FLOAT_EQ(scene->GetObjects()[1]->GetDepth(), -2.0f);
    EXPECT_TRUE(scene->GetObjects()[1]->GetPath() == "room/b");
    EXPECT_EQ(scene->GetLevel(), &l);
    // The scene runs on its level's time group, not on one of its own.
    EXPECT_EQ(scene->GetTimeGroup(), l.GetTimeGroup());
}

TEST_F(SceneTest, EarlierRecordIsDrawnOnTopAndClickedFirst)
{
    CQuestLevel& l = Build(OverlapLevel());
    CScene& scene = *l.GetStartScene();
    ScriptedScene scripts;
    scene.SetScripts(&scripts);

    env.BeginFrame();
    scene.Draw(env.Renderer());
    const auto& draws = env.Draws();
    ASSERT_EQ(draws.size(), 2u); // the area draws nothing
    EXPECT_EQ(draws[0].textures[0], DeviceTextureOf("blue"));
    EXPECT_EQ(draws[1].textures[0], DeviceTextureOf("red")); // last, on top
    EXPECT_EQ(scripts.overlayDraws, 1);

    // A refusal passes the click on to the next object under the point, and the first taker ends
    // the walk, so "floor" is never asked.
    scripts.takes = {"below"};
    EXPECT_TRUE(scene.OnClick({50, 50}, KeyString()));
    EXPECT_EQ(scripts.offered, (std::vector<std::string>{"top", "below"})); // refused by "top", taken by "below"

    // The list of offers grows across clicks, so it is emptied before the second one. With no
    // taker left, the walk reaches the last object and the click returns false.
    scripts.offered.clear();
    scripts.takes.clear();
    EXPECT_FALSE(scene.OnClick({50, 50}, KeyString()));
    EXPECT_EQ(scripts.offered, (std::vector<std::string>{"top", "below", "floor"}));
}

TEST_F(SceneTest, HiddenObjectsAreNotDrawnButStillOfferedToTheScripts)
{
    CQuestLevel& l = Build(OverlapLevel());
    CScene& scene = *l.GetStartScene();
    ScriptedScene scripts;
    scene.SetScripts(&scripts);
    // Hiding the top picture removes its draw, but the scene still offers it first; refusing a
    // hidden object is left to the scripts.
    scene.FindObject("top")->AddFlags(kObjectHidden);
    env.BeginFrame();
    scene.Draw(env.Renderer());
    ASSERT_EQ(env.Draws().size(), 1u);
    EXPECT_EQ(env.Draws()[0].textures[0], DeviceTextureOf("blue"));
    scene.OnClick({50, 50}, KeyString());
    EXPECT_EQ(scripts.offered.front(), "top");

    CScene bare; // without scripts a click is never taken
    EXPECT_FALSE(bare.OnClick({50, 50}, KeyString()));
}

TEST_F(SceneTest, RefusedHeldItemTellsTheWrongItemCallback)
{
    CQuestLevel& l = Build(OverlapLevel());
    CScene& scene = *l.GetStartScene();
    ScriptedScene scripts;
    // Only "top" expects items, so the other two objects under the click add nothing to the
    // callback's list.
    scripts.expects["top"] = {"room/key", "room/coin"};
    scene.SetScripts(&scripts);
    SetWrongItemCallback(RecordWrongItem);
    g_WrongItems.clear();
    EXPECT_FALSE(scene.OnClick({50, 50}, KeyString("room/stick")));
    // The callback gets the items the object expects, one call for each in their order, and not
    // the refused "room/stick".
    EXPECT_EQ(g_WrongItems, (std::vector<std::string>{"room/key", "room/coin"}));
    EXPECT_EQ(scripts.offered[0], "top with room/stick");
    g_WrongItems.clear();
    EXPECT_FALSE(scene.OnClick({50, 50}, KeyString())); // an empty hand calls nothing
    EXPECT_TRUE(g_WrongItems.empty());
    // The callback is set globally and would outlive this test, so it is removed for those that
    // run after it.
    SetWrongItemCallback(nullptr);
}

TEST_F(SceneTest, TypedLookups)
{
    CQuestLevel& l = Build(OverlapLevel());
    CScene& scene = *l.GetStartScene();
    EXPECT_EQ(scene.GetImage("top"), scene.FindObject("top"));
    EXPECT_TRUE(env.MessageBoxes().empty());

    // The Get lookups report a missing object or a wrong type in a message box and return the
    // level's placeholder, so callers can use the result without a null check.
    CImageObject* image = scene.GetImage("floor"); // an area, not an image
    EXPECT_EQ(image, l.GetPlaceholders().Image());
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(env.MessageBoxes()[0].text,
              "Can't find object or object has different type.\nId: 'floor'  Type: 'Image'  Scene: 'room'.");

    // Emptied so that the box read at index 0 further down is the one from GetArea.
    env.ClearMessageBoxes();
    CGroupObject* group = nullptr;
    // The Find lookups give the same placeholder through the out parameter but report the failure
    // only by returning false.
    EXPECT_FALSE(scene.FindGroup("nothing", group)); // silent
    EXPECT_EQ(group, l.GetPlaceholders().Group());
    EXPECT_TRUE(env.MessageBoxes().empty());
    CAreaObject* area = nullptr;
    EXPECT_TRUE(scene.FindArea("floor", area));
    EXPECT_STREQ(area->GetName().CStr(), "floor");
    EXPECT_EQ(scene.GetArea("top"), l.GetPlaceholders().Area());
    EXPECT_EQ(env.MessageBoxes()[0].text,
              "Can't find object or object has different type.\nId: 'top'  Type: 'Area'  Scene: 'room'.");
}

TEST_F(SceneTest, WithoutAStartSceneLookupsStillReturnPlaceholders)
{
    // Flags of 0 leave the level without a start scene, so the placeholders come from the shared
    // empty set instead.
    CQuestLevel& l = Build(LevelRecordBytes("level", {SceneRecordBytes("room", 1, 0, 100, 100, {})}));
    EXPECT_EQ(l.GetStartScene(), nullptr);
    CScene& scene = *l.FindScene("room");
    CImageObject* image = scene.GetImage("missing");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, CLevelPlaceholders::Empty().Image());
    EXPECT_TRUE(image->GetName().IsEmpty());
    // The placeholder has no picture of its own, so code that goes on to use its image has to
    // allow for null.
    EXPECT_EQ(image->GetImage(), nullptr);
    ASSERT_NE(scene.GetGroup("missing"), nullptr);
    EXPECT_EQ(scene.GetGroup("missing")->GetChildCount(), 0u);
}

TEST_F(SceneTest, OpenCountIsCappedAndTheViewReopensTheSameScene)
{
    CQuestLevel& l = Build(OverlapLevel());
    CScene& scene = *l.GetStartScene();
    ScriptedScene scripts;
    scene.SetScripts(&scripts);
    CSceneView view;
    view.SetSize(1920, 1080);
    view.SetScene(&scene);
    EXPECT_EQ(scene.GetOpenCount(), 1);
    // Setting the scene that is already shown closes it and opens it again. Three opens in total
    // give counts of 1, 2 and 2, since the count stops at 2.
    view.SetScene(&scene);
    view.SetScene(&scene);
    EXPECT_EQ(scene.GetOpenCount(), 2);
    EXPECT_EQ(scripts.events, (std::vector<std::string>{"open", "close", "open", "close", "open"}));
    // A null scene closes the current one and leaves the view empty.
    view.SetScene(nullptr);
    EXPECT_EQ(view.GetScene(), nullptr);
    EXPECT_EQ(scripts.events.back(), "close");
}

TEST_F(SceneTest, EmptySceneDrawsNothingAndSavesEightBytes)
{
    CQuestLevel& l = Build(LevelRecordBytes("level", {SceneRecordBytes("room", 1, kSceneStart, 100, 100, {})}));
    CScene& scene = *l.GetStartScene();
    env.BeginFrame();
    scene.Draw(env.Renderer());
    EXPECT_TRUE(env.Draws().empty());
    // With no objects this is the scene's own fixed share; objects add their state to it.
    EXPECT_EQ(scene.GetStateSize(), 8);
}

TEST_F(SceneTest, MissingTexturesDrawAndHitNothingWithOneLineEach)
{
    CQuestLevel& l = Build(
        LevelRecordBytes("level", {SceneRecordBytes("room", 1, kSceneStart, 1920, 1080,
                                                    {ImageRecord("ghost", 1, "no_such_picture", {50, 50, 100, 100}),
                                                     ImageRecord("real", 2, "green", {50, 50, 100, 100})})}));
    CScene& scene = *l.GetStartScene();
    // The log line is already there once the level is built, before anything is drawn.
    EXPECT_EQ(env.CountLog("no_such_picture"), 1);
    env.BeginFrame();
    scene.Draw(env.Renderer());
    EXPECT_EQ(env.Draws().size(), 1u);
    // Both pictures have the same rectangle, so the ghost misses because it has no texture and not
    // because of where the point lies.
    EXPECT_FALSE(scene.FindObject("ghost")->HitTest({50, 50}));
    EXPECT_TRUE(scene.FindObject("real")->HitTest({50, 50}));
}
