/*
 * Converts 4:2:0 pictures to packed blue, green, red, alpha rows in 13-bit fixed point. The public
 * overloads unpack a picture's planes, strides and size and go through a guarded Convert to
 * yuv::Convert, which runs either a vector row function or the table loop. All paths add a luma
 * term to chroma terms, shift and clamp, and are built to give the same bytes, so a change to a
 * coefficient, rounding step or clamp in one must be made in the others. The one state kept
 * between calls is the processor check and the path chosen from it.
 */
#include "video/Yuv.h"

#include "video/YuvInternal.h"

#include <vpx/vpx_image.h>

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vx::graphics {
namespace {

// kShift and kScale are the same factor written twice, 8192 being 2 to the 13th, so they must
// change together. The vector coefficients in yuv also carry this scale.
constexpr int kShift = 13;
constexpr double kScale = 8192.0;
// Bounds of the shifted sums before clamping. Blue reaches furthest both ways: luma 0 with u 0
// gives -2268665 >> 13 = -277, and luma 255 with u 255 gives 4378659 >> 13 = 534. Both fit with
// room to spare, and the range makes a table of 1024 entries.
constexpr int kClampLow = -320;
constexpr int kClampHigh = 703;

// Precomputed products for each byte value, one array per term, plus a clamp table indexed by the
// shifted sum. Holds no pointers, so each caller can keep its own copy on the stack.
struct Tables {
    int yTerm[256];
    int vToRed[256];
    int uToGreen[256];
    int vToGreen[256];
    int uToBlue[256];
    std::uint8_t clamp[kClampHigh - kClampLow + 1];

    Tables()
    {
        // The 0.5 is added to the coefficient, not to each product, so it grows with the sample's
        // distance from the centre. The vector constants include it: 8192 * 1.164 + 0.5 =
        // 9535.988, which is whole part 9535 and fraction 64750 / 65536. Changing a coefficient
        // here means recomputing its pair there.
        const double yCoef = kScale * 1.164 + 0.5;
        const double vrCoef = kScale * 1.596 + 0.5;
        const double ugCoef = kScale * 0.391 + 0.5;
        const double vgCoef = kScale * 0.813 + 0.5;
        const double ubCoef = kScale * 2.018 + 0.5;
        for (int i = 0; i < 256; ++i) {
            // Truncated toward zero, as a cast does.
            yTerm[i] = static_cast<int>(yCoef * (i - 16));
            vToRed[i] = static_cast<int>(vrCoef * (i - 128));
            // Both green terms are stored with positive coefficients; Pixel subtracts their sum
            // from the luma.
            uToGreen[i] = static_cast<int>(ugCoef * (i - 128));
            vToGreen[i] = static_cast<int>(vgCoef * (i - 128));
            uToBlue[i] = static_cast<int>(ubCoef * (i - 128));
        }
        // The index is offset by kClampLow so that negative sums land inside the array: a shifted
        // sum of -277 reads entry 43, which holds 0.
        for (int i = kClampLow; i <= kClampHigh; ++i)
            clamp[i - kClampLow] = static_cast<std::uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
    }

    // The sums stay within the clamp table's range for every input byte.
    std::uint8_t Clamp(int sum) const { return clamp[(sum >> kShift) - kClampLow]; }
};

// AlphaFromLuma for each byte value, so the table loop does a lookup in place of a division per
// pixel.
struct AlphaTable {
    std::uint8_t alpha[256];
    AlphaTable()
    {
        for (int i = 0; i < 256; ++i) alpha[i] = AlphaFromLuma(static_cast<std::uint8_t>(i));
    }
};

// One pixel's colour bytes; the alpha byte is the caller's.
inline void Pixel(const Tables& t, std::uint8_t* out, int y, int red, int green, int blue)
{
    // With u and v at 128 the chroma terms are zero and all three bytes are equal. Luma 16 then
    // gives 0, and luma 235 gives 2088381 >> 13 = 254, not 255, because the shift rounds down.
    const int luma = t.yTerm[y];
    out[0] = t.Clamp(luma + blue);
    out[1] = t.Clamp(luma - green);
    out[2] = t.Clamp(luma + red);
}

// The defining loop: every pixel through the integer tables.
template <bool kAlpha>
void ConvertTables(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                   const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane, int alphaStride,
                   const std::uint8_t* alphaPlane)
{
    const Tables t;
    AlphaTable a;
    // Widened before multiplying, so that offsets in large pictures are not computed in int. Rows
    // have no padding: a width of 5 gives 20 bytes a row.
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* ys = yPlane + std::ptrdiff_t(row) * yStride;
        // Two picture rows share one chroma row. With an odd height the last row has a chroma row
        // to itself (height 5: row 4 reads chroma row 2), so the chroma planes must hold (height +
        // 1) / 2 rows.
        const std::uint8_t* us = uPlane + std::ptrdiff_t(row / 2) * uStride;
        const std::uint8_t* vs = vPlane + std::ptrdiff_t(row / 2) * vStride;
        // Null in the opaque version, where the code that reads it is not compiled in.
        const std::uint8_t* as = kAlpha ? alphaPlane + std::ptrdiff_t(row) * alphaStride : nullptr;
        std::uint8_t* out = destination + std::ptrdiff_t(row) * rowBytes;
        // Pairs of pixels share one chroma pair; an odd last pixel takes
        // chroma sample (width - 1) / 2 alone.
        const int pairs = width / 2;
        // The chroma terms are looked up once per pair and used for both pixels, which differ only
        // in luma. A pair takes 8 bytes of output.
        for (int p = 0; p < pairs; ++p) {
            const int u = us[p];
            const int v = vs[p];
            const int red = t.vToRed[v];
            const int green = t.uToGreen[u] + t.vToGreen[v];
            const int blue = t.uToBlue[u];
            std::uint8_t* px = out + std::ptrdiff_t(p) * 8;
            Pixel(t, px, ys[2 * p], red, green, blue);
            Pixel(t, px + 4, ys[2 * p + 1], red, green, blue);
            if constexpr (kAlpha) {
                px[3] = a.alpha[as[2 * p]];
                px[7] = a.alpha[as[2 * p + 1]];
            }
        }
        // For width 5, x is 4 and the chroma index 2, one past the two pairs already done. The
        // chroma rows must therefore hold (width + 1) / 2 samples.
        if (width & 1) {
            const int x = width - 1;
            const int u = us[x / 2];
            const int v = vs[x / 2];
            std::uint8_t* px = out + std::ptrdiff_t(x) * 4;
            Pixel(t, px, ys[x], t.vToRed[v], t.uToGreen[u] + t.vToGreen[v], t.uToBlue[u]);
            if constexpr (kAlpha) px[3] = a.alpha[as[x]];
        }
    }
}

// The same result as Tables::Clamp, by comparison instead of lookup, so the tail needs no tables.
// The right shift of a negative sum rounds down, as the vector arithmetic shift does.
inline std::uint8_t ClampShifted(int sum)
{
    const int v = sum >> kShift;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The pixels of a row from x on (x even) with the vector paths' terms: the
// part of a row too short for a vector.
void ConvertTail(std::uint8_t* out, const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs,
                 const std::uint8_t* as, int x, int width)
{
    // x must start even so that the first pixel is the left one of its chroma pair; the vector
    // rows stop at multiples of 16 or 32. When x already equals width nothing is written.
    for (; x < width; ++x) {
        const int u = us[x / 2];
        const int v = vs[x / 2];
        const int luma = yuv::Term(yuv::kLuma, ys[x]);
        std::uint8_t* px = out + std::ptrdiff_t(x) * 4;
        px[0] = ClampShifted(luma + yuv::Term(yuv::kUToBlue, u));
        px[1] = ClampShifted(luma - (yuv::Term(yuv::kUToGreen, u) + yuv::Term(yuv::kVToGreen, v)));
        px[2] = ClampShifted(luma + yuv::Term(yuv::kVToRed, v));
        // Without an alpha row the fourth byte is not touched, which keeps the caller's value.
        if (as) px[3] = static_cast<std::uint8_t>(yuv::AlphaTerm(as[x]));
    }
}

#if defined(__x86_64__)

// One term of eight 16-bit values n (already centred) as two vectors of four
// 32-bit terms: A * n from the low and high halves of the 16-bit products,
// plus the signed fraction from the high half of |n| * P.
[[gnu::always_inline]] inline void Term128(__m128i n, const yuv::TermCoefficients& c, __m128i& low, __m128i& high)
{
    // The casts to short keep the bit pattern. The whole parts fit a signed 16-bit value, but
    // fractions such as 64750 do not, which is why the fraction product below uses the unsigned
    // multiply on the magnitude.
    const __m128i whole = _mm_set1_epi16(static_cast<short>(c.whole));
    const __m128i productLow = _mm_mullo_epi16(n, whole);
    const __m128i productHigh = _mm_mulhi_epi16(n, whole);
    const __m128i sign = _mm_srai_epi16(n, 15);
    // Xor with the sign mask and subtracting it negates the negative lanes and leaves the others.
    // Working on the magnitude and restoring the sign afterwards truncates toward zero, as the
    // tables do. Luma 0 has n = -16: 16 * 64750 >> 16 = 15, so the term is -152560 - 15 = -152575,
    // the table's value.
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(n, sign), sign);
    __m128i fraction = _mm_mulhi_epu16(magnitude, _mm_set1_epi16(static_cast<short>(c.fraction)));
    fraction = _mm_sub_epi16(_mm_xor_si128(fraction, sign), sign);
    // The widening needs the fraction's own sign, not that of n. For n = -1 the fraction is 0, and
    // extending it with the sign of n would add -65536 to the term.
    const __m128i fractionSign = _mm_srai_epi16(fraction, 15);
    // Interleaving the low and high product halves rebuilds the full 32-bit products, lanes 0-3
    // here and 4-7 in high.
    low = _mm_add_epi32(_mm_unpacklo_epi16(productLow, productHigh), _mm_unpacklo_epi16(fraction, fractionSign));
    high = _mm_add_epi32(_mm_unpackhi_epi16(productLow, productHigh), _mm_unpackhi_epi16(fraction, fractionSign));
}

// AlphaTerm on eight 16-bit lumas. The saturating subtract takes values below 16 to 0 and the
// minimum caps at 219, so x * 255 is at most 55845 and fits an unsigned lane. The high multiply
// and the shift by 7 make up the shift by 23 that stands for dividing by 219: luma 126 gives 110 *
// 255 = 28050, then 128.
[[gnu::always_inline]] inline __m128i Alpha128(__m128i luma16)
{
    __m128i x = _mm_subs_epu16(luma16, _mm_set1_epi16(16));
    x = _mm_min_epi16(x, _mm_set1_epi16(219));
    x = _mm_mullo_epi16(x, _mm_set1_epi16(255));
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(38305))), 7);
}

