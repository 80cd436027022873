/*
 * Converts integers to and from big-endian bytes with shifts and masks, so the result is the same
 * on a host of either byte order. The functions keep no state, and the writers return the advanced
 * pointer so that calls can be chained.
 */
#include "file/midinumbers.h"

#include <array>
#include <cstring>

namespace qv {

std::uint32_t ReadU32BE(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

std::uint16_t ReadU16BE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint8_t* WriteU32BE(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
  return out + 4;
}

std::uint8_t* WriteVarLen(std::uint8_t* out, std::uint32_t value) {
  // Collected least significant group first, emitted the other way round.
  std::array<std::uint8_t, kMaxVarLenBytes> groups{};
  std::size_t count = 0;
  // Runs at least once, so that 0 still yields a byte.
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  // For 200 the groups are 0x48 and 0x01, written as 81 48.
  while (count > 1) {
    *out++ = static_cast<std::uint8_t>(groups[--count] | 0x80);
  }
  *out++ = groups[0];
  return out;
}

int MidiDataByteCount(std::uint8_t status) {
  static constexpr std::array<int, 8> kCounts = {2, 2, 2, 2, 1, 1, 2, 0};
  return kCounts[(status >> 4) & 0x07];
}

int IsMidiFileData(const std::uint8_t* bytes, std::size_t size) {
  return bytes != nullptr && size >= 4 && std::memcmp(bytes, "MThd", 4) == 0 ? 1 : 0;
}

}  // namespace qv
