/*
 * Fills the lyric dialog, sets the limits on its numbers and moves values between the controls and
 * the record. Initialise builds the validators from the record's values, so the record has to hold
 * the lyric before it runs. ExchangeArgs carries the fields either way with one flag. Button
 * clicks refresh the controls, and UpdateCommand keeps the melisma's note count tied to its check
 * box.
 */
#include "qvcore/dlg/lyricdlg.h"

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace lyric_dlg {
constexpr double kXOffsetLimit = 500.0;
constexpr int kYPositionLimit = 100;
constexpr int kMostMelismaNotes = 15;
}  // namespace lyric_dlg

void LyricDlg::Initialise() {
  DialogControl(*this, kUnit).SetText(m_context != nullptr ? m_context->GetActiveUnitName() : std::string());
  const LyricArgs* args = GetArgs();
  if (args != nullptr) {
    DialogControl(*this, kVerse).SetText(args->verseLabel);
  }
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr || args == nullptr) {
    return;
  }
  using namespace lyric_dlg;
  // The lyric's own values are accepted, so that it can be confirmed
  // unchanged.
  std::istringstream shown(args->xOffset);
  // Text that is empty or not a number leaves x at 0, so the range stays -500 to 500; a stored 620
  // widens it to -500 to 620.
  double x = 0.0;
  shown >> x;
  auto* xOffset = new DoubleRangeValidator(std::min(-kXOffsetLimit, x), std::max(kXOffsetLimit, x));
  xOffset->SetErrorString(fmt::format("X Offset must be between values {} and {}.", -500, 500));
  peer->AddValidator(kXOffset, xOffset);
  auto* yPosition = new RangeValidator(std::min(-kYPositionLimit, args->yPosition),
                                       std::max(kYPositionLimit, args->yPosition));
  yPosition->SetErrorString(fmt::format("Y Position must be between values {} and {}.", -100, 100));
  peer->AddValidator(kYPosition, yPosition);
  auto* notes = new RangeValidator(0, std::max(kMostMelismaNotes, args->melismaNotes));
  notes->SetErrorString(fmt::format("The melisma's length must be between {} and {} notes.", 0, 15));
  peer->AddValidator(kMelismaNotes, notes);
}

// The font and the verse label are left out: the font button writes to the record directly, and
// the label is only displayed.
void LyricDlg::ExchangeArgs(bool save, LyricArgs& args) {
  ExchangeCombo(kStave, args.staves, save);
  ExchangeCombo(kTrack, args.tracks, save);
  ExchangeText(kText, args.text, save);
  ExchangeNumber(kYPosition, args.yPosition, save);
  ExchangeText(kXOffset, args.xOffset, save);
  ExchangeCheck(kEntireLine, args.applyToEntireLine, save);
  ExchangeRadio(kLeft, args.alignment, save);
  ExchangeCheck(kHyphen, args.hyphen, save);
  ExchangeCheck(kMelisma, args.melisma, save);
  ExchangeNumber(kMelismaNotes, args.melismaNotes, save);
}

void LyricDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  if (commandId == kMelismaNotes) {
    enabler.Enable(DialogControl(*this, kMelisma).IsChecked());
  }
}

void LyricDlg::OnButtonClicked(int id) {
  // Without a record there is no font to edit, and the click then only refreshes the controls.
  if (IDialogPeer* peer = GetPeer(); id == kFont && peer != nullptr && GetArgs() != nullptr) {
    peer->ChooseFont(GetArgs()->font);
  }
  UpdateControls();
}

}  // namespace qv::dlg
