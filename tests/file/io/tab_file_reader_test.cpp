/*
 * Follows guitar tab files through three steps: TabFileReader checks the header and returns the
 * raw non-blank lines, ParseFieldLines removes comments, trailing blanks and the left margin, and
 * ParseGuitarTabDefinitions builds the diagrams. The order matters, because the last step takes a
 * character's position as its string number, which is right only once the margin is gone. The
 * steps are tested apart first, and the last test runs all three over the shipped file. Rows and
 * strings are counted from 0.
 */
#include "file/io/tab_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/os.h"
#include "qvcleancore/constants.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/run_paths.h"

namespace qv {
namespace {

// Characters of the tab font.
const std::string kNut = "\xD5\xD1\xD1\xD1\xD1\xB8";
// One string piece for each of the six strings and no mark; such a row counts as a line but stores
// nothing.
const std::string kBare = "\xB3\xB3\xB3\xB3\xB3\xB3";
constexpr char kString = '\xB3';

// Joins single bytes because a hex escape in a literal swallows the hex digits after it, so 0xB3
// followed by the digit 1 cannot be written in one piece.
std::string Bytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e, std::uint8_t f) {
  return std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                     static_cast<char>(d), static_cast<char>(e), static_cast<char>(f)};
}

// Runs both text steps, so tests may pass lines that still have margins and comments. A failure is
// reported by EXPECT, as ASSERT cannot leave a function that returns a value.
GuitarTabDefinitionList Parse(const std::vector<std::string>& lines) {
  auto cleaned = ParseFieldLines(lines);
  EXPECT_TRUE(cleaned);
  auto definitions = ParseGuitarTabDefinitions(*cleaned);
  EXPECT_TRUE(definitions);
  return *definitions;
}

using TabFileReaderTest = test::TempFolderTest;

// Only blank lines may come before the header and only letter case is forgiven: a leading space, a
// trailing carriage return or a comment line above it makes the file invalid. The message quotes
// the line untrimmed, so the carriage return shows up in it.
TEST_F(TabFileReaderTest, TheHeaderMustStandAloneOnItsLineInAnyLetterCase) {
  const struct {
    const char* text;
    const char* error;  // empty: loads
  } cases[] = {
      {"Quillotone Guitar Tab File\n[C]\n", ""},
      {"quillotone guitar tab file\n[C]\n", ""},
      {"\n \t\n\nQUILLOTONE GUITAR TAB FILE\n[C]", ""},
      {"Quillotone Guitar Tab File\r\n[C]\r\n",
       "invalid guitar tab file; got Quillotone Guitar Tab File\r expected Quillotone Guitar Tab File"},
      {" Quillotone Guitar Tab File\n[C]\n",
       "invalid guitar tab file; got  Quillotone Guitar Tab File expected Quillotone Guitar Tab File"},
      {"; my chords\nQuillotone Guitar Tab File\n[C]\n",
       "invalid guitar tab file; got ; my chords expected Quillotone Guitar Tab File"},
      {"[C]\n", "invalid guitar tab file; got [C] expected Quillotone Guitar Tab File"},
  };
  for (const auto& c : cases) {
    const auto result = io::TabFileReader(m_temp.WriteFile("tabs.lst", c.text)).ReadData();
    if (*c.error == '\0') {
      ASSERT_TRUE(result) << c.text << ": " << result.error().Message();
      EXPECT_EQ(*result, std::vector<std::string>{"[C]"}) << c.text;
    } else {
      ASSERT_FALSE(result) << c.text;
      EXPECT_EQ(result.error().Message(), c.error);
    }
  }
}

// Comments, tabs and carriage returns are passed on as they stand, since removing them is left to
// ParseFieldLines. Blanks followed by a carriage return still make a blank line.
TEST_F(TabFileReaderTest, LinesAfterTheHeaderComeAsReadWithoutTheBlankOnes) {
  const auto path = m_temp.WriteFile("tabs.lst",
                                     "Quillotone Guitar Tab File\n"
                                     "\n"
                                     "  ; comment  \n"
                                     "[C]\r\n"
                                     " \t \r\n"
                                     "\tC \n"
                                     "last line without a line feed");
  const auto result = io::TabFileReader(path).ReadData();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result,
            (std::vector<std::string>{"  ; comment  ", "[C]\r", "\tC ", "last line without a line feed"}));
}

