/*
 * Checks the table that turns symbol ids into font code points and offsets, the JSON files that
 * override it, and the converters for font heights. Lookups try the table's own rows first and
 * then a second glyph table; a file replaces or adds rows, entry by entry. The table and the
 * chosen height converter are static and outlive a single test, so the fixtures put the defaults
 * back. A later load builds on what an earlier one left.
 */
#include "qvcleancore/fonts/font_symbol_map.h"

#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "qvcleancore/fonts/font_utils.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

using Offset = std::pair<int, int>;

// One expected row: layout is compared with GetLayoutOffset, whose values can also be scaled by
// font size, and percent with GetOffset.
struct CompiledRow {
  int id;
  int codepoint;
  Offset layout;
  Offset percent;
};

TEST(FontSymbolMapTest, CompiledRowsGiveTheirCodePointsAndOffsets) {
  // A few rows from each end and from the middle of the table.
  const CompiledRow rows[] = {
      {34, 0xF800, {0, 0}, {0, 0}},    {40, 0xF806, {0, 0}, {0, 0}},       {45, 0xE08B, {-3, -383}, {0, 0}},
      {53, 0xE085, {0, -190}, {0, 0}}, {66, 0xE069, {-19, -388}, {0, 0}},  {71, 0xE050, {0, -194}, {0, 0}},
      {76, 0xE241, {-7, 666}, {0, 0}}, {101, 0xE1E7, {-291, -94}, {0, 0}}, {104, 0xE242, {-245, -869}, {0, 0}},
      {115, 0xE4E3, {0, 1}, {0, 0}},   {126, 0xF817, {0, 0}, {0, 0}},      {148, 0xE4C0, {0, -22}, {-50, 0}},
      {160, 0xF82F, {0, 0}, {0, 0}},   {166, 0xE52D, {0, -6}, {0, 0}},     {190, 0xF832, {0, 0}, {0, 0}},
      {211, 0xE881, {-36, 4}, {0, 0}}, {219, 0xE889, {-16, 2}, {0, 0}},    {220, 0xF818, {0, 0}, {-50, 0}},
      {226, 0xF81E, {0, 0}, {-50, 0}}, {249, 0xE11A, {0, -97}, {0, 0}},    {259, 0xE0AC, {0, -97}, {0, 0}},
  };
  for (const CompiledRow& row : rows) {
    // Adds the id to a failure report, since the loop runs the same three checks for each row.
    SCOPED_TRACE(row.id);
    EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(row.id), row.codepoint);
    EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(row.id), row.layout);
    EXPECT_EQ(qv::FontSymbolMap::GetOffset(row.id), row.percent);
  }
}

TEST(FontSymbolMapTest, TrebleClefScalesItsLayoutOffsetWithTheFontSize) {
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(71), 0xE050);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(71), Offset(0, -194));
  // Offsets are stored for a size of 776 and scale with size / 776: 388 / 776 = 0.5, so -194
  // becomes -97.
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(71, 776.0f), Offset(0, -194));
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(71, 388.0f), Offset(0, -97));
  // -3 * 0.5 = -1.5 and -383 * 0.5 = -191.5: halves go away from zero.
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(45, 388.0f), Offset(-2, -192));
  // A size that is not finite gives no offset at all, as its product could not be turned into an
  // int.
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(71, std::numeric_limits<float>::quiet_NaN()), Offset(0, 0));
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(71, std::numeric_limits<float>::infinity()), Offset(0, 0));
}

