// play_sound on the real audio manager (OpenAL's null backend) over generated
// sounds.
#include "scene/scripts/CommandRegistry.h"
#include "tests/scene/script_fixture.h"
#include "tests/sound/AudioFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ka;

class ScriptSound : public vx::test::AudioFixture {
protected:
    // The command of one auto-action block's tree.
    std::unique_ptr<scripts::CCommandBase> Start(const std::string& tree)
    {
        // Kept in a member, so the bytes that the block is read from stay in place after this call
        // returns.
        image = ka::test::BuildScripts(ka::test::OneScriptXml("<auto_action_block guid=\"1\" id=\"a\"><commands>" +
                                                              tree + "</commands></auto_action_block>"));
        const auto& block = static_cast<const AutoActionBlockRecord&>(
            *ka::test::FirstSceneScripts(image).GetFirstBlock(BlockKind::AutoAction));
        return CCommandRegistry::Instance().CreateCommand(*block.GetTree(), nullptr, nullptr);
    }
    std::vector<unsigned char> image;
};

TEST_F(ScriptSound, OneParameterPlaysWithTheDeclarationsValues)
{
    auto command = Start("<play_sound sound=\"long\"/>");
    EXPECT_TRUE(command->IsFinished()) << "the sound plays on by itself";
    // The first sound a test starts gets handle 1.
    ASSERT_TRUE(Audio().IsSoundAlive(1));
    EXPECT_EQ(Audio().GetSoundVolume(1), 75.0f) << "the declared volume (every setting passed as -2)";
    EXPECT_EQ(Audio().GetSoundRepeat(1), 1);
    // This moves the test clock alone. The four-second file streams in real time, so it is nowhere
    // near its end.
    Step(1000);
    EXPECT_TRUE(Audio().IsSoundAlive(1));
}

TEST_F(ScriptSound, DurationStopsTheSoundWithAFadeOut)
{
    auto zero = Start("<play_sound time=\"0\" sound=\"long\"/>");
    ASSERT_FALSE(zero->IsFinished());
    ASSERT_TRUE(Audio().IsSoundAlive(1));
    Step(16);
    // The command acts on its duration in Update, so even a duration of 0 leaves it unfinished
    // until this call.
    zero->Update();
    EXPECT_TRUE(zero->IsFinished()) << "duration 0 stops at the first update";
    EXPECT_TRUE(Audio().IsSoundAlive(1)) << "fading out";
    // 150 of the 300 ms: the sound is halfway through its fade. The next step brings it to 350 ms,
    // past the end.
    Step(150);
    EXPECT_TRUE(Audio().IsSoundAlive(1));
    Step(200);
    Step(16); // the manager erases a stopped sound in the update after
    EXPECT_FALSE(Audio().IsSoundAlive(1)) << "gone after the 300 ms fade";

    auto timed = Start("<play_sound time=\"100\" sound=\"long\"/>");
    // 60 ms is short of 100. The 40 ms that follow make exactly 100, which already counts as
    // reached.
    Step(60);
    timed->Update();
    EXPECT_FALSE(timed->IsFinished());
    Step(40);
    timed->Update();
    EXPECT_TRUE(timed->IsFinished());

    auto endless = Start("<play_sound time=\"-1\" sound=\"long\"/>");
    EXPECT_TRUE(endless->IsFinished()) << "-1: no wait, the sound plays on";
    // Handle 3, since each of the three commands above started one sound.
    EXPECT_TRUE(Audio().IsSoundAlive(3));
}

} // namespace
