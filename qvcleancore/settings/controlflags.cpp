/*
 * Fills plain fields from a settings store and later writes some of them back. One static table
 * pairs a reader and a writer for each value that goes both ways: the constructor runs the
 * readers, Save runs the writers, and the destructor ends with a Save. The constructor reads the
 * remaining settings line by line, and Save leaves those alone. Booleans and texts carry their
 * defaults here, while numbers take key, range and default from their row in kSettingRanges. A
 * null store is replaced by an empty one for reading and turns every save into a no-op.
 */
#include "qvcleancore/settings/controlflags.h"

#include <array>
#include <string_view>

#include "common/os.h"
#include "qvcleancore/objects/textobject.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/symbols/glyph_table.h"
#include "qvcleancore/values/conversions.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {

namespace {

constexpr std::string_view kQuillotoneSymbols = "Quillotone Symbols";
constexpr std::string_view kBravura = "Bravura";
constexpr const char* kDefaultDataFolder = "music\\";

// The older music fonts' names give the program's own font; anything that
// is neither it nor Bravura does too.
std::string CheckedMusicFontName(const std::string& name) {
  // The comparison is exact, case included: "bravura" gives "Quillotone Symbols".
  if (name == kBravura || name == kQuillotoneSymbols) {
    return name;
  }
  return std::string(kQuillotoneSymbols);
}

// One row of the save table: the key, how the snapshot reads it and how it
// writes it back.
struct SavedValue {
  const char* key;
  // Plain function pointers, so a row can only hold lambdas that capture nothing; whatever a row
  // needs beyond the key has to be a template argument or a constant.
  void (*read)(ControlFlags& flags, const IConfig& store, const std::string& key);
  void (*write)(const ControlFlags& flags, IConfig& store, const std::string& key);
};

// The field and its default are template arguments because the lambdas cannot capture them. Each
// pairing thus gets its own pair of functions, and the default takes part in reading only.
template <bool ControlFlags::*Member, bool Default>
SavedValue BoolRow(const char* key) {
  return {key,
          [](ControlFlags& flags, const IConfig& store, const std::string& k) {
            flags.*Member = store.GetBool(k, Default);
          },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetBool(k, flags.*Member); }};
}

// Row is an index into kSettingRanges, worked out at compile time. The reader ignores the key it
// is handed and uses the range row, whose key is also the one stored in the table, so reading and
// writing meet at the same entry.
template <std::int32_t ControlFlags::*Member, int Row>
SavedValue IntRow() {
  return {kSettingRanges[Row].key,
          [](ControlFlags& flags, const IConfig& store, const std::string&) {
            flags.*Member = ReadIntSetting(store, kSettingRanges[Row]);
          },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetInt(k, flags.*Member); }};
}

// -1, the mapper, reads as 4294967295.
template <std::uint32_t ControlFlags::*Member, int Row>
SavedValue UIntRow() {
  return {kSettingRanges[Row].key,
          [](ControlFlags& flags, const IConfig& store, const std::string&) {
            // The cast wraps modulo 2^32, so a -1 is kept as 4294967295, and that is the number
            // SetUInt receives at the next save.
            flags.*Member = static_cast<std::uint32_t>(ReadSetting(store, kSettingRanges[Row]));
          },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetUInt(k, flags.*Member); }};
}

