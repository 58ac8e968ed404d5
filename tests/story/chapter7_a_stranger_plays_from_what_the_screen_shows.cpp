// A stranger's first game on an empty user folder, every click chosen from
// what the screen shows and nothing else: through the splash, Play, the
// normal difficulty; the new game's tutorial question, answered no; in the
// hall the lantern by the house, the door on the right, whose close-up shows
// the hook on the door, and the lantern from the strip onto it, which ends
// the level with a remark and the manor's film; in the gallery the lantern
// on the shelf and the door on the right; in the
// study the open door in the corner, which ends the game; the credits' OK and
// the menu's quit. On an X server the hall, the door's close-up, the gallery
// and the study are compared with references composed from the demo's
// pictures: each thing the route clicks is drawn where it is clicked; the
// question, the remark and the film are taken too. Without Xvfb it runs
// headless and the pictures are not checked.
#include "game/app/Version.h"
#include "tests/story/StoryChapter.h"
#include "tests/story/StorySteps.h"
#include "tests/support/DemoHall.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace vx::test::story;
using vx::test::ReferenceFrame;

// What the screen shows and the route takes: the question's no beside its
// yes; the door's close-up (800 by 600 at (560, 205)) with its hook in the
// middle; the gallery's door on the right; the study's open door.
constexpr Point kNo{1120, 668}, kGalleryDoor{1700, 600}, kStudyOpenDoor{1750, 190};

// When each step happens (replay ms) and the frames shown: the question,
// the hall before its lantern is clicked, the door's close-up before the
// lantern's cell, the remark a second after the hook, the film 5.8 s after
// it, and the gallery and the study before their clicks.
constexpr std::int32_t kPlay = 2000, kNormalAt = 3000, kChooseAt = 3700, kNoAt = 6500, kLanternAt = 10000,
                       kDoorAt = 11500, kCellAt = 13500, kHookAt = 14500, kShelfAt = 25000, kGalleryDoorAt = 28000,
                       kStudyDoorAt = 33000, kCreditsOkAt = 38000, kQuitAt = 40000;
constexpr int kQuestionShot = FrameOfClick(kNoAt) - 4, kHallShot = FrameOfClick(kLanternAt) - 4,
              kDoorShot = FrameOfClick(kCellAt) - 4, kRemarkShot = FrameOfClick(kHookAt) + 62,
              kFilmShot = FrameOfClick(kHookAt) + 360, kGalleryShot = FrameOfClick(kShelfAt) - 4,
              kStudyShot = FrameOfClick(kStudyDoorAt) - 4;

vx::test::Recording StrangersRoute()
{
    vx::test::Recording r;
    SkipSplash(r);
    Click(r, kPlay, kMenuPlay);
    Click(r, kNormalAt, kNormal);
    Click(r, kChooseAt, kChooseOk);
    Click(r, kNoAt, kNo);
    Click(r, kLanternAt, kLantern);
    Click(r, kDoorAt, kDoor);
    Click(r, kCellAt, kCell0);
    Click(r, kHookAt, kHook);
    Click(r, kShelfAt, kGalleryLantern);
    Click(r, kGalleryDoorAt, kGalleryDoor);
    Click(r, kStudyDoorAt, kStudyOpenDoor);
    Click(r, kCreditsOkAt, kCreditsOk);
    Click(r, kQuitAt, kMenuQuit);
    Click(r, kQuitAt + 1000, kYes);
    return r;
}

// The rooms above y 860 (below it the back strip and the panel; the
// replay's marker and the pointer, resting where the last click was, are
// left out).
ReferenceFrame Above(ReferenceFrame frame, Point pointer)
{
    return frame.Within(0, 0, 1920, 860).IgnoreReplayMarker().Ignore(pointer.x - 48, pointer.y - 48, 96, 96);
}

ReferenceFrame Hall()
{
    ReferenceFrame frame;
    vx::test::AddDemoHall(frame, true).Ignore(240, 390, 120, 120);
    return Above(frame, kNo);
}

// The door's close-up, 800 by 600 at (560, 205): the door seen near, opaque
// over the dimmed hall, and the hook (96 by 128) in its middle.
ReferenceFrame DoorCloseup()
{
    ReferenceFrame frame;
    frame.Add({"scenes/hall_door_closeup.png", 560, 205}).Add({"scenes/hall_hook.png", 912, 341});
    return frame.Within(560, 205, 800, 600).IgnoreReplayMarker();
}

