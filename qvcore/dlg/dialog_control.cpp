/*
 * Reaches the controls of a dialog through the dialog's current peer. Each DialogControl operation
 * asks for the peer afresh and hands it the control's id, so a handle never keeps a peer that
 * could go stale. The methods are const because they change the control and not the handle. Combo
 * selections go through a whole ComboItems record that is read, altered and written back, and
 * RunModal connects dialog and peer before it starts the modal run.
 */
#include "qvcore/dlg/dialog_control.h"

#include <algorithm>

#include "qvcleancore/window/iwindow_factory.h"

namespace qv::dlg {

void DialogControl::Enable(bool enable) const {
  if (IDialogPeer* peer = Peer()) {
    peer->EnableItem(m_id, enable);
  }
}

bool DialogControl::IsChecked() const {
  IDialogPeer* peer = Peer();
  return peer != nullptr && peer->IsChecked(m_id);
}

void DialogControl::SetChecked(bool checked) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetChecked(m_id, checked);
  }
}

int DialogControl::GetCheckState() const {
  IDialogPeer* peer = Peer();
  return peer != nullptr ? peer->GetCheckState(m_id) : 0;
}

void DialogControl::SetCheckState(int state) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetCheckState(m_id, state);
  }
}

std::string DialogControl::GetText() const {
  IDialogPeer* peer = Peer();
  return peer != nullptr ? peer->GetItemText(m_id) : std::string();
}

void DialogControl::SetText(const std::string& text) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetItemText(m_id, text);
  }
}

ComboItems DialogControl::GetComboItems() const {
  IDialogPeer* peer = Peer();
  return peer != nullptr ? peer->GetComboItems(m_id) : ComboItems{};
}

void DialogControl::SetComboItems(const ComboItems& items) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetComboItems(m_id, items);
  }
}

ListItems DialogControl::GetListItems() const {
  IDialogPeer* peer = Peer();
  return peer != nullptr ? peer->GetListItems(m_id) : ListItems{};
}

void DialogControl::SetListItems(const ListItems& items) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetListItems(m_id, items);
  }
}

void DialogControl::SetToolTip(const std::string& text) const {
  if (IDialogPeer* peer = Peer()) {
    peer->SetItemToolTip(m_id, text);
  }
}

// std::find stops at the first match, so duplicates resolve to the earliest: with the items A, B,
// B the text B selects index 1.
void ComboBoxControl::SelectText(const std::string& text) const {
  ComboItems combo = GetComboItems();
  const auto found = std::find(combo.items.begin(), combo.items.end(), text);
  if (found == combo.items.end()) {
    SetText(text);
    return;
  }
  combo.selected = static_cast<int>(found - combo.items.begin());
  SetComboItems(combo);
}

std::string ComboBoxControl::GetSelectedText() const {
  const ComboItems combo = GetComboItems();
  if (combo.selected < 0 || static_cast<std::size_t>(combo.selected) >= combo.items.size()) {
    return {};
  }
  return combo.items[static_cast<std::size_t>(combo.selected)];
}

// The index is stored without a range check; GetSelectedText and SelectedItemText both read an
// index outside the list as no selection.
void ComboBoxControl::SetSelectedIndex(int index) const {
  ComboItems combo = GetComboItems();
  combo.selected = index;
  SetComboItems(combo);
}

std::string SelectedItemText(const ComboItems& combo) {
  return combo.selected >= 0 && combo.selected < static_cast<int>(combo.items.size())
             ? combo.items[static_cast<std::size_t>(combo.selected)]
             : std::string();
}

// With the items 10 and 12, the text 11 gives the list 10, 12, 11 and selection 2, while the text
// 12 leaves the list alone and gives selection 1.
ComboItems ChoiceOf(std::vector<std::string> items, const std::string& text) {
  ComboItems combo{std::move(items), -1};
  const auto found = std::find(combo.items.begin(), combo.items.end(), text);
  if (found == combo.items.end()) {
    combo.items.push_back(text);
    combo.selected = static_cast<int>(combo.items.size()) - 1;
  } else {
    combo.selected = static_cast<int>(found - combo.items.begin());
  }
  return combo;
}

int RunModal(IWindowFactory* factory, IDialog& dialog, IWindow* parent, int templateId) {
  if (factory == nullptr) {
    return 1;
  }
  IDialogPeer* peer = factory->CreateDialogPeer(dialog, parent, templateId);
  if (peer == nullptr) {
    return 1;
  }
  // A peer already attached to the dialog is kept. One must be in place before DoModal, since
  // DialogControl finds the controls only through GetPeer.
  if (dialog.GetPeer() == nullptr) {
    dialog.SetPeer(peer);
  }
  // The peer is gone when DoModal returns.
  return peer->DoModal() == 0 ? 0 : 1;
}

}  // namespace qv::dlg
