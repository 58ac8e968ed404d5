// The vines and flowers on the real close-up, registry and minigame manager.
#include "game/minigames/LiansMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CLiansFlower;
using game::CLiansMinigame;
using game::CLiansVine;
using game::puzzletest::Image;

// Builds a close-up of seven vines and plays it by pressing their flowers, then reads back sizes,
// alphas, sounds and completion. The tables of vines and flowers are turned into scene text, whose
// names and order decide which flowers a vine gets and which vine lies on top. A press goes to the
// uppermost vine that is not yet complete; turning to another vine resets an unfinished one, so a
// case must finish each vine before it starts the next. Complete vines fade out, and the puzzle is
// solved when the last has faded.
struct Flower {
    int x, y;
    bool bud = true;
    // The flower image under the bare stem, without "_1".
    bool bareStem = false;
};

// The letter is the stem of the names built in Objects, and a flower's number is its index plus
// one.
struct Vine {
    const char* letter;
    std::vector<Flower> flowers;
};

std::vector<Flower> KRow()
{
    std::vector<Flower> out;
    // Centres run from 60 to 60 + 90 * 11 = 1050. At 90 px apart, flowers 60 px wide do not
    // overlap, so each press meets just one.
    for (int n = 1; n <= 12; ++n) out.push_back({60 + 90 * (n - 1), 700});
    return out;
}

// "o" lies over "g" (its image comes first in the scene) and their first
// flowers overlap; g's third flower has no bud; k carries twelve flowers; v's
// one flower is its bare stem.
const std::vector<Vine> kVines = {
    {"o", {{300, 300}}},  {"g", {{300, 300}, {450, 300}, {600, 300, false}}},
    {"k", KRow()},        {"v", {{900, 150, true, true}}},
    {"p", {{1000, 150}}}, {"b", {{900, 450}}},
    {"y", {{1000, 450}}},
};

// Leaves out one whole flower group by name, such as "k_5"; the flowers after it keep their
// numbers, which makes a gap and not a shorter row.
std::string Objects(const std::string& leaveOutGroup = "")
{
    std::string out;
    // The vine images come first and in table order, which sets the depths. They share one spot
    // below the flowers, out of the way of the presses.
    for (const Vine& vine : kVines) out += Image(std::string(vine.letter) + "_lian", "vine", 600, 880, 20, 20);
    for (const Vine& vine : kVines)
        for (std::size_t i = 0; i < vine.flowers.size(); ++i) {
            const Flower& f = vine.flowers[i];
            const std::string n = std::to_string(i + 1);
            const std::string group = std::string(vine.letter) + "_" + n;
            if (group == leaveOutGroup) continue;
            // The zero is a fixed prefix, not padding: flower 12 of k is "k_012", while its group
            // is plain "k_12".
            const std::string stem = std::string(vine.letter) + "_0" + n;
            out += "<group id=\"" + group + "\" guid=\"" + group + "\" offset=\"0 0\" size=\"0 0\">";
            out += Image(f.bareStem ? stem : stem + "_1", "flower", f.x, f.y, 60, 60);
            out += Image(stem + "_2", "open", f.x, f.y, 60, 60);
            if (f.bud) out += Image(stem + "_3", "bud", f.x, f.y, 20, 20);
            out += "</group>";
        }
    return out;
}

class LiansTest : public game::puzzletest::PuzzleTest {
public:
    // Pictures and sounds are registered before Start, so that the scene and the puzzle find them.
    void StartVines(const std::string& objects = Objects())
    {
        AddPicture("vine", 20, 20);
        AddPicture("flower", 60, 60);
        AddPicture("open", 60, 60);
        AddPicture("bud", 20, 20);
        AddSound(CLiansFlower::kPickSound);
        AddSound(CLiansMinigame::kBranchSound);
        Start(objects, CLiansMinigame::kTypeName);
        lians = PuzzleAs<CLiansMinigame>();
        ASSERT_NE(lians, nullptr);
    }
    CLiansVine& Vine(const char* letter) { return *lians->FindVine(letter); }
    // Takes the flower's number, counted from 1, and turns it into an index. A 0 would wrap round
    // to a huge index, so n must lie between 1 and the vine's flower count.
    CLiansFlower& FlowerOf(const char* letter, int n)
    {
        return Vine(letter).GetFlower(static_cast<std::size_t>(n - 1));
    }
    // Presses where the flower image is now, which does not guarantee that this flower gets the
    // press: at 300, 300 an unfinished o takes what is meant for g. The result only tells whether
    // the press was taken.
    bool Pick(const char* letter, int n)
    {
        const vx::misc::FloatVector at = FlowerOf(letter, n).GetFlower()->GetPosition();
        return Down(static_cast<int>(at.X), static_cast<int>(at.Y));
    }
    // Counts from the start of the test, so cases with earlier picks compare against a stored
    // value.
    int Picks() { return CountStarted(CLiansFlower::kPickSound); }
    int Branches() { return CountStarted(CLiansMinigame::kBranchSound); }

