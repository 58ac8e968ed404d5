// The third chapter: the game the second chapter saved with a close-up open
// is resumed from the main menu, and every puzzle of the puzzle hall is
// solved by play, tutorials on. A first run resumes and quits: the save it
// writes holds what the save before it held. A second goes to the puzzle
// hall, decorates the cake by its own tutorial's steps and opens the puzzles
// whose start comes from the game's random numbers (the three rings, the
// ring of tokens, the wires): their starts are read from its log. A third,
// the same up to there, solves all but the board of papers and quits in the
// hall; the fourth resumes there and solves the papers. The screenshots of
// the resumed scene, of the papers' finish effect and of the hall on top
// after it are taken under Xvfb (headless without one, and those checks
// are skipped); the other runs are headless, since the frames drawn for a
// screen take their time.
#include "game/app/Version.h"
#include "game/play/hud/HintButton.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "tests/e2e/DemoResume.h"
#include "tests/e2e/PuzzleHallReplay.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/DemoHall.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using vx::test::GameHome;
using vx::test::Recording;
namespace hall = vx::test::puzzlehall;
namespace story = vx::test::story;

std::int32_t I32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// A saved game cut into its header's blocks: level, HUD, minigames, music
// and tutorial, in the file's order.
struct SavedGame {
    bool valid = false;
    std::string scene;
    std::string level, hud, minigames, music, tutorial;
};

