/*
 * Runs JSON text through SymbolFileReader and checks the SymbolDefinition list or the error that
 * comes back. Entries sit under the quillotoneSymbolMap key of the root object. The tests cover
 * number conversion first, then which faults skip one entry and which fail the whole file, then
 * order and lookup by name. The last test reads the shipped symbol file.
 */
#include "file/io/symbol_file_reader.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include "tests/support/run_paths.h"

namespace qv::io {
namespace {

Expected<SymbolDefinitionList> ParseSymbolFile(const std::string& text) {
  std::istringstream input(text);
  return SymbolFileReader(input).ParseFile();
}

// A one-entry file with the given members after "name" and "font".
std::string OneEntry(const std::string& members) {
  // The member text goes in after a comma, so it must not start with one. The fixed name s turns
  // up in the range message checked further down.
  return R"({"quillotoneSymbolMap": [{"name": "s", "font": "Bravura", )" + members + "}]}";
}

// pointSize loses its fraction, 24.9 to 24, while the other numbers round halves away from zero:
// 57666.5 becomes 57667, which is 0xE143, and -2.5 becomes -3.
TEST(SymbolFileReaderTest, NumbersAreCutOrRoundedAsEachMemberSays) {
  const auto list = ParseSymbolFile(R"({"quillotoneSymbolMap": [
    {"name": "ff", "font": "Bravura", "pointSize": 24.9, "string": 57666.5, "xOffset": -2.5, "yOffset": 0.4,
     "comment": "ignored"}]})");
  ASSERT_TRUE(list) << list.error().Message();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(*list->front(), SymbolDefinition("ff", "Bravura", 24, u"\uE143", {-3, 0}));
}

// A number given for string is rounded and then cut to its low 16 bits: 65536 gives 0, 119070
// (0x1D11E) gives 0xD11E, and -0.5 rounds to -1 and gives 0xFFFF. The same character written as
// text keeps both of its UTF-16 units.
TEST(SymbolFileReaderTest, MembersOfEachTypeBecomeTheirFields) {
  const struct {
    const char* members;
    std::int32_t pointSize;
    // The expected zero character is built with a count, because a literal would end at its null
    // and give an empty text.
    std::u16string text;
    SymbolDefinition::Offset offset;
  } cases[] = {
      {R"("pointSize": true, "string": 65536, "xOffset": 2, "yOffset": -7)", 1, std::u16string(1, u'\0'), {2, -7}},
      {R"("pointSize": false, "string": 119070, "xOffset": 0.5, "yOffset": -0.5)", 0, u"\uD11E", {1, -1}},
      {R"("pointSize": -3.9, "string": -1, "xOffset": 1.49, "yOffset": -1.5)", -3, u"\uFFFF", {1, -2}},
      {R"("pointSize": 2147483647, "string": -0.5, "xOffset": -2147483648, "yOffset": 0)",
       2147483647,
       u"\uFFFF",
       {-2147483647 - 1, 0}},
      {R"("pointSize": 12, "string": 4294967297.4, "xOffset": 0, "yOffset": 0)", 12, u"\u0001", {0, 0}},
      // The same code points written as text keep every character.
      {R"("pointSize": 12, "string": "\ud834\udd1e\u00e9\ue143", "xOffset": 0, "yOffset": 0)",
       12,
       u"\U0001D11E\u00E9\uE143",
       {0, 0}},
      {"\"pointSize\": 12, \"string\": \"\xF0\x9D\x84\x9E\", \"xOffset\": 0, \"yOffset\": 0",
       12,
       u"\U0001D11E",
       {0, 0}},
  };
  for (const auto& c : cases) {
    const auto list = ParseSymbolFile(OneEntry(c.members));
    ASSERT_TRUE(list) << c.members << ": " << list.error().Message();
    ASSERT_EQ(list->size(), 1u) << c.members;
    EXPECT_EQ(*list->front(), SymbolDefinition("s", "Bravura", c.pointSize, c.text, c.offset)) << c.members;
  }
}

