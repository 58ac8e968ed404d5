#pragma once
// Layout flags of the text renderer (unsigned 32-bit). At most one horizontal
// and one vertical alignment may be given; wrapping at the width does not go
// with the two caller wrapping modes.
#include <cstdint>

namespace vx::graphics {

// Measuring: alignment and justification are cleared, wrapping at the width is
// switched off and kTextWrapMode2 is set.
inline constexpr std::uint32_t kTextMeasure = 0x1;
// Wrapping modes callers may pass; the layout does not act on them.
inline constexpr std::uint32_t kTextWrapMode2 = 0x2;
inline constexpr std::uint32_t kTextWrapMode4 = 0x4;
// Lines break at the rectangle's width (only beyond it).
inline constexpr std::uint32_t kTextWrap = 0x8;

inline constexpr std::uint32_t kTextAlignLeft = 0x20; // the default
inline constexpr std::uint32_t kTextAlignCenter = 0x40;
inline constexpr std::uint32_t kTextAlignRight = 0x80;
inline constexpr std::uint32_t kTextJustify = 0x800; // a horizontal alignment of its own
inline constexpr std::uint32_t kTextHorizontalMask = kTextAlignLeft | kTextAlignCenter | kTextAlignRight | kTextJustify;

inline constexpr std::uint32_t kTextAlignTop = 0x100; // the default
inline constexpr std::uint32_t kTextAlignMiddle = 0x200;
inline constexpr std::uint32_t kTextAlignBottom = 0x400;
inline constexpr std::uint32_t kTextVerticalMask = kTextAlignTop | kTextAlignMiddle | kTextAlignBottom;

inline constexpr std::uint32_t kTextUnderline = 0x1000;
inline constexpr std::uint32_t kTextStrikethrough = 0x2000;

} // namespace vx::graphics
