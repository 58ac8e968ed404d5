// Fuzzes the puzzles' own files through their classes: the input is written
// as every one of them ("truck_minigame.xml", "dragon_roads.xml",
// "dragon_minigame.xml", "crossword.xml", "security_minigame.xml",
// "glass_minigame.xml"), then a level is made whose close-ups hold a routing
// board, the suns, a crossword, a ball ring lock and a stained glass, each
// with the objects it looks up; their Init reads the files. Each puzzle then
// gets a few presses, frames and a skip. A file it refuses must leave it
// playable; nothing may read outside its text, hang or allocate without
// bound.
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "game/minigames/GlassMinigame.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/minigames/SecurityMinigame.h"
#include "game/play/minigame/Minigame.h"
#include "scene/QuestLevel.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/CommandRegistry.h"
#include "scene/scripts/ScriptManager.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Paths are relative to the scratch folder's "properties" directory. One input lands under all six
// names, so a single run offers the same bytes to every puzzle's reader.
constexpr const char* kFiles[] = {"truck_minigame.xml", "dragon_roads.xml",      "dragon_minigame.xml",
                                  "crossword.xml",      "security_minigame.xml", "glass_minigame.xml"};

// The id doubles as the guid, so two objects with one id would also share a guid. Strings are
// pasted in unescaped: callers must pass text without quotes or markup characters.
std::string Image(const std::string& id, int x, int y, const std::string& hint = "")
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"p\" hint=\"" + hint +
           "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " + std::to_string(y) +
           "\" size=\"10 10\"/>";
}

// Builds a square 20 units on a side whose corner is x, y, listing the corners in order round the
// outline. Area("point1", 100, 300) gives 100 300, 120 300, 120 320 and 100 320. The position
// lives in the points, as the offset stays 0 0.
std::string Area(const std::string& id, int x, int y, const std::string& hint = "")
{
    const auto point = [](int px, int py) {
        return "<point offset=\"" + std::to_string(px) + " " + std::to_string(py) + "\"/>";
    };
    return "<area id=\"" + id + "\" guid=\"" + id + "\" hint=\"" + hint + "\" offset=\"0 0\" size=\"0 0\">" +
           point(x, y) + point(x + 20, y) + point(x + 20, y + 20) + point(x, y + 20) + "</area>";
}

// The demo's names, so the demo's files meet the objects they were made for.
std::string TruckObjects()
{
    std::string out;
    for (const char* id : {"button_reset", "light_reset", "shadow", "white_light", "red_light"}) out += Image(id, 5, 5);
    for (int n = 1; n <= 8; ++n) out += Area("point" + std::to_string(n), 100 * n, 300);
    // Where a hint is given it is the id of an area, and the offset is that area's middle:
    // "point3" spans x 300 to 320 and y 300 to 320, hence 310 310.
    out += Image("bball_red1", 110, 310, "point1") + Image("lbball_red1", 110, 310) +
           Image("bball_yellow1", 310, 310, "point3") + Image("dot_red1", 610, 310, "point6") +
           Image("start_yellow1", 310, 310, "point3");
    return out;
}

std::string SunsObjects()
{
    std::string out;
    for (const char* id : {"reset", "left_sun1", "right_sun1", "left_sun2", "right_sun2"}) out += Image(id, 5, 5);
    for (int n = 1; n <= 20; ++n) {
        out += Image("l" + std::to_string(n), 20 * n, 100);
        out += Image("r" + std::to_string(n), 20 * n, 200);
    }
    return out;
}

std::string CrosswordObjects()
{
    std::string out = Area("left", 0, 0) + Area("right", 900, 0) + Image("puzzle", 500, 500);
    // Each row holds an object id, the hint of the image with that id, and the hint of its
    // partner, whose id has "ready" appended. Rows step down by 60, from y 50 to y 350.
    const char* words[][3] = {{"g3", "5T", "5T 4 2"}, {"v13", "4K", "4K 4 2"}, {"g7", "3S", "3S 2 5"},
                              {"v5", "5N", "5N 8 2"}, {"g9", "4G", "4G 8 4"},  {"v1", "5N", "5N 14 8"}};
    int y = 50;
    for (const auto& w : words) {
        out += Image(w[0], 100, y, w[1]) + Image(std::string(w[0]) + "ready", 400, y, w[2]);
        y += 60;
    }
    return out;
}

std::string RingObjects()
{
    std::string out;
    // Ids are derived from the class's own button count and names, so this level follows the class
    // if its buttons change.
    for (int b = 0; b < game::CSecurityMinigame::ButtonCount; ++b) {
        const std::string name = game::CSecurityMinigame::ButtonName(b);
        for (const char* part : {"_arrow", "_light", "_panel"}) out += Image(name + part, 5, 5);
        out += Area(name + "_area", 100 * b, 800);
    }
    for (int n = 1; n <= 12; ++n) out += Image("ball_red" + std::to_string(n), 30 * n, 400);
    return out;
}

