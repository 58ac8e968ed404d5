// The mermaid stones on the real close-up, registry and minigame manager.
#include "core/time/TimeSystem.h"
#include "game/minigames/MermaidMinigame.h"
#include "scene/ImageObject.h"
#include "tests/support/ClipTime.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using game::CMermaidHolder;
using game::CMermaidMinigame;
using game::CMermaidStone;
using game::puzzletest::Image;

// Holder h (0, 1, 2, ...) stands at x = 200 + 250 h; its upper stone at
// y = 220, its lower one at y = 380.
int HolderX(int h) { return 200 + 250 * h; }
// Offsets are centres: an upper stone of 60 by 60 covers y 190 to 250 and a lower one 350 to 410,
// so a press at one centre cannot hit the other.
constexpr int kUpper = 220, kLower = 380;

// The starting place of one stone. The holder is an index into the list of names given to
// StartStones and also picks the column, so hint and position agree.
struct Stone {
    std::string name;
    int holder;
    bool upper;
};

// A clip object of the scene on a table clip of its own name.
std::string Clip(const std::string& id)
{
    // A finish clip that merely kept this offset of (600, 800) would fail the solve test, which
    // expects it at (600, 450).
    return "<clip id=\"" + id + "\" guid=\"" + id + "\" clip_id=\"" + id +
           "\" color=\"#255 255 255 255\" offset=\"600 800\" size=\"10 10\" animation_flags=\"0\"/>";
}

// StartStones comes first in a test, since the helpers below it go through the puzzle pointer that
// it sets. StartStones and Swap return void because they use fatal gtest assertions, which need
// that.
class MermaidTest : public game::puzzletest::PuzzleTest {
public:
    // The holders by name in this order, the stones in this scene order,
    // each hinted with its holder's name; every stone's two hidden final
    // pictures and every holder's clip.
    void StartStones(const std::vector<std::string>& holders, const std::vector<Stone>& stones,
                     const std::string& extra = "")
    {
        m_Holders = holders;
        // Pictures, sound and particles are added before Start builds the scene and the puzzle
        // that refer to them. What happens without some of them is the subject of the last test.
        AddPicture("holder", 200, 300);
        AddPicture("stone", 60, 60);
        AddPicture("final", 60, 60);
        AddSound(CMermaidMinigame::kChimeSound);
        AddParticles(CMermaidMinigame::kParticles);
        std::string objects;
        for (const Stone& s : stones) {
            // Only the hint ties a stone to its holder. The index must lie within the holders
            // list.
            objects += "<image id=\"" + s.name + "\" guid=\"" + s.name + "\" hint=\"" + holders[s.holder] +
                       "\" image_id=\"stone\" color=\"#255 255 255 255\" offset=\"" +
                       std::to_string(HolderX(s.holder)) + " " + std::to_string(s.upper ? kUpper : kLower) +
                       "\" size=\"60 60\"/>";
            // Both final pictures start at y = 10, so finding one at 220 or 380 later shows that
            // the puzzle moved it there.
            for (const char* end : {"_1", "_2"}) objects += Image(s.name + end, "final", 10, 10, 60, 60, 2);
        }
        // Holders follow the stones in the scene, so a stone's hint names an object that comes
        // later.
        for (std::size_t h = 0; h < holders.size(); ++h) {
            objects += Image(holders[h], "holder", HolderX(static_cast<int>(h)), 300, 200, 300);
            AddClip("clip_" + holders[h] + "2");
            objects += Clip("clip_" + holders[h] + "2");
        }
        // The extra objects go in front, so a stray stone among them is met before the proper
        // ones.
        Start(extra + objects, CMermaidMinigame::kTypeName);
        mermaid = PuzzleAs<CMermaidMinigame>();
        ASSERT_NE(mermaid, nullptr);
        for (const Stone& s : stones) m_At[s.name] = {HolderX(s.holder), s.upper ? kUpper : kLower};
    }
    // The name must be one the puzzle took in, because FindStone gives null for others. A test for
    // absence calls FindStone itself.
    CMermaidStone& StoneNamed(const std::string& name) { return *mermaid->FindStone(name); }
    CMermaidHolder& HolderNamed(const std::string& name)
    {
        for (std::size_t i = 0; i < mermaid->GetHolderCount(); ++i)
            if (mermaid->GetHolder(i).GetName() == name) return mermaid->GetHolder(i);
        // An unknown name yields the first holder, as a reference has to be returned. Callers pass
        // names from the list they started with.
        return mermaid->GetHolder(0);
    }
    // A press on the stone where it stands now.
    bool Pick(const std::string& name)
    {
        // The position is read at each press because swaps move the stones: yw1 starts at x = 200
        // and is pressed at x = 700 after its exchange with pb2. The result is false when the
        // press is not taken, as during a fade or on a completed holder.
        const vx::misc::FloatVector at = StoneNamed(name).GetPosition();
        return Click(static_cast<int>(at.X), static_cast<int>(at.Y));
    }
    // Both picks, then the fades out and in.
    void Swap(const std::string& a, const std::string& b)
    {
        ASSERT_TRUE(Pick(a));
        ASSERT_TRUE(Pick(b));
        // The fades take 26 frames of 16 ms, 13 out and 13 in, which is 416 ms. 480 ms leaves four
        // frames to spare, and the next line fails if the fades grow longer than that.
        Run(480);
        ASSERT_TRUE(mermaid->IsReady());
    }
    // Names come in the holder's own order, where an exchanged stone takes the other's slot.
    // Expected lists therefore depend on order, not just on membership.
    std::vector<std::string> StonesOf(const std::string& holder)
    {
        std::vector<std::string> out;
        for (const CMermaidStone* s : HolderNamed(holder).GetStones()) out.push_back(s->GetName());
        return out;
    }
    // Tests the hidden flag alone, not alpha or position. During play it is false for the stones
    // too, as the puzzle hides their scene objects and draws them itself.
    bool Shown(const std::string& name) { return !Object(name.c_str()).HasFlag(ka::kObjectHidden); }

