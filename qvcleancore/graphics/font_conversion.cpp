/*
 * Translates a stored font description into the request that renderers take; the height keeps its
 * sign, and weights collapse to two steps, so 600 is regular and 900 bold.
 */
#include "qvcleancore/graphics/font_conversion.h"

namespace qv::graphics {
namespace {

constexpr std::int32_t kBoldWeight = 700;
constexpr std::uint8_t kSymbolCharSet = 2;

}  // namespace

FontSpec ToFontSpec(const FontDescription& description) {
  FontSpec spec;
  spec.face = description.faceName;
  spec.size = static_cast<float>(description.height);
  spec.bold = description.weight >= kBoldWeight;
  spec.italic = description.italic != 0;
  spec.symbol = description.charSet == kSymbolCharSet;
  spec.sizeUnit = 1;
  return spec;
}

}  // namespace qv::graphics
