#pragma once
// Screenshots compared with the frame they should show, composed from the
// demo's own pictures where the game places them. Only what the reference
// covers is compared: text, particles and effects are left out by not
// covering them, or uncovered again with Ignore.
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// A demo picture ("scenes/hall.png": a path under the demo's data folder, or
// an absolute path) drawn at (x, y) in design units at its own size, or at
// width by height when both are set (filtered bilinearly, as the device's
// linear filter scales it), its channels multiplied by color (0xAARRGGBB,
// as a clip's or template's colour tints it; white leaves it as it is).
struct Placed {
    std::string picture;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t color = 0xFFFFFFFF;
};

// The frame a key point should show, built in the order of the calls, later
// ones over earlier ones. A picture's pixel with alpha 250 or more sets the
// pixel, with alpha 0 leaves what lies below, and anything between (blended
// edges) leaves the pixel out of the comparison.
class ReferenceFrame {
public:
    // The design frame of vxgame's snapshots, or a frame of another size.
    ReferenceFrame() = default;
    ReferenceFrame(int width, int height) : m_Width(width), m_Height(height) {}

    ReferenceFrame& Add(const Placed& placed);
    // An opaque rectangle of 0xRRGGBB.
    ReferenceFrame& Fill(int x, int y, int w, int h, std::uint32_t rgb);
    // The colour at alpha (0 to 255) over what is composed below, as a
    // darkening layer draws it; uncovered pixels stay uncovered.
    ReferenceFrame& Shade(int x, int y, int w, int h, std::uint32_t rgb, int alpha);
    // Takes a rectangle out of the comparison again.
    ReferenceFrame& Ignore(int x, int y, int w, int h);
    // Takes the green triangle a replayed run draws at the top left out.
    ReferenceFrame& IgnoreReplayMarker() { return Ignore(0, 0, 44, 54); }
    // Takes everything outside the rectangle out of the comparison: a small
    // element judged on its own, which over the whole frame would stay
    // within the allowed fraction even when missing.
    ReferenceFrame& Within(int x, int y, int w, int h);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // The composed frame and, per pixel, whether it is compared; pictures
    // are read under dataFolder. False with the reason (the picture that is
    // missing or does not decode) otherwise.
    bool Compose(const std::string& dataFolder, RgbImage& image, std::vector<std::uint8_t>& compared,
                 std::string& error) const;

private:
    enum class Kind { Picture, Fill, Shade, Ignore, Within };
    struct Step {
        Kind kind;
        Placed placed;
        std::uint32_t rgb = 0;
        int alpha = 255;
    };
    int m_Width = 1920;
    int m_Height = 1080;
    std::vector<Step> m_Steps;
};

// Where MatchesReference reads the pictures and keeps what a mismatch shows.
struct ReferenceFolders {
    std::string pictures;
    std::string artefacts;
};

// MatchesReference with the folders given.
::testing::AssertionResult MatchesReferenceIn(const ReferenceFolders& folders, const RgbImage& shot,
                                              const ReferenceFrame& reference, const std::string& name,
                                              int tolerance = 24, double allowedFraction = 0.02);

#if defined(VX_DEMO_DATA_DIR) && defined(VX_BINARY_DIR)
// Compares a snapshot with the reference: each compared pixel may differ by
// `tolerance` per channel, and at most `allowedFraction` of them by more. On
// a mismatch the snapshot and a difference image (dark grey: within the
// tolerance, red: over it, black: not compared) are kept as
// <build>/artefacts/<name>_shot.ppm and <name>_diff.ppm, with the reference
// as <name>_reference.ppm, and the result says where; a match leaves none of
// them behind.
inline ::testing::AssertionResult MatchesReference(const RgbImage& shot, const ReferenceFrame& reference,
                                                   const std::string& name, int tolerance = 24,
                                                   double allowedFraction = 0.02)
{
    return MatchesReferenceIn({VX_DEMO_DATA_DIR, VX_BINARY_DIR "/artefacts"}, shot, reference, name, tolerance,
                              allowedFraction);
}
#endif

} // namespace vx::test
