#pragma once
// A colour of four signed 16-bit channels, each meant to hold 0 to 255. Channels
// are kept as given (construction and "#" parsing do not clamp); modulation
// clamps its result.
#include <cstdint>

namespace vx::misc {

struct Color {
    std::int16_t R = 255;
    std::int16_t G = 255;
    std::int16_t B = 255;
    std::int16_t A = 255;

    // Opaque white.
    constexpr Color() = default;
    // From a packed 0xAARRGGBB value.
    constexpr explicit Color(std::uint32_t argb)
        : R(static_cast<std::int16_t>((argb >> 16) & 0xFF)),
          G(static_cast<std::int16_t>((argb >> 8) & 0xFF)),
          B(static_cast<std::int16_t>(argb & 0xFF)),
          A(static_cast<std::int16_t>((argb >> 24) & 0xFF))
    {}
    // Argument order alpha, red, green, blue.
    constexpr Color(int a, int r, int g, int b)
        : R(static_cast<std::int16_t>(r)),
          G(static_cast<std::int16_t>(g)),
          B(static_cast<std::int16_t>(b)),
          A(static_cast<std::int16_t>(a))
    {}
    // Opaque.
    constexpr Color(int r, int g, int b) : Color(255, r, g, b) {}

    // Channel-wise product over 255, truncated, then clamped to 0..255.
    constexpr Color operator*(const Color& o) const
    {
        Color c;
        c.R = Modulate(R, o.R);
        c.G = Modulate(G, o.G);
        c.B = Modulate(B, o.B);
        c.A = Modulate(A, o.A);
        return c;
    }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }

    // Every channel into 0..255.
    constexpr void Clamp()
    {
        R = ClampChannel(R);
        G = ClampChannel(G);
        B = ClampChannel(B);
        A = ClampChannel(A);
    }

    // alpha << 24 | red << 16 | green << 8 | blue, each channel taken unchanged.
    constexpr std::uint32_t ToArgb() const { return Bits(A) << 24 | Bits(R) << 16 | Bits(G) << 8 | Bits(B); }

    // The same packing with each channel first clamped to 0..255, so a channel
    // out of range cannot spill into its neighbours.
    constexpr std::uint32_t ToArgbClamped() const
    {
        return Bits(ClampChannel(A)) << 24 | Bits(ClampChannel(R)) << 16 | Bits(ClampChannel(G)) << 8 |
               Bits(ClampChannel(B));
    }

    constexpr bool IsOpaqueWhite() const { return R >= 255 && G >= 255 && B >= 255 && A >= 255; }

    constexpr bool operator==(const Color&) const = default;

private:
    static constexpr std::int16_t ClampChannel(int v)
    {
        return static_cast<std::int16_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    static constexpr std::int16_t Modulate(std::int16_t a, std::int16_t b)
    {
        // Clamp before narrowing: the product of out-of-range channels does not fit 16 bits.
        return ClampChannel(static_cast<int>(static_cast<double>(a * b) / 255.0));
    }
    static constexpr std::uint32_t Bits(std::int16_t v)
    {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    }
};

} // namespace vx::misc
