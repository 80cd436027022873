/*
 * Walks the control ids reported by the peer and gives the dialog one UpdateCommand call for each,
 * with a short-lived enabler.
 */
#include "qvcore/dlg/dialog.h"

#include <vector>

namespace qv::dlg {

void UpdateDialogControls(IDialog& dialog) {
  IDialogPeer* peer = dialog.GetPeer();
  if (peer == nullptr) {
    return;
  }
  const std::vector<int> ids = peer->GetItemIds();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    DialogControlEnabler enabler(*peer, ids[i]);
    dialog.UpdateCommand(enabler, static_cast<unsigned>(ids[i]), static_cast<unsigned>(i));
  }
}

}  // namespace qv::dlg