// Members are looked up in order, starting with name and font, and the first one missing ends the
// entry. So the entry with only a font of 5 is skipped for its lack of a name before the wrong
// type can fail the file. Elements that are not objects are skipped too.
TEST(SymbolFileReaderTest, AMissingMemberSkipsItsEntryButAWrongTypeFailsTheFile) {
  const auto list = ParseSymbolFile(R"({"quillotoneSymbolMap": [
    {"name": "a", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 0},
    {"font": 5},
    {"name": "no font", "pointSize": "members after a missing one are not looked at"},
    {"name": "no offset", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0},
    7, "text", null, [1],
    {"name": "b", "font": "F", "pointSize": 2, "string": "y", "xOffset": 1, "yOffset": 1}]})");
  ASSERT_TRUE(list) << list.error().Message();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->GetListingTitle(), "a");
  EXPECT_EQ((*list)[1]->GetListingTitle(), "b");

  // Booleans are not treated alike: pointSize takes true as 1, as the test above shows, but string
  // and xOffset refuse it.
  const struct {
    const char* entry;
    const char* message;
  } failures[] = {
      {R"({"name": 5})", "type must be string, but is number"},
      {R"({"name": "a", "font": null})", "type must be string, but is null"},
      {R"({"name": "a", "font": "F", "pointSize": "12"})", "type must be number, but is string"},
      {R"({"name": "a", "font": "F", "pointSize": 1, "string": true})", "type must be string, but is boolean"},
      {R"({"name": "a", "font": "F", "pointSize": 1, "string": "x", "xOffset": true})",
       "type must be number, but is boolean"},
      {R"({"name": "a", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": [0]})",
       "type must be number, but is array"},
  };
  for (const auto& f : failures) {
    // The good entry before the bad one is dropped with the rest.
    const auto failed = ParseSymbolFile(std::string(R"({"quillotoneSymbolMap": [
      {"name": "a", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 0}, )") +
                              f.entry + "]}");
    ASSERT_FALSE(failed) << f.entry;
    // Only part of the message is compared, as the JSON library puts a bracketed exception id in
    // front of it.
    EXPECT_NE(failed.error().Message().find(f.message), std::string::npos)
        << f.entry << ": " << failed.error().Message();
  }
}

// A null root, or an object whose map is absent or holds no entries, gives an empty list. Another
// kind of root, broken JSON, text after the root value and comments are errors.
TEST(SymbolFileReaderTest, TheRootDecidesBetweenNoEntriesAndAnError) {
  const char* empty[] = {
      "null",
      "{}",
      R"({"symbols": []})",
      R"({"quillotoneSymbolMap": null})",
      R"({"quillotoneSymbolMap": 5})",
      R"({"quillotoneSymbolMap": "text"})",
      R"({"quillotoneSymbolMap": []})",
      " \n{\"quillotoneSymbolMap\": {}}\n",
  };
  for (const char* text : empty) {
    const auto list = ParseSymbolFile(text);
    ASSERT_TRUE(list) << text << ": " << list.error().Message();
    EXPECT_TRUE(list->empty()) << text;
  }
  const char* failing[] = {
      "",
      "[]",
      "5",
      "\"quillotoneSymbolMap\"",
      "true",
      "{\"quillotoneSymbolMap\": [",
      "{} {}",
      "// comment\n{}",
      "{\"quillotoneSymbolMap\": [] /* comment */}",
  };
  for (const char* text : failing) {
    const auto list = ParseSymbolFile(text);
    ASSERT_FALSE(list) << text;
    EXPECT_NE(list.error().Message().find("[json.exception."), std::string::npos) << list.error().Message();
  }
}

// The JSON library keeps object members sorted by key, so aa comes before zz whatever their order
// in the text. The keys set only the order; the titles come from the name members.
TEST(SymbolFileReaderTest, EntriesOfAnObjectComeInMemberNameOrder) {
  const auto list = ParseSymbolFile(R"({"quillotoneSymbolMap": {
    "zz": {"name": "last", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 0},
    "aa": {"name": "first", "font": "F", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 0}}})");
  ASSERT_TRUE(list) << list.error().Message();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->GetListingTitle(), "first");
  EXPECT_EQ((*list)[1]->GetListingTitle(), "last");
}

TEST(SymbolFileReaderTest, EntriesOfTheSameNameAreAllKeptAndFindingTakesTheFirst) {
  const auto list = ParseSymbolFile(R"({"quillotoneSymbolMap": [
    {"name": "Forte", "font": "A", "pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 0},
    {"name": "Forte", "font": "B", "pointSize": 2, "string": "y", "xOffset": 0, "yOffset": 0}]})");
  ASSERT_TRUE(list) << list.error().Message();
  ASSERT_EQ(list->size(), 2u);
  // Lookup ignores letter case, so FORTE matches both entries and their order in the list decides.
  const auto found = FindSymbolDefinition(*list, "FORTE");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetFont(), "A");
}