// 16 pixels a step; the rest of the row through ConvertTail.
void RowSse2(std::uint8_t* out, const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs,
             const std::uint8_t* as, int width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i chromaCentre = _mm_set1_epi16(128);
    const __m128i lumaCentre = _mm_set1_epi16(16);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // Runs only while 16 whole pixels remain, so no load or store passes the row's end. Width 35
    // takes two steps and leaves pixels 32 to 34 to the tail.
    for (; x + 16 <= width; x += 16) {
        // Eight chroma bytes cover 16 pixels. They are widened to 16 bits before centring, since
        // the result can be negative.
        const __m128i u = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2)), zero), chromaCentre);
        const __m128i v = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2)), zero), chromaCentre);
        __m128i red[2], blue[2], greenU[2], greenV[2];
        Term128(v, yuv::kVToRed, red[0], red[1]);
        Term128(u, yuv::kUToBlue, blue[0], blue[1]);
        Term128(u, yuv::kUToGreen, greenU[0], greenU[1]);
        Term128(v, yuv::kVToGreen, greenV[0], greenV[1]);
        // Four chroma pairs a vector, each to both of its pixels.
        __m128i r[4], g[4], b[4];
        for (int k = 0; k < 2; ++k) {
            const __m128i green = _mm_add_epi32(greenU[k], greenV[k]);
            // Doubles each term: chroma 0, 1, 2, 3 becomes 0, 0, 1, 1 here and 2, 2, 3, 3 in the
            // next vector, in step with the luma vectors.
            r[2 * k] = _mm_unpacklo_epi32(red[k], red[k]);
            r[2 * k + 1] = _mm_unpackhi_epi32(red[k], red[k]);
            g[2 * k] = _mm_unpacklo_epi32(green, green);
            g[2 * k + 1] = _mm_unpackhi_epi32(green, green);
            b[2 * k] = _mm_unpacklo_epi32(blue[k], blue[k]);
            b[2 * k + 1] = _mm_unpackhi_epi32(blue[k], blue[k]);
        }
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x));
        __m128i luma[4];
        Term128(_mm_sub_epi16(_mm_unpacklo_epi8(y8, zero), lumaCentre), yuv::kLuma, luma[0], luma[1]);
        Term128(_mm_sub_epi16(_mm_unpackhi_epi8(y8, zero), lumaCentre), yuv::kLuma, luma[2], luma[3]);
        __m128i bs[4], gs[4], rs[4];
        for (int k = 0; k < 4; ++k) {
            // The arithmetic shift rounds negative sums down like the scalar code. The results lie
            // between -277 and 534, so the first pack to 16 bits loses nothing and the second does
            // the clamping.
            bs[k] = _mm_srai_epi32(_mm_add_epi32(luma[k], b[k]), kShift);
            gs[k] = _mm_srai_epi32(_mm_sub_epi32(luma[k], g[k]), kShift);
            rs[k] = _mm_srai_epi32(_mm_add_epi32(luma[k], r[k]), kShift);
        }
        // Saturating packs clamp to 0..255 exactly as the clamp table does.
        const __m128i b8 = _mm_packus_epi16(_mm_packs_epi32(bs[0], bs[1]), _mm_packs_epi32(bs[2], bs[3]));
        const __m128i g8 = _mm_packus_epi16(_mm_packs_epi32(gs[0], gs[1]), _mm_packs_epi32(gs[2], gs[3]));
        const __m128i r8 = _mm_packus_epi16(_mm_packs_epi32(rs[0], rs[1]), _mm_packs_epi32(rs[2], rs[3]));
        // Zero alpha bytes in the opaque case leave the top byte of each pixel clear, so the old
        // alpha can be merged in with an or.
        __m128i a8 = zero;
        if (as) {
            const __m128i l8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(as + x));
            a8 = _mm_packus_epi16(Alpha128(_mm_unpacklo_epi8(l8, zero)), Alpha128(_mm_unpackhi_epi8(l8, zero)));
        }
        // Bytes are interleaved into blue-green and red-alpha pairs, and those pairs into whole
        // pixels four at a time, which gives the blue, green, red, alpha order in memory.
        const __m128i bg[2] = {_mm_unpacklo_epi8(b8, g8), _mm_unpackhi_epi8(b8, g8)};
        const __m128i ra[2] = {_mm_unpacklo_epi8(r8, a8), _mm_unpackhi_epi8(r8, a8)};
        __m128i* px = reinterpret_cast<__m128i*>(out + std::ptrdiff_t(x) * 4);
        for (int k = 0; k < 4; ++k) {
            __m128i pixels =
                (k & 1) ? _mm_unpackhi_epi16(bg[k / 2], ra[k / 2]) : _mm_unpacklo_epi16(bg[k / 2], ra[k / 2]);
            // The opaque converter keeps the alpha bytes that are there.
            if (!as) pixels = _mm_or_si128(pixels, _mm_and_si128(_mm_loadu_si128(px + k), alphaMask));
            _mm_storeu_si128(px + k, pixels);
        }
    }
    ConvertTail(out, ys, us, vs, as, x, width);
}

