#pragma once

// The text measurer on DirectWrite font metrics alone: no device, one
// DirectWrite unit per unit of FontSpec size, GDI-compatible metrics. It has
// no state of its own; the faces come from the process-wide caches of
// fontfacelookup, shared with the Direct2D renderer.

#include <windows.h>

#include <dwrite.h>

#include <memory>

#include "qvcleancore/graphics/itextmeasurer.h"

namespace qv {

namespace win {

class D2DTextMeasurer : public graphics::ITextMeasurer {
 public:
  // Sum of the glyphs' advances, each rounded by itself (no kerning, no
  // shaping, no fallback), and the line height: the cell height asked for
  // (size unit 1) or the face's ascent plus descent at the em size.
  geom::Size<int> MeasureText(std::string_view utf8, const graphics::FontSpec& font) const override;
  // Advance and cell height (ascent + descent + line gap) of the symbol at
  // the FontSpec's size as em size.
  geom::Size<int> MeasureGlyph(int glyph, const graphics::FontSpec& font,
                               const graphics::FontSpec& fallback) const override;
  int GetDescent(const graphics::FontSpec& font) const override;
};

// A glyph's metrics at an em size, each rounded halves away from zero.
struct GlyphMetrics {
  int advance = 0;
  // ascent + descent + line gap
  int height = 0;
  int ascent = 0;
};

}  // namespace win

std::unique_ptr<graphics::ITextMeasurer> CreateTextMeasurer();

// The em size whose GDI-compatible cell (ascent + descent) comes closest to
// h; -h for a negative h (an em height already); h when the face's design
// metrics give no cell. Tries whole em sizes from floor(estimate) - 4 to
// floor(estimate) + 2, never below 1; on a tie the smaller wins.
float FitEmSizeToHeight(IDWriteFontFace* face, int h, float pixelsPerDip);

// The glyph's advance, cell height and ascent at the FontSpec's size as em
// size; all zero when the face has no units per em or the size is unusable,
// advance 0 when the glyph's metrics cannot be read.
win::GlyphMetrics MeasureGlyphMetrics(IDWriteFontFace* face, UINT16 glyphIndex, const graphics::FontSpec& font);

// The face's glyph index of the code point the symbol map gives for the
// symbol; 0 when the lookup fails.
UINT16 GlyphIndexOfSymbol(IDWriteFontFace* face, int glyph);

}  // namespace qv
