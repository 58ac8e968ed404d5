#pragma once
// What the story's chapters share: the places the player clicks, in design
// units as "properties/gui.xml", the HUD and the demo's scenes put them, and
// the recordings more than one test plays.
#include "tests/e2e/GameRun.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::test::story {

struct Point {
    int x, y;
};

inline Recording& Click(Recording& r, std::int32_t at, Point p, int button = 0)
{
    return r.Click(at, p.x, p.y, button);
}

// Anywhere on the splash: a press skips the logo shown.
inline constexpr Point kSplash{960, 540};

// The main menu. The change-player button is tilted about its top left
// corner, so its middle lies lower than its box's.
inline constexpr Point kChangePlayer{284, 215}, kMenuPlay{960, 408}, kMenuQuit{960, 750};

// The dialogs are centred: the profiles (720 by 560) at (600, 260), the edit
// dialog (640 by 280) at (640, 400), the questions and messages (800 by 400)
// at (560, 340), the difficulty choice (720 by 440) at (600, 320).
inline constexpr Point kProfilesNew{1176, 336}, kProfilesOk{1176, 720}, kProfilesFirstLine{848, 330}, kEditOk{850, 604},
    kEditCancel{1070, 604}, kYes{800, 668}, kMessageOk{960, 668}, kNormal{744, 476}, kHard{744, 552},
    kChooseOk{840, 676};

// The HUD: the menu button, the book, the hint and the strip's first cell;
// the in-game menu's exit.
inline constexpr Point kHudMenu{65, 1020}, kBook{173, 1021}, kHint{1835, 1025}, kCell0{555, 1025},
    kInGameExit{960, 678};

// The hall: its notice board, lantern, arch, door and the three places the
// tutorial's parallel step points at; the lantern close-up's button (its
// 800 by 600 frame stands at (512, 165)); the diary's close button and its
// right turning area (its scene stands at (260, 35)).
inline constexpr Point kNoticeBoard{960, 820}, kLantern{700, 640}, kArch{800, 220}, kDoor{1600, 600}, kWindow{425, 340},
    kClock{1040, 450}, kChair{1390, 800}, kCloseupClose{1360, 213}, kDiaryClose{1620, 75}, kDiaryRight{1560, 830};

// The in-game quit from the HUD: its menu, the exit and the question's yes.
inline void QuitInGame(Recording& r, std::int32_t at)
{
    Click(r, at, kHudMenu);
    Click(r, at + 1000, kInGameExit);
    Click(r, at + 2000, kYes);
}

// The uid of the player settings.xml names current; empty when it names none.
inline std::string CurrentUid(const GameHome& home)
{
    const std::string settings = ReadFileBytes(home.SavesFolder() + "settings.xml");
    const std::string key = "current_profile_uid=\"";
    const std::size_t at = settings.find(key);
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size(), to = settings.find('"', from);
    return to == std::string::npos ? "" : settings.substr(from, to - from);
}

// The bytes of the saved game in the home's saves folder (of its one
// player), empty when there is none.
inline std::string SaveBytes(const GameHome& home)
{
    for (const std::string& name : home.dir.List("data/Vellmora Demo/Lanterns of Vellmora/saves"))
        if (name.ends_with(".save")) return ReadFileBytes(home.SavesFolder() + name);
    return {};
}

// Runs vxgame in the home like RunRecording until its log holds the text,
// then asks it to quit as the system does (the quit saves the game as any
// quit does). For a point where no click of the game's own quit would pass,
// such as a tutorial's step. True when it ended by itself with code 0.
inline bool RunRecordingUntil(const GameHome& home, const Recording& recording, const std::string& logText,
                              std::vector<std::string> arguments,
                              const platform::CChildProcess::Environment& environment, int timeoutMs = 120000)
{
    platform::CChildProcess game;
    if (!StartRecording(game, home, recording, arguments, environment)) return false;
    const bool reached = home.WaitForLog(logText, timeoutMs);
    int code = -1;
    const bool ended = game.Terminate() && game.Wait(30000, &code);
    if (!ended) {
        game.Kill();
        game.Wait(5000);
    }
    return reached && ended && code == 0;
}