SavedGame ReadSavedGame(const std::string& bytes)
{
    SavedGame save;
    if (bytes.size() < 212) return save;
    const std::int32_t level = I32(bytes, 192), hud = I32(bytes, 196), minigames = I32(bytes, 200),
                       tutorial = I32(bytes, 204), music = I32(bytes, 208);
    for (std::int32_t size : {level, hud, minigames, tutorial, music})
        if (size < 0) return save;
    std::size_t at = 212;
    const auto take = [&](std::int32_t size) {
        const std::string block = bytes.substr(std::min(at, bytes.size()), static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
        return block;
    };
    save.level = take(level);
    save.hud = take(hud);
    save.minigames = take(minigames);
    save.music = take(music);
    save.tutorial = take(tutorial);
    save.valid = at == bytes.size();
    save.scene = std::string(bytes.c_str() + 96 + 8);
    return save;
}

// The HUD block: the aura, the held flag and two paths, the strip's count
// and paths, then the hint button's state and elapsed time, the diary's
// pages and the book's glow.
constexpr std::size_t kName = 96;
int StripCount(const std::string& hud)
{
    return hud.size() >= 4 + 4 + 2 * kName + 4 ? I32(hud, 4 + 4 + 2 * kName) : -1;
}
std::size_t HintAt(const std::string& hud) { return 4 + 4 + 2 * kName + 4 + kName * StripCount(hud); }

// Where each scene's open count lies in the level's block: a scene shown
// again on the resume counts once more, and nothing else may change.
std::vector<std::size_t> OpenCounts(const ka::CQuestLevel& level)
{
    std::vector<std::size_t> at;
    std::size_t offset = 4;
    for (std::size_t i = 0; i < level.GetSceneCount(); ++i) {
        // The scene's guid, its object count, then its open count.
        at.push_back(offset + 8 + 4);
        offset += 8 + static_cast<std::size_t>(level.GetScene(i)->GetStateSize());
    }
    return at;
}

// The starts the random puzzles log when they open.
struct Starts {
    std::array<float, 3> rings{};
    std::array<int, 7> tokens{};
    std::array<int, 6> wires{};
};

bool ReadStarts(const std::string& log, Starts& s, std::string& error)
{
    const std::size_t g = log.find("micro: rings at "), t = log.find("luk: slots 1 to 7 hold "),
                      w = log.find("camera_provoda: sockets 1 to 6 hold wires ");
    if (g == std::string::npos || t == std::string::npos || w == std::string::npos) {
        error = "a random puzzle logged no start";
        return false;
    }
    const char* text = log.c_str();
    const bool read = std::sscanf(text + g, "micro: rings at %f %f %f", &s.rings[0], &s.rings[1], &s.rings[2]) == 3 &&
                      std::sscanf(text + t, "luk: slots 1 to 7 hold %d %d %d %d %d %d %d", &s.tokens[0], &s.tokens[1],
                                  &s.tokens[2], &s.tokens[3], &s.tokens[4], &s.tokens[5], &s.tokens[6]) == 7 &&
                      std::sscanf(text + w, "camera_provoda: sockets 1 to 6 hold wires %d %d %d %d %d %d", &s.wires[0],
                                  &s.wires[1], &s.wires[2], &s.wires[3], &s.wires[4], &s.wires[5]) == 6;
    if (!read) error = "a start line does not read";
    return read;
}

// The times of the runs, in replay milliseconds; Play at the time the
// puzzle hall's steps expect it (ToPuzzleHall).
constexpr std::int32_t kPlay = 1500, kFirstClick = 4000, kResumeQuit = 5000;
// The resumed scene, well after the menu's fade.
constexpr int kResumedFrame = 270;

// From the resumed hall to the puzzle hall, and the first puzzle played,
// the cake, with the strip holding `stripCount` items before its rose; then
// the rings', the tokens' and the wires' close-ups opened and closed, their
// starts made. The same in the run that reads the starts and in the one
// that solves. The time after.
std::int32_t PlayTheWayIn(Recording& r, int stripCount)
{
    std::int32_t at = hall::ToPuzzleHall(r);
    at = hall::CloseAfterFinish(r, hall::SolveCake(r, hall::Enter(r, at, hall::kCakeDoor), stripCount));
    for (hall::Point door : {hall::kMicroDoor, hall::kLukDoor}) {
        at = hall::Enter(r, at, door);
        r.Click(at, hall::kBesideCloseup.x, hall::kBesideCloseup.y);
        at += 1500;
    }
    at = hall::ToTheWires(r, at);
    r.Click(at, hall::kBesideCloseup.x, hall::kBesideCloseup.y);
    return at + 1500;
}

// A puzzle of the hall: its type, as its solve is logged, and its close-up.
struct Puzzle {
    const char* type;
    const char* closeup;
};

// Every puzzle of the hall, in the order they are solved (the papers last,
// in the fourth run).
constexpr Puzzle kPuzzles[] = {
    {"cake", "01_Cake"},
    {"bardachek", "23_Bardachek"},
    {"blocks", "bricks"},
    {"crossword", "10_Coupe_Train_Lottery"},
    {"dragon", "19_Dragon"},
    {"glass", "glass"},
    {"hog_me", "search"},
    {"lians", "vines"},
    {"lock2", "padlock"},
    {"lock", "06_Lock"},
    {"lottery", "09_Train_Buttons"},
    {"panel", "28_Lift_Panel"},
    {"rusalki", "mermaid_stones"},
    {"luk", "luk_ring"},
    {"micro", "micro_rings"},
    {"safe", "17_Apteka_Code"},
    {"rosary", "rosary"},
    {"nochniki", "nochniki_board"},
    {"kolbi", "kolbi_flasks"},
    {"security", "ball_ring"},
    {"six", "gear_train"},
    {"truck", "ball_routing"},
    {"camera_provoda", "19_Camera_Provoda"},
    {"doska", "papers"},
};

// After the way in, every other puzzle but the last in kPuzzles' order; the
// time the last close-up has closed.
std::int32_t PlayTheRest(Recording& r, std::int32_t at, const Starts& starts)
{
    using Solve = std::int32_t (*)(Recording&, std::int32_t);
    const auto play = [&r, &at](hall::Point door, Solve solve) {
        at = hall::CloseAfterFinish(r, solve(r, hall::Enter(r, at, door)));
    };
    play(hall::kLockDoor, hall::SolveCodeWheels);
    play(hall::kBricksDoor, hall::SolveBricks);
    play(hall::kCrosswordDoor, hall::SolveCrossword);
    play(hall::kSunsDoor, hall::SolveSuns);
    play(hall::kGlassDoor, hall::SolveGlass);
    play(hall::kSearchDoor, hall::SolveSearch);
    play(hall::kVinesDoor, hall::SolveVines);
    play(hall::kPadlockDoor, hall::SolvePadlock);
    at = hall::OpenTheSuitcase(r, at);
    play(hall::kButtonRowsDoor, hall::SolveButtonRows);
    play(hall::kLiftPanelDoor, hall::SolveLiftPanel);
    play(hall::kMermaidDoor, hall::SolveMermaidStones);
    at = hall::CloseAfterFinish(r, hall::SolveTokens(r, hall::Enter(r, at, hall::kLukDoor), starts.tokens));
    at = hall::CloseAfterFinish(r, hall::SolveRings(r, hall::Enter(r, at, hall::kMicroDoor), starts.rings));
    at = hall::OpenGate(r, at, hall::kAptekaDoor, hall::kPrescription);
    play(hall::kSafeDoor, hall::SolveSafe);
    at = hall::OpenGate(r, at, hall::kPoliceDoor, hall::kRosaryCase);
    play(hall::kRosaryDoor, hall::SolveRosary);
    at = hall::OpenGate(r, at, hall::kMartDoor, hall::kFuseBox);
    play(hall::kNochnikiDoor, hall::SolveNightLights);
    play(hall::kKolbiDoor, hall::SolveFlasks);
    play(hall::kBallRingDoor, hall::SolveBallRing);
    play(hall::kGearTrainDoor, hall::SolveGearTrain);
    play(hall::kRoutingDoor, hall::SolveBallRouting);
    return hall::CloseAfterFinish(r, hall::HangWiresHome(r, hall::Enter(r, at, hall::kWiresDoor), starts.wires));
}

int FrameAt(std::int32_t ms) { return ms / game::kFixedStepMs; }

// The resumed hall, no close-up over it: its picture and its things, the
// lantern taken; the HUD from its back strip down and the pointer are left out.
vx::test::ReferenceFrame ResumedHall()
{
    vx::test::ReferenceFrame frame;
    return vx::test::AddDemoHall(frame, false).Ignore(0, 860, 1920, 220).Ignore(0, 0, 60, 60);
}

// The papers' close-up solved: its board in the 1200 by 900 view at
// (360, 55) inside its frame at (312, 15), and the finish effect's seal at
// its full 300 by 300 in the middle of the effect's rectangle: the scene's
// size centred in the screen less the close-up's 190 of panel, 20 lower,
// so at (360, 15).
vx::test::ReferenceFrame FinishEffect()
{
    return vx::test::ReferenceFrame()
        .Add({"screens/closeup.png", 312, 15})
        .Add({"puzzles/doska_back.png", 360, 55})
        .Add({"ui/solved_seal.png", 960 - 150, 15 + 450 - 150, 300, 300})
        // The close button, and the panel from its back strip down with the
        // title over the frame's foot.
        .Ignore(1520, 20, 80, 80)
        .Ignore(312, 880, 1296, 200);
}

// The puzzle hall on top again: its three big doors over the hall's
// picture, each a frame tinted in its own colour with the seal of its solved
// puzzle on its corner, the lock's code on the lock's door; the small doors
// between them are left out.
vx::test::ReferenceFrame PuzzleHallDoors()
{
    vx::test::ReferenceFrame frame;
    frame.Add({"scenes/hall.png"});
    struct Door {
        hall::Point centre;
        std::uint32_t tint;
    };
    for (const Door& d :
         {Door{hall::kLockDoor, 0xFFC8A078}, Door{hall::kBricksDoor, 0xFFA0A0AA}, Door{hall::kPapersDoor, 0xFFD2B482}})
        frame.Add({"ui/frame.png", d.centre.x - 150, d.centre.y - 200, 300, 400, d.tint})
            .Add({"ui/solved_seal.png", d.centre.x + 150 - 44, d.centre.y - 200 - 4, 48, 48});
    // The lock's code on its door.
    frame.Add({"puzzles/code_note.png", hall::kLockDoor.x - 120, hall::kLockDoor.y + 60, 240, 120});
    return frame.Within(250, 280, 1420, 400).Ignore(550, 280, 260, 400).Ignore(1110, 280, 260, 400);
}

TEST(DemoStoryChapter3, TheResumedGameThenEveryPuzzleOfThePuzzleHallSolvedByPlay)
{
    vx::test::ChapterTimer timer(3);
    GameHome home;
    std::string error;
    ASSERT_TRUE(vx::test::StartChapter(home, 3, error)) << error;
    const std::string uid = story::CurrentUid(home);
    ASSERT_FALSE(uid.empty()) << "settings.xml names no player";
    const std::string savePath = home.SavesFolder() + uid + ".save";
    const SavedGame before = ReadSavedGame(vx::test::ReadFileBytes(savePath));
    ASSERT_TRUE(before.valid) << "the second chapter left no usable saved game at " << savePath;
    ASSERT_EQ(before.scene, "hall") << "the way to the puzzle hall starts there";

    vx::test::XvfbServer x;
    const bool onScreen = x.Start(1920, 1080);
    if (!onScreen) std::printf("story chapter 3: Xvfb is not available, the screenshots are not checked\n");
    const auto run = [&](const Recording& recording, const std::vector<int>& frames) {
        std::string list;
        for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
        // Frames drawn for a screen take their time: only runs with snapshots use it.
        if (!onScreen || frames.empty()) return vx::test::RunRecording(home, recording, {}, 120000);
        return vx::test::RunRecording(home, recording, {game::kSnapshotFramesOption, list}, 120000,
                                      vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions));
    };

    // 1. The resume, and the quit: the new save holds what the old one did.
    Recording resume;
    story::SkipSplash(resume);
    story::Click(resume, kPlay, story::kMenuPlay);
    story::QuitInGame(resume, kResumeQuit);
    ASSERT_TRUE(run(resume, {kResumedFrame})) << home.Log();
    std::string log = home.Log();
    EXPECT_NE(log.find("saved game: level \"demo_level\" at scene \"" + before.scene + "\""), std::string::npos)
        << "resumed in the main view's scene\n"
        << log;
    const std::string resumedBytes = vx::test::ReadFileBytes(savePath);
    const SavedGame resumed = ReadSavedGame(resumedBytes);
    ASSERT_TRUE(resumed.valid) << log;
    EXPECT_EQ(resumed.scene, before.scene);
    ASSERT_EQ(resumed.level.size(), before.level.size());
    {
        // The strip, the diary's pages and the book: as they were; the hint
        // in the same state, its time counted on.
        std::string a = before.hud, b = resumed.hud;
        ASSERT_GE(StripCount(a), 0);
        const std::size_t hint = HintAt(a);
        ASSERT_LE(hint + 8, std::min(a.size(), b.size()));
        // At most the resumed run's few seconds of play later: a recharge
        // may have ended in them.
        const std::int32_t stateA = I32(a, hint), stateB = I32(b, hint), counted = I32(b, hint + 4) - I32(a, hint + 4);
        if (stateA != game::CHintButton::kRecharging || stateB != game::CHintButton::kReady) {
            EXPECT_EQ(stateB, stateA) << "the hint's state";
            EXPECT_GE(counted, 0) << "the hint's time";
            EXPECT_LE(counted, kResumeQuit + 3000 - kPlay) << "the hint's time";
        }
        for (std::size_t i = 4; i < 8; ++i) a[hint + i] = b[hint + i] = 0;
        EXPECT_TRUE(a == b) << "the strip, the diary or the book changed on the resume";
    }
    EXPECT_TRUE(resumed.minigames == before.minigames);
    EXPECT_TRUE(resumed.music == before.music) << "the music as it was";
    EXPECT_TRUE(resumed.tutorial == before.tutorial) << "the tutorial as it was";
    if (onScreen) {
        vx::test::RgbImage shot;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, kResumedFrame, shot, error)) << error;
        EXPECT_TRUE(vx::test::MatchesReference(shot, ResumedHall(), "story3_resumed_scene"));
    }

    // 2. The way in, then the quit: the random puzzles' starts.
    const int strip = StripCount(resumed.hud);
    ASSERT_LT(strip, 6) << "the cake's rose would land in a cell out of reach";
    Recording probe;
    story::SkipSplash(probe);
    story::Click(probe, kPlay, story::kMenuPlay);
    const std::int32_t wayIn = PlayTheWayIn(probe, strip);
    story::QuitInGame(probe, wayIn);
    ASSERT_TRUE(run(probe, {})) << home.Log();
    log = home.Log();
    Starts starts;
    ASSERT_TRUE(ReadStarts(log, starts, error)) << error << "\n" << log;
    const std::string probed = log;

    // 3. From the same resumed game, the same way in, then all but the last.
    home.dir.WriteFile("data/Vellmora Demo/Lanterns of Vellmora/saves/" + uid + ".save", resumedBytes);
    Recording most;
    story::SkipSplash(most);
    story::Click(most, kPlay, story::kMenuPlay);
    PlayTheWayIn(most, strip);
    story::QuitInGame(most, PlayTheRest(most, wayIn, starts) + 1000);
    ASSERT_TRUE(run(most, {})) << home.Log();
    log = home.Log();
    for (const char* start : {"micro: rings at ", "luk: slots 1 to 7 hold ", "camera_provoda: sockets 1 to 6 hold "}) {
        SCOPED_TRACE(start);
        const std::size_t at = log.find(start), was = probed.find(start);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.substr(at, log.find('\n', at) - at), probed.substr(was, probed.find('\n', was) - was))
            << "the same start from the same way in";
        EXPECT_EQ(at, log.rfind(start)) << "made once, kept while closed";
    }

    // 4. The last puzzle in a game resumed in the puzzle hall: the papers.
    Recording last;
    story::SkipSplash(last);
    story::Click(last, kPlay, story::kMenuPlay);
    const std::int32_t papersSolved = hall::SolvePapers(last, hall::Enter(last, kFirstClick, hall::kPapersDoor));
    const std::int32_t closed = hall::CloseAfterFinish(last, papersSolved);
    story::QuitInGame(last, closed);
    const int effectFrame = FrameAt(papersSolved + 2500), hallFrame = FrameAt(closed - 300);
    ASSERT_TRUE(run(last, {effectFrame, hallFrame})) << home.Log();
    EXPECT_NE(home.Log().find("saved game: level \"demo_level\" at scene \"puzzle_hall\""), std::string::npos)
        << home.Log();
    log += home.Log();
    EXPECT_EQ(log.find("is not registered"), std::string::npos) << log;
    std::size_t previous = 0;
    std::vector<const char*> closeups;
    for (const Puzzle& p : kPuzzles) {
        SCOPED_TRACE(p.type);
        closeups.push_back(p.closeup);
        const std::size_t at = log.find(std::string("[game][1]: ") + p.type + ": solved");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_GT(at, previous) << "solved in the order played";
        previous = at;
    }
    const SavedGame after = ReadSavedGame(vx::test::ReadFileBytes(savePath));
    ASSERT_TRUE(after.valid);
    EXPECT_EQ(after.scene, "puzzle_hall") << "the hall on top, where the player quit";
    // The cake was played with tutorials on, through its own tutorial's
    // steps, which ended with it: no tutorial is left running.
    EXPECT_NE(vx::test::ReadFileBytes(home.SavesFolder() + uid + ".prf").find("tutorial=\"1\""), std::string::npos);
    ASSERT_GE(after.tutorial.size(), 4u);
    EXPECT_EQ(I32(after.tutorial, 0), 0) << "a tutorial is still running";
    // The last save resumed in this process: every puzzle's block is done.
    // Its level's layout also tells where the resume's save counted the
    // scenes shown once more: found items, object flags and the scripts'
    // blocks are otherwise as the second chapter left them.
    std::vector<std::size_t> openCounts;
    std::vector<bool> done;
    vx::test::WithResumedDemoLevel(home, [&](ka::CQuestLevel* level) {
        ASSERT_NE(level, nullptr) << "the last save does not resume";
        openCounts = OpenCounts(*level);
        for (const char* closeup : closeups) done.push_back(hall::BlockDone(level, closeup));
    });
    EXPECT_EQ(done, std::vector<bool>(closeups.size(), true));
    std::string a = before.level, b = resumed.level;
    for (std::size_t at : openCounts) {
        ASSERT_LE(at + 4, a.size());
        EXPECT_GE(I32(b, at), I32(a, at));
        for (std::size_t i = 0; i < 4; ++i) a[at + i] = b[at + i] = 0;
    }
    EXPECT_TRUE(a == b) << "the level's state changed on the resume";
    if (onScreen) {
        vx::test::RgbImage shot;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, effectFrame, shot, error)) << error;
        EXPECT_TRUE(vx::test::MatchesReference(shot, FinishEffect(), "story3_finish_effect"));
        ASSERT_TRUE(vx::test::ReadSnapshot(home, hallFrame, shot, error)) << error;
        EXPECT_TRUE(vx::test::MatchesReference(shot, PuzzleHallDoors(), "story3_puzzle_hall_on_top"));
    }
    ASSERT_TRUE(vx::test::KeepChapter(home, 3, error)) << error;
}

} // namespace
