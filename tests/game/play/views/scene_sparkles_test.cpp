// The sparkles on the main scene's close-up spots: their clock, their fade,
// which spot they pick, and what stops them.
#include "game/play/views/ScenePreparation.h"
#include "game/play/views/SceneSparkles.h"
#include "tests/game/play/play_fixture.h"

#include <set>

using namespace game;
using namespace game::test;

namespace {

class SceneSparklesTest : public PlayTest {
protected:
    // "hall" with close-up spots on these objects (one exit each, in order),
    // each leading to a close-up of its own.
    void LoadSpots(const std::vector<std::string>& spots)
    {
        std::string objects, scripts;
        // Slot 0 is kept for "hall", whose objects and scripts are complete only after the loop;
        // the close-ups are added behind it.
        std::vector<SceneSpec> scenes(1);
        std::set<std::string> made;
        for (std::size_t i = 0; i < spots.size(); ++i) {
            // A repeated name makes one object but still one exit per entry: {"door", "door"}
            // gives a single area with two exits, to "nook0" and "nook1".
            if (made.insert(spots[i]).second) objects += AreaXml(spots[i], 100.0f * static_cast<float>(i), 10, 50, 50);
            const std::string nook = "nook" + std::to_string(i);
            scripts += ExitXml("e" + std::to_string(i), spots[i], nook);
            scenes.push_back({nook, "N" + std::to_string(i), "", "", 2, "800 600"});
        }
        scenes[0] = {"hall", "H", objects, scripts, 1};
        Load(PlayLevelXml(scenes));
        level->Update(); // starts the scripts, which report their exits
        // A fresh object drops the clock and the last name of an earlier call, since some tests
        // load spots more than once. The scene is set after the level's update, when the exits are
        // known.
        sparkles = CSceneSparkles();
        ASSERT_TRUE(sparkles.Init());
        sparkles.SetScene(&Scene("hall"));
    }
    // Steps 16 ms frames until the next sparkle starts (false after 30 s).
    bool RunUntilSparkle(int difficulty = kDifficultyNormal)
    {
        // 30000 / 16 is 1875 frames of 0.016 s, thus 30 s, well beyond the 20 s that a sparkle
        // takes to start.
        for (int i = 0; i < 30000 / 16; ++i) {
            sparkles.Update(0.016f, difficulty);
            if (sparkles.IsRunning()) return true;
        }
        return false;
    }
    // A sparkle ends by itself after three seconds, about 188 of these frames, which is what ends
    // the loop.
    void RunOut()
    {
        while (sparkles.IsRunning()) sparkles.Update(0.016f, kDifficultyNormal);
    }
    int Alpha() { return sparkles.GetClip().GetColor().A; }

    CSceneSparkles sparkles;
};

TEST_F(SceneSparklesTest, StartAfterTwentySecondsAtNormalDifficultyOnly)
{
    for (int difficulty : {kDifficultyNotChosen, kDifficultyNormal, kDifficultyHard}) {
        SCOPED_TRACE(difficulty);
        LoadSpots({"a", "b"});
        float clock = 0.0f;
        // The limit of 40 s is twice the expected wait, so the other difficulties are shown to
        // miss the first start and the one that would follow.
        while (!sparkles.IsRunning() && clock < 40.0f) {
            sparkles.Update(0.016f, difficulty);
            clock += 0.016f;
        }
        if (difficulty == kDifficultyNormal) {
            EXPECT_TRUE(sparkles.IsRunning());
            // The clock moves in steps of 0.016 s, so the start may be seen up to one frame late.
            EXPECT_NEAR(clock, 20.0f, 0.02f);
        } else {
            EXPECT_FALSE(sparkles.IsRunning());
        }
    }
}

TEST_F(SceneSparklesTest, FadeInHoldFadeOutAndEndAtThreeSeconds)
{
    LoadSpots({"a"});
    ASSERT_TRUE(RunUntilSparkle());
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(sparkles.GetClip().GetPosition().X, Scene("hall").FindObject("a")->GetPosition().X);
    EXPECT_FLOAT_EQ(sparkles.GetClip().GetPosition().Y, Scene("hall").FindObject("a")->GetPosition().Y);
    for (float dt : {0.016f, 0.1f}) {
        SCOPED_TRACE(dt);
        // The first round uses the sparkle started above. It has run out by the second round,
        // which waits for another one before stepping it in 0.1 s frames.
        if (!sparkles.IsRunning()) {
            ASSERT_TRUE(RunUntilSparkle());
        }
        float t = 0.0f;
        while (sparkles.IsRunning()) {
            sparkles.Update(dt, kDifficultyNormal);
            t += dt;
            if (!sparkles.IsRunning()) break;
            SCOPED_TRACE(t);
            if (t < 0.3f) {
                // 765 is 3 * 255, so the fade takes a third of a second: at t = 0.2 the alpha is
                // about 153. The times around 0.333 and 2.667, where fade and hold meet, are left
                // unchecked because a small timing error there changes which rule applies.
                EXPECT_NEAR(Alpha(), t * 765.0f, 2.0f);
            } else if (t >= 0.35f && t <= 2.65f) {
                EXPECT_EQ(Alpha(), 255);
            } else if (t > 2.7f) {
                EXPECT_NEAR(Alpha(), (3.0f - t) * 765.0f, 2.0f);
            }
        }
        // The end is noticed on the first step that reaches three seconds, so t may be off by one
        // step; the extra 0.001 covers float sums.
        EXPECT_NEAR(t, 3.0f, dt + 0.001f);
        EXPECT_FLOAT_EQ(sparkles.GetTime(), 0.0f);
    }
}

TEST_F(SceneSparklesTest, NeverTheSameSpotTwiceInARow)
{
    LoadSpots({"a", "b", "c"});
    std::string last;
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(RunUntilSparkle());
        // The first name is compared with an empty string and so passes; from the second sparkle
        // on, each must differ from the one before.
        const std::string name = sparkles.GetLastName().CStr();
        EXPECT_NE(name, last) << "sparkle " << i;
        last = name;
        seen.insert(name);
        RunOut();
    }
    EXPECT_EQ(seen.size(), 3u);
}

