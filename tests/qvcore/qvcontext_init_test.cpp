// The context's start: defaults without a settings file, the first song, an
// unreadable settings file, the import offer, values read from the settings
// and what the context writes back.

#include <fstream>

#include <gtest/gtest.h>

#include "common/debug.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/qvcontext_state_text.h"
#include "qvcore/settings_path_text.h"
#include "tests/qvcore/context_fixture.h"

namespace qv::test {
namespace {

using ContextInit = ContextFixture;

// The file is parsed afresh, not asked of a running context, so callers see what reached the disk.
// A missing key comes back as "<absent>", and a load that fails marks the test failed but still
// lets the lookup run.
std::string ReadSetting(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  Config config;
  EXPECT_TRUE(config.Load(in).has_value());
  return config.GetString(key, "<absent>");
}

// A missing settings file is an ordinary first start: it is logged at info level and no message
// box appears.
TEST_F(ContextInit, WithoutASettingsFileEveryDefaultApplies) {
  QVContext& context = Start();
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "no settings file at "));
  EXPECT_EQ(context.GetConfigFileName(), SettingsFile());
  EXPECT_TRUE(m_box.Calls().empty());

  // Every value is turned into text so that numbers, enums, flags and names fit one table.
  // std::to_string prints six decimals for floating-point values, which is why a factor of 1 is
  // expected as "1.000000".
  struct Case {
    const char* what;
    std::string actual;
    std::string expected;
  };
  const DisplayIni& ini = context.GetDisplayIni();
  const FontDescription font = context.GetDefaultFont();
  const FontDescription tab = context.GetTabFont();
  // Some rows hang together. With 50 page units to a mm, the paper of 10500 by 14850 is 210 by 297
  // mm and each margin of 1250 is 25 mm. The page colour 16777215 is 0xFFFFFF, and flags and
  // optionals show as "0" or "1".
  const Case cases[] = {
      {"crotchetDuration", std::to_string(context.GetCrotchetDuration()), "240"},
      {"ticksPerDivision", std::to_string(context.GetTicksPerDivision()), "240"},
      {"lineGap", std::to_string(context.GetLineGap()), "100"},
      {"headWidth", std::to_string(context.GetHeadWidth()), "130"},
      {"widthFactor", std::to_string(context.GetWidthFactor()), "100"},
      {"snap", std::to_string(static_cast<int>(context.GetSnap())), "1"},
      {"dragOnlySelectedNotes", std::to_string(context.GetDragOnlySelectedNotes()), "1"},
      {"disableWarning", std::to_string(context.GetDisableWarning()), "1"},
      {"divisionsMatchNote", std::to_string(context.GetDivisionsMatchNote()), "1"},
      {"adjustNoteLengths", std::to_string(context.GetAdjustNoteLengths()), "0"},
      {"divisionFactor", std::to_string(context.GetDivisionFactor()), "1.000000"},
      {"numFilesToDisplay", std::to_string(context.GetNumFilesToDisplay()), "5"},
      {"activeUnitsToQvUnits", std::to_string(context.GetActiveUnitsToQvUnits()), "50.000000"},
      {"activeUnitName", context.GetActiveUnitName(), "mm"},
      {"titlePosition", std::to_string(context.GetTitlePosition()), "0"},
      {"shortTitle", std::to_string(context.GetShortStaveTitleLength().has_value()), "0"},
      {"dragNotePlayDuration", std::to_string(context.GetDragNotePlayDuration()), "24"},
      {"recordBuffer", RecordBufferSettingsText(context.GetRecordBuffer()), "noOfBuffers 2 sizeOfBuffer 10240"},
      {"page", PageSetupText(context.GetPageSetup()), "paperSizeAsUnitMM (10500, 14850) MmrginsAsUnitMM (1250, 1250, 1250, 1250)"},
      {"spaceAbove/Below", std::to_string(context.GetAddStaveArgs().spaceAbove) + "/" +
                               std::to_string(context.GetAddStaveArgs().spaceBelow), "4/4"},
      {"defaultFont", font.faceName + " " + std::to_string(font.height) + " " + std::to_string(font.weight) + " " +
                          std::to_string(font.quality) + " " + std::to_string(font.pitchAndFamily), "Times New Roman -12 400 2 18"},
      {"tabFont", tab.faceName + " " + std::to_string(tab.height) + " " + std::to_string(tab.charSet) + " " +
                      std::to_string(tab.pitchAndFamily), "DUZ Guitar Tabs -8 2 2"},
      {"currentFont", context.GetCurrentFont().faceName, "Times New Roman"},
      {"staveFont", std::to_string(context.GetFont().height), "-12"},
      {"crescendoGap", std::to_string(ini.crescendoGap), "20"},
      {"maximumZoom", std::to_string(ini.maximumZoom), "1000"},
      {"midiEvents", std::to_string(ini.midiEvents), "-1"},
      {"minimumRegionSpan", std::to_string(ini.minimumRegionSpan), "96"},
      {"showTabBodies", std::to_string(ini.showTabBodies.has_value()), "0"},
      {"pageColour", std::to_string(context.GetPageColour()), "16777215"},
      {"marginColour", std::to_string(context.GetMarginColour()), std::to_string(0xFCFCFC)},
      {"handleColour", std::to_string(context.GetHandleColour()), std::to_string(0x0000FF)},
      {"highlightColour", std::to_string(context.GetHighlightColour()), std::to_string(0xFF0000)},
      {"rulerTripletColour", std::to_string(context.GetRulerTripletColour()), std::to_string(0x00FF00)},
      {"rulerBarColour", std::to_string(context.GetRulerBarColour()), std::to_string(0x0000FF)},
      {"noteNames", context.GetNoteNames().GetName(240), "Crotchet"},
      {"playerStatus", std::to_string(static_cast<int>(context.GetPlayerStatus())), "1"},
  };
  // EXPECT, not ASSERT, so that one wrong default does not hide the others; the row's name says
  // which one failed.
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.what;
  }
  // Settings that change no logging option leave the loggers of the first
  // set-up: their start-up lines are written once.
  ASSERT_EQ(m_loggerOptions.size(), 1u);
  EXPECT_EQ(m_loggerOptions[0].level, "info");
  EXPECT_EQ(m_loggerOptions[0].debugLevel, "error");
  // Compared as paths and not as strings, so the spelling of the separators does not matter.
  EXPECT_EQ(std::filesystem::path(m_loggerOptions[0].fileName), DataRoot() / "Quillotone.log");
  // 8388608 bytes is 8 * 1024 * 1024, that is 8 MiB a file.
  EXPECT_EQ(m_loggerOptions[0].maxFileSize, 8388608u);
  EXPECT_EQ(m_loggerOptions[0].maxFiles, 3u);
  EXPECT_EQ(m_log.Find(spdlog::level::info, "defaultLogFileName ").size(), 1u);
}

