/*
 * Builds the picture a test expects on screen and judges a snapshot against it. The ReferenceFrame
 * calls only record steps; Compose replays them in call order into an image and a parallel array
 * of flags saying which pixels count. MatchesReferenceIn composes the reference, measures the
 * snapshot at the flagged pixels and, on a mismatch, writes three images for inspection. Pixels
 * are 0xRRGGBB in row order, while picture texels and tints carry alpha in the top byte. Since
 * later steps act on what earlier ones left, the order of calls changes both the colours and the
 * compared area.
 */
#include "tests/support/ReferenceImage.h"

#include "graphics/imagelib/JpegDecoder.h"
#include "graphics/imagelib/PngDecoder.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

// Tested after tinting, so a tint with a low alpha also takes an opaque picture out of the
// comparison: 255 tinted by 128 gives 128, which is under the limit.
constexpr int kOpaqueAlpha = 250;
constexpr std::uint32_t kDiffWithin = 0x404040, kDiffOver = 0xFF0000, kDiffUncompared = 0x000000;

// Decodes through the engine's own decoders, straight from the file: the
// texture manager's pack source may be installed in the test process.
bool DecodePicture(const fs::path& path, misc::imagelib::CImageBuffer& image, std::string& error)
{
    // With an error code the check does not throw, so a path that cannot be examined is reported
    // as missing too.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "picture " + path.string() + " is missing";
        return false;
    }
    const std::string bytes = ReadFileBytes(path);
    std::string extension = path.extension().string();
    // Lower-cased so that "HALL.PNG" finds the PNG decoder. The unsigned char parameter matters
    // because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    misc::imagelib::CPNGDecoder png;
    misc::imagelib::CJPEGDecoder jpeg;
    misc::imagelib::CImageDecoder* decoder = nullptr;
    if (extension == ".png") decoder = &png;
    if (extension == ".jpg" || extension == ".jpeg") decoder = &jpeg;
    if (!decoder) {
        error = "picture " + path.string() + " is neither PNG nor JPEG";
        return false;
    }
    // The size is tested before the cast, which would otherwise wrap and decode only part of the
    // data. An empty image counts as a failure even when the decoder reports success, because
    // Bilinear needs at least one texel to clamp to.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max() ||
        !decoder->DecodeFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), image) || image.IsEmpty()) {
        error = "picture " + path.string() + " does not decode: " + decoder->GetLastError();
        return false;
    }
    return true;
}

