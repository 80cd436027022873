/*
 * Converts system-exclusive messages between three forms: file bytes, the event's bytes without
 * the leading status byte, and editable hexadecimal text. Reading collects the file in chunks
 * under a size limit and strips the status byte last, while writing puts it back in front. The
 * text pair works on event bytes alone, and the blank SysExText puts before each byte is a
 * separator to ParseSysExText, so its output parses back to the same bytes.
 */
#include "file/io/syx_file.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <fmt/format.h>

#include "common/os.h"

namespace qv::io {

namespace syx_file {

constexpr std::string_view kSeparators = ", ;:\t";
constexpr std::size_t kReadChunk = 64 * 1024;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of one piece; -1 when the piece is not one.
int PieceByte(std::string_view piece) {
  // Only one marker is taken off: "0x1h" loses its prefix and is then refused at the "h". A bare
  // "0x" or "h" is too short to strip and fails as a digit.
  if (piece.size() > 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X')) {
    piece.remove_prefix(2);
  } else if (piece.size() > 1 && (piece.back() == 'h' || piece.back() == 'H')) {
    piece.remove_suffix(1);
  }
  if (piece.empty()) return -1;
  int value = 0;
  for (const char c : piece) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
    // Testing after each digit keeps value from overflowing on long pieces, yet lets leading zeros
    // through: "0041" gives 65, "100" stops at 256.
    if (value > 0xFF) return -1;
  }
  return value;
}

}  // namespace syx_file

std::vector<std::uint8_t> SysExDataOfFileBytes(std::span<const std::uint8_t> content) {
  // Later status bytes stay: F0 41 F7 F0 42 F7 becomes 41 F7 F0 42 F7.
  if (!content.empty() && content.front() == kSysExStatus) {
    content = content.subspan(1);
  }
  return {content.begin(), content.end()};
}

Expected<std::vector<std::uint8_t>> ReadSyxFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    return Fail(Error("Failed to open file: " + os::PathToNarrow(path)));
  }
  const auto tooLarge = [&path] {
    return Fail(Error(fmt::format("The file {} is larger than {} bytes, the most a system-exclusive message may hold.",
                                  os::PathToNarrow(path), kMaxSyxFileBytes)));
  };
  // The size the file claims is checked first, and the reading itself stops
  // at the limit as well: a file that grows, or a device, is never read
  // whole.
  file.seekg(0, std::ios::end);
  const std::streamoff claimed = file.tellg();
  if (claimed > static_cast<std::streamoff>(kMaxSyxFileBytes)) {
    return tooLarge();
  }
  // A stream that cannot seek reports -1, which passes the size test; its fail state must be
  // cleared or the loop would read nothing.
  file.clear();
  file.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> content;
  std::array<char, syx_file::kReadChunk> chunk{};
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last, short read sets the fail state but still delivers bytes, so they are counted and
    // stored before the loop tests the stream again.
    const auto got = static_cast<std::size_t>(file.gcount());
    if (content.size() + got > kMaxSyxFileBytes) {
      return tooLarge();
    }
    content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  // Reaching the end also sets the fail state, so only bad() tells a real error apart.
  if (file.bad()) {
    return Fail(Error("Error reading file: " + os::PathToNarrow(path)));
  }
  return SysExDataOfFileBytes(content);
}

Expected<bool> WriteSyxFile(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
  std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (file.is_open() && !data.empty()) {
    const char status = static_cast<char>(kSysExStatus);
    file.write(&status, 1);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  file.close();
  // Closing flushes the buffer, so this one test covers a failed open, write or flush.
  if (!file) {
    return Fail(Error("Failed to write file: " + os::PathToNarrow(path)));
  }
  return true;
}

std::string SysExText(std::span<const std::uint8_t> data) {
  std::string text;
  text.reserve(data.size() * 3);
  for (const std::uint8_t byte : data) {
    fmt::format_to(std::back_inserter(text), " {:02X}", byte);
  }
  return text;
}

Expected<std::vector<std::uint8_t>> ParseSysExText(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(syx_file::kSeparators, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const int byte = syx_file::PieceByte(piece);
      if (byte < 0) {
        return Fail(Error(fmt::format("\"{}\" is not a byte: give each byte as two hexadecimal digits, 00 to FF.",
                                      piece)));
      }
      bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    // When no separator is left, end is the text's size and start passes it, which ends the loop:
    // "41,10" gives starts 0, 3 and 6.
    start = end + 1;
  }
  return bytes;
}

}  // namespace qv::io