// Loggers are first set up before the settings are read, so that reading them can itself be
// logged. A level in the file that differs from that first "info" causes a second set-up.
TEST_F(ContextInit, LoggingIsSetUpAgainWhenTheSettingsChangeIt) {
  WriteSettings("[Logging]\nLevel = \"debug\"\n");
  Start();
  // This has to be an ASSERT because the lines below index the second entry.
  ASSERT_EQ(m_loggerOptions.size(), 2u) << "before and after the settings are read";
  EXPECT_EQ(m_loggerOptions[0].level, "info");
  EXPECT_EQ(m_loggerOptions[1].level, "debug");
  EXPECT_EQ(m_log.Find(spdlog::level::info, "logLevel debug").size(), 1u);
}

TEST_F(ContextInit, TheFirstSongHasTheDefaultSignaturesAndTheContextsCrotchet) {
  QVContext& context = Start();
  const auto song = context.GetSong();
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->GetCrotchetDuration(), context.GetCrotchetDuration());
  // The counts matter as much as the values: with an empty globals list the checks inside the loop
  // would never run and the test would pass on nothing.
  int timeSigs = 0;
  int tempi = 0;
  for (const auto& [key, object] : song->GetGlobalsList()) {
    if (const auto timeSig = std::dynamic_pointer_cast<TimeSig>(object)) {
      ++timeSigs;
      EXPECT_EQ(timeSig->GetNumerator(), 4);
      EXPECT_EQ(timeSig->GetDenominator(), 4);
    }
    if (const auto tempo = std::dynamic_pointer_cast<Tempo>(object)) {
      ++tempi;
      EXPECT_EQ(tempo->GetTempo(), 120);
    }
  }
  EXPECT_EQ(timeSigs, 1);
  EXPECT_EQ(tempi, 1);
}

TEST_F(ContextInit, TheFirstSongFollowsTheSettingsDefaults) {
  // Each value differs from its default (120, 4/4 and 240), so a setting that is ignored shows up
  // as a failure.
  WriteSettings("[Defaults]\nTempo = 96\n[Defaults.TimeSig]\nNumerator = 3\nDenominator = 8\n[Limits]\nCrotchetDuration = 480\n");
  QVContext& context = Start();
  EXPECT_EQ(context.GetSong()->GetCrotchetDuration(), 480);
  // Set only when a time signature turns up, so a song without one fails and does not slip past
  // the loop.
  bool found = false;
  for (const auto& [key, object] : context.GetSong()->GetGlobalsList()) {
    if (const auto timeSig = std::dynamic_pointer_cast<TimeSig>(object)) {
      EXPECT_EQ(timeSig->GetNumerator(), 3);
      EXPECT_EQ(timeSig->GetDenominator(), 8);
      found = true;
    }
    if (const auto tempo = std::dynamic_pointer_cast<Tempo>(object)) {
      EXPECT_EQ(tempo->GetTempo(), 96);
    }
  }
  EXPECT_TRUE(found);
}

