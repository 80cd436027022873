/*
 * Edits a stave title and the display settings for titles, and refuses a title held by a different
 * stave. The font has no control that holds it, so m_font carries it from loading, through the
 * chooser, to saving.
 */
#include "qvcore/dlg/stavetitlesdlg.h"

#include "qvcleancore/constants.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/dlg/validators.h"

namespace qv::dlg {

StaveTitleDlg::StaveTitleDlg(StaveTitleArgs* args, IQVCoreContext* context, std::shared_ptr<Stave> stave,
                             StaveLookup lookup)
    : Dialog(args), m_context(context), m_stave(std::move(stave)), m_lookup(std::move(lookup)) {}

void StaveTitleDlg::ExchangeArgs(bool save, StaveTitleArgs& args) {
  ExchangeText(kTitle, args.title, save);
  ExchangeRadio(kFirstPosition, args.titlePosition, save);
  ExchangeCheck(kRepeat, args.repeatTitlesEachPage, save);
  ExchangeNumber(kLength, args.shortTitleLength, save);
  if (save) {
    args.font = m_font;
    return;
  }
  // Loading must set m_font, or saving without a visit to the chooser would overwrite the record's
  // font with a default one.
  m_font = args.font;
  if (IDialogPeer* peer = GetPeer()) {
    peer->AddValidator(kLength, new RangeValidator(0, kMaxLength));
  }
}

void StaveTitleDlg::OnButtonClicked(int controlId) {
  IDialogPeer* peer = GetPeer();
  if (controlId != kFont || peer == nullptr) {
    return;
  }
  // A copy is edited so that a cancelled chooser leaves m_font as it was.
  FontDescription chosen = m_font;
  if (peer->ChooseFont(chosen)) {
    m_font = chosen;
  }
}

bool StaveTitleDlg::Validate() {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return true;
  }
  const std::string title = m_title.GetText();
  const std::shared_ptr<Stave> other = m_lookup ? m_lookup(title) : nullptr;
  // Staves are compared by identity, so a stave may keep its own title. Without a lookup function
  // no title is refused.
  if (other == nullptr || other == m_stave) {
    return true;
  }
  const std::string caption = ResourceInterface().GetString(kProgramTitleStringId);
  peer->ShowMessage(ResourceTextWith(334, title), caption.empty() ? std::string(kProgramTitle) : caption);
  peer->FocusItem(kTitle);
  return false;
}

}  // namespace qv::dlg
