// The context's state dump: every setting, mode, folder, colour, flag,
// record and support list it holds, one text per key (what the JSON export
// writes as its "context" object), and the text forms it uses.

#include <fmt/format.h>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/key_sig_names.h"
#include "qvcore/folder_manager.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/qvcontext.h"
#include "qvcore/settings_path_text.h"

namespace qv {

namespace context_dump {

constexpr const char* kUnknown = "<unknown>";

std::string Name(int value, std::initializer_list<const char*> names) {
  if (value < 0 || static_cast<std::size_t>(value) >= names.size()) {
    return {};
  }
  return *(names.begin() + value);
}

std::string Flag(bool value) { return value ? "true" : "false"; }
std::string TriState(const std::optional<bool>& value) { return value ? Flag(*value) : "nullopt"; }
std::string Real(double value) { return fmt::format("{:f}", value); }
std::string Path(const std::filesystem::path& path) { return PathToSettingText(path); }

// Fills the map; a key given twice keeps its first value.
class Dump {
 public:
  void operator()(const std::string& key, std::string value) { m_map.emplace(key, std::move(value)); }
  void operator()(const std::string& key, std::int64_t value) { m_map.emplace(key, std::to_string(value)); }
  PropertyMap Take() { return std::move(m_map); }

 private:
  PropertyMap m_map;
};

}  // namespace context_dump

std::string JoinStrings(const std::vector<std::string>& texts, const std::string& separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += texts[i];
  }
  return joined;
}

std::string LayoutToString(const Layout& layout) {
  std::vector<std::string> rulers;
  for (const auto& ruler : layout.GetRulers()) {
    if (ruler != nullptr) {
      rulers.push_back(RulerText(*ruler));
    }
  }
  return JoinStrings(rulers, ", ");
}

std::string PageSetupText(const PageSetup& setup) {
  // The same text as the page size's.
  PageSize size;
  size.SetSize({setup.width, setup.height});
  size.SetMargins({setup.leftMargin, setup.topMargin, setup.rightMargin, setup.bottomMargin});
  return PageSizeText(size);
}

std::string NoteDurationNamesText(const NoteDurationNames& names) {
  std::vector<std::string> entries;
  for (const auto& entry : names) {
    entries.push_back(fmt::format("{} {}", entry.name, entry.ticks));
  }
  return JoinStrings(entries, ", ");
}

