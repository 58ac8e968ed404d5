#pragma once
// The converters' paths, for the tests that hold them to the integer tables
// and the benchmark that measures them against those tables.
//
// The tables (built at every call) are the definition: every term is a
// double product truncated toward zero. The vector paths cannot look up a
// table per pixel, so they compute each term as A * n + trunc(P * n / 65536)
// with the integer part A of the coefficient and its fraction P in 16 bits:
// for every input byte this gives the table's value exactly (the tests check
// all 256 of each term), so the sums, shifts and clamps that follow are the
// same integers in every path.
#include <cstdint>

namespace vx::graphics::yuv {

enum class Path { Tables, Sse2, Avx2 };

// False for a path this processor or build cannot run.
bool PathAvailable(Path path);
// The fastest available path: AVX2 where the processor has it, else SSE2 on
// x86-64, else the tables.
Path BestPath();

// One term as the vector paths compute it.
struct TermCoefficients {
    int whole;    // A: the coefficient's integer part
    int fraction; // P: its fraction in 16 bits
    int centre;   // n = value - centre
};
inline constexpr TermCoefficients kLuma{9535, 64750, 16};
inline constexpr TermCoefficients kVToRed{13074, 61080, 128};
inline constexpr TermCoefficients kUToGreen{3203, 37487, 128};
inline constexpr TermCoefficients kVToGreen{6660, 39059, 128};
inline constexpr TermCoefficients kUToBlue{16531, 62652, 128};
inline int Term(const TermCoefficients& c, int value)
{
    const int n = value - c.centre;
    const int magnitude = n < 0 ? -n : n;
    const int fraction = (magnitude * c.fraction) >> 16;
    return c.whole * n + (n < 0 ? -fraction : fraction);
}
// The tables' terms, for the check against Term.
struct TableTerms {
    int luma, vToRed, uToGreen, vToGreen, uToBlue;
};
TableTerms TableTermsOf(int value);
// The alpha of a luma value as the vector paths compute it.
inline int AlphaTerm(int luma)
{
    int x = luma - 16;
    x = x < 0 ? 0 : (x > 219 ? 219 : x);
    return ((x * 255 * 38305) >> 23);
}

// ConvertYuvToRgb and ConvertYuvToRgbWithAlpha (alphaPlane null: opaque) on
// one path; an unavailable path converts with the tables.
void Convert(Path path, std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
             const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane, int alphaStride,
             const std::uint8_t* alphaPlane);

} // namespace vx::graphics::yuv
