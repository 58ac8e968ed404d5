/*
 * Turns screenshots into RgbImage pixels, 0xRRGGBB in row order, and measures them. Images come
 * from binary PPM data or from xwd dumps, and both parsers check the stated dimensions against the
 * data's length before reading pixels. CaptureScreen runs xwd into a temporary folder and hands
 * the dump to ParseXwd, while WatchScreen repeats that until a condition on the image holds.
 */
#include "tests/support/Screenshot.h"

#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vx::test {

namespace {

// The dump must hold at least these 25 fields of 4 bytes, 100 bytes in all.
constexpr std::size_t kHeaderFields = 25;
constexpr std::size_t kColorEntrySize = 12;

// The caller makes sure that four bytes exist at the position. Going through uint8_t keeps bytes
// above 0x7F from being sign-extended over the others.
std::uint32_t BigEndian32(const std::string& b, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// The 8-bit value of a channel under its mask.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // Without this, the shift would be by 32 bits and the scaling would divide by zero.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    // Scales other channel widths to 0 to 255: under the 10-bit mask 0x3FF00000, bits is 1023 and
    // a value of 512 becomes 127.
    return bits == 0xFF ? value : value * 255 / bits;
}

} // namespace

bool ParsePpm(const std::string& b, RgbImage& image, std::string& error)
{
    int width = 0, height = 0, max = 0, used = 0;
    // %n stores how many characters were read and is not counted in the result, hence 3 and not 4.
    // A header with comment lines does not match and is refused.
    if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used) != 3 || max != 255) {
        error = "not a binary PPM of 8-bit channels";
        return false;
    }
    // Exactly one separator byte follows the header, and surplus bytes are refused like missing
    // ones. For "P6\n2 1\n255\n", used is 10 and the size must be 10 + 1 + 6 = 17.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        b.size() != std::size_t(used) + 1 + std::size_t(width) * height * 3) {
        error = "bad size or cut short";
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + used + 1;
    for (std::uint32_t& pixel : image.pixels) {
        pixel = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        p += 3;
    }
    return true;
}

// ParsePpm reads the result back as long as the pixel count fits the dimensions and these are
// within its limits. The top byte of a pixel is dropped.
std::string EncodePpm(const RgbImage& image)
{
    std::string out = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    out.reserve(out.size() + image.pixels.size() * 3);
    for (std::uint32_t pixel : image.pixels) {
        out += char((pixel >> 16) & 0xFF);
        out += char((pixel >> 8) & 0xFF);
        out += char(pixel & 0xFF);
    }
    return out;
}

// Averages the three channels over every second pixel in both directions, giving 0 to 255; a pixel
// of 0x306090 counts as 96. The rectangle is clipped to the image, and 0 is returned when nothing
// is left, the same as for black.
double MeanBrightness(const RgbImage& image, int x0, int y0, int width, int height)
{
    double sum = 0;
    int n = 0;
    for (int y = std::max(y0, 0); y < y0 + height && y < image.height; y += 2)
        for (int x = std::max(x0, 0); x < x0 + width && x < image.width; x += 2, ++n) {
            const std::uint32_t c = image.At(x, y);
            sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        }
    return n ? sum / (3.0 * n) : 0.0;
}

// Looks only at the part of the rectangle inside both images, so a difference in size is not
// counted.
int DifferingPixels(const RgbImage& a, const RgbImage& b, int x0, int y0, int width, int height, int tolerance)
{
    const int right = std::min({x0 + width, a.width, b.width}), bottom = std::min({y0 + height, a.height, b.height});
    int n = 0;
    for (int y = std::max(y0, 0); y < bottom; ++y)
        for (int x = std::max(x0, 0); x < right; ++x) {
            const std::uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) {
                    ++n;
                    // A pixel counts once, however many of its channels differ.
                    break;
                }
        }
    return n;
}

bool ParseXwd(const std::string& b, RgbImage& image, std::string& error)
{
    if (b.size() < kHeaderFields * 4) {
        error = "dump shorter than its header";
        return false;
    }
    std::uint32_t h[kHeaderFields];
    for (std::size_t i = 0; i < kHeaderFields; ++i) h[i] = BigEndian32(b, i * 4);
    const std::uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
    const std::uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12];
    const std::uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], colors = h[19];
    if (version != 7 || format != 2) {
        error = "not a version 7 ZPixmap dump";
        return false;
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        error = "bits per pixel " + std::to_string(bitsPerPixel);
        return false;
    }
    // A line may be longer than its pixels because of padding: three 24-bit pixels need 9 bytes
    // but may take 12. Shorter lines would make rows overlap.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        std::uint64_t(bytesPerLine) < std::uint64_t(width) * (bitsPerPixel / 8)) {
        error = "bad size";
        return false;
    }
    // Pixels start after the header, whose stated size may exceed the fixed fields, and the colour
    // table. The sums are 64-bit because 32-bit ones could wrap on large header values and pass
    // the length check.
    const std::uint64_t start = std::uint64_t(headerSize) + std::uint64_t(colors) * kColorEntrySize;
    if (headerSize < kHeaderFields * 4 || start + std::uint64_t(bytesPerLine) * height > b.size()) {
        error = "dump cut short";
        return false;
    }
    const std::size_t bytes = bitsPerPixel / 8;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(std::size_t(width) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(start + std::uint64_t(bytesPerLine) * y);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < bytes; ++k) {
                const std::uint32_t byte = std::uint8_t(b[row + x * bytes + k]);
                // Order 0 puts the lowest byte first, so bytes 30 20 10 00 give 0x00102030;
                // otherwise the first byte is the highest.
                v |= byteOrder == 0 ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
            }
            image.pixels[std::size_t(y) * width + x] =
                (Channel(v, redMask) << 16) | (Channel(v, greenMask) << 8) | Channel(v, blueMask);
        }
    }
    return true;
}

// Tells only that the program is found; capturing from a given display can still fail.
bool CanCaptureScreen() { return !platform::FindProgram("xwd").empty(); }

bool CaptureScreen(const std::string& display, RgbImage& image, std::string& error)
{
    const std::string xwd = platform::FindProgram("xwd");
    if (xwd.empty()) {
        error = "xwd is not installed";
        return false;
    }
    // Declared at function level so that it is still in scope when the dump is read in the return
    // statement.
    TempDir dir;
    const std::string out = dir.Utf8("screen.xwd");
    platform::CChildProcess child;
    if (!child.Start({xwd, "-display", display, "-root", "-silent", "-out", out})) {
        error = "xwd did not start";
        return false;
    }
    int code = -1;
    // A dump is parsed only after xwd has ended with code 0, so a partly written file is not taken
    // for a screen.
    if (!child.Wait(30000, &code) || code != 0) {
        error = "xwd failed";
        return false;
    }
    return ParseXwd(ReadFileBytes(out), image, error);
}

// Failed captures are dropped and tried again, so false does not tell whether the screen never
// matched or could not be read. The deadline and running are checked only between rounds, so a
// slow capture can overrun the timeout, and a timeout of 0 captures nothing.
bool WatchScreen(const std::string& display, const std::function<bool()>& running,
                 const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end && running()) {
        RgbImage shot;
        std::string error;
        if (CaptureScreen(display, shot, error) && satisfied(shot)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace vx::test
