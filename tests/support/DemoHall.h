#pragma once
// The demo's hall as the game draws it, for references composed from the
// demo's pictures: its backdrop, then every thing of the hall over it, in the
// order of the hall's objects (the first listed drawn last). The wisp, a clip
// that moves, is left to the caller.
#include "tests/support/ReferenceImage.h"

namespace vx::test {

// The hall's things in the order they are drawn, each at its top left corner.
inline ReferenceFrame& AddDemoHall(ReferenceFrame& frame, bool withLantern, bool withArch = true)
{
    frame.Add({"scenes/hall.png", 0, 0})
        .Add({"scenes/hall_portrait.png", 1520, 60})
        .Add({"scenes/hall_door.png", 1500, 300})
        .Add({"scenes/hall_stand.png", 1100, 500})
        .Add({"scenes/hall_doorway.png", 1760, 350})
        .Add({"scenes/hall_hog_door.png", 60, 400});
    if (withLantern) frame.Add({"items/lantern.png", 636, 576});
    if (withArch) frame.Add({"scenes/arch.png", 480, 0});
    return frame.Add({"scenes/hall_chair.png", 1320, 720})
        .Add({"scenes/hall_clock.png", 1000, 400})
        .Add({"scenes/hall_window.png", 380, 300})
        .Add({"scenes/hall_shelf.png", 250, 600})
        .Add({"scenes/hall_notice_board.png", 880, 710});
}

// The panel's stone at (960, 930) with its light and the motes rising from it.
inline ReferenceFrame& IgnorePanelStone(ReferenceFrame& frame) { return frame.Ignore(890, 780, 140, 210); }

} // namespace vx::test
