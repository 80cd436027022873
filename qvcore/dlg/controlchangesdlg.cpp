/*
 * Edits a filter's control changes on a working copy, shown as the selected rows of a list. Row
 * changes flow into the copy through UpdateBitsFromList, while the three buttons change the copy
 * first and then redraw the rows through UpdateListFromBits. The caller's filter is written only
 * in OnOK.
 */
#include "qvcore/dlg/controlchangesdlg.h"

#include <utility>

#include "qvcleancore/resources/resourceinterface.h"

namespace qv::dlg {

namespace control_changes {

constexpr int kListTip = 25016;
constexpr int kRevertTip = 25017;

}  // namespace control_changes

ControlChangesDlg::ControlChangesDlg(std::vector<std::string> names, Filter& filter, const Filter& revertSource,
                                     ResourceInterface* resources)
    : m_allOn(*this, kAllOn),
      m_allOff(*this, kAllOff),
      m_revert(*this, kRevert),
      m_list(*this, kList),
      m_names(std::move(names)),
      m_filter(&filter),
      m_revertSource(&revertSource),
      m_working(filter),
      m_resources(resources) {
  // With 100 names and 128 control changes, rows 100 to 127 are added, showing "100" to "127".
  const std::size_t count = Filter::ControlChanges().size();
  for (std::size_t i = m_names.size(); i < count; ++i) {
    m_names.push_back(std::to_string(i));
  }
}

void ControlChangesDlg::OnInitDialog() {
  UpdateListFromBits();
  if (m_resources != nullptr) {
    m_list.SetToolTip(m_resources->GetString(control_changes::kListTip));
    m_revert.SetToolTip(m_resources->GetString(control_changes::kRevertTip));
  }
}

void ControlChangesDlg::UpdateListFromBits() {
  ListItems items;
  items.items = m_names;
  const Filter::ControlChanges& changes = m_working.GetControlChanges();
  for (std::size_t i = 0; i < changes.size() && i < m_names.size(); ++i) {
    if (changes.test(i)) {
      items.selections.push_back(static_cast<int>(i));
    }
  }
  items.selected = items.selections.empty() ? -1 : items.selections.front();
  m_list.SetListItems(items);
}

void ControlChangesDlg::UpdateBitsFromList() {
  // Starts with every bit clear, so a row no longer selected loses its bit; rows past the last
  // control change are ignored.
  Filter::ControlChanges changes;
  for (const int row : m_list.GetListItems().selections) {
    if (row >= 0 && static_cast<std::size_t>(row) < changes.size()) {
      changes.set(static_cast<std::size_t>(row));
    }
  }
  SetControlChanges(changes);
}

void ControlChangesDlg::SetControlChanges(const Filter::ControlChanges& changes) {
  // The filter is rebuilt from its own flags and the new bits, which keeps the flag word
  // unchanged.
  m_working = Filter(m_working.GetFlags(), changes);
}

void ControlChangesDlg::OnListBoxSelChange(int id) {
  if (id == kList) {
    UpdateBitsFromList();
  }
}

void ControlChangesDlg::OnButtonClicked(int id) {
  switch (id) {
    case kAllOn:
      SetControlChanges(Filter::ControlChanges().set());
      break;
    case kAllOff:
      SetControlChanges(Filter::ControlChanges());
      break;
    case kRevert:
      SetControlChanges(m_revertSource->GetControlChanges());
      break;
    default:
      // Other controls leave early, so the list is rewritten only after the copy has changed.
      return;
  }
  UpdateListFromBits();
}

void ControlChangesDlg::OnOK() {
  // The list is read once more, so OK takes the rows as they stand now.
  UpdateBitsFromList();
  *m_filter = m_working;
  if (IDialogPeer* peer = GetPeer()) {
    peer->EndDialog(0);
  }
}

}  // namespace qv::dlg
