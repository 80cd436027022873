#include "qvcleancore/settings/controlflags.h"

#include <array>
#include <string_view>

#include "common/os.h"
#include "qvcleancore/objects/textobject.h"
#include "qvcleancore/settings/config.h"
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
  if (name == kBravura || name == kQuillotoneSymbols) {
    return name;
  }
  return std::string(kQuillotoneSymbols);
}

// One row of the save table: the key, how the snapshot reads it and how it
// writes it back.
struct SavedValue {
  const char* key;
  void (*read)(ControlFlags& flags, const IConfig& store, const std::string& key);
  void (*write)(const ControlFlags& flags, IConfig& store, const std::string& key);
};

template <bool ControlFlags::*Member, bool Default>
SavedValue BoolRow(const char* key) {
  return {key,
          [](ControlFlags& flags, const IConfig& store, const std::string& k) {
            flags.*Member = store.GetBool(k, Default);
          },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetBool(k, flags.*Member); }};
}

template <std::int32_t ControlFlags::*Member>
SavedValue IntRow(const char* key) {
  return {key,
          [](ControlFlags& flags, const IConfig& store, const std::string& k) { flags.*Member = store.GetInt(k, 0); },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetInt(k, flags.*Member); }};
}

template <std::uint32_t ControlFlags::*Member>
SavedValue UIntRow(const char* key) {
  return {key,
          [](ControlFlags& flags, const IConfig& store, const std::string& k) { flags.*Member = store.GetUInt(k, 0); },
          [](const ControlFlags& flags, IConfig& store, const std::string& k) { store.SetUInt(k, flags.*Member); }};
}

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
      IntRow<&ControlFlags::metronomeMode>("Metronome.Mode"),
      UIntRow<&ControlFlags::passThroughDevice>("PassThrough.Device"),
      UIntRow<&ControlFlags::playerDevice>("Play.Device"),
      UIntRow<&ControlFlags::recorderDevice>("Record.Device"),
      UIntRow<&ControlFlags::metronomeDevice>("Metronome.Device"),
      UIntRow<&ControlFlags::notePlayerDevice>("NotePlayer.Device"),
      BoolRow<&ControlFlags::playAutoRepeat, false>("Play.AutoRepeat"),
      IntRow<&ControlFlags::verboseLevel>("Play.VerboseLevel"),
      SavedValue{"Directories.LoadData",
                 [](ControlFlags& flags, const IConfig& store, const std::string& k) {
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
  static const Config empty;
  return empty;
}

int SymbolIdSetting(const IConfig& store, const std::string& key, int defaultValue) {
  return SymbolIdFromCode(store.GetInt(key, defaultValue));
}

}  // namespace