// Keep the size equal to the number of rows. One row too many does not compile, but one too few
// leaves a last row with null function pointers, which the constructor would call. No reader here
// looks at a field filled by another row, so the order of the rows is free.
const std::array<SavedValue, 22>& SaveTable() {
  static const std::array<SavedValue, 22> table = {
      BoolRow<&ControlFlags::showPlayPosition, true>("Play.ShowPlayPosition"),
      BoolRow<&ControlFlags::showNotesWhileRecording, false>("Record.ShowNotes"),
      BoolRow<&ControlFlags::showBarBeatTick, true>("Preferences.ShowBarBeatTick"),
      BoolRow<&ControlFlags::oneBasedPatches, true>("Preferences.OneBasedPatches"),
      BoolRow<&ControlFlags::oneBasedChannels, true>("Preferences.OneBasedChannels"),
      BoolRow<&ControlFlags::useTemplates, true>("Preferences.UseTemplates"),
      BoolRow<&ControlFlags::displayMidiMode, true>("Modes.DisplayPitchAsMidi"),
      BoolRow<&ControlFlags::passThrough, false>("PassThrough.On"),
      BoolRow<&ControlFlags::allMidiOutput, true>("Play.AllMidiOutput"),
      IntRow<&ControlFlags::metronomeMode, SettingRowAt("Metronome.Mode")>(),
      UIntRow<&ControlFlags::passThroughDevice, SettingRowAt("PassThrough.Device")>(),
      UIntRow<&ControlFlags::playerDevice, SettingRowAt("Play.Device")>(),
      UIntRow<&ControlFlags::recorderDevice, SettingRowAt("Record.Device")>(),
      UIntRow<&ControlFlags::metronomeDevice, SettingRowAt("Metronome.Device")>(),
      UIntRow<&ControlFlags::notePlayerDevice, SettingRowAt("NotePlayer.Device")>(),
      BoolRow<&ControlFlags::playAutoRepeat, false>("Play.AutoRepeat"),
      IntRow<&ControlFlags::verboseLevel, SettingRowAt("Play.VerboseLevel")>(),
      SavedValue{"Directories.LoadData",
                 [](ControlFlags& flags, const IConfig& store, const std::string& k) {
                   // The store holds the folder as UTF-8 text; the conversion to a path here and
                   // the one back in the writers keep names outside ASCII intact.
                   flags.dataFolder = os::Utf8ToPath(store.GetString(k, kDefaultDataFolder));
                 },
                 [](const ControlFlags& flags, IConfig& store, const std::string& k) {
                   store.SetString(k, os::PathToUtf8(flags.dataFolder));
                 }},
      // Never read: it always follows Directories.LoadData.
      SavedValue{"Directories.SaveData", [](ControlFlags&, const IConfig&, const std::string&) {},
                 [](const ControlFlags& flags, IConfig& store, const std::string& k) {
                   store.SetString(k, os::PathToUtf8(flags.dataFolder));
                 }},
      BoolRow<&ControlFlags::showTransposeWarning, true>("Warnings.Transpose"),
      BoolRow<&ControlFlags::lyricOnPage, true>("Editor.LyricOnPage"),
      SavedValue{"Editor.LyricAlignment",
                 [](ControlFlags& flags, const IConfig& store, const std::string& k) {
                   flags.lyricAlignment = TextAlignmentFromName(store.GetString(k, "Left"));
                 },
                 [](const ControlFlags& flags, IConfig& store, const std::string& k) {
                   store.SetString(k, TextAlignmentName(flags.lyricAlignment));
                 }},
  };
  return table;
}

// Stands in for a missing store: every read gives its default.
const IConfig& EmptyStore() {
  // Built on first use and const, so it stays without entries and can serve all snapshots that
  // have no store.
  static const Config empty;
  return empty;
}

// Stops the build when the glyph table's last id moves and the range row of the drum head is not
// moved with it.
static_assert(SettingRow("Notes.DrumHead").highest == GlyphTable::kLastId);

// A number within the symbol ids that is no symbol id still gives 0.
int SymbolIdSetting(const IConfig& store, const SettingRange& row) {
  // The range comes first: a number outside it has already become the row's default when
  // SymbolIdFromCode sees it.
  return SymbolIdFromCode(ReadIntSetting(store, row));
}

}  // namespace

