/*
 * Moves a DisplayPreferencesArgs record into and out of the dialog's controls and keeps tool tips
 * and enabled states in step with them. ExchangeArgs serves both directions: with save false it
 * shows the record, with save true it reads the controls back. Either way it ends by refreshing
 * the tab-matrix tip, which is chosen from the box's present state and not from the record.
 * UpdateCommand likewise derives the state of dependent fields from the buttons as they stand at
 * that moment.
 */
#include "qvcore/dlg/displayprefsdlg.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace {

// String resource ids, one for each state of the tab-matrix box.
constexpr int kTabMatrixClearTip = 34;
constexpr int kTabMatrixCheckedTip = 33;
constexpr int kTabMatrixIndeterminateTip = 35;
// These must stay equal to the states that DialogControl::GetCheckState reports.
constexpr int kDisplayPrefsBoxClear = 0;
constexpr int kDisplayPrefsBoxChecked = 1;
constexpr int kDisplayPrefsBoxIndeterminate = 2;

struct DisplayPrefsTip {
  int control;
  int string;
};

// Pairs of control id and string id. The two sometimes coincide, as with 3619 for kFirstBarOnly,
// but not as a rule: kAllBars takes string 28. The tab-matrix box is left out because its text
// depends on its state.
constexpr DisplayPrefsTip kDisplayPrefsTips[] = {
    {DisplayPreferencesDlg::kStartBarNumber, 27},   {DisplayPreferencesDlg::kNumberFromBar, 40},
    {DisplayPreferencesDlg::kAllBars, 28},          {DisplayPreferencesDlg::kFirstBarOnly, 3619},
    {DisplayPreferencesDlg::kEveryNthBar, 30},      {DisplayPreferencesDlg::kBarNumberInterval, 3622},
    {DisplayPreferencesDlg::kBarNumberText, 39},    {DisplayPreferencesDlg::kFirstVerseOnly, 3653},
    {DisplayPreferencesDlg::kAllVerses, 3654},      {DisplayPreferencesDlg::kMidiEvents, 29},
    {DisplayPreferencesDlg::kAllMidiEvents, 3617},  {DisplayPreferencesDlg::kSingleMidiEvent, 3616},
    {DisplayPreferencesDlg::kMidiEventNumber, 3615}, {DisplayPreferencesDlg::kLayoutMarks, 3614},
    {DisplayPreferencesDlg::kSquareTriplets, 31},   {DisplayPreferencesDlg::kCancelKeySignatures, 32},
};

// The eleven numbers in exchange order.
constexpr int DisplayPreferencesArgs::*kDisplayPrefsNumbers[] = {
    &DisplayPreferencesArgs::barLineThickness,     &DisplayPreferencesArgs::staveLineThickness,
    &DisplayPreferencesArgs::ledgerLineThickness,  &DisplayPreferencesArgs::stemLineThickness,
    &DisplayPreferencesArgs::spaceAfterBarLine,    &DisplayPreferencesArgs::spaceBeforeBarLine,
    &DisplayPreferencesArgs::defaultBeamExtension, &DisplayPreferencesArgs::minBeamExtension,
    &DisplayPreferencesArgs::maxBeamExtension,     &DisplayPreferencesArgs::curveAccuracy,
    &DisplayPreferencesArgs::minimumRegionSpan,
};

}  // namespace

DisplayPreferencesDlg::DisplayPreferencesDlg(DisplayPreferencesArgs* args, IQVCoreContext& context)
    : Dialog(args), m_context(context) {}

std::string DisplayPreferencesDlg::ResourceString(int id) const {
  if (const ResourceInterface* resources = m_context.GetResourceInterface()) {
    return resources->GetString(id);
  }
  // Without a resource interface in the context, a default-constructed one supplies the string.
  return ResourceInterface().GetString(id);
}

void DisplayPreferencesDlg::Initialise() {
  for (const DisplayPrefsTip& tip : kDisplayPrefsTips) {
    DialogControl(*this, tip.control).SetToolTip(ResourceString(tip.string));
  }
  DialogControl(*this, kTabMatrix).SetToolTip("");
}

