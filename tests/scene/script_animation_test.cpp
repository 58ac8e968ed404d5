// play_animation and stop_video on the clip, image and video objects of a
// level built from quest.xml.
#include "anim/ClipTable.h"
#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/VideoObject.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "tests/scene/script_fixture.h"
#include "tests/support/EngineEnvironment.h"
#include "tools/videogen/VideoGen.h"

#include <gtest/gtest.h>

namespace {

using namespace ka;

// "strip": four frames of 100 ms (400 ms). "once": a clip whose one-shot part
// runs 700 ms. The videos: 10 frames of 40 ms (400 ms).
class ScriptAnimation : public ::testing::Test {
protected:
    // The order follows the references: the clip's image part names the image "still", and the
    // level's objects name images, clips and a video file. Each of these is therefore in place
    // before the level that uses them is created.
    void SetUp() override
    {
        // One 40x10 picture serves two images: "strip" cuts it into 4 columns with 100 ms per
        // frame, while "still" shows it whole and has no length.
        env.WriteSolidPng("pics/strip.png", 40, 10, 0xFFFFFFFFu);
        ASSERT_TRUE(env.LoadTextures(R"(<surfaces><surface path="pics/strip.png"/></surfaces><group id="g">)"
                                     R"(<image id="strip" path="pics/strip.png" anim_type="loop" cols="4")"
                                     R"( frame_delay="100"/><image id="still" path="pics/strip.png"/></group>)"));
        // The second key frame at t=700 gives "once" its length. "empty" has no parts at all,
        // which is the case of a clip without a one-shot part.
        env.WriteFile("properties/clips.xml", R"(<?xml version="1.0"?>
<Clips><Clip id="once" w="100" h="50"><image id="p" vis="true" at="0" i_id="still">
  <kp t="0" p="0 0" py="-5 -5 5 -5 5 5 -5 5" c="-1" itpl="true"/><kp t="700" p="50 0" py="-5 -5 5 -5 5 5 -5 5" c="-1"/>
</image></Clip><Clip id="empty" w="10" h="10"/></Clips>)");
        ASSERT_TRUE(vx::misc::anim::CClipTable::Instance().Load());
        const std::vector<std::uint8_t> webm = vx::tools::MakeWebM(vx::tools::VideoSpec{});
        env.WriteFile("videos/fire.webm", std::string(webm.begin(), webm.end()));

        // All objects but the area share these attributes, since the tests look at time and
        // playback, not at position.
        const std::string place = " offset=\"50 50\" size=\"40 10\" color=\"-1\"";
        // Both videos use the same file and differ in animation_flags, so a difference in waiting
        // comes from the flags and not from the content. "zone" is an area, a kind of object with
        // nothing to animate.
        const std::string objects =
            "<image id=\"strip\" image_id=\"strip\"" + place + "/><image id=\"still\" image_id=\"still\"" + place +
            "/>"
            "<clip id=\"once\" clip_id=\"once\" animation_flags=\"0\"" +
            place +
            "/>"
            "<clip id=\"empty\" clip_id=\"empty\"" +
            place +
            "/>"
            "<video id=\"movie\" video_id=\"videos/fire.webm\"" +
            place +
            "/>"
            "<video id=\"loop\" video_id=\"videos/fire.webm\" animation_flags=\"3\"" +
            place +
            "/>"
            "<area id=\"zone\"><point offset=\"0 0\"/><point offset=\"9 0\"/><point offset=\"0 9\"/></area>";
        // This file holds no scripts. The tests bring their commands in separate images through
        // Start, so nothing plays here unless a test asks for it.
        env.WriteFile(
            "properties/quest.xml",
            ka::test::QuestXml("<level id=\"L\"><scene id=\"hall\" guid=\"H\" flags=\"1\"/></level>",
                               "<scene_content guid=\"H\"><objects>" + objects + "</objects></scene_content>"));
        CQuestData::Instance().Load();
        level = CQuestLevel::Create("L", nullptr);
        ASSERT_NE(level, nullptr);
        // The level owns the scene, so this pointer is good only until TearDown resets the level.
        hall = level->FindScene("hall");
        env.Step(16);
    }
    void TearDown() override
    {
        // The level goes before the clip table is released, so that no clip object outlives the
        // table its clip came from.
        level.reset();
        vx::misc::anim::CClipTable::Instance().Release();
    }

