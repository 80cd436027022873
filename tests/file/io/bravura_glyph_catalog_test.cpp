/*
 * Checks the reader that turns a JSON glyph catalog into a list of glyphs. Most tests pass a short
 * catalog as text through a string stream; the later ones go through Load with real files, ending
 * with the catalog that ships with the program. Results come back as either a list or an error,
 * and the tests hold the reader to that: bad JSON, bad values and failing streams must give an
 * error with a message, without an exception getting out.
 */
#include "file/io/bravura_glyph_catalog.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/failing_stream.h"
#include "tests/support/temp_folder.h"
#include "tests/support/run_paths.h"

namespace qv::io {
namespace {

Expected<std::vector<BravuraGlyph>> ParseGlyphCatalog(const std::string& text) {
  std::istringstream input(text);
  return BravuraGlyphCatalog(input).ParseFile();
}

// A catalog of one glyph with the given members.
std::string OneGlyph(const std::string& members) { return R"({"glyphs": [{)" + members + "}]}"; }

TEST(BravuraGlyphCatalogTest, CodepointsAreReadInEveryForm) {
  // Strings are read as hexadecimal, with an optional U+, 0x or sign and with leading blanks
  // allowed, while JSON numbers are decimal: 57508 is 0xE0A4 and 1114111 is 0x10FFFF.
  const struct {
    const char* codepoint;
    std::uint32_t expected;
  } cases[] = {
      {R"("U+E0A4")", 0xE0A4}, {R"("u+e0a4")", 0xE0A4},     {R"("E0A4")", 0xE0A4},  {R"("0xE0A4")", 0xE0A4},
      {"57508", 0xE0A4},       {R"(" \tE0A4")", 0xE0A4},    {R"("+e0a4")", 0xE0A4}, {R"("U+0")", 0},
      {R"("-0")", 0},          {R"("U+10FFFF")", 0x10FFFF}, {"1114111", 0x10FFFF},  {R"("U+1D11E")", 0x1D11E},
  };
  for (const auto& c : cases) {
    const auto glyphs = ParseGlyphCatalog(OneGlyph(std::string(R"("name": "g", "codepoint": )") + c.codepoint));
    ASSERT_TRUE(glyphs) << c.codepoint << ": " << glyphs.error().Message();
    ASSERT_EQ(glyphs->size(), 1u) << c.codepoint;
    EXPECT_EQ(glyphs->front().codepoint, c.expected) << c.codepoint;
  }
}

TEST(BravuraGlyphCatalogTest, ABadCodepointFailsTheWholeCatalog) {
  const struct {
    const char* codepoint;
    const char* message;
  } cases[] = {
      {R"("U+")", "Bravura catalog: invalid codepoint"},
      {R"("")", "Bravura catalog: invalid codepoint"},
      {R"("E0A4 ")", "Bravura catalog: invalid codepoint"},
      {R"("0x")", "Bravura catalog: invalid codepoint"},
      {R"("G")", "Bravura catalog: invalid codepoint"},
      {R"("E0\u0000A4")", "Bravura catalog: invalid codepoint"},
      {R"("110000")", "Bravura catalog: invalid codepoint"},
      {R"("-1")", "Bravura catalog: invalid codepoint"},
      {R"("-FFFFFFFF")", "Bravura catalog: invalid codepoint"},
      {R"("FFFFFFFFFFFFFFFFFFFFFFFF")", "Bravura catalog: invalid codepoint"},
      {"1114112", "Bravura catalog: codepoint out of range"},
      {"-5", "Bravura catalog: codepoint out of range"},
      {"18446744073709551615", "Bravura catalog: codepoint out of range"},
      {R"("U+D834")", "Bravura catalog: codepoint is a surrogate"},
      {"57343", "Bravura catalog: codepoint is a surrogate"},
      {"57508.0", "Bravura catalog: codepoint is not a number or string"},
      {"true", "Bravura catalog: codepoint is not a number or string"},
      {"null", "Bravura catalog: codepoint is not a number or string"},
      {"[57508]", "Bravura catalog: codepoint is not a number or string"},
  };
  for (const auto& c : cases) {
    // The good glyph before the bad one is dropped with the rest.
    const auto glyphs = ParseGlyphCatalog(std::string(R"({"glyphs": [{"name": "ok", "codepoint": 57508},
                                                         {"name": "bad", "codepoint": )") +
                              c.codepoint + "}]}");
    ASSERT_FALSE(glyphs) << c.codepoint;
    EXPECT_EQ(glyphs.error().Message(), c.message) << c.codepoint;
  }
}

// A missing description falls back to the name and a missing category to "Other". A box counts
// only as an array of exactly four; three or five numbers, or an object with four members, give
// zeros and no error. Booleans pass as numbers, so true becomes 1 and false 0.
TEST(BravuraGlyphCatalogTest, MissingMembersTakeTheirDefaults) {
  const auto glyphs = ParseGlyphCatalog(R"({"font": "Bravura", "glyphs": [
    {"name": "bare", "codepoint": "E000"},
    {"name": "full", "codepoint": "E001", "description": "Full", "category": "Noteheads", "advance": 1.18,
     "bbox": [0, -0.5, 1.18, 0.5], "other": {}},
    {"name": "three", "codepoint": "E002", "bbox": [1, 2, 3], "advance": true},
    {"name": "five", "codepoint": "E003", "bbox": [1, 2, 3, 4, 5], "advance": false},
    {"name": "flags", "codepoint": "E004", "bbox": [true, false, 2, -3]},
    {"name": "object", "codepoint": "E005", "bbox": {"a": 1, "b": 2, "c": 3, "d": 4}}]})");
  ASSERT_TRUE(glyphs) << glyphs.error().Message();
  ASSERT_EQ(glyphs->size(), 6u);
  const std::array<float, 4> zeros{};
  EXPECT_EQ((*glyphs)[0], (BravuraGlyph{"bare", "bare", "Other", 0xE000, zeros, 0.0f}));
  EXPECT_EQ((*glyphs)[1], (BravuraGlyph{"full", "Full", "Noteheads", 0xE001, {0.0f, -0.5f, 1.18f, 0.5f}, 1.18f}));
  EXPECT_EQ((*glyphs)[2], (BravuraGlyph{"three", "three", "Other", 0xE002, zeros, 1.0f}));
  EXPECT_EQ((*glyphs)[3], (BravuraGlyph{"five", "five", "Other", 0xE003, zeros, 0.0f}));
  EXPECT_EQ((*glyphs)[4], (BravuraGlyph{"flags", "flags", "Other", 0xE004, {1.0f, 0.0f, 2.0f, -3.0f}, 0.0f}));
  EXPECT_EQ((*glyphs)[5], (BravuraGlyph{"object", "object", "Other", 0xE005, zeros, 0.0f}));
}

TEST(BravuraGlyphCatalogTest, UnnamedGlyphsAndOtherValuesAreSkipped) {
  // A glyph without a name is passed over before its codepoint is looked at, so the unreadable
  // codepoint beside the empty name does not fail the catalog as it would for a named glyph.
  const auto glyphs = ParseGlyphCatalog(R"({"glyphs": [1, "text", null, [], {"name": ""}, {"codepoint": "E000"},
    {"name": "", "codepoint": "not even read"}, {"name": "kept", "codepoint": "E001"}]})");
  ASSERT_TRUE(glyphs) << glyphs.error().Message();
  ASSERT_EQ(glyphs->size(), 1u);
  EXPECT_EQ(glyphs->front().name, "kept");

  const auto empty = ParseGlyphCatalog(R"({"glyphs": []})");
  // An empty array is a valid catalog with no glyphs, unlike a missing or null one.
  ASSERT_TRUE(empty) << empty.error().Message();
  EXPECT_TRUE(empty->empty());
}

