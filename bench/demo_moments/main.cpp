// The demo's busiest moments for scripts/bench-demo.sh, and the start-up
// clock it compares the data's two forms with.
//
// vx_demo_moments prepare FOLDER
//   For each moment a folder FOLDER/<name> with "replay" (the input that
//   reaches the moment from the engine's controls' "Play" and holds it, then
//   quits through the in-game menu) and "saves" (the player it plays as),
//   and one line "<name> <from> <to>" on standard output: the measured
//   window in replay milliseconds.
//   - hog: the hidden-object room, its seven finds clicked 400 ms apart, so
//     their found effects run through the window;
//   - nochniki: the puzzle hall's night-lights solved by the search's seven
//     swaps (the fuse box first), every glow lit, the close-up held open;
//   - film: the porch's errands up to the altar, whose memory film plays;
//   - hall: the level's first hall left alone, only its own small
//     animations running;
//   - recharge: the same hall after a hint, while the hint button's plate
//     recharges beside the hall's animation (two small changes far apart);
//   - switch: the hall's door to the puzzle hall clicked, the scene switch
//     and the new scene's first seconds.
//
// vx_demo_moments first-frame FOLDER
//   Starts FOLDER/vxgame with the environment it was given (the caller's
//   user folder and platform) and prints the milliseconds from the start to
//   "first frame presented" in the run's log: the main menu's first frame.
#include "game/app/Version.h"
#include "game/minigames/NochnikiBoard.h"
#include "game/play/hud/HintButton.h"
#include "game/play/views/MinisceneView.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"
#include "tools/demogen/NightLightsPictures.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::Recording;

struct Point {
    int x, y;
};

Recording& Click(Recording& r, std::int32_t at, Point p) { return r.Click(at, p.x, p.y); }

// The demo's places in design units (main scenes fill the design frame).
constexpr Point kHogDoor{140, 650}, kReward{960, 575};
constexpr Point kFinds[] = {{420, 520}, {760, 480}, {1040, 360}, {1160, 720}, {1400, 520}, {600, 800}, {1300, 800}};
constexpr Point kPuzzleHallDoor{1830, 575}, kBesideCloseup{100, 500}, kFuseBoxDoor{1240, 760}, kNochnikiDoor{1480, 760};
constexpr Point kArch{800, 220}, kLamps{800, 250}, kPebble{800, 780}, kBench{600, 725}, kCandle{1000, 600},
    kAltar{1350, 725};

// A point of a 1200 by 900 close-up as the close-up view lays it out.
Point InCloseup(int x, int y)
{
    using game::CMinisceneView;
    return {x + (CMinisceneView::kDesignWidth - 1200) / 2,
            y + (CMinisceneView::kDesignHeight - CMinisceneView::kBottomBand - 900) / 2 + CMinisceneView::kTopOffset};
}

struct Moment {
    const char* name;
    const char* uid;
    int difficulty, tutorial;
    std::int32_t from, to;
    Recording replay;
};

Moment Hog()
{
    Moment m{"hog", "bench001", 1, 2, 6500, 10500, {}};
    m.replay = vx::test::PlayThenQuit(17000, [](Recording& r) {
        Click(r, 3500, kHogDoor);
        std::int32_t at = 6500;
        for (const Point& find : kFinds) {
            Click(r, at, find);
            at += 400;
        }
        Click(r, 12000, kReward);
    });
    return m;
}

Moment Nochniki()
{
    Moment m{"nochniki", "bench002", 1, 2, 20000, 27000, {}};
    m.replay = vx::test::PlayThenQuit(30000, [](Recording& r) {
        Click(r, 4000, kPuzzleHallDoor);
        // The fuse box's close-up: in, the switch, out.
        Click(r, 8000, kFuseBoxDoor);
        Click(r, 10000, InCloseup(300, 450));
        Click(r, 10500, kBesideCloseup);
        Click(r, 12000, kNochnikiDoor);
        // Each swap: the pick-up and the put-down, 0.4 s apart (the lock is 0.3 s).
        std::int32_t at = 14000;
        for (auto [p, q] : game::nochniki::SwapsTo(game::nochniki::NearestLitArrangement()))
            for (int t : {p, q}) {
                Click(r, at, InCloseup(demogen::NightColumnX(t % 4), demogen::NightRowY(t / 4)));
                at += 400;
            }
        Click(r, 28000, kBesideCloseup);
    });
    return m;
}

