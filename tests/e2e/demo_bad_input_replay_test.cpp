// The real vxgame, headless, seeded and on the fixed step, on a copy of the
// demo with every file loose and one of them removed or damaged: a logo, a
// sound, a cut-scene's video, the tutorial, the music lists, the cut-scene
// list, a puzzle's file, a profile, "settings.xml" or the saved game. Each
// run reaches the part of the game that reads the file, which says so in the
// log (or in a message box, which the log records too), and the game goes on
// to a normal quit. Player files that cannot be read stay as they were: a
// damaged profile is skipped and left untouched, a damaged "settings.xml" is
// kept as ".bad", and a damaged saved game is kept as ".bad" and never
// replaced by the state that could not be loaded.
#include "game/app/Version.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::GameHome;
using vx::test::Recording;

constexpr const char* kUid = "badin001";
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Which part of the game the run reaches before its quit.
enum class Route {
    Menu,       // the splash skipped, then the main menu's Quit
    MenuPlay,   // the splash skipped, Play, the dialog's OK, then Quit
    Hall,       // the controls' Play into the hall, then the in-game quit
    PorchFilm,  // the hall, the porch's candle on its altar: the film
    PuzzleHall, // the hall, the puzzle hall and the crossword's close-up
};

struct Point {
    int x, y;
};
// The main menu's buttons and its dialogs' (as "properties/gui.xml" places
// them), the hall's arch and puzzle-hall door, the porch's errands and the
// puzzle hall's crossword door.
constexpr Point kBeside{1800, 100}, kPlay{960, 408}, kQuit{960, 750}, kYes{800, 668}, kOk{960, 668};
constexpr Point kArch{800, 220}, kPuzzleHallDoor{1830, 575}, kCrosswordDoor{680, 380};
constexpr Point kLamps{800, 250}, kPebble{800, 780}, kBench{600, 725}, kCandle{1000, 600}, kAltar{1350, 725};

Recording& Click(Recording& r, std::int32_t at, Point p) { return r.Click(at, p.x, p.y); }

Recording MenuRecording(bool play)
{
    Recording r;
    // Three logos and the end of the splash, on a spot where the menu has no
    // button, since a case with a logo less needs a click less.
    for (int i = 0; i < 4; ++i) Click(r, 300 + 200 * i, kBeside);
    std::int32_t at = 2500;
    if (play) {
        Click(r, 2500, kPlay);
        Click(r, 4500, kOk);
        at = 6000;
    }
    Click(r, at, kQuit);
    return Click(r, at + 1000, kYes);
}

Recording RouteRecording(Route route)
{
    switch (route) {
    case Route::Menu: return MenuRecording(false);
    case Route::MenuPlay: return MenuRecording(true);
    case Route::Hall: return vx::test::PlayThenQuit(5000, [](Recording&) {});
    case Route::PorchFilm:
        return vx::test::PlayThenQuit(18000, [](Recording& r) {
            Click(r, 3500, kArch);
            Click(r, 5000, kLamps);
            Click(r, 9000, kPebble);
            Click(r, 9500, kBench);
            Click(r, 10000, kCandle);
            Click(r, 10500, kAltar);
        });
    case Route::PuzzleHall:
        return vx::test::PlayThenQuit(11000, [](Recording& r) {
            Click(r, 4000, kPuzzleHallDoor);
            Click(r, 8000, kCrosswordDoor);
        });
    }
    return {};
}

bool UsesControls(Route route) { return route != Route::Menu && route != Route::MenuPlay; }

// Where the quit of a route in play saves: the film's chain ends in the
// hall, and the quit closes the crossword's close-up first.
const char* SavedScene(Route route) { return route == Route::PuzzleHall ? "puzzle_hall" : "hall"; }

// What a case does to the copy of the demo (its "game" folder) and to the
// user folder before the run.
struct Setup {
    fs::path game;
    const GameHome& home;

    void Remove(const char* file) const { fs::remove(game / file); }
    void Write(const char* file, const std::string& bytes) const
    {
        fs::remove(game / file);
        home.dir.WriteFile("game/" + std::string(file), bytes);
    }
    // A file of the saves folder, relative to the home.
    static std::string Relative(const std::string& file)
    {
        return "data/Vellmora Demo/Lanterns of Vellmora/saves/" + file;
    }
};

