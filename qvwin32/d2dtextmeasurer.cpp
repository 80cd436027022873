/*
 * Measures text and symbols in whole pixels from DirectWrite face metrics. Plain text takes its
 * face and a GDI-style height from the font, fits an em size to that height with
 * FitEmSizeToHeight, then scales the design units by em size over units per em. Symbols skip the
 * fitting: their font size is the em size itself. A missing face, an unusable size or a face
 * without units per em gives zeros rather than an error.
 */
#include "qvwin32/d2dtextmeasurer.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvwin32/drawing_math.h"
#include "qvwin32/fontfacelookup.h"
#include "qvwin32/textconv.h"

namespace qv {

// With 2048 units per em, ascent 1854 and descent 434, h = 16 gives an estimate of 16 * 2048 /
// 2288 = 14.3, so 10 to 16 are tried. If the GDI metrics equal the design ones, 14 gives a cell of
// 15.6, rounded to 16, and wins with distance 0. When no candidate's metrics can be read, the
// unrounded estimate is returned.
float FitEmSizeToHeight(IDWriteFontFace* face, int h, float pixelsPerDip) {
  if (h < 0) {
    return -static_cast<float>(h);
  }
  if (face == nullptr) {
    return static_cast<float>(h);
  }
  DWRITE_FONT_METRICS design{};
  face->GetMetrics(&design);
  const int cellUnits = static_cast<int>(design.ascent) + static_cast<int>(design.descent);
  if (cellUnits == 0 || design.designUnitsPerEm == 0) {
    return static_cast<float>(h);
  }
  const float estimate = static_cast<float>(h) * design.designUnitsPerEm / static_cast<float>(cellUnits);
  float best = estimate;
  long long bestDistance = LLONG_MAX;
  for (int i = -4; i <= 2; ++i) {
    const float candidate = std::floor(estimate) + static_cast<float>(i);
    if (candidate < 1.0f) {
      continue;
    }
    DWRITE_FONT_METRICS metrics{};
    if (FAILED(face->GetGdiCompatibleMetrics(candidate, pixelsPerDip, nullptr, &metrics))) {
      continue;
    }
    const int cell = win::RoundToInt((static_cast<double>(metrics.ascent) + metrics.descent) * candidate /
                                     design.designUnitsPerEm);
    const long long distance = std::llabs(static_cast<long long>(cell) - h);
    // Candidates rise, so the strict comparison is what lets the smaller em size keep a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

win::GlyphMetrics MeasureGlyphMetrics(IDWriteFontFace* face, UINT16 glyphIndex, const graphics::FontSpec& font) {
  win::GlyphMetrics result;
  const std::optional<float> em = win::GlyphEmSize(font.size);
  if (face == nullptr || !em) {
    return result;
  }
  DWRITE_FONT_METRICS design{};
  face->GetMetrics(&design);
  if (design.designUnitsPerEm == 0) {
    return result;
  }
  const double scale = static_cast<double>(*em) / design.designUnitsPerEm;
  DWRITE_GLYPH_METRICS glyph{};
  if (SUCCEEDED(face->GetDesignGlyphMetrics(&glyphIndex, 1, &glyph, FALSE))) {
    result.advance = win::RoundToInt(glyph.advanceWidth * scale);
  }
  // The sum is rounded once, not part by part: 10.4 + 2.4 + 0.4 gives 13, where rounded parts
  // would give 12.
  result.height = win::RoundToInt((static_cast<double>(design.ascent) + design.descent + design.lineGap) * scale);
  result.ascent = win::RoundToInt(design.ascent * scale);
  return result;
}

UINT16 GlyphIndexOfSymbol(IDWriteFontFace* face, int glyph) {
  if (face == nullptr) {
    return 0;
  }
  const UINT32 codePoint = static_cast<UINT32>(FontSymbolMap::GetCodePoint(glyph));
  UINT16 index = 0;
  // A code point the face lacks also yields index 0, without a failure, so callers cannot tell the
  // two cases apart.
  if (FAILED(face->GetGlyphIndices(&codePoint, 1, &index))) {
    return 0;
  }
  return index;
}

namespace win {

geom::Size<int> D2DTextMeasurer::MeasureText(std::string_view utf8, const graphics::FontSpec& font) const {
  const ComPtr<IDWriteFontFace> face = GetDWriteFontFace(font);
  const std::optional<int> h = GdiLikeHeight(font);
  if (!face || utf8.empty() || !h) {
    return {0, 0};
  }
  DWRITE_FONT_METRICS design{};
  face->GetMetrics(&design);
  if (design.designUnitsPerEm == 0) {
    return {0, 0};
  }
  const float em = FitEmSizeToHeight(face.Get(), *h, 1.0f);
  const std::vector<std::uint32_t> codePoints = Utf8ToCodePoints(std::string(utf8));
  // DirectWrite takes a 32-bit count, so a longer text is refused before the cast below could cut
  // its length.
  if (codePoints.empty() || codePoints.size() > UINT32_MAX) {
    return {0, 0};
  }
  const auto count = static_cast<UINT32>(codePoints.size());
  std::vector<UINT16> indices(codePoints.size());
  std::vector<DWRITE_GLYPH_METRICS> metrics(codePoints.size());
  if (FAILED(face->GetGlyphIndices(codePoints.data(), count, indices.data())) ||
      FAILED(face->GetGdiCompatibleGlyphMetrics(em, 1.0f, nullptr, FALSE, indices.data(), count, metrics.data(),
                                                FALSE))) {
    return {0, 0};
  }
  const double scale = static_cast<double>(em) / design.designUnitsPerEm;
  long long width = 0;
  for (const DWRITE_GLYPH_METRICS& glyph : metrics) {
    // Rounding happens for each glyph: three advances of 6.4 add up to 18, not 19.
    width += RoundToInt(glyph.advanceWidth * scale);
  }
  int height = 0;
  // A positive height is returned as asked, even if the fitted em size gives a slightly different
  // cell. Otherwise the cell is worked out: -12 means em size 12, which for 2288 cell units of
  // 2048 per em gives 13. If those metrics cannot be read, the width is still returned, with
  // height 0.
  if (*h > 0) {
    height = *h;
  } else {
    DWRITE_FONT_METRICS gdi{};
    if (SUCCEEDED(face->GetGdiCompatibleMetrics(em, 1.0f, nullptr, &gdi))) {
      height = RoundToInt((static_cast<double>(gdi.ascent) + gdi.descent) * scale);
    }
  }
  return {RoundToInt(static_cast<double>(width)), height};
}

geom::Size<int> D2DTextMeasurer::MeasureGlyph(int glyph, const graphics::FontSpec& font,
                                              const graphics::FontSpec& fallback) const {
  const graphics::FontSpec& chosen = ChooseGlyphFont(glyph, font, fallback);
  const ComPtr<IDWriteFontFace> face = GetGlyphFontFace(chosen);
  if (!face) {
    return {0, 0};
  }
  // Glyph indices belong to one face, so the lookup and the measuring must use the same one.
  const GlyphMetrics metrics = MeasureGlyphMetrics(face.Get(), GlyphIndexOfSymbol(face.Get(), glyph), chosen);
  return {metrics.advance, metrics.height};
}

int D2DTextMeasurer::GetDescent(const graphics::FontSpec& font) const {
  const ComPtr<IDWriteFontFace> face = GetDWriteFontFace(font);
  const std::optional<int> h = GdiLikeHeight(font);
  if (!face || !h) {
    return 0;
  }
  DWRITE_FONT_METRICS design{};
  face->GetMetrics(&design);
  if (design.designUnitsPerEm == 0) {
    return 0;
  }
  // The same fitting as in MeasureText, so the descent belongs to text measured with the same
  // font. At em size 14, a descent of 434 units of 2048 gives 2.97, rounded to 3.
  const float em = FitEmSizeToHeight(face.Get(), *h, 1.0f);
  DWRITE_FONT_METRICS gdi{};
  if (FAILED(face->GetGdiCompatibleMetrics(em, 1.0f, nullptr, &gdi))) {
    return 0;
  }
  return RoundToInt(static_cast<double>(gdi.descent) * em / design.designUnitsPerEm);
}

}  // namespace win

std::unique_ptr<graphics::ITextMeasurer> CreateTextMeasurer() { return std::make_unique<win::D2DTextMeasurer>(); }

}  // namespace qv
