/*
 * Copies a font field by field between the program's record and the ANSI logical font; the face
 * name also changes its encoding, so a name that is too long or outside the ANSI code page does
 * not survive the trip there and back.
 */
#include "qvwin32/dialog/logfont_conversion.h"

#include <cstring>

#include "qvwin32/textconv.h"

namespace qv::win {

LOGFONTA FontDescriptionToLogFont(const FontDescription& description) {
  LOGFONTA font{};
  font.lfHeight = description.height;
  font.lfWidth = description.width;
  font.lfEscapement = description.escapement;
  font.lfOrientation = description.orientation;
  font.lfWeight = description.weight;
  font.lfItalic = description.italic;
  font.lfUnderline = description.underline;
  font.lfStrikeOut = description.strikeOut;
  font.lfCharSet = description.charSet;
  font.lfOutPrecision = description.outPrecision;
  font.lfClipPrecision = description.clipPrecision;
  font.lfQuality = description.quality;
  font.lfPitchAndFamily = description.pitchAndFamily;
  const std::string face = Utf8ToAnsi(description.faceName);
  // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the last byte
  // stays a terminator even when the name is cut.
  std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return font;
}

FontDescription LogFontToFontDescription(const LOGFONTA& font) {
  FontDescription description;
  description.height = font.lfHeight;
  description.width = font.lfWidth;
  description.escapement = font.lfEscapement;
  description.orientation = font.lfOrientation;
  description.weight = font.lfWeight;
  description.italic = font.lfItalic;
  description.underline = font.lfUnderline;
  description.strikeOut = font.lfStrikeOut;
  description.charSet = font.lfCharSet;
  description.outPrecision = font.lfOutPrecision;
  description.clipPrecision = font.lfClipPrecision;
  description.quality = font.lfQuality;
  description.pitchAndFamily = font.lfPitchAndFamily;
  // The length is bounded by the array, so a name that fills it without a terminator is not read
  // past its end.
  description.faceName = AnsiToUtf8(std::string_view(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)));
  return description;
}

}  // namespace qv::win
