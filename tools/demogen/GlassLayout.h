#pragma once
// Where the stained-glass close-up's 28 panes stand: four rows of seven
// panes, every other row shifted by half a pane, so each pane meets two in
// its row and up to four in the rows above and below. Shared by the painter,
// which derives the adjacency file from it, and by the replay that colours
// the window.
namespace demogen::glass {

inline constexpr int kPaneCount = 28, kColumns = 7, kPaneW = 110, kPaneH = 180, kLeft = 160, kTop = 30;

// The pane's top-left corner in the close-up (n from 1 to 28).
inline constexpr int PaneLeft(int n)
{
    const int row = (n - 1) / kColumns;
    return kLeft + (n - 1) % kColumns * kPaneW + row % 2 * (kPaneW / 2);
}
inline constexpr int PaneTop(int n) { return kTop + (n - 1) / kColumns * kPaneH; }
inline constexpr int PaneCentreX(int n) { return PaneLeft(n) + kPaneW / 2; }
inline constexpr int PaneCentreY(int n) { return PaneTop(n) + kPaneH / 2; }

// The paint pots right of the window (clear of the HUD's band below the
// close-up), in the order of the keys m, y, r, g.
inline constexpr int kPotX = 1100;
inline constexpr int PotY(int colour) { return 160 + 180 * colour; }

} // namespace demogen::glass
