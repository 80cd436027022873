#pragma once

// A font as a value, shaped like a Windows logical font (LOGFONTA): the
// context, lyric and text objects and the font dialogs hold it, and native
// documents store it as a block of 45 16-bit words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

class ByteReader;

struct FontDescription {
  // Number of 16-bit words of a font block in a document.
  static constexpr std::size_t kBlockWords = 45;
  // Characters of the face name that a font block can hold.
  static constexpr std::size_t kFaceNameWords = 32;

  std::int32_t height = 0;  // negative: character height
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;

  // Every number, flag and the face name equal (byte for byte).
  bool operator==(const FontDescription&) const = default;

  // Decodes a font block of 45 little-endian 16-bit words: five sign-extended
  // numbers; three flags that are 1 when the word's low byte is not 0; five
  // bytes from the words' low bytes; 32 words of face name (one character per
  // low byte, ending at the first 0). All 45 words are consumed whatever the
  // length of the name.
  // Returns nothing, and leaves the cursor where it was, when fewer than 45
  // words are left.
  static std::optional<FontDescription> Read(ByteReader& cursor);
};

}  // namespace qv
