/*
 * Reads and writes go byte by byte with shifts, so neither the host's byte order nor the data's
 * alignment matters. Each read gets its bytes through the private Take, the one place here that
 * checks the length and moves the position; signed reads convert the result of the unsigned ones.
 * The writer appends the low byte first, so the reader gets back the values written.
 */
#include "common/bytes.h"

#include <utility>

namespace qv {

bool ByteReader::Take(std::size_t count, const std::uint8_t*& start) {
  // Comparing with the remainder, not adding count to the position, cannot wrap round, however
  // large count is.
  if (count > Remaining()) {
    return false;
  }
  start = m_bytes.data() + m_position;
  m_position += count;
  return true;
}

bool ByteReader::TryReadU8(std::uint8_t& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(1, p)) {
    return false;
  }
  value = p[0];
  return true;
}

bool ByteReader::TryReadI8(std::int8_t& value) {
  std::uint8_t raw = 0;
  if (!TryReadU8(raw)) {
    return false;
  }
  // Keeps the bits: 0xFF becomes -1.
  value = static_cast<std::int8_t>(raw);
  return true;
}

bool ByteReader::TryReadU16LE(std::uint16_t& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(2, p)) {
    return false;
  }
  // Bytes 34 12 (hex) give 0x34 | 0x1200 = 0x1234.
  value = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool ByteReader::TryReadI16LE(std::int16_t& value) {
  std::uint16_t raw = 0;
  if (!TryReadU16LE(raw)) {
    return false;
  }
  value = static_cast<std::int16_t>(raw);
  return true;
}

bool ByteReader::TryReadU32LE(std::uint32_t& value) {
  const std::uint8_t* p = nullptr;
  if (!Take(4, p)) {
    return false;
  }
  // Widened before shifting, since a top byte of 0x80 or more would overflow a signed int.
  value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return true;
}

bool ByteReader::TryReadI32LE(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!TryReadU32LE(raw)) {
    return false;
  }
  value = static_cast<std::int32_t>(raw);
  return true;
}

bool ByteReader::TryReadBytes(std::size_t count, std::span<const std::uint8_t>& bytes) {
  const std::uint8_t* p = nullptr;
  if (!Take(count, p)) {
    return false;
  }
  // Nothing is copied, so the view lasts only as long as the underlying data.
  bytes = std::span<const std::uint8_t>(p, count);
  return true;
}

bool ByteReader::TrySkip(std::size_t count) {
  const std::uint8_t* ignored = nullptr;
  return Take(count, ignored);
}

void ByteWriter::WriteU16LE(std::uint16_t value) {
  m_bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::WriteU32LE(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    m_bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
}

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  // The span must not point into m_bytes itself, which may move as it grows.
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::WriteZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, std::uint8_t{0}); }

std::vector<std::uint8_t> ByteWriter::Take() {
  std::vector<std::uint8_t> bytes = std::move(m_bytes);
  // A moved-from vector has unspecified contents; clearing makes the writer reusable.
  m_bytes.clear();
  return bytes;
}

}  // namespace qv