// Bad values are handled in two ways here. Limits fall back to their default, so a
// DragNotePlayDuration of -5 gives 24. The file list size is pulled to the nearest end of its
// range, so 25 gives 10 and -3 gives 0, not the default 5.
TEST_F(ContextInit, ValuesReadFromTheSettingsAreCheckedAndKeptInRange) {
  // The reader is a plain function pointer taking the context, since each row is read from a
  // context of its own; the lambdas convert to it because they capture nothing.
  struct Case {
    std::string toml;
    std::string (*read)(QVContext&);
    std::string expected;
  };
  // Ticks per division are the crotchet divided by the gap: 240 / 4 = 60 and 960 / 2 = 480. A gap
  // of 0 cannot divide and 241 would give 240 / 241 = 0 ticks, so both rows expect 240. Units are
  // page units: 1270 is 25.4 * 50, an inch, and 500 is 10 * 50, a cm. A point is about 1270 / 72 =
  // 17.6389. A colour part keeps its low byte, so red 300 becomes 300 - 256 = 44, and red sits in
  // the lowest byte of the packed colour.
  const Case cases[] = {
      {"Limits.DivisionGap = 0", [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "240"},
      {"Limits.DivisionGap = 1", [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "240"},
      {"Limits.DivisionGap = 4", [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "60"},
      {"Limits.DivisionGap = 241", [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "240"},
      {"Limits.CrotchetDuration = 0", [](QVContext& c) { return std::to_string(c.GetCrotchetDuration()); }, "240"},
      {"Limits.CrotchetDuration = -480",
       [](QVContext& c) { return std::to_string(c.GetSong()->GetCrotchetDuration()); }, "240"},
      {"Limits.CrotchetDuration = 40000",
       [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "240"},
      {"Limits.CrotchetDuration = \"many\"",
       [](QVContext& c) { return std::to_string(c.GetCrotchetDuration()); }, "240"},
      {"Limits.CrotchetDuration = 960\nLimits.DivisionGap = 2",
       [](QVContext& c) { return std::to_string(c.GetTicksPerDivision()); }, "480"},
      {"Limits.DragNotePlayDuration = -5",
       [](QVContext& c) { return std::to_string(c.GetDragNotePlayDuration()); }, "24"},
      {"Preferences.FileListSize = 25", [](QVContext& c) { return std::to_string(c.GetNumFilesToDisplay()); }, "10"},
      {"Preferences.FileListSize = -3", [](QVContext& c) { return std::to_string(c.GetNumFilesToDisplay()); }, "0"},
      {"Preferences.Units = 1270", [](QVContext& c) { return c.GetActiveUnitName(); }, "inches"},
      {"Preferences.Units = 500", [](QVContext& c) { return c.GetActiveUnitName(); }, "cm"},
      {"Preferences.Units = 1000", [](QVContext& c) { return c.GetActiveUnitName(); }, "mm"},
      // The preferences dialog stores the unit's name.
      {"Preferences.Units = \"inches\"", [](QVContext& c) { return c.GetActiveUnitName(); }, "inches"},
      {"Preferences.Units = \"points\"", [](QVContext& c) { return std::to_string(c.GetActiveUnitsToQvUnits()); },
       "17.638890"},
      {"Preferences.MaxUndoListSize = 120",
       [](QVContext& c) { return std::to_string(c.GetUndoManager()->GetUndo()->GetLimit()); }, "120"},
      {"Preferences.MaxUndoListSize = 0",
       [](QVContext& c) { return std::to_string(c.GetUndoManager()->GetUndo()->GetLimit()); }, "50000"},
      {"Preferences.MaxUndoListSize = 120",
       [](QVContext& c) { return std::to_string(c.GetPreferences().maxUndoListSize); }, "120"},
      {"Layout.StaveTitlePosition = \"above\"", [](QVContext& c) { return std::to_string(c.GetTitlePosition()); }, "3"},
      {"Layout.StaveTitlePosition = \"Left\"", [](QVContext& c) { return std::to_string(c.GetTitlePosition()); }, "2"},
      {"Layout.LengthShortStaveTitles = 12",
       [](QVContext& c) { return std::to_string(c.GetShortStaveTitleLength().value_or(-1)); }, "12"},
      {"Modes.Snap = false", [](QVContext& c) { return std::to_string(static_cast<int>(c.GetSnap())); }, "0"},
      {"Colors.HandleColor.red = 300", [](QVContext& c) { return std::to_string(c.GetHandleColour()); }, "44"},
      {"Colors.PageColor.red = \"white\"", [](QVContext& c) { return std::to_string(c.GetPageColour() & 255); }, "255"},
      {"Display.CancelKeySignatures = 1",
       [](QVContext& c) { return std::to_string(c.GetDisplayIni().cancelKeySignatures); }, "1"},
  };
  for (const Case& c : cases) {
    // Dotted keys in the TOML text name the nested tables the store reads.
    WriteSettings(c.toml + "\n");
    // Settings are read during the start, so each row needs a fresh context, and this reference
    // must not be used after Stop.
    QVContext& context = Start();
    EXPECT_EQ(c.read(context), c.expected) << c.toml;
    // Stop comes before the removal because shutting down writes the settings file; the other way
    // round a file would be left behind.
    Stop();
    std::filesystem::remove(SettingsFile());
  }
}

TEST_F(ContextInit, ALimitOutsideItsRangeIsLoggedAndItsDefaultUsed) {
  WriteSettings("[Limits]\nCrotchetDuration = 0\nDragNotePlayDuration = -1\n");
  QVContext& context = Start();
  EXPECT_EQ(context.GetCrotchetDuration(), 240);
  // The warning names the full key, the value found, the allowed range and the value used instead,
  // so a user can mend the file from the log alone.
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "setting Limits.CrotchetDuration = 0 is outside 1 to 32767; 240"));
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "setting Limits.DragNotePlayDuration = -1 is outside"));
  // One warning per start, even though the crotchet also feeds the ticks per division and the
  // first song.
  EXPECT_EQ(m_log.Find(spdlog::level::warn, "Limits.CrotchetDuration").size(), 1U);
}

// Beyond the value itself, each row checks the log: a refused value must be reported and an
// accepted one must pass in silence.
TEST_F(ContextInit, SettingsOutsideWhatTheirDialogsAllowAreLoggedAndTheirDefaultsUsed) {
  // The warning is matched as a part of a logged message. An empty one means the value is allowed
  // and no setting may be complained about.
  struct Case {
    std::string toml;
    std::string (*read)(QVContext&);
    std::string expected;
    std::string warning;
  };
  const auto undoLimit = [](QVContext& c) { return std::to_string(c.GetUndoManager()->GetUndo()->GetLimit()); };
  // The length is optional and -1 stands for none. Lengths of 51 and -4 are replaced by 0, which
  // reads back as no length at all, hence "-1" beside a warning that says 0 is used.
  const auto shortTitles = [](QVContext& c) { return std::to_string(c.GetShortStaveTitleLength().value_or(-1)); };
  const auto factor = [](QVContext& c) { return std::to_string(c.GetDivisionFactor()); };
  const auto staveLines = [](QVContext& c) { return std::to_string(c.GetDisplayIni().staveLineThickness); };
  // The upper end belongs to the range: a title length of 50 is kept while 51 is refused. The
  // division factor is checked against a list of values and not a range, so 0.25 passes while 0
  // and -2 do not.
  const Case cases[] = {
      {"Preferences.MaxUndoListSize = 0", undoLimit, "50000",
       "setting Preferences.MaxUndoListSize = 0 is outside 1 to 2147483647; 50000 is used"},
      {"Preferences.MaxUndoListSize = -7", undoLimit, "50000", "Preferences.MaxUndoListSize = -7"},
      {"Layout.LengthShortStaveTitles = 51", shortTitles, "-1",
       "setting Layout.LengthShortStaveTitles = 51 is outside 0 to 50; 0 is used"},
      {"Layout.LengthShortStaveTitles = -4", shortTitles, "-1", "Layout.LengthShortStaveTitles = -4"},
      {"Layout.LengthShortStaveTitles = 50", shortTitles, "50", ""},
      {"Preferences.DivisionFactor = 0", factor, "1.000000",
       "setting Preferences.DivisionFactor = 0 is none of the layout's division factors; 1 is used"},
      {"Preferences.DivisionFactor = -2.0", factor, "1.000000", "Preferences.DivisionFactor = -2"},
      {"Preferences.DivisionFactor = 0.25", factor, "0.250000", ""},
      {"Display.StaveLineThickness = 100000", staveLines, "1",
       "setting Display.StaveLineThickness = 100000 is outside 0 to 10; 1 is used"},
  };
  for (const Case& c : cases) {
    WriteSettings(c.toml + "\n");
    // Cleared for each row, or a warning from an earlier row could satisfy this one or break a row
    // that expects none.
    m_log.Clear();
    QVContext& context = Start();
    EXPECT_EQ(c.read(context), c.expected) << c.toml;
    const auto warnings = m_log.Find(spdlog::level::warn, "setting ");
    if (c.warning.empty()) {
      // front() is only evaluated when the expectation fails, and then the list has at least one
      // entry.
      EXPECT_TRUE(warnings.empty()) << c.toml << ": " << warnings.front().message;
    } else {
      EXPECT_TRUE(m_log.Contains(spdlog::level::warn, c.warning)) << c.toml;
    }
    Stop();
    std::filesystem::remove(SettingsFile());
  }
}

TEST_F(ContextInit, APageLimitThatWouldStopTheStartGivesItsDefaultWithAWarning) {
  // One value above the range of 1 to 10000 and one below it; both must end at 199 and not at the
  // nearest end.
  for (const char* pages : {"2147483647", "0"}) {
    WriteSettings(std::string("[Limits]\nMaxNoOfPages = ") + pages + "\n");
    m_log.Clear();
    QVContext& context = Start();
    EXPECT_EQ(context.GetControlFlags().maxNumPages, 199) << pages;
    EXPECT_TRUE(m_log.Contains(spdlog::level::warn, std::string("setting Limits.MaxNoOfPages = ") + pages +
                                                        " is outside 1 to 10000; 199 is used"));
    Stop();
    std::filesystem::remove(SettingsFile());
  }
}

// The start on bad values is compared with a start on none: the dumped state must match entry for
// entry, and every bad key must be named in a warning.
TEST_F(ContextInit, EveryNumberReadAtStartThatIsNoNumberGivesItsDefaultWithAWarningNamingItsKey) {
  // The dump is copied into a local because Stop ends the context it came from. No settings file
  // exists yet, so this is the state on pure defaults.
  PropertyMap defaults = Start().DumpState();
  Stop();
  // Each kind a hand-edited file can hold where a number belongs.
  for (const char* value : {"\"\"", "[]", "{ a = 1 }", "2.5"}) {
    // Adds the value being tried to any failure below, which would otherwise name only a key or a
    // state entry.
    SCOPED_TRACE(value);
    std::string toml;
    // 2.5 page units a unit is a number in its range.
    std::vector<std::string> keys = {"Preferences.DivisionFactor"};
    // Preferences.Units joins only for the other three values, since every key in the list must
    // produce a warning further down. The division factor stays in for 2.5 because that is not one
    // of the allowed factors.
    if (std::string_view(value) != "2.5") {
      keys.push_back("Preferences.Units");
    }
    // Keys come from the range table itself, so a setting added there is covered here without
    // touching the test.
    for (const SettingRange& row : kSettingRanges) {
      // The panes read their sizes when they are made.
      if (std::string_view(row.key).starts_with("PlayerBar.") || std::string_view(row.key).starts_with("StatusLine.")) {
        continue;
      }
      keys.push_back(row.key);
    }
    // All keys are spoiled in one file, so a single start per value covers them. Dotted keys need
    // no table headers and can follow in any order.
    for (const std::string& key : keys) {
      toml += key + " = " + value + "\n";
    }
    WriteSettings(toml);
    m_log.Clear();
    QVContext& context = Start();
    // Taken before NewSong, so the comparison covers what the start alone produced. The warnings
    // are checked after NewSong, because some keys are read only then.
    const PropertyMap dump = context.DumpState();
    // File New reads its own.
    context.NewSong();
    // The walk goes over the default state, so an entry that has vanished from the new dump fails
    // as well as one that has changed.
    for (const auto& [name, text] : defaults) {
      const auto found = dump.find(name);
      ASSERT_NE(found, dump.end()) << name;
      EXPECT_EQ(found->second, text) << name;
    }
    for (const std::string& key : keys) {
      // The " = " after the key stops a longer key that begins with the same text from matching.
      EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "setting " + key + " = ")) << key;
    }
    Stop();
    std::filesystem::remove(SettingsFile());
  }
}

