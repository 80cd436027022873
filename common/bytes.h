#pragma once

// Bounded reading and writing of little-endian binary data.
//
// ByteReader walks a span of bytes that it does not own. Every read checks
// the bytes left first: a read that would pass the end returns false, leaves
// its output and the position untouched, and reads nothing. Untrusted input
// (documents, device data) is read only through it.
//
// ByteWriter appends little-endian values to a growing buffer that it owns.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t Size() const { return m_bytes.size(); }
  std::size_t Position() const { return m_position; }
  std::size_t Remaining() const { return m_bytes.size() - m_position; }
  bool AtEnd() const { return m_position == m_bytes.size(); }

  bool TryReadU8(std::uint8_t& value);
  bool TryReadI8(std::int8_t& value);
  bool TryReadU16LE(std::uint16_t& value);
  bool TryReadI16LE(std::int16_t& value);
  bool TryReadU32LE(std::uint32_t& value);
  bool TryReadI32LE(std::int32_t& value);

  // A view of the next count bytes (inside the reader's span); false when
  // fewer are left.
  bool TryReadBytes(std::size_t count, std::span<const std::uint8_t>& bytes);

  // Moves past count bytes; false (and no move) when fewer are left.
  bool TrySkip(std::size_t count);

 private:
  // Consumes the next count bytes and points start at them; false (nothing
  // consumed) when fewer are left.
  bool Take(std::size_t count, const std::uint8_t*& start);

  std::span<const std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

class ByteWriter {
 public:
  void WriteU8(std::uint8_t value) { m_bytes.push_back(value); }
  void WriteI8(std::int8_t value) { WriteU8(static_cast<std::uint8_t>(value)); }
  void WriteU16LE(std::uint16_t value);
  void WriteI16LE(std::int16_t value) { WriteU16LE(static_cast<std::uint16_t>(value)); }
  void WriteU32LE(std::uint32_t value);
  void WriteI32LE(std::int32_t value) { WriteU32LE(static_cast<std::uint32_t>(value)); }
  void WriteBytes(std::span<const std::uint8_t> bytes);
  void WriteZeros(std::size_t count);
  // Makes room for `count` more bytes at once, so a large output is not
  // copied at every doubling.
  void Reserve(std::size_t count) { m_bytes.reserve(m_bytes.size() + count); }

  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  // Hands the buffer over and leaves the writer empty.
  std::vector<std::uint8_t> Take();

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace qv
