/*
 * Checks guitar tab chord definitions: how rows of marks become fret entries, how a definition is
 * written to bytes and read back, and how a list finds one by title. A definition is built row by
 * row, and each mark that is not a plain string piece is kept as an entry with its position packed
 * into one byte. That packing limits rows and strings to 16 each. The byte form puts a count
 * before each part, so titles and entries are limited to 255.
 */
#include "qvcleancore/symbols/guitar_tab_definition.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace qv {
namespace {

// A string piece of the tab font: nothing marked.
const char kString = static_cast<char>(0xB3);
const std::string kNut = "\xD5\xD1\xD1\xD1\xD1\xB8";

// Lets the tests write a string piece as a readable '|', which is replaced by the font's own byte.
std::string Row(std::string marks) {
  for (char& c : marks) {
    if (c == '|') {
      c = kString;
    }
  }
  return marks;
}

TEST(FretEntry, PacksRowAndStringIntoOneByteAndBack) {
  const FretEntry entry(3, 5, 'O');
  // The row is the high four bits and the string the low four: row 3, string 5 gives 0x35.
  EXPECT_EQ(entry.GetPosition(), 0x35);
  EXPECT_EQ(entry.GetMark(), 'O');
  EXPECT_EQ(FretEntry::PackPosition(15, 15), 0xFF);
  // Position lists the string first, while the FretEntry constructor takes the row first. Mixing
  // them up would compile, since both are numbers.
  EXPECT_EQ(FretEntry::UnpackPosition(0x35), (FretEntry::Position{5, 3}));
  const auto unpacked = FretEntry::UnpackPosition(entry.GetPosition());
  EXPECT_EQ(FretEntry(unpacked.row, unpacked.string, entry.GetMark()), entry);
}

TEST(FretEntry, ARowOrStringOutsideANibbleIsRefused) {
  // Four bits hold 0 to 15. A value of 16 or -1 would spill into the other half or wrap, so it is
  // refused.
  for (const auto& [row, string] : std::vector<std::pair<int, int>>{{16, 0}, {0, 16}, {-1, 0}, {0, -1}}) {
    EXPECT_THROW(FretEntry(row, string, 'x'), std::out_of_range) << row << " " << string;
    EXPECT_FALSE(FretEntry::Fits(row, string));
  }
}

TEST(GuitarTabDefinition, FretRowsKeepPositionsOfSkippedStringsAndCountEmptyRows) {
  GuitarTabDefinition definition("C", "C", "x.....", kNut);
  EXPECT_TRUE(definition.AddFretRow(Row("O|O")));
  ASSERT_EQ(definition.GetFretEntries().size(), 2u);
  EXPECT_EQ(definition.GetFretEntries()[0].GetPosition(), 0x00);
  EXPECT_EQ(definition.GetFretEntries()[1].GetPosition(), 0x02);
  // String 1 has no entry, so the plain string piece is given back: 179 is 0xB3.
  EXPECT_EQ(definition.GetFret(0, 1), 179);
  EXPECT_EQ(definition.GetFret(0, 2), 'O');

  EXPECT_TRUE(definition.AddFretRow(Row("||||||")));
  EXPECT_EQ(definition.GetNumLines(), 2);
  EXPECT_EQ(definition.GetFretEntries().size(), 2u) << "a row of string pieces adds no entry but counts";
  definition.AddFretRow(Row("|O"));
  // The empty row before this one used up index 1, so the mark lands in row 2 on string 1, which
  // packs to 0x21.
  EXPECT_EQ(definition.GetFretEntries().back().GetPosition(), 0x21);
  EXPECT_EQ(definition.GetFret(2, 1), 'O');
}

TEST(GuitarTabDefinition, MarksComeFromTheFirstSixBytesOfTheirLinesOverSpaces) {
  const GuitarTabDefinition definition("G7", "G7", "x.", kNut + "extra");
  EXPECT_EQ(definition.GetTopMark(0), static_cast<unsigned>('x'));
  EXPECT_EQ(definition.GetTopMark(1), static_cast<unsigned>('.'));
  // The top line had only two marks; the remaining strings are filled with spaces. An index
  // outside the six strings also gives a space.
  EXPECT_EQ(definition.GetTopMark(5), static_cast<unsigned>(' '));
  EXPECT_EQ(definition.GetBottomMark(0), 0xD5u) << "unsigned, not a negative char";
  EXPECT_EQ(definition.GetBottomMark(5), 0xB8u);
  EXPECT_EQ(definition.GetBottomMark(6), static_cast<unsigned>(' '));
  EXPECT_EQ(definition.GetTopMark(-1), static_cast<unsigned>(' '));
  const GuitarTabDefinition empty;
  EXPECT_EQ(empty.GetNumLines(), 0);
  EXPECT_EQ(empty.GetBottomMark(3), static_cast<unsigned>(' '));
}

TEST(GuitarTabDefinition, RowsAndStringsBeyondSixteenAreRefused) {
  test::LogCapture log;
  GuitarTabDefinition definition("Long", "Long", "", kNut);
  std::string longRow(20, 'O');
  // A row that is too long is still accepted; only the marks from string 16 on are dropped.
  EXPECT_TRUE(definition.AddFretRow(longRow));
  EXPECT_EQ(definition.GetFretEntries().size(), 16u) << "strings 16 and up do not fit an entry";
  EXPECT_EQ(definition.GetFretEntries().back().GetPosition(), 0x0F);
  for (int row = 1; row < 16; ++row) {
    EXPECT_TRUE(definition.AddFretRow(Row("|O")));
  }
  EXPECT_EQ(definition.GetNumLines(), 16);
  EXPECT_FALSE(definition.AddFretRow(Row("O")));
  EXPECT_EQ(definition.GetNumLines(), 16) << "a seventeenth row is refused";
  // 16 entries from the first row and one from each of the 15 rows after it.
  EXPECT_EQ(definition.GetFretEntries().size(), 31u);
  // One warning for the cut row and one for the refused row, not one for each dropped mark.
  EXPECT_EQ(log.Find(spdlog::level::warn, "guitar tab Long").size(), 2u);
}

TEST(GuitarTabDefinition, SerializeGivesTheBlobAndTheBlobGivesTheDefinitionBack) {
  GuitarTabDefinition definition("Am", "A minor", "x.....", kNut);
  definition.AddFretRow(Row("||O|"));
  definition.AddFretRow(Row("|||OO"));
  definition.AddFretRow(Row("O"));
  const std::vector<std::uint8_t> blob = definition.Serialize();
  // The size adds up as 3 bytes for the short title, 8 for the long one, 7 for each line of marks,
  // 1 for the entry count, 8 for the four entries of two bytes, and 1 for the number of rows.
  ASSERT_EQ(blob.size(), 35u);
  EXPECT_EQ(blob[0], 2);
  EXPECT_EQ(blob[3], 7);
  EXPECT_EQ(blob[11], 6);
  EXPECT_EQ(blob[18], 6);
  EXPECT_EQ(blob[25], 4) << "the number of entries";
  EXPECT_EQ(blob[26], 0x02);
  EXPECT_EQ(blob[27], 'O');
  EXPECT_EQ(blob.back(), 3);

  std::vector<std::uint8_t> trailing = blob;
  // Bytes after the row count are ignored, so a blob may be followed by other data.
  trailing.push_back(0xEE);
  const auto read = GuitarTabDefinition::FromBlob(trailing);
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(*read, definition);

  // A length of 200 is above 127, so it would read back as negative if the count were taken as a
  // signed byte.
  const GuitarTabDefinition longTitles(std::string(200, 'L'), std::string(200, 'D'), "", kNut);
  const auto readLong = GuitarTabDefinition::FromBlob(longTitles.Serialize());
  ASSERT_TRUE(readLong);
  EXPECT_EQ(*readLong, longTitles);
}

TEST(GuitarTabDefinition, ABlobThatEndsEarlyOrDoesNotFitIsRefused) {
  GuitarTabDefinition definition("Am", "A minor", "x.....", kNut);
  definition.AddFretRow(Row("||O|"));
  const std::vector<std::uint8_t> blob = definition.Serialize();
  // Every shorter prefix must fail, wherever the cut falls: in a title, in the marks, among the
  // entries or before the row count.
  for (std::size_t size = 0; size < blob.size(); ++size) {
    EXPECT_FALSE(GuitarTabDefinition::FromBlob(std::span(blob.data(), size))) << size;
  }
  std::vector<std::uint8_t> sevenMarks = blob;
  // Byte 11 is the count of top marks, and there are only six strings.
  sevenMarks[11] = 7;
  EXPECT_FALSE(GuitarTabDefinition::FromBlob(sevenMarks));
  std::vector<std::uint8_t> manyRows = blob;
  manyRows.back() = 17;
  EXPECT_FALSE(GuitarTabDefinition::FromBlob(manyRows));

  // Fewer than six marks are fine: here two on top, none below, no entries and no rows. The
  // missing ones read as spaces.
  std::vector<std::uint8_t> fewerMarks = {1, 'C', 1, 'C', 2, 'x', 'o', 0, 0, 0};
  const auto read = GuitarTabDefinition::FromBlob(fewerMarks);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetTopMark(1), static_cast<unsigned>('o'));
  EXPECT_EQ(read->GetTopMark(2), static_cast<unsigned>(' '));
  EXPECT_EQ(read->GetBottomMark(0), static_cast<unsigned>(' '));
}