// The first four texts hold a lead byte without its continuation, an encoded surrogate, a lone
// surrogate escape and a byte that UTF-8 never uses. The rest hold numbers outside 32 bits;
// -2147483648.5 rounds away from zero to -2147483649, one below the lowest value.
TEST(SymbolFileReaderTest, TextThatIsNotUtf8OrANumberTooLargeIsAnErrorNeverAnException) {
  const std::string failing[] = {
      OneEntry("\"pointSize\": 1, \"string\": \"\xC3\x28\", \"xOffset\": 0, \"yOffset\": 0"),
      OneEntry("\"pointSize\": 1, \"string\": \"\xED\xA0\x80\", \"xOffset\": 0, \"yOffset\": 0"),
      OneEntry("\"pointSize\": 1, \"string\": \"\\ud800\", \"xOffset\": 0, \"yOffset\": 0"),
      OneEntry("\"pointSize\": 1, \"string\": \"\xFF\", \"xOffset\": 0, \"yOffset\": 0"),
      OneEntry(R"("pointSize": 2147483648, "string": "x", "xOffset": 0, "yOffset": 0)"),
      OneEntry(R"("pointSize": -3e9, "string": "x", "xOffset": 0, "yOffset": 0)"),
      OneEntry(R"("pointSize": 1, "string": "x", "xOffset": 1e300, "yOffset": 0)"),
      OneEntry(R"("pointSize": 1, "string": "x", "xOffset": 0, "yOffset": -2147483648.5)"),
      OneEntry(R"("pointSize": 1, "string": "x", "xOffset": 0, "yOffset": 18446744073709551615)"),
  };
  for (const std::string& text : failing) {
    // Starts as a success, so the EXPECT_FALSE below can pass only if the parse has replaced it
    // with an error.
    Expected<SymbolDefinitionList> list = SymbolDefinitionList();
    ASSERT_NO_THROW(list = ParseSymbolFile(text)) << text;
    EXPECT_FALSE(list) << text;
  }
  // 1e10 is a floating-point value to the JSON library, so the message shows it written out with
  // .0 at the end.
  const auto range = ParseSymbolFile(OneEntry(R"("pointSize": 1e10, "string": "x", "xOffset": 0, "yOffset": 0)"));
  ASSERT_FALSE(range);
  EXPECT_EQ(range.error().Message(), "symbol 's': pointSize 10000000000.0 is out of range");
}

TEST(SymbolFileReaderTest, TheShippedSymbolFileReadsWhole) {
  std::ifstream file(test::SourceDir() + "/support/symbols.json", std::ios::binary);
  ASSERT_TRUE(file.is_open());
  const auto list = SymbolFileReader(file).ParseFile();
  ASSERT_TRUE(list) << list.error().Message();
  ASSERT_GE(list->size(), 40u);
  std::set<std::string> names;
  for (const auto& definition : *list) {
    // insert gives false in second for a name already seen. A repeated name would hide its later
    // entry, as FindSymbolDefinition returns the first match.
    EXPECT_TRUE(names.insert(definition->GetListingTitle()).second) << definition->GetListingTitle();
    EXPECT_EQ(definition->GetFont(), "Bravura");
    // Has to be an ASSERT, because the checks below index the first unit.
    ASSERT_EQ(definition->GetSymbol().size(), 1u) << definition->GetListingTitle();
    // Every shipped symbol is a Bravura glyph of the private use area.
    EXPECT_GE(definition->GetSymbol()[0], u'\uE000') << definition->GetListingTitle();
    EXPECT_LE(definition->GetSymbol()[0], u'\uF8FF') << definition->GetListingTitle();
    // A document record keeps only one byte of each number.
    EXPECT_LE(definition->GetPointSize(), 127);
  }
  const auto ff = FindSymbolDefinition(*list, "ff");
  ASSERT_NE(ff, nullptr);
  EXPECT_EQ(ff->GetSymbol(), u"\uE52F");
  for (const char* name : {"p", "mf", "Accent", "Staccato", "Fermata", "Trill", "Pedal", "Segno", "Coda"}) {
    EXPECT_NE(FindSymbolDefinition(*list, name), nullptr) << name;
  }
}

}  // namespace
}  // namespace qv::io
