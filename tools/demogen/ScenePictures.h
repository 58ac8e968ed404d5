#pragma once
// The things of the demo's rooms that a player clicks, each a picture of its
// own drawn over the room's backdrop: the hall's notice board, shelf, window,
// clock, chair, doors, portrait, ribbon stand and arch, the door's close-up
// and its hook; the porch's way back, gate, altar and bench; the gallery's stairs and the study's chest and corner.
// Every picture is opaque over its whole box, so its alpha mask takes a click
// anywhere the room's scripts expect one. Written through the painter's own
// picture type (a size, FillRect, Disc, Polygon and Save).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace demogen {

template <class Canvas, class Rgba>
bool PaintScenePictures(const std::filesystem::path& out)
{
    const Rgba wood{0.36f, 0.22f, 0.12f, 1}, darkWood{0.20f, 0.12f, 0.07f, 1}, rim{0.85f, 0.68f, 0.35f, 1},
        paper{0.95f, 0.92f, 0.82f, 1}, ink{0.15f, 0.12f, 0.10f, 1}, brass{0.95f, 0.78f, 0.35f, 1},
        stone{0.45f, 0.43f, 0.42f, 1}, darkStone{0.28f, 0.27f, 0.27f, 1}, glass{0.55f, 0.70f, 0.85f, 1},
        night{0.08f, 0.09f, 0.22f, 1}, warm{1.0f, 0.78f, 0.35f, 1};
    // A framed box: a rim, then the fill.
    const auto framed = [](Canvas& c, int x, int y, int w, int h, Rgba border, Rgba fill, int width) {
        c.FillRect(x, y, w, h, border);
        c.FillRect(x + width, y + width, w - 2 * width, h - 2 * width, fill);
    };
    const auto save = [&](Canvas& c, const char* name) { return c.Save(out / name); };

    // The notice board, 160 by 160: cork in a frame, three pinned notes.
    Canvas board(160, 160);
    framed(board, 0, 0, 160, 160, darkWood, {0.72f, 0.52f, 0.30f, 1}, 10);
    board.FillRect(22, 24, 50, 60, paper);
    board.FillRect(86, 30, 52, 44, {0.98f, 0.88f, 0.55f, 1});
    board.FillRect(40, 96, 80, 44, paper);
    for (int line = 0; line < 4; ++line) board.FillRect(28, 36 + 11 * line, 38, 3, ink);
    for (int line = 0; line < 3; ++line) board.FillRect(48, 106 + 10 * line, 64, 3, ink);
    board.Disc(47, 26, 5, {0.85f, 0.15f, 0.15f, 1});
    board.Disc(112, 32, 5, {0.15f, 0.45f, 0.85f, 1});
    board.Disc(80, 98, 5, {0.2f, 0.7f, 0.3f, 1});
    if (!save(board, "scenes/hall_notice_board.png")) return false;

    // The shelf, 150 by 160: two boards of books.
    Canvas shelf(150, 160);
    framed(shelf, 0, 0, 150, 160, darkWood, {0.16f, 0.10f, 0.06f, 1}, 8);
    const Rgba spines[] = {{0.6f, 0.15f, 0.15f, 1},
                           {0.2f, 0.35f, 0.6f, 1},
                           {0.25f, 0.5f, 0.25f, 1},
                           {0.7f, 0.55f, 0.2f, 1},
                           {0.45f, 0.2f, 0.5f, 1}};
    for (int row = 0; row < 2; ++row) {
        const int base = 76 + row * 72;
        shelf.FillRect(8, base, 134, 6, wood);
        for (int book = 0; book < 8; ++book) {
            const int h = 44 + (book * 7 + row * 3) % 16;
            shelf.FillRect(14 + book * 16, base - h, 13, h, spines[(book + row) % 5]);
            shelf.FillRect(14 + book * 16, base - h + 8, 13, 3, brass);
        }
    }
    if (!save(shelf, "scenes/hall_shelf.png")) return false;

    // The window, 90 by 80: four night-blue panes and a star.
    Canvas window(90, 80);
    framed(window, 0, 0, 90, 80, wood, night, 7);
    window.FillRect(42, 7, 6, 66, wood);
    window.FillRect(7, 37, 76, 6, wood);
    window.Disc(24, 22, 4, {1, 1, 0.85f, 1}, 4);
    if (!save(window, "scenes/hall_window.png")) return false;

    // The clock, 80 by 100: a case with a round face and two hands.
    Canvas clock(80, 100);
    framed(clock, 0, 0, 80, 100, darkWood, wood, 6);
    clock.Disc(40, 40, 30, rim);
    clock.Disc(40, 40, 26, paper);
    clock.Polygon({{38, 40}, {42, 40}, {42, 18}, {38, 18}}, ink);
    clock.Polygon({{40, 38}, {40, 42}, {58, 44}, {58, 40}}, ink);
    clock.Disc(40, 40, 3, ink);
    clock.FillRect(36, 74, 8, 18, brass);
    if (!save(clock, "scenes/hall_clock.png")) return false;

    // The chair, 140 by 160: a back, a cushioned seat, four legs.
    Canvas chair(140, 160);
    chair.FillRect(0, 0, 140, 160, {0.18f, 0.13f, 0.16f, 1});
    framed(chair, 20, 6, 100, 80, darkWood, {0.55f, 0.15f, 0.2f, 1}, 8);
    chair.FillRect(10, 86, 120, 24, {0.65f, 0.2f, 0.25f, 1});
    chair.FillRect(10, 108, 120, 8, darkWood);
    for (int x : {14, 116}) chair.FillRect(x, 116, 10, 44, darkWood);
    if (!save(chair, "scenes/hall_chair.png")) return false;

    // A door of 200 by 600 with four panels and a brass knob; the hall's
    // has the lantern's hook above its panels.
    const auto door = [&](int w, int h, Rgba panel, bool hook) {
        Canvas c(w, h);
        framed(c, 0, 0, w, h, darkWood, panel, 12);
        const int pw = (w - 24 - 30) / 2, ph = (h - 24 - 50) / 2;
        for (int i = 0; i < 4; ++i)
            framed(c, 22 + (i % 2) * (pw + 10), 30 + (i / 2) * (ph + 20), pw, ph, darkWood,
                   {panel.r * 1.15f, panel.g * 1.15f, panel.b * 1.15f, 1}, 4);
        c.Disc(w - 32.0f, h * 0.55f, 9, brass);
        if (hook) {
            c.FillRect(w / 2 - 3, 14, 6, 20, brass);
            c.Disc(w / 2.0f, 34, 7, brass);
        }
        return c;
    };
    Canvas hallDoor = door(200, 600, wood, true);
    if (!save(hallDoor, "scenes/hall_door.png")) return false;
    Canvas hogDoor = door(160, 500, {0.42f, 0.30f, 0.16f, 1}, false);
    // A magnifying glass on the hidden-object room's door: a room to search.
    hogDoor.Disc(80, 120, 26, brass);
    hogDoor.Disc(80, 120, 19, glass);
    hogDoor.Polygon({{96, 138}, {104, 130}, {128, 158}, {120, 166}}, brass);
    if (!save(hogDoor, "scenes/hall_hog_door.png")) return false;

    // The doorway to the puzzle hall, 140 by 450: a stone frame around a
    // lit passage with a puzzle piece over it.
    Canvas doorway(140, 450);
    framed(doorway, 0, 0, 140, 450, darkStone, {0.9f, 0.72f, 0.45f, 1}, 14);
    for (int y = 14; y < 436; y += 40) {
        doorway.FillRect(0, y, 14, 4, stone);
        doorway.FillRect(126, y + 20, 14, 4, stone);
    }
    doorway.FillRect(48, 60, 44, 44, {0.35f, 0.5f, 0.75f, 1});
    doorway.Disc(70, 56, 9, {0.35f, 0.5f, 0.75f, 1});
    doorway.Disc(96, 82, 9, {0.35f, 0.5f, 0.75f, 1});
    if (!save(doorway, "scenes/hall_doorway.png")) return false;

    // The portrait, 180 by 200: a gilt frame around a face.
    Canvas portrait(180, 200);
    framed(portrait, 0, 0, 180, 200, rim, {0.25f, 0.20f, 0.30f, 1}, 12);
    portrait.Disc(90, 80, 34, {0.95f, 0.80f, 0.65f, 1});
    portrait.Polygon({{36, 188}, {52, 130}, {128, 130}, {144, 188}}, {0.3f, 0.35f, 0.55f, 1});
    portrait.Disc(78, 76, 4, ink);
    portrait.Disc(102, 76, 4, ink);
    portrait.FillRect(80, 96, 20, 4, {0.6f, 0.25f, 0.25f, 1});
    if (!save(portrait, "scenes/hall_portrait.png")) return false;

    // The ribbon's stand, 200 by 200: a post on a foot with an empty hook.
    Canvas stand(200, 200);
    stand.FillRect(0, 0, 200, 200, {0.22f, 0.16f, 0.20f, 1});
    stand.FillRect(92, 30, 16, 150, wood);
    stand.FillRect(50, 176, 100, 18, darkWood);
    stand.FillRect(60, 26, 80, 12, wood);
    stand.Disc(130, 50, 8, brass);
    if (!save(stand, "scenes/hall_stand.png")) return false;

    // The arch to the porch, 960 by 300: stone around the night outside.
    Canvas arch(960, 300);
    arch.FillRect(0, 0, 960, 300, darkStone);
    arch.FillRect(120, 60, 720, 240, night);
    arch.Disc(480, 150, 360, night);
    for (int i = 0; i < 12; ++i) arch.Disc(160.0f + i * 58, 150 + 40 * ((i * 5) % 3), 2.5f, {1, 1, 0.9f, 1}, 3);
    for (int i = 0; i < 9; ++i) arch.FillRect(i * 120, 0, 4, 60, stone);
    arch.FillRect(0, 60, 120, 4, stone);
    arch.FillRect(840, 60, 120, 4, stone);
    if (!save(arch, "scenes/arch.png")) return false;

    // The porch's gate, 250 by 450: iron bars with a lock.
    Canvas gate(250, 450);
    gate.FillRect(0, 0, 250, 450, {0.12f, 0.14f, 0.22f, 1});
    for (int x = 10; x < 250; x += 34) gate.FillRect(x, 0, 8, 450, {0.05f, 0.05f, 0.06f, 1});
    for (int y : {20, 220, 420}) gate.FillRect(0, y, 250, 10, {0.05f, 0.05f, 0.06f, 1});
    framed(gate, 100, 200, 50, 60, brass, {0.6f, 0.45f, 0.2f, 1}, 4);
    gate.Disc(125, 224, 6, ink);
    gate.FillRect(122, 228, 6, 16, ink);
    if (!save(gate, "scenes/porch_gate.png")) return false;
    // The same gate swung open: the night through the gateway, the bars
    // folded against the left post.
    Canvas openGate(250, 450);
    openGate.FillRect(0, 0, 250, 450, {0.03f, 0.04f, 0.10f, 1});
    openGate.FillRect(0, 0, 36, 450, {0.12f, 0.14f, 0.22f, 1});
    for (int x = 4; x < 36; x += 10) openGate.FillRect(x, 0, 4, 450, {0.05f, 0.05f, 0.06f, 1});
    for (int y : {20, 220, 420}) openGate.FillRect(0, y, 36, 10, {0.05f, 0.05f, 0.06f, 1});
    openGate.FillRect(24, 200, 12, 60, brass);
    if (!save(openGate, "scenes/porch_gate_open.png")) return false;

    // The altar, 200 by 150: a stone block with a candle holder.
    Canvas altar(200, 150);
    altar.FillRect(0, 0, 200, 150, {0.14f, 0.14f, 0.24f, 1});
    framed(altar, 10, 50, 180, 100, darkStone, stone, 6);
    altar.FillRect(0, 40, 200, 14, darkStone);
    altar.FillRect(88, 20, 24, 22, brass);
    if (!save(altar, "scenes/porch_altar.png")) return false;

    // The bench, 200 by 150: a seat on two legs with a hollow for a pebble.
    Canvas bench(200, 150);
    bench.FillRect(0, 0, 200, 150, {0.14f, 0.14f, 0.24f, 1});
    bench.FillRect(0, 50, 200, 24, wood);
    bench.FillRect(0, 70, 200, 8, darkWood);
    for (int x : {20, 160}) bench.FillRect(x, 78, 20, 72, darkWood);
    bench.Disc(100, 56, 12, darkWood);
    if (!save(bench, "scenes/porch_bench.png")) return false;

    // The porch's way back into the hall, 200 by 800: a stone door frame on
    // the left edge, its door open inward onto the hall's warm light, and
    // the step up to it.
    Canvas wayBack(200, 800);
    framed(wayBack, 0, 0, 200, 800, darkStone, warm, 18);
    for (int y = 18; y < 760; y += 48) {
        wayBack.FillRect(0, y, 18, 5, stone);
        wayBack.FillRect(182, y + 24, 18, 5, stone);
    }
    wayBack.Polygon({{18, 18}, {90, 60}, {90, 720}, {18, 760}}, wood);
    wayBack.Disc(76, 400, 7, brass);
    wayBack.Disc(140, 300, 40, {1.0f, 0.92f, 0.7f, 1}, 30);
    wayBack.FillRect(0, 760, 200, 40, stone);
    wayBack.FillRect(0, 760, 200, 6, darkStone);
    if (!save(wayBack, "scenes/porch_way_back.png")) return false;

    // The hall door's close-up, 800 by 600: the door's panels seen near,
    // and a brass plate high in its middle where the hook is fixed.
    Canvas nearDoor(800, 600);
    nearDoor.FillRect(0, 0, 800, 600, darkWood);
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 2; ++row)
            framed(nearDoor, 60 + column * 360, 40 + row * 290, 320, 250, wood, {0.30f, 0.18f, 0.10f, 1}, 18);
    for (int x = 0; x < 800; x += 37) nearDoor.FillRect(x, 0, 2, 600, {0.17f, 0.10f, 0.06f, 1});
    framed(nearDoor, 330, 120, 140, 170, rim, {0.55f, 0.42f, 0.22f, 1}, 6);
    nearDoor.Disc(700, 330, 16, brass);
    if (!save(nearDoor, "scenes/hall_door_closeup.png")) return false;

    // The hook the lantern hangs on, 96 by 128: a brass hook curling up from
    // a round rose on a small plaque.
    Canvas hook(96, 128);
    framed(hook, 0, 0, 96, 128, rim, {0.62f, 0.48f, 0.26f, 1}, 4);
    hook.Disc(48, 30, 14, brass);
    hook.Disc(48, 30, 6, darkWood);
    hook.FillRect(42, 30, 12, 58, brass);
    hook.Disc(48, 92, 22, brass);
    hook.Disc(48, 86, 12, {0.62f, 0.48f, 0.26f, 1});
    hook.FillRect(26, 62, 22, 26, {0.62f, 0.48f, 0.26f, 1});
    hook.Polygon({{64, 80}, {72, 70}, {78, 76}, {70, 86}}, brass);
    if (!save(hook, "scenes/hall_hook.png")) return false;

    // The gallery's stairs down, 200 by 200: steps going into the dark.
    Canvas stairs(200, 200);
    stairs.FillRect(0, 0, 200, 200, {0.05f, 0.04f, 0.05f, 1});
    for (int step = 0; step < 5; ++step)
        stairs.FillRect(step * 12, step * 40, 200 - step * 24, 28,
                        {0.5f - step * 0.08f, 0.4f - step * 0.07f, 0.3f - step * 0.05f, 1});
    if (!save(stairs, "scenes/gallery_stairs.png")) return false;

    // The study's chest, 160 by 120: a lid, a body, a lock plate.
    Canvas chest(160, 120);
    framed(chest, 0, 0, 160, 120, darkWood, wood, 6);
    chest.FillRect(0, 36, 160, 8, brass);
    framed(chest, 66, 36, 28, 34, brass, darkWood, 4);
    if (!save(chest, "scenes/study_chest.png")) return false;

    // The study's corner, 200 by 220: an open door with daylight beyond.
    Canvas corner(200, 220);
    framed(corner, 0, 0, 200, 220, darkWood, {1.0f, 0.95f, 0.75f, 1}, 14);
    corner.Polygon({{14, 14}, {70, 34}, {70, 206}, {14, 206}}, wood);
    corner.Disc(60, 120, 5, brass);
    corner.Disc(135, 110, 28, warm, 18);
    return save(corner, "scenes/study_corner.png");
}

} // namespace demogen

