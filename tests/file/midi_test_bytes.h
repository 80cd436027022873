/*
 * Lays out MIDI header and track chunks as plain byte vectors with numbers stored high byte first,
 * to be joined into a whole file with Concat. No field is checked against another, so a length or
 * track count may disagree with the bytes that follow it.
 */
#pragma once

// Standard MIDI file bytes built by hand for the byte-layer tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

using MidiBytes = std::vector<std::uint8_t>;

// The 14-byte header chunk with the given fields and length field.
inline MidiBytes MidiHeader(std::uint16_t format, std::uint16_t tracks, std::uint16_t division,
                            std::uint32_t headerLength = 6) {
  // Shifts and narrowing casts split each field: a division of 480 is 0x01E0 and becomes 0x01,
  // 0xE0. The result has 14 bytes whatever headerLength says.
  return {'M',
          'T',
          'h',
          'd',
          static_cast<std::uint8_t>(headerLength >> 24),
          static_cast<std::uint8_t>(headerLength >> 16),
          static_cast<std::uint8_t>(headerLength >> 8),
          static_cast<std::uint8_t>(headerLength),
          static_cast<std::uint8_t>(format >> 8),
          static_cast<std::uint8_t>(format),
          static_cast<std::uint8_t>(tracks >> 8),
          static_cast<std::uint8_t>(tracks),
          static_cast<std::uint8_t>(division >> 8),
          static_cast<std::uint8_t>(division)};
}

// A chunk of the given type whose length field says data.size() + extra.
inline MidiBytes MidiChunk(std::string_view type, const MidiBytes& data, std::uint32_t extra = 0) {
  // Four data bytes with an extra of 100 declare 104, yet only four follow.
  const auto length = static_cast<std::uint32_t>(data.size()) + extra;
  MidiBytes chunk(type.begin(), type.end());
  chunk.push_back(static_cast<std::uint8_t>(length >> 24));
  chunk.push_back(static_cast<std::uint8_t>(length >> 16));
  chunk.push_back(static_cast<std::uint8_t>(length >> 8));
  chunk.push_back(static_cast<std::uint8_t>(length));
  chunk.insert(chunk.end(), data.begin(), data.end());
  return chunk;
}

inline MidiBytes Concat(std::initializer_list<MidiBytes> parts) {
  MidiBytes all;
  for (const MidiBytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The range constructor copies zero bytes too, so binary data survives the trip through a string.
inline std::string AsText(const MidiBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline MidiBytes AsBytes(const std::string& text) {
  return MidiBytes(text.begin(), text.end());
}

}  // namespace qv::test
