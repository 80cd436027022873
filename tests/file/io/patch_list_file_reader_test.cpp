/*
 * Feeds text to PatchListFileReader and compares the names, or the error message, that GetData
 * returns. A list is a header line, a blank line and then one name per line, and a name's position
 * is its number. The tests go from bad headers through padding and comments to MergeNameLists,
 * which lays one list over another. The last ones read the shipped lists from the source folder
 * and so depend on the contents of those files.
 */
#include "file/io/patch_list_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qvcleancore/constants.h"
#include "tests/support/run_paths.h"

namespace qv {
namespace {

using Indices = io::PatchListFileReader::ShouldAddIndices;

// The texts and messages below spell this header out in full, so they have to change together with
// the constant.
const std::string kHeader(kPatchListHeader);

Expected<std::vector<std::string>> Read(const std::string& text, Indices indices, std::int32_t count = 128,
                                        const std::string& header = kHeader) {
  std::istringstream stream(text);
  return io::PatchListFileReader(stream, count, header).GetData(indices);
}

// Half-open range: Numbers(3, 128) gives "3" to "127", the 125 strings that fill up a list after
// three names.
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> numbers;
  for (int i = from; i < to; ++i) {
    numbers.push_back(std::to_string(i));
  }
  return numbers;
}

// Lines are trimmed before they are compared and quoted, which is why the message shows Piano
// without its spaces and carriage return. Blank lines and comments before the header are skipped,
// so a file of nothing else counts as empty.
TEST(PatchListFileReader, BadFilesFailWithTheirMessages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Invalid patch file; file appears to be empty"},
      {"\n  \n# a comment\n\t\n", "Invalid patch file; file appears to be empty"},
      {"Quillotone Drum File\n\nKick\n", "Invalid header line; expected Quillotone Patch File; found Quillotone Drum File"},
      {"  Quillotone Patch File Extra  \n\n", "Invalid header line; expected Quillotone Patch File; found Quillotone Patch File Extra"},
      {"Quillotone Patch File\nPiano\n\n", "Invalid line after header line; expected blank line; found Piano"},
      {"Quillotone Patch File\n   Piano  \r\n", "Invalid line after header line; expected blank line; found Piano"},
  };
  for (const auto& c : cases) {
    // Indices only affect how numbers without a name are shown, so they must not change a failure.
    for (const Indices indices : {Indices::No, Indices::Yes}) {
      const auto result = Read(c.text, indices);
      ASSERT_FALSE(result) << c.text;
      EXPECT_EQ(result.error().Message(), c.message) << c.text;
    }
  }
}

// A stream that failed to open yields no lines, so the result is the same as for an empty file. A
// caller that must tell the two apart has to check is_open itself, as Load does below.
TEST(PatchListFileReader, AStreamThatCouldNotBeOpenedReadsAsAnEmptyFile) {
  std::ifstream missing(std::filesystem::path("no such folder") / "patch.lst");
  const auto result = io::PatchListFileReader(missing, 128, kHeader).GetData(Indices::Yes);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "Invalid patch file; file appears to be empty");
}

// The last text has one comment before the required blank line and one after it. Neither is taken
// for the blank line or for a name, so Piano is still number 0.
TEST(PatchListFileReader, TheHeaderIsFoundWhateverItsCaseAndSurroundings) {
  for (const char* text : {"quillotone patch file\n\nPiano\n", "QUILLOTONE PATCH FILE\n\nPiano",
                           " \t Quillotone Patch File\r\n\r\nPiano\r\n", "# made by hand\n\n\nQuillotone Patch File\n\nPiano\n",
                           "Quillotone Patch File\n# between\n\n# comments\nPiano\n"}) {
    const auto result = Read(text, Indices::No);
    ASSERT_TRUE(result) << text << ": " << result.error().Message();
    ASSERT_EQ(result->size(), 128u) << text;
    EXPECT_EQ(result->front(), "Piano") << text;
  }
}

// Without the blank line after the header the names stay empty even with Indices::Yes. With that
// line added, the next test gets the numbers 0 to 127 instead.
TEST(PatchListFileReader, AHeaderAloneGivesEmptyNamesEvenWithIndices) {
  for (const Indices indices : {Indices::No, Indices::Yes}) {
    const auto result = Read("Quillotone Patch File\n", indices);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::vector<std::string>(128));
  }
}

TEST(PatchListFileReader, NumbersWithoutANameShowAsTheirNumberOnlyWithIndices) {
  const std::string text = "Quillotone Patch File\n\nPiano\nOrgan\nHarp";
  std::vector<std::string> withIndices = {"Piano", "Organ", "Harp"};
  const std::vector<std::string> rest = Numbers(3, 128);
  withIndices.insert(withIndices.end(), rest.begin(), rest.end());
  std::vector<std::string> withoutIndices = {"Piano", "Organ", "Harp"};
  withoutIndices.resize(128);

  EXPECT_EQ(Read(text, Indices::Yes).value(), withIndices);
  EXPECT_EQ(Read(text, Indices::No).value(), withoutIndices);
  // The header and its blank line with no names at all.
  EXPECT_EQ(Read("Quillotone Patch File\n\n", Indices::Yes).value(), Numbers(0, 128));
}

// With a count of 4, Piano takes 0, the blank line takes 1, the comments take nothing and Harp
// takes 2. Number 3 lies past the end of the text and is treated like a blank name.
TEST(PatchListFileReader, BlankNamesKeepTheirPlaceAndCommentsTakeNone) {
  const std::string text =
      "Quillotone Patch File\n"
      "\n"
      "  Piano\t\n"
      "\n"
      "# not a name\n"
      "   # nor this\n"
      "Harp\n";
  const auto yes = Read(text, Indices::Yes, 4);
  const auto no = Read(text, Indices::No, 4);
  EXPECT_EQ(yes.value(), (std::vector<std::string>{"Piano", "1", "Harp", "3"}));
  EXPECT_EQ(no.value(), (std::vector<std::string>{"Piano", "", "Harp", ""}));
}