// The fallback works on one part of a colour at a time: red takes its default of 255 and joins the
// green and blue that the file does not mention. The logged line shows the parts and the packed
// result.
TEST_F(ContextInit, AColourThatIsNotANumberIsLoggedAndItsDefaultUsed) {
  WriteSettings("[Colors.PageColor]\nred = \"white\"\n");
  Start();
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "Colors.PageColor.red"));
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "colour PageColor red 255 green 255 blue 255 -> 0x00ffffff"));
}

TEST_F(ContextInit, AnUnreadableSettingsFileIsMovedAsideAndTheProgramRunsOnDefaults) {
  WriteSettings("this is [not toml\n");
  // Answers are queued ahead because the box is shown while Start runs.
  m_box.QueueAnswer(0);
  QVContext& context = Start();
  // The suffix is added after the whole name, extension included; replace_extension would look for
  // a different file.
  const std::filesystem::path bad = SettingsFile().string() + ".bad";
  EXPECT_TRUE(std::filesystem::exists(bad));
  ASSERT_EQ(m_box.Calls().size(), 1u);
  const auto& call = m_box.Calls()[0];
  EXPECT_EQ(call.caption, "Quillotone Solivane 5");
  EXPECT_EQ(call.buttons, 0);
  EXPECT_EQ(call.icon, 2);
  // rfind with position 0 can only match at the very start, so a result of 0 means the text begins
  // with this wording. The parser's own message follows it and is not pinned down.
  EXPECT_EQ(call.text.rfind("Quillotone could not read its settings file, so it has started with the default "
                            "settings.\n\nThe file could not be parsed: ",
                            0),
            0u);
  EXPECT_NE(call.text.find("A copy has been kept as " + bad.string() +
                           ".\n\nYou can delete it once the new settings look right."),
            std::string::npos);
  EXPECT_EQ(context.GetLineGap(), 100);
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "the settings file was moved to"));
  // With the bad file out of the way, shutting down can write a new one under the usual name, and
  // ReadSetting proves that it parses.
  Stop();
  EXPECT_EQ(ReadSetting(SettingsFile(), "Configure.VersionNumberOfLastRun"), "5.0.1.0");
}

