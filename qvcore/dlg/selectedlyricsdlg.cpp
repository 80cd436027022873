/*
 * Moves the shared lyric fields between the record and the controls, and ties the font button to
 * the "Multiple" check box. The unit label and the number validators are set once in Initialise;
 * the font is the one field that bypasses ExchangeArgs.
 */
#include "qvcore/dlg/selectedlyricsdlg.h"

#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

namespace selected_lyrics_dlg {
// A signed decimal number or "[multiple]".
constexpr NumberFieldShape kOffsetShape{"", true, 1, true, false, true};
}  // namespace selected_lyrics_dlg

void SelectedLyricsDlg::Initialise() {
  DialogControl(*this, kUnit).SetText(m_context != nullptr ? m_context->GetActiveUnitName() : std::string());
  if (IDialogPeer* peer = GetPeer()) {
    using namespace selected_lyrics_dlg;
    peer->AddValidator(kXOffset, new NumberFieldValidator(kOffsetShape, "Invalid x offset"));
    peer->AddValidator(kYPosition, new NumberFieldValidator(kOffsetShape, "Invalid Y position"));
  }
}

void SelectedLyricsDlg::ExchangeArgs(bool save, SelectedLyricsDialogArgs& args) {
  // The record keeps items and index apart, while ExchangeCombo wants them together, so a
  // temporary pair is filled first and copied back only on saving.
  ComboItems staves{args.staves, args.staveIndex};
  ExchangeCombo(kStave, staves, save);
  ComboItems tracks{args.tracks, args.trackIndex};
  ExchangeCombo(kTrack, tracks, save);
  if (save) {
    args.staves = staves.items;
    args.staveIndex = staves.selected;
    args.tracks = tracks.items;
    args.trackIndex = tracks.selected;
  }
  ExchangeText(kText, args.text, save);
  ExchangeText(kYPosition, args.yPosition, save);
  ExchangeText(kXOffset, args.xOffset, save);
  ExchangeRadio(kLeft, args.alignment, save);
  ExchangeCheck(kMultipleFonts, args.multipleFonts, save);
  // Must follow the exchange of the check box, whose state it reads.
  DialogControl(*this, kChooseFont).Enable(!DialogControl(*this, kMultipleFonts).IsChecked());
}

void SelectedLyricsDlg::OnButtonClicked(int id) {
  if (id == kMultipleFonts) {
    DialogControl(*this, kChooseFont).Enable(!DialogControl(*this, kMultipleFonts).IsChecked());
  } else if (IDialogPeer* peer = GetPeer(); id == kChooseFont && peer != nullptr && GetArgs() != nullptr) {
    // The chooser works directly on the record's font, so no later exchange is needed to store it.
    peer->ChooseFont(GetArgs()->font);
  }
}

}  // namespace qv::dlg
