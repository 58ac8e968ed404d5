// The clip object base: local time by play mode, the walk over key points
// with its sounds on the audio manager, the faults it must not have (a first
// key point after 0, key points of one time, path positions far out of
// range), play control and muting.
#include "anim_fixture.h"

#include "anim/Clip.h"
#include "anim/ImageObject.h"
#include "sound/AudioManager.h"
#include "sound/OpenAlPool.h"
#include "tests/sound/SoundTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using namespace vx::misc::anim;
using vx::misc::FloatVector;
using vx::test::AnimTest;

// The audio manager on OpenAL Soft's null backend with generated sounds:
// "long" (4 s, volume 75), "one" (1 s) and "tiny" (0.2 s).
class ClipObjectTest : public AnimTest {
protected:
    CClip clip;
    vx::sound::CSoundDeclarationTable sounds;

    void SetUp() override
    {
        AnimTest::SetUp();
        vx::test::SelectOpenAlBackend(folder, "null");
        for (auto [name, seconds] : {std::pair{"long", 4.0}, {"one", 1.0}, {"tiny", 0.2}}) {
            const auto bytes = vx::tools::EncodeTone(vx::test::Tone(1, 22050, seconds));
            folder.WriteFile(std::string("sounds/") + name + ".ogg",
                             std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        folder.WriteFile("properties/sounds.xml", R"(<?xml version="1.0"?><sounds>
            <sound id="long" file="sounds/long.ogg" group_template="sound" volume="75" repeat="1"/>
            <sound id="one" file="sounds/one.ogg" group_template="sound" volume="100" repeat="1"/>
            <sound id="tiny" file="sounds/tiny.ogg" group_template="sound" volume="100" repeat="1"/></sounds>)");
        Advance(1000);
        ASSERT_TRUE(Audio().IsAudioReady());
        ASSERT_TRUE(sounds.Load());
        Audio().LoadSoundTypes(sounds);
    }
    void TearDown() override
    {
        clip.Clear();
        Audio().Shutdown();
        AnimTest::TearDown();
    }
    static vx::sound::CAudioManager& Audio() { return vx::sound::CAudioManager::Instance(); }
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
        CClipObject& o =
            Load("at=\"" + std::to_string(c.mode) + "\" ad=\"" + std::to_string(c.direction) + "\"", Keys({0, 1000}));
        o.SeekTo(c.time, false, CObjectTransform());
        EXPECT_EQ(o.GetLocalTime(), c.local);
        EXPECT_EQ(o.GetDuration(), c.mode == 2 ? 2000 : 1000);
    }
}

TEST_F(ClipObjectTest, AFrameFromFourHundredToSixteenHundredSoundsBothPasses)
{
    // A loop with the sound at 500; the type's length is not known yet.
    CClipObject& o = Load("at=\"1\"", Keys({0, 500, 1000}) + "<sd k=\"500\" id=\"long\"/>");
    clip.Update();
    Frame(400);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 0);
    Frame(1200);
    ASSERT_EQ(Audio().GetPlayingSoundCount(), 2);
    EXPECT_NEAR(Audio().GetSoundPosition(1), 1100.0, 150.0); // passed 1100 ms ago
    EXPECT_NEAR(Audio().GetSoundPosition(2), 100.0, 150.0);
    EXPECT_EQ(CClipObject::GetRegisteredSoundCount(), 2u);
    // Interpolated at 0.2 between the key points at 500 and 1000.
    EXPECT_NEAR(o.GetPosition().X, 600.0f, 0.01f);
}

TEST_F(ClipObjectTest, AKnownTypeLengthSkipsASoundThatIsAlreadyOver)
{
    // Once a sound of the type has played, its length (1000 ms) is known.
    Audio().StopSound(Audio().PlaySound("one"), 0.0f);
    Audio().Update();
    ASSERT_NEAR(Audio().GetSoundTypeLength(vx::sound::SoundId("one")), 1000.0, 1.0);
    Load("at=\"1\"", Keys({0, 500, 1000}) + "<sd k=\"500\" id=\"one\"/>");
    clip.Update();
    Frame(400);
    Frame(1200);
    ASSERT_EQ(Audio().GetPlayingSoundCount(), 1); // only the pass at 1500
    EXPECT_NEAR(Audio().GetSoundPosition(2), 100.0, 150.0);
}

TEST_F(ClipObjectTest, ALateKeyPointStartsItsSoundThatFarIn)
{
    Load("", Keys({0, 100}) + "<sd k=\"100\" id=\"long\"/>");
    clip.Update();
    Frame(400); // the key point at 100 was passed 300 ms ago
    ASSERT_TRUE(Audio().IsSoundAlive(1));
    EXPECT_NEAR(Audio().GetSoundPosition(1), 300.0, 150.0);

    // A sound of 200 ms is over: started to learn its length, stopped at once.
    clip.Clear();
    Load("", Keys({0, 100}) + "<sd k=\"100\" id=\"tiny\"/>");
    clip.Update();
    Frame(400);
    EXPECT_EQ(CClipObject::GetRegisteredSoundCount(), 0u);
    Audio().Update();
    EXPECT_FALSE(Audio().IsSoundAlive(2));
}

