// The navigation arrows file read against a level: the sets, the angle
// bytes, and the messages for every level or scene name the level lacks.
#include "game/play/views/NavigationArrows.h"

#include "core/settings/SettingsGroup.h"
#include "tests/game/play/play_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {
namespace {

class NavigationArrowsTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        Load(PlayLevelXml({{"hall", "1", "", "", 0, "1920 1080"}, {"porch", "2", "", "", 0, "1920 1080"}}));
        // Boxes raised while the level itself loads are dropped, so that Messages() holds just
        // what reading the arrows reports.
        env.ClearMessageBoxes();
    }
    // Wraps the body in the root element, writes it over the arrows file and loads it against the
    // fixture's level. A test may call it repeatedly on the same object; messages pile up unless
    // they are cleared in between.
    void Read(const std::string& body)
    {
        env.WriteFile(CNavigationArrows::kFile, "<?xml version=\"1.0\"?>\n<arrows>" + body + "</arrows>");
        arrows.Load(*level);
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& box : env.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    CNavigationArrows arrows;
};

TEST_F(NavigationArrowsTest, ReadsTheLevelsSetsInFileOrder)
{
    // The fixture's level answers to "L". The set under "other" also names "hall", so a reader
    // that ignored the level id would give three sets instead of two.
    Read(R"(<level id="other"><s id="hall"><arrow crossscene_id="hall"/></s></level>
            <level id="L">
              <s id="hall"><arrow crossscene_id="porch" pos="100 200" angle="90"/><note/>
                           <arrow crossscene_id="hall" pos="5 6" angle="0"/></s>
              <s id="porch"><arrow crossscene_id="hall" pos="1 2" angle="-90"/></s>
            </level>)");
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(arrows.GetSetCount(), 2);
    const auto& hall = arrows.GetSets()[0];
    EXPECT_EQ(hall.scene, &Scene("hall"));
    ASSERT_EQ(hall.count, 2) << "a child that is not an arrow adds none";
    EXPECT_EQ(hall.arrows[0].target, &Scene("porch"));
    EXPECT_FLOAT_EQ(hall.arrows[0].position.X, 100.0f);
    EXPECT_FLOAT_EQ(hall.arrows[0].position.Y, 200.0f);
    // The byte for 90 degrees is 63, and -90 gives 193 below, which is 256 - 63: a negative angle
    // wraps round as an unsigned byte does.
    EXPECT_EQ(hall.arrows[0].angle, 63);
    EXPECT_EQ(hall.arrows[0].alpha, 0);
    EXPECT_EQ(arrows.GetSets()[1].arrows[0].angle, 193);

    // A second load leaves only its own sets.
    Read(R"(<level id="L"><s id="porch"/></level>)");
    // The earlier two sets are replaced, not added to, and a scene element without arrows still
    // makes a set, with a count of 0.
    ASSERT_EQ(arrows.GetSetCount(), 1);
    EXPECT_EQ(arrows.GetSets()[0].scene, &Scene("porch"));
    EXPECT_EQ(arrows.GetSets()[0].count, 0);
}

TEST_F(NavigationArrowsTest, AnglesBecomeBytes)
{
    const struct {
        // Whole turns drop out: 450 is 360 + 90 and gives 63 like 90, while 360 and 720 both give
        // 0. The largest angle below a full turn, 359, reaches 255.
        int degrees;
        int byte;
    } cases[] = {{360, 0}, {90, 63}, {359, 255}, {-90, 193}, {0, 0}, {720, 0}, {450, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(CNavigationArrows::AngleByte(c.degrees), c.byte);
    }
}

TEST_F(NavigationArrowsTest, ReportsEveryNameTheLevelLacks)
{
    Read(R"(<level id="other"/>)");
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Naviagtion arrows: can't find level 'L' in properties/navigation_arrows.xml"});
    EXPECT_EQ(arrows.GetSetCount(), 0);

    env.ClearMessageBoxes();
    Read(R"(<level id="L"><s id="attic"><arrow crossscene_id="roof"/><arrow crossscene_id="loft"/></s>
            <s id="hall"><arrow crossscene_id="porch"/></s></level>)");
    // The arrows' targets are reported before the scene that holds them, because the set's own
    // name comes last: "roof" and "loft", then "attic". The comparison fixes this order as well as
    // the texts.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Navigation arrows: can't find scene 'roof' in level 'L'.",
                                                    "Navigation arrows: can't find scene 'loft' in level 'L'.",
                                                    "Navigation arrows: can't find scene 'attic' in level 'L'."}));
    ASSERT_EQ(arrows.GetSetCount(), 2) << "loading goes on";
    // The set of an unknown scene stays in the list with a null scene and both its arrows, so
    // whoever walks the sets must expect a null there.
    EXPECT_EQ(arrows.GetSets()[0].scene, nullptr);
    EXPECT_EQ(arrows.GetSets()[0].count, 2);
    EXPECT_EQ(arrows.GetSets()[1].arrows[0].target, &Scene("porch"));
}

TEST_F(NavigationArrowsTest, MissingFileIsSilent)
{
    // No Read here, so the arrows file has not been written by this test; its absence gives no
    // message, unlike a file that lacks the level.
    arrows.Load(*level);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(arrows.GetSetCount(), 0);
}

// The arrow count is a byte: a scene with more keeps its first 255.
TEST_F(NavigationArrowsTest, SceneWithMoreThan255ArrowsKeepsTheFirst255)
{
    std::string many;
    // Each arrow has its own number as its angle, so the last one kept can be told apart: index
    // 254 must hold the angle of the 255th arrow written.
    for (int i = 0; i < 300; ++i) many += "<arrow crossscene_id=\"porch\" angle=\"" + std::to_string(i) + "\"/>";
    // The count is taken before the load and compared afterwards: the 45 arrows too many give one
    // log line together, not one each.
    const int before = env.CountLog("scene 'hall' has more than 255 arrows");
    Read("<level id=\"L\"><s id=\"hall\">" + many + "</s></level>");
    ASSERT_EQ(arrows.GetSetCount(), 1);
    EXPECT_EQ(arrows.GetSets()[0].count, 255);
    EXPECT_EQ(arrows.GetSets()[0].arrows.size(), 255u);
    EXPECT_EQ(arrows.GetSets()[0].arrows[254].angle, CNavigationArrows::AngleByte(254));
    EXPECT_EQ(env.CountLog("scene 'hall' has more than 255 arrows"), before + 1);
}

} // namespace
} // namespace game::test
