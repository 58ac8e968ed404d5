/*
 * Builds scene clip objects from records and checks their placement, playback, hit tests and saved
 * state against known clips. The fixture writes a half-opaque picture, registers it as a texture,
 * then loads the clip table that refers to it. A test makes objects by clip id, moves the clock
 * with the environment's steps, and reads the result from the object or from a named child of its
 * clip. Positions and hits can be worked out by hand, because the clip data and the placements use
 * round numbers.
 */
#include "anim/ClipTable.h"
#include "anim/ImageObject.h"
#include "record_builder.h"
#include "scene/ClipObject.h"
#include "scene/Scene.h"
#include "sound/AudioManager.h"
#include "tests/anim/anim_fixture.h"
#include "tests/support/EngineEnvironment.h"

#include <gtest/gtest.h>

using namespace ka;
using namespace ka::test;
using vx::misc::FloatVector;

namespace {

// Four corners around the key point's position, x from -50 to 50 and y from -25 to 25, so the 100
// by 50 picture is shown at its own size.
const char* kSquare = R"(py="-50 -25 50 -25 50 25 -50 25")";

// "walk": one image track moving right by 100 in a second, played once, with
// a sound at its last key point, next to a looping track. "outer" shows
// "inner" through a clip view; "inner" is one 100 by 50 picture whose left
// half is opaque.
std::string Clips()
{
    return std::string(R"(<Clips>
      <Clip id="walk" w="200" h="100">
        <image id="once" vis="true" at="0" i_id="half">
          <kp t="0" p="50 50" )") +
           kSquare + R"( c="-1" itpl="true"/><kp t="1000" p="150 50" )" + kSquare +
           R"( c="-1"/>
          <sd k="1000" id="bell"/>
        </image>
        <image id="loop" vis="true" at="1" i_id="half">
          <kp t="0" p="0 0" )" +
           kSquare + R"( c="-1" itpl="true"/><kp t="4000" p="400 0" )" + kSquare +
           R"( c="-1"/>
        </image>
      </Clip>
      <Clip id="inner" w="100" h="50">
        <image id="pic" vis="true" i_id="half"><kp t="0" p="50 25" )" +
           kSquare + R"( c="-1"/></image>
      </Clip>
      <Clip id="outer" w="200" h="100">
        <clip id="view" vis="true" clip_id="inner"><kp t="0" p="100 50" )" +
           kSquare + R"( c="-1"/></clip>
      </Clip>
    </Clips>)";
}

class SceneClipObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::uint32_t> half(100 * 50);
        // Rows are 100 pixels wide, so i % 100 is the column: columns 0 to 49 are opaque and 50 to
        // 99 fully transparent. The precise hit tests depend on this split.
        for (std::size_t i = 0; i < half.size(); ++i) half[i] = (i % 100) < 50 ? 0xFFFF0000u : 0u;
        env.WritePng("pics/half.png", 100, 50, half);
        ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="pics/half.png"/></surfaces>)"
                                     R"(<group id="g"><image id="half" path="pics/half.png"/></group>)"));
        env.WriteFile("properties/clips.xml", "<?xml version=\"1.0\"?>\n" + Clips());
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        env.Step(1000);
    }
    void TearDown() override
    {
        // The objects show clips found by id in the table, so they go before the table is
        // released.
        objects.clear();
        vx::misc::anim::CClipTable::Instance().Release();
    }

    // Records and objects are kept behind unique_ptr, so their addresses hold while the vectors
    // grow. A test may therefore call this again and go on using the first reference.
    CClipObject& Make(const char* clip, const Placement& p, bool precise, bool playing)
    {
        blocks.push_back(std::make_unique<RecordBlock>(ClipRecord("obj", 9, clip, p, precise, playing)));
        objects.push_back(std::make_unique<CClipObject>(&scene));
        objects.back()->LoadFromRecord(&blocks.back()->Record());
        return *objects.back();
    }
    // The position is in the clip's own coordinates, not the scene's. The lookup is not checked
    // for null, so the name must exist in the clip.
    static FloatVector ChildPosition(CClipObject& o, const char* name)
    {
        return o.GetClip().FindObject(name)->GetPosition();
    }

    vx::test::EngineEnvironment env;
    CScene scene;
    std::vector<std::unique_ptr<RecordBlock>> blocks;
    std::vector<std::unique_ptr<CClipObject>> objects;
};

} // namespace

