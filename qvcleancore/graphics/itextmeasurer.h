#pragma once

// Measures texts and music symbols without a window or a printer at hand, in
// the units of the FontSpec sizes it is given. Failures (a face that cannot be
// found, unreadable metrics) give (0, 0) or 0; nothing throws. Used from one
// thread at a time.

#include <string_view>

#include "common/geom.h"
#include "qvcleancore/graphics/text_font.h"

namespace qv::graphics {

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // Advance width and line height of one line of UTF-8 text; (0, 0) for an
  // empty text.
  virtual geom::Size<int> MeasureText(std::string_view utf8, const FontSpec& font) const = 0;
  // Advance width and cell height of one music symbol; the fallback font
  // serves the symbols above U+F7FF when its face is not empty.
  virtual geom::Size<int> MeasureGlyph(int glyph, const FontSpec& font, const FontSpec& fallback) const = 0;
  // How far the font reaches below the baseline; 0 when it cannot be found.
  virtual int GetDescent(const FontSpec& font) const = 0;
};

}  // namespace qv::graphics
