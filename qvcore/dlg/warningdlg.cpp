#include "qvcore/dlg/warningdlg.h"

#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

void WarningDlg::OnInitDialog() {
  if (!m_title.empty()) {
    GetPeer()->SetTitle(m_title);
  }
  DialogControl(*this, kMessage).SetText(m_args.message);
  DialogControl(*this, kDontShowAgain).SetChecked(m_args.dontShowAgain);
}

void WarningDlg::OnOK() {
  m_args.dontShowAgain = DialogControl(*this, kDontShowAgain).IsChecked();
  IDialog::OnOK();
}

bool ShowWarning(IWindow* parent, IWindowFactory* factory, const std::string& title, const std::string& message,
                 const std::function<bool()>& shouldWarn, const std::function<void(bool)>& store) {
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