// The texel the device's linear filter shows at (u, v) in texel units of
// the source, centres at +0.5, edges clamped; 0xAARRGGBB.
std::uint32_t Bilinear(const misc::imagelib::CImageBuffer& image, double u, double v)
{
    const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
    // Moves from centres at +0.5 to whole numbers at the centres, so u = 0.5 falls exactly on
    // texel 0 with no share of its neighbour.
    u -= 0.5;
    v -= 0.5;
    // Rounds down rather than toward zero, as u can be negative at the left edge: -0.25 gives x0 =
    // -1 and fx = 0.75. Both columns then clamp to 0, and the edge colour comes out unchanged.
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    auto texel = [&](int x, int y) {
        return image.GetPixels()[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    const std::uint32_t a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    std::uint32_t out = 0;
    // Alpha is filtered like the colours, so a scaled picture gets partly transparent texels along
    // its cut-out edges, and Compose leaves those out of the comparison.
    for (int shift : {0, 8, 16, 24}) {
        auto ch = [shift](std::uint32_t p) { return double((p >> shift) & 0xFF); };
        const double top = ch(a) + (ch(b) - ch(a)) * fx, bottom = ch(c) + (ch(d) - ch(c)) * fx;
        const int value = static_cast<int>(std::lround(top + (bottom - top) * fy));
        out |= std::uint32_t(std::clamp(value, 0, 255)) << shift;
    }
    return out;
}

// Each channel of the texel times the colour's, as the device modulates them.
std::uint32_t Tint(std::uint32_t texel, std::uint32_t color)
{
    // A shortcut only: multiplying by 255 below would return the same texel.
    if (color == 0xFFFFFFFF) return texel;
    std::uint32_t out = 0;
    // Adding 127 before the division rounds to nearest: 200 times 127 is 25400, and 25527 / 255
    // gives 100 where plain division would give 99.
    for (int shift : {0, 8, 16, 24})
        out |= (((texel >> shift) & 0xFF) * ((color >> shift) & 0xFF) + 127) / 255 << shift;
    return out;
}

// The largest difference among red, green and blue, with alpha ignored: 0x102030 against 0x10283A
// differs by 0, 8 and 10, so the result is 10. Taking the maximum makes the tolerance a limit per
// channel, not on their sum.
int ChannelDifference(std::uint32_t p, std::uint32_t q)
{
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    return worst;
}

// The mask keeps the text to six digits, which with the terminator fit the buffer.
std::string Hex(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
    return text;
}

// The name as a file name: letters, digits, '-' and '_' kept, the rest '_'.
std::string FileName(const std::string& name)
{
    // "hall/night 2" becomes "hall_night_2", so a name cannot lead into another folder. Names that
    // differ only in replaced characters share the same files.
    std::string out = name.empty() ? "unnamed" : name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return out;
}

// A file that cannot be opened leaves the stream in a failed state; the write then does nothing
// and the result is false.
bool WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

// Nothing is read here, so a wrong path or size shows up only when Compose runs.
ReferenceFrame& ReferenceFrame::Add(const Placed& placed)
{
    m_Steps.push_back({Kind::Picture, placed});
    return *this;
}

// The top byte is dropped to keep composed pixels 0xRRGGBB. A zero size here covers nothing,
// unlike in Add, where two zeros mean the picture's own size.
ReferenceFrame& ReferenceFrame::Fill(int x, int y, int w, int h, std::uint32_t rgb)
{
    m_Steps.push_back({Kind::Fill, {"", x, y, w, h}, rgb & 0xFFFFFF});
    return *this;
}

// Alpha is clamped so that the two weights in Compose add up to 255 and no channel can overflow
// into the next.
ReferenceFrame& ReferenceFrame::Shade(int x, int y, int w, int h, std::uint32_t rgb, int alpha)
{
    m_Steps.push_back({Kind::Shade, {"", x, y, w, h}, rgb & 0xFFFFFF, std::clamp(alpha, 0, 255)});
    return *this;
}

// Affects only what is composed so far: a later Fill or opaque picture over the same place is
// compared again.
ReferenceFrame& ReferenceFrame::Ignore(int x, int y, int w, int h)
{
    m_Steps.push_back({Kind::Ignore, {"", x, y, w, h}});
    return *this;
}

// Trims at its place in the order, so call it after the steps it should limit; anything covered
// outside the rectangle later is compared again.
ReferenceFrame& ReferenceFrame::Within(int x, int y, int w, int h)
{
    m_Steps.push_back({Kind::Within, {"", x, y, w, h}});
    return *this;
}

// Replays the steps from scratch on each call, overwriting both outputs. After a failure partway
// through, they hold the steps done so far and should not be used.
bool ReferenceFrame::Compose(const std::string& dataFolder, RgbImage& image, std::vector<std::uint8_t>& compared,
                             std::string& error) const
{
    if (m_Width <= 0 || m_Height <= 0) {
        error = "reference frame of " + std::to_string(m_Width) + " by " + std::to_string(m_Height);
        return false;
    }
    image.width = m_Width;
    image.height = m_Height;
    image.pixels.assign(std::size_t(m_Width) * m_Height, 0);
    // Every pixel starts uncompared; only a Fill or an opaque picture pixel turns it on.
    compared.assign(image.pixels.size(), 0);
    for (const Step& step : m_Steps) {
        const Placed& p = step.placed;
        misc::imagelib::CImageBuffer picture;
        int width = p.width, height = p.height;
        if (step.kind == Kind::Picture) {
            // Zero for both sizes is resolved after decoding. Something like 640 by 0 is refused
            // rather than scaled in proportion.
            if (p.width < 0 || p.height < 0 || (p.width == 0) != (p.height == 0)) {
                error = "picture " + p.picture + " placed at " + std::to_string(p.width) + " by " +
                        std::to_string(p.height) + ": give both sizes or neither";
                return false;
            }
            // An absolute picture path replaces the data folder when the two are joined.
            if (!DecodePicture(fs::path(dataFolder) / p.picture, picture, error)) return false;
            if (width == 0) {
                width = static_cast<int>(picture.GetWidth());
                height = static_cast<int>(picture.GetHeight());
            }
        }
        // Clips the rectangle to the frame: x = -10 with width 50 gives columns 0 to 39. The sums
        // use long long so that a large position plus size cannot overflow, and a negative size
        // becomes an empty rectangle.
        const int left = std::max(p.x, 0), top = std::max(p.y, 0);
        const int right = static_cast<int>(std::min<long long>(m_Width, (long long)p.x + std::max(width, 0)));
        const int bottom = static_cast<int>(std::min<long long>(m_Height, (long long)p.y + std::max(height, 0)));
        // Works on the pixels outside the rectangle, so it scans the whole frame instead of using
        // the clipped loop below. An empty rectangle uncovers everything.
        if (step.kind == Kind::Within) {
            for (int y = 0; y < m_Height; ++y)
                for (int x = 0; x < m_Width; ++x)
                    if (x < left || x >= right || y < top || y >= bottom) compared[std::size_t(y) * m_Width + x] = 0;
            continue;
        }
        // At its own size the picture is copied texel by texel, and width then doubles as its row
        // length in the lookup below.
        const bool ownSize =
            step.kind == Kind::Picture && width == int(picture.GetWidth()) && height == int(picture.GetHeight());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::size_t at = std::size_t(y) * m_Width + x;
                std::uint32_t& pixel = image.pixels[at];
                switch (step.kind) {
                case Kind::Fill:
                    pixel = step.rgb;
                    compared[at] = 1;
                    break;
                case Kind::Ignore: compared[at] = 0; break;
                // Handled before the loop; listed here so that the switch names each Kind.
                case Kind::Within: break;
                case Kind::Shade: {
                    std::uint32_t out = 0;
                    // Weighted average rounded to nearest: black at alpha 128 over 200 gives (200
                    // * 127 + 127) / 255 = 100.
                    for (int shift : {0, 8, 16}) {
                        const int below = int((pixel >> shift) & 0xFF), over = int((step.rgb >> shift) & 0xFF);
                        out |= std::uint32_t((over * step.alpha + below * (255 - step.alpha) + 127) / 255) << shift;
                    }
                    pixel = out;
                    break;
                }
                case Kind::Picture: {
                    // Maps the centre of the frame pixel into the picture. For 2 texels drawn 4
                    // wide, the second column gives 1.5 * 2 / 4 = 0.75, which Bilinear turns into
                    // three quarters of texel 0 and one quarter of texel 1.
                    const std::uint32_t texel =
                        Tint(ownSize ? picture.GetPixels()[std::size_t(y - p.y) * width + (x - p.x)]
                                     : Bilinear(picture, (x - p.x + 0.5) * picture.GetWidth() / width,
                                                (y - p.y + 0.5) * picture.GetHeight() / height),
                             p.color);
                    const int alpha = int(texel >> 24);
                    // Stored without blending: at alpha 250 what lies below could shift a channel
                    // by at most 5, well inside the default tolerance of 24.
                    if (alpha >= kOpaqueAlpha) {
                        pixel = texel & 0xFFFFFF;
                        compared[at] = 1;
                    } else if (alpha > 0) {
                        // The pixel keeps its earlier colour, since the blend is not computed, and
                        // stays out until a later step covers it again.
                        compared[at] = 0;
                    }
                    break;
                }
                }
            }
    }
    return true;
}

::testing::AssertionResult MatchesReferenceIn(const ReferenceFolders& folders, const RgbImage& shot,
                                              const ReferenceFrame& reference, const std::string& name, int tolerance,
                                              double allowedFraction)
{
    RgbImage expected;
    std::vector<std::uint8_t> compared;
    std::string error;
    if (!reference.Compose(folders.pictures, expected, compared, error))
        return ::testing::AssertionFailure() << name << ": " << error;
    // The pixel count is checked as well as the sizes, because the loop below indexes the snapshot
    // with the reference's positions.
    if (shot.width != expected.width || shot.height != expected.height || shot.pixels.size() != expected.pixels.size())
        return ::testing::AssertionFailure() << name << ": the snapshot is " << shot.width << " by " << shot.height
                                             << ", the reference " << expected.width << " by " << expected.height;

    RgbImage diff{expected.width, expected.height, std::vector<std::uint32_t>(expected.pixels.size(), 0)};
    std::size_t count = 0, over = 0, worstAt = 0;
    // Starts below any real difference, so the first compared pixel sets worstAt even when it
    // matches exactly. Among equal differences the first in row order is kept.
    int worst = -1;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        if (!compared[i]) {
            diff.pixels[i] = kDiffUncompared;
            continue;
        }
        ++count;
        const int d = ChannelDifference(shot.pixels[i], expected.pixels[i]);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
        // A difference equal to the tolerance still passes.
        if (d > tolerance) ++over;
        diff.pixels[i] = d > tolerance ? kDiffOver : kDiffWithin;
    }

    const fs::path folder = folders.artefacts;
    const std::string file = FileName(name);
    const fs::path shotPath = folder / (file + "_shot.ppm"), diffPath = folder / (file + "_diff.ppm"),
                   referencePath = folder / (file + "_reference.ppm");
    // With 10000 compared pixels and a fraction of 0.02, 200 may be over and 201 fail. A reference
    // that covers nothing fails, where the fraction test alone would let 0 of 0 pass.
    const bool matches = count > 0 && double(over) <= allowedFraction * double(count);
    // Errors stored here are ignored: files absent after a match are normal, and a folder that
    // could not be created shows up as a failed write.
    std::error_code ec;
    if (matches) {
        // What an earlier failing run kept no longer holds.
        for (const fs::path& stale : {shotPath, diffPath, referencePath}) fs::remove(stale, ec);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << name << ": ";
    if (count == 0) {
        result << "the reference covers no pixel";
    } else {
        // Turns the index back into a position: in a frame 1920 wide, 3845 is (5, 2).
        const int wx = int(worstAt % expected.width), wy = int(worstAt / expected.width);
        result << over << " of " << count << " compared pixels differ by more than " << tolerance << " (at most "
               << static_cast<std::size_t>(allowedFraction * double(count)) << " may); the worst at (" << wx << ", "
               << wy << "): shot " << Hex(shot.pixels[worstAt]) << ", reference " << Hex(expected.pixels[worstAt])
               << ", by " << worst;
    }
    fs::create_directories(folder, ec);
    // Writing stops at the first failure, so some of the images may still be there. The result is
    // a mismatch either way.
    if (WriteBytes(shotPath, EncodePpm(shot)) && WriteBytes(diffPath, EncodePpm(diff)) &&
        WriteBytes(referencePath, EncodePpm(expected)))
        result << "; kept " << shotPath.string() << ", " << diffPath.string() << " and " << referencePath.string();
    else
        result << "; could not keep the images under " << folder.string();
    return result;
}

} // namespace vx::test