    // Null until StartStones has run, and not to be used once the block has completed, when the
    // puzzle is gone.
    CMermaidMinigame* mermaid = nullptr;

private:
    std::vector<std::string> m_Holders;
    std::map<std::string, vx::misc::IntVector> m_At;
};

// Every holder mixed: the demo's kind of start.
const std::vector<Stone> kMixed = {{"pb1", 0, true},  {"yw1", 0, false}, {"yw2", 1, true},
                                   {"go1", 1, false}, {"go2", 2, true},  {"pb2", 2, false}};
// The order gives the indices used in kMixed. A stone belongs to the holder that shares its first
// two characters, so each holder there starts with one stone of its own and one stranger, and two
// swaps are enough to solve it.
const std::vector<std::string> kHolders = {"pbstone", "ywstone", "gostone"};

// The tests look at the name alone, so "root" passes as a stone. Final pictures and clips must
// fail both, or they would be taken in as pieces. A stone that passes still needs a hint naming a
// holder.
TEST_F(MermaidTest, HoldersAndStonesAreFoundByTheirNames)
{
    struct Case {
        const char* name;
        bool holder, stone;
    };
    const Case cases[] = {
        {"pbstone", true, false},     {"clip_pbstone2", false, false},
        {"pb1", false, true},         {"pb1_1", false, false},
        {"background", false, false}, {"yw", false, true},
        {"root", false, true},        {"p", false, false},
        {"ax1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMermaidMinigame::IsHolderName(c.name), c.holder);
        EXPECT_EQ(CMermaidMinigame::IsStoneName(c.name), c.stone);
    }
}

TEST_F(MermaidTest, PicksFadeOutExchangeAndFadeIn)
{
    StartStones(kHolders, kMixed);
    EXPECT_TRUE(Object("pb1").HasFlag(ka::kObjectHidden)) << "the puzzle draws the stones itself";
    ASSERT_TRUE(Pick("yw1"));
    // Picking the first stone again keeps it picked.
    ASSERT_TRUE(Pick("yw1"));
    // A second press on the same stone neither clears the pick nor counts as the second pick, so
    // no fade starts.
    EXPECT_EQ(mermaid->GetFirstPick(), &StoneNamed("yw1"));
    EXPECT_TRUE(mermaid->IsReady());
    ASSERT_TRUE(Pick("pb2"));
    EXPECT_FALSE(mermaid->IsReady());
    EXPECT_FALSE(Pick("go1")) << "no picks while stones fade";
    // Out over 0.2 s (13 frames of 16 ms), exchanged in the next frame, in
    // over 0.2 s.
    Frame(16);
    // One frame takes 0.016 / 0.2 = 0.08 off the alpha: 12 frames leave 0.04 and the 13th reaches
    // 0.
    EXPECT_NEAR(StoneNamed("yw1").GetAlpha(), 1.0f - 0.016f / 0.2f, 1e-4f);
    Run(12 * 16);
    EXPECT_TRUE(StoneNamed("yw1").IsFadedOut());
    // Faded out, yet still at the old place: the exchange waits for the next frame, so a stone
    // never jumps while visible.
    EXPECT_EQ(StoneNamed("yw1").GetPosition().Y, static_cast<float>(kLower));
    EXPECT_EQ(StoneNamed("yw1").GetPosition().X, static_cast<float>(HolderX(0)));
    Frame(16);
    EXPECT_EQ(StoneNamed("yw1").GetPosition().X, static_cast<float>(HolderX(2))) << "exchanged";
    EXPECT_EQ(StoneNamed("pb2").GetPosition().X, static_cast<float>(HolderX(0)));
    // The hidden scene object moves along with the drawn stone, which matters because it is shown
    // again once the puzzle is gone.
    EXPECT_EQ(Object("yw1").GetPosition().X, static_cast<float>(HolderX(2)));
    // The frame that exchanges the stones is also the first one of the fade in, so 11 more leave
    // the alpha at 0.96 and the puzzle still busy.
    EXPECT_NEAR(StoneNamed("yw1").GetAlpha(), 0.016f / 0.2f, 1e-4f);
    EXPECT_EQ(mermaid->GetFirstPick(), nullptr);
    Run(11 * 16);
    EXPECT_FALSE(mermaid->IsReady());
    Frame(16);
    EXPECT_TRUE(mermaid->IsReady());
    // An exact comparison works because the alpha stops at 1 instead of reaching 13 * 0.08 = 1.04.
    EXPECT_EQ(StoneNamed("yw1").GetAlpha(), 1.0f);
    EXPECT_EQ(StonesOf("pbstone"), (std::vector<std::string>{"pb1", "pb2"}));
    EXPECT_EQ(StonesOf("gostone"), (std::vector<std::string>{"go2", "yw1"}));
    // The first holder is complete: one effect, one chime, its stones locked.
    EXPECT_TRUE(HolderNamed("pbstone").IsComplete());
    EXPECT_EQ(mermaid->GetEffectCount(), 1u);
    EXPECT_EQ(CountStarted(CMermaidMinigame::kChimeSound), 1);
    EXPECT_FALSE(Pick("pb1"));
    const vx::misc::FloatVector pb1 = StoneNamed("pb1").GetPosition();
    EXPECT_FALSE(Move(static_cast<int>(pb1.X), static_cast<int>(pb1.Y))) << "a locked stone is not hovered";
    EXPECT_EQ(mermaid->GetHovered(), nullptr);
}

TEST_F(MermaidTest, StonesOfOneHolderSwapWithinItAndNoCompletionTestRuns)
{
    // pbstone holds its own pair from the start; a swap inside it tests
    // nothing, so it stays open.
    StartStones(kHolders, {{"pb1", 0, true},
                           {"pb2", 0, false},
                           {"yw1", 1, true},
                           {"go1", 1, false},
                           {"go2", 2, true},
                           {"yw2", 2, false}});
    Swap("pb1", "pb2");
    // The exchange itself did happen, so the missing chime is not due to a refused swap.
    EXPECT_EQ(StonesOf("pbstone"), (std::vector<std::string>{"pb2", "pb1"}));
    EXPECT_FALSE(HolderNamed("pbstone").IsComplete());
    EXPECT_EQ(mermaid->GetEffectCount(), 0u);
    EXPECT_EQ(CountStarted(CMermaidMinigame::kChimeSound), 0);
    EXPECT_TRUE(StoneNamed("pb1").IsSelectable());
}

TEST_F(MermaidTest, ASwapThatCompletesTwoHoldersStartsTwoEffectsAndTwoChimes)
{
    StartStones(kHolders, {{"pb1", 0, true},
                           {"yw1", 0, false},
                           {"yw2", 1, true},
                           {"pb2", 1, false},
                           {"go1", 2, true},
                           {"go2", 2, false}});
    // One exchange gives pbstone its pb2 and ywstone its yw1, so both holders touched by the swap
    // become complete together.
    Swap("yw1", "pb2");
    EXPECT_TRUE(HolderNamed("pbstone").IsComplete());
    EXPECT_TRUE(HolderNamed("ywstone").IsComplete());
    EXPECT_EQ(CountStarted(CMermaidMinigame::kChimeSound), 2);
    ASSERT_EQ(mermaid->GetEffectCount(), 2u);
    // Handles are kept instead of timer pointers, since the effects and their timers go away
    // below. A handle can still be resolved then and gives null.
    vx::core::CTimeSystem& time = vx::core::CTimeSystem::Instance();
    std::vector<vx::core::CTimerHandle> timers;
    for (std::size_t i = 0; i < 2; ++i)
        timers.push_back(time.HandleOf(mermaid->GetEffect(i).GetParticles().GetTimer()));
    EXPECT_NE(time.Resolve(timers[0]), nullptr);
    EXPECT_NE(time.Resolve(timers[1]), time.Resolve(timers[0])) << "a particle timer per effect";
    // gostone was never tested: the puzzle is not solved.
    EXPECT_FALSE(Minigames().IsFinishEffectRunning());
    // The effects end one a frame once their particles have run out, their
    // timers with them.
    Run(3000, 100);
    EXPECT_EQ(mermaid->GetEffectCount(), 0u);
    for (const vx::core::CTimerHandle& timer : timers) EXPECT_EQ(time.Resolve(timer), nullptr);
}

TEST_F(MermaidTest, FinalPicturesFollowTheFirstStonesNameAndTheLastStonesHeight)
{
    // Each holder's first stone (scene order) and last stone; which final
    // picture both show.
    struct Case {
        const char* holder;
        Stone first, last;
        const char* shown; // "" none
    };
    const Case cases[] = {
        {"pbstone", {"pb1", 0, true}, {"pb2", 0, false}, "_1"}, // "1", the last one lower
        {"ywstone", {"yw1", 1, false}, {"yw2", 1, true}, "_2"}, // "1", the last one higher
        {"gostone", {"go2", 2, true}, {"go1", 2, false}, "_2"}, // "2", the last one lower
        {"rpstone", {"rp2", 3, false}, {"rp1", 3, true}, "_1"}, // "2", the last one higher
        {"bwstone", {"bwa", 4, true}, {"bwb", 4, false}, ""},   // another last character
    };
    std::vector<std::string> holders;
    std::vector<Stone> stones;
    for (const Case& c : cases) {
        holders.push_back(c.holder);
        stones.push_back(c.first);
        stones.push_back(c.last);
    }
    StartStones(holders, stones);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        // Called directly, so the choice of picture is tested without solving the puzzle first.
        HolderNamed(c.holder).ShowFinalPictures();
        for (const Stone* s : {&c.first, &c.last})
            for (const char* end : {"_1", "_2"}) {
                SCOPED_TRACE(s->name + end);
                // An empty expected value equals neither ending, so for bwstone both pictures of
                // both stones must stay hidden.
                EXPECT_EQ(Shown(s->name + end), std::string(c.shown) == end);
                if (Shown(s->name + end)) {
                    // Each picture stands at the height of its own stone, even though the choice
                    // between the two is made once for the whole holder.
                    EXPECT_EQ(Object((s->name + end).c_str()).GetPosition().Y,
                              static_cast<float>(s->upper ? kUpper : kLower));
                }
            }
    }
}

