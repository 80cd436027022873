/*
 * Checks the byte reader and writer against arrays written out by hand in little-endian order. The
 * reader reports failure through its return value, so the tests also look at the out parameter and
 * the position, which a failed read must leave alone. The writer's output is compared with literal
 * bytes first and then read back, so a mistake shared by both classes still shows in the first
 * comparison.
 */
#include "common/bytes.h"

#include <array>

#include <gtest/gtest.h>

namespace {

TEST(ByteReaderTest, ReadsLittleEndianValuesInOrder) {
  // The reads take 1 + 2 + 2 + 4 + 2 = 11 of the twelve bytes; the one left over keeps Remaining
  // from being zero, so the final check also catches a reader that runs on to the end.
  const std::array<std::uint8_t, 12> bytes = {0x80, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0xCC};
  qv::ByteReader reader(bytes);
  std::int8_t i8 = 0;
  std::uint16_t u16 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::span<const std::uint8_t> view;
  ASSERT_TRUE(reader.TryReadI8(i8));
  ASSERT_TRUE(reader.TryReadU16LE(u16));
  ASSERT_TRUE(reader.TryReadI16LE(i16));
  ASSERT_TRUE(reader.TryReadU32LE(u32));
  ASSERT_TRUE(reader.TryReadBytes(2, view));
  EXPECT_EQ(i8, -128);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(view.size(), 2u);
  EXPECT_EQ(view[1], 0xBB);
  EXPECT_EQ(reader.Position(), 11u);
  EXPECT_EQ(reader.Remaining(), 1u);
}

TEST(ByteReaderTest, AReadPastTheEndFailsAndMovesNothing) {
  const std::array<std::uint8_t, 3> bytes = {1, 2, 3};
  qv::ByteReader reader(bytes);
  ASSERT_TRUE(reader.TrySkip(1));
  std::uint32_t u32 = 99;
  std::int32_t i32 = 99;
  std::span<const std::uint8_t> view;
  // Two bytes are left after the skip, so requests for four and for three must both fail.
  EXPECT_FALSE(reader.TryReadU32LE(u32));
  EXPECT_FALSE(reader.TryReadI32LE(i32));
  EXPECT_FALSE(reader.TryReadBytes(3, view));
  EXPECT_FALSE(reader.TrySkip(3));
  EXPECT_EQ(u32, 99u);
  EXPECT_EQ(i32, 99);
  EXPECT_EQ(reader.Position(), 1u);
  std::uint16_t u16 = 0;
  // Bytes 2 and 3 are still unread, low byte first: 0x02 + 0x03 * 256 = 0x0302.
  ASSERT_TRUE(reader.TryReadU16LE(u16));
  EXPECT_EQ(u16, 0x0302);
  EXPECT_TRUE(reader.AtEnd());
  std::uint8_t u8 = 7;
  EXPECT_FALSE(reader.TryReadU8(u8));
  EXPECT_EQ(u8, 7);
  EXPECT_TRUE(reader.TryReadBytes(0, view));  // nothing asked, nothing past the end
}

TEST(ByteReaderTest, AnEmptySpanHasNothingToRead) {
  qv::ByteReader reader(std::span<const std::uint8_t>{});
  std::uint8_t u8 = 0;
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.TryReadU8(u8));
}

TEST(ByteWriterTest, WritesLittleEndianValuesThatTheReaderReadsBack) {
  qv::ByteWriter writer;
  writer.WriteU8(0xAB);
  writer.WriteI8(-1);
  writer.WriteU16LE(0x1234);
  writer.WriteI16LE(-12);
  writer.WriteU32LE(0xDEADBEEF);
  writer.WriteI32LE(-2);
  const std::array<std::uint8_t, 2> tail = {7, 8};
  writer.WriteBytes(tail);
  writer.WriteZeros(3);
  const std::vector<std::uint8_t> expected = {0xAB, 0xFF, 0x34, 0x12, 0xF4, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE,
                                              0xFE, 0xFF, 0xFF, 0xFF, 7,    8,    0,    0,    0};
  EXPECT_EQ(writer.Bytes(), expected);

  // Take hands the bytes over and leaves the writer empty, as the size of zero shows.
  const std::vector<std::uint8_t> bytes = writer.Take();
  EXPECT_EQ(writer.Size(), 0u);
  qv::ByteReader reader(bytes);
  std::uint8_t u8 = 0;
  std::int8_t i8 = 0;
  std::uint16_t u16 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  ASSERT_TRUE(reader.TryReadU8(u8) && reader.TryReadI8(i8) && reader.TryReadU16LE(u16) && reader.TryReadI16LE(i16) &&
              reader.TryReadU32LE(u32) && reader.TryReadI32LE(i32));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i8, -1);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i16, -12);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(i32, -2);
}

}  // namespace