ControlFlags::ControlFlags(IConfig* store) : config(store) {
  // Only the reading side falls back on the empty store. The config member keeps the null pointer,
  // which is how Save knows that there is nowhere to write.
  const IConfig& in = store != nullptr ? *store : EmptyStore();
  for (const SavedValue& row : SaveTable()) {
    row.read(*this, in, row.key);
  }
  drumMode = false;

  useDodgyChannelFix = in.GetBool("Record.UseDodgyChannelFix", true);
  usePresetChannel = in.GetBool("Record.UsePresetChannel", false);
  // Must follow both reads. With Record.UsePresetChannel true and no entry for the other key,
  // useDodgyChannelFix is first read as true, its default, and then cleared. The store's own entry
  // is untouched, as Save writes neither value.
  if (usePresetChannel) {
    useDodgyChannelFix = false;
  }
  controlPlayer = ReadIntSetting(in, SettingRow("Play.ControlPlayer"));
  useHexForMidiEvents = in.GetBool("Preferences.UseHexForMidiEvents", true);
  // Field and key do not share a name here, nor for cheat, read from Debug.Quendrel; look a
  // setting up by its key.
  channel = ReadIntSetting(in, SettingRow("Play.SingleChannelPatch"));
  playEmptyTracks = in.GetBool("Play.PlayEmptyTracks", false);
  writeVelocityChanges = in.GetBool("Play.WriteVelocityChanges", true);
  defaultTrackVelocity = ReadIntSetting(in, SettingRow("Preferences.DefaultTrackVelocity"));
  defaultNoteVelocity = ReadIntSetting(in, SettingRow("Preferences.DefaultNoteVelocity"));
  defaultClef = ReadIntSetting(in, SettingRow("Preferences.DefaultClef"));
  useMidiForNoteComparison = in.GetBool("Preferences.UseMidiForNoteComparison", false);
  roundNote = ReadIntSetting(in, SettingRow("Preferences.RoundNote"));
  cheat = in.GetBool("Debug.Quendrel", false);
  useVariableVelocity = in.GetBool("Preferences.UseVariableVelocity", true);
  verticalLineFix = in.GetBool("Display.VerticalLineFix", true);
  drumHead = SymbolIdSetting(in, SettingRow("Notes.DrumHead"));
  breveHead = SymbolIdSetting(in, SettingRow("Notes.BreveHead"));
  semiBreveHead = SymbolIdSetting(in, SettingRow("Notes.SemiBreveHead"));
  minimHead = SymbolIdSetting(in, SettingRow("Notes.MinimHead"));
  crotchetHead = SymbolIdSetting(in, SettingRow("Notes.CrotchetHead"));
  speedRecord = in.GetBool("Record.SpeedRecord", false);
  showTab = ReadIntSetting(in, SettingRow("Preferences.ShowTab"));
  staveDefaultDistance = ReadIntSetting(in, SettingRow("Display.StaveDefaultDistance"));
  staveFactor = ReadIntSetting(in, SettingRow("Display.StaveFactor"));
  usePatchCaches = ReadIntSetting(in, SettingRow("Play.UsePatchCaches"));
  patchBank = ReadIntSetting(in, SettingRow("Play.PatchBank"));
  drumPatchBank = ReadIntSetting(in, SettingRow("Play.DrumPatchBank"));
  drumPatch = ReadIntSetting(in, SettingRow("Play.DrumPatch"));
  showLeftDropOnRepeatMarkers = in.GetBool("Preferences.ShowLeftDropOnRepeatMarkers", false);
  writeMidiTime1 = ReadIntSetting(in, SettingRow("MidiFile.WriteMidiTime1"));
  writeMidiTime2 = ReadIntSetting(in, SettingRow("MidiFile.WriteMidiTime2"));
  useMetaOutputForScreen = in.GetBool("Display.UseMetaOutput", false);
  selectBeamEnds = in.GetBool("Modes.SelectBeamEnds", true);
  showObjectExtents = ReadIntSetting(in, SettingRow("Debug.ShowObjectExtents"));
  showPickExtents = in.GetBool("Debug.ShowPickExtents", false);
  setDeletedMarkerToZero = in.GetBool("Debug.SetDeletedMarkerToZero", false) ? 1 : 0;
  nMetaFilePageSizeX = ReadIntSetting(in, SettingRow("MetaFile.PageSize.x"));
  nMetaFilePageSizeY = ReadIntSetting(in, SettingRow("MetaFile.PageSize.y"));
  nMetaFileSizeMethod = ReadIntSetting(in, SettingRow("MetaFile.SizeMethod"));
  nMetaFilePageSizeXMM = ReadIntSetting(in, SettingRow("MetaFile.PageSizeMM.x"));
  nMetaFilePageSizeYMM = ReadIntSetting(in, SettingRow("MetaFile.PageSizeMM.y"));
  justifyLastSystem = in.GetBool("Display.JustifyLastSystem", true);
  clipRulers = in.GetBool("Debug.ClipRulers", true);
  resizeRulers = in.GetBool("Debug.ResizeRulers", true);
  useDoubleSharpSymbol = in.GetBool("Display.UseDoubleSharpSymbol", true);
  allColoursToBlack = in.GetBool("Print.AllColorsToBlack", true);
  pickArea = ReadIntSetting(in, SettingRow("Preferences.PickArea"));
  mouseMoveTolerance = ReadIntSetting(in, SettingRow("Preferences.MouseMoveTolerance"));
  tieTolerance = ReadIntSetting(in, SettingRow("Midi.TieTolerance"));
  defaultTempo = ReadIntSetting(in, SettingRow("Defaults.Tempo"));
  defaultNumerator = ReadIntSetting(in, SettingRow("Defaults.TimeSig.Numerator"));
  defaultDenominator = ReadIntSetting(in, SettingRow("Defaults.TimeSig.Denominator"));
  // The setting is stored as a name, so the default is given as a name too, and both pass through
  // KeySigTypeFromName.
  defaultKeySig = KeySigTypeFromName(in.GetString("Defaults.KeySignature", KeySigTypeName(KeySigType::CMajor)));
  musicFontName = in.GetString("Defaults.MusicFontName", kQuillotoneSymbols);
  rightButtonSetPointer = in.GetBool("Preferences.RightButtonSetPointer", true);
  showUndoTrim = in.GetBool("Preferences.ShowUndoTrim", false);
  useDebugNote = in.GetBool("Debug.UseDebugNote", false);
  maxNumPages = ReadIntSetting(in, SettingRow("Limits.MaxNoOfPages"));

  // Until this point the field may hold any text from the store. The symbol font has no setting:
  // with "Bravura" stored, musicFontName is "Bravura" and symbolFontName still "Quillotone
  // Symbols".
  musicFontName = CheckedMusicFontName(musicFontName);
  symbolFontName = std::string(kQuillotoneSymbols);
}

