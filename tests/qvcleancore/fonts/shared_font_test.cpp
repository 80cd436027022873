/*
 * Checks how a font description is read from a block of 16-bit little-endian words, and how font
 * handles share one description record between copies. Reading moves the cursor past a block only
 * when the whole block is there. Handles share a record until one of them detaches or is assigned
 * anew; that handle then gets a record of its own and the others keep theirs.
 */
#include "qvcleancore/fonts/shared_font.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/bytes.h"

namespace {

// A font block: the thirteen number words, then the face-name words (padded
// with zeros to 32 unless faceWords says otherwise).
std::vector<std::uint8_t> FontBlock(const std::vector<std::uint16_t>& numbers,
                                    const std::vector<std::uint16_t>& faceWords, std::size_t trailing = 0) {
  // With 13 numbers and up to 32 face words the block is 45 words, or 90 bytes. The trailing bytes
  // let a test see that reading stops there.
  qv::ByteWriter writer;
  for (const std::uint16_t word : numbers) {
    writer.WriteU16LE(word);
  }
  for (const std::uint16_t word : faceWords) {
    writer.WriteU16LE(word);
  }
  for (std::size_t i = faceWords.size(); i < 32; ++i) {
    writer.WriteU16LE(0);
  }
  writer.WriteZeros(trailing);
  return writer.Take();
}

// Each ASCII character becomes one word with a zero high byte.
std::vector<std::uint16_t> Chars(std::string_view text) { return {text.begin(), text.end()}; }

qv::FontDescription Arial(std::int32_t height) {
  qv::FontDescription font;
  font.height = height;
  font.weight = 400;
  font.faceName = "Arial";
  return font;
}

TEST(FontDescriptionTest, ReadsTheFortyFiveWordsOfAFontBlock) {
  // Height 0xFFF4 is -12; the italic word's high byte alone does not count.
  std::vector<std::uint16_t> face = Chars("Arial");
  face.push_back(0);
  face.push_back('X');  // after the end of the name: passed over
  // The number words are signed, so 0x8000 is -32768. The byte-sized fields take only a word's low
  // byte: 0x01CC gives 0xCC and 0xAB01 gives 1. The italic, underline and strike-out flags come
  // out as 0 or 1, so 0x0002 reads as 1.
  const std::vector<std::uint8_t> block =
      FontBlock({0xFFF4, 5, 0x8000, 7, 700, 0xFF00, 0x0101, 0x0002, 0x01CC, 3, 2, 0xAB01, 34}, face, 4);
  qv::ByteReader cursor(block);
  const std::optional<qv::FontDescription> font = qv::FontDescription::Read(cursor);
  ASSERT_TRUE(font.has_value());
  // 45 words of 2 bytes: the words after the end of the name are consumed too, and the 4 trailing
  // bytes are left.
  EXPECT_EQ(cursor.Position(), 90u);
  EXPECT_EQ(font->height, -12);
  EXPECT_EQ(font->width, 5);
  EXPECT_EQ(font->escapement, -32768);
  EXPECT_EQ(font->orientation, 7);
  EXPECT_EQ(font->weight, 700);
  EXPECT_EQ(font->italic, 0);
  EXPECT_EQ(font->underline, 1);
  EXPECT_EQ(font->strikeOut, 1);
  EXPECT_EQ(font->charSet, 0xCC);
  EXPECT_EQ(font->outPrecision, 3);
  EXPECT_EQ(font->clipPrecision, 2);
  EXPECT_EQ(font->quality, 1);
  EXPECT_EQ(font->pitchAndFamily, 34);
  EXPECT_EQ(font->faceName, "Arial");
}

TEST(FontDescriptionTest, ConsumesFortyFiveWordsWhateverTheFaceName) {
  const std::vector<std::uint16_t> numbers(13, 0);
  const std::vector<std::uint16_t> faces[] = {
      {},                                         // empty name
      Chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"),  // 32 characters, no terminator
      {0x4141, 0x0142},                           // high bytes ignored: "AB"
  };
  const std::string_view names[] = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", "AB"};
  for (std::size_t i = 0; i < std::size(faces); ++i) {
    const std::vector<std::uint8_t> block = FontBlock(numbers, faces[i], 2);
    qv::ByteReader cursor(block);
    const std::optional<qv::FontDescription> font = qv::FontDescription::Read(cursor);
    ASSERT_TRUE(font.has_value());
    // A name ends at its first zero word or, without one, after 32 words.
    EXPECT_EQ(font->faceName, names[i]);
    EXPECT_EQ(cursor.Position(), 90u);
  }
}

TEST(FontDescriptionTest, AnIncompleteBlockIsRefusedWithoutMovingTheCursor) {
  std::vector<std::uint8_t> block = FontBlock(std::vector<std::uint16_t>(13, 1), Chars("Arial"));
  // Leaves 89 of the 90 bytes. The cursor then starts at 1, so a failed read that went back to 0
  // instead of to its own start would be caught.
  block.pop_back();
  qv::ByteReader cursor(block);
  ASSERT_TRUE(cursor.TrySkip(1));
  EXPECT_FALSE(qv::FontDescription::Read(cursor).has_value());
  EXPECT_EQ(cursor.Position(), 1u);

  qv::SharedFont font(Arial(-12));
  EXPECT_FALSE(font.Assign(cursor));
  EXPECT_EQ(font.Get()->height, -12);  // unchanged
}

TEST(SharedFontTest, CopiesShareOneRecordAndDetachCopiesOnlyWhenShared) {
  qv::SharedFont original(Arial(-12));
  // The address serves as the record's identity. It stays good through the test because original
  // holds on to this record to the end.
  const qv::FontDescription* record = original.Get();
  {
    qv::SharedFont copy = original;
    EXPECT_EQ(copy.Get(), record);
    EXPECT_TRUE(copy == original);

    qv::FontDescription* mine = copy.Detach();  // shared: a private copy
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, record);
    mine->height = -20;
    EXPECT_EQ(original.Get()->height, -12);
    EXPECT_FALSE(copy == original);
  }
  // Alone again: Detach writes in place.
  EXPECT_EQ(original.Detach(), record);