PropertyMap QVContext::DumpState() const {
  using namespace context_dump;
  Dump d;
  const auto name = [](int value, std::initializer_list<const char*> names) { return Name(value, names); };
  // 1. Context state.
  d("crotchetDuration", m_crotchetDuration);
  d("currentPage", m_currentPage);
  d("dragNotePlayDuration", m_dragNotePlayDuration);
  d("printFlag", name(m_printFlag, {"Nothing", "MidiData", "All"}));
  d("currentFontName", m_currentFont.faceName);
  d("currentFontHeight", m_currentFont.height);
  d("headWidth", m_headWidth);
  d("editMode", name(static_cast<int>(m_editMode), {"Null", "Current", "Selected"}));
  d("lineGap", m_lineGap);
  d("widthFactor", m_widthFactor);
  d("isBulkMoving", Flag(m_isBulkMoving));
  d("doDivisionsMatchNote", Flag(m_doDivisionsMatchNote));
  d("adjustNoteLengths", Flag(m_adjustNoteLengths));
  d("titlePosition", StaveTitlePositionName(m_titlePosition));
  d("repeatStaveTitlesEachPage", Flag(m_repeatStaveTitlesEachPage));
  d("showFirstNCharsStaveTitleAfterPage1", m_shortStaveTitleLength.value_or(0));
  d("disableWarning", Flag(m_disableWarning));
  d("numFilesToDisplay", std::to_string(m_numFilesToDisplay));
  d("songFileName", Path(m_songFileName));
  d("quillotoneName", m_quillotoneName);
  d("dragOnlySelectedNotes", Flag(m_dragOnlySelectedNotes));
  d("snap", name(static_cast<int>(m_snap), {"Off", "On"}));
  d("ticksPerDivision", m_ticksPerDivision);
  d("playNoteWhenDragging", Flag(m_playNoteWhenDragging));
  d("useTriplets", Flag(m_useTriplets));
  d("divisionFactor", Real(m_divisionFactor));
  d("playerStatus", name(static_cast<int>(m_playerStatus), {"Playing", "Stopped"}));
  d("activeUnitsToQvUnits", Real(m_activeUnitsToQvUnits));

  // 2. Folders.
  const io::FolderManager* folders = m_folderManager;
  const auto folder = [folders](std::filesystem::path (io::FolderManager::*get)() const) {
    return folders != nullptr ? Path((folders->*get)()) : std::string();
  };
  d("folderManager_dataRootFolder", folder(&io::FolderManager::GetDataRootFolder));
  d("folderManager_supportFolder", folder(&io::FolderManager::GetSupportFolder));
  d("folderManager_userSupportFolder", folder(&io::FolderManager::GetUserSupportFolder));
  d("folderManager_examplesFolder", folder(&io::FolderManager::GetExamplesFolder));
  d("folderManager_templateFolder", folder(&io::FolderManager::GetTemplateFolder));
  d("folderManager_helpFolder", folder(&io::FolderManager::GetHelpFolder));
  d("folderManager_defaultTemplateFile", folder(&io::FolderManager::GetDefaultTemplateFile));
  d("configFileName", Path(m_configFileName));
  d("logFileName", Path(m_logFileName));
  d("applicationFileName", folder(&io::FolderManager::GetApplicationFileName));

  // 3. Song metadata.
  d("songTitle", m_songTitle);
  d("composer", m_composer);
  d("userString1", m_userString1);
  d("userString2", m_userString2);
  d("userString3", m_userString3);
  d("copyright", m_copyright);
  d("activeUnitName", m_activeUnitName);

  // 4. Context flags.
  d("abortPrint", Flag(m_abortPrint));
  d("isRedrawing", Flag(m_isRedrawing));
  d("useSavedLocaction", Flag(m_useSavedLocaction));
  d("zoomIncrement", m_zoomIncrement);

  // 5. Colours.
  static constexpr std::array<const char*, 8> kColourKeys{
      "pageColour",          "marginColour",        "handleColour",  "highlightColour",
      "rulerDivisionColour", "rulerTripletColour", "rulerBarColour", "rulerMarkerColour"};
  for (std::size_t i = 0; i < kColourKeys.size(); ++i) {
    d(kColourKeys[i], std::to_string(m_colours[i]));
  }

  // 6. Preferences.
  const data::PreferencesArgs& p = m_preferences;
  d("preferences_unitTypeIndex", p.unitTypeIndex);
  d("preferences_patchTypeIndex", p.patchTypeIndex);
  d("preferences_languageIndex", p.languageIndex);
  d("preferences_audibleDrag", Flag(p.audibleDrag));
  d("preferences_snap", Flag(p.snap));
  d("preferences_showWarnings", Flag(p.showWarnings));
  d("preferences_useSavedLoc", Flag(p.useSavedLoc));
  d("preferences_printBlack", Flag(p.printBlack));
  d("preferences_trackPlayer", Flag(p.trackPlayer));
  d("preferences_showRecord", Flag(p.showRecord));
  d("preferences_mruCount", p.mruCount);
  d("preferences_maxUndoListSize", p.maxUndoListSize);
  d("preferences_selectTemplateForNewFile", Flag(p.selectTemplateForNewFile));
  d("preferences_useMidiForDisplay", Flag(p.useMidiForDisplay));

  // 7. Selection filter.
  d("selectFilter_lowBeat", m_selectArgs.lowBeat);
  d("selectFilter_highBeat", m_selectArgs.highBeat);
  d("selectFilter_addToExistingSelection", Flag(m_selectArgs.addToExistingSelection));

  // 8. Edit-selected record.
  const dlg::EditSelectedArgs& e = m_editSelectedArgs;
  d("editSelected_beatValue", e.beatValue);
  d("editSelected_detachBeam", Flag(e.detachBeam));
  d("editSelected_velocity", e.velocity);
  d("editSelected_channel", e.channel);
  d("editSelected_octave", e.octave);
  d("editSelected_midiPitch", e.midiPitch);
  d("editSelected_accidentIndex", e.accidentIndex);
  d("editSelected_selectAttached", Flag(e.selectAttached));
  d("editSelected_isStemDown", TriState(e.isStemDown));
  d("editSelected_isHeadFlipped", TriState(e.isHeadFlipped));
  d("editSelected_isAccent", Flag(e.isAccent));
  d("editSelected_isDrumNote", TriState(e.isDrumNote));
  d("editSelected_isTriplet", TriState(e.isTriplet));
  d("editSelected_isGraceNote", TriState(e.isGraceNote));
  d("editSelected_track", e.track);
  d("editSelected_trackHasChanged", Flag(e.trackHasChanged));
  d("editSelected_stave", e.stave);
  d("editSelected_staveHasChanged", Flag(e.staveHasChanged));
  d("editSelected_patch", e.patch);
  d("editSelected_pitch", e.pitch);
  d("editSelected_type", e.type);
  d("editSelected_accent", e.accent);

  // 9. Page objects.
  d("pageDetails", m_pageDetails != nullptr ? PageDetailsToString(*m_pageDetails) : std::string());
  d("layout", m_layout != nullptr ? LayoutToString(*m_layout) : std::string());

  // 10 and 12. Control flags.
  if (m_controlFlags != nullptr) {
    const ControlFlags& f = *m_controlFlags;
    d("flags_showNotesWhileRecording", Flag(f.showNotesWhileRecording));
    d("flags_showPlayPosition", Flag(f.showPlayPosition));
    d("flags_showBarBeatTick", Flag(f.showBarBeatTick));
    d("flags_oneBasedPatches", Flag(f.oneBasedPatches));
    d("flags_oneBasedChannels", Flag(f.oneBasedChannels));
    d("flags_displayMidiMode", Flag(f.displayMidiMode));
    d("flags_passThrough", Flag(f.passThrough));
    d("flags_allMidiOutput", Flag(f.allMidiOutput));
    d("flags_useDodgyChannelFix", Flag(f.useDodgyChannelFix));
    d("flags_usePresetChannel", Flag(f.usePresetChannel));
    d("flags_passThroughDevice", std::to_string(f.passThroughDevice));
    d("flags_playerDevice", std::to_string(f.playerDevice));
    d("flags_recorderDevice", std::to_string(f.recorderDevice));
    d("flags_metronomeDevice", std::to_string(f.metronomeDevice));
    d("flags_notePlayerDevice", std::to_string(f.notePlayerDevice));
    d("flags_useHexForMidiEvents", Flag(f.useHexForMidiEvents));
    d("flags_channel", f.channel);
    d("flags_playEmptyTracks", Flag(f.playEmptyTracks));
    d("flags_writeVelocityChanges", Flag(f.writeVelocityChanges));
    d("flags_defaultClef", ClefTypeName(static_cast<ClefType>(f.defaultClef)));
    d("flags_useMidiForNoteComparison", Flag(f.useMidiForNoteComparison));
    d("flags_cheat", Flag(f.cheat));
    d("flags_useVariableVelocity", Flag(f.useVariableVelocity));
    d("flags_useTemplates", Flag(f.useTemplates));
    d("flags_verticalLineFix", Flag(f.verticalLineFix));
    d("flags_speedRecord", Flag(f.speedRecord));
    d("flags_showLeftDropOnRepeatMarkers", Flag(f.showLeftDropOnRepeatMarkers));
    d("flags_useMetaOutputForScreen", Flag(f.useMetaOutputForScreen));
    d("flags_selectBeamEnds", Flag(f.selectBeamEnds));
    d("flags_showObjectExtents", f.showObjectExtents);
    d("flags_showPickExtents", Flag(f.showPickExtents));
    d("flags_setDeletedMarkerToZero", f.setDeletedMarkerToZero);
    d("flags_nMetaFilePageSizeX", f.nMetaFilePageSizeX);
    d("flags_nMetaFilePageSizeY", f.nMetaFilePageSizeY);
    d("flags_nMetaFileSizeMethod", f.nMetaFileSizeMethod);
    d("flags_nMetaFilePageSizeXMM", f.nMetaFilePageSizeXMM);
    d("flags_nMetaFilePageSizeYMM", f.nMetaFilePageSizeYMM);
    d("flags_justifyLastSystem", Flag(f.justifyLastSystem));
    d("flags_clipRulers", Flag(f.clipRulers));
    d("flags_resizeRulers", Flag(f.resizeRulers));
    d("flags_useDoubleSharpSymbol", Flag(f.useDoubleSharpSymbol));
    d("flags_allColoursToBlack", Flag(f.allColoursToBlack));
    d("flags_showTransposeWarning", Flag(f.showTransposeWarning));
    d("flags_doNotSaveConfig", Flag(f.doNotSaveConfig));
    d("flags_pickArea", f.pickArea);
    d("flags_mouseMoveTolerance", f.mouseMoveTolerance);
    d("flags_tieTolerance", f.tieTolerance);
    d("flags_defaultTempo", f.defaultTempo);
    d("flags_defaultNumerator", f.defaultNumerator);
    d("flags_defaultDenominator", f.defaultDenominator);
    d("flags_defaultKeySig", KeySigTypeName(f.defaultKeySig));
    d("flags_musicFontName", f.musicFontName);
    d("flags_rightButtonSetPointer", Flag(f.rightButtonSetPointer));
    d("flags_showUndoTrim", Flag(f.showUndoTrim));
    d("flags_maxNumPages", f.maxNumPages);
    d("flags_drumMode", Flag(f.drumMode));
    d("flags_playAutoRepeat", Flag(f.GetPlayAutoRepeat()));
    d("flags_controlPlayer", std::to_string(static_cast<std::uint32_t>(f.controlPlayer)));
    d("flags_metronomeMode", f.metronomeMode);
    d("flags_verboseLevel", f.verboseLevel);
    d("flags_defaultTrackVelocity", f.defaultTrackVelocity);
    d("flags_defaultNoteVelocity", f.defaultNoteVelocity);
    d("flags_roundNote", f.roundNote);
    d("flags_drumHead", SymbolUpperName(f.drumHead));
    d("flags_breveHead", SymbolUpperName(f.breveHead));
    d("flags_semiBreveHead", SymbolUpperName(f.semiBreveHead));
    d("flags_minimHead", SymbolUpperName(f.minimHead));
    d("flags_crotchetHead", SymbolUpperName(f.crotchetHead));
    d("flags_showTab", f.showTab);
    d("flags_staveDefaultDistance", f.staveDefaultDistance);
    d("flags_staveFactor", f.staveFactor);
    d("flags_usePatchCaches", f.usePatchCaches);
    d("flags_patchBank", f.patchBank);
    d("flags_drumPatchBank", f.drumPatchBank);
    d("flags_drumPatch", std::to_string(static_cast<std::uint32_t>(f.drumPatch)));
    d("flags_writeMidiTime1", f.writeMidiTime1);
    d("flags_writeMidiTime2", f.writeMidiTime2);
  }

  // 11. Two more folders.
  d("foldermanager_documentsFolder", folder(&io::FolderManager::GetDocumentsFolder));
  d("foldermanager_songFolder", folder(&io::FolderManager::GetSongFolder));

  // 13. Display settings.
  const DisplayIni& i = m_displayIni;
  d("displayIni_allowDoubleDottedNotes", i.allowDoubleDottedNotes);
  d("displayIni_crescendoLineThickness", i.crescendoLineThickness);
  d("displayIni_diminuendoLineThickness", i.diminuendoLineThickness);
  d("displayIni_pedalRegionLineThickness", i.pedalRegionLineThickness);
  d("displayIni_octaveRegionLineThickness", i.octaveRegionLineThickness);
  d("displayIni_repeatRegionLineThickness", i.repeatRegionLineThickness);
  d("displayIni_repeatContinueLineThickness", i.repeatContinueLineThickness);
  d("displayIni_octaveRegionUse8va", i.octaveRegionUse8va);
  d("displayIni_crescendoGap", i.crescendoGap);
  d("displayIni_diminuendoGap", i.diminuendoGap);
  d("displayIni_minimumZoom", i.minimumZoom);
  d("displayIni_maximumZoom", i.maximumZoom);
  d("displayIni_squareTripletLineThickness", i.squareTripletLineThickness);
  d("displayIni_barLineThickness", i.barLineThickness);
  d("displayIni_staveLineThickness", i.staveLineThickness);
  d("displayIni_ledgerLineThickness", i.ledgerLineThickness);
  d("displayIni_stemLineThickness", i.stemLineThickness);
  d("displayIni_spaceAfterBarLine", i.spaceAfterBarLine);
  d("displayIni_spaceBeforeBarLine", i.spaceBeforeBarLine);
  d("displayIni_defaultBeamExtension", i.defaultBeamExtension);
  d("displayIni_minBeamExtension", i.minBeamExtension);
  d("displayIni_maxBeamExtension", i.maxBeamExtension);
  d("displayIni_curveAccuracy", i.curveAccuracy);
  d("displayIni_minimumRegionSpan", i.minimumRegionSpan);
  d("displayIni_midiEvents", i.midiEvents);
  d("displayIni_layoutMarks", i.layoutMarks);
  d("displayIni_useSquareTriplets", i.useSquareTriplets);
  d("displayIni_cancelKeySignatures", i.cancelKeySignatures);
  d("displayIni_useOldFonts", Flag(i.useOldFonts));
  d("displayIni_showTabBodies", TriState(i.showTabBodies));

  // 14. Add-stave record.
  const data::AddStaveArgs& a = m_addStaveArgs;
  d("addStave_staveTitle", a.staveTitle);
  d("addStave_clefTypeIndex", a.clefTypeIndex);
  d("addStave_visible", Flag(a.visible));
  d("addStave_printable", Flag(a.printable));
  d("addStave_hideClef", Flag(a.hideClef));
  d("addStave_hideLines", Flag(a.hideLines));
  d("addStave_join", Flag(a.join));
  d("addStave_brace", Flag(a.brace));
  d("addStave_braceTypeIndex", a.braceTypeIndex);
  d("addStave_selected", Flag(a.selected));
  d("addStave_selectNotes", TriState(a.selectNotes));
  d("addStave_spaceAbove", a.spaceAbove);
  d("addStave_spaceBelow", a.spaceBelow);
  d("addStave_notes", a.notes);

  // 15. Current tool.
  if (m_currentToolProperties != nullptr) {
    const CurrentToolProperties& t = *m_currentToolProperties;
    d("currentTool_noteType", name(t.noteType, {"HemiDemiSemiQuaver", "DemiSemiQuaver", "SemiQuaver", "Quaver",
                                                "Crotchet", "Minim", "Semibreve", "Breve", "Invalid"}));
    d("currentTool_dot", name(t.dot, {"None", "Single", "Double"}));
    d("currentTool_orientation", name(t.orientation, {"Down", "Up"}));
    d("currentTool_accent",
      name(t.accent, {"Invalid", "None", "Staccato", "Staccatissimo", "Martelato", "Marcato", "Tenuto"}));
    d("currentTool_accidental", AccidentalName(static_cast<Accidental>(t.accidental)));
    d("currentTool_headType", name(t.headType, {"Invalid", "Normal", "Drum", "Diamond", "Triangle", "Slash", "Cross",
                                                "CircleX", "Square", "TriangleDown", "Moon", "Plus"}));
    d("currentTool_timeSig", TimeSigValueText(t.timeSig));
  }

  // 16. The rest.
  d("staveFontHeight", m_font.height);
  d("page", PageSetupText(m_pageSetup));
  d("currentGuitarTab", m_currentGuitarTab != nullptr ? m_currentGuitarTab->Dump() : kUnknown);
  d("currentSymbol", m_currentSymbol != nullptr ? SymbolDefinitionText(*m_currentSymbol) : kUnknown);
  d("drumList", JoinStrings(m_drumList, ", "));
  d("patchList", JoinStrings(m_patchList, ", "));
  std::vector<std::string> recordPatches;
  for (const std::int32_t entry : m_recordPatchList) {
    recordPatches.push_back(std::to_string(entry));
  }
  d("recordPatchList", JoinStrings(recordPatches, ", "));
  d("noteNames", m_noteNames != nullptr ? NoteDurationNamesText(*m_noteNames) : kUnknown);
  std::vector<std::string> texts;
  for (const auto& symbol : m_symbols) {
    if (symbol != nullptr) {
      texts.push_back(SymbolDefinitionText(*symbol));
    }
  }
  d("symbols", JoinStrings(texts, ", "));
  texts.clear();
  for (const auto& tab : m_guitarTabs) {
    if (tab != nullptr) {
      texts.push_back(tab->Dump());
    }
  }
  d("guitarTabs", JoinStrings(texts, ", "));
  d("tabFontName", m_tabFont.faceName);
  d("tabFontHeight", m_tabFont.height);
  d("defaultFontName", m_defaultFont.faceName);
  d("defaultFontHeight", m_defaultFont.height);
  d("controlList", JoinStrings(m_controlList, ", "));
  d("recordBuffer", RecordBufferSettingsText(m_recordBuffer));
  return d.Take();
}

}  // namespace qv