// The header is looked for on the first non-blank line, so without one there is nothing to refuse
// and the read succeeds. Patch lists differ: there an empty file is an error.
TEST_F(TabFileReaderTest, AFileWithoutNonBlankLinesIsAnEmptyList) {
  for (const char* text : {"", "\n\n", " \r\n\t\n \v\f "}) {
    const auto result = io::TabFileReader(m_temp.WriteFile("tabs.lst", text)).ReadData();
    ASSERT_TRUE(result) << result.error().Message();
    EXPECT_TRUE(result->empty());
  }
}

TEST_F(TabFileReaderTest, AFileThatCannotBeOpenedOrReadFails) {
  const auto missing = m_temp / "missing.lst";
  const auto result = io::TabFileReader(missing).ReadData();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "Failed to open file: " + os::PathToNarrow(missing));

  // A folder: Windows refuses to open it, POSIX opens it and fails the read.
  const auto folder = io::TabFileReader(m_temp.Path()).ReadData();
  ASSERT_FALSE(folder);
#ifdef _WIN32
  EXPECT_EQ(folder.error().Message(), "Failed to open file: " + os::PathToNarrow(m_temp.Path()));
#else
  EXPECT_EQ(folder.error().Message(), "Error reading file: " + os::PathToNarrow(m_temp.Path()));
#endif
}

// The rows here start at column 0, so no margin is cut and the space before C stays. Leading
// blanks must survive, since the position of a character says which string it belongs to.
TEST(ParseFieldLines, DropsBlanksCommentsAndTrailingBlanksButKeepsLeadingOnes) {
  const auto result = ParseFieldLines({"[C] \r", "  ;comment", "   ", " C\t", "x  o o", kNut + "  ", kBare});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (std::vector<std::string>{"[C]", " C", "x  o o", kNut, kBare}));
}

TEST(ParseFieldLines, EachDiagramIsCutAtTheColumnOfItsRowsAndTheColumnCarriesOn) {
  // Two margin columns (a fret number may stand there); the second diagram
  // has no row that starts with a string piece and keeps the column.
  const std::vector<std::string> lines = {"  [C]", "  C", "  x  o o", "  " + kNut, "  " + kBare, "3 " + kBare,
                                          "  [D]", "  D", "  " + kNut, "\xFE\xB3", "x"};
  // The column is 2, where the first diagram's rows begin, and it applies to the title lines above
  // those rows as well. The last two lines are no longer than that margin, so nothing is left of
  // them and they are dropped.
  const auto result = ParseFieldLines(lines);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (std::vector<std::string>{"[C]", "C", "x  o o", kNut, kBare, kBare, "[D]", "D", kNut}));
}

TEST(ParseGuitarTabDefinitions, ADiagramGivesItsTitlesMarksAndRows) {
  const std::string row0 = Bytes(0xB3, 0xB3, 0xB3, 0xB3, '1', 0xB3);
  const std::string row1 = Bytes(0xB3, 0xB3, '2', 0xB3, 0xB3, 0xB3);
  const std::string row2 = Bytes(0xB3, '3', 0xB3, 0xB3, 0xB3, 0xB3);
  // The 0xCD after the nut is a seventh character with no string of its own, and the six bottom
  // marks must come out as if it were not there.
  const auto definitions = Parse({"[C]", "C", "x  o o", kNut + "\xCD", row0, row1, row2});
  ASSERT_EQ(definitions.size(), 1u);
  const GuitarTabDefinition& c = *definitions[0];
  EXPECT_EQ(c.GetListingTitle(), "C");
  EXPECT_EQ(c.GetDisplayTitle(), "C");
  EXPECT_EQ(c.GetNumLines(), 3);
  for (int string = 0; string < 6; ++string) {
    // The cast to an unsigned byte is needed because char may be signed, and 0xD5 would then turn
    // negative and not match.
    EXPECT_EQ(c.GetBottomMark(string), static_cast<std::uint8_t>(kNut[static_cast<std::size_t>(string)]));
    EXPECT_EQ(c.GetTopMark(string), static_cast<unsigned>("x  o o"[string]));
  }
  // GetFret takes the row and then the string: the 1 stands at index 4 of row 0. Plain string
  // pieces are not marks, so just the three digits are stored.
  EXPECT_EQ(c.GetFret(0, 4), '1');
  EXPECT_EQ(c.GetFret(1, 2), '2');
  EXPECT_EQ(c.GetFret(2, 1), '3');
  EXPECT_EQ(c.GetFret(2, 2), GuitarTabDefinition::kNoMark);
  EXPECT_EQ(c.GetFretEntries().size(), 3u);
}