  qv::SharedFont assigned;
  assigned = original;
  EXPECT_EQ(assigned.Get(), record);
  // The handle gets a new record instead of writing into the shared one, so original still reads
  // -12.
  assigned.Assign(Arial(-30));
  EXPECT_NE(assigned.Get(), record);
  EXPECT_EQ(original.Get()->height, -12);
}

TEST(SharedFontTest, EqualityComparesDescriptionsAndEmptiness) {
  const qv::SharedFont empty;
  const qv::SharedFont alsoEmpty;
  const qv::SharedFont a(Arial(-12));
  const qv::SharedFont b(Arial(-12));
  qv::FontDescription lower = Arial(-12);
  lower.faceName = "arial";
  const qv::SharedFont c(lower);

  EXPECT_TRUE(empty == alsoEmpty);
  EXPECT_FALSE(empty == a);
  EXPECT_FALSE(a == empty);
  EXPECT_TRUE(a == b);  // separate records, equal descriptions
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_FALSE(a == c);  // face names compare byte for byte
  EXPECT_EQ(empty.Get(), nullptr);
}

TEST(SharedFontTest, EmptyHandlesStayEmptyAndHaveNothingToDetach) {
  qv::SharedFont empty;
  qv::SharedFont copy(empty);
  EXPECT_EQ(copy.Get(), nullptr);
  // There is no record to copy, so the result is null and a caller has to check it before writing
  // through it.
  EXPECT_EQ(copy.Detach(), nullptr);
}

TEST(SharedFontTest, AssignFromAFontBlockTakesANewRecordOfItsOwn) {
  // Has no trailing bytes, so the cursor must stand at the end after the read. The two handles
  // below start on one record, and only the assigned one may change.
  const std::vector<std::uint8_t> block = FontBlock({0xFFF4, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 0, 0}, Chars("Arial"));
  qv::SharedFont shared(Arial(-30));
  qv::SharedFont handle = shared;
  qv::ByteReader cursor(block);
  ASSERT_TRUE(handle.Assign(cursor));
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(handle.Get()->height, -12);
  EXPECT_EQ(handle.Get()->italic, 1);
  EXPECT_EQ(handle.Get()->faceName, "Arial");
  EXPECT_EQ(shared.Get()->height, -30);
}

}  // namespace