namespace demogen {

// The things a player carries or finds, each a shape of its own: the lantern,
// two keys (the porch's iron, the hidden-object room's gold), a button and a
// candle of the hidden-object room, the charm and the pebble of the porch;
// the solved puzzle's seal and the plaque under a close-up's title. Written
// through the painter's own picture type.
template <class Canvas, class Rgba>
bool PaintItemPictures(const std::filesystem::path& out)
{
    const Rgba dark{0.15f, 0.10f, 0.07f, 1}, brass{0.95f, 0.78f, 0.35f, 1}, warm{1.0f, 0.82f, 0.4f, 1};
    // A lantern: a ring, a cap, a glass body with its flame, a base.
    const auto lantern = [&](int size) {
        Canvas c(size, size);
        const float k = size / 128.0f;
        c.Disc(64 * k, 12 * k, 8 * k, brass);
        c.Polygon({{40 * k, 30 * k}, {88 * k, 30 * k}, {76 * k, 18 * k}, {52 * k, 18 * k}}, brass);
        c.FillRect(static_cast<int>(42 * k), static_cast<int>(30 * k), static_cast<int>(44 * k),
                   static_cast<int>(70 * k), brass);
        c.FillRect(static_cast<int>(48 * k), static_cast<int>(36 * k), static_cast<int>(32 * k),
                   static_cast<int>(58 * k), {1.0f, 0.9f, 0.6f, 1});
        c.Disc(64 * k, 70 * k, 10 * k, warm, 8 * k);
        c.FillRect(static_cast<int>(36 * k), static_cast<int>(100 * k), static_cast<int>(56 * k),
                   static_cast<int>(12 * k), brass);
        return c;
    };
    // A key: a bow with a hole, a shaft, two bits.
    const auto key = [&](Rgba metal) {
        Canvas c(64, 64);
        c.Disc(18, 32, 14, metal);
        c.Disc(18, 32, 6, dark);
        c.FillRect(30, 28, 30, 8, metal);
        c.FillRect(48, 36, 6, 12, metal);
        c.FillRect(56, 36, 6, 8, metal);
        return c;
    };
    Canvas lantern128 = lantern(128), lanternIcon = lantern(64);
    // The scene's lantern stands whole: nearly opaque pixels of its glow made
    // opaque, so it is drawn exactly as its picture says.
    for (int y = 0; y < lantern128.Height(); ++y)
        for (int x = 0; x < lantern128.Width(); ++x)
            if (lantern128.At(x, y).a >= 0.97f) lantern128.At(x, y).a = 1;
    Canvas porchKey = key({0.62f, 0.64f, 0.70f, 1}), hogKey = key(brass);
    // A round button with four holes.
    Canvas button(40, 64);
    button.Disc(20, 32, 18, {0.35f, 0.55f, 0.85f, 1});
    button.Disc(20, 32, 14, {0.45f, 0.65f, 0.95f, 1});
    for (int i = 0; i < 4; ++i) button.Disc(14.0f + 12 * (i % 2), 26.0f + 12 * (i / 2), 2.5f, dark);
    // A white candle with its flame, in the middle of a 64 by 128 clip.
    Canvas candle(32, 120);
    candle.FillRect(8, 40, 16, 76, {0.96f, 0.94f, 0.88f, 1});
    candle.FillRect(15, 30, 2, 10, dark);
    candle.Polygon({{16, 4}, {24, 24}, {16, 32}, {8, 24}}, warm);
    // The porch's charm: a pendant on a loop; its pebble: a round grey stone.
    Canvas charm(40, 64);
    charm.Disc(20, 8, 6, brass);
    charm.Disc(20, 8, 3, dark);
    charm.Polygon({{20, 14}, {38, 36}, {20, 62}, {2, 36}}, {0.6f, 0.3f, 0.8f, 1});
    charm.Polygon({{20, 22}, {30, 36}, {20, 52}, {10, 36}}, {0.85f, 0.6f, 1.0f, 1});
    // A flat, uneven stone: a worn outline, a dark seam and a light face.
    Canvas pebble(40, 40);
    pebble.Polygon({{6, 22}, {10, 12}, {22, 8}, {34, 13}, {37, 24}, {30, 33}, {16, 34}, {7, 29}},
                   {0.52f, 0.48f, 0.44f, 1});
    pebble.Polygon({{12, 18}, {20, 12}, {30, 15}, {24, 20}}, {0.72f, 0.68f, 0.62f, 1});
    pebble.Polygon({{10, 26}, {30, 22}, {31, 24}, {11, 28}}, {0.32f, 0.30f, 0.28f, 1});
    // A solved puzzle's seal: a gold rosette with a check mark.
    Canvas seal(200, 200);
    for (int i = 0; i < 12; ++i) {
        const float a = i * 3.14159265f / 6;
        seal.Disc(100 + 70 * std::sin(a), 100 - 70 * std::cos(a), 26, {0.85f, 0.62f, 0.2f, 1});
    }
    seal.Disc(100, 100, 78, brass);
    seal.Disc(100, 100, 64, {1.0f, 0.9f, 0.55f, 1});
    seal.Polygon({{58, 100}, {72, 86}, {92, 106}, {132, 62}, {146, 76}, {92, 134}}, {0.2f, 0.5f, 0.2f, 1});
    // The knob that ends a close-up's title line on the left: drawn
    // just left of the line's strip, in the rows the strip covers.
    Canvas plaque(260, 160);
    plaque.FillRect(8, 90, 60, 60, {0.85f, 0.68f, 0.35f, 0.9f});
    plaque.FillRect(12, 94, 52, 52, {0.16f, 0.10f, 0.06f, 0.9f});
    plaque.Disc(38, 120, 16, brass);
    plaque.Disc(38, 120, 10, {0.16f, 0.10f, 0.06f, 1});
    return lantern128.Save(out / "items/lantern.png") && lanternIcon.Save(out / "icons/lantern.png") &&
           porchKey.Save(out / "icons/porch_key.png") && hogKey.Save(out / "icons/hog_key.png") &&
           button.Save(out / "hog/button.png") && candle.Save(out / "hog/candle.png") &&
           charm.Save(out / "items/charm.png") && pebble.Save(out / "items/pebble.png") &&
           seal.Save(out / "ui/solved_seal.png") && plaque.Save(out / "ui/panel_rock.png");
}

} // namespace demogen

