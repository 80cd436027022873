// The context's state dump: every setting, mode, folder, colour, flag,
// record and support list it holds, one text per key (what the JSON export
// writes as its "context" object). Each key stands in a table with how its
// text is read.

#include <fmt/format.h>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/key_sig_names.h"
#include "qvcore/folder_manager.h"
#include "qvcore/qvcontext.h"
#include "qvcore/qvcontext_state_text.h"
#include "qvcore/settings_path_text.h"

namespace qv {

namespace context_dump {

// Stands in for the current guitar tab, the current symbol and the note names when their pointer
// is null, so their keys stay in the dump with a visible marker. Other absences read differently:
// a null folder manager, page details or layout gives an empty text, and null control flags or a
// null current tool leave their keys out altogether.
constexpr const char* kUnknown = "<unknown>";

// A key of a record's part of the dump and how its text is read.
template <typename Record>
struct Field {
  // The whole key as it goes into the map, record prefix included, such as "preferences_snap".
  // AddFields puts nothing in front of it, so a new row has to spell the prefix itself to keep
  // clear of the context's own keys, among them a plain "snap".
  const char* key;
  // A plain function pointer, which lets the tables be constexpr and filled with lambdas. Only a
  // lambda without captures converts to it, so a reader has to get all it needs from the record it
  // is handed.
  std::string (*read)(const Record&);
};

// The names of the values, from 0; empty for a value without one.
std::string Name(int value, std::span<const char* const> names) {
  // Guards both ends before the index is used, since a span's operator[] makes no promise for an
  // index out of range. With the three print flag names, 2 gives "All", while 3 and -1 both leave
  // here.
  if (value < 0 || static_cast<std::size_t>(value) >= names.size()) {
    // An empty text rather than kUnknown: the key still appears in the dump, and its empty value
    // tells that the number lay outside the table.
    return {};
  }
  // The literal is copied into the returned string. That needs a non-null pointer, so a table
  // passed here cannot mark a gap with nullptr; a value without a name needs a text of its own, as
  // "Invalid" does below.
  return names[static_cast<std::size_t>(value)];
}

// Position is meaning in this and the following name tables: Name uses the stored number as the
// index. Here 0 reads "Nothing" and 2 reads "All". A name inserted in the middle would relabel the
// values after it, so the order has to follow the numbers m_printFlag takes.
constexpr const char* kPrintFlagNames[] = {"Nothing", "MidiData", "All"};
// Indexed by m_editMode after its cast to int, so 0 reads "Null" and 2 reads "Selected".
// Renumbering the modes means reordering this table too; the compiler does not tie the two
// together.
constexpr const char* kEditModeNames[] = {"Null", "Current", "Selected"};
// Serves the context's own "snap" key, read from m_snap. The preferences have a snap as well, but
// that one goes through Flag and reads "true" or "false", so the two keys show the same kind of
// state in different words.
constexpr const char* kSnapNames[] = {"Off", "On"};
// Zero is "Playing" here and 1 is "Stopped", so a player status of zero does not read as an idle
// player.
constexpr const char* kPlayerStatusNames[] = {"Playing", "Stopped"};
// Runs from the shortest note to the longest: 0 is the hemidemisemiquaver, 4 the crotchet and 7
// the breve. The value 8 has the name "Invalid", whereas 9 or -1 falls outside the table and gives
// an empty text.
constexpr const char* kNoteTypeNames[] = {
    "HemiDemiSemiQuaver", "DemiSemiQuaver", "SemiQuaver", "Quaver", "Crotchet", "Minim",
    "Semibreve",          "Breve",          "Invalid"};
// The index equals the number of dots: 0 reads "None", 1 "Single" and 2 "Double". A value of 3
// would come out empty.
constexpr const char* kDotNames[] = {"None", "Single", "Double"};
// Used for the current tool's orientation, with 0 as "Down" and 1 as "Up". The edit-selected
// record tells its stem direction another way, as a three-state flag where "true" means down.
constexpr const char* kOrientationNames[] = {"Down", "Up"};
// Starts with "Invalid" at 0, so a tool without an accent is 1, "None", and the last name,
// "Tenuto", is 6. The accent of the edit-selected record goes through Value and does not use these
// names.
constexpr const char* kAccentNames[] = {"Invalid",   "None",    "Staccato", "Staccatissimo",
                                        "Martelato", "Marcato", "Tenuto"};
// Twelve names, again with "Invalid" at 0: 1 is "Normal", 6 is "Cross" and 11 is "Plus", so 12
// already gives an empty text. A new head type belongs at the end unless the stored numbers move
// with it.
constexpr const char* kHeadTypeNames[] = {"Invalid", "Normal",  "Drum",   "Diamond",      "Triangle", "Slash",
                                          "Cross",   "CircleX", "Square", "TriangleDown", "Moon",     "Plus"};

// A number as its digits; a text as it is.
std::string Value(std::int64_t value) { return std::to_string(value); }
std::string Value(std::string value) { return value; }

// Spells the flag as a word, since std::to_string would make it "1" or "0". TriState uses it too,
// so a plain flag and a filled optional one read alike.
std::string Flag(bool value) { return value ? "true" : "false"; }
// The condition asks whether the optional holds a value, not what the value is. An optional
// holding false therefore reads "false", and only an empty one reads "nullopt"; testing *value
// instead would be undefined for the empty case.
std::string TriState(const std::optional<bool>& value) { return value ? Flag(*value) : "nullopt"; }
// Fixed notation with six digits after the point, so 0.5 becomes "0.500000". Anything smaller than
// half a millionth shows as zero, which makes the text good for reading but not for restoring the
// exact number.
std::string Real(double value) { return fmt::format("{:f}", value); }
// One conversion for the context's own file names and, by way of Folder, for the folder manager's
// paths, so that paths look the same throughout the dump.
std::string Path(const std::filesystem::path& path) { return PathToSettingText(path); }

// A folder of the folder manager; empty without one.
std::string Folder(const io::FolderManager* folders, std::filesystem::path (io::FolderManager::*get)() const) {
  // The null test has to come first, as the getter is called on the object itself. The parentheses
  // around folders->*get are required, because a call binds tighter than ->*. Any const getter
  // returning a path by value fits, which is how the default template file and the application
  // file name come through here as well as the folders.
  return folders != nullptr ? Path((folders->*get)()) : std::string();
}

// Writes the patch entries as decimal numbers in list order, so the entries 1, 5 and 9 read "1, 5,
// 9".
std::string RecordPatchesText(const IQVContext::RecordPatchList& patches) {
  std::vector<std::string> texts;
  // The entries are plain numbers, so unlike the two pointer lists below there is nothing to skip:
  // each entry gives one text.
  for (const std::int32_t entry : patches) {
    // Each number has to become a string before joining. The drum, patch and control lists go to
    // JoinStrings directly and need no such step.
    texts.push_back(std::to_string(entry));
  }
  // The same separator as the other lists in the dump use. Nothing is added for the position or
  // the count, so the order of the texts is the only trace of where an entry stood.
  return JoinStrings(texts, ", ");
}

// Describes the support list's symbols with SymbolDefinitionText, the function that also writes
// "currentSymbol", so the current symbol can be looked up in this list by its text.
std::string SymbolsText(const IQVContext::SymbolList& symbols) {
  std::vector<std::string> texts;
  for (const auto& symbol : symbols) {
    // A null entry is left out without a placeholder. A list of three with a null in the middle
    // gives two texts, so positions in the text do not have to match positions in the list.
    if (symbol != nullptr) {
      // Dereferencing is allowed here only because of the test just above; SymbolDefinitionText
      // takes the symbol itself and not the pointer.
      texts.push_back(SymbolDefinitionText(*symbol));
    }
  }
  // Joins just what was collected, so a skipped entry leaves no doubled separator behind.
  return JoinStrings(texts, ", ");
}

// The guitar tab counterpart of SymbolsText. The text of each tab comes from its own Dump, as it
// does for "currentGuitarTab", so both keys show a given tab the same way.
std::string GuitarTabsText(const IQVContext::GuitarTabList& tabs) {
  std::vector<std::string> texts;
  for (const auto& tab : tabs) {
    // Skips null tabs as SymbolsText skips null symbols. The "currentGuitarTab" key treats null
    // differently and reports kUnknown, since there a missing tab is itself the answer.
    if (tab != nullptr) {
      texts.push_back(tab->Dump());
    }
  }
  // The texts keep the order of the list, less the null entries.
  return JoinStrings(texts, ", ");
}

// The preferences.
constexpr Field<data::PreferencesArgs> kPreferenceFields[] = {
    {"preferences_unitTypeIndex", [](const data::PreferencesArgs& r) { return Value(r.unitTypeIndex); }},
    {"preferences_patchTypeIndex", [](const data::PreferencesArgs& r) { return Value(r.patchTypeIndex); }},
    {"preferences_languageIndex", [](const data::PreferencesArgs& r) { return Value(r.languageIndex); }},
    {"preferences_audibleDrag", [](const data::PreferencesArgs& r) { return Flag(r.audibleDrag); }},
    {"preferences_snap", [](const data::PreferencesArgs& r) { return Flag(r.snap); }},
    {"preferences_showWarnings", [](const data::PreferencesArgs& r) { return Flag(r.showWarnings); }},
    {"preferences_useSavedLoc", [](const data::PreferencesArgs& r) { return Flag(r.useSavedLoc); }},
    {"preferences_printBlack", [](const data::PreferencesArgs& r) { return Flag(r.printBlack); }},
    {"preferences_trackPlayer", [](const data::PreferencesArgs& r) { return Flag(r.trackPlayer); }},
    {"preferences_showRecord", [](const data::PreferencesArgs& r) { return Flag(r.showRecord); }},
    {"preferences_mruCount", [](const data::PreferencesArgs& r) { return Value(r.mruCount); }},
    {"preferences_maxUndoListSize", [](const data::PreferencesArgs& r) { return Value(r.maxUndoListSize); }},
    {"preferences_selectTemplateForNewFile",
     [](const data::PreferencesArgs& r) { return Flag(r.selectTemplateForNewFile); }},
    {"preferences_useMidiForDisplay", [](const data::PreferencesArgs& r) { return Flag(r.useMidiForDisplay); }},
};

// The selection filter.
constexpr Field<dlg::SelectArgs> kSelectFilterFields[] = {
    {"selectFilter_lowBeat", [](const dlg::SelectArgs& r) { return Value(r.lowBeat); }},
    {"selectFilter_highBeat", [](const dlg::SelectArgs& r) { return Value(r.highBeat); }},
    {"selectFilter_addToExistingSelection", [](const dlg::SelectArgs& r) { return Flag(r.addToExistingSelection); }},
};

// The edit-selected record.
constexpr Field<dlg::EditSelectedArgs> kEditSelectedFields[] = {
    {"editSelected_beatValue", [](const dlg::EditSelectedArgs& r) { return Value(r.beatValue); }},
    {"editSelected_detachBeam", [](const dlg::EditSelectedArgs& r) { return Flag(r.detachBeam); }},
    {"editSelected_velocity", [](const dlg::EditSelectedArgs& r) { return Value(r.velocity); }},
    {"editSelected_channel", [](const dlg::EditSelectedArgs& r) { return Value(r.channel); }},
    {"editSelected_octave", [](const dlg::EditSelectedArgs& r) { return Value(r.octave); }},
    {"editSelected_midiPitch", [](const dlg::EditSelectedArgs& r) { return Value(r.midiPitch); }},
    {"editSelected_accidentIndex", [](const dlg::EditSelectedArgs& r) { return Value(r.accidentIndex); }},
    {"editSelected_selectAttached", [](const dlg::EditSelectedArgs& r) { return Flag(r.selectAttached); }},
    {"editSelected_isStemDown", [](const dlg::EditSelectedArgs& r) { return TriState(r.isStemDown); }},
    {"editSelected_isHeadFlipped", [](const dlg::EditSelectedArgs& r) { return TriState(r.isHeadFlipped); }},
    {"editSelected_isAccent", [](const dlg::EditSelectedArgs& r) { return Flag(r.isAccent); }},
    {"editSelected_isDrumNote", [](const dlg::EditSelectedArgs& r) { return TriState(r.isDrumNote); }},
    {"editSelected_isTriplet", [](const dlg::EditSelectedArgs& r) { return TriState(r.isTriplet); }},
    {"editSelected_isGraceNote", [](const dlg::EditSelectedArgs& r) { return TriState(r.isGraceNote); }},
    {"editSelected_track", [](const dlg::EditSelectedArgs& r) { return Value(r.track); }},
    {"editSelected_trackHasChanged", [](const dlg::EditSelectedArgs& r) { return Flag(r.trackHasChanged); }},
    {"editSelected_stave", [](const dlg::EditSelectedArgs& r) { return Value(r.stave); }},
    {"editSelected_staveHasChanged", [](const dlg::EditSelectedArgs& r) { return Flag(r.staveHasChanged); }},
    {"editSelected_patch", [](const dlg::EditSelectedArgs& r) { return Value(r.patch); }},
    {"editSelected_pitch", [](const dlg::EditSelectedArgs& r) { return Value(r.pitch); }},
    {"editSelected_type", [](const dlg::EditSelectedArgs& r) { return Value(r.type); }},
    {"editSelected_accent", [](const dlg::EditSelectedArgs& r) { return Value(r.accent); }},
};

// The control flags; none without them.
constexpr Field<ControlFlags> kControlFlagFields[] = {
    {"flags_showNotesWhileRecording", [](const ControlFlags& r) { return Flag(r.showNotesWhileRecording); }},
    {"flags_showPlayPosition", [](const ControlFlags& r) { return Flag(r.showPlayPosition); }},
    {"flags_showBarBeatTick", [](const ControlFlags& r) { return Flag(r.showBarBeatTick); }},
    {"flags_oneBasedPatches", [](const ControlFlags& r) { return Flag(r.oneBasedPatches); }},
    {"flags_oneBasedChannels", [](const ControlFlags& r) { return Flag(r.oneBasedChannels); }},
    {"flags_displayMidiMode", [](const ControlFlags& r) { return Flag(r.displayMidiMode); }},
    {"flags_passThrough", [](const ControlFlags& r) { return Flag(r.passThrough); }},
    {"flags_allMidiOutput", [](const ControlFlags& r) { return Flag(r.allMidiOutput); }},
    {"flags_useDodgyChannelFix", [](const ControlFlags& r) { return Flag(r.useDodgyChannelFix); }},
    {"flags_usePresetChannel", [](const ControlFlags& r) { return Flag(r.usePresetChannel); }},
    {"flags_passThroughDevice", [](const ControlFlags& r) { return std::to_string(r.passThroughDevice); }},
    {"flags_playerDevice", [](const ControlFlags& r) { return std::to_string(r.playerDevice); }},
    {"flags_recorderDevice", [](const ControlFlags& r) { return std::to_string(r.recorderDevice); }},
    {"flags_metronomeDevice", [](const ControlFlags& r) { return std::to_string(r.metronomeDevice); }},
    {"flags_notePlayerDevice", [](const ControlFlags& r) { return std::to_string(r.notePlayerDevice); }},
    {"flags_useHexForMidiEvents", [](const ControlFlags& r) { return Flag(r.useHexForMidiEvents); }},
    {"flags_channel", [](const ControlFlags& r) { return Value(r.channel); }},
    {"flags_playEmptyTracks", [](const ControlFlags& r) { return Flag(r.playEmptyTracks); }},
    {"flags_writeVelocityChanges", [](const ControlFlags& r) { return Flag(r.writeVelocityChanges); }},
    {"flags_defaultClef", [](const ControlFlags& r) { return ClefTypeName(static_cast<ClefType>(r.defaultClef)); }},
    {"flags_useMidiForNoteComparison", [](const ControlFlags& r) { return Flag(r.useMidiForNoteComparison); }},
    {"flags_cheat", [](const ControlFlags& r) { return Flag(r.cheat); }},
    {"flags_useVariableVelocity", [](const ControlFlags& r) { return Flag(r.useVariableVelocity); }},
    {"flags_useTemplates", [](const ControlFlags& r) { return Flag(r.useTemplates); }},
    {"flags_verticalLineFix", [](const ControlFlags& r) { return Flag(r.verticalLineFix); }},
    {"flags_speedRecord", [](const ControlFlags& r) { return Flag(r.speedRecord); }},
    {"flags_showLeftDropOnRepeatMarkers", [](const ControlFlags& r) { return Flag(r.showLeftDropOnRepeatMarkers); }},
    {"flags_useMetaOutputForScreen", [](const ControlFlags& r) { return Flag(r.useMetaOutputForScreen); }},
    {"flags_selectBeamEnds", [](const ControlFlags& r) { return Flag(r.selectBeamEnds); }},
    {"flags_showObjectExtents", [](const ControlFlags& r) { return Value(r.showObjectExtents); }},
    {"flags_showPickExtents", [](const ControlFlags& r) { return Flag(r.showPickExtents); }},
    {"flags_setDeletedMarkerToZero", [](const ControlFlags& r) { return Value(r.setDeletedMarkerToZero); }},
    {"flags_nMetaFilePageSizeX", [](const ControlFlags& r) { return Value(r.nMetaFilePageSizeX); }},
    {"flags_nMetaFilePageSizeY", [](const ControlFlags& r) { return Value(r.nMetaFilePageSizeY); }},
    {"flags_nMetaFileSizeMethod", [](const ControlFlags& r) { return Value(r.nMetaFileSizeMethod); }},
    {"flags_nMetaFilePageSizeXMM", [](const ControlFlags& r) { return Value(r.nMetaFilePageSizeXMM); }},
    {"flags_nMetaFilePageSizeYMM", [](const ControlFlags& r) { return Value(r.nMetaFilePageSizeYMM); }},
    {"flags_justifyLastSystem", [](const ControlFlags& r) { return Flag(r.justifyLastSystem); }},
    {"flags_clipRulers", [](const ControlFlags& r) { return Flag(r.clipRulers); }},
    {"flags_resizeRulers", [](const ControlFlags& r) { return Flag(r.resizeRulers); }},
    {"flags_useDoubleSharpSymbol", [](const ControlFlags& r) { return Flag(r.useDoubleSharpSymbol); }},
    {"flags_allColoursToBlack", [](const ControlFlags& r) { return Flag(r.allColoursToBlack); }},
    {"flags_showTransposeWarning", [](const ControlFlags& r) { return Flag(r.showTransposeWarning); }},
    {"flags_doNotSaveConfig", [](const ControlFlags& r) { return Flag(r.doNotSaveConfig); }},
    {"flags_pickArea", [](const ControlFlags& r) { return Value(r.pickArea); }},
    {"flags_mouseMoveTolerance", [](const ControlFlags& r) { return Value(r.mouseMoveTolerance); }},
    {"flags_tieTolerance", [](const ControlFlags& r) { return Value(r.tieTolerance); }},
    {"flags_defaultTempo", [](const ControlFlags& r) { return Value(r.defaultTempo); }},
    {"flags_defaultNumerator", [](const ControlFlags& r) { return Value(r.defaultNumerator); }},
    {"flags_defaultDenominator", [](const ControlFlags& r) { return Value(r.defaultDenominator); }},
    {"flags_defaultKeySig", [](const ControlFlags& r) { return KeySigTypeName(r.defaultKeySig); }},
    {"flags_musicFontName", [](const ControlFlags& r) { return Value(r.musicFontName); }},
    {"flags_rightButtonSetPointer", [](const ControlFlags& r) { return Flag(r.rightButtonSetPointer); }},
    {"flags_showUndoTrim", [](const ControlFlags& r) { return Flag(r.showUndoTrim); }},
    {"flags_maxNumPages", [](const ControlFlags& r) { return Value(r.maxNumPages); }},
    {"flags_drumMode", [](const ControlFlags& r) { return Flag(r.drumMode); }},
    {"flags_playAutoRepeat", [](const ControlFlags& r) { return Flag(r.GetPlayAutoRepeat()); }},
    {"flags_controlPlayer",
     [](const ControlFlags& r) { return std::to_string(static_cast<std::uint32_t>(r.controlPlayer)); }},
    {"flags_metronomeMode", [](const ControlFlags& r) { return Value(r.metronomeMode); }},
    {"flags_verboseLevel", [](const ControlFlags& r) { return Value(r.verboseLevel); }},
    {"flags_defaultTrackVelocity", [](const ControlFlags& r) { return Value(r.defaultTrackVelocity); }},
    {"flags_defaultNoteVelocity", [](const ControlFlags& r) { return Value(r.defaultNoteVelocity); }},
    {"flags_roundNote", [](const ControlFlags& r) { return Value(r.roundNote); }},
    {"flags_drumHead", [](const ControlFlags& r) { return SymbolUpperName(r.drumHead); }},
    {"flags_breveHead", [](const ControlFlags& r) { return SymbolUpperName(r.breveHead); }},
    {"flags_semiBreveHead", [](const ControlFlags& r) { return SymbolUpperName(r.semiBreveHead); }},
    {"flags_minimHead", [](const ControlFlags& r) { return SymbolUpperName(r.minimHead); }},
    {"flags_crotchetHead", [](const ControlFlags& r) { return SymbolUpperName(r.crotchetHead); }},
    {"flags_showTab", [](const ControlFlags& r) { return Value(r.showTab); }},
    {"flags_staveDefaultDistance", [](const ControlFlags& r) { return Value(r.staveDefaultDistance); }},
    {"flags_staveFactor", [](const ControlFlags& r) { return Value(r.staveFactor); }},
    {"flags_usePatchCaches", [](const ControlFlags& r) { return Value(r.usePatchCaches); }},
    {"flags_patchBank", [](const ControlFlags& r) { return Value(r.patchBank); }},
    {"flags_drumPatchBank", [](const ControlFlags& r) { return Value(r.drumPatchBank); }},
    {"flags_drumPatch", [](const ControlFlags& r) { return std::to_string(static_cast<std::uint32_t>(r.drumPatch)); }},
    {"flags_writeMidiTime1", [](const ControlFlags& r) { return Value(r.writeMidiTime1); }},
    {"flags_writeMidiTime2", [](const ControlFlags& r) { return Value(r.writeMidiTime2); }},
};

// The display settings.
constexpr Field<DisplayIni> kDisplayIniFields[] = {
    {"displayIni_allowDoubleDottedNotes", [](const DisplayIni& r) { return Value(r.allowDoubleDottedNotes); }},
    {"displayIni_crescendoLineThickness", [](const DisplayIni& r) { return Value(r.crescendoLineThickness); }},
    {"displayIni_diminuendoLineThickness", [](const DisplayIni& r) { return Value(r.diminuendoLineThickness); }},
    {"displayIni_pedalRegionLineThickness", [](const DisplayIni& r) { return Value(r.pedalRegionLineThickness); }},
    {"displayIni_octaveRegionLineThickness", [](const DisplayIni& r) { return Value(r.octaveRegionLineThickness); }},
    {"displayIni_repeatRegionLineThickness", [](const DisplayIni& r) { return Value(r.repeatRegionLineThickness); }},
    {"displayIni_repeatContinueLineThickness",
     [](const DisplayIni& r) { return Value(r.repeatContinueLineThickness); }},
    {"displayIni_octaveRegionUse8va", [](const DisplayIni& r) { return Value(r.octaveRegionUse8va); }},
    {"displayIni_crescendoGap", [](const DisplayIni& r) { return Value(r.crescendoGap); }},
    {"displayIni_diminuendoGap", [](const DisplayIni& r) { return Value(r.diminuendoGap); }},
    {"displayIni_minimumZoom", [](const DisplayIni& r) { return Value(r.minimumZoom); }},
    {"displayIni_maximumZoom", [](const DisplayIni& r) { return Value(r.maximumZoom); }},
    {"displayIni_squareTripletLineThickness", [](const DisplayIni& r) { return Value(r.squareTripletLineThickness); }},
    {"displayIni_barLineThickness", [](const DisplayIni& r) { return Value(r.barLineThickness); }},
    {"displayIni_staveLineThickness", [](const DisplayIni& r) { return Value(r.staveLineThickness); }},
    {"displayIni_ledgerLineThickness", [](const DisplayIni& r) { return Value(r.ledgerLineThickness); }},
    {"displayIni_stemLineThickness", [](const DisplayIni& r) { return Value(r.stemLineThickness); }},
    {"displayIni_spaceAfterBarLine", [](const DisplayIni& r) { return Value(r.spaceAfterBarLine); }},
    {"displayIni_spaceBeforeBarLine", [](const DisplayIni& r) { return Value(r.spaceBeforeBarLine); }},
    {"displayIni_defaultBeamExtension", [](const DisplayIni& r) { return Value(r.defaultBeamExtension); }},
    {"displayIni_minBeamExtension", [](const DisplayIni& r) { return Value(r.minBeamExtension); }},
    {"displayIni_maxBeamExtension", [](const DisplayIni& r) { return Value(r.maxBeamExtension); }},
    {"displayIni_curveAccuracy", [](const DisplayIni& r) { return Value(r.curveAccuracy); }},
    {"displayIni_minimumRegionSpan", [](const DisplayIni& r) { return Value(r.minimumRegionSpan); }},
    {"displayIni_midiEvents", [](const DisplayIni& r) { return Value(r.midiEvents); }},
    {"displayIni_layoutMarks", [](const DisplayIni& r) { return Value(r.layoutMarks); }},
    {"displayIni_useSquareTriplets", [](const DisplayIni& r) { return Value(r.useSquareTriplets); }},
    {"displayIni_cancelKeySignatures", [](const DisplayIni& r) { return Value(r.cancelKeySignatures); }},
    {"displayIni_useOldFonts", [](const DisplayIni& r) { return Flag(r.useOldFonts); }},
    {"displayIni_showTabBodies", [](const DisplayIni& r) { return TriState(r.showTabBodies); }},
};

// The add-stave record.
constexpr Field<data::AddStaveArgs> kAddStaveFields[] = {
    {"addStave_staveTitle", [](const data::AddStaveArgs& r) { return Value(r.staveTitle); }},
    {"addStave_clefTypeIndex", [](const data::AddStaveArgs& r) { return Value(r.clefTypeIndex); }},
    {"addStave_visible", [](const data::AddStaveArgs& r) { return Flag(r.visible); }},
    {"addStave_printable", [](const data::AddStaveArgs& r) { return Flag(r.printable); }},
    {"addStave_hideClef", [](const data::AddStaveArgs& r) { return Flag(r.hideClef); }},
    {"addStave_hideLines", [](const data::AddStaveArgs& r) { return Flag(r.hideLines); }},
    {"addStave_join", [](const data::AddStaveArgs& r) { return Flag(r.join); }},
    {"addStave_brace", [](const data::AddStaveArgs& r) { return Flag(r.brace); }},
    {"addStave_braceTypeIndex", [](const data::AddStaveArgs& r) { return Value(r.braceTypeIndex); }},
    {"addStave_selected", [](const data::AddStaveArgs& r) { return Flag(r.selected); }},
    {"addStave_selectNotes", [](const data::AddStaveArgs& r) { return TriState(r.selectNotes); }},
    {"addStave_spaceAbove", [](const data::AddStaveArgs& r) { return Value(r.spaceAbove); }},
    {"addStave_spaceBelow", [](const data::AddStaveArgs& r) { return Value(r.spaceBelow); }},
    {"addStave_notes", [](const data::AddStaveArgs& r) { return Value(r.notes); }},
};

// The current tool; none without one.
constexpr Field<CurrentToolProperties> kCurrentToolFields[] = {
    {"currentTool_noteType", [](const CurrentToolProperties& r) { return Name(r.noteType, kNoteTypeNames); }},
    {"currentTool_dot", [](const CurrentToolProperties& r) { return Name(r.dot, kDotNames); }},
    {"currentTool_orientation", [](const CurrentToolProperties& r) { return Name(r.orientation, kOrientationNames); }},
    {"currentTool_accent", [](const CurrentToolProperties& r) { return Name(r.accent, kAccentNames); }},
    {"currentTool_accidental",
     [](const CurrentToolProperties& r) { return AccidentalName(static_cast<Accidental>(r.accidental)); }},
    {"currentTool_headType", [](const CurrentToolProperties& r) { return Name(r.headType, kHeadTypeNames); }},
    {"currentTool_timeSig", [](const CurrentToolProperties& r) { return TimeSigValueText(r.timeSig); }},
};

// The record's keys, each once (a key given twice keeps its first value);
// none without the record.
template <typename Record, std::size_t N>
void AddFields(PropertyMap& map, const Record* record, const Field<Record> (&fields)[N]) {
  // Taking a pointer lets one function serve both the records held by value, passed by address,
  // and those behind a pointer that may be null. For a null record the map is left untouched, so a
  // reader of the dump finds the keys missing and not empty.
  if (record == nullptr) {
    return;
  }
  // The array is taken by reference and its length N deduced, so the loop covers the whole table
  // and a new row needs no count changed anywhere. Record is deduced from both arguments, so a
  // table passed with the wrong record does not compile.
  for (const Field<Record>& field : fields) {
    // emplace leaves an existing entry alone, which is what makes the first value win; operator[]
    // or insert_or_assign would let the last one win. The reader runs before the map can find the
    // key taken, so a repeated key still costs its conversion.
    map.emplace(field.key, field.read(*record));
  }
}

}  // namespace context_dump

// Being written inside a member of QVContext, these lambdas may read its non-public members, which
// the record tables at namespace level could not. An absent short title length is written as "0",
// just like a stored zero. The colours come out as decimal colour references with red in the low
// byte: the default handle colour (255, 0, 0) reads "255" and the default highlight colour (0, 0,
// 255) reads "16711680". Their indexes must follow the order in which LoadColours fills m_colours.
std::span<const QVContext::OwnDumpField> QVContext::StateDumpFields() {
  using namespace context_dump;
  using C = QVContext;
  // static is essential: the function returns a span, which does not own its elements, and a table
  // on the stack would be gone when the caller reads it. constexpr works because the rows hold
  // just literals and lambdas without captures; the context arrives as an argument when a row is
  // read.
  static constexpr OwnDumpField kFields[] = {
      // The context's state.
      {"crotchetDuration", [](const C& c) { return Value(c.m_crotchetDuration); }},
      {"currentPage", [](const C& c) { return Value(c.m_currentPage); }},
      {"dragNotePlayDuration", [](const C& c) { return Value(c.m_dragNotePlayDuration); }},
      {"printFlag", [](const C& c) { return Name(c.m_printFlag, kPrintFlagNames); }},
      {"currentFontName", [](const C& c) { return Value(c.m_currentFont.faceName); }},
      {"currentFontHeight", [](const C& c) { return Value(c.m_currentFont.height); }},
      {"headWidth", [](const C& c) { return Value(c.m_headWidth); }},
      {"editMode", [](const C& c) { return Name(static_cast<int>(c.m_editMode), kEditModeNames); }},
      {"lineGap", [](const C& c) { return Value(c.m_lineGap); }},
      {"widthFactor", [](const C& c) { return Value(c.m_widthFactor); }},
      {"isBulkMoving", [](const C& c) { return Flag(c.m_isBulkMoving); }},
      {"doDivisionsMatchNote", [](const C& c) { return Flag(c.m_doDivisionsMatchNote); }},
      {"adjustNoteLengths", [](const C& c) { return Flag(c.m_adjustNoteLengths); }},
      {"titlePosition", [](const C& c) { return StaveTitlePositionName(c.m_titlePosition); }},
      {"repeatStaveTitlesEachPage", [](const C& c) { return Flag(c.m_repeatStaveTitlesEachPage); }},
      {"showFirstNCharsStaveTitleAfterPage1", [](const C& c) { return Value(c.m_shortStaveTitleLength.value_or(0)); }},
      {"disableWarning", [](const C& c) { return Flag(c.m_disableWarning); }},
      {"numFilesToDisplay", [](const C& c) { return std::to_string(c.m_numFilesToDisplay); }},
      {"songFileName", [](const C& c) { return Path(c.m_songFileName); }},
      {"quillotoneName", [](const C& c) { return Value(c.m_quillotoneName); }},
      {"dragOnlySelectedNotes", [](const C& c) { return Flag(c.m_dragOnlySelectedNotes); }},
      {"snap", [](const C& c) { return Name(static_cast<int>(c.m_snap), kSnapNames); }},
      {"ticksPerDivision", [](const C& c) { return Value(c.m_ticksPerDivision); }},
      {"playNoteWhenDragging", [](const C& c) { return Flag(c.m_playNoteWhenDragging); }},
      {"useTriplets", [](const C& c) { return Flag(c.m_useTriplets); }},
      {"divisionFactor", [](const C& c) { return Real(c.m_divisionFactor); }},
      {"playerStatus", [](const C& c) { return Name(static_cast<int>(c.m_playerStatus), kPlayerStatusNames); }},
      {"activeUnitsToQvUnits", [](const C& c) { return Real(c.m_activeUnitsToQvUnits); }},
      // The context's flags.
      {"abortPrint", [](const C& c) { return Flag(c.m_abortPrint); }},
      {"isRedrawing", [](const C& c) { return Flag(c.m_isRedrawing); }},
      {"useSavedLocaction", [](const C& c) { return Flag(c.m_useSavedLocaction); }},
      {"zoomIncrement", [](const C& c) { return Value(c.m_zoomIncrement); }},
      // The colours, in the order m_colours keeps them.
      {"pageColour", [](const C& c) { return std::to_string(c.m_colours[0]); }},
      {"marginColour", [](const C& c) { return std::to_string(c.m_colours[1]); }},
      {"handleColour", [](const C& c) { return std::to_string(c.m_colours[2]); }},
      {"highlightColour", [](const C& c) { return std::to_string(c.m_colours[3]); }},
      {"rulerDivisionColour", [](const C& c) { return std::to_string(c.m_colours[4]); }},
      {"rulerTripletColour", [](const C& c) { return std::to_string(c.m_colours[5]); }},
      {"rulerBarColour", [](const C& c) { return std::to_string(c.m_colours[6]); }},
      {"rulerMarkerColour", [](const C& c) { return std::to_string(c.m_colours[7]); }},
  };
  // The array converts to a span that carries its length, so DumpState can walk the table without
  // knowing how many rows it has.
  return kFields;
}

// Covers what belongs to the song and its surroundings. Several of these objects may be missing,
// and their rows still write a key: folders, page details and layout become empty, while the
// current guitar tab, current symbol and note names become kUnknown. A new row that reads through
// a pointer needs a null test of its own, as DumpState makes none for it.
std::span<const QVContext::OwnDumpField> QVContext::DocumentDumpFields() {
  using namespace context_dump;
  using C = QVContext;
  using FM = io::FolderManager;
  // static for the same reason as in StateDumpFields. The folder rows store which getter to call,
  // not a folder manager; m_folderManager is fetched from the context on each read, so a manager
  // set or replaced later is picked up without touching the table.
  static constexpr OwnDumpField kFields[] = {
      // The folders.
      {"folderManager_dataRootFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetDataRootFolder); }},
      {"folderManager_supportFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetSupportFolder); }},
      {"folderManager_userSupportFolder",
       [](const C& c) { return Folder(c.m_folderManager, &FM::GetUserSupportFolder); }},
      {"folderManager_examplesFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetExamplesFolder); }},
      {"folderManager_templateFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetTemplateFolder); }},
      {"folderManager_helpFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetHelpFolder); }},
      {"folderManager_defaultTemplateFile",
       [](const C& c) { return Folder(c.m_folderManager, &FM::GetDefaultTemplateFile); }},
      {"configFileName", [](const C& c) { return Path(c.m_configFileName); }},
      {"logFileName", [](const C& c) { return Path(c.m_logFileName); }},
      {"applicationFileName", [](const C& c) { return Folder(c.m_folderManager, &FM::GetApplicationFileName); }},
      {"foldermanager_documentsFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetDocumentsFolder); }},
      {"foldermanager_songFolder", [](const C& c) { return Folder(c.m_folderManager, &FM::GetSongFolder); }},
      // The song's metadata.
      {"songTitle", [](const C& c) { return Value(c.m_songTitle); }},
      {"composer", [](const C& c) { return Value(c.m_composer); }},
      {"userString1", [](const C& c) { return Value(c.m_userString1); }},
      {"userString2", [](const C& c) { return Value(c.m_userString2); }},
      {"userString3", [](const C& c) { return Value(c.m_userString3); }},
      {"copyright", [](const C& c) { return Value(c.m_copyright); }},
      {"activeUnitName", [](const C& c) { return Value(c.m_activeUnitName); }},
      // The page objects.
      {"pageDetails",
       [](const C& c) { return c.m_pageDetails != nullptr ? PageDetailsToString(*c.m_pageDetails) : std::string(); }},
      {"layout", [](const C& c) { return c.m_layout != nullptr ? LayoutToString(*c.m_layout) : std::string(); }},
      // The rest: fonts, page, current symbol and tab, support lists.
      {"staveFontHeight", [](const C& c) { return Value(c.m_font.height); }},
      {"page", [](const C& c) { return PageSetupText(c.m_pageSetup); }},
      {"currentGuitarTab",
       [](const C& c) { return c.m_currentGuitarTab != nullptr ? c.m_currentGuitarTab->Dump() : kUnknown; }},
      {"currentSymbol",
       [](const C& c) { return c.m_currentSymbol != nullptr ? SymbolDefinitionText(*c.m_currentSymbol) : kUnknown; }},
      {"drumList", [](const C& c) { return JoinStrings(c.m_drumList, ", "); }},
      {"patchList", [](const C& c) { return JoinStrings(c.m_patchList, ", "); }},
      {"recordPatchList", [](const C& c) { return RecordPatchesText(c.m_recordPatchList); }},
      {"noteNames",
       [](const C& c) { return c.m_noteNames != nullptr ? NoteDurationNamesText(*c.m_noteNames) : kUnknown; }},
      {"symbols", [](const C& c) { return SymbolsText(c.m_symbols); }},
      {"guitarTabs", [](const C& c) { return GuitarTabsText(c.m_guitarTabs); }},
      {"tabFontName", [](const C& c) { return Value(c.m_tabFont.faceName); }},
      {"tabFontHeight", [](const C& c) { return Value(c.m_tabFont.height); }},
      {"defaultFontName", [](const C& c) { return Value(c.m_defaultFont.faceName); }},
      {"defaultFontHeight", [](const C& c) { return Value(c.m_defaultFont.height); }},
      {"controlList", [](const C& c) { return JoinStrings(c.m_controlList, ", "); }},
      {"recordBuffer", [](const C& c) { return RecordBufferSettingsText(c.m_recordBuffer); }},
  };
  // DumpState reads this table second, so should a key here repeat one from StateDumpFields, the
  // earlier value stays.
  return kFields;
}

// Builds a new map on each call by running every table's readers, first the context's own two
// tables and then the records. The values are texts made at that moment, so a later change to the
// context does not show in a map already returned. To add a setting, add a row to the fitting
// table; a new record also needs its own AddFields call here.
PropertyMap QVContext::DumpState() const {
  using namespace context_dump;
  PropertyMap map;
  // The braces make a short list of two spans, which are cheap to copy and refer to static tables,
  // so nothing dangles during the loop. The order decides which value would win for a shared key.
  for (const std::span<const OwnDumpField> fields : {StateDumpFields(), DocumentDumpFields()}) {
    for (const OwnDumpField& field : fields) {
      // Does the same as the loop in AddFields, but written out: a span no longer carries the
      // array length in its type, which AddFields deduces. These readers take the whole context,
      // hence *this, and there is no null case to handle.
      map.emplace(field.key, field.read(*this));
    }
  }
  // The address of a member is never null, so the keys of the records passed with & are present in
  // every dump, whatever values they hold.
  AddFields(map, &m_preferences, kPreferenceFields);
  // The two beats are written through Value and the last field as "true" or "false"; the keys
  // carry the "selectFilter_" prefix although the member is called m_selectArgs.
  AddFields(map, &m_selectArgs, kSelectFilterFields);
  // Five of these fields are three-state, among them the stem direction and the triplet flag, and
  // can read "nullopt". "false" and "nullopt" are therefore different answers here and should not
  // be merged by whoever reads the dump.
  AddFields(map, &m_editSelectedArgs, kEditSelectedFields);
  // get() lends the pointer for the length of the call, and ownership stays with the context.
  // Without control flags no "flags_" key is written. Clef, key signature and note heads are
  // written by name, and playAutoRepeat is read through its getter, unlike the plain fields around
  // it.
  AddFields(map, m_controlFlags.get(), kControlFlagFields);
  // Several settings that sound like switches, such as useSquareTriplets and octaveRegionUse8va,
  // go through Value and not Flag, while useOldFonts goes through Flag. Changing one to the other
  // changes the text that readers of the dump see.
  AddFields(map, &m_displayIni, kDisplayIniFields);
  // Held by value, so its keys are written even when no stave is being added; selectNotes is the
  // one three-state field among them.
  AddFields(map, &m_addStaveArgs, kAddStaveFields);
  // Handled like the control flags: no tool, no "currentTool_" keys. An existing tool whose note
  // type lies outside its name table, say 9, still writes "currentTool_noteType", with an empty
  // text, so the two cases can be told apart.
  AddFields(map, m_currentToolProperties.get(), kCurrentToolFields);
  return map;
}

}  // namespace qv