// The same on 256-bit vectors, 32 pixels a step. The unpacks work within
// 128-bit halves, so luma and chroma are spread alike (pixels 0-3 with 16-19,
// and so on) and the halves are put in order before the stores.
__attribute__((target("avx2"))) inline void Term256(__m256i n, const yuv::TermCoefficients& c, __m256i& low,
                                                    __m256i& high)
{
    // The steps and rounding of Term128 on sixteen values. Because the unpacks stay within each
    // 128-bit half, low receives lanes 0-3 and 8-11, and high receives 4-7 and 12-15.
    const __m256i whole = _mm256_set1_epi16(static_cast<short>(c.whole));
    const __m256i productLow = _mm256_mullo_epi16(n, whole);
    const __m256i productHigh = _mm256_mulhi_epi16(n, whole);
    const __m256i sign = _mm256_srai_epi16(n, 15);
    const __m256i magnitude = _mm256_sub_epi16(_mm256_xor_si256(n, sign), sign);
    __m256i fraction = _mm256_mulhi_epu16(magnitude, _mm256_set1_epi16(static_cast<short>(c.fraction)));
    fraction = _mm256_sub_epi16(_mm256_xor_si256(fraction, sign), sign);
    const __m256i fractionSign = _mm256_srai_epi16(fraction, 15);
    low =
        _mm256_add_epi32(_mm256_unpacklo_epi16(productLow, productHigh), _mm256_unpacklo_epi16(fraction, fractionSign));
    high =
        _mm256_add_epi32(_mm256_unpackhi_epi16(productLow, productHigh), _mm256_unpackhi_epi16(fraction, fractionSign));
}

