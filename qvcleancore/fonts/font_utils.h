#pragma once

// The process-wide converter from a stored font height to page units, chosen
// by the setting "Display.UseOldFonts". Starts as the pixel-based converter.

#include <functional>

namespace qv {

class FontUtils {
 public:
  using HeightConverter = std::function<int(int)>;

  // Pixel-based: the height is a pixel height at 96 dots per inch, turned into
  // whole points and then into 1/1270 inch: -12 gives -159, 12 gives 159.
  static int PixelHeightToPage(int height);
  // Point-based: the height in points turned into 1/1270 inch with the sign
  // turned: -12 gives 212, 12 gives -212.
  static int PointHeightToPage(int height);

  // Installs the pixel-based converter when the flag is true, the point-based
  // one when it is false.
  static void SelectHeightConverter(bool pixelBased);
  // A copy of the current converter: a caller keeps the converter that was
  // current when it asked.
  static HeightConverter GetHeightConverter();
};

}  // namespace qv