TEST_F(ContextInit, ASettingsMigrationThatFailsIsShownWithTheOlderFile) {
  std::filesystem::path older = SettingsFile();
  // The older file sits in the same folder under the same name and differs only in its extension.
  older.replace_extension(".config");
  std::filesystem::create_directories(older.parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Start reads it.
  std::ofstream(older) << "Display\n{\n  StaveLineThickness 3\n";  // never closed
  m_box.QueueAnswer(0);
  Start();
  ASSERT_EQ(m_box.Calls().size(), 1u);
  const auto& call = m_box.Calls()[0];
  EXPECT_EQ(call.icon, 2);
  // The path is expected in the form PathToSettingText gives, not that of string(), because the
  // message is built with the settings' spelling of paths.
  EXPECT_EQ(call.text.rfind("Quillotone could not take over the settings of its older version from " +
                                PathToSettingText(older) + ":\n\n",
                            0),
            0u)
      << call.text;
  EXPECT_NE(call.text.find("Move that file elsewhere to stop this message."), std::string::npos);
  EXPECT_TRUE(m_log.Contains(spdlog::level::err, "settings migration failed"));
}

// If the unreadable file cannot be kept under another name, it is the user's only copy. Saving is
// then held back for the whole run, and the message says where the file still lies.
TEST_F(ContextInit, ASettingsFileThatCannotBeMovedAsideIsNeverOverwritten) {
  WriteSettings("this is [not toml\n");
  // A folder in the way of the quarantine name makes the move fail.
  std::filesystem::create_directories(SettingsFile().string() + ".bad/keep");
  m_box.QueueAnswer(0);
  Start();
  ASSERT_EQ(m_box.Calls().size(), 1u);
  EXPECT_NE(m_box.Calls()[0].text.find("It has been left where it was, at " + SettingsFile().string() + ".\n"),
            std::string::npos);
  // A save can be triggered in two ways, by this notification and by shutting down. Both are
  // tried, and the bytes must be unchanged after them.
  m_notifier.Notify(PropertyId::ConfigImportantChange, "");
  Stop();
  EXPECT_EQ(TempFolder::ReadFile(SettingsFile()), "this is [not toml\n");
}

TEST_F(ContextInit, TheImportOfferIsMadeOnceAndAnsweringNoLeavesOnlyTheMarker) {
  // The offer depends on a settings file in the folder of the previous version, so one is planted
  // with a gap of 33, which differs from the default of 20.
  const auto previous = m_temp / "local" / "Pellucidora" / "QuillotoneSolivane4.0" / "Quillotone.toml";
  std::filesystem::create_directories(previous.parent_path());
  std::ofstream(previous) << "[Display]\nCrescendoGap = 33\n";
  // Answer 2 declines and answer 1, in the next test, accepts.
  m_box.QueueAnswer(2);
  Start();
  ASSERT_EQ(m_box.Calls().size(), 1u);
  EXPECT_EQ(m_box.Calls()[0].buttons, 2);
  EXPECT_EQ(m_box.Calls()[0].icon, 1);
  EXPECT_EQ(m_box.Calls()[0].text,
            "Quillotone Solivane 5 can copy the settings from Quillotone Solivane 4.0.\n\nThe old settings are at " +
                previous.string() + "\n\nCopy them now? You can also import them later from Settings > Settings File.");
  // Still the default 20 and not the old file's 33, so declining copied nothing.
  EXPECT_EQ(m_context->GetDisplayIni().crescendoGap, 20);
  // The refusal has to survive a restart. The box keeps its list of calls across both starts, so a
  // count of 1 means the second start asked nothing.
  Stop();
  Start();
  EXPECT_EQ(m_box.Calls().size(), 1u) << "the offer is not made again";
}

TEST_F(ContextInit, AnsweringYesImportsThePreviousSettings) {
  const auto previous = m_temp / "local" / "Pellucidora" / "QuillotoneSolivane4.0" / "Quillotone.toml";
  std::filesystem::create_directories(previous.parent_path());
  std::ofstream(previous) << "[Display]\nCrescendoGap = 33\n";
  m_box.QueueAnswer(1);
  QVContext& context = Start();
  // The imported value is in force during the same start, without a restart, and the ".pending"
  // file is gone once the import is done.
  EXPECT_EQ(context.GetDisplayIni().crescendoGap, 33);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile().string() + ".pending"));
}

