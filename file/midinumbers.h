#pragma once

// The numbers of standard MIDI files: big-endian words, variable-length
// numbers and the count of data bytes that follow a status byte.
//
// The pointer helpers neither check nor know the size of the block they are
// given: the caller makes sure the bytes are there (four for the 32-bit
// forms, two for the 16-bit reader, five for WriteVarLen).

#include <cstddef>
#include <cstdint>

namespace qv {

// The longest variable-length number that WriteVarLen produces (a 32-bit
// value in 7-bit groups).
inline constexpr std::size_t kMaxVarLenBytes = 5;

std::uint32_t ReadU32BE(const std::uint8_t* p);
std::uint16_t ReadU16BE(const std::uint8_t* p);

// Writes the value as 4 bytes, most significant first; returns out + 4.
std::uint8_t* WriteU32BE(std::uint8_t* out, std::uint32_t value);

// Writes the value as a variable-length number (7 bits a byte, the most
// significant group first, bit 7 set on every byte but the last): 1 byte for
// 0 to 127, up to 5 for 0xFFFFFFFF (8F FF FF FF 7F). Returns the position
// after the last byte written.
std::uint8_t* WriteVarLen(std::uint8_t* out, std::uint32_t value);

// The number of data bytes that follow a status byte, from bits 4 to 6 of
// it: 2 for 0x8n, 0x9n, 0xAn, 0xBn and 0xEn, 1 for 0xCn and 0xDn, 0 for 0xFn.
// A data byte (bit 7 clear) reads the same table and has no meaning.
int MidiDataByteCount(std::uint8_t status);

// 1 when the block holds at least 4 bytes and begins with "MThd", else 0
// (also 0 for a null block).
int IsMidiFileData(const std::uint8_t* bytes, std::size_t size);

}  // namespace qv
