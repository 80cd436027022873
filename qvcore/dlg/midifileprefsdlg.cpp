/*
 * Exchanges two check boxes and one radio group with the arguments, in the direction that save
 * selects for the call.
 */
#include "qvcore/dlg/midifileprefsdlg.h"

namespace qv::dlg {

void MidiFilePreferencesDlg::ExchangeArgs(bool save, MidiFilePreferencesArgs& args) {
  ExchangeCheck(kCreateMultipleStaves, args.createMultipleStaves, save);
  ExchangeCheck(kPatchesFromText, args.patchesFromText, save);
  ExchangeRadio(kByTrackName, args.bassStaveMode, save);
}

}  // namespace qv::dlg
