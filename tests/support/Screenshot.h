#pragma once
// Screenshots of an X server for the tests that look at what a real window
// shows: the screen taken with xwd and read from its dump format.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {

// Pixels as 0x00RRGGBB, rows top first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A binary PPM ("P6", maxval 255), as vxgame's "--snapshot-frames" writes
// them; false with the reason when it is anything else or cut short.
bool ParsePpm(const std::string& bytes, RgbImage& image, std::string& error);
// The image as a binary PPM, as ParsePpm reads it.
std::string EncodePpm(const RgbImage& image);

// The mean of the three channels over a rectangle (every second pixel), 0 to 255.
double MeanBrightness(const RgbImage& image, int x, int y, int width, int height);
// The pixels of the rectangle at which the images differ by more than
// tolerance in a channel.
int DifferingPixels(const RgbImage& a, const RgbImage& b, int x, int y, int width, int height, int tolerance = 8);

// An X window dump (the format xwd writes) of a true-colour visual with 24 or
// 32 bits per pixel; false with the reason when it is anything else or cut short.
bool ParseXwd(const std::string& bytes, RgbImage& image, std::string& error);

// The whole screen of the display; false with the reason (xwd missing among them).
bool CaptureScreen(const std::string& display, RgbImage& image, std::string& error);

// Screenshots of the display every 200 ms until one satisfies the test, while
// running holds (frames come slowly under the sanitizers); false once the
// timeout passes or running fails.
bool WatchScreen(const std::string& display, const std::function<bool()>& running,
                 const std::function<bool(const RgbImage&)>& satisfied, int timeoutMs);

// True when xwd is installed.
bool CanCaptureScreen();

} // namespace vx::test