void DisplayPreferencesDlg::ExchangeArgs(bool save, DisplayPreferencesArgs& args) {
  // The ids of the eleven number fields run downwards without a gap, from 3634 for
  // barLineThickness to 3624 for minimumRegionSpan. The order of kDisplayPrefsNumbers must
  // therefore match the ids; a member inserted or moved there would shift every later field to the
  // wrong control.
  int id = kBarLineThickness;
  for (int DisplayPreferencesArgs::*number : kDisplayPrefsNumbers) {
    ExchangeNumber(id--, args.*number, save);
  }
  ExchangeNumber(kStartBarNumber, args.startBarNumber, save);
  ExchangeNumber(kNumberFromBar, args.numberFromBar, save);
  ExchangeRadio(kFirstBarNumberMode, args.barNumberMode, save);
  ExchangeRadio(kFirstVerseNumberMode, args.verseNumberMode, save);
  ExchangeNumber(kBarNumberInterval, args.barNumberInterval, save);
  ExchangeText(kBarNumberText, args.barNumberText, save);
  ExchangeCheck(kMidiEvents, args.midiEvents, save);
  ExchangeRadio(kAllMidiEvents, args.midiEventMode, save);
  ExchangeNumber(kMidiEventNumber, args.midiEventNumber, save);
  ExchangeCheck(kLayoutMarks, args.layoutMarks, save);
  ExchangeCheck(kSquareTriplets, args.useSquareTriplets, save);
  ExchangeCheck(kCancelKeySignatures, args.cancelKeySignatures, save);
  ExchangeCheck(kUseOldFonts, args.useOldFonts, save);
  ExchangeCombo(kMusicFonts, args.musicFonts, save);
  const DialogControl tabMatrix(*this, kTabMatrix);
  // Without a peer GetCheckState gives 0, which a save would store as false over the record's
  // value, so the box is skipped altogether.
  if (GetPeer() != nullptr) {
    if (save) {
      const int state = tabMatrix.GetCheckState();
      // The three states map onto the optional: 2 becomes empty, 1 true and 0 false. The other
      // branch is the exact inverse.
      args.showTabBodies = state == kDisplayPrefsBoxIndeterminate ? std::nullopt : std::optional<bool>(state == kDisplayPrefsBoxChecked);
    } else {
      tabMatrix.SetCheckState(!args.showTabBodies ? kDisplayPrefsBoxIndeterminate : *args.showTabBodies ? kDisplayPrefsBoxChecked : kDisplayPrefsBoxClear);
    }
  }
  SetTabMatrixToolTip();
}

void DisplayPreferencesDlg::SetTabMatrixToolTip() {
  const DialogControl tabMatrix(*this, kTabMatrix);
  if (GetPeer() == nullptr) {
    return;
  }
  const int state = tabMatrix.GetCheckState();
  tabMatrix.SetToolTip(ResourceString(state == kDisplayPrefsBoxChecked         ? kTabMatrixCheckedTip
                                      : state == kDisplayPrefsBoxIndeterminate ? kTabMatrixIndeterminateTip
                                                                   : kTabMatrixClearTip));
}

void DisplayPreferencesDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  const auto checked = [this](int id) { return DialogControl(*this, id).IsChecked(); };
  switch (static_cast<int>(commandId)) {
    case kMidiEventNumber:
      // Needs both conditions, because the single-event button can stay selected while the MIDI
      // events box is clear.
      enabler.Enable(checked(kMidiEvents) && checked(kSingleMidiEvent));
      break;
    case kAllMidiEvents:
    case kSingleMidiEvent:
      enabler.Enable(checked(kMidiEvents));
      break;
    case kBarNumberInterval:
      enabler.Enable(checked(kEveryNthBar));
      break;
    case kBarNumberText:
      enabler.Enable(checked(kCustomBarNumbers));
      break;
    default:
      break;
  }
}

void DisplayPreferencesDlg::OnButtonClicked(int controlId) {
  if (controlId == kTabMatrix) {
    SetTabMatrixToolTip();
  }
  // Runs for every button, not just the tab-matrix box, since the fields handled in UpdateCommand
  // depend on several of them.
  UpdateControls();
}

}  // namespace qv::dlg