    CLiansMinigame* lians = nullptr;
};

TEST_F(LiansTest, VinesRunFromTheTopDownWithTheirFlowersByNumber)
{
    StartVines();
    ASSERT_EQ(lians->GetVineCount(), 7u);
    // The order of the vine images in the scene, not of the alphabet; depth 0 is the top.
    const char* const order[] = {"o", "g", "k", "v", "p", "b", "y"};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(lians->GetVine(i).GetLetter(), order[i]);
        EXPECT_EQ(lians->GetVine(i).GetDepth(), static_cast<int>(i));
    }
    EXPECT_EQ(Vine("g").GetFlowerCount(), 3u);
    ASSERT_EQ(Vine("k").GetFlowerCount(), 12u);
    EXPECT_EQ(FlowerOf("k", 12).GetFlower()->GetName().CStr(), std::string("k_012_1"));
    EXPECT_EQ(FlowerOf("k", 12).GetOpen()->GetName().CStr(), std::string("k_012_2"));
    EXPECT_EQ(FlowerOf("v", 1).GetFlower()->GetName().CStr(), std::string("v_01")) << "the bare stem";
    EXPECT_EQ(FlowerOf("g", 3).GetBud(), nullptr);
    // An open image never picked is set to 0 at the first update.
    EXPECT_EQ(FlowerOf("g", 2).GetOpen()->GetAlpha(), 0.0f);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(LiansTest, APressGoesToTheUpperVineAndThroughItOnceComplete)
{
    StartVines();
    EXPECT_TRUE(Pick("o", 1));
    EXPECT_TRUE(FlowerOf("o", 1).IsPicked());
    EXPECT_FALSE(FlowerOf("g", 1).IsPicked()) << "g lies under o";
    EXPECT_TRUE(Vine("o").IsComplete());
    EXPECT_EQ(Picks(), 1);
    EXPECT_EQ(Branches(), 1) << "o's only flower was its last";
    EXPECT_TRUE(Pick("g", 1));
    EXPECT_TRUE(FlowerOf("g", 1).IsPicked()) << "the complete o lets the press through";
    EXPECT_EQ(lians->GetSelected(), &Vine("g"));
    // One effect for each pick; no frame has run that could have ended the first.
    EXPECT_EQ(lians->GetEffectCount(), 2u);
    EXPECT_FALSE(Down(1150, 50)) << "no flower there";
}

TEST_F(LiansTest, TurningToAnotherVineResetsTheFirst)
{
    StartVines();
    Pick("k", 1);
    Pick("k", 2);
    // Shrinking from 60 px at 120 px a second would reach 0 after these 500 ms; the size stops at
    // 1 instead.
    Run(500);
    EXPECT_FLOAT_EQ(FlowerOf("k", 1).GetFlower()->GetSize().X, 1.0f) << "closed into its open image";
    EXPECT_EQ(FlowerOf("k", 1).GetBud()->GetAlpha(), 0.0f);
    // The reset of k comes with the press itself: the picks are cleared and the buds are back
    // before any frame runs. Only the size and the open image need time.
    Pick("b", 1);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(FlowerOf("k", n).IsPicked());
        EXPECT_EQ(FlowerOf("k", n).GetBud()->GetAlpha(), 1.0f) << "the bud shows again";
    }
    Run(600);
    EXPECT_FLOAT_EQ(FlowerOf("k", 1).GetFlower()->GetSize().X, 60.0f) << "grown back";
    EXPECT_EQ(FlowerOf("k", 1).GetOpen()->GetAlpha(), 0.0f);
    EXPECT_FALSE(Vine("k").IsComplete());
    EXPECT_EQ(lians->GetSelected(), &Vine("b"));
}

