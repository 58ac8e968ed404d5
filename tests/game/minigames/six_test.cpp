// The gear train on the real close-up, hand, registry and minigame manager.
#include "game/minigames/SixMinigame.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "tests/support/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CSixMinigame;
using game::SixGear;
using game::puzzletest::Area;
using game::puzzletest::Image;

// The driver r1 (radius 50) on axle 1 at (300, 450); axle 4 at (400, 450),
// where the loose g1 (radius 60) meshes with the driver and with the targets
// y1, y2, y3 (radius 40) on the axles 2, 3 and 5; y4 on axle 6 meshes with
// y3 only. The tray holds g1, the decoy r2, the oversized g2 and y5, which
// lies close enough to y2 to turn with it. Axle 7 stands free above.
struct Gear {
    // size is the diameter, which is also the picture's width; the radii used in the mesh rules
    // are half of it.
    const char* name;
    int x, y, size;
};
// The distances are chosen to fall inside the mesh band. For g1 on axle 4 and the driver, the
// radii add up to 110 and the tooth depths to 17.6, so the band runs from 92.4 to 106, and the
// gears are 100 apart. The pairs y2 with y5 and y3 with y4 are 72 apart in a band from 67.2 to 76.
constexpr Gear kGears[] = {
    {"shesternya_r1", 300, 450, 100},  {"shesternya_y1", 400, 360, 80},  {"shesternya_y2", 490, 450, 80},
    {"shesternya_y3", 400, 540, 80},   {"shesternya_y4", 400, 612, 80},  {"shesternya_g1", 800, 300, 120},
    {"shesternya_r2", 1000, 300, 100}, {"shesternya_g2", 900, 550, 160}, {"shesternya_y5", 562, 450, 80},
};
// Entry n - 1 is the axle "val_tar" n. Axles 4 and 7 are the ones that start without a gear.
constexpr int kAxles[][2] = {{300, 450}, {400, 360}, {490, 450}, {400, 450}, {400, 540}, {400, 612}, {700, 100}};

// y4Shift moves axle 6, y4 and its shadow together, so y4 still sits on its axle and stays a
// target; with 60 it is 132 away from y3 and can't be driven.
std::string Objects(const std::string& leaveOut = "", int y4Shift = 0)
{
    std::string out = Area("put_area", 500, 200, 650, 500);
    for (int n = 1; n <= 7; ++n) {
        const int y = kAxles[n - 1][1] + (n == 6 ? y4Shift : 0);
        out += Image("val_tar" + std::to_string(n), "axle", kAxles[n - 1][0], y, 20, 20);
    }
    for (const Gear& g : kGears) {
        const std::string name = g.name;
        const int y = g.y + (name == "shesternya_y4" ? y4Shift : 0);
        if (name != leaveOut) out += Image(name, "gear" + std::to_string(g.size), g.x, y, g.size, g.size);
        // The shadow is a second object with "_sh" added to the name, lying 5 to the right and 5
        // below. It can be left out on its own.
        if (name + "_sh" != leaveOut)
            out += Image(name + "_sh", "gear" + std::to_string(g.size), g.x + 5, y + 5, g.size, g.size);
    }
    return out;
}

class SixTest : public game::puzzletest::PuzzleTest {
public:
    void StartTrain(const std::string& objects = Objects())
    {
        for (int size : {80, 100, 120, 160}) AddPicture("gear" + std::to_string(size), size, size);
        AddPicture("axle", 20, 20);
        AddPicture("coin", 20, 20);
        AddSound(CSixMinigame::kPlaceSound);
        // The coin is no gear; it serves as a foreign object for the put-back test.
        Start(objects + Image("coin", "coin", 60, 60, 20, 20), "six");
        six = PuzzleAs<CSixMinigame>();
        ASSERT_NE(six, nullptr);
    }
    game::CHand& Hand() { return window->GetHud().GetHand(); }
    // Dereferences the lookup without a check, so the name must be one of the gears in the scene.
    SixGear& Gear(const char* name) { return *six->FindGear(name); }
    const ka::CSceneObject* Held() { return Hand().GetHeldObject(); }
    bool PressAxle(int n) { return Down(kAxles[n - 1][0], kAxles[n - 1][1]); }
    bool PressGear(const char* name)
    {
        // Presses where the gear is now, not where kGears put it, so the helper still works after
        // a gear has been moved.
        const vx::misc::FloatVector at = Gear(name).GetPosition();
        return Down(static_cast<int>(at.X), static_cast<int>(at.Y));
    }