// The store must still be alive here. Destructors are noexcept by default, so an exception leaving
// Save would end the program.
ControlFlags::~ControlFlags() { Save(); }

void ControlFlags::Save() {
  // The mark is tested at each call, so it also silences the save in the destructor. Without it,
  // an old snapshot holding player device 2 would put 2 back over a 3 loaded into the store
  // meanwhile.
  if (doNotSaveConfig || config == nullptr) {
    return;
  }
  // Defaults become real entries this way: a store without Play.ShowPlayPosition holds it as true
  // after the first save, and a later change of the default in the table no longer reaches that
  // store. A number rejected for its range is likewise replaced by the default that was read
  // instead.
  for (const SavedValue& row : SaveTable()) {
    row.write(*this, *config, row.key);
  }
}

bool ControlFlags::GetPlayAutoRepeat() const { return playAutoRepeat; }

void ControlFlags::SetPlayAutoRepeat(bool value) { playAutoRepeat = value; }

void ControlFlags::ApplyDefaultMidiDevices(ControlFlags& flags, const MidiDeviceSelection& selection) {
  // The two sides are independent: with an output but no input found, four fields change and
  // recorderDevice keeps its number. The casts give -1 the same form as UIntRow does, 4294967295.
  // Only the snapshot changes here; the store gets the numbers at the next Save.
  if (selection.hasOutputDevice) {
    flags.playerDevice = static_cast<std::uint32_t>(selection.playDevice);
    flags.passThroughDevice = static_cast<std::uint32_t>(selection.passThroughDevice);
    flags.metronomeDevice = static_cast<std::uint32_t>(selection.metronomeDevice);
    flags.notePlayerDevice = static_cast<std::uint32_t>(selection.notePlayerDevice);
  }
  if (selection.hasInputDevice) {
    flags.recorderDevice = static_cast<std::uint32_t>(selection.recordDevice);
  }
}

}  // namespace qv
