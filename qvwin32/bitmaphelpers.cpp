/*
 * Turns GDI bitmaps into pictures with per-pixel transparency and blends them onto a device
 * context, and converts between the program's font record and LOGFONT. MakeAlphaImage copies a
 * bitmap into a DibSection, reads the pixels straight from memory and weighs them with
 * KeyCoverage; DrawAlphaImage later copies the result into a bitmap of its own and blends it. Both
 * rely on the layout set by TopDownBitmapInfo: four bytes a pixel, first row first. Failures come
 * back as an invalid or empty result or as false, not as exceptions of their own.
 */
#include "qvwin32/bitmaphelpers.h"

#include <algorithm>
#include <cstring>

#include "qvcleancore/theme/theme.h"
#include "qvwin32/drawing_math.h"
#include "qvwin32/gdihandles.h"
#include "qvwin32/textconv.h"

namespace qv::win {

// The negative height is what makes the first row in memory the top one. At 32 bits a pixel the
// rows need no padding, so a 3 by 2 bitmap takes 24 bytes and its second row starts at byte 12;
// callers index and copy the pixels on that basis.
BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Acquires its handles one after another and returns at the first failure. The members not reached
// stay null, which tells the destructor what there is to undo.
DibSection::DibSection(int width, int height) : m_width(width), m_height(height) {
  if (!IsConvertibleImageSize(width, height)) {
    return;
  }
  m_screenDc = ::GetDC(nullptr);
  if (m_screenDc == nullptr) {
    return;
  }
  m_memoryDc = ::CreateCompatibleDC(m_screenDc);
  if (m_memoryDc == nullptr) {
    return;
  }
  const BITMAPINFO info = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  m_bitmap = ::CreateDIBSection(m_screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (m_bitmap == nullptr || bits == nullptr) {
    return;
  }
  m_previous = ::SelectObject(m_memoryDc, m_bitmap);
  // A failed selection is stored as null, so that the destructor does not try to select an error
  // value back.
  if (m_previous == nullptr || m_previous == HGDI_ERROR) {
    m_previous = nullptr;
    return;
  }
  // Set last, because IsValid looks at this pointer alone: when it is not null, the steps before
  // it have succeeded.
  m_pixels = static_cast<std::uint8_t*>(bits);
}

DibSection::~DibSection() {
  // The order matters: GDI does not delete a bitmap while it is selected into a device context, so
  // the previous one goes back first.
  if (m_previous != nullptr) {
    ::SelectObject(m_memoryDc, m_previous);
  }
  if (m_bitmap != nullptr) {
    ::DeleteObject(m_bitmap);
  }
  if (m_memoryDc != nullptr) {
    ::DeleteDC(m_memoryDc);
  }
  if (m_screenDc != nullptr) {
    ::ReleaseDC(nullptr, m_screenDc);
  }
}

int KeyCoverage(int d) {
  if (d <= 3) {
    return 0;
  }
  if (d < 12) {
    // A ramp in whole numbers: d = 4 gives 28, d = 6 gives 255 * 3 / 9 = 85 and d = 11 gives 226,
    // so the steps at both ends stay small.
    return 255 * (d - 3) / 9;
  }
  return 255;
}

// The background is recognised by colour, not by position: a pixel inside the picture that is
// close to the top-left pixel's colour becomes transparent too.
AlphaImage MakeAlphaImage(HBITMAP bitmap, int mode, Colour tint) {
  AlphaImage result;
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof(info), &info) == 0 ||
      !IsConvertibleImageSize(info.bmWidth, info.bmHeight)) {
    return result;
  }
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  DibSection surface(width, height);
  if (!surface.IsValid()) {
    return result;
  }
  UniqueDc source(::CreateCompatibleDC(surface.Dc()));
  if (!source) {
    return result;
  }
  {
    ScopedSelect select(source.Get(), bitmap);
    // The copy also converts the bitmap, whatever its colour depth, to the 32-bit layout that the
    // loop below reads.
    if (!::BitBlt(surface.Dc(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY)) {
      return result;
    }
  }
  ::GdiFlush();
  // GDI may batch its drawing, so the flush above has to come before the pixels are read directly.
  // The first pixel is the top-left one, as the rows run from the top.
  const std::uint8_t* in = surface.Pixels();
  const int keyBlue = in[0];
  const int keyGreen = in[1];
  const int keyRed = in[2];
  const bool recolour = mode == 1;
  // With 255 the scaling further down leaves the coverage as it is, so the tint's alpha has no
  // effect unless the mode is 1.
  const int tintAlpha = recolour ? tint.GetAlpha() : 255;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  result.pixels.assign(count * 4, 0);
  std::uint8_t* out = result.pixels.data();
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
    const int d = std::max({std::abs(in[0] - keyBlue), std::abs(in[1] - keyGreen), std::abs(in[2] - keyRed)});
    const int coverage = KeyCoverage(d);
    // The pixel keeps the four zeros it was assigned, which is full transparency in premultiplied
    // form.
    if (coverage == 0) {
      continue;
    }
    // For example, coverage 85 with a tint alpha of 128 gives 85 * 128 / 255 = 42.
    const int alpha = coverage * tintAlpha / 255;
    const int blue = recolour ? tint.GetBlue() : in[0];
    const int green = recolour ? tint.GetGreen() : in[1];
    const int red = recolour ? tint.GetRed() : in[2];
    // Premultiplied, as the alpha blend expects; adding 127 rounds to nearest. Blue 200 at alpha
    // 42 gives (8400 + 127) / 255 = 33. A colour of 255 gives exactly alpha, so no channel exceeds
    // it.
    out[0] = static_cast<std::uint8_t>((blue * alpha + 127) / 255);
    out[1] = static_cast<std::uint8_t>((green * alpha + 127) / 255);
    out[2] = static_cast<std::uint8_t>((red * alpha + 127) / 255);
    out[3] = static_cast<std::uint8_t>(alpha);
  }
  result.width = width;
  result.height = height;
  result.valid = true;
  return result;
}

