/*
 * Checks the low-level MIDI number helpers against fixed byte tables: variable-length and
 * big-endian numbers, data byte counts and the file header test. No test depends on another.
 */
#include "file/midinumbers.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte holds seven bits, and all but the last have the top bit set: 128 is 1 * 128 + 0, so 81
// 00. Values above 0x0FFFFFFF take a fifth byte.
TEST(MidiNumbersTest, VariableLengthNumbersAreWrittenMostSignificantGroupFirst) {
  struct Case {
    std::uint32_t value;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
      {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    // One byte longer than the longest number and filled with EE, so a write past the end shows
    // even after five bytes.
    std::array<std::uint8_t, qv::kMaxVarLenBytes + 1> out{};
    out.fill(0xEE);
    std::uint8_t* end = qv::WriteVarLen(out.data(), c.value);
    EXPECT_EQ(Bytes(out.data(), end), c.bytes) << "value 0x" << std::hex << c.value;
    EXPECT_EQ(out[c.bytes.size()], 0xEE) << "wrote past its last byte for 0x" << std::hex << c.value;
  }
}

TEST(MidiNumbersTest, BigEndianNumbersRoundTrip) {
  const std::array<std::uint8_t, 4> bytes = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(qv::ReadU32BE(bytes.data()), 0x12345678u);
  EXPECT_EQ(qv::ReadU16BE(bytes.data() + 2), 0x5678u);

  std::array<std::uint8_t, 4> out{};
  // The returned pointer lies just behind the four bytes, so calls can be chained.
  EXPECT_EQ(qv::WriteU32BE(out.data(), 0xFEDCBA98u), out.data() + 4);
  EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0xFE, 0xDC, 0xBA, 0x98}));
  EXPECT_EQ(qv::ReadU32BE(out.data()), 0xFEDCBA98u);
}

TEST(MidiNumbersTest, DataByteCountFollowsTheStatusHighNibble) {
  const std::vector<std::pair<std::uint8_t, int>> cases = {
      {0x80, 2}, {0x9F, 2}, {0xA3, 2}, {0xB0, 2}, {0xC5, 1}, {0xDF, 1},
      {0xE0, 2}, {0xF0, 0}, {0xF8, 0}, {0xFF, 0},
  };
  for (const auto& [status, count] : cases) {
    EXPECT_EQ(qv::MidiDataByteCount(status), count) << "status 0x" << std::hex << int{status};
  }
}

TEST(MidiNumbersTest, MidiFileDataIsRecognisedByItsHeaderChunkType) {
  const std::array<std::uint8_t, 6> header = {'M', 'T', 'h', 'd', 0, 0};
  const std::array<std::uint8_t, 4> track = {'M', 'T', 'r', 'k'};
  EXPECT_EQ(qv::IsMidiFileData(header.data(), header.size()), 1);
  // Four bytes are enough to decide; three are too few, and a null pointer gives 0 whatever size
  // is passed.
  EXPECT_EQ(qv::IsMidiFileData(header.data(), 4), 1);
  EXPECT_EQ(qv::IsMidiFileData(header.data(), 3), 0);
  EXPECT_EQ(qv::IsMidiFileData(track.data(), track.size()), 0);
  EXPECT_EQ(qv::IsMidiFileData(nullptr, 8), 0);
}

}  // namespace