TEST_F(SceneClipObjectTest, LoadsItsClipAndPlacement)
{
    CClipObject& o = Make("walk", {400, 300, 200, 100, 0.5f, vx::misc::Color(1, 2, 3, 4), true, false}, true, true);
    EXPECT_EQ(o.GetType(), SceneObjectType::Clip);
    EXPECT_EQ(o.GetPosition(), FloatVector(400, 300));
    EXPECT_EQ(o.GetSize(), FloatVector(200, 100));
    EXPECT_FLOAT_EQ(o.GetAngle(), 0.5f);
    EXPECT_TRUE(o.IsPrecise());
    EXPECT_TRUE(o.IsPlaying());
    EXPECT_FALSE(o.IsPrepared());
    EXPECT_EQ(o.GetClip().GetColor(), vx::misc::Color(1, 2, 3, 4));
    EXPECT_EQ(o.GetClip().GetFlags() & 3u, 1u); // mirrored horizontally
    // The length of the one-shot track, whose last key is at 1000. The looping track's 4000 does
    // not count.
    EXPECT_EQ(o.GetOnceDuration(), 1000);
}

TEST_F(SceneClipObjectTest, UnmarkedClipStandsUntilRestarted)
{
    // Not marked as playing, so the update after 500 ms must leave the child where it stood.
    CClipObject& o = Make("walk", {400, 300, 200, 100}, false, false);
    o.Update();
    const FloatVector start = ChildPosition(o, "once");
    env.Step(500);
    o.Update();
    EXPECT_EQ(ChildPosition(o, "once"), start);

    o.Restart();
    EXPECT_TRUE(o.IsPlaying());
    env.Step(500);
    o.Update();
    // The track covers 100 units in 1000 ms, so 500 ms after the restart the child is 50 further
    // right.
    EXPECT_NEAR(ChildPosition(o, "once").X, start.X + 50.0f, 1.0f);

    o.Stop();
    EXPECT_FALSE(o.IsPlaying());
    env.Step(200);
    o.Update();
    // Had the clip gone on, the 200 ms would have added another 20 units, well outside the
    // tolerance of 1.
    EXPECT_NEAR(ChildPosition(o, "once").X, start.X + 50.0f, 1.0f); // no longer updated
}

TEST_F(SceneClipObjectTest, PlayingClipFirstDrawsAtTheEndOfItsOneShotParts)
{
    CClipObject& o = Make("walk", {400, 300, 200, 100}, false, true);
    env.BeginFrame();
    // The first draw does the preparation: it takes the one-shot track straight to its end, though
    // no time has been stepped since loading.
    o.Draw(env.Renderer());
    EXPECT_TRUE(o.IsPrepared());
    EXPECT_NEAR(ChildPosition(o, "once").X, 150.0f, 0.5f); // its last key point
    // The jump reaches the bell's key at 1000 without registering or playing a sound, and the clip
    // is not left muted afterwards.
    EXPECT_FALSE(o.GetClip().IsMuted());
    // The bell is never heard.
    EXPECT_EQ(vx::misc::anim::CClipObject::GetRegisteredSoundCount(), 0u);
    EXPECT_EQ(vx::sound::CAudioManager::Instance().GetPlayingSoundCount(), 0);
}

TEST_F(SceneClipObjectTest, PlainHitsTakeTheWholeRectangle)
{
    // Centred on 500, 500 with size 200 by 100, the rectangle runs from 400 to 600 across and 450
    // to 550 down. The points below lie 1 unit inside or outside those edges, except the first,
    // which is over the picture's transparent half.
    CClipObject& o = Make("outer", {500, 500, 200, 100}, false, false);
    EXPECT_TRUE(o.HitTest({525, 500})); // over a transparent pixel
    EXPECT_TRUE(o.HitTest({401, 451}));
    EXPECT_FALSE(o.HitTest({399, 500}));
    EXPECT_FALSE(o.HitTest({500, 551}));
    EXPECT_FALSE(o.IsPrepared()); // a plain hit needs no preparation
}