TEST_F(LiansTest, ARepeatedPickShowsTheEffectSilentlyAndTheLastPlaysTheBranch)
{
    StartVines();
    // Clears o first; otherwise it would take the presses aimed at g's first flower.
    Pick("o", 1);
    const int picks = Picks();
    EXPECT_TRUE(Pick("g", 1));
    EXPECT_TRUE(Pick("g", 1));
    EXPECT_EQ(Picks(), picks + 1) << "a flower picked before plays nothing";
    // One for o and two for g's first flower: the repeated pick is silent but still shows its
    // effect.
    EXPECT_EQ(lians->GetEffectCount(), 3u);
    Pick("g", 2);
    // Still the one from o, as g has its third flower left.
    EXPECT_EQ(Branches(), 1);
    Pick("g", 3);
    EXPECT_EQ(Picks(), picks + 3);
    EXPECT_EQ(Branches(), 2);
    EXPECT_TRUE(Vine("g").IsComplete());
}

TEST_F(LiansTest, APickedFlowerShrinksAtTwiceItsSizeASecond)
{
    StartVines();
    Pick("k", 1);
    struct Step {
        int ms;
        float size, open;
    };
    // The size loses 120 px a second, which is 12 px in each 100 ms frame: 60, 48, 36, then 12
    // after two more frames, then the floor of 1. The open image gains 2 a second over the same
    // time, so it is full just as the flower has closed.
    const Step steps[] = {{100, 48.0f, 0.2f}, {100, 36.0f, 0.4f}, {200, 12.0f, 0.8f}, {100, 1.0f, 1.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.size);
        Run(s.ms, 100);
        EXPECT_NEAR(FlowerOf("k", 1).GetFlower()->GetSize().X, s.size, 1e-3f);
        EXPECT_NEAR(FlowerOf("k", 1).GetOpen()->GetAlpha(), s.open, 1e-3f);
    }
}

TEST_F(LiansTest, ClearedVinesFadeAndTheLastOneSolvesThePuzzle)
{
    StartVines();
    Pick("o", 1);
    Frame(100);
    // A complete vine's image loses 2 a second, here 0.2 in 100 ms, while its flower is hidden
    // from the first frame on.
    EXPECT_NEAR(Vine("o").GetImage()->GetAlpha(), 0.8f, 1e-4f);
    EXPECT_EQ(FlowerOf("o", 1).GetFlower()->GetAlpha(), 0.0f);
    // The order matters: g's first flower can be reached only after o is complete, and each vine
    // is finished before the next so that no reset undoes it.
    for (int n = 1; n <= 3; ++n) Pick("g", n);
    for (int n = 1; n <= 12; ++n) Pick("k", n);
    for (const char* letter : {"v", "p", "b"}) Pick(letter, 1);
    // Longer than the half second a fade takes, so y alone keeps the puzzle unsolved.
    Run(600);
    EXPECT_FALSE(lians->IsSolved());
    Pick("y", 1);
    // Four frames take 0.8 from y's alpha; the fifth brings it to 0 and solves the puzzle.
    Run(400, 100);
    EXPECT_FALSE(lians->IsSolved()) << "y's image is still at 0.2";
    Run(100, 100);
    EXPECT_TRUE(lians->IsSolved());
    EXPECT_EQ(env.CountLog("lians: solved"), 1);
    Run(4500);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(LiansTest, TheSkipClearsEveryVineAndSolvesHalfASecondLater)
{
    StartVines();
    Minigames().Skip();
    // Checked before any frame: the skip completes the vines at once, and only their fade takes
    // time.
    for (std::size_t i = 0; i < lians->GetVineCount(); ++i) EXPECT_TRUE(lians->GetVine(i).IsComplete());
    Run(400, 100);
    EXPECT_FALSE(lians->IsSolved());
    Run(150, 50);
    EXPECT_TRUE(lians->IsSolved());
}

TEST_F(LiansTest, AVineWithoutItsFirstGroupHasNoFlowers)
{
    StartVines(Objects("p_1"));
    const auto boxes = MessageBoxes();
    // Must hold before boxes[0] is read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("p_1"), std::string::npos) << boxes[0].text;
    // The vine itself stays and can still be looked up; it is only empty, and the other vines keep
    // their flowers.
    EXPECT_EQ(Vine("p").GetFlowerCount(), 0u);
    EXPECT_EQ(Vine("g").GetFlowerCount(), 3u);
}

TEST_F(LiansTest, TheFlowersEndAtTheFirstMissingGroup)
{
    // Groups "k_6" to "k_12" are still in the scene, yet the count stops at the gap.
    StartVines(Objects("k_5"));
    EXPECT_EQ(Vine("k").GetFlowerCount(), 4u);
    EXPECT_TRUE(MessageBoxes().empty()) << "the later groups are looked up silently";
}

} // namespace