TEST(PatchListFileReader, NamesBeyondTheCountAreIgnored) {
  const auto result = Read("Quillotone Patch File\n\nA\nB\nC\nD\n", Indices::No, 2);
  EXPECT_EQ(result.value(), (std::vector<std::string>{"A", "B"}));
  // A negative count is an empty list, not a failure.
  EXPECT_EQ(Read("Quillotone Patch File\n\nA\n", Indices::Yes, -3).value(), std::vector<std::string>{});
}

// Merging changes the base in place and also returns the result, so a caller that still needs the
// old names has to copy them first.
TEST(MergeNameLists, NonEmptyOverlayNamesReplaceAndTheRestStays) {
  std::vector<std::string> base = {"0", "Organ", "2", "Harp"};
  const std::vector<std::string> overlay = {"Piano", "", "Flute"};
  const std::vector<std::string> merged = MergeNameLists(base, overlay);
  const std::vector<std::string> expected = {"Piano", "Organ", "Flute", "Harp"};
  EXPECT_EQ(merged, expected);
  EXPECT_EQ(base, expected);

  // The base decides the length: the empty overlay name keeps A, and B and C have no number to
  // replace, so they are dropped.
  std::vector<std::string> shortBase = {"A"};
  EXPECT_EQ(MergeNameLists(shortBase, {"", "B", "C"}), std::vector<std::string>{"A"});
}

// The program's lists as shipped, read as the context reads them (text
// streams; the program's file with indices, a user's file without).
class ShippedNameLists : public ::testing::Test {
 protected:
  // EXPECT is used because gtest's ASSERT macros do not fit a function that returns a value. A
  // failed read gives an empty list, and the size assertions in the next test stop before it is
  // indexed.
  static std::vector<std::string> Load(const char* name, std::string_view header, std::int32_t count,
                                       Indices indices = Indices::Yes) {
    std::ifstream file(std::filesystem::path(test::SourceDir()) / "support" / name);
    EXPECT_TRUE(file.is_open()) << name;
    auto result = io::PatchListFileReader(file, count, std::string(header)).GetData(indices);
    EXPECT_TRUE(result) << name << ": " << (result ? "" : result.error().Message());
    return result ? *result : std::vector<std::string>{};
  }
};

TEST_F(ShippedNameLists, EveryListReadsWithItsCountAndNamesItsNumbers) {
  const auto patches = Load("patch.lst", kPatchListHeader, 128);
  ASSERT_EQ(patches.size(), 128u);
  EXPECT_EQ(patches[0], "Acoustic Grand Piano");
  EXPECT_EQ(patches[24], "Acoustic Guitar (nylon)");
  EXPECT_EQ(patches[40], "Violin");
  EXPECT_EQ(patches[127], "Gunshot");

  const auto records = Load("record.lst", kRecordPatchListHeader, 129);
  ASSERT_EQ(records.size(), 129u);
  // This form of std::equal reads as many records as there are patches, so it relies on the size
  // check above.
  EXPECT_TRUE(std::equal(patches.begin(), patches.end(), records.begin()));
  EXPECT_EQ(records[128], "No Patch");

  // Numbers without a General MIDI drum or a defined controller are blank
  // in the files and show as their numbers.
  const auto drums = Load("drum.lst", kDrumListHeader, 128);
  ASSERT_EQ(drums.size(), 128u);
  EXPECT_EQ(drums[34], "34");
  EXPECT_EQ(drums[35], "Acoustic Bass Drum");
  EXPECT_EQ(drums[38], "Acoustic Snare");
  EXPECT_EQ(drums[42], "Closed Hi Hat");
  EXPECT_EQ(drums[81], "Open Triangle");
  EXPECT_EQ(drums[82], "82");

  const auto controls = Load("controls.lst", kControlChangeListHeader, 128);
  ASSERT_EQ(controls.size(), 128u);
  EXPECT_EQ(controls[0], "Bank Select");
  EXPECT_EQ(controls[3], "3");
  EXPECT_EQ(controls[7], "Channel Volume");
  EXPECT_EQ(controls[10], "Pan");
  EXPECT_EQ(controls[39], "Channel Volume LSB");
  EXPECT_EQ(controls[64], "Damper Pedal (Sustain)");
  EXPECT_EQ(controls[121], "Reset All Controllers");
  EXPECT_EQ(controls[127], "Poly Mode On");
}

TEST_F(ShippedNameLists, AUsersListLaidOverTheShippedOneKeepsTheShippedNamesItLeavesBlank) {
  auto drums = Load("drum.lst", kDrumListHeader, 128);
  // After the header and its blank line, two more blank lines stand for numbers 0 and 1, so My
  // Kick is number 2. Indices::No matters: with indices the blank numbers would carry their own
  // digits and replace the shipped names, turning number 35 into "35".
  const auto user = Read("quillotone drum file\n\n\n\nMy Kick\n", Indices::No, 128, std::string(kDrumListHeader));
  ASSERT_TRUE(user);
  const auto merged = MergeNameLists(drums, *user);
  EXPECT_EQ(merged[0], "0");
  EXPECT_EQ(merged[2], "My Kick");
  EXPECT_EQ(merged[35], "Acoustic Bass Drum");
}

}  // namespace
}  // namespace qv