    CSixMinigame* six = nullptr;
};

TEST_F(SixTest, GearsAxlesAndTargetsComeFromTheNumberedNames)
{
    StartTrain();
    EXPECT_EQ(six->GetGearCount(), 9u);
    EXPECT_EQ(six->GetAxleCount(), 7u);
    // y1 to y4 start on axles and have to turn; y5 has the same colour but lies in the tray and is
    // not counted.
    EXPECT_EQ(six->GetTargetCount(), 4u);
    EXPECT_EQ(six->GetDriver(), &Gear("shesternya_r1"));
    EXPECT_EQ(six->GetAxle(4).m_Gear, nullptr);
    EXPECT_EQ(six->GetAxle(2).m_Gear, &Gear("shesternya_y1"));
    EXPECT_FALSE(Gear("shesternya_y1").m_IsMovable);
    EXPECT_TRUE(Gear("shesternya_g1").m_IsMovable);
    struct Case {
        const char* name;
        float depth;
    };
    // The last three names hold two colours each. Green wins over red and yellow, and red over
    // yellow, whatever their order in the name.
    const Case cases[] = {{"shesternya_y1", 6.4f}, {"shesternya_r1", 8.0f}, {"shesternya_g1", 9.6f},
                          {"a_y_r", 8.0f},         {"a_r_g", 9.6f},         {"a_g_y", 9.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(CSixMinigame::ToothDepth(c.name), c.depth);
    }
    // Checked before the colourless name is tried, so that the one line counted below can come
    // from that call alone.
    EXPECT_EQ(env.CountLog("names no colour"), 0);
    EXPECT_EQ(CSixMinigame::ToothDepth("gear"), 0.0f);
    EXPECT_EQ(env.CountLog("six: gear 'gear' names no colour _y, _r or _g"), 1);
}

// The radii add up to 90. Taking off both depths, 14.4, gives the lower limit 75.6, and taking off
// 4 gives the upper limit 86, which itself no longer meshes.
TEST_F(SixTest, TheMeshBandLiesBetweenTheTeethAndFourInsideTheRadii)
{
    // Radii 50 and 40, depths 8.0 and 6.4: overlapping below 75.6, meshing
    // up to 86.
    StartTrain();
    SixGear& driver = Gear("shesternya_r1");
    SixGear& small = Gear("shesternya_y5");
    struct Case {
        float d;
        bool overlaps, meshes;
    };
    const Case cases[] = {{60.0f, true, false}, {75.5f, true, false},  {75.7f, false, true},
                          {85.9f, false, true}, {86.0f, false, false}, {120.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // Straight below the driver there is no other gear within reach, so the driver alone can
        // turn y5.
        small.MoveTo(driver.GetPosition() + vx::misc::FloatVector(0.0f, c.d));
        EXPECT_EQ(small.Overlaps(driver), c.overlaps);
        EXPECT_EQ(driver.Overlaps(small), c.overlaps);
        EXPECT_EQ(small.Meshes(driver), c.meshes);
        // Directions are not updated by MoveTo; they are worked out here, starting from the driver
        // with 1 and changing sign from gear to gear.
        six->UpdateRotation();
        EXPECT_EQ(small.m_Direction, c.meshes ? -1 : 0);
    }
}

TEST_F(SixTest, TheDriverTurnsAndTheLooseGearOnAxleFourSolves)
{
    StartTrain();
    const float start = Gear("shesternya_r1").m_Angle;
    Run(500, 100);
    // Half a second adds 1.0, so the driver turns at 2 per second. The picture and its shadow
    // carry the same angle.
    EXPECT_NEAR(Gear("shesternya_r1").m_Angle - start, 1.0f, 1e-4f);
    EXPECT_NEAR(Object("shesternya_r1").GetAngle(), Gear("shesternya_r1").m_Angle, 1e-5f);
    EXPECT_NEAR(Object("shesternya_r1_sh").GetAngle(), Gear("shesternya_r1").m_Angle, 1e-5f);
    EXPECT_EQ(Gear("shesternya_y1").m_Direction, 0);

    ASSERT_TRUE(PressGear("shesternya_g1"));
    EXPECT_EQ(Held(), &Object("shesternya_g1"));
    // While the gear is in the hand, its picture and shadow are hidden in the scene.
    EXPECT_TRUE(Object("shesternya_g1").HasFlag(2));
    EXPECT_TRUE(Object("shesternya_g1_sh").HasFlag(2));
    ASSERT_TRUE(PressAxle(4));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(CountStarted(CSixMinigame::kPlaceSound), 1);
    // The gear snaps to the centre of the axle, and the shadow keeps its distance of 5.
    EXPECT_EQ(Gear("shesternya_g1").GetPosition().X, 400.0f);
    EXPECT_EQ(Object("shesternya_g1_sh").GetPosition().X, 405.0f);
    EXPECT_FALSE(Object("shesternya_g1").HasFlag(2));
    EXPECT_EQ(Gear("shesternya_g1").m_Direction, -1);
    for (const char* target : {"shesternya_y1", "shesternya_y2", "shesternya_y3"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Gear(target).m_Direction, 1);
    }
    // The sign changes at each mesh: driver 1, g1 -1, y3 1, y4 -1. A target counts as turning in
    // either direction.
    EXPECT_EQ(Gear("shesternya_y4").m_Direction, -1);
    // The solution is noticed with the placing press itself, without a wait.
    EXPECT_TRUE(Minigames().IsFinishEffectRunning());
    EXPECT_EQ(env.CountLog("six: solved"), 1);
    Run(4200, 100);
    EXPECT_TRUE(BlockCompleted());
}

TEST_F(SixTest, TakingAGearStopsWhatItDroveAndATrayGearStopsOnceTaken)
{
    // y4 out of reach of y3: the train cannot solve.
    StartTrain(Objects("", 60));
    ASSERT_EQ(six->GetTargetCount(), 4u);
    ASSERT_TRUE(PressGear("shesternya_g1"));
    ASSERT_TRUE(PressAxle(4));
    ASSERT_FALSE(Minigames().IsFinishEffectRunning());
    // y5 lies in the tray beside y2 and turns with it.
    EXPECT_EQ(Gear("shesternya_y5").m_Direction, -1);
    Run(500);
    ASSERT_TRUE(PressGear("shesternya_y5"));
    EXPECT_EQ(Held(), &Object("shesternya_y5"));
    // Taking a gear stops it and sets its angle to 0. Later frames must leave it at 0 while it is
    // held, although its old place beside y2 would still drive it.
    EXPECT_EQ(Gear("shesternya_y5").m_Direction, 0);
    EXPECT_EQ(Gear("shesternya_y5").m_Angle, 0.0f);
    EXPECT_EQ(Object("shesternya_y5").GetAngle(), 0.0f);
    Run(100);
    EXPECT_EQ(Object("shesternya_y5").GetAngle(), 0.0f);

    // Back to the tray: it turns again where it lies.
    ASSERT_TRUE(Down(1100, 650));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(Gear("shesternya_y5").m_Direction, -1);

    // Off axle 4: its angle back to 0, everything it drove still.
    ASSERT_TRUE(PressAxle(4));
    EXPECT_EQ(Held(), &Object("shesternya_g1"));
    EXPECT_EQ(Gear("shesternya_g1").m_Angle, 0.0f);
    for (const char* gear : {"shesternya_y1", "shesternya_y2", "shesternya_y3", "shesternya_y5"}) {
        SCOPED_TRACE(gear);
        EXPECT_EQ(Gear(gear).m_Direction, 0);
    }
    EXPECT_EQ(Gear("shesternya_r1").m_Direction, 1);
}

TEST_F(SixTest, ARefusedGearStaysInTheHandAndTheTrayTakesItHome)
{
    StartTrain();
    ASSERT_TRUE(PressGear("shesternya_g2"));
    // Radius 80 beside the driver at 100: it would overlap.
    EXPECT_FALSE(PressAxle(4));
    EXPECT_EQ(Held(), &Object("shesternya_g2"));
    EXPECT_EQ(six->GetAxle(4).m_Gear, nullptr);
    EXPECT_EQ(CountStarted(CSixMinigame::kPlaceSound), 0);
    ASSERT_TRUE(Down(1100, 650));
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Object("shesternya_g2").HasFlag(2));
    // The tray press was at x = 1100; the gear returns to its own x = 900.
    EXPECT_EQ(Gear("shesternya_g2").GetPosition().X, 900.0f);
    // The free axle 7 takes it.
    ASSERT_TRUE(PressGear("shesternya_g2"));
    ASSERT_TRUE(PressAxle(7));
    EXPECT_EQ(six->GetAxle(7).m_Gear, &Gear("shesternya_g2"));
}

TEST_F(SixTest, PressesOnFixedGearsGoOnToTheTrayAndOutsideAreNotTaken)
{
    StartTrain();
    // y2 on axle 3 reaches into the tray: the press goes on to the tray,
    // which takes it with nothing to do.
    EXPECT_TRUE(Down(510, 450));
    EXPECT_EQ(Held(), nullptr);
    // Gears that start on an axle can't be taken, so y2 stays where it was.
    EXPECT_EQ(six->GetAxle(3).m_Gear, &Gear("shesternya_y2"));
    // y1 on axle 2 lies outside the tray.
    EXPECT_FALSE(PressAxle(2));
    EXPECT_FALSE(Down(100, 800));
    EXPECT_TRUE(Move(100, 800));
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(SixTest, ThePutBackTakesOnlyThePuzzlesGears)
{
    StartTrain();
    Hand().TakeWithIcon(&Object("coin"), nullptr);
    // True leaves the put-back to the hand, so the coin is still held after the call. For a gear
    // the puzzle puts it home itself and returns false.
    EXPECT_TRUE(six->OnPutBack()) << "a foreign object gets the hand's own put-back";
    EXPECT_EQ(Held(), &Object("coin"));
    // The hand has to be empty before the next press, which is meant to take a gear.
    Hand().Release();
    ASSERT_TRUE(PressGear("shesternya_r2"));
    EXPECT_FALSE(six->OnPutBack());
    EXPECT_EQ(Held(), nullptr);
    EXPECT_FALSE(Object("shesternya_r2").HasFlag(2));
    EXPECT_EQ(Gear("shesternya_r2").GetPosition().X, 1000.0f);
}

TEST_F(SixTest, AGearWithoutItsShadowHasNone)
{
    StartTrain(Objects("shesternya_g1_sh"));
    ka::CImageObject* placeholder = window->GetLevel()->GetPlaceholders().Image();
    const vx::misc::FloatVector before = placeholder->GetPosition();
    // The missing shadow is kept as null rather than as the shared placeholder image. Otherwise
    // taking, placing and turning g1 would hide, move and turn the placeholder, which the checks
    // at the end would catch.
    EXPECT_EQ(Gear("shesternya_g1").m_Shadow, nullptr);
    ASSERT_TRUE(PressGear("shesternya_g1"));
    ASSERT_TRUE(PressAxle(4));
    Run(200);
    EXPECT_EQ(placeholder->GetPosition().X, before.X);
    EXPECT_EQ(placeholder->GetPosition().Y, before.Y);
    EXPECT_EQ(placeholder->GetAngle(), 0.0f);
    EXPECT_FALSE(placeholder->HasFlag(2));
}

} // namespace