TEST(BravuraGlyphCatalogTest, AMalformedCatalogIsAnErrorWithTheReason) {
  // Where the JSON library words the error, the case gives just a part of its message, which is
  // why the check below searches instead of comparing. 1e39 and -1e300 are valid doubles but lie
  // outside the range of float, about 3.4e38 either way.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "[json.exception.parse_error."},
      {"{\"glyphs\": [] // comment\n}", "[json.exception.parse_error."},
      {R"([{"glyphs": []}])", "[json.exception.type_error."},
      {R"({"font": "Bravura"})", "key 'glyphs' not found"},
      {R"({"glyphs": {}})", "Bravura catalog: `glyphs` is not an array"},
      {R"({"glyphs": null})", "Bravura catalog: `glyphs` is not an array"},
      {OneGlyph(R"("name": "g")"), "key 'codepoint' not found"},
      {OneGlyph(R"("name": 5, "codepoint": 1)"), "type must be string, but is number"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "description": 5)"), "type must be string, but is number"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "category": null)"), "type must be string, but is null"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "advance": "1")"), "type must be number, but is string"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "bbox": [0, 0, "1", 0])"), "type must be number, but is string"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "advance": 1e39)"), "Bravura catalog: number out of range"},
      {OneGlyph(R"("name": "g", "codepoint": 1, "bbox": [0, 0, -1e300, 0])"), "Bravura catalog: number out of range"},
  };
  for (const auto& c : cases) {
    // Starts as a success with an empty list, so the failure checked below must come from the
    // call. It is declared outside the macro because the assignment happens in the macro's own
    // scope.
    Expected<std::vector<BravuraGlyph>> glyphs = std::vector<BravuraGlyph>();
    ASSERT_NO_THROW(glyphs = ParseGlyphCatalog(c.text)) << c.text;
    ASSERT_FALSE(glyphs) << c.text;
    EXPECT_NE(glyphs.error().Message().find(c.message), std::string::npos)
        << c.text << ": " << glyphs.error().Message();
  }
}

