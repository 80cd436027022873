/*
 * Decodes a font block by taking its 90 bytes from the cursor in one go and then walking them with
 * a second reader, so a short input is rejected before any field is filled.
 */
#include "qvcleancore/fonts/font_description.h"

#include <span>

#include "common/bytes.h"

namespace qv {

std::optional<FontDescription> FontDescription::Read(ByteReader& cursor) {
  std::span<const std::uint8_t> block;
  if (!cursor.TryReadBytes(kBlockWords * 2, block)) {
    return std::nullopt;
  }
  ByteReader words(block);
  const auto next = [&words]() {
    std::uint16_t word = 0;
    words.TryReadU16LE(word);  // the block holds exactly 45 words
    return word;
  };
  const auto lowByte = [](std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); };

  FontDescription font;
  // Each call of next moves on one word, so these statements must keep their order. The signed
  // 16-bit cast keeps negative values: 0xFFF4 becomes -12.
  font.height = static_cast<std::int16_t>(next());
  font.width = static_cast<std::int16_t>(next());
  font.escapement = static_cast<std::int16_t>(next());
  font.orientation = static_cast<std::int16_t>(next());
  font.weight = static_cast<std::int16_t>(next());
  // Only the low byte counts, so a word of 0x0100 leaves the flag at 0.
  font.italic = lowByte(next()) != 0 ? 1 : 0;
  font.underline = lowByte(next()) != 0 ? 1 : 0;
  font.strikeOut = lowByte(next()) != 0 ? 1 : 0;
  font.charSet = lowByte(next());
  font.outPrecision = lowByte(next());
  font.clipPrecision = lowByte(next());
  font.quality = lowByte(next());
  font.pitchAndFamily = lowByte(next());
  font.faceName.reserve(kFaceNameWords);
  bool ended = false;
  for (std::size_t i = 0; i < kFaceNameWords; ++i) {
    const std::uint8_t c = lowByte(next());
    // Characters after the first 0 are read but dropped; a name without a 0 keeps all 32.
    ended = ended || c == 0;
    if (!ended) {
      font.faceName.push_back(static_cast<char>(c));
    }
  }
  return font;
}

}  // namespace qv