TEST_F(SceneClipObjectTest, PreciseHitsGoThroughNestedClips)
{
    // The view sits at the middle of the outer clip, so the nested picture covers x 450 to 550 in
    // the scene. Scene x 475 falls on picture column 25, which is opaque, and 525 on column 75,
    // which is transparent. At 420 the point is left of the view altogether.
    CClipObject& o = Make("outer", {500, 500, 200, 100}, true, false);
    EXPECT_TRUE(o.HitTest({475, 500}));  // the left, opaque half of the nested picture
    EXPECT_FALSE(o.HitTest({525, 500})); // its transparent half
    EXPECT_FALSE(o.HitTest({420, 500})); // inside the clip, outside the nested view
    EXPECT_TRUE(o.IsPrepared());

    // Twice the size: the same picture pixels.
    CClipObject& big = Make("outer", {500, 500, 400, 200}, true, false);
    // The clip now starts at x 300 and is scaled by 2: (450 - 300) / 2 = 75 in the outer clip,
    // less the view's left edge at 50, gives column 25 again. In the same way 550 gives column 75.
    EXPECT_TRUE(big.HitTest({450, 500}));
    EXPECT_FALSE(big.HitTest({550, 500}));
}

TEST_F(SceneClipObjectTest, ZeroSizesAndMissingClipsNeverHit)
{
    // Zero width is tried with a plain hit and zero height with a precise one; even the centre
    // point must miss.
    EXPECT_FALSE(Make("outer", {500, 500, 0, 100}, false, false).HitTest({500, 500}));
    EXPECT_FALSE(Make("outer", {500, 500, 200, 0}, true, false).HitTest({500, 500}));
    // An unknown id is logged once while loading. The object stays usable but has nothing to hit
    // or draw, even when marked as playing.
    CClipObject& missing = Make("no_such_clip", {500, 500, 200, 100}, false, true);
    EXPECT_EQ(env.CountLog("no_such_clip"), 1);
    EXPECT_FALSE(missing.HitTest({500, 500}));
    env.BeginFrame();
    missing.Draw(env.Renderer());
    EXPECT_EQ(env.QuadCount(), 0u);
}

TEST_F(SceneClipObjectTest, StateCarriesThePlayingMark)
{
    CClipObject& o = Make("walk", {400, 300, 200, 100}, false, true);
    o.SetFlags(4 | 64);
    CSaveWriter w;
    w.Allocate(o.GetStateSize());
    o.SaveState(w);
    // Stops the test unless all 12 bytes were written, since the word read next is the last 4 of
    // them.
    ASSERT_EQ(w.GetPosition(), 12);
    std::int32_t word = 0;
    std::memcpy(&word, w.GetData() + 8, 4);
    // The playing mark shares a word with the object's flags, as bit 0x40000000, so the word here
    // is 0x40000044.
    EXPECT_EQ(word, 0x40000000 | 4 | 64);

    // Loaded into a fresh object that was not marked: marked and prepared at
    // once, at the end of its one-shot parts.
    CClipObject& fresh = Make("walk", {400, 300, 200, 100}, false, false);
    CSaveReader r(w.GetData(), w.GetSize());
    EXPECT_TRUE(fresh.LoadState(r));
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_TRUE(fresh.IsPrepared());
    // The playing bit is taken out again on loading and does not show up among the object's flags.
    EXPECT_EQ(fresh.GetFlags(), 4 | 64);
    EXPECT_NEAR(ChildPosition(fresh, "once").X, 150.0f, 0.5f);

    const auto clone = o.Clone();
    EXPECT_TRUE(static_cast<CClipObject&>(*clone).IsPlaying());
}