TEST(GuitarTabDefinition, OverlongTitlesAndEntriesAreCutSoThatTheirCountsFitAByte) {
  test::LogCapture log;
  GuitarTabDefinition definition(std::string(300, 'T'), "D", "", kNut);
  // Fills all 16 by 16 positions, which gives 256 entries, one more than a count byte can express.
  for (int row = 0; row < 16; ++row) {
    definition.AddFretRow(std::string(16, 'O'));
  }
  ASSERT_EQ(definition.GetFretEntries().size(), 256u);
  const auto blob = definition.Serialize();
  const auto read = GuitarTabDefinition::FromBlob(blob);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetListingTitle(), std::string(255, 'T'));
  // Only the written form is cut; the definition in memory keeps all 256. The number of rows is
  // stored separately and stays 16.
  EXPECT_EQ(read->GetFretEntries().size(), 255u);
  EXPECT_EQ(read->GetNumLines(), 16);
  // One warning for the title and one for the entries.
  EXPECT_EQ(log.Find(spdlog::level::warn, "only the first 255").size(), 2u);
}

TEST(GuitarTabDefinition, DumpNamesTitlesStringsAndRows) {
  GuitarTabDefinition definition("Am", "A minor", "", kNut);
  definition.AddFretRow(Row("O"));
  // The string count is 6 although the only row has a single mark.
  EXPECT_EQ(definition.Dump(), "listingTitle Am displayTitle A minor numStrings 6 numLines 1");
}

TEST(GuitarTabDefinitionList, FindMatchesExactlyAndAddKeepsTheFirstOfATitle) {
  GuitarTabDefinitionList list;
  EXPECT_EQ(FindGuitarTabDefinition(list, "C"), nullptr);
  EXPECT_TRUE(AddGuitarTabDefinition(list, GuitarTabDefinition("C", "C major", "", kNut)));
  // The listing title is the key. A second definition with the same one is refused and the first
  // stays, as the display title below shows.
  EXPECT_FALSE(AddGuitarTabDefinition(list, GuitarTabDefinition("C", "other", "", kNut)));
  EXPECT_TRUE(AddGuitarTabDefinition(list, GuitarTabDefinition("c", "c", "", kNut)));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(FindGuitarTabDefinition(list, "C")->GetDisplayTitle(), "C major");
  EXPECT_EQ(FindGuitarTabDefinition(list, "c")->GetDisplayTitle(), "c");
  // Neither case nor a trailing space is evened out, so "C " finds nothing.
  EXPECT_EQ(FindGuitarTabDefinition(list, "C "), nullptr);
}

}  // namespace
}  // namespace qv