TEST(FontSymbolMapTest, IdsWithoutARowFallBackToTheGlyphTableOrToNothing) {
  // Id 260 has no row of its own, so its code point and offset come from the glyph table. Id 352
  // shows the same with scaling: 1552 / 776 = 2, so the -194 is twice a stored -97.
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(260), 0xE0A4);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(260), Offset(0, -97));
  EXPECT_EQ(qv::FontSymbolMap::GetScaledLayoutOffset(352, 1552.0f), Offset(0, -194));
  EXPECT_FALSE(qv::FontSymbolMap::IsExtendedGlyph(260));
  // Ids found in neither table give zeros, among them 41, which falls in a gap between rows, and a
  // negative id. Code point 0 therefore tells a caller that there is no symbol.
  for (const int id : {0, 41, 353, 400, -1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(id), 0);
    EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(id), Offset(0, 0));
    EXPECT_EQ(qv::FontSymbolMap::GetOffset(id), Offset(0, 0));
    EXPECT_FALSE(qv::FontSymbolMap::IsExtendedGlyph(id));
  }
  // The two extended ids have the code points 0xF800 and 0xF81E; 71, with 0xE050, has a row too
  // but is not extended.
  EXPECT_TRUE(qv::FontSymbolMap::IsExtendedGlyph(34));
  EXPECT_TRUE(qv::FontSymbolMap::IsExtendedGlyph(226));
  EXPECT_FALSE(qv::FontSymbolMap::IsExtendedGlyph(71));
}

class FontSymbolMapFileTest : public qv::test::TempFolderTest {
 protected:
  // Restored before the test as well, so that it starts from the compiled rows even if something
  // else in the process has loaded a file.
  void SetUp() override { qv::FontSymbolMap::RestoreCompiledTable(); }
  void TearDown() override { qv::FontSymbolMap::RestoreCompiledTable(); }

  // Does not restore the table first, so a second load in the same test works on top of the first.
  void Load(const std::string& json) { qv::FontSymbolMap::LoadFile(m_temp.WriteFile("fontmap.json", json)); }

  // Wraps the entries in the header the loader asks for; schema version 2 is the one it accepts.
  static std::string WithEntries(const std::string& entries) {
    return R"({"fontSymbolMap": {"version": 2, "symbolMap": [)" + entries + "]}}";
  }

  qv::test::LogCapture m_log;
};

TEST_F(FontSymbolMapFileTest, AnEntryReplacesTheWholeRow) {
  // The name leads to id 71. Offsets left out of an entry become 0 instead of keeping their old
  // values, so an entry has to state each offset it needs.
  Load(WithEntries(R"({"name": "TrebleClef", "codepoint": 57425})"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(71), 57425);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(71), Offset(0, 0));  // the compiled (0, -194) is gone
  EXPECT_EQ(m_log.Count(), 0u);

  // Five different numbers, so that two swapped fields would show. The name belongs to id 148,
  // whose compiled offsets (0, -22) and (-50, 0) are both replaced.
  Load(WithEntries(R"({"name": "orn15", "codepoint": 1, "xLayoutOffset": 2, "yLayoutOffset": 3,
                       "xOffsetAsPercent": 4, "yOffsetAsPercent": 5, "comment": "ignored"})"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(148), 1);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(148), Offset(2, 3));
  EXPECT_EQ(qv::FontSymbolMap::GetOffset(148), Offset(4, 5));
}

TEST_F(FontSymbolMapFileTest, NumbersAreRoundedHalfAwayFromZero) {
  // 57424.5 becomes 57425, -2.5 becomes -3 and 2.5 becomes 3; rounding halves to even would give
  // 57424, -2 and 2.
  Load(WithEntries(R"({"name": "sharp", "codepoint": 57424.5, "xLayoutOffset": -2.5, "yLayoutOffset": 2.5})"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(109), 57425);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(109), Offset(-3, 3));
}

TEST_F(FontSymbolMapFileTest, EntriesWithoutNameOrCodePointAreSkippedSilently) {
  // Only the third of the four entries is complete. The two before it do not stop the load, and
  // flat keeps its compiled row, offset included.
  Load(WithEntries(R"({"codepoint": 1}, {"name": "flat"}, {"name": "natural", "codepoint": 7}, 5)"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 0xE260);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(110), Offset(0, -89));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(111), 7);
  EXPECT_EQ(m_log.Count(), 0u);
}

