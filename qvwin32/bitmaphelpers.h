#pragma once

// Small shared routines of the platform layer: a picture with a flat
// background turned into one with per-pixel transparency (optionally
// recoloured in a tint), drawing such a picture with alpha blending, a scoped
// 32-bit top-down DIB section, and the conversions between the program's
// font record and LOGFONT.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/image.h"
#include "qvcleancore/graphics/output_device_type.h"

namespace qv::win {

// The header of a 32-bit, top-down (first row first) bitmap of the given size.
BITMAPINFO TopDownBitmapInfo(int width, int height);

// Pixels 4 bytes each (blue, green, red, alpha), rows from the top, colours
// already multiplied by alpha. Not valid (and no pixels) when a conversion
// failed.
struct AlphaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool valid = false;
};

// A 32-bit top-down DIB section selected into a memory device context
// compatible with the screen. When a step of its making fails the later ones
// are not done and Pixels() is null. Ending it selects the previous bitmap
// back, deletes the bitmap and the memory context and releases the screen
// context.
class DibSection {
 public:
  DibSection(int width, int height);
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  ~DibSection();

  bool IsValid() const { return m_pixels != nullptr; }
  HDC Dc() const { return m_memoryDc; }
  HBITMAP Bitmap() const { return m_bitmap; }
  // width * height pixels, 4 bytes each (blue, green, red, unused/alpha).
  std::uint8_t* Pixels() const { return m_pixels; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  int m_width = 0;
  int m_height = 0;
  HDC m_screenDc = nullptr;
  HDC m_memoryDc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  std::uint8_t* m_pixels = nullptr;
};

// The key-colour coverage of one pixel: d is the largest difference of its
// blue, green and red from the background's. 0 for d up to 3, 255 from 12,
// 255 * (d - 3) / 9 between.
int KeyCoverage(int d);

// The bitmap with its top-left pixel's colour made transparent, edges
// softened over nine levels of difference; mode 1 recolours every visible
// pixel in the tint (and its alpha scales the coverage), any other mode keeps
// the bitmap's colours. Not valid for a bitmap whose size cannot be read, is
// not above 0, or is too large to convert.
AlphaImage MakeAlphaImage(HBITMAP bitmap, int mode, Colour tint);

// Blends the image onto the device context with its top-left corner at
// (x, y), source over destination with the per-pixel alpha. False, drawing
// nothing, for an image without size or pixels, or when the blend fails.
bool DrawAlphaImage(HDC dc, const AlphaImage& image, int x, int y);

// The "text" colour of the palette in force: the tint of pictures drawn
// without one of their own.
Colour DefaultImageTint();

// The kind of device a device context draws on: printer for
// DT_RASPRINTER, metafile for a metafile device context (an enhanced one
// reports its reference device's technology, so its object type decides),
// screen for everything else.
graphics::OutputDeviceType OutputDeviceTypeOf(HDC dc);

// The bitmap resource of the program's own module with the identifier's low
// 16 bits, mode 0; its last copy deletes the bitmap. The empty image when
// there is none.
graphics::Image LoadBitmapResourceImage(int resourceId);

// Numbers and bytes copied, flags as 0 or 1; the face name as ANSI, at most
// 31 characters and a terminating zero.
LOGFONTA FontDescriptionToLogFont(const FontDescription& description);
// The face read up to its terminator or 32 characters, as UTF-8.
FontDescription LogFontToFontDescription(const LOGFONTA& logFont);

}  // namespace qv::win