    // Wraps one command in an auto action block, builds a script image from it and creates the
    // command for the hall. Effects that happen on creation are visible as soon as this returns,
    // so a caller may drop the result if it needs no waiting.
    std::unique_ptr<scripts::CCommandBase> Start(const std::string& command)
    {
        // The records are views into the image's bytes, so each image is kept for the whole test.
        // When the outer vector grows, the inner ones are moved with their buffers, and earlier
        // record pointers stay valid.
        images.push_back(ka::test::BuildScripts(
            ka::test::QuestXml("<level id=\"L\"><scene id=\"hall\" guid=\"H\"/></level>",
                               "<scene_content guid=\"H\"><scripts><auto_action_block guid=\"1\" id=\"a\"><commands>" +
                                   command + "</commands></auto_action_block></scripts></scene_content>")));
        // The first 4 bytes are the magic; the first level record follows them.
        const auto* levelScripts = reinterpret_cast<const ScriptLevelRecord*>(images.back().data() + 4);
        // The XML above has one scene with one block, so taking the first of each finds the
        // command.
        const auto& block = static_cast<const AutoActionBlockRecord&>(
            *levelScripts->GetFirstScene()->GetFirstBlock(BlockKind::AutoAction));
        return CCommandRegistry::Instance().CreateCommand(*block.GetTree(), hall, nullptr);
    }
    // Frames of 16 ms until the command finishes; the frames it took.
    int FramesUntilFinished(scripts::CCommandBase& command, int limit = 200)
    {
        int frames = 0;
        // The check comes before the first step, so a command that is finished on creation gives
        // 0. The limit turns a command that never ends into a failed count instead of a hang.
        while (!command.IsFinished() && frames < limit) {
            // Time moves first, so that the update sees the new frame's length.
            env.Step(16);
            command.Update();
            ++frames;
        }
        return frames;
    }

    vx::test::EngineEnvironment env;
    std::unique_ptr<CQuestLevel> level;
    CScene* hall = nullptr;
    std::vector<std::vector<unsigned char>> images;
};

TEST_F(ScriptAnimation, WaitsForTheLengthOfEachKind)
{
    struct Case {
        const char* command;
        // The count is the length divided by 16, rounded up: 400 ms gives 25 exactly, 700 ms gives
        // 43.75 and so 44, 100 ms gives 6.25 and so 7. A length of 0 still needs one update, while
        // 0 frames means the command was finished when created.
        int frames; // of 16 ms
        const char* why;
    };
    const Case cases[] = {
        {"<play_animation target=\"strip\"/>", 25, "the frame sequence's 400 ms"},
        {"<play_animation target=\"still\"/>", 1, "a still image: 0 ms, over at the first update"},
        {"<play_animation target=\"once\"/>", 44, "the clip's one-shot part, 700 ms"},
        {"<play_animation target=\"empty\"/>", 1, "no one-shot part (-1) counts as 0"},
        {"<play_animation target=\"movie\"/>", 25, "the new player's 400 ms"},
        {"<play_animation target=\"strip\" time=\"100\"/>", 7, "a given time wins"},
        {"<play_animation target=\"movie\" time=\"-5\"/>", 25, "a negative time is not given"},
        {"<play_animation target=\"loop\"/>", 0, "a looping video does not wait"},
        {"<play_animation target=\"zone\"/>", 0, "nothing to play"},
        {"<play_animation target=\"nowhere\"/>", 0, "not found"},
    };
    // The cases share one level, so "strip" and "movie" are played twice; the later case must not
    // depend on what the earlier one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto command = Start(c.command);
        EXPECT_EQ(FramesUntilFinished(*command), c.frames);
    }
}

TEST_F(ScriptAnimation, RestartsTheAnimationsAndStopVideoReleasesThePlayer)
{
    auto& strip = static_cast<CImageObject&>(*hall->FindObject("strip"));
    // Ten frames make 160 ms, well inside the 400 ms loop, so the time cannot have wrapped back to
    // 0 by itself.
    for (int i = 0; i < 10; ++i) {
        env.Step(16);
        strip.Update();
    }
    // Without this the rewind check below would also pass for an animation that had never moved.
    ASSERT_GT(strip.GetAnimationTime(), 0);
    // The command is dropped without an update: the rewind has to happen on creation.
    Start("<play_animation target=\"strip\"/>");
    EXPECT_EQ(strip.GetAnimationTime(), 0) << "rewound";

    auto& once = static_cast<CClipObject&>(*hall->FindObject("once"));
    EXPECT_FALSE(once.IsPlaying());
    Start("<play_animation target=\"once\"/>");
    EXPECT_TRUE(once.IsPlaying());

    auto& movie = static_cast<CVideoObject&>(*hall->FindObject("movie"));
    EXPECT_FALSE(movie.HasPlayer());
    Start("<play_animation target=\"movie\"/>");
    EXPECT_TRUE(movie.HasPlayer());
    // A target of the wrong kind ends the command at once, and the player of the other object
    // stays.
    EXPECT_TRUE(Start("<stop_video target=\"strip\"/>")->IsFinished()) << "not a video: left alone";
    EXPECT_TRUE(movie.HasPlayer());
    // The object exists under that path, but this command looks for the whole text as a name and
    // so finds nothing.
    EXPECT_TRUE(Start("<stop_video target=\"hall/movie\"/>")->IsFinished()) << "a plain name, no path";
    EXPECT_TRUE(movie.HasPlayer());
    EXPECT_TRUE(Start("<stop_video target=\"movie\"/>")->IsFinished());
    EXPECT_FALSE(movie.HasPlayer());
}

} // namespace