// The solver of the tests: for the first holder with a stranger, the stone
// of its pair from another holder takes the stranger's place.
TEST_F(MermaidTest, AScriptedSolveShowsTheFinalPicturesAndTheFinishClipAndCompletesTheBlock)
{
    StartStones(kHolders, kMixed);
    // Two rounds do for kMixed: yw1 changes with pb2, which completes pbstone, then go1 with yw1,
    // which completes the other two. The limit of ten keeps a swap without effect from looping
    // forever.
    for (int swaps = 0; swaps < 10; ++swaps) {
        const CMermaidHolder* open = nullptr;
        for (std::size_t h = 0; h < mermaid->GetHolderCount() && !open; ++h)
            if (!mermaid->GetHolder(h).IsComplete()) open = &mermaid->GetHolder(h);
        if (!open) break;
        std::string stranger, wanted;
        // Two characters decide whether a stone is at home: "pb1" matches "pbstone", "yw1" does
        // not.
        for (const CMermaidStone* s : open->GetStones())
            if (s->GetName().compare(0, 2, open->GetName(), 0, 2) != 0) stranger = s->GetName();
        for (std::size_t i = 0; i < mermaid->GetStoneCount(); ++i) {
            const CMermaidStone& s = mermaid->GetStone(i);
            // Stones already in the open holder are passed over, otherwise its own good stone
            // could be chosen and the swap would stay inside the holder.
            if (s.GetPlace() != open && s.GetName().compare(0, 2, open->GetName(), 0, 2) == 0) wanted = s.GetName();
        }
        ASSERT_FALSE(stranger.empty() || wanted.empty());
        Swap(stranger, wanted);
    }
    EXPECT_TRUE(mermaid->IsFinishing());
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("rusalki: solved"), 1);
    // The finish clip runs from its start.
    const std::int32_t started = vx::test::ClipTime(mermaid->GetFinishClip());
    EXPECT_GE(started, 0);
    Run(48);
    // Three frames must advance the clip. A clip that is placed and drawn but never updated would
    // keep its starting time.
    EXPECT_GT(vx::test::ClipTime(mermaid->GetFinishClip()), started) << "frozen";
    EXPECT_EQ(mermaid->GetFinishClip().GetPosition().X, 600.0f);
    EXPECT_EQ(mermaid->GetFinishClip().GetPosition().Y, 450.0f);
    // Every holder shows its final pictures: each first stone ends in "1"
    // or "2".
    int shown = 0;
    for (const Stone& s : kMixed)
        for (const char* end : {"_1", "_2"}) shown += Shown(s.name + end) ? 1 : 0;
    // Six stones with one of their two pictures each. Twelve would mean both were shown.
    EXPECT_EQ(shown, 6);
    // The finish clip's 10 by 10 picture about (600, 450).
    EXPECT_FALSE(QuadsOver(DrawPuzzle(), SceneTransform(), 595, 445, 10, 10).empty());
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    EXPECT_EQ(Puzzle(), nullptr);
    // Counted again after the finish has run out, so the puzzle did not report itself solved a
    // second time in those frames.
    EXPECT_EQ(env.CountLog("rusalki: solved"), 1);
}

