/*
 * Runs the free-text dialog: puts the unit name beside both position fields, limits what they and
 * the page number accept, and copies values between the record and the controls. The page number
 * is usable only while the single-page placement is chosen. That rule is applied when the record
 * is loaded and again at each click on a placement button.
 */
#include "qvcore/dlg/textdlg.h"

#include <algorithm>
#include <sstream>

#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace text_dlg {
constexpr double kPositionLimit = 10000.0;
constexpr int kMostPages = 100000;

// Reads the number at the start of the text and ignores what follows, so "12.5 mm" gives 12.5;
// empty or non-numeric text gives 0.
double ShownNumber(const std::string& text) {
  std::istringstream in(text);
  double value = 0.0;
  return in >> value ? value : 0.0;
}
}  // namespace text_dlg

void TextDlg::Initialise() {
  const std::string unit = m_context != nullptr ? m_context->GetActiveUnitName() : std::string();
  DialogControl(*this, kHorizontalUnit).SetText(unit);
  DialogControl(*this, kVerticalUnit).SetText(unit);
  IDialogPeer* peer = GetPeer();
  const TextArgs* args = GetArgs();
  if (peer == nullptr || args == nullptr) {
    return;
  }
  // A position the text already has is accepted, so that it can be
  // confirmed unchanged.
  using text_dlg::kPositionLimit;
  // The limits stretch to take in the record's own value: 12000 gives -10000 to 12000, and -15000
  // gives -15000 to 10000.
  for (const auto& [id, shown] : {std::pair{kHorizontal, args->horizontal}, std::pair{kVertical, args->vertical}}) {
    const double current = text_dlg::ShownNumber(shown);
    peer->AddValidator(id, new DoubleRangeValidator(std::min(-kPositionLimit, current), std::max(kPositionLimit, current)));
  }
  peer->AddValidator(kPageNumber, new RangeValidator(1, text_dlg::kMostPages));
}

void TextDlg::ExchangeArgs(bool save, TextArgs& args) {
  ExchangeCombo(kTrack, args.tracks, save);
  ExchangeText(kText, args.text, save);
  ExchangeText(kHorizontal, args.horizontal, save);
  ExchangeText(kVertical, args.vertical, save);
  ExchangeRadio(kPage, args.placement, save);
  ExchangeNumber(kPageNumber, args.pageNumber, save);
  ExchangeRadio(kLeft, args.alignment, save);
  if (!save) {
    DialogControl(*this, kPageNumber).Enable(args.placement == 0);
  }
}

void TextDlg::OnButtonClicked(int id) {
  if (id == kFont) {
    if (IDialogPeer* peer = GetPeer(); peer != nullptr && GetArgs() != nullptr) {
      peer->ChooseFont(GetArgs()->font);
    }
  } else if (id >= kPage && id <= kAllPagesExceptFirst) {
    // The range test needs the placement buttons to keep consecutive ids from kPage to
    // kAllPagesExceptFirst.
    DialogControl(*this, kPageNumber).Enable(id == kPage);
  }
}

}  // namespace qv::dlg
