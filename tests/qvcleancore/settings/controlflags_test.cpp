/*
 * Checks how a ControlFlags object takes its settings from a Config store and writes them back.
 * The constructor reads the store into plain public fields, tests then change those fields, and
 * Save or the destructor puts a limited set of them back under their keys. Setting doNotSaveConfig
 * stops both of these writes. Tests share no store: those that use one build their own, empty or
 * from a TOML text, and declare it before the flags, which hold a raw pointer to it and so must be
 * destroyed first.
 */
#include "qvcleancore/settings/controlflags.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "common/os.h"
#include "qvcleancore/objects/textobject.h"
#include "qvcleancore/settings/config.h"

namespace {

using qv::Config;
using qv::ControlFlags;

// A text that does not parse marks the test as failed and prints the text, but the store is still
// returned and the test goes on. EXPECT is needed because gtest's ASSERT macros return without a
// value and so cannot stand in a function that returns one.
std::shared_ptr<Config> LoadedFlagsConfig(const std::string& document) {
  auto config = Config::Create();
  std::istringstream in(document);
  EXPECT_TRUE(config->Load(in).has_value()) << document;
  return config;
}

// Every leaf of the store's document as "Section.Key", with nested tables
// joined by dots.
std::set<std::string> LeafKeys(const Config& config) {
  // Going through Save and a fresh parse shows what a settings file would contain, not what the
  // store's getters would answer.
  std::ostringstream out;
  config.Save(out);
  const toml::table document = toml::parse(out.str());
  std::set<std::string> keys;
  // The lambda calls itself, so it needs a named std::function type; a variable declared auto
  // could not be used inside its own initializer. It fills keys by reference.
  std::function<void(const toml::table&, const std::string&)> walk = [&](const toml::table& table,
                                                                         const std::string& prefix) {
    for (auto&& [key, node] : table) {
      // The root passes an empty prefix, so top-level names get no leading dot. Numerator inside
      // TimeSig inside Defaults grows from "Defaults" to "Defaults.TimeSig" to
      // "Defaults.TimeSig.Numerator".
      const std::string name = prefix.empty() ? std::string(key.str()) : prefix + "." + std::string(key.str());
      // as_table gives null for anything that is not a table, so an array counts as one leaf, and
      // a table with no entries adds no key at all.
      if (const toml::table* inner = node.as_table()) {
        walk(*inner, name);
      } else {
        keys.insert(name);
      }
    }
  };
  walk(document, "");
  return keys;
}

// The keys one save writes, compared as a whole set, so a setting added to or dropped from the
// save must be changed here too. Being readable does not put a key in this list:
// Preferences.DefaultClef is read from the store but is not written back.
const std::set<std::string> kSavedKeys = {
    "Play.ShowPlayPosition",
    "Record.ShowNotes",
    "Preferences.ShowBarBeatTick",
    "Preferences.OneBasedPatches",
    "Preferences.OneBasedChannels",
    "Preferences.UseTemplates",
    "Modes.DisplayPitchAsMidi",
    "PassThrough.On",
    "Play.AllMidiOutput",
    "Metronome.Mode",
    "PassThrough.Device",
    "Play.Device",
    "Record.Device",
    "Metronome.Device",
    "NotePlayer.Device",
    "Play.AutoRepeat",
    "Play.VerboseLevel",
    "Directories.LoadData",
    "Directories.SaveData",
    "Warnings.Transpose",
    "Editor.LyricOnPage",
    "Editor.LyricAlignment",
};

// Nothing is loaded into the store, so each value checked here is the fallback used for an absent
// key. A changed default must be changed in this table as well.
TEST(ControlFlagsTest, AnEmptyStoreGivesEveryDocumentedDefault) {
  auto config = Config::Create();
  ControlFlags flags(config.get());
  flags.doNotSaveConfig = true;

  // Both sides are held as text so that booleans, numbers, enumerations and paths fit in one
  // table. The field name serves only to label a failure.
  struct Expected {
    const char* field;
    std::string actual;
    std::string expected;
  };
  // Booleans come out as "true" or "false" and integers in decimal, which is why the expected
  // column uses those spellings.
  const auto text = [](auto value) { return fmt::format("{}", value); };
  // The fields are turned into text while the table is built, so later changes to flags would not
  // show in it. Enumerations need their own step: the key signature is cast to its number, and the
  // alignment goes through TextAlignmentName, which is found through the namespace of its
  // argument.
  const std::vector<Expected> table = {
      {"showNotesWhileRecording", text(flags.showNotesWhileRecording), "false"},
      {"showPlayPosition", text(flags.showPlayPosition), "true"},
      {"showBarBeatTick", text(flags.showBarBeatTick), "true"},
      {"oneBasedPatches", text(flags.oneBasedPatches), "true"},
      {"oneBasedChannels", text(flags.oneBasedChannels), "true"},
      {"drumMode", text(flags.drumMode), "false"},
      {"displayMidiMode", text(flags.displayMidiMode), "true"},
      {"passThrough", text(flags.passThrough), "false"},
      {"allMidiOutput", text(flags.allMidiOutput), "true"},
      {"useDodgyChannelFix", text(flags.useDodgyChannelFix), "true"},
      {"usePresetChannel", text(flags.usePresetChannel), "false"},
      {"controlPlayer", text(flags.controlPlayer), "3"},
      {"metronomeMode", text(flags.metronomeMode), "0"},
      {"passThroughDevice", text(flags.passThroughDevice), "0"},
      {"playerDevice", text(flags.playerDevice), "0"},
      {"recorderDevice", text(flags.recorderDevice), "0"},
      {"metronomeDevice", text(flags.metronomeDevice), "0"},
      {"notePlayerDevice", text(flags.notePlayerDevice), "0"},
      {"verboseLevel", text(flags.verboseLevel), "0"},
      {"useHexForMidiEvents", text(flags.useHexForMidiEvents), "true"},
      {"channel", text(flags.channel), "-1"},
      {"playEmptyTracks", text(flags.playEmptyTracks), "false"},
      {"writeVelocityChanges", text(flags.writeVelocityChanges), "true"},
      {"defaultTrackVelocity", text(flags.defaultTrackVelocity), "127"},
      {"defaultNoteVelocity", text(flags.defaultNoteVelocity), "96"},
      {"defaultClef", text(flags.defaultClef), "0"},
      {"useMidiForNoteComparison", text(flags.useMidiForNoteComparison), "false"},
      {"roundNote", text(flags.roundNote), "0"},
      {"cheat", text(flags.cheat), "false"},
      {"useVariableVelocity", text(flags.useVariableVelocity), "true"},
      {"useTemplates", text(flags.useTemplates), "true"},
      {"verticalLineFix", text(flags.verticalLineFix), "true"},
      {"drumHead", text(flags.drumHead), "100"},
      {"breveHead", text(flags.breveHead), "96"},
      {"semiBreveHead", text(flags.semiBreveHead), "97"},
      {"minimHead", text(flags.minimHead), "98"},
      {"crotchetHead", text(flags.crotchetHead), "99"},
      {"speedRecord", text(flags.speedRecord), "false"},
      {"showTab", text(flags.showTab), "3"},
      {"staveDefaultDistance", text(flags.staveDefaultDistance), "16"},
      {"staveFactor", text(flags.staveFactor), "0"},
      {"usePatchCaches", text(flags.usePatchCaches), "0"},
      {"patchBank", text(flags.patchBank), "0"},
      {"drumPatchBank", text(flags.drumPatchBank), "0"},
      {"drumPatch", text(flags.drumPatch), "0"},
      {"showLeftDropOnRepeatMarkers", text(flags.showLeftDropOnRepeatMarkers), "false"},
      {"writeMidiTime1", text(flags.writeMidiTime1), "24"},
      {"writeMidiTime2", text(flags.writeMidiTime2), "8"},
      {"useMetaOutputForScreen", text(flags.useMetaOutputForScreen), "false"},
      {"selectBeamEnds", text(flags.selectBeamEnds), "true"},
      {"showObjectExtents", text(flags.showObjectExtents), "0"},
      {"showPickExtents", text(flags.showPickExtents), "false"},
      {"objectExtentsFilter", flags.objectExtentsFilter, ""},
      {"objectsFilter", flags.objectsFilter, ""},
      {"showPageLimits", text(flags.showPageLimits), "false"},
      {"showMarginLimits", text(flags.showMarginLimits), "false"},
      {"lyricOnPage", text(flags.lyricOnPage), "true"},
      {"lyricAlignment", TextAlignmentName(flags.lyricAlignment), "Left"},
      {"setDeletedMarkerToZero", text(flags.setDeletedMarkerToZero), "0"},
      {"nMetaFilePageSizeX", text(flags.nMetaFilePageSizeX), "10000"},
      {"nMetaFilePageSizeY", text(flags.nMetaFilePageSizeY), "10000"},
      {"nMetaFileSizeMethod", text(flags.nMetaFileSizeMethod), "2"},
      {"nMetaFilePageSizeXMM", text(flags.nMetaFilePageSizeXMM), "210"},
      {"nMetaFilePageSizeYMM", text(flags.nMetaFilePageSizeYMM), "297"},
      {"justifyLastSystem", text(flags.justifyLastSystem), "true"},
      {"clipRulers", text(flags.clipRulers), "true"},
      {"resizeRulers", text(flags.resizeRulers), "true"},
      {"useDoubleSharpSymbol", text(flags.useDoubleSharpSymbol), "true"},
      {"allColoursToBlack", text(flags.allColoursToBlack), "true"},
      {"showTransposeWarning", text(flags.showTransposeWarning), "true"},
      {"dataFolder", qv::os::PathToNarrow(flags.dataFolder), "music\\"},
      {"pickArea", text(flags.pickArea), "5"},
      {"mouseMoveTolerance", text(flags.mouseMoveTolerance), "3"},
      {"tieTolerance", text(flags.tieTolerance), "2"},
      {"defaultTempo", text(flags.defaultTempo), "120"},
      {"defaultNumerator", text(flags.defaultNumerator), "4"},
      {"defaultDenominator", text(flags.defaultDenominator), "4"},
      {"defaultKeySig", text(static_cast<int>(flags.defaultKeySig)), "8"},
      {"musicFontName", flags.musicFontName, "Quillotone Symbols"},
      {"symbolFontName", flags.symbolFontName, "Quillotone Symbols"},
      {"rightButtonSetPointer", text(flags.rightButtonSetPointer), "true"},
      {"showUndoTrim", text(flags.showUndoTrim), "false"},
      {"useDebugNote", text(flags.useDebugNote), "false"},
      {"maxNumPages", text(flags.maxNumPages), "199"},
      {"playAutoRepeat", text(flags.playAutoRepeat), "false"},
      {"GetPlayAutoRepeat", text(flags.GetPlayAutoRepeat()), "false"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each default that differs.
  for (const Expected& row : table) {
    EXPECT_EQ(row.actual, row.expected) << row.field;
  }
  // The object keeps the very pointer it was given, not a copy of the store, so the store has to
  // outlive it.
  EXPECT_EQ(flags.config, config.get());
}

// Each case loads a small document and looks at one field after construction, which is where
// checking and conversion take place. A value that is not accepted gives no error; the field
// simply ends up with a usable value.
TEST(ControlFlagsTest, SettingsAreCheckedAndConvertedAsTheyAreRead) {
  struct Case {
    const char* document;
    // A function rather than a member pointer, because the fields differ in type and some need
    // converting before they can be compared as text.
    std::function<std::string(const ControlFlags&)> field;
    std::string expected;
  };
  const auto clef = [](const ControlFlags& f) { return std::to_string(f.defaultClef); };
  const auto font = [](const ControlFlags& f) { return f.musicFontName; };
  // Clef 6 is kept while 7 and -1 give 0, and 10000 pages are kept while 0 gives 199. The
  // replacement is not always the default: CrotchetHead = 41 gives 0, not 99. Font and alignment
  // names must match exactly, so "bravura" and "Centre" are not taken. Device -1 wraps to
  // 4294967295, the largest 32-bit unsigned value. UsePresetChannel = true switches
  // UseDodgyChannelFix off even when that is set to true. The LoadData path stands in single
  // quotes, where TOML leaves backslashes alone.
  const std::vector<Case> cases = {
      {"Record.UseDodgyChannelFix = true\nRecord.UsePresetChannel = true",
       [](const ControlFlags& f) { return fmt::format("{}", f.useDodgyChannelFix); }, "false"},
      {"Record.UseDodgyChannelFix = true\nRecord.UsePresetChannel = false",
       [](const ControlFlags& f) { return fmt::format("{}", f.useDodgyChannelFix); }, "true"},
      {"Preferences.DefaultClef = 7", clef, "0"},
      {"Preferences.DefaultClef = -1", clef, "0"},
      {"Preferences.DefaultClef = 6", clef, "6"},
      {"Defaults.TimeSig.Numerator = 260", [](const ControlFlags& f) { return std::to_string(f.defaultNumerator); },
       "4"},
      {"Defaults.TimeSig.Denominator = -1", [](const ControlFlags& f) { return std::to_string(f.defaultDenominator); },
       "4"},
      {"Notes.CrotchetHead = 41", [](const ControlFlags& f) { return std::to_string(f.crotchetHead); }, "0"},
      {"Notes.DrumHead = 260", [](const ControlFlags& f) { return std::to_string(f.drumHead); }, "260"},
      {"Defaults.MusicFontName = \"DO3 Symbols2\"", font, "Quillotone Symbols"},
      {"Defaults.MusicFontName = \"DUZ Symbols\"", font, "Quillotone Symbols"},
      {"Defaults.MusicFontName = \"Bravura\"", font, "Bravura"},
      {"Defaults.MusicFontName = \"bravura\"", font, "Quillotone Symbols"},
      {"Defaults.MusicFontName = \"Arial\"", font, "Quillotone Symbols"},
      {"Defaults.KeySignature = \"D Major/B Minor\"",
       [](const ControlFlags& f) { return std::to_string(static_cast<int>(f.defaultKeySig)); }, "10"},
      {"Editor.LyricAlignment = \"Centred\"", [](const ControlFlags& f) { return TextAlignmentName(f.lyricAlignment); },
       "Centred"},
      {"Editor.LyricAlignment = \"Centre\"", [](const ControlFlags& f) { return TextAlignmentName(f.lyricAlignment); },
       "Left"},
      {"Debug.SetDeletedMarkerToZero = true",
       [](const ControlFlags& f) { return std::to_string(f.setDeletedMarkerToZero); }, "1"},
      {"Play.Device = -1", [](const ControlFlags& f) { return std::to_string(f.playerDevice); }, "4294967295"},
      {"Play.Device = 4294967296", [](const ControlFlags& f) { return std::to_string(f.playerDevice); }, "0"},
      {"Play.Device = \"\"", [](const ControlFlags& f) { return std::to_string(f.playerDevice); }, "0"},
      {"Limits.MaxNoOfPages = 2147483647", [](const ControlFlags& f) { return std::to_string(f.maxNumPages); },
       "199"},
      {"Limits.MaxNoOfPages = 0", [](const ControlFlags& f) { return std::to_string(f.maxNumPages); }, "199"},
      {"Limits.MaxNoOfPages = 10000", [](const ControlFlags& f) { return std::to_string(f.maxNumPages); }, "10000"},
      {"Defaults.TimeSig.Numerator = 0", [](const ControlFlags& f) { return std::to_string(f.defaultNumerator); },
       "4"},
      {"Preferences.DefaultNoteVelocity = []",
       [](const ControlFlags& f) { return std::to_string(f.defaultNoteVelocity); }, "96"},
      {"Directories.LoadData = 'D:\\Scores'", [](const ControlFlags& f) { return qv::os::PathToNarrow(f.dataFolder); },
       "D:\\Scores"},
  };
  for (const Case& c : cases) {
    // A new store for each case keeps the keys of one document from reaching the next.
    auto config = LoadedFlagsConfig(c.document);
    ControlFlags flags(config.get());
    flags.doNotSaveConfig = true;
    EXPECT_EQ(c.field(flags), c.expected) << c.document;
  }
}

// No field is touched and Save is not called: the inner scope ends at once, and the destructor
// does the writing.
TEST(ControlFlagsTest, ANonStaleSnapshotWritesExactlyItsTwentyTwoKeysEvenWhenNothingChanged) {
  auto config = Config::Create();
  { ControlFlags flags(config.get()); }
  // Whole sets are compared, so an extra key fails the test just as a missing one does.
  EXPECT_EQ(LeafKeys(*config), kSavedKeys);
  // The fallback passed to each getter differs from the expected value, so an absent key cannot
  // pass for a written one.
  EXPECT_TRUE(config->GetBool("Play.ShowPlayPosition", false));
  EXPECT_EQ(config->GetString("Directories.LoadData", ""), "music\\");
  // A single field, dataFolder, feeds both directory keys, so they hold the same path after a
  // save.
  EXPECT_EQ(config->GetString("Directories.SaveData", ""), "music\\");
  EXPECT_EQ(config->GetString("Editor.LyricAlignment", ""), "Left");
}

TEST(ControlFlagsTest, AStaleSnapshotWritesNothingNeitherBySaveNorWhenDestroyed) {
  auto config = Config::Create();
  {
    ControlFlags flags(config.get());
    flags.doNotSaveConfig = true;
    // A changed field gives the explicit Save, and then the destructor at the end of the scope,
    // something they could wrongly write.
    flags.showPlayPosition = false;
    flags.Save();
  }
  // An empty result also shows that constructing the flags adds no defaults to the store.
  EXPECT_TRUE(LeafKeys(*config).empty());
}

TEST(ControlFlagsTest, ChangedValuesReachTheStoreAtTheNextSaveInTheirStoredForms) {
  // "Centre" is not an accepted name, so the field starts as Left. Some.Other is a key the flags
  // do not save; it is there to show that a save leaves foreign entries in place.
  auto config = LoadedFlagsConfig("Editor.LyricAlignment = \"Centre\"\nSome.Other = 5");
  ControlFlags flags(config.get());
  flags.SetPlayAutoRepeat(true);
  EXPECT_TRUE(flags.GetPlayAutoRepeat());
  // Setting alone does not write the store.
  EXPECT_FALSE(config->GetBool("Play.AutoRepeat", false));
  // This number does not fit a signed 32-bit integer, so it shows that the device survives the
  // store as unsigned.
  flags.playerDevice = 4294967295U;
  flags.metronomeMode = 2;
  // Deliberately outside the named alignments, to reach the last branch of the conversion to text.
  flags.lyricAlignment = qv::TextAlignment{7};
  flags.dataFolder = qv::os::NarrowToPath("E:\\Music");
  flags.Save();

  EXPECT_TRUE(config->GetBool("Play.AutoRepeat", false));
  EXPECT_EQ(config->GetUInt("Play.Device", 0), 4294967295U);
  EXPECT_EQ(config->GetInt("Metronome.Mode", 0), 2);
  // Any alignment past Centred is written as Right.
  EXPECT_EQ(config->GetString("Editor.LyricAlignment", ""), "Right");
  EXPECT_EQ(config->GetString("Directories.LoadData", ""), "E:\\Music");
  EXPECT_EQ(config->GetString("Directories.SaveData", ""), "E:\\Music");
  EXPECT_EQ(config->GetInt("Some.Other", 0), 5);
  // The checks are done, so the destructor's second write is switched off.
  flags.doNotSaveConfig = true;
}

TEST(ControlFlagsTest, TheDataFolderIsStoredAsUtf8WhateverTheCodePage) {
  // Two layers of escaping apply: four backslashes in the source are two in the TOML text and one
  // in the loaded path.
  auto config = LoadedFlagsConfig("Directories.LoadData = \"C:\\\\Users\\\\Jos\u00e9\\\\Scores\"");
  ControlFlags flags(config.get());
  EXPECT_EQ(flags.dataFolder, std::filesystem::path(u8"C:\\Users\\Jos\u00e9\\Scores"));
  // These characters do not all exist in a Western code page, so a detour through it would lose
  // some of them.
  flags.dataFolder = std::filesystem::path(u8"D:\\M\u00fcsik\\\u65e5\u672c");
  flags.Save();
  // The expected text is spelled as UTF-8 bytes, C3 BC for the u with two dots and three bytes for
  // each of the last two characters, so the check does not depend on how the compiler encodes
  // literals.
  EXPECT_EQ(config->GetString("Directories.LoadData", ""), "D:\\M\xC3\xBCsik\\\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(config->GetString("Directories.SaveData", ""), "D:\\M\xC3\xBCsik\\\xE6\x97\xA5\xE6\x9C\xAC");
  flags.doNotSaveConfig = true;
}

// "Centre" is an unknown name and "yes" is a string where a boolean belongs. Both fields therefore
// start from their defaults, and the destructor's save replaces the entries in the store with
// these.
TEST(ControlFlagsTest, AnUnusableSavedValueIsWrittenBackAsItsDefault) {
  auto config = LoadedFlagsConfig("Editor.LyricAlignment = \"Centre\"\nPlay.ShowPlayPosition = \"yes\"");
  { ControlFlags flags(config.get()); }
  EXPECT_EQ(config->GetString("Editor.LyricAlignment", ""), "Left");
  EXPECT_TRUE(config->GetBool("Play.ShowPlayPosition", false));
}

TEST(ControlFlagsTest, DefaultMidiDevicesFillOnlyTheSidesThatFoundADevice) {
  auto config = Config::Create();
  ControlFlags flags(config.get());
  flags.doNotSaveConfig = true;
  // 9 appears in none of the selections below, so a field that still holds it was left alone.
  flags.playerDevice = flags.passThroughDevice = flags.metronomeDevice = flags.notePlayerDevice = 9;
  flags.recorderDevice = 9;

  // The two booleans decide which side is copied: the first covers the four output devices, the
  // second the recorder. Here the recorder value 6 is ignored and the field stays 9.
  qv::MidiDeviceSelection outputOnly{2, 3, 4, 5, 6, true, false};
  ControlFlags::ApplyDefaultMidiDevices(flags, outputOnly);
  EXPECT_EQ(flags.playerDevice, 2U);
  EXPECT_EQ(flags.passThroughDevice, 3U);
  EXPECT_EQ(flags.metronomeDevice, 4U);
  EXPECT_EQ(flags.notePlayerDevice, 5U);
  EXPECT_EQ(flags.recorderDevice, 9U);

  // The same flags are used again, so the player is still 2 from the first call; the -1 entries
  // are not copied because the output side is marked as not found.
  qv::MidiDeviceSelection inputOnly{-1, -1, -1, -1, 0, false, true};
  ControlFlags::ApplyDefaultMidiDevices(flags, inputOnly);
  EXPECT_EQ(flags.playerDevice, 2U);
  EXPECT_EQ(flags.recorderDevice, 0U);

  // With the output side marked as found, -1 is a real choice and not a sign for "none". It is
  // stored as 4294967295, the unsigned form in which Windows numbers its MIDI mapper.
  qv::MidiDeviceSelection mapper{-1, -1, -1, -1, 0, true, false};
  ControlFlags::ApplyDefaultMidiDevices(flags, mapper);
  EXPECT_EQ(flags.playerDevice, 4294967295U);
}

// A null store is a permitted argument. doNotSaveConfig stays unset here, so both the explicit
// Save and the destructor have to cope with the null pointer.
TEST(ControlFlagsTest, WithoutAStoreEveryDefaultHoldsAndNothingIsWritten) {
  ControlFlags flags(nullptr);
  EXPECT_EQ(flags.defaultTempo, 120);
  EXPECT_EQ(flags.musicFontName, "Quillotone Symbols");
  flags.Save();
}

}  // namespace