// The arithmetic of Alpha128 on sixteen lumas; the two must stay alike, and both must match
// AlphaTerm.
__attribute__((target("avx2"))) inline __m256i Alpha256(__m256i luma16)
{
    __m256i x = _mm256_subs_epu16(luma16, _mm256_set1_epi16(16));
    x = _mm256_min_epi16(x, _mm256_set1_epi16(219));
    x = _mm256_mullo_epi16(x, _mm256_set1_epi16(255));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(38305))), 7);
}

__attribute__((target("avx2"))) void RowAvx2(std::uint8_t* out, const std::uint8_t* ys, const std::uint8_t* us,
                                             const std::uint8_t* vs, const std::uint8_t* as, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i chromaCentre = _mm256_set1_epi16(128);
    const __m256i lumaCentre = _mm256_set1_epi16(16);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // Sixteen chroma samples in order: [0-7 | 8-15].
        const __m256i u = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(us + x / 2))), chromaCentre);
        const __m256i v = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vs + x / 2))), chromaCentre);
        __m256i red[2], blue[2], greenU[2], greenV[2];
        Term256(v, yuv::kVToRed, red[0], red[1]); // [0-3 | 8-11], [4-7 | 12-15]
        Term256(u, yuv::kUToBlue, blue[0], blue[1]);
        Term256(u, yuv::kUToGreen, greenU[0], greenU[1]);
        Term256(v, yuv::kVToGreen, greenV[0], greenV[1]);
        // Pixels [0-3 | 16-19], [4-7 | 20-23], [8-11 | 24-27], [12-15 | 28-31].
        __m256i r[4], g[4], b[4];
        for (int k = 0; k < 2; ++k) {
            const __m256i green = _mm256_add_epi32(greenU[k], greenV[k]);
            r[2 * k] = _mm256_unpacklo_epi32(red[k], red[k]);
            r[2 * k + 1] = _mm256_unpackhi_epi32(red[k], red[k]);
            g[2 * k] = _mm256_unpacklo_epi32(green, green);
            g[2 * k + 1] = _mm256_unpackhi_epi32(green, green);
            b[2 * k] = _mm256_unpacklo_epi32(blue[k], blue[k]);
            b[2 * k + 1] = _mm256_unpackhi_epi32(blue[k], blue[k]);
        }
        const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + x));
        __m256i luma[4];
        // Unpacking within halves gives pixels 0-7 and 16-23 here and 8-15 and 24-31 in the next
        // call, so luma[0] to luma[3] have the same pixel layout as r, g and b.
        Term256(_mm256_sub_epi16(_mm256_unpacklo_epi8(y8, zero), lumaCentre), yuv::kLuma, luma[0], luma[1]);
        Term256(_mm256_sub_epi16(_mm256_unpackhi_epi8(y8, zero), lumaCentre), yuv::kLuma, luma[2], luma[3]);
        __m256i bs[4], gs[4], rs[4];
        for (int k = 0; k < 4; ++k) {
            bs[k] = _mm256_srai_epi32(_mm256_add_epi32(luma[k], b[k]), kShift);
            gs[k] = _mm256_srai_epi32(_mm256_sub_epi32(luma[k], g[k]), kShift);
            rs[k] = _mm256_srai_epi32(_mm256_add_epi32(luma[k], r[k]), kShift);
        }
        // Bytes in pixel order 0-31 after both packs.
        const __m256i b8 = _mm256_packus_epi16(_mm256_packs_epi32(bs[0], bs[1]), _mm256_packs_epi32(bs[2], bs[3]));
        const __m256i g8 = _mm256_packus_epi16(_mm256_packs_epi32(gs[0], gs[1]), _mm256_packs_epi32(gs[2], gs[3]));
        const __m256i r8 = _mm256_packus_epi16(_mm256_packs_epi32(rs[0], rs[1]), _mm256_packs_epi32(rs[2], rs[3]));
        __m256i a8 = zero;
        if (as) {
            const __m256i l8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(as + x));
            a8 =
                _mm256_packus_epi16(Alpha256(_mm256_unpacklo_epi8(l8, zero)), Alpha256(_mm256_unpackhi_epi8(l8, zero)));
        }
        const __m256i bg[2] = {_mm256_unpacklo_epi8(b8, g8), _mm256_unpackhi_epi8(b8, g8)};
        const __m256i ra[2] = {_mm256_unpacklo_epi8(r8, a8), _mm256_unpackhi_epi8(r8, a8)};
        const __m256i p0 = _mm256_unpacklo_epi16(bg[0], ra[0]); // [0-3 | 16-19]
        const __m256i p1 = _mm256_unpackhi_epi16(bg[0], ra[0]); // [4-7 | 20-23]
        const __m256i p2 = _mm256_unpacklo_epi16(bg[1], ra[1]); // [8-11 | 24-27]
        const __m256i p3 = _mm256_unpackhi_epi16(bg[1], ra[1]); // [12-15 | 28-31]
        // Selector 0x20 joins the low halves of two vectors and 0x31 their high halves. The four
        // results are pixels 0-7, 8-15, 16-23 and 24-31, in store order.
        const __m256i ordered[4] = {_mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p2, p3, 0x20),
                                    _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_permute2x128_si256(p2, p3, 0x31)};
        __m256i* px = reinterpret_cast<__m256i*>(out + std::ptrdiff_t(x) * 4);
        for (int k = 0; k < 4; ++k) {
            __m256i pixels = ordered[k];
            if (!as) pixels = _mm256_or_si256(pixels, _mm256_and_si256(_mm256_loadu_si256(px + k), alphaMask));
            _mm256_storeu_si256(px + k, pixels);
        }
    }
    // GCC emits no vzeroupper in a function that only its target attribute
    // makes AVX2; legacy SSE code after dirty upper halves (the SSE2 row, the
    // scalar tail, all the program's floating point) pays for it on every
    // instruction on Intel cores.
    _mm256_zeroupper();
    // Up to 31 pixels are left for the scalar loop; a row narrower than 32 is converted there
    // entirely.
    ConvertTail(out, ys, us, vs, as, x, width);
}