// The first start, when each step happens (replay milliseconds), in two
// runs. The first: the splash (a press skips the first logo, the second and
// the last, the clip on white, run their time, then the menu fades in), the
// profiles dialog, Play, the difficulty, the new game's tutorial question and
// clicks off the intro tutorial's first step; it ends with the system's quit
// at kEnd, since the step lets no click of the game's own quit through.
struct FirstStart {
    static constexpr std::int32_t kSkipLogo = 1500;
    static constexpr std::int32_t kProfiles = 15000, kNew = 15700, kEditOk = 16400, kRefusedOk = 17100, kCancel = 17800,
                                  kLine = 18500, kProfilesOk = 19200, kPlay = 19900, kNormal = 20600, kChooseOk = 21300;
    static constexpr std::int32_t kYes = 25000, kOffStepLantern = 26500, kOffStepArch = 27000, kEnd = 28000;
};

// The second run resumes the game from the menu and plays the tutorial on
// to its end, puts the lantern back and quits in the game.
struct TutorialEnd {
    static constexpr std::int32_t kPlay = 1500, kBook = 3500, kOffStepTurn = 5000, kDiaryClose = 5500, kDoor = 7000,
                                  kCloseupClose = 9000, kHint = 10500, kLantern = 12000, kChair = 14000,
                                  kWindow = 14500, kClock = 15000, kCell = 16500, kPutBack = 18000, kQuit = 19500;
};

// The frame in which a click's press (20 ms after its time) arrives, on the
// fixed step; the snapshot of frame N shows the game at N * 16 ms.
constexpr int FrameOfClick(std::int32_t at) { return (at + 20 + ::game::kFixedStepMs - 1) / ::game::kFixedStepMs; }

// The splash and its end pressed away, one press each.
inline void SkipSplash(Recording& r)
{
    for (int i = 0; i < 4; ++i) Click(r, 300 + 200 * i, kSplash);
}

// The first run on an empty user folder: the profiles dialog offers a new
// player under the default name, which is taken, so it is refused and the
// new player cancelled; the one player is picked. Normal difficulty, "yes"
// to the tutorial question the game then asks, then the lantern and the arch while the tutorial waits for
// the book.
inline Recording FirstStartRecording()
{
    using T = FirstStart;
    Recording r;
    Click(r, T::kSkipLogo, kSplash);
    Click(r, T::kProfiles, kChangePlayer);
    Click(r, T::kNew, kProfilesNew);
    Click(r, T::kEditOk, kEditOk);
    Click(r, T::kRefusedOk, kMessageOk);
    Click(r, T::kCancel, kEditCancel);
    Click(r, T::kLine, kProfilesFirstLine);
    Click(r, T::kProfilesOk, kProfilesOk);
    Click(r, T::kPlay, kMenuPlay);
    Click(r, T::kNormal, kNormal);
    Click(r, T::kChooseOk, kChooseOk);
    Click(r, T::kYes, kYes);
    Click(r, T::kOffStepLantern, kLantern);
    Click(r, T::kOffStepArch, kArch);
    return r;
}

// The second run: the tutorial resumed at the book (the diary's turning is
// off its step), then the door, the close-up's button, the hint, the
// lantern, the three places in another order than their arrows' and the
// lantern's cell; the lantern back to its cell with a right click.
inline Recording TutorialEndRecording()
{
    using T = TutorialEnd;
    Recording r;
    SkipSplash(r);
    Click(r, T::kPlay, kMenuPlay);
    Click(r, T::kBook, kBook);
    Click(r, T::kOffStepTurn, kDiaryRight);
    Click(r, T::kDiaryClose, kDiaryClose);
    Click(r, T::kDoor, kDoor);
    Click(r, T::kCloseupClose, kCloseupClose);
    Click(r, T::kHint, kHint);
    Click(r, T::kLantern, kLantern);
    Click(r, T::kChair, kChair);
    Click(r, T::kWindow, kWindow);
    Click(r, T::kClock, kClock);
    Click(r, T::kCell, kCell0);
    Click(r, T::kPutBack, kLantern, 1);
    QuitInGame(r, T::kQuit);
    return r;
}

