// The screenshot comparison the story chapters use: references composed from
// tiny pictures written here, compared with shots made to match or not.
#include "tests/support/ImageFixtures.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using vx::test::Placed;
using vx::test::ReferenceFrame;
using vx::test::RgbImage;

// 48 pixels in all, a number the expected messages depend on.
constexpr int kW = 8, kH = 6;
constexpr std::uint32_t kBackground = 0x102030;

// A 4 by 4 picture of distinct opaque colours, its last pixel half transparent
// and the one before it fully transparent.
std::vector<std::uint32_t> Squares()
{
    std::vector<std::uint32_t> p(16);
    // Pixel 0 is 204060 and pixel 13 is E3E9EF; up to there each channel grows by its own step
    // without carrying into the next, so the colours stay distinct. The last two are replaced
    // below.
    for (int i = 0; i < 16; ++i) p[i] = 0xFF000000u | std::uint32_t(i * 0x0F0D0B + 0x204060);
    p[14] = 0x00FFFFFF;
    p[15] = 0x80FFFFFF;
    return p;
}

struct Pictures {
    vx::test::TempDir dir;
    // The folder is a member and so exists before this body runs and writes into it.
    Pictures()
    {
        auto write = [&](const char* name, std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& px) {
            const auto png = vx::test::EncodeArgbPng(w, h, px);
            dir.WriteFile(name, std::string(png.begin(), png.end()));
        };
        write("squares.png", 4, 4, Squares());
        write("ramp.png", 2, 1, {0xFF000000, 0xFFFFFFFF});
        // The file is there and starts with the letters of a PNG signature, so it fails in
        // decoding and not in the lookup that "scenes/nowhere.png" fails in.
        dir.WriteFile("broken.png", "\x89PNG not really");
    }
    // The first folder is where the pictures are looked up, the second where a mismatch leaves its
    // images.
    vx::test::ReferenceFolders Folders() const { return {dir.Utf8(), dir.Utf8("artefacts")}; }
};

// The frame the squares at (2, 1) over the background fill show.
RgbImage SquaresShot()
{
    RgbImage shot{kW, kH, std::vector<std::uint32_t>(kW * kH, kBackground)};
    const std::vector<std::uint32_t> p = Squares();
    // Pixel 5 lands at column 2 + 1 and row 1 + 1, index 2 * 8 + 3 = 19. Pixel 14 is fully
    // transparent, so the background shows at (4, 4); pixel 15, at (5, 4), is skipped and keeps
    // the background it was filled with.
    for (int i = 0; i < 16; ++i)
        if (i != 15) shot.pixels[(1 + i / 4) * kW + 2 + i % 4] = i == 14 ? kBackground : p[i] & 0xFFFFFF;
    return shot;
}

ReferenceFrame SquaresOnBackground()
{
    // Order counts: layers lie over those added before, so the fill has to come first or it would
    // cover the picture.
    return ReferenceFrame(kW, kH).Fill(0, 0, kW, kH, kBackground).Add({"squares.png", 2, 1});
}