// The gallery: the backdrop, the stairs down and the study's door, the
// lantern on its shelf's track.
ReferenceFrame Gallery()
{
    ReferenceFrame frame;
    frame.Add({"scenes/hall.png"})
        .Add({"scenes/hall_door.png", 1600, 300})
        .Add({"scenes/gallery_stairs.png", 100, 800})
        .Add({"ui/track.png", 250, 568, 300, 24})
        .Add({"items/lantern.png", 336, 436})
        .Ignore(560, 620, 120, 180)  // the button and the drawer's thumb
        .Ignore(660, 150, 600, 300); // the lantern's flight, waiting
    return Above(frame, kHook);
}

// The study: the backdrop, the open door in the corner, the paper on the
// wall and the chest.
ReferenceFrame Study()
{
    ReferenceFrame frame;
    frame.Add({"scenes/hall.png"})
        .Add({"scenes/study_corner.png", 1650, 80})
        .Add({"puzzles/paper_1.png", 1252, 540, 96, 120})
        .Add({"scenes/study_chest.png", 820, 640});
    return Above(frame, kGalleryDoor);
}

TEST(DemoStoryChapter7, AStrangerPlaysTheDemoFromWhatTheScreenShows)
{
    vx::test::ChapterTimer timer(7);
    vx::test::GameHome home;
    vx::test::XvfbServer x;
    const bool onScreen = vx::test::CanCaptureScreen() && x.Start(1920, 1080);
    if (!onScreen) std::printf("story chapter 7: no Xvfb, so headless and no pictures checked\n");
    std::string frames;
    for (int frame : {kQuestionShot, kHallShot, kDoorShot, kRemarkShot, kFilmShot, kGalleryShot, kStudyShot})
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    ASSERT_TRUE(vx::test::RunRecording(
        home, StrangersRoute(),
        onScreen ? std::vector<std::string>{game::kSnapshotFramesOption, frames} : std::vector<std::string>{}, 180000,
        onScreen ? vx::test::ChildOnDisplay(x.Display(), vx::test::kSuppressions) : vx::test::Headless()))
        << home.Log();
    const std::string log = home.Log();
    EXPECT_EQ(log.find("[message]["), std::string::npos) << log;
    EXPECT_NE(log.find("game window: level \"demo_manor\" at scene \"gallery\""), std::string::npos)
        << "the lantern on the hook ended the first level\n"
        << log;
    EXPECT_NE(log.find("loading properties/credits.xml"), std::string::npos) << "the study's door ended the game\n"
                                                                             << log;
    SavedGame save;
    std::string error;
    EXPECT_FALSE(ReadCurrentSave(home, save, error)) << "the end deleted the saved game";
    if (!onScreen) return;
    const struct {
        const char* name;
        int frame;
        ReferenceFrame reference;
    } shots[] = {{"story7_hall", kHallShot, Hall()},
                 {"story7_door_closeup", kDoorShot, DoorCloseup()},
                 {"story7_gallery", kGalleryShot, Gallery()},
                 {"story7_study", kStudyShot, Study()}};
    vx::test::RgbImage hall;
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        vx::test::RgbImage shot;
        ASSERT_TRUE(vx::test::ReadSnapshot(home, s.frame, shot, error)) << error;
        EXPECT_TRUE(vx::test::MatchesReference(shot, s.reference, s.name));
        if (s.frame == kHallShot) hall = shot;
    }
    // The question over the hall before any click on it; the remark on the
    // speech line at the top; the film, a painted night over the whole
    // screen (not the hall, not black, and not a flat wash: its rows differ).
    vx::test::RgbImage question, remark, film;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, kQuestionShot, question, error)) << error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, kRemarkShot, remark, error)) << error;
    ASSERT_TRUE(vx::test::ReadSnapshot(home, kFilmShot, film, error)) << error;
    EXPECT_GT(vx::test::DifferingPixels(question, hall, 560, 340, 800, 400, 24), 800 * 400 / 2) << "the question";
    EXPECT_GT(vx::test::DifferingPixels(remark, hall, 480, 0, 960, 50, 24), 2000) << "the remark";
    EXPECT_GT(vx::test::DifferingPixels(film, hall, 0, 0, 1920, 1000, 24), 1920 * 1000 / 2) << "the film";
    EXPECT_GT(vx::test::MeanBrightness(film, 0, 0, 1920, 1000), 15.0) << "the film";
    EXPECT_GT(
        std::abs(vx::test::MeanBrightness(film, 0, 0, 1920, 100) - vx::test::MeanBrightness(film, 0, 700, 1920, 100)),
        10.0)
        << "sky over ground";
}

} // namespace