// ---- The end of the game: level 1's hook, level 2, the credits ----

// A saved game's header and inventory, as the file holds them: the level and
// the main view's scene, then in the HUD block the held object and the
// inventory's objects in cell order (each a path, "scene/object").
struct SavedGame {
    // The file's size and the sum of its five blocks' sizes in the header.
    std::size_t size = 0, blocks = 0;
    std::string level, scene, held;
    bool heldInInventory = false;
    std::vector<std::string> cells;
    // After the cells: the hint button's state and time, then the diary's
    // pages and the book's glow.
    std::int32_t hintState = -1, hintElapsed = -1;
    std::vector<std::int32_t> pages;
    bool glow = false;
    // The hidden-object room's search is still kept.
    bool huntLeft = false;
    // The cell an object is drawn in once the game is resumed (a held object
    // of the inventory goes after the others); -1 when it is not there.
    int CellOf(const std::string& path) const
    {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == path) return static_cast<int>(i);
        return heldInInventory && held == path ? static_cast<int>(cells.size()) : -1;
    }
};

// The current player's saved game in the home, read field by field with
// every length checked; false with the reason.
inline bool ReadCurrentSave(const GameHome& home, SavedGame& save, std::string& error)
{
    const std::string uid = CurrentUid(home);
    if (uid.empty()) {
        error = "settings.xml names no player: " + ReadFileBytes(home.SavesFolder() + "settings.xml");
        return false;
    }
    const std::string path = home.SavesFolder() + uid + ".save";
    const std::string bytes = ReadFileBytes(path);
    const auto int32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<std::int32_t>(v);
    };
    // A fixed name: 8 bytes of header, then the text.
    const auto name = [&](std::size_t at) { return std::string(bytes.c_str() + at + 8); };
    constexpr std::size_t kHeader = 212, kName = 96;
    if (bytes.size() < kHeader) {
        error = path + " holds " + std::to_string(bytes.size()) + " bytes, no saved game";
        return false;
    }
    save.size = bytes.size();
    save.blocks = 0;
    for (std::size_t i = 0; i < 5; ++i) save.blocks += static_cast<std::uint32_t>(int32(192 + 4 * i));
    save.level = name(0);
    save.scene = name(kName);
    save.huntLeft = bytes.find("hog_hog_room") != std::string::npos;
    // The HUD block: the aura, then the inventory's part.
    const std::size_t hud = kHeader + static_cast<std::size_t>(int32(192));
    const std::size_t list = hud + 8 + 2 * kName;
    if (int32(192) < 0 || list + 4 > bytes.size()) {
        error = path + ": no HUD block";
        return false;
    }
    save.heldInInventory = int32(hud + 4) != 0;
    save.held = name(hud + 8);
    const std::int32_t n = int32(list);
    std::size_t at = list + 4;
    if (n < 0 || at + static_cast<std::size_t>(n) * kName + 12 > bytes.size()) {
        error = path + ": " + std::to_string(n) + " inventory cells do not fit";
        return false;
    }
    save.cells.clear();
    for (std::int32_t i = 0; i < n; ++i, at += kName) save.cells.push_back(name(at));
    save.hintState = int32(at);
    save.hintElapsed = int32(at + 4);
    const std::int32_t pages = int32(at + 8);
    at += 12;
    if (pages < 0 || at + 4 * static_cast<std::size_t>(pages) + 4 > bytes.size()) {
        error = path + ": " + std::to_string(pages) + " diary pages do not fit";
        return false;
    }
    save.pages.clear();
    for (std::int32_t i = 0; i < pages; ++i, at += 4) save.pages.push_back(int32(at));
    save.glow = int32(at) != 0;
    return true;
}