TEST(ParseGuitarTabDefinitions, TitlesComeFromTheirLines) {
  const auto definitions = Parse({
      "First chords",  // the first line is a title line even without brackets
      "Open",
      kNut,
      "[[G7]]",
      "G seven",
      "x",
      kNut,
      "[Am]",  // no display-title line: the one before stays
      kNut,
      "[E]",
      "o",
      kNut,
  });
  ASSERT_EQ(definitions.size(), 4u);
  EXPECT_EQ(definitions[0]->GetListingTitle(), "First chords");
  EXPECT_EQ(definitions[0]->GetDisplayTitle(), "Open");
  EXPECT_EQ(definitions[1]->GetListingTitle(), "G7");
  EXPECT_EQ(definitions[1]->GetDisplayTitle(), "G seven");
  EXPECT_EQ(definitions[2]->GetListingTitle(), "Am");
  EXPECT_EQ(definitions[2]->GetDisplayTitle(), "G seven");
  // The marks line of the definition before does not carry over.
  EXPECT_EQ(definitions[2]->GetTopMark(0), static_cast<unsigned>(' '));
  // The lone o under [E] is read as marks and not as a display title, so G seven lasts through one
  // more definition.
  EXPECT_EQ(definitions[3]->GetDisplayTitle(), "G seven");
  EXPECT_EQ(definitions[3]->GetTopMark(0), static_cast<unsigned>('o'));

  // The very first definition without a display-title line has none.
  const auto first = Parse({"[C]", "x  o o", kNut});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->GetDisplayTitle(), "");
}

TEST(ParseGuitarTabDefinitions, RowsBelongToTheOpenDefinitionOnly) {
  const std::string marked = Bytes(0xB3, 0xFE, 0xB3, 0xB3, 0xB3, 0xB3);
  const auto definitions = Parse({
      kNut, marked, marked,  // before any title: no definition, rows ignored
      "[C]", "C", kNut, kBare, marked,
      "x  o o", marked, marked,  // a marks line ends the rows
      "[D]", "D", "xxo", "ignored between the marks and the nut", kNut, marked,
      kNut, kBare,  // a second nut line goes on with the same definition
  });
  ASSERT_EQ(definitions.size(), 2u);
  EXPECT_EQ(definitions[0]->GetListingTitle(), "C");
  // The bare row and the marked one after the nut count; the two behind the late marks line do
  // not.
  EXPECT_EQ(definitions[0]->GetNumLines(), 2);
  // The bare row counts but holds nothing.
  EXPECT_EQ(definitions[0]->GetFretEntries().size(), 1u);
  EXPECT_EQ(definitions[0]->GetFret(1, 1), 0xFE);
  EXPECT_EQ(definitions[1]->GetListingTitle(), "D");
  // One row under the first nut and one under the second, which does not restart the count.
  EXPECT_EQ(definitions[1]->GetNumLines(), 2);
  EXPECT_EQ(definitions[1]->GetTopMark(2), static_cast<unsigned>('o'));
}

// The 3 stands in the margin of a bare row, so it must not turn up as a mark and the two
// definitions must be equal.
TEST(ParseGuitarTabDefinitions, IndentedDiagramsParseAsIfNotIndented) {
  const std::string row = Bytes(0xB3, 0xB3, 0xFE, 0xB3, 0xB3, 0xB3);
  const auto plain = Parse({"[C]", "C", "x  o o", kNut, row, kBare, row});
  const auto indented = Parse({"  [C]", "  C", "  x  o o", "  " + kNut, "  " + row, "3 " + kBare, "  " + row});
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(indented.size(), 1u);
  EXPECT_EQ(*indented[0], *plain[0]);
}