struct Case {
    const char* what;
    Route route;
    std::function<void(const Setup&)> damage;
    // Texts the log must hold, in this order.
    std::vector<std::string> logged;
    // Checks of the player files after the run, if any.
    std::function<void(const Setup&)> check;
};

// A profile of that difficulty and tutorial mode (1 on, 2 off).
std::string Profile(const char* uid, int difficulty, int tutorial)
{
    return std::string(kXmlHead) + "<Profile name=\"Ada\" uid=\"" + uid +
           "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"" + std::to_string(difficulty) +
           "\" flags=\"0\" tutorial=\"" + std::to_string(tutorial) + "\" />\n";
}
// A normal player with tutorials off; on the porch a hard one with tutorials
// on, whose new game turns them off without a question.
std::string PlayerOf(Route route) { return route == Route::PorchFilm ? Profile(kUid, 2, 1) : Profile(kUid, 1, 2); }

const std::string kBrokenXml = std::string(kXmlHead) + "<root><unclosed attr=\"1\">\n";

std::vector<Case> Cases()
{
    return {
        {"a logo removed",
         Route::Menu,
         [](const Setup& s) { s.Remove("branch/logo1.jpg"); },
         {"splash: no logo \"branch/logo1.jpg\""},
         {}},
        {"a logo damaged",
         Route::Menu,
         [](const Setup& s) { s.Write("branch/logo3.jpg", "not a picture"); },
         {"splash: no logo \"branch/logo3.jpg\""},
         {}},
        {"the hall's music damaged",
         Route::Hall,
         [](const Setup& s) { s.Write("sounds/back_hall.ogg", "OggS but nothing else"); },
         {"sound: \"sounds/back_hall.ogg\" is not an Ogg Vorbis stream"},
         {}},
        {"the porch's music removed",
         Route::PorchFilm,
         [](const Setup& s) { s.Remove("sounds/back_porch.ogg"); },
         {"sound \"back_porch\": file \"sounds/back_porch.ogg\" not found"},
         {}},
        {"the porch film's video removed",
         Route::PorchFilm,
         [](const Setup& s) { s.Remove("videos/cut_memory.webm"); },
         {"message: Can't load video 'videos/cut_memory.webm'."},
         {}},
        // A normal player with tutorials on: the new game's "show_tutorial" reads the file.
        {"tutorial.xml malformed",
         Route::Hall,
         [](const Setup& s) {
             s.Write("properties/tutorial.xml", kBrokenXml);
             s.home.dir.WriteFile(Setup::Relative(std::string(kUid) + ".prf"), Profile(kUid, 1, 1));
         },
         {"tutorial: properties/tutorial.xml cannot be read, the tutorial has no steps"},
         {}},
        {"music.xml malformed",
         Route::Hall,
         [](const Setup& s) { s.Write("properties/music.xml", kBrokenXml); },
         {"CSettings::LoadXml failed on file properties/music.xml"},
         {}},
        {"cutscenes.xml removed",
         Route::PorchFilm,
         [](const Setup& s) { s.Remove("properties/cutscenes.xml"); },
         {"cut-scenes: properties/cutscenes.xml is missing or malformed",
          "message: Can't find 'porch_memory' cutscene in properties/cutscenes.xml."},
         {}},
        {"the crossword's file malformed",
         Route::PuzzleHall,
         [](const Setup& s) { s.Write("properties/crossword.xml", kBrokenXml); },
         {"crossword: properties/crossword.xml is missing or malformed: every cell keeps its piece's letter"},
         {}},
    };
}

std::string Saves(const Setup& s, const std::string& file) { return s.home.SavesFolder() + file; }
const std::string kHalfProfile = Profile(kUid, 1, 2).substr(0, 60);
// A header that names a level and sizes no file of its length could have.
const std::string kBrokenSave = std::string(212, '\x7f') + "not the blocks";

