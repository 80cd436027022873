/*
 * Binds each editing command's record to its controls, one Exchange call per field. The save flag
 * is passed on unchanged, so the same list of calls serves both showing the record and reading it
 * back, and a new field needs just one line here.
 */
#include "qvcore/dlg/editcommanddlgs.h"

namespace qv::dlg {

void CompressDlg::ExchangeArgs(bool save, data::CompressArgs& args) {
  ExchangeNumber(kBeatPercent, args.beatPercent, save);
  ExchangeNumber(kPitchPercent, args.pitchPercent, save);
  ExchangeCheck(kAdjustStartBeat, args.adjustStartBeat, save);
  ExchangeCheck(kAdjustLength, args.adjustNoteLength, save);
  ExchangeCheck(kAdjustPitch, args.adjustPitch, save);
}

// The bars go through ExchangeText here and in InsertDlg, whereas ReplicateDlg and ShiftDlg
// exchange theirs as numbers.
void DeleteDlg::ExchangeArgs(bool save, DeleteArgs& args) {
  ExchangeText(kBars, args.bars, save);
  ExchangeRadio(kScope, args.scope, save);
}

void InsertDlg::ExchangeArgs(bool save, InsertArgs& args) {
  ExchangeText(kBars, args.bars, save);
  ExchangeRadio(kScope, args.scope, save);
}

void QuantiseDlg::ExchangeArgs(bool save, QuantiseArgs& args) {
  ExchangeCheck(kAdjustNotePosition, args.adjustNotePosition, save);
  ExchangeRadio(kNoteLengths, args.noteLengths, save);
  ExchangeCombo(kQuantiseValue, args.quantiseValue, save);
}

void ReplicateDlg::ExchangeArgs(bool save, ReplicateArgs& args) {
  ExchangeNumber(kBars, args.bars, save);
  ExchangeNumber(kBeats, args.beats, save);
  ExchangeNumber(kCount, args.count, save);
}

void ShiftDlg::ExchangeArgs(bool save, ShiftArgs& args) {
  ExchangeNumber(kBars, args.bars, save);
  ExchangeNumber(kBeats, args.beats, save);
  ExchangeNumber(kTicks, args.ticks, save);
}

}  // namespace qv::dlg