TEST_F(MermaidTest, SolveShowsNoFinalPictures)
{
    StartStones(kHolders, kMixed);
    // Unlike solving by swaps, this starts the manager's finish effect without the puzzle's own
    // finishing state, hence the different expectations below.
    mermaid->Solve();
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    for (const Stone& s : kMixed)
        for (const char* end : {"_1", "_2"}) EXPECT_FALSE(Shown(s.name + end)) << s.name << end;
    EXPECT_FALSE(mermaid->IsFinishing());
    // The stones stay in the close-up once the puzzle is gone.
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
    // These flags were set while the puzzle drew the stones, so it has to clear them on its way
    // out or the close-up would lose its stones.
    for (const Stone& s : kMixed) EXPECT_TRUE(Shown(s.name)) << s.name;
}

TEST_F(MermaidTest, DrawingShowsEachStoneWithItsAlphaAndGlowsThePickAndTheHover)
{
    StartStones(kHolders, kMixed);
    ASSERT_TRUE(Pick("pb1"));
    ASSERT_TRUE(Move(HolderX(1), kUpper));
    const auto quads = DrawPuzzle();
    const vx::misc::FloatMatrix scene = SceneTransform();
    // Turns a stone's centre into the top left corner of its 60 by 60 picture, which is what the
    // quad search takes.
    const auto at = [&](int x, int y) { return QuadsOver(quads, scene, x - 30.0f, y - 30.0f, 60, 60); };
    const auto picked = at(HolderX(0), kUpper);
    // The stone's own picture comes first and an additive copy over it makes the glow. The pointer
    // has moved on to the next holder, so this glow comes from the pick alone.
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].Alpha(), 255u);
    EXPECT_TRUE(picked[1].IsAdditive());
    EXPECT_EQ(picked[1].Alpha(), 128u);
    const auto hovered = at(HolderX(1), kUpper);
    ASSERT_EQ(hovered.size(), 2u);
    // The hover glows at half the strength of the pick, 64 against 128.
    EXPECT_EQ(hovered[1].Alpha(), 64u);
    // Neither picked nor hovered, this stone gets its picture and no glow.
    EXPECT_EQ(at(HolderX(2), kUpper).size(), 1u);
}