TEST_F(ClipObjectTest, KeyPointsAreMeasuredFromTheFirstOne)
{
    CClipObject& o = Load("at=\"1\"", Keys({300, 1000}) + "<sd k=\"300\" id=\"long\"/>");
    clip.Update();
    Frame(100);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 0);
    Frame(250); // 350: the first key point is behind
    ASSERT_EQ(Audio().GetPlayingSoundCount(), 1);
    EXPECT_NEAR(Audio().GetSoundPosition(1), 50.0, 150.0);
    EXPECT_NEAR(o.GetPosition().X, 350.0f, 0.2f);
    // The next cycle reaches it again at 1300.
    Frame(900);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 1);
    Frame(100);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 2);
}

TEST_F(ClipObjectTest, AnEndlessTrackOfOneTimeStandsStill)
{
    for (const char* mode : {"at=\"1\"", "at=\"2\""}) {
        SCOPED_TRACE(mode);
        clip.Clear();
        Audio().StopAll(0.0f);
        Audio().Update();
        CClipObject& o = Load(mode, Keys({0, 0}) + "<sd k=\"0\" id=\"long\"/>");
        clip.Update();
        const int sounded = Audio().GetPlayingSoundCount(); // once per key point of that time
        EXPECT_GE(sounded, 1);
        Frame(5000);
        Frame(16);
        EXPECT_EQ(Audio().GetPlayingSoundCount(), sounded);
        EXPECT_FLOAT_EQ(o.GetPosition().X, 0.0f);
    }
}

TEST_F(ClipObjectTest, StopThenPlayStartsAgainAndPauseKeepsTheTime)
{
    CClipObject& o = Load("", Keys({0, 1000}) + "<sd k=\"0\" id=\"long\"/>");
    clip.Update();
    ASSERT_TRUE(Audio().IsSoundAlive(1));
    Frame(300);
    clip.Pause();
    EXPECT_EQ(vx::sound::CSoundSourcePool::Instance()->Slot(0).GetState(), vx::sound::CSoundSlot::Paused);
    Frame(500);
    EXPECT_EQ(o.GetTime(), 300);
    clip.Play();
    EXPECT_EQ(vx::sound::CSoundSourcePool::Instance()->Slot(0).GetState(), vx::sound::CSoundSlot::Playing);
    Frame(100);
    EXPECT_EQ(o.GetTime(), 400);
    EXPECT_NEAR(o.GetPosition().X, 400.0f, 0.2f);

    clip.Stop();
    Audio().Update();
    EXPECT_FALSE(Audio().IsSoundAlive(1));
    Frame(200);
    EXPECT_EQ(o.GetTime(), 0);
    clip.Play();
    clip.Update();
    EXPECT_TRUE(Audio().IsSoundAlive(2)); // the key point at 0 sounds again
}

TEST_F(ClipObjectTest, MutingSilencesPlayingSoundsAndStartsNoNewOnes)
{
    Load("at=\"1\"", Keys({0, 1000}) + "<sd k=\"0\" id=\"long\"/>");
    clip.Update();
    ASSERT_TRUE(Audio().IsSoundAlive(1));
    clip.SetMuted(true);
    EXPECT_FLOAT_EQ(Audio().GetSoundVolume(1), 0.0f);
    Frame(1100);
    EXPECT_EQ(Audio().GetPlayingSoundCount(), 1);
    clip.SetMuted(false);
    EXPECT_FLOAT_EQ(Audio().GetSoundVolume(1), 75.0f);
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

TEST(PathPositionTest, APathPositionComesIntoTheUnitIntervalWhateverItWas)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        float out;
        const char* why;
    } cases[] = {
        {0.5f, 0.5f, "inside"},
        {1.0005f, 1.0005f, "within the tolerance past 1"},
        {2.25f, 0.25f, "the fraction past 1"},
        {-0.25f, 0.75f, "1 minus a negative one"},
        {1e20f, 0.0f, "past any integer type: a float that large has no fraction"},
        {-1e20f, 1.0f, "the same, negative"},
        {inf, 0.0f, "infinite"},
        {-inf, 0.0f, "infinite, negative"},
        {std::nanf(""), 0.0f, "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(NormalisePathPosition(c.in), c.out);
    }
}

// 1e20 is a whole number: its place on the path is the start, not the end
// that a clamp would give.
TEST_F(AnimTest, AKeyPointAWholeNumberOfTimesAlongItsPathStandsAtTheStart)
{
    LoadClips(R"(<Clip id="c" w="100" h="100"><path id="p" closed="0" py="0 0 100 0 100 100 0 100">
                 <p a="0 0"/><p a="1 0"/></path><image id="i" vis="true" path="p" snap="true">
                 <kp t="0" k="1e20" itpl="true"/><kp t="1000" k="1e20"/></image></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("c", true));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Advance(300);
        clip.Update();
        EXPECT_NEAR(clip.FindObject("i")->GetPosition().X, 0.0f, 1e-3f);
    }
}

} // namespace
