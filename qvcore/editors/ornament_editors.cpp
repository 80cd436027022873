/*
 * Edits the stave, track and horizontal offset of ornaments and free symbols through one shared
 * record. PlacedSymbolArgs fills the record from the object, the dialog changes it,
 * PlacedSymbolRefusal tests it and ApplyPlacedSymbol writes it back. The last two build a second
 * record from the object to tell a changed field from an untouched one, so the object must still
 * hold its old values when they start.
 */
#include "qvcore/editors/ornament_editors.h"

#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace ornament_editors {
constexpr int kUndoName = 319;
// Both ends belong to the range: codes 112 and 126 are rests, 111 and 127 are ornaments.
constexpr SymbolIndex kFirstRest = 112;
constexpr SymbolIndex kLastRest = 126;
}  // namespace ornament_editors

OrnamentArgs PlacedSymbolArgs(const IQVCoreContext* context, MusicObjectBase& object) {
  OrnamentArgs args;
  if (const std::shared_ptr<ISong> song = object.GetSong().lock()) {
    args.staves = StaveChoice(*song, object);
    args.tracks = TrackChoice(*song, object);
  }
  // Filled even for an object without a song, whose two lists stay as the record creates them.
  args.xOffset = UnitsText(object.GetXAdjust(), context);
  args.unitName = context != nullptr ? context->GetActiveUnitName() : std::string();
  return args;
}

std::string PlacedSymbolRefusal(const IQVCoreContext* context, const OrnamentArgs& args, MusicObjectBase& object) {
  // The offset is tested before the song is looked at, so a text that is no number is refused even
  // when the object has no song.
  if (!InternalUnitsOf(args.xOffset, PlacedSymbolArgs(context, object).xOffset, object.GetXAdjust(), context)) {
    return "Give the offset as a number in the active unit.";
  }
  const std::shared_ptr<ISong> song = object.GetSong().lock();
  return song != nullptr ? LockedTrackChoiceRefusal(*song, SelectedItemText(args.tracks), object) : std::string();
}

void ApplyPlacedSymbol(const IQVCoreContext* context, const OrnamentArgs& args, MusicObjectBase& object) {
  const OrnamentArgs shown = PlacedSymbolArgs(context, object);
  if (const std::shared_ptr<ISong> song = object.GetSong().lock()) {
    // A list left as shown, or without a choice, keeps the object's own:
    // a name shared by two staves would otherwise find the first.
    if (args.staves.selected != shown.staves.selected && args.staves.selected >= 0) {
      // The index only tells that the choice changed; the stave itself is looked up by its name.
      object.SetStave(StaveList::FindByName(song->GetStaves(), SelectedItemText(args.staves)));
    }
    if (args.tracks.selected != shown.tracks.selected && args.tracks.selected >= 0) {
      object.SetTrack(bl::TrackListUtils::GetTrack(song->GetTracks(), SelectedItemText(args.tracks)));
    }
  }
  // With a unit factor of 1 an offset of 1.504 is shown as "1.50"; when that text comes back
  // unchanged, 1.504 is written again and not 1.5.
  if (const auto x = InternalUnitsOf(args.xOffset, shown.xOffset, object.GetXAdjust(), context)) {
    object.SetXAdjust(*x);
  }
}

bool OrnamentEditor::ShowDialog(OrnamentArgs& args, Ornament& ornament) const {
  const SymbolIndex code = ornament.GetCharCode();
  const bool rest = code >= ornament_editors::kFirstRest && code <= ornament_editors::kLastRest;
  OrnamentDlg dialog(&args, rest ? "Edit Rest" : "Edit Ornament");
  return RunEditorDialog(m_context, m_windowFactory, dialog, OrnamentDlg::kTemplateId);
}

std::string OrnamentEditor::GetActionName(Ornament& /*ornament*/) const {
  return EditorResourceText(ornament_editors::kUndoName, "Edit Ornament");
}

bool SymbolEditor::ShowDialog(OrnamentArgs& args, Symbol& /*symbol*/) const {
  OrnamentDlg dialog(&args, "Edit Symbol");
  return RunEditorDialog(m_context, m_windowFactory, dialog, OrnamentDlg::kTemplateId);
}

std::string SymbolEditor::GetActionName(Symbol& /*symbol*/) const { return "Edit Symbol"; }

}  // namespace qv::dlg