bool DrawAlphaImage(HDC dc, const AlphaImage& image, int x, int y) {
  // The fields of the image are public and may disagree, so the pixel count is checked against the
  // size before the copy below reads that many bytes.
  if (dc == nullptr || image.width <= 0 || image.height <= 0 || image.pixels.empty() ||
      !IsConvertibleImageSize(image.width, image.height) ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return false;
  }
  const BITMAPINFO info = TopDownBitmapInfo(image.width, image.height);
  void* bits = nullptr;
  UniqueBitmap bitmap(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) {
    return false;
  }
  std::memcpy(bits, image.pixels.data(), static_cast<std::size_t>(image.width) * image.height * 4);
  UniqueDc memory(::CreateCompatibleDC(dc));
  if (!memory) {
    return false;
  }
  // Declared after the bitmap and the memory context, so it ends before either of them is
  // released.
  ScopedSelect select(memory.Get(), bitmap.Get());
  BLENDFUNCTION blend{};
  blend.BlendOp = AC_SRC_OVER;
  // 255 adds no fading of its own: the per-pixel alpha alone decides.
  blend.SourceConstantAlpha = 255;
  blend.AlphaFormat = AC_SRC_ALPHA;
  return ::GdiAlphaBlend(dc, x, y, image.width, image.height, memory.Get(), 0, 0, image.width, image.height, blend) !=
         FALSE;
}

graphics::OutputDeviceType OutputDeviceTypeOf(HDC dc) {
  // Asked before the technology, since a metafile context can answer that question for its
  // reference device.
  const DWORD type = ::GetObjectType(dc);
  if (type == OBJ_ENHMETADC || type == OBJ_METADC) {
    return graphics::OutputDeviceType::Metafile;
  }
  switch (::GetDeviceCaps(dc, TECHNOLOGY)) {
    case DT_RASPRINTER:
      return graphics::OutputDeviceType::Printer;
    case DT_METAFILE:
      return graphics::OutputDeviceType::Metafile;
    default:
      return graphics::OutputDeviceType::Screen;
  }
}

graphics::Image LoadBitmapResourceImage(int resourceId) {
  // The mask keeps the value in the range that counts as an identifier and not as a pointer to a
  // name; 65537, for instance, loads resource 1.
  HBITMAP bitmap = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId & 0xFFFF));
  if (bitmap == nullptr) {
    return graphics::Image();
  }
  return graphics::Image(std::shared_ptr<void>(bitmap, [](void* handle) { ::DeleteObject(static_cast<HGDIOBJ>(handle)); }),
                         graphics::Image::kModeOpaque);
}

Colour DefaultImageTint() { return GetThemePalette().Get(ThemeRole::Text); }

LOGFONTA FontDescriptionToLogFont(const FontDescription& description) {
  LOGFONTA logFont{};
  logFont.lfHeight = description.height;
  logFont.lfWidth = description.width;
  logFont.lfEscapement = description.escapement;
  logFont.lfOrientation = description.orientation;
  logFont.lfWeight = description.weight;
  logFont.lfItalic = description.italic != 0 ? 1 : 0;
  logFont.lfUnderline = description.underline != 0 ? 1 : 0;
  logFont.lfStrikeOut = description.strikeOut != 0 ? 1 : 0;
  logFont.lfCharSet = description.charSet;
  logFont.lfOutPrecision = description.outPrecision;
  logFont.lfClipPrecision = description.clipPrecision;
  logFont.lfQuality = description.quality;
  logFont.lfPitchAndFamily = description.pitchAndFamily;
  const std::string face = Utf8ToAnsi(description.faceName);
  // At most 31 bytes are copied, so the last of the 32 zeros set at the start remains as the
  // terminator.
  const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.data(), length, logFont.lfFaceName);
  return logFont;
}

FontDescription LogFontToFontDescription(const LOGFONTA& logFont) {
  FontDescription description;
  description.height = logFont.lfHeight;
  description.width = logFont.lfWidth;
  description.escapement = logFont.lfEscapement;
  description.orientation = logFont.lfOrientation;
  description.weight = logFont.lfWeight;
  description.italic = logFont.lfItalic != 0 ? 1 : 0;
  description.underline = logFont.lfUnderline != 0 ? 1 : 0;
  description.strikeOut = logFont.lfStrikeOut != 0 ? 1 : 0;
  description.charSet = logFont.lfCharSet;
  description.outPrecision = logFont.lfOutPrecision;
  description.clipPrecision = logFont.lfClipPrecision;
  description.quality = logFont.lfQuality;
  description.pitchAndFamily = logFont.lfPitchAndFamily;
  const char* face = logFont.lfFaceName;
  // The search is bounded because a face name that fills all 32 characters has no terminator.
  const std::size_t length = strnlen(face, LF_FACESIZE);
  description.faceName = AnsiToUtf8(std::string_view(face, length));
  return description;
}

}  // namespace qv::win
