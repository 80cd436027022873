/*
 * Sets up the preferences dialog, limiting the recent-file count and giving it its own message,
 * and copies each setting between the record and its control in the direction that the save flag
 * names.
 */
#include "qvcore/dlg/userprefsdlg.h"

#include <string>

#include "qvcore/dlg/validators.h"

namespace qv::dlg {

void PreferencesDlg::Initialise() {
  if (IDialogPeer* peer = GetPeer()) {
    auto* validator = new RangeValidator(0, kMostRecentFiles);
    // This text replaces the general range message, and it is built from the constant so that the
    // limit and the message cannot drift apart.
    validator->SetErrorString("Recent files must be between 0 and " + std::to_string(kMostRecentFiles) + ".");
    peer->AddValidator(kRecentFiles, validator);
  }
}

void PreferencesDlg::ExchangeArgs(bool save, data::PreferencesArgs& args) {
  // Each radio group is addressed by its first button, and the record holds the chosen button's
  // index within the group.
  ExchangeRadio(kFirstUnit, args.unitTypeIndex, save);
  ExchangeRadio(kFirstPatchType, args.patchTypeIndex, save);
  ExchangeRadio(kFirstLanguage, args.languageIndex, save);
  ExchangeCheck(kAudibleDrag, args.audibleDrag, save);
  ExchangeCheck(kSnap, args.snap, save);
  ExchangeCheck(kShowWarnings, args.showWarnings, save);
  ExchangeCheck(kUseSavedLocation, args.useSavedLoc, save);
  ExchangeCheck(kPrintBlack, args.printBlack, save);
  ExchangeCheck(kTrackPlayer, args.trackPlayer, save);
  ExchangeCheck(kShowRecord, args.showRecord, save);
  ExchangeNumber(kRecentFiles, args.mruCount, save);
  ExchangeNumber(kUndoListSize, args.maxUndoListSize, save);
  ExchangeCheck(kSelectTemplate, args.selectTemplateForNewFile, save);
  ExchangeCheck(kMidiForDisplay, args.useMidiForDisplay, save);
}

}  // namespace qv::dlg