// A hard player asked about tutorials already: the film plays from 2 s after
// the altar for 5 s, then fades out for 2 s.
Moment Film()
{
    Moment m{"film", "bench003", 2, 0, 13000, 17000, {}};
    m.replay = vx::test::PlayThenQuit(21000, [](Recording& r) {
        for (const auto& [at, p] : {std::pair{3500, kArch}, std::pair{5000, kLamps}, std::pair{9000, kPebble},
                                    std::pair{9500, kBench}, std::pair{10000, kCandle}, std::pair{10500, kAltar}})
            Click(r, at, p);
    });
    return m;
}

// The hall as "Play" opens it, nothing clicked.
Moment Hall()
{
    Moment m{"hall", "bench004", 1, 2, 5000, 11000, {}};
    m.replay = vx::test::PlayThenQuit(12000, [](Recording&) {});
    return m;
}

// A hint asked for 3.5 s in; the plate recharges for the 30 s after it.
Moment Recharge()
{
    Moment m{"recharge", "bench005", 1, 2, 8000, 14000, {}};
    m.replay = vx::test::PlayThenQuit(
        15000, [](Recording& r) { r.Click(3500, game::CHintButton::kX + 70, game::CHintButton::kY + 50); });
    return m;
}

// The puzzle hall's door clicked 4 s in: the window holds the switch.
Moment Switch()
{
    Moment m{"switch", "bench006", 1, 2, 3800, 7800, {}};
    m.replay = vx::test::PlayThenQuit(10000, [](Recording& r) { Click(r, 4000, kPuzzleHallDoor); });
    return m;
}

bool Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

int Prepare(const fs::path& folder)
{
    for (const Moment& m : {Hog(), Nochniki(), Film(), Hall(), Recharge(), Switch()}) {
        const fs::path saves = folder / m.name / "saves";
        std::error_code ec;
        fs::create_directories(saves, ec);
        const std::string uid = m.uid;
        const bool ok =
            Write(folder / m.name / "replay", m.replay.Bytes()) &&
            Write(saves / "settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                                          "current_profile_uid=\"" +
                                              uid + "\" />\n") &&
            Write(saves / (uid + ".prf"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"Bench\" uid=\"" + uid +
                      "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"" +
                      std::to_string(m.difficulty) + "\" flags=\"0\" tutorial=\"" + std::to_string(m.tutorial) +
                      "\" />\n");
        if (!ok) {
            std::fprintf(stderr, "vx_demo_moments: cannot write into %s\n", folder.string().c_str());
            return 1;
        }
        std::printf("%s %d %d\n", m.name, m.from, m.to);
    }
    return 0;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int FirstFrame(const fs::path& folder)
{
    using Clock = std::chrono::steady_clock;
    const std::string data = vx::platform::GetEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
        std::fprintf(stderr, "vx_demo_moments: XDG_DATA_HOME names no user folder\n");
        return 2;
    }
    const fs::path log = fs::path(data) / "Vellmora Demo/Lanterns of Vellmora/log.vxlog";
    std::error_code ec;
    fs::remove(log, ec);
    vx::platform::CChildProcess game;
    const auto t0 = Clock::now();
    if (!game.Start({(folder / "vxgame").string()}, {})) {
        std::fprintf(stderr, "vx_demo_moments: %s/vxgame does not start\n", folder.string().c_str());
        return 1;
    }
    double ms = -1.0;
    // Polled finely: the whole start-up takes some tens of milliseconds.
    for (const auto end = t0 + std::chrono::seconds(60); Clock::now() < end && game.IsRunning();) {
        if (ReadWhole(log).find("first frame presented") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    game.Terminate();
    if (!game.Wait(30000)) game.Kill();
    if (ms < 0.0) {
        std::fprintf(stderr, "vx_demo_moments: %s/vxgame presented no frame\n", folder.string().c_str());
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "prepare") return Prepare(argv[2]);
    if (command == "first-frame") return FirstFrame(argv[2]);
    std::fprintf(stderr, "usage: vx_demo_moments prepare FOLDER | first-frame FOLDER\n");
    return 2;
}