std::vector<Case> PlayerFileCases()
{
    return {
        {"the current profile cut short",
         Route::Menu,
         [](const Setup& s) { s.home.dir.WriteFile(s.Relative(std::string(kUid) + ".prf"), kHalfProfile); },
         {"Can't load profile \"", "badin001.prf\": not a readable XML document"},
         [](const Setup& s) {
             EXPECT_EQ(vx::test::ReadFileBytes(Saves(s, std::string(kUid) + ".prf")), kHalfProfile)
                 << "the damaged profile is left untouched";
             std::size_t profiles = 0;
             for (const std::string& name : s.home.dir.List(s.Relative(""))) profiles += name.ends_with(".prf");
             EXPECT_EQ(profiles, 2u) << "the start made a profile of its own beside it";
         }},
        {"settings.xml malformed",
         Route::Menu,
         [](const Setup& s) { s.home.WriteSettings(kBrokenXml); },
         {"settings.xml\" is unreadable, kept as "},
         [](const Setup& s) {
             EXPECT_EQ(vx::test::ReadFileBytes(Saves(s, "settings.xml.bad")), kBrokenXml);
             EXPECT_NE(vx::test::ReadFileBytes(Saves(s, "settings.xml"))
                           .find(std::string("current_profile_uid=\"") + kUid + "\""),
                       std::string::npos)
                 << "the quit wrote a fresh settings.xml naming the player";
             EXPECT_EQ(vx::test::ReadFileBytes(Saves(s, std::string(kUid) + ".prf")), Profile(kUid, 1, 2));
         }},
        {"the saved game damaged",
         Route::MenuPlay,
         [](const Setup& s) { s.home.dir.WriteFile(s.Relative(std::string(kUid) + ".save"), kBrokenSave); },
         {"saved game: the unusable file is kept as \""},
         [](const Setup& s) {
             EXPECT_EQ(vx::test::ReadFileBytes(Saves(s, std::string(kUid) + ".save.bad")), kBrokenSave);
             EXPECT_FALSE(fs::exists(Saves(s, std::string(kUid) + ".save"))) << "no broken state was written";
             EXPECT_EQ(vx::test::ReadFileBytes(s.home.LogPath()).find("game window: level"), std::string::npos)
                 << "no game started";
         }},
    };
}

// A fresh user folder with a normal player (tutorials off) and a fresh copy
// of the demo; the case's damage, its run, and its checks.
void RunCase(const Case& c)
{
    GameHome home;
    const fs::path game = vx::test::CopyDemoLoose(home);
    ASSERT_FALSE(game.empty()) << "the demo copied";
    home.WriteSettings(std::string(kXmlHead) + "<GameSettings screen_mode=\"1\" current_profile_uid=\"" + kUid +
                       "\" />\n");
    home.dir.WriteFile(Setup::Relative(std::string(kUid) + ".prf"), PlayerOf(c.route));
    const Setup setup{game, home};
    c.damage(setup);
    std::vector<std::string> arguments;
    if (UsesControls(c.route)) arguments.push_back(game::kDemoControlsOption);
    EXPECT_TRUE(vx::test::RunRecording(home, RouteRecording(c.route), arguments)) << home.Log();
    const std::string log = home.Log();
    std::size_t at = 0;
    for (const std::string& text : c.logged) {
        const std::size_t found = log.find(text, at);
        EXPECT_NE(found, std::string::npos) << "the log holds: " << text << "\n" << log;
        if (found != std::string::npos) at = found + text.size();
    }
    // In play, the game went on to an idle level: the quit saved it.
    if (UsesControls(c.route)) {
        const std::string save = vx::test::ReadFileBytes(home.SavesFolder() + kUid + ".save");
        ASSERT_GE(save.size(), 212u) << log;
        // The scene name's record: an 8-byte header, then the text.
        const std::string scene(save.c_str() + 96 + 8);
        EXPECT_EQ(scene, SavedScene(c.route)) << log;
    }
    if (c.check) c.check(setup);
}

TEST(DemoBadInputReplay, ContentFiles)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        RunCase(c);
    }
}

TEST(DemoBadInputReplay, PlayerFiles)
{
    for (const Case& c : PlayerFileCases()) {
        SCOPED_TRACE(c.what);
        RunCase(c);
    }
}

} // namespace
