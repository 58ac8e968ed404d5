// A click that offers the wrong item: the scene refuses it, the speech line
// shows one of the three refusal comments, and that same click, which reached
// the scene, does not hide it; the next click into the scene fades it out.
#include "tests/game/play/hud/hud_fixture.h"

namespace game::hudtest {
namespace {

TEST_F(HudTest, ARefusalCommentShownByAClickOutlivesThatClick)
{
    MiniScenes s = ItemScenes();
    // The gem wants the coin; the key is offered.
    s.hallScripts = R"(<action_block guid="g1" id="use_coin" object="gem" active_object="hall/coin">)"
                    R"(<correct_commands><sequence><sleep duration="10"/></sequence></correct_commands>)"
                    R"(</action_block>)";
    Start(s);
    Hand().TakeWithIcon(&Object("hall", "key"), nullptr);
    CBubbleHelp& line = Hud().GetBubble();
    ASSERT_FALSE(line.HasText());

    EXPECT_FALSE(window->RouteClick({700, 300}));
    ASSERT_TRUE(line.HasText()) << "the refusal comment";
    const std::u16string_view text = line.GetText();
    EXPECT_TRUE(text == u"Not here." || text == u"No use." || text == u"Nothing happens.");
    Frame(100);
    EXPECT_TRUE(line.HasText());
    EXPECT_LT(line.GetTime(), CBubbleHelp::kShowTime) << "it runs its full time";

    Hand().Release();
    EXPECT_FALSE(window->RouteClick({1200, 700})) << "a later click on the bare scene";
    EXPECT_FLOAT_EQ(line.GetTime(), CBubbleHelp::kShowTime) << "fades out from there";
}

} // namespace
} // namespace game::hudtest