TEST_F(ContextInit, ASettingsFileNamedOnTheCommandLineNeverGetsTheOffer) {
  const auto previous = m_temp / "local" / "Pellucidora" / "QuillotoneSolivane4.0" / "Quillotone.toml";
  std::filesystem::create_directories(previous.parent_path());
  std::ofstream(previous) << "[Display]\nCrescendoGap = 33\n";
  // The previous version's file is in place just as in the two tests above, so the named settings
  // file is the only reason that no offer appears.
  QVContext& context = Start(m_temp / "mine.toml");
  EXPECT_TRUE(m_box.Calls().empty());
  EXPECT_EQ(context.GetConfigFileName(), m_temp / "mine.toml");
}

TEST_F(ContextInit, DebugFlagsComeFromTheEnvironmentOverTheSettings) {
  WriteSettings("[Debug]\nFlags = \"paint\"\n");
  {
    // The list is split at commas, blanks around a name are dropped and the empty item between the
    // two commas is skipped. It replaces the settings' flags and does not add to them, so "paint"
    // is off.
    ScopedEnv flags("QV_DEBUG_FLAGS", " bitblt ,, drag ");
    Start();
    EXPECT_TRUE(debug::IsFlagSet("bitblt"));
    EXPECT_TRUE(debug::IsFlagSet("drag"));
    EXPECT_FALSE(debug::IsFlagSet("paint"));
    Stop();
  }
  // An empty variable counts as not set, so the flags come from the settings again. The flags are
  // program-wide, so this start must also drop "drag" from the one before.
  ScopedEnv empty("QV_DEBUG_FLAGS", "");
  Start();
  EXPECT_TRUE(debug::IsFlagSet("paint"));
  EXPECT_FALSE(debug::IsFlagSet("drag"));
}