TEST_F(MermaidTest, AStoneWhoseHintNamesNoHolderIsLeftOutWithALogLine)
{
    // Two ways to have no holder: ow1 names one that does not exist, and ow2 has no hint at all,
    // which the log shows as an empty name.
    const std::string stray = "<image id=\"ow1\" guid=\"ow1\" hint=\"nowhere\" image_id=\"stone\" "
                              "color=\"#255 255 255 255\" offset=\"1000 700\" size=\"60 60\"/>"
                              "<image id=\"ow2\" guid=\"ow2\" image_id=\"stone\" "
                              "color=\"#255 255 255 255\" offset=\"1100 700\" size=\"60 60\"/>";
    StartStones(kHolders, kMixed, stray);
    EXPECT_EQ(env.CountLog("rusalki: stone 'ow1' names no holder ('nowhere'), it is left out"), 1);
    EXPECT_EQ(env.CountLog("rusalki: stone 'ow2' names no holder (''), it is left out"), 1);
    EXPECT_EQ(mermaid->GetStoneCount(), kMixed.size());
    EXPECT_EQ(mermaid->FindStone("ow1"), nullptr);
    // A pick of it does nothing, and the others still swap.
    EXPECT_FALSE(Click(1000, 700));
    Swap("yw1", "pb2");
    EXPECT_TRUE(HolderNamed("pbstone").IsComplete());
}