TEST_F(FontSymbolMapFileTest, AGlyphNameInsertsARowThatOverridesTheGlyphTable) {
  Load(WithEntries(R"({"name": "noteheadblack", "codepoint": 63500, "yLayoutOffset": -5})"));
  // Id 260 had no row before. The one added here is found ahead of the glyph table, and with
  // 63500, which is 0xF80C, the id now counts as extended.
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(260), 63500);
  EXPECT_EQ(qv::FontSymbolMap::GetLayoutOffset(260), Offset(0, -5));
  EXPECT_TRUE(qv::FontSymbolMap::IsExtendedGlyph(260));
}

TEST_F(FontSymbolMapFileTest, UnknownNamesAreLoggedAndTheOtherEntriesStillApply) {
  // An unknown name costs only its own entry and the load goes on, unlike after a name of the
  // wrong type.
  Load(WithEntries(R"({"name": "nosuchglyph", "codepoint": 1}, {"name": "flat", "codepoint": 2})"));
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn,
                             "font symbol map: unknown symbol 'nosuchglyph' ignored; the compiled table is kept"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 2);
}

TEST_F(FontSymbolMapFileTest, ASymbolMapObjectIsWalkedByItsValuesInKeyOrder) {
  // Both values name the same symbol, so the one applied last wins. Key order applies a, then b,
  // and leaves 2; the order in the text would leave 1.
  Load(R"({"fontSymbolMap": {"version": 2, "symbolMap": {"b": {"name": "flat", "codepoint": 2},
                                                        "a": {"name": "flat", "codepoint": 1}}}})");
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 2);
  // A plain number has nothing to walk. That is not treated as a fault, so nothing is logged and
  // the 2 from the first load stays.
  Load(R"({"fontSymbolMap": {"version": 2, "symbolMap": 17}})");
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 2);
  EXPECT_EQ(m_log.Count(), 0u);
}

TEST_F(FontSymbolMapFileTest, AnotherSchemaVersionChangesNothing) {
  const struct {
    std::string header;
    std::string logged;
  } cases[] = {
      {R"("version": 1,)", "font symbol map: schema 1 is not 2; the compiled table is kept"},
      {"", "font symbol map: schema 0 is not 2; the compiled table is kept"},
  };
  // The version is checked before the entries are applied, and a missing one reads as 0, so both
  // files leave flat as compiled.
  for (const auto& c : cases) {
    m_log.Clear();
    Load(R"({"fontSymbolMap": {)" + c.header + R"( "symbolMap": [{"name": "flat", "codepoint": 2}]}})");
    EXPECT_TRUE(m_log.Contains(spdlog::level::warn, c.logged)) << c.logged;
    EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 0xE260);
  }
}

TEST_F(FontSymbolMapFileTest, AFaultKeepsTheEntriesReadBeforeItAndIsLoggedOnce) {
  // Entries are applied as they are read, so the number in place of the third name ends the load
  // without undoing the first two.
  Load(WithEntries(R"({"name": "flat", "codepoint": 1}, {"name": "sharp", "codepoint": 2},
                      {"name": 3, "codepoint": 4}, {"name": "natural", "codepoint": 5})"));
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 1);
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(109), 2);
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(111), 0xE261);  // after the fault: not applied
  const auto warnings = m_log.Find(spdlog::level::warn, "font symbol map: ");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("string"), std::string::npos) << warnings[0].message;
  EXPECT_NE(warnings[0].message.find("; the compiled table is kept"), std::string::npos);
}

