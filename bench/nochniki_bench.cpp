// The night-lights on a quest of the benchmark's own laid out as the demo's
// board (sixteen groups of 41 images on the top-left cell, sixteen lamps in
// the colours the lit board needs), the renderer on the null device.
//
// BM_Nochniki_DrawLit: the puzzle's Draw in the frame after the last of the
// search's seven swaps, every one of the 80 glows lit (steady or rising) and
// a tile hovered ("draw_us"), against the same 80 glows and the hovered
// circle rendered in a plain loop under the same additive blending
// ("baseline_us"); "ratio" = draw / loop. A frame has 16 ms.
#include "anim/ClipTable.h"
#include "bench/AnimBenchScene.h"
#include "game/minigames/MinigameRegistration.h"
#include "game/minigames/Nochniki.h"
#include "game/minigames/NochnikiBoard.h"
#include "game/play/minigame/MinigameManager.h"
#include "game/play/music/MusicPlayer.h"
#include "game/play/window/GameWindow.h"
#include "scene/ImageObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/quest/QuestData.h"
#include "scene/scripts/ScriptManager.h"
#include "tools/demogen/NightLightsPictures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
namespace board = game::nochniki;

// The id serves as the guid too, so it must be unique in the quest. All images share the picture
// "a"; just place, size and flags differ.
std::string Image(const std::string& id, int x, int y, int w, int h, int flags = 0)
{
    return "<image id=\"" + id + "\" guid=\"" + id + "\" image_id=\"a\" object_flags=\"" + std::to_string(flags) +
           "\" color=\"#255 255 255 255\" offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\" size=\"" +
           std::to_string(w) + " " + std::to_string(h) + "\"/>";
}

std::string Quest()
{
    // The letters, dx and dy are all indexed by the board's side number, so their order must stay
    // the same: down, left, up, right. Side 1, for example, is 'l' and lies at (-reach, 0) from
    // the circle.
    const char letters[board::kSides] = {'d', 'l', 'u', 'r'};
    const int reach = demogen::kNightReach, cx = demogen::kNightCircleX, cy = demogen::kNightCircleY;
    const int dx[board::kSides] = {0, -reach, 0, reach}, dy[board::kSides] = {reach, 0, -reach, 0};
    std::string objects;
    // Ids count from 1 while the board's tiles count from 0. Each group gets 2 kinds * 4 sides * 5
    // colours = 40 glow images and one circle, which makes the 41. The position does not depend on
    // t, so all groups lie on the same cell.
    for (int t = 0; t < board::kTiles; ++t) {
        const std::string n = std::to_string(t + 1);
        objects += "<group id=\"gr" + n + "\" guid=\"gr" + n + "\" offset=\"0 0\" size=\"0 0\">";
        for (const char* kind : {"off_", "light_"})
            for (int s = 0; s < board::kSides; ++s)
                for (int k = 0; k < board::kColours; ++k) {
                    // Glows at the left and right are upright, 14 by 60; those above and below lie
                    // flat, 60 by 14.
                    const bool across = s == board::kLeft || s == board::kRight;
                    objects += Image(std::string(kind) + letters[s] + "_" + board::kColourLetters[k] + "_" + n,
                                     cx + dx[s], cy + dy[s], across ? 14 : 60, across ? 60 : 14);
                }
        objects += Image("circle_" + n, cx, cy, demogen::kNightCircle, demogen::kNightCircle) + "</group>";
    }
    // The lamps are coloured for the same arrangement that the benchmark later swaps its way to,
    // so the two calls to NearestLitArrangement must agree for the board to end up lit.
    const auto lamps = board::LampColours(board::NearestLitArrangement());
    for (int lamp = 0; lamp < board::kTiles; ++lamp) {
        int x = 0, y = 0;
        demogen::NightLampAt(lamp, x, y);
        objects +=
            Image("light_" + std::to_string(lamp + 1) + "_" + board::kColourLetters[lamps[lamp]], x, y, 48, 48, 2);
    }
    // The size text is used twice, so the work area always covers the whole scene from 0 0.
    const auto scene = [](const char* id, const char* guid, int flags, const char* size) {
        return std::string("<scene id=\"") + id + "\" guid=\"" + guid + "\" flags=\"" + std::to_string(flags) +
               "\" size=\"" + size + "\" work_area=\"0 0 " + size + "\"/>";
    };
    return "<?xml version=\"1.0\"?><quest><Structure><level id=\"L\">" + scene("hall", "H", 1, "1920 1080") +
           scene("board", "B", 2, "1200 900") + scene(game::CNochniki::kGateScene, "M", 2, "1200 900") +
           "</level></Structure><scene_content guid=\"H\"><objects></objects><scripts></scripts></scene_content>"
           "<scene_content guid=\"M\"><objects>" +
           Image(game::CNochniki::kGateObject, 300, 450, 240, 300) +
           "</objects><scripts></scripts></scene_content><scene_content guid=\"B\"><objects>" + objects +
           "</objects><scripts><minigame_block guid=\"m\" id=\"m\" minigame=\"nochniki\"/></scripts>"
           "</scene_content></quest>";
}