TEST_F(ContextInit, ShutDownWritesTheSettingsAndAnImportantChangeRewritesThemAtOnce) {
  Start();
  EXPECT_EQ(TempFolder::ReadFile(SettingsFile()), "") << "created empty";
  m_context->SetSnap(Snap::Off);
  // Writes the file while the context is still running, so the text read next does not depend on a
  // shutdown.
  m_notifier.Notify(PropertyId::ConfigImportantChange, "");
  const std::string first = TempFolder::ReadFile(SettingsFile());
  EXPECT_EQ(ReadSetting(SettingsFile(), "Configure.VersionNumberOfLastRun"), "5.0.1.0");
  // Nothing has changed since the last write, so saving again must give the same bytes.
  m_notifier.Notify(PropertyId::ConfigImportantChange, "");
  EXPECT_EQ(TempFolder::ReadFile(SettingsFile()), first);
  Stop();
  Start();
  EXPECT_EQ(m_context->GetSnap(), Snap::Off);
}

TEST_F(ContextInit, AFolderWithAccentsAndCjkSurvivesASaveAndTheNextStart) {
  // The u8 literal makes the path from UTF-8, whatever narrow encoding the platform uses.
  const std::filesystem::path songs = m_temp.Path() / std::filesystem::path(u8"Chansons é 歌");
  std::filesystem::create_directories(songs);
  Start();
  m_folders->SetSongFolder(songs);
  Stop();
  const std::string stored = ReadSetting(SettingsFile(), "Directories.LastSongFolder");
  // The stored text must be the path's UTF-8 bytes. u8string() yields char8_t in C++20, so the
  // cast is needed to compare it with a std::string, while string() could convert to a local code
  // page.
  EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(songs.u8string().c_str())));
  Start();
  EXPECT_EQ(m_folders->GetSongFolder(), songs);
}

// No fonts folder is created here, unlike in the next test; its absence must cost a warning and
// nothing more.
TEST_F(ContextInit, AMissingFontsFolderIsLoggedAndStartUpGoesOn) {
  Start();
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "the fonts folder"));
  EXPECT_TRUE(m_fontsAdded.empty());
}

TEST_F(ContextInit, PrivateFontsStayAddedUntilTheContextGoes) {
  std::filesystem::create_directories(Install() / "fonts");
  // The contents are not real fonts. What counts is that both extensions are picked up and handed
  // to the platform's hooks, which the fixture records.
  m_temp.WriteFile("install/fonts/a.otf", "a");
  m_temp.WriteFile("install/fonts/b.ttf", "b");
  Start();
  EXPECT_EQ(m_fontsAdded.size(), 2u);
  EXPECT_EQ(m_context->GetPrivateFonts().size(), 2u);
  // Removal belongs to the end of the context: none while it runs, and both fonts once Stop
  // returns.
  EXPECT_TRUE(m_fontsRemoved.empty());
  Stop();
  EXPECT_EQ(m_fontsRemoved.size(), 2u);
}

TEST_F(ContextInit, TheListenerStartsOnlyWithAPortAndStopsWithTheContext) {
  std::vector<int> started;
  int stopped = 0;
  // The hook returns the function that stops the listener, and the context calls it when it goes.
  // Both lambdas hold references to locals of this test, so the context has to be stopped before
  // the test returns, as the last Stop does.
  m_platform.startServer = [&](int port, std::function<void(std::string)>) {
    started.push_back(port);
    return std::function<void()>([&] { ++stopped; });
  };
  Start();
  EXPECT_TRUE(started.empty());
  Stop();
  // The set-up is written out so that listenPort can be given to Init. The arguments carry a plain
  // pointer to the folder manager, so it is made first and kept in the fixture.
  m_folders = std::make_unique<io::FolderManager>(m_paths, &m_dialogs, m_paths.executable);
  m_context = std::make_unique<QVContext>(nullptr, nullptr, nullptr, m_platform);
  ContextInitArgs args;
  args.notifier = &m_notifier;
  args.pathProvider = &m_paths;
  args.folderManager = m_folders.get();
  args.listenPort = 7000;
  m_context->Init(args);
  // Exactly one entry, which also shows that the earlier start without a port added none.
  EXPECT_EQ(started, std::vector<int>{7000});
  EXPECT_EQ(stopped, 0);
  Stop();
  EXPECT_EQ(stopped, 1);
}

