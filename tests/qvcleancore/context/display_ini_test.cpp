// The display settings read at start-up: each number held to the range the
// Display Preferences dialog keeps it in.

#include "qvcleancore/context/display_ini.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/context/display_setting_ranges.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

// Puts a single setting under the [Display] heading and reads it through a real Config, leaving
// the other settings at their defaults. The load is checked so that a typing error in a row shows
// up as such and not as a wrong default. EXPECT is used because ASSERT needs a function returning
// void.
DisplayIni ReadDisplay(const std::string& toml) {
  Config config;
  std::istringstream in("[Display]\n" + toml + "\n");
  EXPECT_TRUE(config.Load(in).has_value()) << toml;
  return DisplayIni::Read(&config);
}

// A refused value gives the default, not the nearest end of the range: StaveLineThickness = 100000
// becomes 1 and not 10, and MaximumZoom = 99 becomes 1000 and not 100.
TEST(DisplayIniRead, AValueOutsideItsRangeGivesItsDefaultWithAWarning) {
  struct Case {
    const char* toml;
    int DisplayIni::*field;
    int expected;
    const char* warning;  // empty: none
  };
  // Some rows can be told apart only by their warning. 4294967297 is 2^32 + 1, so cutting it to 32
  // bits would give 1, the same as the default. 9007199254740993 is 2^53 + 1, which a double would
  // round, yet the message must show its exact digits. MidiEvents has a lowest value and default
  // of -1, so 0 is an ordinary value there.
  const Case cases[] = {
      {"StaveLineThickness = 100000", &DisplayIni::staveLineThickness, 1,
       "setting Display.StaveLineThickness = 100000 is outside 0 to 10; 1 is used"},
      {"BarLineThickness = -32768", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = -32768 is outside 0 to 20; 2 is used"},
      {"SpaceAfterBarLine = -1000000", &DisplayIni::spaceAfterBarLine, 50,
       "setting Display.SpaceAfterBarLine = -1000000 is outside 0 to 500; 50 is used"},
      {"SpaceBeforeBarLine = 501", &DisplayIni::spaceBeforeBarLine, 25, "Display.SpaceBeforeBarLine = 501"},
      {"LedgerLineThickness = 11", &DisplayIni::ledgerLineThickness, 1, "Display.LedgerLineThickness = 11"},
      {"StemLineThickness = -1", &DisplayIni::stemLineThickness, 1, "Display.StemLineThickness = -1"},
      {"MaxBeamExtension = 21", &DisplayIni::maxBeamExtension, 20, "Display.MaxBeamExtension = 21"},
      {"CurveAccuracy = 1000", &DisplayIni::curveAccuracy, 64, "Display.CurveAccuracy = 1000"},
      {"MinimumRegionSpan = 961", &DisplayIni::minimumRegionSpan, 96, "Display.MinimumRegionSpan = 961"},
      {"MidiEvents = 129", &DisplayIni::midiEvents, -1, "Display.MidiEvents = 129 is outside -1 to 128"},
      {"LayoutMarks = 2", &DisplayIni::layoutMarks, 1, "Display.LayoutMarks = 2 is outside 0 to 1"},
      {"CrescendoLineThickness = 5000", &DisplayIni::crescendoLineThickness, 2,
       "Display.CrescendoLineThickness = 5000"},
      // Beyond 32 bits, a fraction and text are no values of the range
      // either.
      {"StaveLineThickness = 1e12", &DisplayIni::staveLineThickness, 1,
       "setting Display.StaveLineThickness = 1000000000000 is outside 0 to 10; 1 is used"},
      {"StaveLineThickness = 4294967297", &DisplayIni::staveLineThickness, 1, "is outside 0 to 10"},
      {"BarLineThickness = 2.5", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = 2.5 is not a whole number; 2 is used"},
      {"BarLineThickness = \"thick\"", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = \"thick\" is not a number; 2 is used"},
      // No number at all: an empty text, an array, a table; nor an integer
      // beyond what a double holds.
      {"BarLineThickness = \"\"", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = \"\" is not a number; 2 is used"},
      {"BarLineThickness = []", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = [] is not a number; 2 is used"},
      {"BarLineThickness = { a = 1 }", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = {...} is not a number; 2 is used"},
      {"BarLineThickness = 9007199254740993", &DisplayIni::barLineThickness, 2,
       "setting Display.BarLineThickness = 9007199254740993 is outside 0 to 20; 2 is used"},
      // The hairpins' openings, the zoom limits and the two switches read
      // with the others.
      {"CrescendoGap = 100000", &DisplayIni::crescendoGap, 20,
       "setting Display.CrescendoGap = 100000 is outside 0 to 100; 20 is used"},
      {"DiminuendoGap = -20", &DisplayIni::diminuendoGap, 20, "Display.DiminuendoGap = -20 is outside"},
      {"MinimumZoom = 0", &DisplayIni::minimumZoom, 10, "Display.MinimumZoom = 0 is outside 1 to 100"},
      {"MaximumZoom = 2147483647", &DisplayIni::maximumZoom, 1000, "Display.MaximumZoom = 2147483647 is outside"},
      {"MaximumZoom = 99", &DisplayIni::maximumZoom, 1000, "Display.MaximumZoom = 99 is outside 100 to 10000"},
      {"AllowDoubleDottedNotes = 2", &DisplayIni::allowDoubleDottedNotes, 1,
       "Display.AllowDoubleDottedNotes = 2 is outside 0 to 1"},
      {"OctaveRegionUse8va = \"yes\"", &DisplayIni::octaveRegionUse8va, 0,
       "Display.OctaveRegionUse8va = \"yes\" is not a number"},
      {"CrescendoGap = 100", &DisplayIni::crescendoGap, 100, ""},
      {"MinimumZoom = 1", &DisplayIni::minimumZoom, 1, ""},
      {"MaximumZoom = 10000", &DisplayIni::maximumZoom, 10000, ""},
      // The ends of each range are taken.
      {"StaveLineThickness = 10", &DisplayIni::staveLineThickness, 10, ""},
      {"BarLineThickness = 0", &DisplayIni::barLineThickness, 0, ""},
      {"SpaceAfterBarLine = 500", &DisplayIni::spaceAfterBarLine, 500, ""},
      {"MidiEvents = 128", &DisplayIni::midiEvents, 128, ""},
      {"MidiEvents = 0", &DisplayIni::midiEvents, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    // A new capture for each row, started before the read, keeps the warnings of earlier rows out
    // of the count.
    test::LogCapture log;
    EXPECT_EQ(ReadDisplay(c.toml).*c.field, c.expected);
    // The empty text matches every message, so an unexpected warning about another setting is
    // found too.
    const auto warnings = log.Find(spdlog::level::warn, "");
    if (*c.warning == '\0') {
      // The streamed part is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(warnings.empty()) << warnings.front().message;
    } else {
      // ASSERT stops here because front() below needs an element. Exactly one warning also means
      // that the settings absent from the text stay silent.
      ASSERT_EQ(warnings.size(), 1U);
      // A search within the message lets rows give just the telling part, such as "is outside 0 to
      // 10".
      EXPECT_NE(warnings.front().message.find(c.warning), std::string::npos) << warnings.front().message;
    }
  }
}

// A default outside its own range would make the fallback a value that the same range refuses, so
// each row is checked against a default-constructed DisplayIni.
TEST(DisplayIniRead, EveryRangeHoldsItsDefaultAndNamesItsOwnField) {
  const DisplayIni defaults;
  // The reference matters: the address check below compares table rows, and a copy of the row
  // would never match.
  for (const DisplaySettingRange& range : kDisplaySettingRanges) {
    SCOPED_TRACE(range.key);
    EXPECT_GE(defaults.*range.setting, range.lowest);
    EXPECT_LE(defaults.*range.setting, range.highest);
    // Looking a field up must lead back to the same row. Two rows naming one field could not both
    // pass, which catches a copied row whose field was left unchanged.
    EXPECT_EQ(&DisplaySettingRangeOf(range.setting), &range);
    // The defaults of a store without the key and of no store agree.
    const SettingRange* row = FindSettingRow(range.key);
    // A display key without a settings row stops the test here, before the pointer is used.
    ASSERT_NE(row, nullptr);
    // The default is written down both in DisplayIni and in the settings row, so changing one
    // means changing the other.
    EXPECT_EQ(defaults.*range.setting, row->defaultValue);
  }
}

}  // namespace
}  // namespace qv
