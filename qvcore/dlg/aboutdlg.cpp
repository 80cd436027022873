/*
 * Puts the record's texts into the About box over its background picture and turns clicks on the
 * address, notice and privacy controls into requests to the peer to open a page; other controls
 * are ignored.
 */
#include "qvcore/dlg/aboutdlg.h"

namespace qv::dlg {

void AboutDlg::Initialise() {
  if (IDialogPeer* peer = GetPeer()) {
    peer->SetBackgroundBitmap(kBackgroundBitmap);
  }
}

void AboutDlg::ExchangeArgs(bool save, AboutArgs& args) {
  ExchangeText(kProductTitle, args.productTitle, save);
  ExchangeText(kBuildNumber, args.buildNumber, save);
  ExchangeText(kRelease, args.releaseText, save);
  ExchangeText(kPlatform, args.platformText, save);
  ExchangeText(kSystem, args.systemText, save);
}

void AboutDlg::OnButtonClicked(int controlId) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  if (controlId == kWebAddress || controlId == kNotice) {
    peer->OpenWithShell(kMakerWebAddress);
  } else if (controlId == kPrivacy) {
    peer->OpenWithShell(kMakerPrivacyAddress);
  }
}

}  // namespace qv::dlg
