/*
 * Checks the lookups between symbol names, numeric ids and glyph data. Names and codes resolve to
 * an id, with 0 for no match, and ids resolve back to names, code points and widths. One test
 * walks a whole range of ids to hold the name table and the font symbol map together, and the last
 * covers the glyph table, whose entries start at id 260.
 */
#include "qvcleancore/symbols/symbol_names.h"

#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/symbols/glyph_table.h"

namespace {

// The whole name has to match: a leading part such as "treble", an inner space or a trailing one
// gives 0.
TEST(SymbolNamesTest, NamesFindTheirIdsWithoutRegardToCase) {
  const struct {
    std::string name;
    int id;
  } cases[] = {
      {"trebleclef", 71},      {"TrebleClef", 71},
      {"TREBLECLEF", 71},      {"treble", 0},
      {"treble clef", 0},      {"", 0},
      {"recfrom", 34},         {"quavertail_d", 76},
      {"DD_MINIMREST", 226},   {"plushead_breve", 259},
      {"orn15", 148},          {"noteheadBlack", 260},
      {"noteheadXWhole", 352}, {"noteheadmoonwhite", 306},
      {"notehead", 0},         {"trebleclef ", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::SymbolIdFromName(c.name), c.id) << c.name;
  }
}

// The ids have gaps, as at 41 and 227, so a range check is not enough. The last code is the
// smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int.
TEST(SymbolNamesTest, CodesAreIdsOnlyWhenTheyNameASymbol) {
  const struct {
    std::int32_t code;
    int id;
  } cases[] = {{34, 34},   {41, 0},  {226, 226}, {227, 0}, {259, 259},          {260, 260},
               {352, 352}, {353, 0}, {0, 0},     {-1, 0},  {-2147483647 - 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(qv::SymbolIdFromCode(c.code), c.id) << c.code;
  }
}

TEST(SymbolNamesTest, UpperNamesAreCapitalsExceptSixAndGlyphNamesStayLowerCase) {
  const struct {
    int id;
    std::string name;
  } cases[] = {
      {34, "RECFROM"},   {45, "TimeSigCSplit"},   {47, "TimeSigC"},       {48, "NUM0"},
      {58, "MidiEvent"}, {81, "Treble8vbClef"},   {82, "Bass8vaClef"},    {113, "D_SEMIBREVEREST"},
      {190, "Triplet"},  {259, "PLUSHEAD_BREVE"}, {260, "noteheadblack"}, {352, "noteheadxwhole"},
      {41, "Undefined"}, {400, "Undefined"},      {0, "Undefined"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::SymbolUpperName(c.id), c.name) << c.id;
  }
}

TEST(SymbolNamesTest, EveryCompiledIdHasAFontRowAndEveryFontRowAnId) {
  // The name table and the font symbol map are transcribed separately: they
  // must list the same 159 ids.
  int symbols = 0;
  // The range runs past both ends of the ids, so a row too many in either table is noticed as
  // well. Going from id to name and back also fails if two ids share a name.
  for (int id = -5; id <= 400; ++id) {
    const bool isSymbol = qv::SymbolIdFromCode(id) != 0;
    EXPECT_EQ(isSymbol, qv::FontSymbolMap::GetCodePoint(id) != 0) << id;
    EXPECT_EQ(isSymbol, qv::SymbolUpperName(id) != "Undefined") << id;
    if (isSymbol) {
      ++symbols;
      EXPECT_EQ(qv::SymbolIdFromName(qv::SymbolUpperName(id)), id) << id;
    }
  }
  // The comparisons above would pass for an id absent from both tables; the total catches that. It
  // includes the 93 glyph ids from 260 to 352, and 159 + 93 = 252.
  EXPECT_EQ(symbols, 252);
}

TEST(GlyphTableTest, EntriesAreFoundByIdAndByName) {
  // An index is the distance from the first id, as in 352 - 260 = 92. A miss is -1 here, because 0
  // is a real index.
  EXPECT_EQ(qv::GlyphTable::IndexOf(260), 0);
  EXPECT_EQ(qv::GlyphTable::IndexOf(352), 92);
  EXPECT_EQ(qv::GlyphTable::IndexOf(259), -1);
  EXPECT_EQ(qv::GlyphTable::IndexOf(353), -1);

  EXPECT_EQ(qv::GlyphTable::GetCodePoint(260), 0xE0A4);
  EXPECT_EQ(qv::GlyphTable::GetCodePoint(305), 0xE0CB);
  EXPECT_EQ(qv::GlyphTable::GetCodePoint(352), 0xE0A7);
  EXPECT_EQ(qv::GlyphTable::GetCodePoint(259), 0);
  EXPECT_FLOAT_EQ(qv::GlyphTable::GetAdvanceWidth(260), 1.18f);
  EXPECT_FLOAT_EQ(qv::GlyphTable::GetAdvanceWidth(309), 0.292f);
  EXPECT_FLOAT_EQ(qv::GlyphTable::GetAdvanceWidth(352), 1.508f);
  EXPECT_FLOAT_EQ(qv::GlyphTable::GetAdvanceWidth(353), 0.0f);
  EXPECT_EQ(qv::GlyphTable::GetName(263), "noteheadcircleddoublewhole");
  EXPECT_EQ(qv::GlyphTable::GetName(259), "");

  // The result is an id, not an index, so 0 can stand for no match. "trebleclef" is a symbol name
  // with id 71 but has no entry in this table.
  EXPECT_EQ(qv::GlyphTable::FindByName("NoteheadSlashedHalf2"), 320);
  EXPECT_EQ(qv::GlyphTable::FindByName("noteheadxornateellipse"), 351);
  EXPECT_EQ(qv::GlyphTable::FindByName("noteheadxornateellips"), 0);
  EXPECT_EQ(qv::GlyphTable::FindByName("trebleclef"), 0);
}

}  // namespace
