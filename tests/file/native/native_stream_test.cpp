// The byte layer of the native document: bounded reads, bodies that read 0
// beyond their end, records filled by offset, and the status word.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "file/native/native_stream.h"

namespace qv::native {
namespace {

TEST(NativeStreamTest, AReadPastTheEndFailsTheInputForGood) {
  const std::vector<std::uint8_t> bytes{0x34, 0x12, 0x01};
  NativeInput in(bytes);
  std::uint16_t word = 0;
  ASSERT_TRUE(in.ReadU16(word));
  EXPECT_EQ(word, 0x1234);
  // One byte is left and two are needed. The failed read leaves the variable alone, so the earlier
  // value is still there.
  EXPECT_FALSE(in.ReadU16(word));
  EXPECT_EQ(word, 0x1234);
  EXPECT_FALSE(in.Good());
  std::uint8_t byte = 0;
  EXPECT_FALSE(in.ReadU8(byte));  // the byte is there, but the input has failed
  RecordBody body;
  EXPECT_FALSE(in.ReadBody(1, body));
  EXPECT_EQ(body.Size(), 0U);
  // Rewinding clears the failure and goes back to the first byte; only then do all three bytes fit
  // into one body.
  in.Rewind();
  EXPECT_TRUE(in.Good());
  EXPECT_TRUE(in.ReadBody(3, body));
  EXPECT_EQ(in.Remaining(), 0U);
}

TEST(NativeStreamTest, BodyFieldsBeyondTheBytesReadAsZero) {
  const RecordBody body(std::vector<std::uint8_t>{0xFF, 0xFF, 'a', 'b', 0x78});
  EXPECT_EQ(body.I16(0), -1);
  EXPECT_EQ(body.U16(4), 0x78);
  // The field starts at 'a' and runs one byte past the end: 0x61, 0x62 and 0x78 fill the low
  // bytes, and the missing fourth counts as 0.
  EXPECT_EQ(body.I32(2), 0x00786261);
  EXPECT_EQ(body.U32(1000), 0U);
  EXPECT_EQ(body.Text(2, 80), "abx");
  EXPECT_EQ(body.Text(2, 1), "a");
}

TEST(NativeStreamTest, ARecordBuilderKeepsTextsShortOfTheirFieldAndFieldsInsideTheRecord) {
  RecordBuilder record(8);
  // Three of the four bytes take characters and the last stays 0, so a text that is too long still
  // ends inside its field.
  record.PutText(0, 4, "abcdef");
  record.PutI32(4, -2);
  // A word at offset 7 would need byte 8 of an eight-byte record. The whole write is dropped, so
  // byte 7 keeps the 0xFF from the -2 before it.
  record.PutU16(7, 0xAAAA);  // would pass the end: not written
  EXPECT_EQ(record.Bytes(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(NativeStreamTest, TheStatusWordEncodesAccidentalVisibilityAndEditability) {
  struct Case {
    int accidental;
    bool visible;
    bool editable;
    std::uint16_t word;
  };
  // Accidental 1 sets no bit, the others set one each. Hidden adds 0x1000 and not editable adds
  // 0x2000, so the last row is 0x1000 + 0x2000 + 0x0020 = 0x3020.
  const Case cases[] = {
      {1, true, true, 0x0000},  {3, true, true, 0x0010},   {2, true, true, 0x0020},  {4, true, true, 0x0040},
      {6, true, true, 0x0100},  {5, true, true, 0x0200},   {8, true, true, 0x0400},  {7, true, true, 0x0800},
      {1, false, true, 0x1000}, {1, true, false, 0x2000}, {2, false, false, 0x3020},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.word);
    ObjectAttributes attributes;
    attributes.accidental = static_cast<Accidental>(test.accidental);
    attributes.isVisible = test.visible;
    attributes.isEditable = test.editable;
    attributes.isPrintable = false;  // not stored
    EXPECT_EQ(StatusWordFromAttributes(attributes), test.word);
    // Bit 0 is set on purpose: it must not change any attribute read back. The printable flag went
    // in as false and has to come back as true.
    const ObjectAttributes back = AttributesFromStatusWord(static_cast<std::uint16_t>(test.word | 1));
    EXPECT_EQ(static_cast<int>(back.accidental), test.accidental);
    EXPECT_EQ(back.isVisible, test.visible);
    EXPECT_EQ(back.isEditable, test.editable);
    EXPECT_TRUE(back.isPrintable);
  }
  // Several accidental bits: the first of 0x800, 0x400, ... 0x10 wins.
  EXPECT_EQ(AttributesFromStatusWord(0x0830).accidental, static_cast<Accidental>(7));
  EXPECT_EQ(AttributesFromStatusWord(0x0030).accidental, Accidental::Flat);
}

TEST(NativeStreamTest, WrittenIdsHoldEveryIdOnceWhetherInTheTableOrBeyondIt) {
  WrittenIds ids;
  ids.reserve(100);  // the table holds ids below about 800
  // The ids sit on both sides of 64 and of the table's end near 800, and reach up to the largest
  // 64-bit value. Each is inserted twice to show that a repeat does no harm.
  const std::vector<std::uint64_t> held{0, 1, 63, 64, 799, 800, 801, 5000, 1ULL << 40, ~std::uint64_t{0}};
  for (const std::uint64_t id : held) {
    EXPECT_FALSE(ids.contains(id)) << id;
    ids.insert(id);
    ids.insert(id);
    EXPECT_TRUE(ids.contains(id)) << id;
  }
  // Neighbours of the held ids must stay absent, which would catch an id that lands on another
  // one's place.
  for (const std::uint64_t id : {2ULL, 62ULL, 65ULL, 798ULL, 802ULL, 4999ULL, (1ULL << 40) + 1}) {
    EXPECT_FALSE(ids.contains(id)) << id;
  }
  // Clearing has to empty both the table and the ids kept beyond it.
  ids.clear();
  for (const std::uint64_t id : held) {
    EXPECT_FALSE(ids.contains(id)) << id;
  }
  // Without room made first every id goes beyond the table.
  WrittenIds unreserved;
  unreserved.insert(3);
  EXPECT_TRUE(unreserved.contains(3));
  EXPECT_FALSE(unreserved.contains(4));
}

}  // namespace
}  // namespace qv::native