void BM_Nochniki_DrawLit(benchmark::State& state)
{
    AnimBenchScene files;
    boost::intrusive_ptr<game::CGameWindow> window;
    // Each way out after this point has to call close, as nothing here does it by itself. The
    // window is let go first, while the script, quest and clip data its level was built from still
    // exist, and the files are closed last.
    const auto close = [&] {
        window.reset();
        game::CMusicPlayer::Destroy();
        ka::CScriptManager::Shutdown();
        ka::CQuestData::Shutdown();
        vx::misc::anim::CClipTable::Instance().Release();
        files.Close();
    };
    if (!files.Open({{"properties/quest.xml", Quest()}, {"properties/clips.xml", ClipsWithHintMarker("")}})) {
        close();
        state.SkipWithError("the benchmark's files did not open");
        return;
    }
    // The minigame types must be registered before StartLevel, or the quest's "nochniki" block
    // would have no type to be made from.
    game::RegisterGameMinigames();
    vx::misc::anim::CClipTable::Instance().Load();
    ka::CQuestData::Instance().Load();
    ka::CScriptManager::Instance().Load();
    window = new game::CGameWindow;
    game::CNochniki* puzzle = nullptr;
    if (window->StartLevel("L", "hall")) {
        window->GetLevel()->Update();
        game::CMinigameManager& minigames = window->GetMinigameManager();
        // The quest has one minigame block, so any other count, or a minigame of another type,
        // leaves puzzle null. A level that does not start does the same, and the check below
        // covers all these cases.
        puzzle = minigames.GetCreatedCount() == 1 ? dynamic_cast<game::CNochniki*>(minigames.GetCreated(0)) : nullptr;
    }
    if (!puzzle || !puzzle->IsBuilt()) {
        close();
        state.SkipWithError("no night-lights board");
        return;
    }
    // The seven swaps, with frames between the presses for the locks and the
    // light-ups; no frame after the last put-down, so its lights still rise.
    const auto frames = [&](int n) {
        // The clock moves on before each Update, so the puzzle sees a new time in every frame.
        for (int i = 0; i < n; ++i) {
            files.NextFrame();
            puzzle->Update();
        }
    };
    // Tiles are numbered row by row, four to a row: tile 6 is column 2, row 1. The move comes
    // before the press as with a real pointer, and the last one leaves a tile hovered, which the
    // check before the timing requires.
    const auto press = [&](int t) {
        const vx::misc::IntVector at(demogen::NightColumnX(t % 4), demogen::NightRowY(t / 4));
        puzzle->OnPointerMove(at);
        puzzle->OnPointerDown(at);
    };
    frames(40);
    const auto swaps = board::SwapsTo(board::NearestLitArrangement());
    // Each swap is two presses, one to pick up and one to put down. Seven swaps give 14 presses
    // with 13 waits of 20 frames between them, 260 frames in all.
    for (std::size_t i = 0; i < swaps.size(); ++i) {
        press(swaps[i].first);
        frames(20);
        press(swaps[i].second);
        if (i + 1 < swaps.size()) frames(20);
    }
    // The three lists are copied once. That holds for the whole run because the puzzle is not
    // updated again, so no glow moves from one list to another. The pointers are borrowed and must
    // not be used after close.
    std::vector<ka::CImageObject*> glows(puzzle->GetSteady().begin(), puzzle->GetSteady().end());
    glows.insert(glows.end(), puzzle->GetGoingOut().begin(), puzzle->GetGoingOut().end());
    glows.insert(glows.end(), puzzle->GetLightingUp().begin(), puzzle->GetLightingUp().end());
    // The baseline is a fair match for Draw only in this exact state: all 80 glows in the lists, a
    // tile hovered and the puzzle not yet solved. Otherwise the two sides would draw different
    // things.
    if (puzzle->IsSolved() || glows.size() != game::CNochniki::kAllGlows ||
        puzzle->GetHovered() == game::CNochniki::kNone) {
        close();
        state.SkipWithError("the board is not lit all round");
        return;
    }
    ka::CImageObject* hovered = puzzle->GetTile(puzzle->GetHovered()).Circle;

    vx::graphics::CRenderer& renderer = *files.renderer;
    constexpr int kRounds = 10;
    Clock::duration drawTime{}, loopTime{};
    // There is no NextFrame or Update in the loop, so the glows stay at the same point of their
    // rise and each iteration draws the same picture.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) puzzle->Draw(renderer);
        // Present is inside both timed spans, once per ten rounds, so each side bears its cost
        // equally and a tenth of it is in each figure per draw.
        files.Present();
        const auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            // The blend mode holds for the circle and the glows until PopState. The tint is popped
            // before the glows, so its alpha affects the hovered circle alone.
            renderer.PushState();
            renderer.SetBlendMode(3);
            renderer.PushColor();
            vx::misc::Color tint;
            tint.A = game::CNochniki::kGlowAlpha;
            renderer.SetColor(tint);
            hovered->Render(renderer);
            renderer.PopColor();
            for (ka::CImageObject* glow : glows) glow->Render(renderer);
            renderer.PopState();
        }
        files.Present();
        const auto t2 = Clock::now();
        drawTime += t1 - t0;
        loopTime += t2 - t1;
    }
    // The times are divided by iterations * 10, since each iteration draws the board ten times on
    // either side.
    const double n = static_cast<double>(state.iterations()) * kRounds;
    state.counters["glows"] = static_cast<double>(glows.size());
    state.counters["draw_us"] = 1e6 * Seconds(drawTime) / n;
    state.counters["baseline_us"] = 1e6 * Seconds(loopTime) / n;
    state.counters["ratio"] = Seconds(drawTime) / Seconds(loopTime);
    // The counters are set by now, so nothing reads the glows or the puzzle once the window is
    // gone.
    close();
}
BENCHMARK(BM_Nochniki_DrawLit)->Unit(benchmark::kMicrosecond);

} // namespace
