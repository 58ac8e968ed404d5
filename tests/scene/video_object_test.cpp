/*
 * Builds video objects from generated records and checks when they hold a player, when they keep
 * their play mark and what they save. The mark and the player are separate: the mark decides
 * whether opening the scene starts the video, while the player exists only as long as the video
 * runs. Time moves in frames, first the environment's step and then the object's Update, so a
 * video ends only when both are called. Most tests drive one object directly; the last one opens
 * and closes a whole scene.
 */
#include "record_builder.h"
#include "scene/GroupObject.h"
#include "scene/VideoObject.h"
#include "scene_fixture.h"
#include "video/Video.h"

#include <cstring>

using namespace ka;
using namespace ka::test;

namespace {

// Videos of 10 frames, 40 ms each (400 ms), 64 by 48 pixels.
class VideoObjectTest : public SceneTest {
protected:
    // The base class has to set up the environment before files can be written into it. Both
    // videos are there before a test opens an object that names them.
    void SetUp() override
    {
        SceneTest::SetUp();
        env.WriteVideo("videos/fire.webm");
        env.WriteVideo("videos/fire_alpha.webm");
        env.Step(16);
    }

    // Both vectors hold pointers, so a reference returned earlier stays valid when a later call
    // makes the vectors grow. The record is kept as long as the object loaded from it.
    CVideoObject& Make(bool play, bool loop, const char* video = "videos/fire.webm", const char* alpha = "",
                       const Placement& p = {500, 500, 128, 96})
    {
        blocks.push_back(std::make_unique<RecordBlock>(VideoRecord("fire", 5, video, alpha, p, play, loop)));
        objects.push_back(std::make_unique<CVideoObject>(&scene));
        objects.back()->LoadFromRecord(&blocks.back()->Record());
        return *objects.back();
    }
    bool Marked(const CVideoObject& v) const { return (v.GetVideoFlags() & CVideoObject::kPlayMark) != 0; }
    // Frames until the one-shot video has gone (or the limit).
    void PlayFor(CVideoObject& v, int ms)
    {
        // Leaves as soon as the player is gone, so ms is an upper limit. A looping video runs the
        // full count: 1000 ms gives 63 frames of 16 ms, 1008 ms in all.
        for (int t = 0; t < ms && v.HasPlayer(); t += 16) {
            env.Step(16);
            v.Update();
        }
    }

    // Declared before the objects, which hold its address, so that it is destroyed after them.
    CScene scene;
    std::vector<std::unique_ptr<RecordBlock>> blocks;
    std::vector<std::unique_ptr<CVideoObject>> objects;
};

} // namespace

TEST_F(VideoObjectTest, LoopingVideoKeepsItsMark)
{
    CVideoObject& v = Make(true, true);
    EXPECT_TRUE(v.IsLooping());
    v.OnSceneOpen();
    ASSERT_TRUE(v.HasPlayer());
    EXPECT_EQ(v.GetDuration(), 400);
    // Two and a half times the 400 ms length, so the video must have started over.
    PlayFor(v, 1000);
    EXPECT_TRUE(v.HasPlayer()); // it loops
    v.OnSceneClose();
    EXPECT_FALSE(v.HasPlayer());
    EXPECT_TRUE(Marked(v));
    v.OnSceneOpen();
    EXPECT_TRUE(v.HasPlayer()); // plays again at the next opening
}

TEST_F(VideoObjectTest, OneShotVideoDisappearsAtItsEndAndDoesNotReturn)
{
    CVideoObject& v = Make(true, false);
    v.OnSceneOpen();
    ASSERT_TRUE(v.HasPlayer());
    PlayFor(v, 2000);
    EXPECT_FALSE(v.HasPlayer()); // released at its end
    EXPECT_TRUE(Marked(v));      // until the scene closes
    // Without a player the object neither takes hits nor draws a quad, even though its mark is
    // still set.
    EXPECT_FALSE(v.HitTest({500, 500}));
    env.BeginFrame();
    v.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u);
    v.OnSceneClose();
    EXPECT_FALSE(Marked(v));
    v.OnSceneOpen();
    EXPECT_FALSE(v.HasPlayer());

    // Closed during the video: the mark goes, and the saved state keeps that.
    CVideoObject& w = Make(true, false);
    w.OnSceneOpen();
    w.OnSceneClose();
    EXPECT_FALSE(Marked(w));
    CSaveWriter out;
    // The state is 12 bytes; the word that carries the flags and the play bit is the last four, at
    // offset 8.
    out.Allocate(12);
    w.SaveState(out);
    std::int32_t word = 0;
    std::memcpy(&word, out.GetData() + 8, 4);
    EXPECT_EQ(word & CVideoObject::kSavedPlayBit, 0);
}