// A cell of the inventory strip (cells 115 apart from its first).
inline Point Cell(int index) { return {kCell0.x + 115 * index, kCell0.y}; }

// The puzzle hall's way back to the hall; the lantern close-up's hook (its
// 800 by 600 view stands at (560, 205)); the gallery's lantern and study
// door; in the study the paper on the wall (the board's close-up), the
// study's corner and, beside the board's frame, the click that closes it;
// the skip button, where the hint button stands; the middle of the credits'
// ok (200 by 56 at (325, 456) in their dialog, centred: 864 by 560, the
// declared 850 kept a whole number of the frame's tiles).
inline constexpr Point kPuzzleHallWayBack{80, 600}, kHook{560 + 400, 205 + 200}, kGalleryLantern{400, 500},
    kStudyDoor{1700, 600}, kWallPaper{1300, 600}, kStudyCorner{1750, 190}, kBesideCloseup{100, 500},
    kSkip = kHint, kCreditsOk{(1920 - 864) / 2 + 325 + 100, (1080 - 560) / 2 + 456 + 28};

// When each step of the end happens (replay milliseconds). Each run resumes
// by Play. The first run goes from the hall (the strip's lantern into the
// hand) to the study's board and quits before the skip is ready; the second
// opens the board again and skips it; the third ends the game from the study.
struct TheEnd {
    static constexpr std::int32_t kPlay = 2000, kResumed = kPlay + 2500;
    // From the lantern's cell. The hook's remark and the manor's film take
    // about 9 s before the gallery is there.
    static constexpr std::int32_t kDoor = 1000, kHook = 3000, kGalleryLantern = 13000, kStudyDoor = 17000,
                                  kWallPaper = 20000;
    // From the board's opening: the skip charges for 60 s from there.
    static constexpr std::int32_t kEarlySkip = 59000, kQuitUncharged = 65000;
    static constexpr std::int32_t kSkip = 61000, kBesideBoard = 66000, kQuitSkipped = 68000;
    // From the study's corner: the credits, over the menu, stand still for
    // their first 5 s.
    static constexpr std::int32_t kCreditsShot = 3000, kCreditsOk = 5000, kMenuShot = 6500, kQuit = 7000;
};

// ---- A second player: the hidden-object room's misclicks, a skip ----

// The hall's door to the hidden-object room; in the room its background,
// where a click finds nothing, its reward panel's button and its finds, each
// with the object it finds.
inline constexpr Point kHogDoor{140, 650}, kHogBackground{960, 200}, kHogReward{960, 575};
struct HogFind {
    const char* object;
    Point at;
};
inline constexpr HogFind kHogCoin{"hog1_coin", {420, 520}}, kHogCandle{"hog1_candle", {760, 480}},
    kHogButtonA{"hog1_button_a", {1040, 360}}, kHogButtonB{"hog1_button_b", {1160, 720}},
    kHogKey{"hog1_key||a", {1400, 520}}, kHogFeather{"hog1_feather", {600, 800}},
    kHogLantern{"hog1_lantern", {1300, 800}};

// The hall's door to the puzzle hall; there the doors of the bricks and of
// the board of papers.
inline constexpr Point kPuzzleHallDoor{1830, 575}, kBricksDoor{960, 480}, kPapersDoor{1520, 480};

// The names of the players' profile files in the home's saves folder.
inline std::vector<std::string> ProfileFiles(const GameHome& home)
{
    std::vector<std::string> names;
    for (const std::string& name : home.dir.List("data/Vellmora Demo/Lanterns of Vellmora/saves"))
        if (name.ends_with(".prf")) names.push_back(name);
    return names;
}

} // namespace vx::test::story
