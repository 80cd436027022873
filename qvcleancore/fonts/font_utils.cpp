#include "qvcleancore/fonts/font_utils.h"

#include <cmath>
#include <limits>

namespace qv {
namespace {

// Rounded half away from zero and clamped to +-INT_MAX (the heights come from
// documents and settings, and the result may be negated).
int RoundToInt(double value) {
  constexpr int kLimit = std::numeric_limits<int>::max();
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(kLimit)) {
    return kLimit;
  }
  if (rounded <= -static_cast<double>(kLimit)) {
    return -kLimit;
  }
  return static_cast<int>(rounded);
}

FontUtils::HeightConverter& CurrentConverter() {
  static FontUtils::HeightConverter converter = &FontUtils::PixelHeightToPage;
  return converter;
}

}  // namespace

int FontUtils::PixelHeightToPage(int height) {
  const double points = std::round(-static_cast<double>(height) * 72.0 / 96.0);
  return -RoundToInt(points * 25.4 * 50.0 / 72.0);
}

int FontUtils::PointHeightToPage(int height) { return RoundToInt(static_cast<double>(height) * -17.63888888888889); }

void FontUtils::SelectHeightConverter(bool pixelBased) {
  CurrentConverter() = pixelBased ? &FontUtils::PixelHeightToPage : &FontUtils::PointHeightToPage;
}

FontUtils::HeightConverter FontUtils::GetHeightConverter() { return CurrentConverter(); }

}  // namespace qv