namespace demogen {

// What the porch's picture frames open: a garden at night at the frame's own
// size (1200 by 900, 800 by 600, 800 by 800, 900 by 900 and 640 by 480), so
// no close-up shows another picture stretched.
template <class Canvas, class Rgba>
bool PaintFrameViewPictures(const std::filesystem::path& out)
{
    const int sizes[][2] = {{1200, 900}, {800, 600}, {800, 800}, {900, 900}, {640, 480}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        Canvas c(w, h);
        c.VerticalGradient({0.08f, 0.10f, 0.26f, 1}, {0.35f, 0.25f, 0.40f, 1});
        c.Disc(w * 0.78f, h * 0.2f, h * 0.07f, {1.0f, 0.95f, 0.8f, 1}, h * 0.08f);
        for (int layer = 0; layer < 2; ++layer) {
            std::vector<std::pair<float, float>> hill{{0.0f, static_cast<float>(h)}};
            for (int x = 0; x <= w; x += 20)
                hill.push_back({static_cast<float>(x),
                                h * (0.62f + 0.12f * layer) + h * 0.05f * std::sin(x * 6.0f / w + layer * 2.1f)});
            hill.push_back({static_cast<float>(w), static_cast<float>(h)});
            const float shade = 0.12f + 0.08f * layer;
            c.Polygon(hill, {shade, shade * 1.35f, shade * 1.1f, 1});
        }
        // A lamp post with its light, a third of the way in.
        const float px = w * 0.33f, base = h * 0.86f, top = h * 0.45f;
        c.FillRect(static_cast<int>(px - w * 0.006f), static_cast<int>(top), static_cast<int>(w * 0.012f) + 1,
                   static_cast<int>(base - top), {0.08f, 0.06f, 0.05f, 1});
        c.Disc(px, top, h * 0.025f, {1.0f, 0.82f, 0.4f, 1}, h * 0.06f);
        const std::string name = "scenes/view_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        if (!c.Save(out / name)) return false;
    }
    return true;
}

} // namespace demogen