TEST(BravuraGlyphCatalogTest, AStreamThatFailsWhileReadIsAnErrorNeverAnException) {
  // Quietly (the bad state alone) and loudly (the stream throws).
  for (const bool throws : {false, true}) {
    test::FailingBuffer buffer;
    std::istream input(&buffer);
    if (throws) {
      // With this mask the stream throws when its bad state is set, instead of just recording it.
      input.exceptions(std::ios::badbit);
    }
    Expected<std::vector<BravuraGlyph>> glyphs = std::vector<BravuraGlyph>();
    ASSERT_NO_THROW(glyphs = BravuraGlyphCatalog(input).ParseFile()) << throws;
    ASSERT_FALSE(glyphs) << throws;
    EXPECT_NE(glyphs.error().Message().find("Bravura catalog cannot be read"), std::string::npos)
        << glyphs.error().Message();
  }
}

using BravuraGlyphCatalogLoadTest = test::TempFolderTest;

TEST_F(BravuraGlyphCatalogLoadTest, LoadReadsTheFileOrSaysWhyNot) {
  const auto glyphs = BravuraGlyphCatalog::Load(
      m_temp.WriteFile("catalog.json", "{\"glyphs\": [{\"name\": \"g\", \"codepoint\": \"U+E050\"}]}\r\n"));
  ASSERT_TRUE(glyphs) << glyphs.error().Message();
  ASSERT_EQ(glyphs->size(), 1u);
  EXPECT_EQ(glyphs->front().codepoint, 0xE050u);

  // The folder exists and the file does not, so this reaches the message for a missing file.
  const auto missing = BravuraGlyphCatalog::Load(m_temp / "bravura_glyphs.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(), "Bravura catalog file not found");

  // A folder exists but is no file: an error, not an exception.
  Expected<std::vector<BravuraGlyph>> folder = std::vector<BravuraGlyph>();
  ASSERT_NO_THROW(folder = BravuraGlyphCatalog::Load(m_temp.Path()));
  EXPECT_FALSE(folder);
}

TEST(BravuraGlyphCatalogTest, TheShippedCatalogLoadsWhole) {
  const auto glyphs = BravuraGlyphCatalog::Load(test::SourceDir() + "/support/bravura_glyphs.json");
  ASSERT_TRUE(glyphs) << glyphs.error().Message();
  // A lower bound, so that the catalog can grow without a change here.
  ASSERT_GE(glyphs->size(), 3000u);
  std::set<std::string> names;
  std::set<std::string> noteheads;
  for (const BravuraGlyph& glyph : *glyphs) {
    // insert reports false for a name already in the set, so this fails on duplicate names.
    EXPECT_TRUE(names.insert(glyph.name).second) << glyph.name;
    // U+E000 to U+F8FF is Unicode's Private Use Area, where music fonts such as Bravura keep their
    // symbols.
    EXPECT_GE(glyph.codepoint, 0xE000u) << glyph.name;
    EXPECT_LE(glyph.codepoint, 0xF8FFu) << glyph.name;
    EXPECT_FALSE(glyph.description.empty()) << glyph.name;
    // The box is ordered left, bottom, right, top, so the first pair may not exceed the second.
    // Equal values are allowed, which lets a glyph with the default box of zeros pass.
    EXPECT_LE(glyph.bbox[0], glyph.bbox[2]) << glyph.name;
    EXPECT_LE(glyph.bbox[1], glyph.bbox[3]) << glyph.name;
    if (glyph.category == "Noteheads") {
      noteheads.insert(glyph.name);
    }
  }
  // The notehead picker opens on this category.
  for (const char* name :
       {"noteheadBlack", "noteheadHalf", "noteheadWhole", "noteheadXBlack", "noteheadDiamondBlack"}) {
    EXPECT_EQ(noteheads.count(name), 1u) << name;
  }
  const auto black = std::find_if(glyphs->begin(), glyphs->end(),
                                  [](const BravuraGlyph& glyph) { return glyph.name == "noteheadBlack"; });
  // Stops the test here if the glyph is absent, because the lines below dereference the iterator.
  ASSERT_NE(black, glyphs->end());
  EXPECT_EQ(black->codepoint, 0xE0A4u);
  EXPECT_FLOAT_EQ(black->advance, 1.18f);
}

}  // namespace
}  // namespace qv::io
