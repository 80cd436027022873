#include "qvcleancore/window/idialog.h"

#include "qvcleancore/window/icontrols.h"
#include "qvcleancore/window/imenu.h"
#include "qvcleancore/window/iscroller.h"

namespace qv {

IValidator::~IValidator() = default;
IDialogPeer::~IDialogPeer() = default;
IScroller::~IScroller() = default;
IMenu::~IMenu() = default;
ICommandEnabler::~ICommandEnabler() = default;
IEditControl::~IEditControl() = default;
IListBox::~IListBox() = default;

void IDialog::OnInitDialog() {}
void IDialog::OnSize(const geom::Size<int>& /*clientSize*/) {}
void IDialog::OnScroll(int /*controlId*/, ScrollCode /*code*/, unsigned /*position*/) {}
void IDialog::UpdateCommand(ICommandEnabler& /*enabler*/, unsigned /*commandId*/, unsigned /*position*/) {}
void IDialog::OnOK() {
  if (m_peer != nullptr) {
    m_peer->EndDialog(0);
  }
}
void IDialog::OnCancel() {
  if (m_peer != nullptr) {
    m_peer->EndDialog(1);
  }
}
void IDialog::OnDestroy() {}
void IDialog::OnSettingChange() {}
bool IDialog::UseFaceBackground() { return false; }

}  // namespace qv