#endif

using RowConverter = void (*)(std::uint8_t* out, const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs,
                              const std::uint8_t* as, int width);

// Calls the row function once per picture row. The null test on alphaPlane matters because the row
// functions take a null alpha row to mean opaque: adding a row offset to a null plane could give a
// non-null pointer.
void ConvertRows(RowConverter convertRow, std::uint8_t* destination, int width, int height, int yStride, int uStride,
                 int vStride, const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane,
                 int alphaStride, const std::uint8_t* alphaPlane)
{
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(width) * 4;
    for (int row = 0; row < height; ++row)
        convertRow(destination + std::ptrdiff_t(row) * rowBytes, yPlane + std::ptrdiff_t(row) * yStride,
                   uPlane + std::ptrdiff_t(row / 2) * uStride, vPlane + std::ptrdiff_t(row / 2) * vStride,
                   alphaPlane ? alphaPlane + std::ptrdiff_t(row) * alphaStride : nullptr, width);
}

// Common entry of the public overloads. An empty size or a missing plane writes nothing.
void Convert(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
             const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane, int alphaStride,
             const std::uint8_t* alphaPlane, bool withAlpha)
{
    if (!destination || width <= 0 || height <= 0 || !yPlane || !uPlane || !vPlane) return;
    // An alpha conversion without an alpha plane is dropped here, because yuv::Convert would read
    // the null plane as a request for the opaque conversion.
    if (withAlpha && !alphaPlane) return;
    yuv::Convert(yuv::BestPath(), destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane,
                 alphaStride, withAlpha ? alphaPlane : nullptr);
}

} // namespace