TEST_F(MermaidTest, MissingFinalPicturesAndClipsAreReportedAndThePuzzlePlaysOn)
{
    // StartStones would add everything, so the scene is built by hand here, without final
    // pictures, clips or particles.
    AddPicture("stone", 60, 60);
    AddPicture("holder", 200, 300);
    AddSound(CMermaidMinigame::kChimeSound);
    // One stone per holder, each on the other's, so a single exchange completes both. A holder
    // does not need two stones for that.
    Start(Image("pbstone", "holder", 200, 300, 200, 300) + Image("ywstone", "holder", 450, 300, 200, 300) +
              "<image id=\"pb1\" guid=\"pb1\" hint=\"ywstone\" image_id=\"stone\" color=\"#255 255 255 255\" "
              "offset=\"450 220\" size=\"60 60\"/><image id=\"yw1\" guid=\"yw1\" hint=\"pbstone\" image_id=\"stone\" "
              "color=\"#255 255 255 255\" offset=\"200 220\" size=\"60 60\"/>",
          CMermaidMinigame::kTypeName);
    auto* puzzle = PuzzleAs<CMermaidMinigame>();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_FALSE(MessageBoxes().empty());
    EXPECT_EQ(env.CountLog("rusalki: no particles 'rusalki_stone_effect'"), 1);
    ASSERT_TRUE(Click(450, 220));
    ASSERT_TRUE(Click(200, 220));
    Run(480);
    EXPECT_TRUE(Minigames().IsFinishEffectRunning()) << "both holders complete";
    // Draws once in the solved state, where the finish clip would appear, to show that its absence
    // does not stop the drawing.
    DrawPuzzle();
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

} // namespace