TEST(ParseGuitarTabDefinitions, WhatADefinitionCannotStoreIsDroppedSilently) {
  std::vector<std::string> lines = {"[Long]", "Long", kNut};
  lines.push_back(kBare + kBare + kBare + "\xFE");  // a mark on string 18
  // The marks lie at index 18 of the first row and index 6 of the last, both past string 5, so
  // none is stored. With 21 rows given, the count stops at kMaxRows.
  for (int i = 0; i < 20; ++i) {
    lines.push_back(std::string(6, kString) + (i == 19 ? "\xFE" : ""));
  }
  // Has to exist before the parse to catch what the parser logs.
  test::LogCapture log;
  const auto definitions = Parse(lines);
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(definitions[0]->GetNumLines(), GuitarTabDefinition::kMaxRows);
  EXPECT_TRUE(definitions[0]->GetFretEntries().empty());
  EXPECT_EQ(log.Count(), 0u);
  // What is stored round-trips through the blob.
  const auto back = GuitarTabDefinition::FromBlob(definitions[0]->Serialize());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *definitions[0]);
}

TEST(ParseGuitarTabDefinitions, NothingOrOddLinesMakeNoDefinition) {
  EXPECT_TRUE(Parse({}).empty());
  // Calls the parser directly, since ParseFieldLines would remove the empty lines first. A title
  // with no nut line after it makes no definition.
  EXPECT_TRUE(ParseGuitarTabDefinitions({"", "", "[C]", ""})->empty());
}

TEST(ShippedGuitarTabs, TheProgramsTabFileLoadsIntoDistinctDiagrams) {
  const auto path = std::filesystem::path(test::SourceDir()) / "support" / std::string(kTabListFileName);
  const auto lines = io::TabFileReader(path).ReadData();
  ASSERT_TRUE(lines) << lines.error().Message();
  const auto definitions = Parse(*lines);
  ASSERT_GE(definitions.size(), 21u);

  std::set<std::string> titles;
  for (const auto& definition : definitions) {
    EXPECT_TRUE(titles.insert(definition->GetListingTitle()).second) << definition->GetListingTitle();
    EXPECT_GE(definition->GetNumLines(), 8) << definition->Dump();
    // 0xD5 is the first byte of the nut line, so finding it at string 0 shows that the margin was
    // cut at the right column.
    EXPECT_EQ(definition->GetBottomMark(0), 0xD5u) << definition->Dump();
    const auto back = GuitarTabDefinition::FromBlob(definition->Serialize());
    ASSERT_TRUE(back) << definition->Dump();
    EXPECT_EQ(*back, *definition);
  }
  for (const char* name : {"C", "D", "E", "F", "G", "A", "B", "Am", "Dm", "Em", "C7", "G7", "D7", "E7", "A7"}) {
    EXPECT_NE(FindGuitarTabDefinition(definitions, name), nullptr) << name;
  }

  // C major, x32010: the A string at the third fret, D at the second, B at
  // the first; each fret's row is followed by its fret line.
  const auto c = FindGuitarTabDefinition(definitions, "C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetDisplayTitle(), "C");
  const std::string topMarks = "x  o o";
  for (int string = 0; string < 6; ++string) {
    EXPECT_EQ(c->GetTopMark(string), static_cast<unsigned>(topMarks[static_cast<std::size_t>(string)]));
  }
  EXPECT_EQ(c->GetNumLines(), 8);
  // Fret n has its row at 2 * (n - 1), so the first three frets are rows 0, 2 and 4, and four
  // frets with their fret lines make the 8 rows.
  EXPECT_EQ(c->GetFret(0, 4), 0xFE);
  EXPECT_EQ(c->GetFret(2, 2), 0xFE);
  EXPECT_EQ(c->GetFret(4, 1), 0xFE);
  EXPECT_EQ(c->GetFret(0, 0), GuitarTabDefinition::kNoMark);
  // Fret lines are stored as marks too, since their characters differ from the plain string piece:
  // 0xC3 opens the one in row 1 and 0xD9 closes the one in row 7.
  EXPECT_EQ(c->GetFret(1, 0), 0xC3);
  EXPECT_EQ(c->GetFret(7, 5), 0xD9);
}

}  // namespace
}  // namespace qv
