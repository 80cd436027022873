/*
 * ShowWarning keeps the record on its own stack, the dialog exchanges it with its controls, and
 * the box is read only after a result of 0, so a cancelled warning leaves the caller's setting
 * alone.
 */
#include "qvcore/dlg/warningdlg.h"

#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

void WarningDlg::Initialise() {
  if (IDialogPeer* peer = GetPeer(); peer != nullptr && !m_title.empty()) {
    peer->SetTitle(m_title);
  }
}

void WarningDlg::ExchangeArgs(bool save, WarningArgs& args) {
  ExchangeText(kMessage, args.message, save);
  ExchangeCheck(kDontShowAgain, args.dontShowAgain, save);
}

bool ShowWarning(IWindow* parent, IWindowFactory* factory, const std::string& title, const std::string& message,
                 const std::function<bool()>& shouldWarn, const std::function<void(bool)>& store) {
  // An empty shouldWarn counts as yes, and the warning is shown.
  if (shouldWarn && !shouldWarn()) {
    return true;
  }
  WarningArgs args{message, false};
  WarningDlg dialog(args, title);
  if (RunModal(factory, dialog, parent, WarningDlg::kTemplateId) != 0) {
    return false;
  }
  if (args.dontShowAgain && store) {
    store(false);
  }
  return true;
}

}  // namespace qv::dlg
