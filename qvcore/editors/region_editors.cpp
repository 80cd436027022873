/*
 * Runs the dialogs for repeat endings, multi-bar rests, end-of-song marks and play markers. Each
 * editor copies the object's values into a small record, lets the dialog change it through a
 * pointer and writes the record back in Apply. Two of them add a step after that: the multi-bar
 * rest may show a printing warning, and the end-of-song mark has the whole page laid out again.
 */
#include "qvcore/editors/region_editors.h"

#include "qvcleancore/constants.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace region_editors {

// The highest ending with a radio button. EndingRadioIndex and ApplyEnding both test against it,
// so that what one shows the other can write.
constexpr int kHighestEnding = 4;
constexpr int kMarkerUndoName = 322;
constexpr const char* kPrintWarningKey = "Warnings.PrintOnSingleStave";
constexpr const char* kPrintWarning =
    "This object will only print if printing a single stave. It will always display on the screen. To compress "
    "staves while printing, also add Custom Spaces at start of each hidden bar. For Each Custom Space set factor 0 "
    "and stave to this stave.";

// A radio group without a choice keeps the region's number.
template <class Region>
void ApplyEnding(const EndingArgs& args, Region& region) {
  // An index of -1 fails this test, so a region numbered 5, which opens with nothing chosen, still
  // has 5 after an OK without a choice.
  if (args.numberToShow >= 0 && args.numberToShow <= kHighestEnding) {
    region.SetNumberToShow(args.numberToShow);
  }
}

}  // namespace region_editors

int EndingRadioIndex(int numberToShow) {
  // The numbers 0 to 4 come back as they are, while 5 or -2 gives -1.
  return numberToShow >= 0 && numberToShow <= region_editors::kHighestEnding ? numberToShow : -1;
}

bool RepeatRegionEditor::ShowDialog(EndingArgs& args, RepeatRegion& /*region*/) const {
  RegionDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, RegionDlg::kTemplateId);
}

void RepeatRegionEditor::Apply(const EndingArgs& args, RepeatRegion& region) const {
  region_editors::ApplyEnding(args, region);
}

bool RepeatContinueEditor::ShowDialog(EndingArgs& args, RepeatContinue& /*region*/) const {
  RegionDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, RegionDlg::kTemplateId);
}

void RepeatContinueEditor::Apply(const EndingArgs& args, RepeatContinue& region) const {
  region_editors::ApplyEnding(args, region);
}

bool MultiBarRestRegionEditor::ShowDialog(MultiBarRestArgs& args, MultiBarRestRegion& /*region*/) const {
  MultiBarRestDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, MultiBarRestDlg::kTemplateId);
}

void MultiBarRestRegionEditor::AfterApply(MultiBarRestRegion& /*region*/) const {
  // Without a context or configuration the warning is still shown, but the user's answer about
  // showing it again is not stored.
  const std::shared_ptr<IConfig> config = m_context != nullptr ? m_context->GetConfig() : nullptr;
  IWindow* owner = m_context != nullptr ? m_context->GetFrameWindow() : nullptr;
  // Both callbacks hold config by reference, so they are valid only until this method returns.
  ShowWarning(
      owner, m_windowFactory, kProgramTitle, region_editors::kPrintWarning,
      [&config] { return config == nullptr || config->GetBool(region_editors::kPrintWarningKey, true); },
      [&config](bool show) {
        // The stored value says whether to show the warning, not whether to hide it; a missing key
        // counts as true.
        if (config != nullptr) {
          config->SetBool(region_editors::kPrintWarningKey, show);
        }
      });
}

// The flags are tested in a fixed order: ignore gives 0, then treat as part gives 1, then treat as
// end gives 2.
EndOfSongArgs EndOfSongEditor::GetArgs(EndOfSong& mark) const {
  EndOfSongArgs args;
  // A mark with none of the three flags opens with no choice, which keeps
  // it so.
  args.choice = mark.GetIgnore() ? 0 : mark.GetTreatAsPart() ? 1 : mark.GetTreatAsEnd() ? 2 : -1;
  args.justify = mark.GetJustify();
  return args;
}

bool EndOfSongEditor::ShowDialog(EndOfSongArgs& args, EndOfSong& /*mark*/) const {
  EndOfSongDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, EndOfSongDlg::kTemplateId);
}

void EndOfSongEditor::Apply(const EndOfSongArgs& args, EndOfSong& mark) const {
  // The three setters are called together so that at most one flag is left set. Choice 1, for
  // example, clears ignore and end and sets part; choice -1 clears all three.
  mark.SetIgnore(args.choice == 0);
  mark.SetTreatAsPart(args.choice == 1);
  mark.SetTreatAsEnd(args.choice == 2);
  mark.SetJustify(args.justify);
}

void EndOfSongEditor::AfterApply(EndOfSong& /*mark*/) const { RefreshWholePage(m_context); }

MarkerArgs PlayMarkerEditor::GetArgs(PlayMarker& marker) const {
  MarkerArgs args;
  // A position can only be written out over a song's bars, so without a song the text stays as the
  // record creates it.
  if (const std::shared_ptr<ISong> song = marker.GetSong().lock()) {
    args.beat = PositionText(m_context, *song, marker.GetTick());
  }
  return args;
}

bool PlayMarkerEditor::ShowDialog(MarkerArgs& args, PlayMarker& /*marker*/) const {
  MarkerDlg dialog(&args);
  return RunEditorDialog(m_context, m_windowFactory, dialog, MarkerDlg::kTemplateId);
}

std::string PlayMarkerEditor::GetActionName(PlayMarker& /*marker*/) const {
  return EditorResourceText(region_editors::kMarkerUndoName, "Edit Marker");
}

std::string PlayMarkerEditor::CheckArgs(const MarkerArgs& args, PlayMarker& marker) const {
  return ObjectPositionRefusal(m_context, marker, args.beat);
}

void PlayMarkerEditor::Apply(const MarkerArgs& args, PlayMarker& marker) const {
  if (const std::shared_ptr<ISong> song = marker.GetSong().lock()) {
    // The marker's present tick is the starting point for a signed text, so it has to be read
    // before SetTick changes it.
    const Tick tick = TickOfPositionText(m_context, *song, args.beat, marker.GetTick());
    // A position that leads back to the same tick does not touch the marker.
    if (tick != marker.GetTick()) {
      marker.SetTick(tick);
    }
  }
}

}  // namespace qv::dlg