// Maps 16..235 onto 0..255, rounding down: luma 17 gives 255 / 219 = 1 and luma 126 gives 28050 /
// 219 = 128. AlphaTerm and the vector versions must agree with this for each byte.
std::uint8_t AlphaFromLuma(std::uint8_t luma)
{
    if (luma <= 16) return 0;
    if (luma >= 235) return 255;
    return static_cast<std::uint8_t>((luma - 16) * 255 / 219);
}

void ConvertYuvToRgb(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                     const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane)
{
    Convert(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, 0, nullptr, false);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
                              const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane,
                              int alphaStride, const std::uint8_t* alphaPlane)
{
    Convert(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, alphaStride, alphaPlane,
            true);
}

void ConvertYuvToRgb(std::uint8_t* destination, const vpx_image_t& image)
{
    // Planes 0, 1 and 2 are taken as Y, U and V with 8-bit samples and chroma halved both ways;
    // the image's format field is not consulted here.
    ConvertYuvToRgb(destination, static_cast<int>(image.d_w), static_cast<int>(image.d_h), image.stride[0],
                    image.stride[1], image.stride[2], image.planes[0], image.planes[1], image.planes[2]);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const vpx_image_t& color, const vpx_image_t& alpha)
{
    // Pictures of different size are not scaled or cropped: the call returns and the destination
    // keeps its old pixels.
    if (color.d_w != alpha.d_w || color.d_h != alpha.d_h) return;
    ConvertYuvToRgbWithAlpha(destination, static_cast<int>(color.d_w), static_cast<int>(color.d_h), color.stride[0],
                             color.stride[1], color.stride[2], color.planes[0], color.planes[1], color.planes[2],
                             alpha.stride[0], alpha.planes[0]);
}

