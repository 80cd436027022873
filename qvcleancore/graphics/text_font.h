#pragma once

// A font request for drawing or measuring text and music symbols.

#include <cstdint>
#include <string>

namespace qv::graphics {

struct FontSpec {
  // UTF-8 family name.
  std::string face;
  // Truncated to an integer where a platform call needs one.
  float size = 0.0f;
  bool bold = false;
  bool italic = false;
  // The GDI canvas asks for the symbol character set; Direct2D drawing does
  // not use it.
  bool symbol = false;
  // 1: size is the cell height (ascent + descent), like a positive GDI font
  // height; any other value: size is the em height, like a negative one.
  // Glyph operations always take the size as the music font's em height.
  std::int32_t sizeUnit = 0;

  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace qv::graphics