// Two close-ups opened from one object: every pick has the last name, and the
// redraws end after their bound instead of looping for ever.
TEST_F(SceneSparklesTest, SpotsThatShareOneNameStillSparkle)
{
    LoadSpots({"door", "door"});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(RunUntilSparkle());
        EXPECT_STREQ(sparkles.GetLastName().CStr(), "door");
        RunOut();
    }
}

TEST_F(SceneSparklesTest, OnlyTheFirstTenSpotsCount)
{
    std::vector<std::string> spots;
    // The names run from "s0" to "s11", so "s10" and "s11" are the two past the limit of ten.
    for (int i = 0; i < 12; ++i) spots.push_back("s" + std::to_string(i));
    LoadSpots(spots);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(RunUntilSparkle());
        seen.insert(sparkles.GetLastName().CStr());
        RunOut();
    }
    EXPECT_EQ(seen.count("s10"), 0u);
    EXPECT_EQ(seen.count("s11"), 0u);
    // The picks are random, so this asks only for more than five different names in 60 sparkles,
    // enough to show that the choice spreads over the list.
    EXPECT_GT(seen.size(), 5u);
}

TEST_F(SceneSparklesTest, StopPutsARunningSparkleOut)
{
    LoadSpots({"a", "b"});
    ASSERT_TRUE(RunUntilSparkle());
    // 30 frames are 0.48 s, past the fade-in and inside the hold, so Stop has a visible sparkle to
    // put out.
    for (int i = 0; i < 30; ++i) sparkles.Update(0.016f, kDifficultyNormal);
    ASSERT_GT(Alpha(), 0);
    sparkles.Stop();
    EXPECT_FALSE(sparkles.IsRunning());
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(sparkles.GetTime(), 0.0f);
}

TEST_F(SceneSparklesTest, WithoutItsClipNothingSparklesAndOneLineSaysSo)
{
    LoadSpots({"a"});
    env.WriteFile("properties/clips.xml",
                  "<?xml version=\"1.0\"?>\n<Clips><Clip id=\"other\" w=\"1\" h=\"1\"/></Clips>");
    // The table has the old clips in memory, so it must be released and loaded again to see the
    // new file. LoadSpots comes earlier because its own Init needs the clip.
    vx::misc::anim::CClipTable::Instance().Release();
    ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
    CSceneSparkles missing;
    EXPECT_FALSE(missing.Init());
    missing.SetScene(&Scene("hall"));
    for (int i = 0; i < 30000 / 16; ++i) missing.Update(0.016f, kDifficultyNormal);
    EXPECT_FALSE(missing.IsRunning());
    // The failed Init reports the missing clip, and the 1875 updates after it add no further line.
    EXPECT_EQ(env.CountLog("no clip 'clip_closeup_parts'"), 1);
}

TEST_F(SceneSparklesTest, NoSpotsNoSparkle)
{
    LoadSpots({});
    EXPECT_FALSE(RunUntilSparkle());
    // The try at 20 s finds no spot and sets the clock back to 0, so about 10 of the 30 s are left
    // on it at the end.
    EXPECT_LT(sparkles.GetTime(), 10.1f) << "the clock restarts at each try";
}

} // namespace
