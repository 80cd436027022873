/*
 * Moves the automatic layout options between the dialog's controls and its record, the save flag
 * choosing the direction: false when the dialog opens, true once OK is accepted.
 */
#include "qvcore/dlg/autolayoutdlg.h"

namespace qv::dlg {

void AutoLayoutDlg::ExchangeArgs(bool save, AutoLayoutArgs& args) {
  ExchangeCheck(kConcatenateNotes, args.concatenateNotes, save);
  ExchangeCheck(kAudioQuantise, args.audioQuantise, save);
  ExchangeCheck(kVisualQuantise, args.visualQuantise, save);
  ExchangeCheck(kAutoResolution, args.autoResolution, save);
  ExchangeCombo(kResolutions, args.resolutions, save);
  // A radio group travels as one index under a single control id.
  ExchangeRadio(kDotsOrTies, args.dotsOrTiesIndex, save);
  ExchangeRadio(kStaccato, args.staccatoIndex, save);
  ExchangeCheck(kAutoSplit, args.autoSplit, save);
  ExchangeCheck(kAutoRest, args.autoRest, save);
  ExchangeCheck(kAutoClef, args.autoClef, save);
  ExchangeCheck(kAutoOrient, args.autoOrient, save);
  ExchangeCheck(kAutoFlip, args.autoFlip, save);
  ExchangeCheck(kAutoAccident, args.autoAccident, save);
  ExchangeCheck(kAutoBeam, args.autoBeam, save);
}

}  // namespace qv::dlg
