#pragma once

// A drawing colour: one 32-bit value 0xAARRGGBB, so in memory (little end
// first) the bytes are blue, green, red, alpha. Alpha 255 is opaque, 0 fully
// transparent. Win32 COLORREF values (0x00BBGGRR) enter through
// FromColorRef and leave through ToColorRef.

#include <cstdint>

namespace qv {

class Colour {
 public:
  // Opaque black.
  constexpr Colour() = default;
  constexpr Colour(std::uint32_t argb) : m_argb(argb) {}  // NOLINT: a colour is its number
  constexpr Colour(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
      : m_argb(static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(red) << 16 |
               static_cast<std::uint32_t>(green) << 8 | blue) {}

  // An opaque colour (alpha 255) with the red, green and blue of a COLORREF;
  // the COLORREF's high byte is ignored.
  static constexpr Colour FromColorRef(std::uint32_t colorRef) {
    return Colour(0xFF, static_cast<std::uint8_t>(colorRef & 0xFF), static_cast<std::uint8_t>((colorRef >> 8) & 0xFF),
                  static_cast<std::uint8_t>((colorRef >> 16) & 0xFF));
  }

  // red | green << 8 | blue << 16; alpha is dropped.
  constexpr std::uint32_t ToColorRef() const {
    return static_cast<std::uint32_t>(GetRed()) | static_cast<std::uint32_t>(GetGreen()) << 8 |
           static_cast<std::uint32_t>(GetBlue()) << 16;
  }

  constexpr std::uint32_t GetArgb() const { return m_argb; }
  constexpr std::uint8_t GetAlpha() const { return static_cast<std::uint8_t>(m_argb >> 24); }
  constexpr std::uint8_t GetRed() const { return static_cast<std::uint8_t>(m_argb >> 16); }
  constexpr std::uint8_t GetGreen() const { return static_cast<std::uint8_t>(m_argb >> 8); }
  constexpr std::uint8_t GetBlue() const { return static_cast<std::uint8_t>(m_argb); }

  friend constexpr bool operator==(const Colour&, const Colour&) = default;

 private:
  std::uint32_t m_argb = 0xFF000000u;
};

}  // namespace qv
