// The clip object base: local time by play mode, the walk over key points
// with its sounds, the faults it must not have (a first key point after 0, key
// points of one time), play control and muting.
#include "anim_fixture.h"

#include "anim/Clip.h"
#include "anim/ImageObject.h"

namespace {

using namespace vx::misc::anim;
using vx::misc::FloatVector;
using vx::test::AnimTest;

class ClipObjectTest : public AnimTest {
protected:
    CClip clip;

    void SetUp() override
    {
        AnimTest::SetUp();
        Advance(1000);
    }
    // A clip "c" of one visible image track with these attributes and points.
    CClipObject& Load(const std::string& attributes, const std::string& points)
    {
        LoadClips("<Clip id=\"c\" w=\"100\" h=\"100\"><image id=\"i\" vis=\"true\" " + attributes + ">" + points +
                  "</image></Clip>");
        EXPECT_TRUE(clip.Load("c", true));
        EXPECT_EQ(clip.GetObjectCount(), 1u);
        return *clip.GetObjects().Get();
    }
    // Key points at the given times, moving right by 1 per ms, interpolating.
    static std::string Keys(std::initializer_list<int> times)
    {
        std::string s;
        for (int t : times)
            s += "<kp t=\"" + std::to_string(t) + "\" p=\"" + std::to_string(t) + " 0\" itpl=\"true\" c=\"-1\"/>";
        return s;
    }
    void Frame(double ms)
    {
        Advance(ms);
        clip.Update();
    }
};

TEST_F(ClipObjectTest, LocalTimeFollowsThePlayMode)
{
    struct Case {
        int mode, direction, time, local;
        const char* why;
    } cases[] = {
        {1, 0, 1000, 1000, "the end of a cycle shows the last key point"},
        {1, 0, 1001, 1, "the next cycle"},
        {1, 0, 2000, 1000, "again the end"},
        {1, 1, 250, 750, "reversed"},
        {2, 0, 1500, 500, "ping-pong on its way back"},
        {2, 0, 2000, 0, "ping-pong back at the start"},
        {0, 0, 1500, 1000, "once holds the end"},
        {0, 1, 300, 700, "once reversed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CClipObject& o = Load("at=\"" + std::to_string(c.mode) + "\" ad=\"" + std::to_string(c.direction) + "\"",
                              Keys({0, 1000}));
        o.SeekTo(c.time, false, CObjectTransform());
        EXPECT_EQ(o.GetLocalTime(), c.local);
        EXPECT_EQ(o.GetDuration(), c.mode == 2 ? 2000 : 1000);
    }
}

TEST_F(ClipObjectTest, AFrameFromFourHundredToSixteenHundredSoundsBothPasses)
{
    // A loop with the sound at 500; the sound's length comes from its handle.
    CClipObject& o = Load("at=\"1\"", Keys({0, 500, 1000}) + "<sd k=\"500\" id=\"snd\"/>");
    clip.Update();
    Frame(400);
    EXPECT_TRUE(audio.started.empty());
    audio.soundLength["snd"] = 2000;
    Frame(1200);
    ASSERT_EQ(audio.started.size(), 2u);
    EXPECT_NEAR(audio.started[0].seekSeconds, 1.1f, 1e-6f); // passed 1100 ms ago
    EXPECT_NEAR(audio.started[1].seekSeconds, 0.1f, 1e-6f);
    EXPECT_EQ(CClipObject::GetRegisteredSoundCount(), 2u);
    // Interpolated at 0.2 between the key points at 500 and 1000.
    EXPECT_NEAR(o.GetPosition().X, 600.0f, 0.01f);
}

TEST_F(ClipObjectTest, AKnownTypeLengthSkipsASoundThatIsAlreadyOver)
{
    audio.typeLength["snd"] = 1000;
    Load("at=\"1\"", Keys({0, 500, 1000}) + "<sd k=\"500\" id=\"snd\"/>");
    clip.Update();
    Frame(400);
    Frame(1200);
    ASSERT_EQ(audio.started.size(), 1u); // only the pass at 1500
    EXPECT_NEAR(audio.started[0].seekSeconds, 0.1f, 1e-6f);
}

TEST_F(ClipObjectTest, ALateKeyPointStartsItsSoundThatFarIn)
{
    struct Case {
        float length;
        bool started;
        float seek;
    } cases[] = {{1000, true, 0.3f}, {200, false, 0}, {300, true, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        audio.started.clear();
        audio.soundLength["snd"] = c.length;
        Load("", Keys({0, 100}) + "<sd k=\"100\" id=\"snd\"/>");
        clip.Update();
        Frame(400); // the key point at 100 was passed 300 ms ago
        ASSERT_EQ(audio.started.size(), 1u);
        EXPECT_EQ(audio.started[0].stopped, !c.started);
        if (c.started) EXPECT_NEAR(audio.started[0].seekSeconds, c.seek, 1e-6f);
    }
}

TEST_F(ClipObjectTest, KeyPointsAreMeasuredFromTheFirstOne)
{
    CClipObject& o = Load("at=\"1\"", Keys({300, 1000}) + "<sd k=\"300\" id=\"early\"/>");
    clip.Update();
    Frame(100);
    EXPECT_TRUE(audio.started.empty());
    Frame(250); // 350: the first key point is behind
    ASSERT_EQ(audio.started.size(), 1u);
    EXPECT_NEAR(audio.started[0].seekSeconds, 0.05f, 1e-6f);
    EXPECT_NEAR(o.GetPosition().X, 350.0f, 0.2f);
    // The next cycle reaches it again at 1300.
    Frame(900);
    EXPECT_EQ(audio.started.size(), 1u);
    Frame(100);
    EXPECT_EQ(audio.started.size(), 2u);
}

TEST_F(ClipObjectTest, AnEndlessTrackOfOneTimeStandsStill)
{
    for (const char* mode : {"at=\"1\"", "at=\"2\""}) {
        SCOPED_TRACE(mode);
        audio.started.clear();
        CClipObject& o = Load(mode, Keys({0, 0}) + "<sd k=\"0\" id=\"once\"/>");
        clip.Update();
        const std::size_t sounded = audio.started.size(); // once per key point of that time
        EXPECT_GE(sounded, 1u);
        Frame(5000);
        Frame(16);
        EXPECT_EQ(audio.started.size(), sounded);
        EXPECT_FLOAT_EQ(o.GetPosition().X, 0.0f);
    }
}

TEST_F(ClipObjectTest, StopThenPlayStartsAgainAndPauseKeepsTheTime)
{
    CClipObject& o = Load("", Keys({0, 1000}) + "<sd k=\"0\" id=\"start\"/>");
    clip.Update();
    ASSERT_EQ(audio.started.size(), 1u);
    Frame(300);
    clip.Pause();
    Frame(500);
    EXPECT_EQ(o.GetTime(), 300);
    EXPECT_EQ(audio.pauses[1], 1);
    clip.Play();
    EXPECT_EQ(audio.pauses[1], 0);
    Frame(100);
    EXPECT_EQ(o.GetTime(), 400);
    EXPECT_NEAR(o.GetPosition().X, 400.0f, 0.2f);

    clip.Stop();
    EXPECT_TRUE(audio.started[0].stopped);
    Frame(200);
    EXPECT_EQ(o.GetTime(), 0);
    clip.Play();
    clip.Update();
    EXPECT_EQ(audio.started.size(), 2u); // the key point at 0 sounds again
}

TEST_F(ClipObjectTest, MutingSilencesPlayingSoundsAndStartsNoNewOnes)
{
    Load("at=\"1\"", Keys({0, 1000}) + "<sd k=\"0\" id=\"s\"/>");
    clip.Update();
    ASSERT_EQ(audio.started.size(), 1u);
    clip.SetMuted(true);
    EXPECT_FLOAT_EQ(audio.volumes[1], 0.0f);
    Frame(1100);
    EXPECT_EQ(audio.started.size(), 1u);
    clip.SetMuted(false);
    EXPECT_FLOAT_EQ(audio.volumes[1], 80.0f);
}

TEST_F(ClipObjectTest, ANonInterpolatingKeyPointJumpsAtTheNextOne)
{
    CClipObject& o = Load("", "<kp t=\"0\" p=\"0 0\"/><kp t=\"1000\" p=\"50 0\"/>");
    clip.Update();
    Frame(999);
    EXPECT_FLOAT_EQ(o.GetPosition().X, 0.0f);
    Frame(1);
    EXPECT_FLOAT_EQ(o.GetPosition().X, 50.0f);
}

} // namespace