TEST(ReferenceImage, ComparesOnlyWhatTheReferenceCovers)
{
    const Pictures pictures;
    // Takes the shot by value, so "exact" stays as it is and calls can be nested to change two
    // pixels.
    auto withPixel = [](RgbImage shot, int x, int y, std::uint32_t rgb) {
        shot.pixels[y * kW + x] = rgb;
        return shot;
    };
    const RgbImage exact = SquaresShot();
    const RgbImage noisy = [&] {
        RgbImage s = exact;
        // Blue above 235 goes down and not up, so the change never carries into green: 0x30
        // becomes 68, while the 0xEF of pixel 13 becomes 219. A difference of 20 stays under the
        // tolerance of 24.
        for (std::uint32_t& p : s.pixels) p = (p & 0xFF) <= 0xFF - 20 ? p + 20 : p - 20; // blue by 20
        return s;
    }();
    const struct {
        const char* what;
        // A later layer decides whether a pixel is compared: a fill over the half transparent
        // pixel brings it in, Ignore takes pixels out, and a picture added after an Ignore brings
        // them back. The shade works out as white under black at 200 of 255, which leaves 55, or
        // 0x37.
        ReferenceFrame reference;
        RgbImage shot;
        // A share of the compared pixels, not of the frame. 1/40 of 47 is 1.175, so one bad pixel
        // passes; within the 4 by 4 rectangle 15 are compared, 1/40 of them is 0.375, and the same
        // pixel fails. The cases with a faulty reference or size allow 1.0, so the pixels cannot
        // be what fails them.
        double allowed;
        bool matches;
        const char* message; // part of the failure's message
    } cases[] = {
        {"the same frame", SquaresOnBackground(), exact, 0.0, true, ""},
        {"every pixel within the tolerance", SquaresOnBackground(), noisy, 0.0, true, ""},
        // 47 compared pixels (the half transparent one is not): one over is
        // more than none, and fewer than 1 in 40.
        {"one pixel over, none allowed", SquaresOnBackground(), withPixel(exact, 3, 2, 0xFFFFFF), 0.0, false,
         "1 of 47 compared pixels differ by more than 24 (at most 0 may); the worst at (3, 2)"},
        {"one pixel over, some allowed", SquaresOnBackground(), withPixel(exact, 3, 2, 0xFFFFFF), 1.0 / 40, true, ""},
        {"outside every picture nothing is compared", ReferenceFrame(kW, kH).Add({"squares.png", 2, 1}),
         withPixel(withPixel(exact, 0, 0, 0xFFFFFF), 7, 5, 0xFFFFFF), 0.0, true, ""},
        {"a half transparent pixel is not compared", SquaresOnBackground(), withPixel(exact, 5, 4, 0xFF00FF), 0.0, true,
         ""},
        {"a fully transparent pixel shows what lies below", SquaresOnBackground(), withPixel(exact, 4, 4, 0xFF00FF),
         0.0, false, "the worst at (4, 4): shot FF00FF, reference 102030"},
        {"a fill over a half transparent pixel compares it", SquaresOnBackground().Fill(5, 4, 1, 1, 0x00FF00),
         withPixel(exact, 5, 4, 0xFF00FF), 0.0, false, "the worst at (5, 4)"},
        {"ignore over a picture", SquaresOnBackground().Ignore(3, 2, 2, 2), withPixel(exact, 4, 3, 0xFFFFFF), 0.0, true,
         ""},
        {"a picture over an ignored rectangle", ReferenceFrame(kW, kH).Ignore(0, 0, kW, kH).Add({"squares.png", 2, 1}),
         withPixel(exact, 2, 1, 0xFFFFFF), 0.0, false, "the worst at (2, 1)"},
        {"a shade over the background", ReferenceFrame(kW, kH).Fill(0, 0, kW, kH, 0xFFFFFF).Shade(0, 0, 2, 1, 0, 200),
         withPixel(withPixel(RgbImage{kW, kH, std::vector<std::uint32_t>(kW * kH, 0xFFFFFF)}, 0, 0, 0x373737), 1, 0,
                   0x373737),
         0.0, true, ""},
        {"a tinted picture", ReferenceFrame(kW, kH).Add({"ramp.png", 0, 0, 0, 0, 0xFF80A0C0}),
         withPixel(withPixel(exact, 0, 0, 0), 1, 0, 0x80A0C0), 0.0, true, ""},
        {"a tinted picture shown untinted", ReferenceFrame(kW, kH).Add({"ramp.png", 0, 0, 0, 0, 0xFF80A0C0}),
         withPixel(withPixel(exact, 0, 0, 0), 1, 0, 0xFFFFFF), 0.0, false,
         "the worst at (1, 0): shot FFFFFF, reference 80A0C0"},
        {"within a rectangle nothing outside counts", SquaresOnBackground().Within(2, 1, 4, 4),
         withPixel(exact, 0, 0, 0xFFFFFF), 0.0, true, ""},
        {"within a rectangle one pixel weighs more", SquaresOnBackground().Within(2, 1, 4, 4),
         withPixel(exact, 3, 2, 0xFFFFFF), 1.0 / 40, false, "1 of 15 compared pixels"},
        {"a missing picture", SquaresOnBackground().Add({"scenes/nowhere.png", 0, 0}), exact, 1.0, false,
         "scenes/nowhere.png is missing"},
        {"a picture that does not decode", SquaresOnBackground().Add({"broken.png", 0, 0}), exact, 1.0, false,
         "broken.png does not decode"},
        {"a picture given one size only", SquaresOnBackground().Add({"squares.png", 0, 0, 4, 0}), exact, 1.0, false,
         "squares.png placed at 4 by 0: give both sizes or neither"},
        {"a shot of another size", SquaresOnBackground(), RgbImage{kW, kH - 1, std::vector<std::uint32_t>(kW * 5)}, 1.0,
         false, "the snapshot is 8 by 5, the reference 8 by 6"},
        {"a reference that covers nothing", ReferenceFrame(kW, kH), exact, 1.0, false, "covers no pixel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ::testing::AssertionResult result =
            vx::test::MatchesReferenceIn(pictures.Folders(), c.shot, c.reference, "case", 24, c.allowed);
        // The result is kept and compared with the expected outcome, because half of the point is
        // that a mismatch is reported; asserting on it directly could not express that.
        EXPECT_EQ(bool(result), c.matches) << result.message();
        EXPECT_NE(std::string(result.message()).find(c.message), std::string::npos) << result.message();
    }
}

TEST(ReferenceImage, ScalesPicturesAsTheLinearFilterDoes)
{
    const Pictures pictures;
    // Black and white stretched to four pixels: the outer ones clamp to the
    // edge texels, the inner ones lie a quarter and three quarters between.
    const ReferenceFrame reference = ReferenceFrame(4, 2).Add({"ramp.png", 0, 0, 4, 2});
    // The centre of output pixel x falls at (x + 0.5) / 2 - 0.5 in the source: -0.25, 0.25, 0.75
    // and 1.25. The inner two give 0.25 * 255 = 64 (0x40) and 0.75 * 255 = 191 (0xBF). The ramp is
    // one pixel high, so both rows are alike.
    const RgbImage filtered{4, 2, {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF, 0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}};
    const RgbImage nearest{4, 2, {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF}};
    EXPECT_TRUE(vx::test::MatchesReferenceIn(pictures.Folders(), filtered, reference, "filtered", 1, 0.0));
    // Nearest sampling is off by 64 in the inner pixels, well over 24, so even the wide tolerance
    // tells the two filters apart. The filtered shot above must match within 1, which leaves room
    // for rounding only.
    EXPECT_FALSE(vx::test::MatchesReferenceIn(pictures.Folders(), nearest, reference, "nearest", 24, 0.0));
}

TEST(ReferenceImage, KeepsTheShotAndTheDifferenceOnlyOnAMismatch)
{
    namespace fs = std::filesystem;
    const Pictures pictures;
    // The space in the name "menu 1" turns into an underscore in the file names.
    const fs::path shotFile = pictures.dir.Utf8("artefacts/menu_1_shot.ppm");
    const fs::path diffFile = pictures.dir.Utf8("artefacts/menu_1_diff.ppm");
    const fs::path referenceFile = pictures.dir.Utf8("artefacts/menu_1_reference.ppm");
    RgbImage shot = SquaresShot();
    // The one pixel that differs, at (3, 2); the difference image is checked there.
    shot.pixels[2 * kW + 3] = 0xFFFFFF;

    const ::testing::AssertionResult failed =
        vx::test::MatchesReferenceIn(pictures.Folders(), shot, SquaresOnBackground(), "menu 1");
    // The test ends here if the shot matched, since the files read below exist only after a
    // mismatch.
    ASSERT_FALSE(failed);
    const std::string message = failed.message();
    for (const fs::path& file : {shotFile, diffFile, referenceFile})
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;

    RgbImage kept, diff, composed;
    std::string error;
    ASSERT_TRUE(vx::test::ParsePpm(vx::test::ReadFileBytes(shotFile), kept, error)) << error;
    EXPECT_EQ(kept.pixels, shot.pixels);
    ASSERT_TRUE(vx::test::ParsePpm(vx::test::ReadFileBytes(referenceFile), composed, error)) << error;
    // The composed reference equals the made shot even at (5, 4): the half transparent pixel
    // leaves the fill beneath it unchanged.
    EXPECT_EQ(composed.pixels, SquaresShot().pixels);
    ASSERT_TRUE(vx::test::ParsePpm(vx::test::ReadFileBytes(diffFile), diff, error)) << error;
    // The three pixels cover the three outcomes: the changed one is red, a matching one is dark
    // grey, and the half transparent one, which is left out of the comparison, is black.
    EXPECT_EQ(diff.At(3, 2), 0xFF0000u) << "over the tolerance";
    EXPECT_EQ(diff.At(2, 1), 0x404040u) << "within it";
    EXPECT_EQ(diff.At(5, 4), 0x000000u) << "not compared";

    // A later match takes away what the mismatch kept, and writes nothing.
    EXPECT_TRUE(vx::test::MatchesReferenceIn(pictures.Folders(), SquaresShot(), SquaresOnBackground(), "menu 1"));
    // The match ran under the same name as the mismatch, which is what links it to these three
    // files.
    for (const fs::path& file : {shotFile, diffFile, referenceFile}) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(vx::test::MatchesReferenceIn(pictures.Folders(), SquaresShot(), SquaresOnBackground(), "other"));
    // A match under a name with no earlier files adds none either. The folder itself remains, as
    // is_empty would throw if it were gone.
    EXPECT_TRUE(fs::is_empty(pictures.dir.Utf8("artefacts")));
}

} // namespace