TEST_F(VideoObjectTest, PlayAndStopCommands)
{
    CVideoObject& once = Make(false, false);
    once.OnSceneOpen();
    EXPECT_FALSE(once.HasPlayer()); // animation_flags 0 shows nothing until played
    once.Play();
    EXPECT_TRUE(once.HasPlayer());
    EXPECT_FALSE(Marked(once)); // a one-shot keeps its mark as it was
    once.Stop();
    EXPECT_FALSE(once.HasPlayer());

    CVideoObject& loop = Make(false, true);
    // Played without opening a scene first: the command alone creates the player. For a looping
    // video it also sets the mark, and Stop clears it again.
    loop.Play();
    EXPECT_TRUE(loop.HasPlayer());
    EXPECT_TRUE(Marked(loop));
    loop.Stop();
    EXPECT_FALSE(loop.HasPlayer());
    EXPECT_FALSE(Marked(loop));
}

TEST_F(VideoObjectTest, AFailedPlayerLeavesNoPlayerAndTheMessage)
{
    CVideoObject& v = Make(true, false, "videos/missing.webm");
    // The file was never written, so the player cannot be made. The duration then reads 0, not an
    // old or negative value.
    v.OnSceneOpen();
    EXPECT_FALSE(v.HasPlayer());
    ASSERT_FALSE(env.MessageBoxes().empty());
    EXPECT_EQ(env.MessageBoxes().back().caption, "Error");
    EXPECT_EQ(v.GetDuration(), 0);
}

TEST_F(VideoObjectTest, TranslucentWithItsAlphaCompanion)
{
    CVideoObject& v = Make(true, true, "videos/fire.webm", "videos/fire_alpha.webm");
    EXPECT_TRUE(v.GetVideoFlags() & CVideoObject::kHasAlphaVideo);
    v.OnSceneOpen();
    EXPECT_TRUE(v.HasPlayer());
    CVideoObject& opaque = Make(true, true);
    EXPECT_FALSE(opaque.GetVideoFlags() & CVideoObject::kHasAlphaVideo);
}

TEST_F(VideoObjectTest, HitsOnlyWhilePlayingOnItsRectangle)
{
    CVideoObject& v = Make(true, true);
    // The mark is set by the record, but hits depend on the player.
    EXPECT_FALSE(v.HitTest({500, 500})); // not playing
    v.OnSceneOpen();
    EXPECT_TRUE(v.HitTest({500, 500}));
    // The placement is the centre: 128 by 96 at 500, 500 starts at 436, 452, so this point lies
    // one pixel inside the corner.
    EXPECT_TRUE(v.HitTest({437, 453}));
    EXPECT_FALSE(v.HitTest({435, 500})); // left of 500 - 64
    CVideoObject& flat = Make(true, true, "videos/fire.webm", "", {500, 500, 0, 96});
    flat.OnSceneOpen();
    EXPECT_FALSE(flat.HitTest({500, 500})); // a zero size never hits

    env.BeginFrame();
    v.Update();
    v.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 1u);
}

TEST_F(VideoObjectTest, StateWordHasBit30AndLoadingStartsNothing)
{
    CVideoObject& v = Make(true, false);
    v.SetFlags(8);
    CSaveWriter out;
    out.Allocate(v.GetStateSize());
    v.SaveState(out);
    std::int32_t word = 0;
    std::memcpy(&word, out.GetData() + 8, 4);
    // The play mark is saved as bit 30, next to the object's own flags: 0x40000000 with 8 gives
    // 0x40000008.
    EXPECT_EQ(word, 0x40000000 | 8);

    // Its record says not to play, so a mark found after loading can only come from the saved
    // word.
    CVideoObject& fresh = Make(false, false);
    CSaveReader in(out.GetData(), out.GetSize());
    EXPECT_TRUE(fresh.LoadState(in));
    EXPECT_TRUE(Marked(fresh));
    EXPECT_FALSE(fresh.HasPlayer());
    EXPECT_EQ(fresh.GetFlags(), 8);
    const auto clone = v.Clone();
    EXPECT_FALSE(static_cast<CVideoObject&>(*clone).HasPlayer());
}

TEST_F(VideoObjectTest, SceneOpensItsVideosAndThoseOfItsGroups)
{
    // One looping video directly in the scene and a one-shot inside a group, so opening and
    // closing must reach the group's children too.
    CQuestLevel& l = Build(LevelRecordBytes(
        "level", {SceneRecordBytes("room", 1, kSceneStart, 1920, 1080,
                                   {VideoRecord("top", 1, "videos/fire.webm", "", {100, 100, 64, 48}, true, true),
                                    GroupRecord("g", 2,
                                                {VideoRecord("inner", 3, "videos/fire.webm", "", {200, 200, 64, 48},
                                                             true, false)})})}));
    CScene& room = *l.GetStartScene();
    auto& top = static_cast<CVideoObject&>(*room.FindObject("top"));
    auto& inner = static_cast<CVideoObject&>(*static_cast<CGroupObject&>(*room.FindObject("g")).GetChildren()[0]);
    EXPECT_FALSE(top.HasPlayer());
    room.Open();
    EXPECT_TRUE(top.HasPlayer());
    EXPECT_TRUE(inner.HasPlayer());
    room.Close();
    EXPECT_FALSE(top.HasPlayer());
    EXPECT_FALSE(inner.HasPlayer());
    // The close rule for one-shots holds inside a group as well: the mark is dropped.
    EXPECT_FALSE(Marked(inner));
    EXPECT_NE(l.GetPlaceholders().Video(), nullptr);
}