void ConvertYuvToRgb(std::uint8_t* destination, const TheoraPicture& picture)
{
    ConvertYuvToRgb(destination, picture.width, picture.height, picture.yStride, picture.uvStride, picture.uvStride,
                    picture.y, picture.u, picture.v);
}

void ConvertYuvToRgbWithAlpha(std::uint8_t* destination, const TheoraPicture& color, const TheoraPicture& alpha)
{
    // As with libvpx pictures, a size mismatch leaves the destination untouched. Of the alpha
    // picture only the luma plane is read.
    if (color.width != alpha.width || color.height != alpha.height) return;
    ConvertYuvToRgbWithAlpha(destination, color.width, color.height, color.yStride, color.uvStride, color.uvStride,
                             color.y, color.u, color.v, alpha.yStride, alpha.y);
}

namespace yuv {

// SSE2 needs no run-time test because it belongs to the x86-64 baseline. In other builds both
// vector paths fall to the default and report false.
bool PathAvailable(Path path)
{
    switch (path) {
    case Path::Tables: return true;
#if defined(__x86_64__)
    case Path::Sse2: return true;
    case Path::Avx2: {
        // Asked once and kept; the language makes the initialisation of a local static
        // thread-safe, so workers may arrive here together.
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
#endif
    default: return false;
    }
}

Path BestPath()
{
    // Chosen at the first call and fixed for the life of the process.
    static const Path best = PathAvailable(Path::Avx2)   ? Path::Avx2
                             : PathAvailable(Path::Sse2) ? Path::Sse2
                                                         : Path::Tables;
    return best;
}

TableTerms TableTermsOf(int value)
{
    const Tables t;
    // Keeps the low 8 bits, so any int is a valid index: 256 reads entry 0 and -1 reads entry 255.
    const int i = value & 0xFF;
    return {t.yTerm[i], t.vToRed[i], t.uToGreen[i], t.vToGreen[i], t.uToBlue[i]};
}

void Convert(Path path, std::uint8_t* destination, int width, int height, int yStride, int uStride, int vStride,
             const std::uint8_t* yPlane, const std::uint8_t* uPlane, const std::uint8_t* vPlane, int alphaStride,
             const std::uint8_t* alphaPlane)
{
    // Repeated from the inner Convert because callers can reach this function directly with a path
    // of their choice.
    if (!destination || width <= 0 || height <= 0 || !yPlane || !uPlane || !vPlane) return;
    // Falling back before the dispatch keeps AVX2 code from running on a processor without it,
    // where it would be an illegal instruction.
    if (!PathAvailable(path)) path = Path::Tables;
#if defined(__x86_64__)
    if (path == Path::Sse2 || path == Path::Avx2) {
        ConvertRows(path == Path::Avx2 ? RowAvx2 : RowSse2, destination, width, height, yStride, uStride, vStride,
                    yPlane, uPlane, vPlane, alphaStride, alphaPlane);
        return;
    }
#endif
    // The alpha choice is made once per picture through the template argument, so the pixel loop
    // carries no test for it.
    if (alphaPlane)
        ConvertTables<true>(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, alphaStride,
                            alphaPlane);
    else
        ConvertTables<false>(destination, width, height, yStride, uStride, vStride, yPlane, uPlane, vPlane, 0, nullptr);
}

} // namespace yuv

} // namespace vx::graphics