std::string GlassObjects()
{
    std::string out = Image("front", 5, 5);
    // Pieces are numbered from 1 up to and including kPieceCount, and each gets one image per
    // colour key, with ids of the form key_1.
    for (int n = 1; n <= game::CGlassMinigame::kPieceCount; ++n)
        for (const char* key : game::CGlassPiece::kColorKeys)
            out += Image(std::string(key) + "_" + std::to_string(n), 50, 50);
    return out;
}

std::string Quest()
{
    struct Closeup {
        const char* type;
        std::string objects;
    };
    // The type string is used twice in the XML, as the scene's id and as the block's "minigame"
    // attribute.
    const Closeup closeups[] = {{"truck", TruckObjects()},
                                {"dragon", SunsObjects()},
                                {"crossword", CrosswordObjects()},
                                {"security", RingObjects()},
                                {"glass", GlassObjects()}};
    std::string structure, contents;
    int k = 0;
    for (const Closeup& c : closeups) {
        // The guid joins a scene in the structure to its content, so both strings must use the
        // same one. The second entry, "dragon", gets C2, and its script block mC2.
        const std::string guid = "C" + std::to_string(++k);
        structure += "<scene id=\"" + std::string(c.type) + "\" guid=\"" + guid +
                     "\" flags=\"2\" size=\"1200 900\" work_area=\"0 0 1200 900\"/>";
        contents += "<scene_content guid=\"" + guid + "\"><objects>" + c.objects +
                    "</objects><scripts><minigame_block guid=\"m" + guid + "\" id=\"m" + guid + "\" minigame=\"" +
                    c.type + "\"/></scripts></scene_content>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<quest><Structure><level id=\"L\">"
           "<scene id=\"hall\" guid=\"H\" flags=\"1\" size=\"1920 1080\" work_area=\"0 0 1920 1080\"/>" +
           structure + "</level></Structure>" +
           "<scene_content guid=\"H\"><objects></objects><scripts></scripts></scene_content>" + contents + "</quest>\n";
}

// The puzzles the level made; the game's minigame manager would own them.
std::vector<std::unique_ptr<game::CMinigame>>& Made()
{
    static std::vector<std::unique_ptr<game::CMinigame>> made;
    return made;
}

void OnCreated(const vx::misc::CHashedString&, ka::CMinigameBase* minigame, void*)
{
    // The cast is unchecked, so every minigame the registry reports must really be a
    // game::CMinigame. The raw pointer is owned by the list from here on.
    Made().emplace_back(static_cast<game::CMinigame*>(minigame));
}

// The program folder with the quest, loaded once.
const fs::path& Folder()
{
    static const fuzz::CScratchFolder scratch("vx_fuzz_puzzle_files_");
    // The order matters: quest.xml is written and closed before the pack is set up and the quest
    // data loads it, and the callback is in place before any level is created, so each reported
    // puzzle finds an owner.
    static const bool ready = [] {
        vx::diag::SuppressMessageBoxes(true);
        fs::create_directories(scratch.Path() / "properties");
        std::ofstream(scratch.Path() / "properties/quest.xml", std::ios::binary) << Quest();
        vx::core::CPackFileSystem::Init(scratch.Path().string().c_str(), "");
        ka::CQuestData::Instance().Load();
        ka::CScriptManager::Instance().Load();
        game::RegisterGameMinigames();
        ka::CMinigameRegistry::Instance().SetCreatedCallback(&OnCreated, nullptr);
        return true;
    }();
    (void)ready;
    return scratch.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Has to come first, since the first call creates the "properties" directory written to below.
    const fs::path& folder = Folder();
    for (const char* name : kFiles) {
        // Truncation keeps a shorter input from leaving the tail of the previous one. The stream
        // closes at the end of each pass, so all six files are complete before the level is made.
        std::ofstream out(folder / "properties" / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        std::unique_ptr<ka::CQuestLevel> level = ka::CQuestData::Instance().CreateLevel("L", nullptr, nullptr);
        if (!level) return 0;
        level->StartScripts();
        level->Update();
        for (const auto& puzzle : Made()) {
            // Twelve presses per puzzle. At y 310 the three distinct x values fall inside the
            // truck areas "point1", "point3" and "point6", and the repeated 110 returns to the
            // first after the others were pressed.
            for (int x : {110, 310, 610, 110})
                for (int y : {310, 100, 800}) {
                    puzzle->OnPointerMove({x, y});
                    puzzle->OnPointerDown({x, y});
                    puzzle->OnPointerUp({x, y});
                }
            for (int frame = 0; frame < 4; ++frame) puzzle->Update();
            puzzle->Solve();
            // One more frame after Solve, so the state it leaves behind is updated too.
            puzzle->Update();
        }
        // The puzzles are destroyed here while the level still exists; it goes at the closing
        // brace. Clearing also keeps them out of the next run's loop.
        Made().clear();
    }
    return 0;
}