// The version of the last run is kept in the settings. With no file there is none, so the first
// start counts as a new version and asks; shutting down stores the version and the next start
// finds it equal.
TEST_F(ContextInit, TheFirstStartOfANewVersionPicksDevicesAndStampsTheVersion) {
  int asked = 0;
  // Set before Start, because the devices are picked during the start.
  m_platform.selectMidiDevices = [&] {
    ++asked;
    MidiDeviceSelection selection;
    selection.playDevice = selection.passThroughDevice = selection.metronomeDevice = selection.notePlayerDevice = 3;
    selection.hasOutputDevice = true;
    return selection;
  };
  Start();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(m_context->GetControlFlags().playerDevice, 3u);
  Stop();
  Start();
  EXPECT_EQ(asked, 1) << "the same version asks no more";
  // The hook was not called again, so the 3 can only have come from the saved settings.
  EXPECT_EQ(m_context->GetControlFlags().playerDevice, 3u);
}

TEST_F(ContextInit, ScoreObjectsReadTheirMeasuresAndColoursFromTheRealContext) {
  WriteSettings("[Display]\nCancelKeySignatures = 1\n");
  QVContext& context = Start();
  EXPECT_EQ(FrameLineGap(&context), 100);
  EXPECT_TRUE(FrameCancelKeySignatures(&context));
  // The track gets a colour that is not black, so the printer's answer cannot be mistaken for the
  // track's own.
  const auto track = Track::Create(&context, context.GetSong(), &m_notifier, context.GetUndoManager(), "Lead", 0, 0,
                                   "", Colour{0xFFFF0000u}, 0, 100, TrackFlags{}, 0);
  // Print.AllColorsToBlack is on by default: paper gets black, the screen the
  // track's own colour.
  EXPECT_EQ(track->GetColour(graphics::OutputDeviceType::Printer), Colour{0xFF000000u});
  EXPECT_EQ(track->GetColour(graphics::OutputDeviceType::Screen), Colour{0xFFFF0000u});
}

TEST_F(ContextInit, TheInstalledSupportListsReachTheContext) {
  // The files must be in place before Start, which is when the lists are loaded.
  InstallShippedSupportFiles();
  QVContext& context = Start();
  EXPECT_EQ(context.GetPatchList().at(0), "Acoustic Grand Piano");
  EXPECT_EQ(context.GetDrumList().size(), 128u);
  EXPECT_EQ(context.GetControlList().size(), 128u);
  EXPECT_FALSE(context.GetGuitarTabs().empty());
  EXPECT_TRUE(context.FindSymbol("ff").has_value());
  EXPECT_FALSE(context.FindSymbol("no such symbol").has_value());
  // A list that could not be loaded only leaves a warning and does not stop the start, so the log
  // is checked as well.
  EXPECT_TRUE(m_log.Find(spdlog::level::warn, "load failed").empty());
}

TEST_F(ContextInit, NewSongStartsAnEmptySongWithTheDefaultsAndResetsTheTexts) {
  QVContext& context = Start();
  const auto first = context.GetSong();
  // Title, composer and page are moved off their defaults first, or a reset that does nothing
  // would go unnoticed.
  context.SetSongTitle("Old");
  context.SetComposer("Someone");
  context.SetCurrentPage(4);
  context.NewSong();
  EXPECT_NE(context.GetSong(), first);
  EXPECT_EQ(context.GetSong()->GetCrotchetDuration(), 240);
  EXPECT_EQ(context.GetSongTitle(), "Untitled Composition");
  EXPECT_EQ(context.GetComposer(), "");
  EXPECT_EQ(context.GetCurrentPage(), 1);
  // The two objects are one time signature and one tempo, the same pair the first song gets.
  EXPECT_EQ(context.GetSong()->GetGlobalsList().size(), 2u);
}

TEST_F(ContextInit, NewSongWithoutItsTestBitsLeavesThePageAndSignaturesAlone) {
  // With FileNewTest at 0 a new song is still made, but the page stays at 4 and the song receives
  // neither time signature nor tempo, so its globals list is empty where the test above finds two
  // entries.
  WriteSettings("[Debug]\nFileNewTest = 0\n");
  QVContext& context = Start();
  context.SetCurrentPage(4);
  context.NewSong();
  EXPECT_EQ(context.GetCurrentPage(), 4);
  EXPECT_TRUE(context.GetSong()->GetGlobalsList().empty());
}

}  // namespace
}  // namespace qv::test