TEST_F(FontSymbolMapFileTest, MalformedFilesAreLoggedAndNeverThrown) {
  // Among the refused values, true is not taken as a number, 4294967296 is 2 to the 32nd and does
  // not fit an int, and a null offset is a fault although a missing one counts as 0. In the null
  // case the code point 1 is not applied either: an entry is read whole before its row changes.
  const std::string files[] = {
      "{not json",
      "",
      "[1, 2]",
      R"({"other": {}})",
      R"({"fontSymbolMap": [1]})",
      R"({"fontSymbolMap": {"version": "two"}})",
      R"({"fontSymbolMap": {"version": 2, "symbolMap": [{"name": "flat", "codepoint": "x"}]}})",
      R"({"fontSymbolMap": {"version": 2, "symbolMap": [{"name": "flat", "codepoint": true}]}})",
      R"({"fontSymbolMap": {"version": 2, "symbolMap": [{"name": "flat", "codepoint": 1e300}]}})",
      R"({"fontSymbolMap": {"version": 2, "symbolMap": [{"name": "flat", "codepoint": 4294967296}]}})",
      R"({"fontSymbolMap": {"version": 2, "symbolMap": [{"name": "flat", "codepoint": 1, "yLayoutOffset": null}]}})",
      R"({"fontSymbolMap": {"version": 2}} // comment)",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    m_log.Clear();
    EXPECT_NO_THROW(Load(file));
    const auto warnings = m_log.Find(spdlog::level::warn, "; the compiled table is kept");
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with this prefix.
    EXPECT_EQ(warnings[0].message.rfind("font symbol map: ", 0), 0u);
    EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(110), 0xE260);
  }
}

TEST_F(FontSymbolMapFileTest, AFileThatExistsButCannotBeReadIsLoggedAndNeverThrown) {
  // A folder exists but cannot be read as a file.
  const std::filesystem::path folder = m_temp / "fontmap.json";
  std::filesystem::create_directory(folder);
  EXPECT_NO_THROW(qv::FontSymbolMap::LoadFile(folder));
  const auto warnings = m_log.Find(spdlog::level::warn, "font symbol map: ");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("fontmap.json"), std::string::npos) << warnings[0].message;
  EXPECT_EQ(qv::FontSymbolMap::GetCodePoint(71), 0xE050);

  m_log.Clear();
  EXPECT_NO_THROW(qv::FontSymbolMap::LoadFile(m_temp / "missing.json"));
  EXPECT_EQ(m_log.Find(spdlog::level::warn, "font symbol map: ").size(), 1u);
}

class FontUtilsTest : public ::testing::Test {
 protected:
  // True selects the pixel-based converter, the one in force at the start, so the next test does
  // not inherit a point-based choice.
  void TearDown() override { qv::FontUtils::SelectHeightConverter(true); }
};

TEST_F(FontUtilsTest, TheSettingChoosesTheHeightConverter) {
  EXPECT_EQ(qv::FontUtils::GetHeightConverter()(-12), -159);  // pixel-based from the start

  qv::FontUtils::SelectHeightConverter(false);  // "Display.UseOldFonts" true
  const qv::FontUtils::HeightConverter pointBased = qv::FontUtils::GetHeightConverter();
  // The point-based converter turns the sign round; 212 fits 12 * 1270 / 72 = 211.67.
  EXPECT_EQ(pointBased(-12), 212);
  EXPECT_EQ(pointBased(12), -212);

  qv::FontUtils::SelectHeightConverter(true);
  const qv::FontUtils::HeightConverter pixelBased = qv::FontUtils::GetHeightConverter();
  // 96 pixels make 1270 units, so 12 give 12 * 1270 / 96 = 158.75, rounded to 159, with the sign
  // kept.
  EXPECT_EQ(pixelBased(-12), -159);
  EXPECT_EQ(pixelBased(12), 159);
  EXPECT_EQ(pixelBased(-96), -1270);
  EXPECT_EQ(pointBased(-12), 212);  // a copy keeps the converter current when it was taken
}

TEST_F(FontUtilsTest, ExtremeHeightsStayInTheIntRange) {
  // Results stop at plus or minus the largest int, so they can be negated without overflow, which
  // the smallest int would not allow.
  const int extremes[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (const int height : extremes) {
    EXPECT_EQ(qv::FontUtils::PixelHeightToPage(height),
              height < 0 ? -std::numeric_limits<int>::max() : std::numeric_limits<int>::max());
    EXPECT_EQ(qv::FontUtils::PointHeightToPage(height),
              height < 0 ? std::numeric_limits<int>::max() : -std::numeric_limits<int>::max());
  }
}

}  // namespace