ControlFlags::ControlFlags(IConfig* store) : config(store) {
  const IConfig& in = store != nullptr ? *store : EmptyStore();
  for (const SavedValue& row : SaveTable()) {
    row.read(*this, in, row.key);
  }
  drumMode = false;

  useDodgyChannelFix = in.GetBool("Record.UseDodgyChannelFix", true);
  usePresetChannel = in.GetBool("Record.UsePresetChannel", false);
  if (usePresetChannel) {
    useDodgyChannelFix = false;
  }
  controlPlayer = in.GetInt("Play.ControlPlayer", 3);
  useHexForMidiEvents = in.GetBool("Preferences.UseHexForMidiEvents", true);
  channel = in.GetInt("Play.SingleChannelPatch", -1);
  playEmptyTracks = in.GetBool("Play.PlayEmptyTracks", false);
  writeVelocityChanges = in.GetBool("Play.WriteVelocityChanges", true);
  defaultTrackVelocity = in.GetInt("Preferences.DefaultTrackVelocity", 127);
  defaultNoteVelocity = in.GetInt("Preferences.DefaultNoteVelocity", 96);
  defaultClef = in.GetInt("Preferences.DefaultClef", 0);
  if (static_cast<std::uint32_t>(defaultClef) > 6) {
    defaultClef = 0;
  }
  useMidiForNoteComparison = in.GetBool("Preferences.UseMidiForNoteComparison", false);
  roundNote = in.GetInt("Preferences.RoundNote", 0);
  cheat = in.GetBool("Debug.Quendrel", false);
  useVariableVelocity = in.GetBool("Preferences.UseVariableVelocity", true);
  verticalLineFix = in.GetBool("Display.VerticalLineFix", true);
  drumHead = SymbolIdSetting(in, "Notes.DrumHead", 100);
  breveHead = SymbolIdSetting(in, "Notes.BreveHead", 96);
  semiBreveHead = SymbolIdSetting(in, "Notes.SemiBreveHead", 97);
  minimHead = SymbolIdSetting(in, "Notes.MinimHead", 98);
  crotchetHead = SymbolIdSetting(in, "Notes.CrotchetHead", 99);
  speedRecord = in.GetBool("Record.SpeedRecord", false);
  showTab = in.GetInt("Preferences.ShowTab", 3);
  staveDefaultDistance = in.GetInt("Display.StaveDefaultDistance", 16);
  staveFactor = in.GetInt("Display.StaveFactor", 0);
  usePatchCaches = in.GetInt("Play.UsePatchCaches", 0);
  patchBank = in.GetInt("Play.PatchBank", 0);
  drumPatchBank = in.GetInt("Play.DrumPatchBank", 0);
  drumPatch = in.GetInt("Play.DrumPatch", 0);
  showLeftDropOnRepeatMarkers = in.GetBool("Preferences.ShowLeftDropOnRepeatMarkers", false);
  writeMidiTime1 = in.GetInt("MidiFile.WriteMidiTime1", 24);
  writeMidiTime2 = in.GetInt("MidiFile.WriteMidiTime2", 8);
  useMetaOutputForScreen = in.GetBool("Display.UseMetaOutput", false);
  selectBeamEnds = in.GetBool("Modes.SelectBeamEnds", true);
  showObjectExtents = in.GetInt("Debug.ShowObjectExtents", 0);
  showPickExtents = in.GetBool("Debug.ShowPickExtents", false);
  setDeletedMarkerToZero = in.GetBool("Debug.SetDeletedMarkerToZero", false) ? 1 : 0;
  nMetaFilePageSizeX = in.GetInt("MetaFile.PageSize.x", 10000);
  nMetaFilePageSizeY = in.GetInt("MetaFile.PageSize.y", 10000);
  nMetaFileSizeMethod = in.GetInt("MetaFile.SizeMethod", 2);
  nMetaFilePageSizeXMM = in.GetInt("MetaFile.PageSizeMM.x", 210);
  nMetaFilePageSizeYMM = in.GetInt("MetaFile.PageSizeMM.y", 297);
  justifyLastSystem = in.GetBool("Display.JustifyLastSystem", true);
  clipRulers = in.GetBool("Debug.ClipRulers", true);
  resizeRulers = in.GetBool("Debug.ResizeRulers", true);
  useDoubleSharpSymbol = in.GetBool("Display.UseDoubleSharpSymbol", true);
  allColoursToBlack = in.GetBool("Print.AllColorsToBlack", true);
  pickArea = in.GetInt("Preferences.PickArea", 5);
  mouseMoveTolerance = in.GetInt("Preferences.MouseMoveTolerance", 3);
  tieTolerance = in.GetInt("Midi.TieTolerance", 2);
  defaultTempo = in.GetInt("Defaults.Tempo", 120);
  defaultNumerator = in.GetInt("Defaults.TimeSig.Numerator", 4) & 0xFF;
  defaultDenominator = in.GetInt("Defaults.TimeSig.Denominator", 4) & 0xFF;
  defaultKeySig = KeySigTypeFromName(in.GetString("Defaults.KeySignature", KeySigTypeName(KeySigType::CMajor)));
  musicFontName = in.GetString("Defaults.MusicFontName", kQuillotoneSymbols);
  rightButtonSetPointer = in.GetBool("Preferences.RightButtonSetPointer", true);
  showUndoTrim = in.GetBool("Preferences.ShowUndoTrim", false);
  useDebugNote = in.GetBool("Debug.UseDebugNote", false);
  maxNumPages = in.GetInt("Limits.MaxNoOfPages", 199);

  musicFontName = CheckedMusicFontName(musicFontName);
  symbolFontName = std::string(kQuillotoneSymbols);
}

ControlFlags::~ControlFlags() { Save(); }

void ControlFlags::Save() {
  if (doNotSaveConfig || config == nullptr) {
    return;
  }
  for (const SavedValue& row : SaveTable()) {
    row.write(*this, *config, row.key);
  }
}

bool ControlFlags::GetPlayAutoRepeat() const { return playAutoRepeat; }

void ControlFlags::SetPlayAutoRepeat(bool value) { playAutoRepeat = value; }

void ControlFlags::ApplyDefaultMidiDevices(ControlFlags& flags, const MidiDeviceSelection& selection) {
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
